// The host file of the generated large game the benchmarks run on, with the large mod's program tables loaded.
#pragma once
#include "core/save_blocks.h"

namespace tolk {

// Loaded once; empty when TOLK_LARGE_GAME_MOD is not set or the game cannot be read.
const TextLines& LargeGameHostFile();

}  // namespace tolk
