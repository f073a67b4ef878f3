#!/usr/bin/env bash
# Measures a hosted turn of generated large games of growing size: for each scale it writes the game from the seed
# (scripts/make_large_game.py), then hosts its first turn RUNS times with "tolk host", each time on a fresh copy
# of the game folder, and prints the medians of the wall time, processor time (user + system) and peak memory.
# The copies are all made before the first run (see PAUSE below).
# The last lines sum up seconds per turn by size, to show how the time grows with the world.
#   bench/large_game_bench.sh BUILD_FOLDER [RUNS=3] [SEED=7] [SCALES="0.125 0.25 0.5 1"]
# BUILD_FOLDER holds bin/tolk and bin/tolk_make_large_game (a Release build: scripts/bench.sh makes build/bench).
# With KEEP=1 the generated games stay in the printed folder. It measures and asserts nothing.
# Needs python3 and GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: large_game_bench.sh BUILD_FOLDER [RUNS] [SEED] [SCALES]}
runs=${2:-3}
seed=${3:-7}
scales=${4:-0.125 0.25 0.5 1}
[ -x /usr/bin/time ] || { echo "large_game_bench.sh: GNU time is missing (apt-get install time)" >&2; exit 1; }
for program in tolk tolk_make_large_game; do
  [ -x "$build/bin/$program" ] || { echo "large_game_bench.sh: $build/bin/$program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
if [ "${KEEP:-0}" = 1 ]; then echo "the games are kept in $work"; else trap 'rm -rf "$work"' EXIT; fi
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
summary=() sizes=()
# Every game is made, and every run's copy of it, before the first run; the runs start PAUSE seconds later (default
# 70): the file system passes over the inodes of files deleted in the last minute when it makes new ones, so copies
# deleted and made again just before each run would have the turn's own files pay for the harness's deletions.
for scale in $scales; do
  game="$work/scale-$scale"
  made=$(python3 "$root/scripts/make_large_game.py" --maker "$build/bin/tolk_make_large_game" --scale "$scale" \
         --seed "$seed" "$game")
  sizes+=("${made%%:*}")
  cp "$build/bin/tolk" "$game/tolk"
  for ((run = 1; run <= runs; run++)); do
    mkdir -p "$game/run-$run"
    cp "$game/tolk" "$game/run-$run/tolk"
    cp -r "$game/Tolk" "$game/run-$run/Tolk"
    rm -rf "$game/run-$run/Tolk/Logs"
  done
done
sleep "${PAUSE:-70}"
index=0
for scale in $scales; do
  size=${sizes[$index]}
  index=$((index + 1))
  walls=() cpus=() peaks=()
  for ((run = 1; run <= runs; run++)); do
    game="$work/scale-$scale/run-$run"
    export XDG_STATE_HOME="$game/state" XDG_DOCUMENTS_DIR="$game/docs"
    start=$EPOCHREALTIME
    /usr/bin/time -v -o "$work/time.txt" "$game/tolk" host 'Large\Large~ARD.trn' >/dev/null 2>&1 ||
      { echo "large_game_bench.sh: the turn was not hosted (see $game/Tolk/Logs)" >&2; trap - EXIT; exit 1; }
    end=$EPOCHREALTIME
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    cpu=$(awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { printf "%.2f", s }' "$work/time.txt")
    echo "$size, run $run: wall ${wall} s, cpu ${cpu} s, peak ${peak} kB"
    walls+=("$wall") cpus+=("$cpu") peaks+=("$peak")
  done
  summary+=("$size: $(median "${walls[@]}") s per turn (cpu $(median "${cpus[@]}") s, peak $(median "${peaks[@]}") kB)")
done
echo "a hosted turn of the generated game, median of $runs runs, seed $seed:"
printf '  %s\n' "${summary[@]}"
