#!/usr/bin/env bash
# Sets up, builds and runs every test. The printing tests use a local CUPS with a PDF printer; the
# database tests run on SQLite and on a private PostgreSQL server started here for them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
scripts/cups-pdf-queue.sh || echo "note: no CUPS PDF queue; the system-printer job test will say so"
pg_folder=$(mktemp -d /tmp/talvorn-pg.XXXXXX)
trap 'scripts/pg-test-server.sh stop "$pg_folder"' EXIT
TALVORN_TEST_PG=$(scripts/pg-test-server.sh start "$pg_folder")
# The server rows of the database tests must run here, not be skipped.
export TALVORN_TEST_PG TALVORN_TEST_PG_REQUIRED=1
ctest --test-dir build --output-on-failure -j2 "$@"
