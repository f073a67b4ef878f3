#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs each
# for a number of seconds: fuzz.sh [seconds per target, 60 by default] [target name...]
# Each target starts from the seeds of fuzz/corpus/<target>/, copied into
# build/fuzz/corpus/<target>/ (which keeps what the runs add, so that the
# repository is left as it is). FUZZ_JOBS targets run at once (1 by default;
# each takes one core). Each target's inputs are bounded by a length that fits
# its largest seed with room to grow (a quarter more, at least 640 bytes):
# a bound below a seed's size cuts the seed before its closing tag, and the
# reader then never accepts a block. FUZZ_MAX_LEN sets one bound for all.
# Findings (crash-*, leak-*, timeout-*) are written to build/fuzz/findings/,
# each target's output to build/fuzz/logs/. Not part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-1}

# The input bound of a target: see above.
max_len_of() {
  if [ -n "${FUZZ_MAX_LEN:-}" ]; then echo "$FUZZ_MAX_LEN"; return; fi
  local largest=0 size file
  if [ -d "$root/fuzz/corpus/$1" ]; then
    for file in "$root/fuzz/corpus/$1"/*; do
      [ -f "$file" ] || continue
      size=$(stat -c %s "$file")
      if [ "$size" -gt "$largest" ]; then largest=$size; fi
    done
  fi
  local bound=$((largest + largest / 4))
  if [ "$bound" -lt 640 ]; then bound=640; fi
  echo "$bound"
}

# clang, and the fuzzer runtime that clang 14 links with -fsanitize=fuzzer
# (libclang_rt.fuzzer, in libclang-rt-14-dev on Debian 12).
need=()
command -v clang >/dev/null 2>&1 || need+=(clang)
command -v clang++ >/dev/null 2>&1 || need+=(clang)
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  version=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  need+=("libclang-rt-${version:-14}-dev")
fi
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

build="$root/build/fuzz"
echo "== configure and build $build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLK_BUILD_FUZZ=ON -DTOLK_BUILD_TESTS=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-3}" --target "${targets[@]}"

# A smaller quarantine than the 256 MB default: a freed block is still
# poisoned for many inputs after its own, and memory is reused before the
# system has to hand out fresh pages, which costs more than the inputs do.
# Eight frames of the stacks kept per block locate a fault; running the
# target on the finding alone, without these options, gives the whole stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=32:malloc_context_size=8}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target" log="$build/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$build/logs"
  if [ -d "$root/fuzz/corpus/$target" ]; then cp -rn "$root/fuzz/corpus/$target"/. "$corpus"/; fi
  local max_len
  max_len=$(max_len_of "$target")
  echo "== fuzzing $target for $seconds s, inputs up to $max_len bytes (corpus $corpus, log $log)"
  # One process per corpus folder: nothing else adds to it during the run.
  if ! "$build/bin/$target" -max_total_time="$seconds" -max_len="$max_len" -reload=0 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    echo "== $target found a fault: see $findings and $log" >&2
    return 1
  fi
  echo "== $target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs," \
       "$(grep -E '^stat::average_exec_per_sec' "$log" | awk '{print $2}') a second," \
       "$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')"
}

status=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
