#!/usr/bin/env bash
# The game program starts on a copy of the demo mod, leaves its log files in
# the mod's Logs folder, and ends with the right status.
set -euo pipefail
tolk=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/game"
cp "$tolk" "$work/game/tolk"
cp -r "$demo" "$work/game/Tolk"
mkdir -p "$work/game/Tolk/Logs/Old"
echo "last run" > "$work/game/Tolk/Logs/!Main log.txt"
echo "last run" > "$work/game/Tolk/Logs/Old/stale.txt"
echo "keep me" > "$work/game/outside.txt"
export XDG_STATE_HOME="$work/state" XDG_DOCUMENTS_DIR="$work/docs"

"$work/game/tolk" 2>"$work/stderr" || fail "start-up ended with status $?"
log="$work/game/Tolk/Logs/!Main log.txt"
[ -f "$log" ] || fail "no main log"
grep -q "last run" "$log" && fail "the main log of the last run was not deleted"
[ -e "$work/game/Tolk/Logs/Old/stale.txt" ] && fail "the Logs subfolder was not emptied"
[ -d "$work/game/Tolk/Logs/Old" ] || fail "the Logs subfolder itself was removed"
[ -f "$work/game/outside.txt" ] || fail "a file outside the Logs folder was deleted"
grep -q "User: " "$log" || fail "no user line"
grep -q "(Reporting)  Loading general settings" "$log" || fail "no settings line"
grep -q "Start-up done" "$log" || fail "no end of start-up"
grep -q -- "--- End of Log --- " "$log" && fail "end line written although nothing was pending"
[ "$(head -c 1000 "$log" | grep -c $'\r$')" -gt 0 ] || fail "log lines do not end with CR LF"

# A mod name that would leave the program folder is refused.
"$work/game/tolk" modpath ../.. 2>/dev/null || fail "modpath ../.. ended with status $?"
[ -f "$work/game/Tolk/Logs/!Main log.txt" ] || fail "modpath ../.. did not fall back to the default mod"
[ -e "$work/Logs" ] && fail "modpath ../.. wrote outside the program folder"

# The window-less host cannot process a turn yet and says so by its status.
if "$work/game/tolk" host "$work/game/Tolk/Saves/none.hst" 2>/dev/null; then
  fail "host mode reported success without processing a turn"
fi
echo "tolk start-up: all checks passed"
