#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: once as
# built for players, once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Each phase prints how long it took, so that a slow step shows in the log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# phase <name> <command...>: runs the command and prints its time.
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

echo "== build and test: release"
phase "release build" bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase "release tests" ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== build and test: address and undefined-behaviour sanitizers"
phase "sanitizer build" bash scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLK_SANITIZE=ON
phase "sanitizer tests" ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
