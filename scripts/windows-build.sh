#!/usr/bin/env bash
# Cross-builds Talvorn for 64-bit Windows into build-windows/: the runnable app folder is
# build-windows/app, the installer build-windows/Talvorn-<version>-win64.exe, then the test programs.
# Needs the prefix of scripts/windows-toolchain.sh.   scripts/windows-build.sh [--no-tests]
# Exit status 1: the program or the installer did not build; 2: some test programs did not.
set -euo pipefail
started=$(date +%s)
cd "$(dirname "$0")/.."
source scripts/windows/env.sh
if [ ! -f "$WIN_COMPLETE" ]; then
  echo "windows-build: no complete Windows toolchain at $WIN_PREFIX; run scripts/windows-toolchain.sh" >&2
  exit 1
fi
jobs=${TALVORN_BUILD_JOBS:-4}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN_FILE" -DTALVORN_WINDOWS_PREFIX="$WIN_PREFIX" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
# The program and its installer first: they must build.
cmake --build build-windows -j"$jobs" --target Talvorn
(cd build-windows && cpack -G NSIS64 >/dev/null)
installer=$(ls build-windows/Talvorn-*-win64.exe)
echo "windows-build: $installer ($(du -h "$installer" | cut -f1))"
status=0
if [ "${1:-}" != --no-tests ]; then
  # Then every test program that builds; one written for Linux only is named, not fatal to the rest.
  if ! cmake --build build-windows -j"$jobs" -- -k 0 >build-windows/tests-build.log 2>&1; then
    # An old build of such a program must not be run as if it were this one.
    missing=($(sed -n 's|^FAILED: tests/CMakeFiles/\(test_[a-z0-9_]*\)\.dir/.*|\1|p' \
               build-windows/tests-build.log | sort -u))
    for name in "${missing[@]}"; do rm -f "build-windows/tests/$name.exe"; done
    echo "windows-build: test programs that do not build for Windows: ${missing[*]}" \
         "(build-windows/tests-build.log)"
    status=2
  fi
fi
echo "windows-build: wall time $(( $(date +%s) - started )) s"
exit $status
