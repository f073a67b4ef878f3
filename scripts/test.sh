#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: once as
# built for players, once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Each phase prints its wall time and the processor time (user and system) it
# and its child processes spent, so that the log shows where the time goes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# First, in a second: files of one folder are compiled together, so a
# file-local name that two of them share changes what a call reaches without
# a word from the compiler (scripts/check_file_local_names.sh says how).
bash scripts/check_file_local_names.sh
bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
# One compile job per core: a unity batch takes up to about a gigabyte of
# memory, and more jobs than cores only add to that without finishing sooner.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
# The engine and the test programs are compiled in larger batches than a
# working folder's: fewer passes over the standard headers and GoogleTest
# (CMakeLists.txt); an engine batch of 250 KB takes about half a gigabyte at -O2.
engine_batch_bytes=250000
test_batch_bytes=250000
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# phase <name> <command...>: runs the command and prints its wall time and the
# user and system processor time of the command and its children.
phase() {
  local TIMEFORMAT="== $1: wall %0R s, user %0U s, sys %0S s"
  shift
  time "$@"
}

echo "== build and test: release"
# Built as for players but untrained (TOLK_PROFILE empty, whatever an earlier run of the first command left in
# the folder): the training's second build of the engine would cost the command minutes, and it changes the
# code's speed, not what it does.
phase "release build" bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLK_LINE_TABLES_ONLY=ON \
  -DTOLK_UNITY_BATCH_BYTES=$engine_batch_bytes -DTOLK_TEST_UNITY_BATCH_BYTES=$test_batch_bytes -DTOLK_PROFILE=
# The online link's tests talk to a real database server: one, on loopback
# in a temporary folder, serves both runs and is shut down and removed
# however the script ends.
db_dir=$(mktemp -d "${TMPDIR:-/tmp}/tolk-db.XXXXXX")
trap 'bash "$root/scripts/db_server.sh" stop "$db_dir"' EXIT
TOLK_TEST_DB_PORT=$(phase "database server start" bash scripts/db_server.sh start "$db_dir")
export TOLK_TEST_DB_PORT
phase "release tests" ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== build and test: address and undefined-behaviour sanitizers"
phase "sanitizer build" bash scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLK_SANITIZE=ON \
  -DTOLK_UNITY_BATCH_BYTES=$engine_batch_bytes -DTOLK_TEST_UNITY_BATCH_BYTES=$test_batch_bytes
phase "sanitizer tests" ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# The processor time of everything above (the user and system times of the
# finished child processes, as the shell counts them).
times_file=$(mktemp)
times >"$times_file"
read -r user sys < <(tail -n 1 "$times_file")
rm -f "$times_file"
echo "== total: wall $SECONDS s, user $user, sys $sys"
