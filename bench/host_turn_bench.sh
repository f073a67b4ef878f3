#!/usr/bin/env bash
# Measures a hosted turn of the demo game: each run hosts the same turn of a fresh copy of the demo game with
# "tolk host", and prints its wall time, processor time (user + system) and peak memory, then their medians.
#   bench/host_turn_bench.sh TOLK_PROGRAM [RUNS=5]
# Every run's copy is made before the first run, and the runs start PAUSE seconds later (default 70): the file
# system passes over the inodes of files deleted in the last minute when it makes new ones, so copies deleted and
# made again just before each run would have the turn's own files pay for the harness's deletions.
# Each turn is started by a small program of its own (run_usage.cpp, built here), so that no copy of a larger parent
# is counted in its peak, and its processor time is read to the microsecond (GNU time gives hundredths of a second,
# a fifth of the demo turn). It measures and asserts nothing. Needs a C++ compiler.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tolk=${1:?usage: host_turn_bench.sh TOLK_PROGRAM [RUNS]}
runs=${2:-5}
command -v c++ >/dev/null || { echo "host_turn_bench.sh: a C++ compiler is missing (apt-get install g++)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -Wall -Wextra -o "$work/run_usage" "$root/bench/run_usage.cpp"
mkdir -p "$work/game"
cp "$tolk" "$work/game/tolk"
cp -r "$root/Tolk" "$work/game/Tolk"
rm -rf "$work/game/Tolk/Logs"
find "$work/game/Tolk/Saves" -mindepth 1 -maxdepth 1 ! -name Demo -exec rm -rf {} +
rm -rf "$work/game/Tolk/Saves/Demo"/Backup* "$work/game/Tolk/Saves/Demo"/*.ord
# The same turn every run, each in a copy of its own.
for ((run = 1; run <= runs; run++)); do cp -r "$work/game" "$work/run-$run"; done
sleep "${PAUSE:-70}"

walls=() cpus=() peaks=()
for ((run = 1; run <= runs; run++)); do
  game="$work/run-$run"
  export XDG_STATE_HOME="$game/state" XDG_DOCUMENTS_DIR="$game/docs"
  "$work/run_usage" "$work/time.txt" "$game/tolk" host 'Demo\Demo~ARD.trn' ||
    { echo "host_turn_bench.sh: the turn was not hosted (see $game/Tolk/Logs)" >&2; trap - EXIT; exit 1; }
  read -r wall user system peak <"$work/time.txt"
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')
  echo "run $run: wall ${wall} s, cpu ${cpu} s (user ${user}, system ${system}), peak ${peak} kB"
  walls+=("$wall") cpus+=("$cpu") peaks+=("$peak")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "a hosted turn of the demo game, median of $runs runs: wall $(median "${walls[@]}") s," \
     "cpu $(median "${cpus[@]}") s, peak $(median "${peaks[@]}") kB"
