#!/usr/bin/env bash
# Cross-builds Talvorn for 64-bit Windows into build-windows/: the runnable app folder is
# build-windows/app, the installer build-windows/Talvorn-<version>-win64.exe. Needs the prefix of
# scripts/windows-toolchain.sh.   scripts/windows-build.sh [--no-tests]
set -euo pipefail
started=$(date +%s)
cd "$(dirname "$0")/.."
source scripts/windows/env.sh
if [ ! -f "$WIN_COMPLETE" ]; then
  echo "windows-build: no complete Windows toolchain at $WIN_PREFIX; run scripts/windows-toolchain.sh" >&2
  exit 1
fi
targets=()
[ "${1:-}" = --no-tests ] && targets=(--target Talvorn)
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN_FILE" -DTALVORN_WINDOWS_PREFIX="$WIN_PREFIX" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build build-windows -j"$jobs" "${targets[@]}"
(cd build-windows && cpack -G NSIS64 >/dev/null)
installer=$(ls build-windows/Talvorn-*-win64.exe)
echo "windows-build: $installer ($(du -h "$installer" | cut -f1)); wall time $(( $(date +%s) - started )) s"
