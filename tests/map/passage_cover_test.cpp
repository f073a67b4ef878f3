// Covered passages: the enemy stacks able to bombard that the daily interception step must not sail past, beside both ends of a passage, under the bombard order, at war, under the strait rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "forces/group.h"
#include "forces/movement_links.h"
#include "map/battle_world.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// The small map: Brenn (1) and Corvel (2) both border Grey Sound (4);
// Dunmere (3) does not border Brenn.
constexpr int32_t PassageCoverBrenn = 1, PassageCoverCorvel = 2, PassageCoverDunmere = 3, PassageCoverSound = 4;
constexpr int32_t PassageCoverGun = 4;
constexpr int32_t PassageCoverBatteryDef = 3;

class PassageCoverTest : public BattleWorldTest {
 protected:
  PassageCoverTest() {
    FoWActivated = false;
    TModel* gun = AddModel(PassageCoverGun, "Coast guns", 23, 10, LandKind);
    gun->ModelClass = 4;
    gun->Range = bmbRange;
    AddDef(PassageCoverBatteryDef, "Coast Battery", {{PassageCoverGun, 2}});
    moveLinks_.FactionMayEnterRegion = [](int32_t, int32_t, bool, bool) { return true; };
    movement_links::SetMovementLinkOverrides(&moveLinks_);
  }
  ~PassageCoverTest() override {
    movement_links::SetMovementLinkOverrides(nullptr);
    rulStraitBlockOn = false;
    for (int32_t r = 0; r <= PassageCoverSound; ++r) RegionDefs->Get(r)->StraitBlock = 0;
  }

  void ClearStacks() {
    for (FakeFaction* faction : {red_, blue_}) {
      for (auto& stack : faction->Stacks) world_.Record(*faction, stack->StartSubSpace).DetachGroup(stack.get(), true);
      faction->Stacks.clear();
    }
  }

  movement_links::TMovementLinkOverrides moveLinks_;
  int32_t nextUID_ = 10;
};

TEST_F(PassageCoverTest, ABombardingOrBesiegedBatteryBesideBothEndsCoversThePassage) {
  // A battery besieged in its fort is a case of the forces' own tests, where stacks find their factions.
  enum Hold { Bombard, Neither };
  struct Case {
    const char* name;
    int32_t from = PassageCoverBrenn;
    int32_t batteryRegion = PassageCoverCorvel;
    Hold hold = Bombard;
    int32_t entrenchment = bmbMinEntrenchLevel;
    bool atWar = true;
    bool straitRule = false;
    int32_t straitOf = -1;  // the region flagged for straits, -1 none
    bool covered = true;
  };
  const Case cases[] = {
      {"a dug-in battery told to bombard"},
      {"a battery with neither the order nor a siege", PassageCoverBrenn, PassageCoverCorvel, Neither,
       bmbMinEntrenchLevel, true, false, -1, false},
      {"dug in one level short: it cannot bombard", PassageCoverBrenn, PassageCoverCorvel, Bombard,
       bmbMinEntrenchLevel - 1, true, false, -1, false},
      {"not beside both ends", PassageCoverBrenn, PassageCoverDunmere, Bombard, bmbMinEntrenchLevel, true, false,
       -1, false},
      {"at peace", PassageCoverBrenn, PassageCoverCorvel, Bombard, bmbMinEntrenchLevel, false, false, -1, false},
      // -1 stands for the to region: the battery beside the sound covers it.
      {"from -1", -1, PassageCoverCorvel, Bombard},
      {"strait rule on, no strait", PassageCoverBrenn, PassageCoverCorvel, Bombard, bmbMinEntrenchLevel, true, true,
       -1, false},
      {"strait rule on, strait at the start", PassageCoverBrenn, PassageCoverCorvel, Bombard, bmbMinEntrenchLevel,
       true, true, PassageCoverBrenn, true},
      {"strait rule on, strait at the end", PassageCoverBrenn, PassageCoverCorvel, Bombard, bmbMinEntrenchLevel,
       true, true, PassageCoverSound, true},
      {"strait rule off, strait elsewhere", PassageCoverBrenn, PassageCoverCorvel, Bombard, bmbMinEntrenchLevel,
       true, false, PassageCoverDunmere, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup& fleet = Stack(*red_, PassageCoverBrenn, nextUID_++, psDefensive, 1, SquadronDef);
    TGroup& battery = Stack(*blue_, c.batteryRegion, nextUID_++, psDefensive, 1, PassageCoverBatteryDef);
    battery.Entrenchment = c.entrenchment;
    battery.MaxRangeCache = -1;
    if (c.hold == Bombard) battery.Orders.Add(soBombard);
    rulStraitBlockOn = c.straitRule;
    for (int32_t r = 0; r <= PassageCoverSound; ++r) RegionDefs->Get(r)->StraitBlock = r == c.straitOf ? 1 : 0;
    red_->AtWarWith = c.atWar ? std::set<int32_t>{1} : std::set<int32_t>{};
    blue_->AtWarWith = c.atWar ? std::set<int32_t>{0} : std::set<int32_t>{};
    EXPECT_EQ(fleet.IsPassageCovered(c.from, PassageCoverSound), c.covered);
    ClearStacks();
  }
}

}  // namespace
}  // namespace tolk::testing
