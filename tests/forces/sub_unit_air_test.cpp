// Air groups: their missions available today and their grade for each mission type.
#include <memory>

#include "force_fixture.h"

namespace tolk::testing {
namespace {

// An air group of combat 6, recon 2, spotting 1 and bombing 3 with four
// missions left and full cohesion.
class SubUnitAirTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Wing = 5, WingDef = 4;

  SubUnitAirTest() {
    TModel* model = AddModel(Wing, "Fighter wing", 81, 4, 50, 0, LandKind);
    model->AirCombat = 6;
    model->AirRecon = 2;
    model->AirSpotting = 1;
    model->AirBombing = 3;
    model->AirMissionNb = 4;
    model->AirTacRange = 7;
    AddDef(WingDef, "Wing", {{Wing, 1}});
    stack_ = MakeStack(FactionA, LandRegion, "Air Corps");
    wing_ = AddUnitOf(*stack_, WingDef, "1st Wing")->GetSubUnit(0);
    wing_->AirMissions = 4;
  }

  std::unique_ptr<TGroup> stack_;
  TSubUnit* wing_ = nullptr;
};

TEST_F(SubUnitAirTest, ValuesAndReadiness) {
  EXPECT_EQ(wing_->AirCombat(), 6);
  EXPECT_EQ(wing_->GetBestAirValue(), 6);
  EXPECT_EQ(wing_->GetAirTacRange(), 7);
  EXPECT_EQ(wing_->GetAirMissionNb(), 4);
  EXPECT_EQ(wing_->GetAirReadiness(), 4);
  wing_->SetCohesion(25);  // half cohesion, half the missions
  EXPECT_EQ(wing_->GetAirReadiness(), 2);
}

TEST_F(SubUnitAirTest, GradesByValueAndByRole) {
  struct Case {
    int32_t type, needed, grade;
  };
  // Without a role: second grade needs half the best value and twice the
  // missions, third a third of it and three times the missions.
  const Case plain[] = {{0, 1, 2}, {0, 2, 2}, {0, 3, 4}, {0, 5, 4}, {4, 1, 2}, {1, 1, 3}, {3, 1, 4}, {9, 1, 2}};
  for (const Case& c : plain) EXPECT_EQ(wing_->GetAirMissionGrade(c.type, c.needed), c.grade) << c.type << " " << c.needed;
  // A fighter's role makes it first for combat when it has twice the missions.
  Models->Get(Wing)->Attributes = "*AirFighter*";
  const Case fighter[] = {{0, 2, 1}, {0, 3, 2}, {4, 1, 2}};
  for (const Case& c : fighter) EXPECT_EQ(wing_->GetAirMissionGrade(c.type, c.needed), c.grade) << c.type << " " << c.needed;
}

}  // namespace
}  // namespace tolk::testing
