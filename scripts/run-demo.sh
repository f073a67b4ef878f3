#!/usr/bin/env bash
# Installs what is needed, builds the game program and hosts a few turns of the demo game without a window:
#   run-demo.sh [TURNS=3]
# The turns are hosted on a copy of the demo mod in build/demo-host/ (the demo game in the repository is left as
# it is); each turn's logs are kept beside it. It prints where the files are and what each turn did.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
turns=${1:-3}
bash scripts/setup.sh
# The program is trained on the demo game's first turn (scripts/build-trained.sh): built twice more, it hosts a
# turn in 5 to 8 % fewer instructions.
bash scripts/build-trained.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo

work="$root/build/demo-host"
rm -rf "$work"
mkdir -p "$work/game" "$work/logs"
cp build/release/bin/tolk "$work/game/tolk"
cp -r Tolk "$work/game/Tolk"
rm -rf "$work/game/Tolk/Logs"
# Only the demo game is hosted; the player's own games stay where they are.
find "$work/game/Tolk/Saves" -mindepth 1 -maxdepth 1 ! -name Demo -exec rm -rf {} +
rm -rf "$work/game/Tolk/Saves/Demo"/Backup* "$work/game/Tolk/Saves/Demo"/*.ord
# Settings, logs and saves stay inside the copy, whatever the user's own folders hold.
export XDG_STATE_HOME="$work/state" XDG_DOCUMENTS_DIR="$work/docs"

game="$work/game/Tolk/Saves/Demo"
status=0
for ((turn = 1; turn <= turns; turn++)); do
  # Every major faction is played by a person: from the second turn on, the turn waits for all their orders.
  # Each player ends the turn in order (the orders are saved; the program says with a non-zero status that the
  # turn waits for others); the end of the turn that brings the last orders processes it.
  status=1
  for tag in ARD VOL MAR; do
    if "$work/game/tolk" host "Demo\\Demo~$tag.trn" >/dev/null 2>&1; then status=0; break; fi
  done
  mkdir -p "$work/logs/turn$turn"
  cp "$work/game/Tolk/Logs/"*.txt "$work/logs/turn$turn/" 2>/dev/null || true
  log="$work/logs/turn$turn/!Main log.txt"
  hostlog="$work/logs/turn$turn/!HostLog.txt"
  echo "== hosted turn $turn: tolk ended with status $status"
  if [ -f "$log" ]; then
    grep -a "Starting hosting of turn" "$log" | sed 's/^/   /' || true
    days=$(grep -ac "Starting MakeStep, day" "$hostlog" 2>/dev/null || true)
    echo "   days stepped: ${days:-0}; lines of the hosting log: $(wc -l < "$hostlog" 2>/dev/null || echo 0)"
    grep -a "Ended Hosting Phase" "$log" | sed 's/^/   /' || true
    echo "   not built yet ($(grep -ac "is not built yet" "$log" || true) callees):"
    grep -a "is not built yet" "$log" | sed 's/^.*\] *//; s/^/     /' | head -n 12 || true
    grep -a "AbortProcess\|Critical" "$log" | sed 's/^/   /' || true
  fi
  [ "$status" -eq 0 ] || break
done

echo
echo "The demo game's files (host file, turn files, backups of the earlier turns): $game"
ls -l "$game"
echo "The host file: $game/Demo.hst"
echo "The turn files: $(cd "$game" && ls *.trn | tr '\n' ' ')"
echo "The logs of each turn: $work/logs/turn<N>/ (the last run's also in $work/game/Tolk/Logs)"
exit $status
