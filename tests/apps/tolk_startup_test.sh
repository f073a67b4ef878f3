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
# The window-less host hosts the demo game: no question is put to the
# console, where nobody can answer it.
# It loads no display, download or archive library (the demo game's files are
# not zipped): the loader's record of every object it opens, at start-up or
# later, names none of SDL's, libcurl's or libarchive's.
saves="$work/game/Tolk/Saves"
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$work/game/tolk" host 'Demo\Demo~ARD.trn' 2>"$work/stderr" ||
  fail "hosting the demo game ended with status $?"
grep -q "Please confirm" "$work/stderr" && fail "host mode put a question to the console"
grep -q "file=libc.so" "$work"/loader.* || fail "the loader's record of opened objects is missing"
grep -q "file=libSDL2" "$work"/loader.* && fail "the window-less host loaded SDL"
grep -q "file=libcurl" "$work"/loader.* && fail "the window-less host loaded the download library"
grep -q "file=libarchive" "$work"/loader.* && fail "the window-less host loaded the archive library for unzipped files"
[ -f "$saves/Demo/Backup1/Demo~ARD.ord" ] || fail "the hosted turn left no backup"
[ -e "$saves/Demo/!Hosting.lock" ] && fail "the host left its lock file"

# What it refuses, it says on standard error, and ends with a failure status.
if "$work/game/tolk" host 'Demo\Demo.hst' 2>"$work/stderr"; then fail "the host file itself was hosted"; fi
grep -q "^tolk host: A host file is not hosted" "$work/stderr" || fail "no reason given for refusing the host file"
if "$work/game/tolk" host 'Demo\Backup1\Demo~ARD.trn' 2>"$work/stderr"; then fail "a backup's turn file was hosted"; fi
grep -q "^tolk host: A turn file in a backup folder" "$work/stderr" || fail "no reason given for a backup's turn file"
# A second host on the same game folder is refused at once.
if flock "$saves/Demo/!Hosting.lock" "$work/game/tolk" host 'Demo\Demo~ARD.trn' 2>"$work/stderr"; then
  fail "a second host ran on a locked game folder"
fi
grep -q "^tolk host: Another host is hosting the game" "$work/stderr" || fail "no reason given for a locked game folder"
[ -d "$saves/Demo/Backup2" ] && fail "a refused host rotated the backups"

echo "tolk start-up: all checks passed"
