#!/usr/bin/env bash
# Measures the start-up of the game program on a copy of the demo mod whose map is replaced by a generated
# one of many regions: the wall time, the processor time (user + system) and the peak memory of each run,
# then their medians. On a busy machine the processor time is the steadier of the two times.
#   bench/startup_bench.sh TOLK_PROGRAM [REGIONS=5000] [SEED=7] [RUNS=5]
# It measures and asserts nothing. Needs python3 and GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tolk=${1:?usage: startup_bench.sh TOLK_PROGRAM [REGIONS] [SEED] [RUNS]}
regions=${2:-5000}
seed=${3:-7}
runs=${4:-5}
[ -x /usr/bin/time ] || { echo "startup_bench.sh: GNU time is missing (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game"
cp "$tolk" "$work/game/tolk"
cp -r "$root/Tolk" "$work/game/Tolk"
rm -rf "$work/game/Tolk/Logs"
python3 "$root/scripts/make_demo_map.py" --regions "$regions" --seed "$seed" "$work/game/Tolk" >/dev/null
export XDG_STATE_HOME="$work/state" XDG_DOCUMENTS_DIR="$work/docs"

"$work/game/tolk" >/dev/null 2>&1 || { echo "startup_bench.sh: the program failed on the generated map" >&2; exit 1; }
walls=() cpus=() peaks=()
for ((run = 1; run <= runs; run++)); do
  # GNU time gives the wall time in hundredths only: the shell's clock gives it in microseconds.
  start=$EPOCHREALTIME
  /usr/bin/time -v -o "$work/time.txt" "$work/game/tolk" >/dev/null 2>&1
  end=$EPOCHREALTIME
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  cpu=$(awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { printf "%.2f", s }' "$work/time.txt")
  echo "run $run: wall ${wall} s, cpu ${cpu} s, peak ${peak} kB"
  walls+=("$wall") cpus+=("$cpu") peaks+=("$peak")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "start-up on $regions regions (seed $seed), median of $runs runs: wall $(median "${walls[@]}") s," \
     "cpu $(median "${cpus[@]}") s, peak $(median "${peaks[@]}") kB"
