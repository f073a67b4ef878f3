// The end-of-turn research step: what the console queues for it, and what it counted in its last run.
#pragma once
#include <cstdint>

#include "core/int_lists.h"

namespace tolk {

// Research UIDs the console's TECH command queued for the player faction;
// the next research step grants them and empties the list.
extern TIntList ConsoleResearchQueue;

// How many times the last research step walked a faction's structures and
// forces for the progress modifiers that count them: at most once per faction
// and step, however many research items ask.
int32_t LastResearchStepFigureWalks();

}  // namespace tolk
