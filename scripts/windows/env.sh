# Shared by the Windows scripts (sourced): where the cross toolchain lives and what it is built of.
# The prefix is named after the Debian source versions it is built from and the build recipe, so a
# new version or recipe builds a new prefix beside the old one rather than over it.

WIN_HOST=x86_64-w64-mingw32
# The Debian packages whose sources are cross-built, each with a binary package of the Linux build.
# Qt's version must be the Linux build's, so that the host Qt tools (moc, rcc, uic) match the Windows
# Qt exactly; for the others that version is taken when Debian still has its source, the newest
# source otherwise (security updates replace old sources).
WIN_SOURCES=(qt6-base:libqt6core6 qt6-serialport:libqt6serialport6 qt6-charts:libqt6charts6 openssl:libssl3
             postgresql-15:libpq5 zint:libzint-dev sqlite3:libsqlite3-0
             libxlsxwriter:libxlsxwriter-dev)
# Bumped whenever the way the prefix is built changes.
WIN_RECIPE=1

win_source_version() { # source package name -> the version to build
  local entry installed available version newest=""
  for entry in "${WIN_SOURCES[@]}"; do
    [ "${entry%%:*}" = "$1" ] || continue
    installed=$(dpkg-query -W -f='${source:Version}' "${entry#*:}" 2>/dev/null || true)
    available=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p')
    if [[ "$1" == qt6-* ]] || grep -qxF "$installed" <<<"$available"; then
      echo "$installed"
      return
    fi
    for version in $available; do
      [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest" && newest=$version
    done
    echo "${newest:-$installed}"
    return
  done
  return 1
}

win_prefix_name() {
  local entry name=""
  for entry in "${WIN_SOURCES[@]}"; do
    name+="${entry%%:*}-$(win_source_version "${entry%%:*}")_"
  done
  printf '%sshared-release-r%s' "${name//\~/.}" "$WIN_RECIPE"
}

WIN_CACHE=${TALVORN_WINDOWS_CACHE:-$HOME/.cache/talvorn-windows}
WIN_PREFIX=${TALVORN_WINDOWS_PREFIX:-$WIN_CACHE/$(win_prefix_name)}
WIN_COMPLETE=$WIN_PREFIX/.complete
WIN_TOOLCHAIN_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mingw-toolchain.cmake
