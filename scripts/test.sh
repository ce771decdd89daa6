#!/usr/bin/env bash
# Sets up, builds and runs every test. The printing tests use a local CUPS with a PDF printer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
scripts/cups-pdf-queue.sh || echo "note: no CUPS PDF queue; the system-printer job test will say so"
ctest --test-dir build --output-on-failure -j2 "$@"
