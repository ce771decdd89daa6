#!/usr/bin/env bash
# Runs every test program of the Windows build (scripts/windows-build.sh) under Wine: in a Wine
# prefix of its own, on an Xvfb of its own (the windows platform; offscreen has no fonts on
# Windows), with COM1 ... COM8 pinned to socat pty pairs made here (COM41 ... COM48 are their other
# ends, which the tests read) and every other COM port and LPT1 ... LPT3 pinned to nothing, so that
# no test ever reaches a real port; the test PostgreSQL server listens on a loopback TCP port, since Windows
# libpq has no Unix sockets. Each program ends by itself or is stopped after TIMEOUT seconds.
#   scripts/windows-test.sh [-jN] [NAME-PATTERN]   (TALVORN_WINE_TEST_ARGS: arguments for each program,
#   such as the names of test functions)
set -euo pipefail
started=$(date +%s)
cd "$(dirname "$0")/.."
root=$PWD
source scripts/windows/env.sh
jobs=4
[[ "${1:-}" == -j* ]] && { jobs=${1#-j}; shift; }
pattern=${1:-}
timeout_s=${TALVORN_WINE_TEST_TIMEOUT:-600}
tests_dir=$root/build-windows/tests
app_dir=$root/build-windows/app
if ! ls "$tests_dir"/test_*.exe >/dev/null 2>&1; then
  echo "windows-test: no test programs in $tests_dir; run scripts/windows-build.sh" >&2
  exit 1
fi

# Test programs that the Windows build leaves out, and why (also in the README).
declare -A not_built=(
  [test_portsettings]="Linux serial devices only: exclusive-use ioctl (TIOCEXCL), the dialout group, socat links"
  [test_package]="the Debian package; the Windows installer is checked by scripts/windows-build.sh"
)

work=$(mktemp -d /tmp/talvorn-wine-test.XXXXXX)
chmod 755 "$work"  # the test server runs as the user postgres
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "${pg_folder:-}" ] || PG_TEST_PORT=$pg_port scripts/pg-test-server.sh stop "$pg_folder" || true
  rm -rf "$work"
}
trap cleanup EXIT

# An X display of its own: Xvfb picks a free number and says which.
Xvfb -displayfd 5 -screen 0 1400x1000x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

# The pty pairs: socat makes both ends and links them at known names.
mkdir -p "$work/ptys"
for n in $(seq 1 8); do
  socat pty,raw,echo=0,link="$work/ptys/a$n" pty,raw,echo=0,link="$work/ptys/b$n" 2>/dev/null &
  pids+=("$!")
done
for n in $(seq 1 8); do
  for _ in $(seq 100); do [ -e "$work/ptys/a$n" ] && [ -e "$work/ptys/b$n" ] && break; sleep 0.1; done
  # Held open here for the whole run: socat ends a pair once the last user of one end closes it.
  exec {held}<>"$work/ptys/a$n" {held}<>"$work/ptys/b$n"
done

wineboot -i >/dev/null 2>&1
wineserver -w
# The profile's desktop, documents and the like are links into the Linux home: folders of their
# own instead, so that nothing a test writes there lands in the home.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done
{
  echo "REGEDIT4"
  echo
  echo "[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]"
  for n in $(seq 1 64); do
    device=""
    if ((n <= 8)); then device=$(readlink -f "$work/ptys/a$n"); fi
    if ((n > 40 && n <= 48)); then device=$(readlink -f "$work/ptys/b$((n - 40))"); fi
    echo "\"COM$n\"=\"$device\""
  done
  for n in 1 2 3; do echo "\"LPT$n\"=\"\""; done
} >"$work/ports.reg"
wine regedit /S "$(winepath -w "$work/ports.reg")" >/dev/null 2>&1
wineserver -w
# The ports take effect when Wine starts its devices again.
wineserver -k 2>/dev/null || true

pg_port=$((40000 + RANDOM % 20000))
pg_folder=$work/pg
TALVORN_TEST_PG=$(PG_TEST_PORT=$pg_port scripts/pg-test-server.sh start "$pg_folder")
export TALVORN_TEST_PG TALVORN_TEST_PG_REQUIRED=1 TALVORN_WINE_PEERS=1
# The Linux tools the tests read their results with run on this side (tests/linuxtool.h), since a
# Windows program under Wine gets no output from a Linux one.
python3 scripts/windows/tool-broker.py "$WINEPREFIX" "$work/broker-port" &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/broker-port" ] && break; sleep 0.1; done
export TALVORN_WINE_TOOLS=127.0.0.1:$(cat "$work/broker-port")
# Wine hands host variables beginning with QT_ to Windows only under a WINE prefix.
export WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_PLUGIN_PATH="$(winepath -w "$app_dir")"
# The program's libraries, then the toolchain's for what only the tests use (QtTest).
# Taipei time in the one form that both Wine and the Windows C runtime read (Qt's file times go
# through the latter, which takes "Asia/Taipei" for UTC: files would look eight hours old).
export WINEPATH="$(winepath -w "$app_dir");$(winepath -w "$WIN_PREFIX/bin")" TZ=CST-8 LANG=C.UTF-8

run_one() { # test program -> its log; prints "name result seconds"
  local exe=$1 name log begin code
  name=$(basename "$exe" .exe)
  log=$logs/$name.log
  begin=$(date +%s)
  code=0
  (cd "$tests_dir" && timeout -k 10 "$timeout_s" wine "$exe" ${TALVORN_WINE_TEST_ARGS:-} >"$log" 2>&1) || code=$?
  local result=passed
  if ((code == 124 || code == 137)); then result="failed (stopped after ${timeout_s} s)"
  elif ((code != 0)); then result=failed; fi
  echo "$name $result $(( $(date +%s) - begin ))"
}
export -f run_one
# The logs stay after the run, for reading.
logs=$root/build-windows/wine-test-logs
rm -rf "$logs"
mkdir -p "$logs"
export logs tests_dir timeout_s

programs=$(ls "$tests_dir"/test_*.exe | grep -e "${pattern:-.}" |
           grep -v -E "/($(IFS='|'; echo "${!not_built[*]}"))\.exe$")
# The serial tests share the pty pairs, so they run one after another; the rest side by side.
serial="test_customerdisplay|test_dayclose|test_printers|test_printing|test_receiptprinter"
{
  grep -E "$serial" <<<"$programs" | while read -r exe; do run_one "$exe"; done &
  grep -vE "$serial" <<<"$programs" | xargs -r -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
  wait
} | tee "$work/results"

passed=$(grep -c " passed " "$work/results" || true)
failed=$(grep -c " failed" "$work/results" || true)
skipped_functions=0
for log in "$logs"/*.log; do
  skipped_functions=$((skipped_functions + $(grep -c "^SKIP " "$log" || true)))
done
grep " failed" "$work/results" | while read -r name _; do
  echo "----- $name"
  grep -E "^(FAIL!|   Loc:|Totals)" "$logs/$name.log" | head -40 || true
done
for name in "${!not_built[@]}"; do
  [ -z "$pattern" ] || [[ "$name" == *$pattern* ]] && echo "$name skipped: ${not_built[$name]}"
done
echo "windows-test: $skipped_functions test functions skipped under Wine (their reasons are in the logs)"
echo "windows-test: wall time $(( $(date +%s) - started )) s"
echo "windows-test: $passed passed, $failed failed, ${#not_built[@]} skipped"
((failed == 0))
