// The common fixture of the faction tests: a fresh game state and a small table of faction definitions.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_services.h"

namespace tolk {

class TFaction;
class TFactions;

namespace testing {

// One faction definition of the fixture table.
struct DefSpec {
  DefSpec(std::string tag, int32_t kind = 0, std::string name = {})
      : Tag(std::move(tag)), Kind(kind), Name(std::move(name)) {}
  std::string Tag;
  int32_t Kind;
  std::string Name;
};

// Starts every test from a fresh process's state: the logger, the UID
// counters, the game faction list, the force index, the settings and the
// faction definitions, and puts them back at the end.
class FactionTest : public ::testing::Test {
 public:
  // Replaces the definition table with definitions 0, 1, 2 ... of the specs.
  static void MakeDefs(const std::vector<DefSpec>& specs);
  // A new faction of definition defIndex, added to the game list.
  static TFaction* AddFaction(int32_t defIndex);
  static TFactions& Game();
  // A model of the global model table: 50 cohesion, a land leader of the rank
  // when it is above 0, naval or land by its kind.
  static void AddModel(int32_t uid, const std::string& name, int32_t family, int32_t hits, int32_t rank, int32_t kind,
                       const std::string& nation);
  // A unit definition of count elements of one model; with withNation it
  // takes the model's nation.
  static void AddDef(int32_t uid, const std::string& name, int32_t model, int32_t count, bool withNation);

 protected:
  FactionTest();
  ~FactionTest() override;

  ServiceScope Services;
};

}  // namespace testing
}  // namespace tolk
