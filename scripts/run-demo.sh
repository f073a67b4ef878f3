#!/usr/bin/env bash
# Installs what is needed, builds the game program and runs it on the demo mod.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
status=0
build/release/bin/tolk "$@" || status=$?
echo "tolk ended with status $status; its logs are in $root/Tolk/Logs:"
ls -l "$root/Tolk/Logs"
exit $status
