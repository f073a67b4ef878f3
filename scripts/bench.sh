#!/usr/bin/env bash
# Builds the benchmarks of bench/ in Release in build/bench and runs them:
# bench.sh [Google Benchmark arguments, e.g. --benchmark_filter=Parser]
# They measure and assert nothing. Not part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLK_BUILD_BENCH=ON -DTOLK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"
"$build/bin/tolk_bench" "$@"
