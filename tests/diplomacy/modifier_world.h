// The fixture of the modifier-table and ruler tests: a game root of the demo mod whose modifier groups, attribute values, overrides and rulers are the test's own.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/game_fixture.h"

namespace tolk {

class TFaction;
class TGameSim;
class TRulerDef;

namespace testing {

// One (row, value) entry of a modifier group.
using ModEntry = std::pair<int32_t, int32_t>;

class ModifierWorldTest : public DemoGameTest {
 protected:
  // A new game root with the demo's data, its four tables emptied.
  ModifierWorldTest();

  // A new faction of the game, of the demo's faction definition with the tag.
  TFaction* AddFaction(const std::string& tag);
  // Appends a group (UIDs 0, 1, 2 ... in the order added); an empty scope is
  // an unscoped group. Returns its UID.
  int32_t AddGroup(std::vector<int32_t> scope, std::vector<ModEntry> entries);
  // Appends the definition of value of the attribute code, with its groups.
  int32_t AddAttribute(int32_t code, int32_t value, std::vector<int32_t> groups);
  int32_t AddOverride(int32_t code, int32_t value, int32_t priority);
  // Appends a ruler with every attribute value at allValues and his ratings.
  TRulerDef& AddRuler(const std::string& name, int32_t imperialism, int32_t diplomacy, int32_t administration,
                      int32_t allValues = 0, std::vector<int32_t> facModAdd = {});
  // Every code 10 .. 120 with values 0 and 1, each value with no group.
  void AddPlainAttributes();

  TGameSim* Sim = nullptr;
};

}  // namespace testing
}  // namespace tolk
