#!/usr/bin/env bash
# Builds one build folder trained on a hosted turn: build-trained.sh <folder> [extra cmake arguments...]
# First the game program with counts of its branches and calls (TOLK_PROFILE=generate, no tests), then the first
# turn of the demo game hosted with it on a copy, which writes the counts into <folder>/profile, then the whole
# folder built again from them (TOLK_PROFILE=use). CMakeLists.txt says what the training gives.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=$1; shift
profile="$root/$dir/profile"
# The compiler cache is left out of both builds: an object it kept from another training would carry
# that training's counts, or none.
export CCACHE_DISABLE=1
bash scripts/build.sh "$dir" "$@" -DTOLK_PROFILE=generate -DTOLK_PROFILE_DIR="$profile" -DTOLK_BUILD_TESTS=OFF

train="$root/$dir/training"
rm -rf "$train" "$profile"
mkdir -p "$train/game"
cp "$dir/bin/tolk" "$train/game/tolk"
cp -r Tolk "$train/game/Tolk"
rm -rf "$train/game/Tolk/Logs"
find "$train/game/Tolk/Saves" -mindepth 1 -maxdepth 1 ! -name Demo -exec rm -rf {} +
rm -rf "$train/game/Tolk/Saves/Demo"/Backup* "$train/game/Tolk/Saves/Demo"/*.ord
# A turn that ends in an error still counts what it ran; the build after it goes on either way.
XDG_STATE_HOME="$train/state" XDG_DOCUMENTS_DIR="$train/docs" \
  "$train/game/tolk" host 'Demo\Demo~ARD.trn' >/dev/null 2>&1 || true
rm -rf "$train"
if [ -z "$(find "$profile" -name '*.gcda' -print -quit 2>/dev/null)" ]; then
  echo "build-trained: the training turn wrote no counts into $profile" >&2
  exit 1
fi

bash scripts/build.sh "$dir" -DTOLK_BUILD_TESTS=ON "$@" -DTOLK_PROFILE=use -DTOLK_PROFILE_DIR="$profile"
