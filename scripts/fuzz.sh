#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs each
# for a number of seconds: fuzz.sh [seconds per target, 60 by default] [target name...]
# Each target starts from the seeds of fuzz/corpus/<target>/, copied into
# build/fuzz/corpus/<target>/ (which keeps what the runs add, so that the
# repository is left as it is). FUZZ_JOBS targets run at once (1 by default).
# Each target's inputs are bounded by a length that fits
# its largest seed with room to grow (a quarter more, at least 640 bytes):
# a bound below a seed's size cuts the seed before its closing tag, and the
# reader then never accepts a block. FUZZ_MAX_LEN sets one bound for all.
# FUZZ_WORKERS (1 by default) runs that many fuzzer processes for each
# target, one core each, sharing its corpus folder (each rereads it every 30 s
# for what the others found); the runs and rates reported are those of all
# workers added up, so FUZZ_JOBS x FUZZ_WORKERS processes run at once; so is
# the rate in runs a second of processor time, which does not fall when other
# programs load the machine.
# FUZZ_RUNS stops a target once its workers have made that many runs between
# them (the seconds still bound the run). libFuzzer's entropic schedule is
# off unless FUZZ_ENTROPIC=1: its bookkeeping of rare features took about 60
# percent of the processor time of replaying the faction-block corpus, and
# with it the faction-block, own-orders and game-file targets (whose inputs
# reach tens of thousands of features) made a third to two thirds as many
# runs in the same processor time. FUZZ_COVERAGE=1 lists the functions
# that the target's corpus reaches after the run in build/fuzz/logs/<target>.coverage
# (libFuzzer's "COVERED_FUNC: hits: N edges: a/b name" lines, from one more
# process that runs the corpus once, which takes a minute or two of
# symbolizing; the rates above do not count it), and the block readers among
# them in build/fuzz/logs/<target>.readers, to check that they are reached.
# Findings (crash-*, leak-*, timeout-*) are written to build/fuzz/findings/,
# each target's output to build/fuzz/logs/<target>.log (and <target>.<n>.log
# for workers 2 and on). Not part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-1}
workers=${FUZZ_WORKERS:-1}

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

# The log of a target's worker: the first one's is the target's log.
worker_log() {
  if [ "$2" -eq 1 ]; then echo "$build/logs/$1.log"; else echo "$build/logs/$1.$2.log"; fi
}

# The functions the target's corpus reaches, as one more run of the target
# over the corpus lists them (a function is listed once, with the most edges
# any of its copies reached).
list_coverage() {
  local target=$1 max_len=$2 listing="$build/logs/$1.coverage" log="$build/logs/$1.coverage.log"
  if ! "$build/bin/$target" -runs=0 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_coverage=1 \
       -print_funcs=0 -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" >"$log" 2>&1; then
    echo "== $target: the run over the corpus found a fault: see $log" >&2
  fi
  { grep -hE '^(COVERED|UNCOVERED)_FUNC' "$log" || true; } |
    awk '{ name = substr($0, index($0, $6)); split($5, edges, "/")
           if (!(name in best) || edges[1] + 0 > most[name]) { best[name] = $0; most[name] = edges[1] + 0 } }
         END { for (name in best) print best[name] }' | sort -k6 >"$listing"
  echo "== $target: $(grep -c '^COVERED_FUNC' "$listing") functions reached, listed in $listing"
  # The readers of save blocks and saved texts among them (a class's
  # UnSerialize, a faction's nested blocks, a Create from block lines), with
  # the edges each reached.
  { grep -E '::(UnSerialize|ReadNestedBlocks)\(|::Create\([^)]*BlockLines' "$listing" || true; } |
    awk '{ name = substr($0, index($0, $6)); sub(/\(.*/, "", name); sub(/^tolk::/, "", name)
           split($5, edges, "/"); reached = edges[1] > 0 ? "reached" : "not reached"
           line[reached] = line[reached] " " name " " $5 }
         END { print "== block readers reached:" line["reached"]; print "== block readers not reached:" line["not reached"] }' \
    >"$build/logs/$target.readers"
  head -n 1 "$build/logs/$target.readers"
}

run() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target" log="$build/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$build/logs"
  if [ -d "$root/fuzz/corpus/$target" ]; then cp -rn "$root/fuzz/corpus/$target"/. "$corpus"/; fi
  local max_len
  max_len=$(max_len_of "$target")
  # No "NEW_FUNC" lines: each one starts the symbolizer, which costs the
  # first minutes of a run of a large target a good part of their time.
  local options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
                 -artifact_prefix="$findings/" -print_final_stats=1 -print_funcs=0)
  # Each worker's share of the runs asked for, rounded up.
  if [ -n "${FUZZ_RUNS:-}" ]; then options+=(-runs=$(((FUZZ_RUNS + workers - 1) / workers))); fi
  if [ "${FUZZ_ENTROPIC:-0}" = 0 ]; then options+=(-entropic=0); fi
  # One worker alone: nothing else adds to its corpus folder during the run.
  # Several: each rereads the folder now and then for what the others found.
  if [ "$workers" -gt 1 ]; then options+=(-reload=30); else options+=(-reload=0); fi
  echo "== fuzzing $target for $seconds s with $workers worker(s), inputs up to $max_len bytes" \
       "(corpus $corpus, log $log)"
  local pids=() worker status=0
  for ((worker = 1; worker <= workers; worker++)); do
    # The processor time the worker took ("times": this shell's, then its
    # children's), for a rate that does not depend on what else the machine runs.
    ( "$build/bin/$target" "${options[@]}" "$corpus" >"$(worker_log "$target" "$worker")" 2>&1
      status=$?
      times >"$(worker_log "$target" "$worker").cpu"
      exit $status ) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  if [ "$status" -ne 0 ]; then
    echo "== $target found a fault: see $findings and $build/logs/$target*.log" >&2
    return 1
  fi
  # The runs and rates of all workers added up; the coverage of the worker that saw most.
  local runs=0 rate=0 cov=0 ft=0 cpu=0 w_runs w_rate w_cov w_ft file
  for ((worker = 1; worker <= workers; worker++)); do
    file=$(worker_log "$target" "$worker")
    w_runs=$(grep -E '^stat::number_of_executed_units' "$file" | awk '{print $2}')
    w_rate=$(grep -E '^stat::average_exec_per_sec' "$file" | awk '{print $2}')
    read -r w_cov w_ft < <(grep -E '^#[0-9]+' "$file" | tail -n 1 | sed -nE 's/.*cov: ([0-9]+) ft: ([0-9]+).*/\1 \2/p') || true
    runs=$((runs + ${w_runs:-0}))
    rate=$((rate + ${w_rate:-0}))
    if [ "${w_cov:-0}" -gt "$cov" ]; then cov=$w_cov; fi
    if [ "${w_ft:-0}" -gt "$ft" ]; then ft=$w_ft; fi
    cpu=$(awk -v sum="$cpu" 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); sum += t[1] * 60 + t[2] } }
                             END { print sum }' "$file.cpu" 2>/dev/null || echo "$cpu")
  done
  echo "== $target: $runs runs, $rate a second, cov: $cov ft: $ft;" \
       "$(awk -v runs="$runs" -v cpu="$cpu" 'BEGIN { printf "%.0f runs a processor second (%.0f s)", (cpu > 0 ? runs / cpu : 0), cpu }')"
  if [ "${FUZZ_COVERAGE:-0}" = 1 ]; then list_coverage "$target" "$max_len"; fi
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
