#!/usr/bin/env bash
# Builds, once, what the Windows build of Talvorn needs from Debian's own sources: Qt (base, serial
# port and charts), OpenSSL's libcrypto, libpq, zint, libxlsxwriter and SQLite, cross-compiled with
# MinGW-w64 into a prefix outside the clone. Does nothing when that prefix is complete.
#   scripts/windows-toolchain.sh [-jN]     (N at most 8 by default; TALVORN_WINDOWS_CACHE moves it)
set -euo pipefail
started=$(date +%s)
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
[[ "${1:-}" == -j* ]] && jobs=${1#-j}
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
finish() { echo "windows-toolchain: $1 (wall time $(( $(date +%s) - started )) s)"; }

# The Linux build's packages first: the host Qt tools and the versions the sources must match.
scripts/setup.sh
source scripts/windows/env.sh
if [ -f "$WIN_COMPLETE" ]; then
  finish "complete already: $WIN_PREFIX"
  exit 0
fi

packages=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 nsis
          libz-mingw-w64-dev dpkg-dev tcl perl bison flex pkg-config ninja-build qt6-base-dev-tools
          librsvg2-bin)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# apt-get source needs deb-src lines; they go into a file of their own, mirroring the deb lines.
src_list=/etc/apt/sources.list.d/talvorn-windows-src.sources
if [ ! -f "$src_list" ]; then
  echo "windows-toolchain: adding the Debian source lists in $src_list"
  $SUDO tee "$src_list" >/dev/null <<'LIST'
# Added by Talvorn's scripts/windows-toolchain.sh: Debian's sources, for the Windows cross build.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  updated=1
fi
if ((${#missing[@]})) || [ -n "${updated:-}" ]; then
  $SUDO apt-get update -qq
fi
if ((${#missing[@]})); then
  echo "windows-toolchain: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$WIN_CACHE/work-$(basename "$WIN_PREFIX")
mkdir -p "$work" "$WIN_PREFIX"
export TALVORN_WINDOWS_PREFIX=$WIN_PREFIX
log=$work/build.log
echo "windows-toolchain: building into $WIN_PREFIX with -j$jobs (log: $log)"
: >"$log"
step() { echo "windows-toolchain: $1"; }
run() { "$@" >>"$log" 2>&1 || { echo "windows-toolchain: failed: $* (see $log)"; tail -30 "$log"; exit 1; }; }

# The downloaded sources are kept beside the prefixes, so a rebuild needs no network.
sources=$WIN_CACHE/sources
mkdir -p "$sources"
fetch() { # source package -> its unpacked folder under $work
  local version dsc dir
  version=$(win_source_version "$1")
  dsc=$sources/$1_${version#*:}.dsc
  [ -f "$dsc" ] || (cd "$sources" && run apt-get source --download-only "$1=$version")
  dir=$work/$1
  [ -d "$dir" ] || run dpkg-source -x --no-check "$dsc" "$dir"
  echo "$dir"
}
CC=$WIN_HOST-gcc-posix
CXX=$WIN_HOST-g++-posix

source "$root/scripts/windows/build-parts.sh"
build_sqlite
build_openssl
build_libpq
build_zint
build_xlsxwriter
build_qtbase
build_qtserialport
build_qtcharts
build_runtime
touch "$WIN_COMPLETE"
rm -rf "$work"
finish "complete: $WIN_PREFIX ($(du -sh "$WIN_PREFIX" | cut -f1))"
