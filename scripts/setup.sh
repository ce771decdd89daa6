#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need. Quick when all is there.
# (qt6-charts-dev needs the OpenGL module's CMake files, which come with libqt6opengl6-dev.)
set -euo pipefail
packages=(build-essential file cmake ccache qt6-base-dev qt6-serialport-dev
          libqt6sql6-sqlite libsqlite3-dev postgresql libqt6sql6-psql libpq-dev libqt6svg6 qt6-image-formats-plugins qt6-translations-l10n sqlite3
          fonts-arphic-uming fonts-noto-cjk
          xvfb xauth socat cups cups-bsd printer-driver-cups-pdf poppler-utils
          libssl-dev libzint-dev openssl libxml2-utils zbar-tools
          qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev python3-openpyxl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
