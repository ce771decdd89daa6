#!/usr/bin/env bash
# Sets up, builds and starts the program from its app folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/app/Talvorn
