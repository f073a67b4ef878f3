// What the population step tests set on the real objects they read: a faction's modifier without scope and a
// region's six social classes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "factions/faction.h"
#include "map/region_common.h"

namespace tolk::testing {

// Sets the faction modifier of the row in the slot without scope, the table made full-size first.
inline void SetNoScopeModifier(TFaction& faction, int32_t row, int32_t value) {
  faction.FacModCells.resize(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots);
  faction.FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + TFaction::FacModSlots - 2] = value;
}

// Sets the region's classes from the top: aristocrats, upper class, middle class, workers, peasants, serviles.
inline void SetClassesFromTheTop(TRegionCmn& common, const std::vector<int32_t>& classes) {
  common.Aristocrats = classes[0];
  common.UpperClass = classes[1];
  common.MiddleClass = classes[2];
  common.Workers = classes[3];
  common.Peasants = classes[4];
  common.Serviles = classes[5];
  common.GetPopTotal();
}

}  // namespace tolk::testing
