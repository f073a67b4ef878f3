#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: once as
# built for players, once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== build and test: release"
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== build and test: address and undefined-behaviour sanitizers"
bash scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLK_SANITIZE=ON
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
