// Leaders, unit checks, the stack's commander and command penalty, and the headquarters chain.
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

// Adds a rank-3 leader (model 5, definition 4) and a rank-1 leader (model 6,
// definition 5) to the tables.
class LeaderTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Marshal = 5, Captain = 6;
  static constexpr int32_t MarshalDef = 4, CaptainDef = 5;

  LeaderTest() {
    AddModel(Marshal, "Marshal Vey", FamilyLeader, 1, 60, 3, LandKind);
    AddModel(Captain, "Captain Orm", FamilyLeader, 1, 60, 1, LandKind);
    AddDef(MarshalDef, "Marshal Vey", {{Marshal, 1}});
    AddDef(CaptainDef, "Captain Orm", {{Captain, 1}});
    for (int32_t uid : {Leader, Marshal, Captain}) Models->Get(uid)->Seniority = 3;
  }

  // A seed whose first two six-sided rolls are first and second (0: any).
  static uint32_t SeedRolling(int32_t first, int32_t second) {
    for (uint32_t seed = 1; seed < 100000; ++seed) {
      SetRandSeed(seed);
      const int32_t a = Dice(6);
      const int32_t b = Dice(6);
      if (a == first && (second == 0 || b == second)) return seed;
    }
    ADD_FAILURE() << "no seed rolls " << first << ", " << second;
    return 0;
  }
};

TEST_F(LeaderTest, SortKeepsFamilyOrderAndUnknownFamiliesAtTheEnd) {
  auto stack = MakeStack(FactionA, LandRegion, "Sorted");
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Mixed");
  Models->Get(Infantry)->Family = 23;
  // Sub-units created in UID order: infantry, leader, infantry, unknown.
  TSubUnit* first = unit->CreateSubUnits(Infantry, 1, -1, -1, "A");
  TSubUnit* leader = unit->CreateSubUnits(Leader, 1, -1, -1, "B");
  TSubUnit* second = unit->CreateSubUnits(Infantry, 1, -1, -1, "C");
  TSubUnit* odd = unit->CreateSubUnits(0, 1, -1, -1, "D");
  ASSERT_LT(first->UID, second->UID);
  unit->SortSubUnits();
  ASSERT_EQ(unit->Count(), 4);
  EXPECT_EQ(unit->GetSubUnit(0), leader);
  EXPECT_EQ(unit->GetSubUnit(1), second);  // within one family: descending UIDs
  EXPECT_EQ(unit->GetSubUnit(2), first);
  EXPECT_EQ(unit->GetSubUnit(3), odd);  // family 199 is kept, not freed
  EXPECT_EQ(odd->GetUnit(), unit);
  EXPECT_EQ(CountLogLinesWith({"TUnit.SortSubUnits", "have an erroneous family type"}), 1);
}

TEST_F(LeaderTest, FamilyQueries) {
  auto stack = MakeStack(FactionA, LandRegion, "Families");
  struct Case {
    std::vector<int32_t> families;  // 0: the leader model
    int32_t uniform;
    bool mixA, mixC;
  } cases[] = {
      {{23, 22}, 23, false, false}, {{22, 23}, 199, false, false}, {{34, 34}, 34, true, false},
      {{34, 0}, 34, true, false},   {{34, 52}, 199, true, false},  {{34, 52, 52}, 199, false, false},
      {{93, 0}, 93, false, true},   {{0}, 0, false, false},        {{72, 72}, 72, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.families));
    TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "U");
    for (int32_t family : c.families) {
      int32_t model = Leader;
      if (family != 0) {
        model = Models->Count();
        AddModel(model, "Element", family, 4, 30, 0, LandKind);
      }
      unit->CreateSubUnits(model, 1, -1, -1, "E");
    }
    EXPECT_EQ(unit->GetUniformFamily(), c.uniform);
    EXPECT_EQ(unit->IsSupplyUnit(), c.uniform == 72);
    EXPECT_EQ(unit->IsFamilyMixA(), c.mixA);
    EXPECT_EQ(unit->IsFamilyMixC(), c.mixC);
  }
}

}  // namespace
}  // namespace tolk::testing
