// Unit display names, short names, command titles and picture names.
#include <memory>
#include <string>

#include "core/local_string_keys.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

class UnitNamesTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Staff = 5, Grenadiers = 7, Fusiliers = 12;
  static constexpr int32_t StaffDef = 4, MixedDef = 5;

  UnitNamesTest() : savedHQAppend_(strHQUnitNameAppend) {
    strHQUnitNameAppend = "\xA4 HQ";
    AddModel(Staff, "Staff", FamilyHQ, 1, 10, 0, LandKind);
    AddModel(6, "Spare", 21, 10, 10, 0, LandKind);
    AddModel(Grenadiers, "Grenadiers", 21, 10, 50, 0, LandKind)->Portrait = "inf_grenadier";
    for (int32_t uid = 8; uid < Fusiliers; ++uid) AddModel(uid, "Spare", 21, 10, 10, 0, LandKind);
    AddModel(Fusiliers, "Fusiliers", 21, 10, 50, 0, LandKind)->Portrait = "inf_fusilier";
    AddDef(StaffDef, "Staff", {{Staff, 1}});
    AddDef(MixedDef, "Mixed Regiment", {{Fusiliers, 3}, {Grenadiers, 3}});
    stack_ = MakeStack(FactionA, LandRegion, "First Corps");
  }
  ~UnitNamesTest() override { strHQUnitNameAppend = savedHQAppend_; }

  std::string savedHQAppend_;
  std::unique_ptr<TGroup> stack_;
};

TEST_F(UnitNamesTest, EmptyAndLeaderOnlyUnits) {
  TUnit* empty = stack_->CreateUnit(BrigadeDef, -2, 2, "Ghost Brigade");
  empty->HQTag = "First Army";
  EXPECT_EQ(empty->GetName(), "Ghost Brigade");
  // The player renames a lone leader's unit: the leader follows.
  TUnit* general = AddUnitOf(*stack_, LeaderDef, "General Brun");
  general->Name = "Old Brun";
  EXPECT_EQ(general->GetName(), "Old Brun");
  EXPECT_EQ(general->GetSubUnit(0)->Name, "Old Brun");
}

TEST_F(UnitNamesTest, HeadquartersElementsGetTheSuffix) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {{"Third Corps", "Third Corps HQ"}, {"Third HQ", "Third HQ"}, {"QG Nord", "QG Nord"}};
  for (const Case& c : cases) {
    TUnit* staff = AddUnitOf(*stack_, StaffDef, c.name);
    EXPECT_EQ(staff->GetName(), c.shown);
  }
  // A headquarters unit with its tag shows its own name.
  TUnit* tagged = AddUnitOf(*stack_, StaffDef, "Army Staff");
  tagged->HQTag = "First Army";
  EXPECT_EQ(tagged->GetName(), "Army Staff");
}

TEST_F(UnitNamesTest, ShortNames) {
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef, "The Twentieth Legion");  // 20 characters
  EXPECT_EQ(brigade->GetShortName(), "The Twentieth Leg");
  UnitDefs->Get(BrigadeDef)->ShortName = "Bde";
  EXPECT_EQ(brigade->GetShortName(), "Bde");
  brigade->ShortName = "20th";
  EXPECT_EQ(brigade->GetShortName(), "20th");
  // With a leader the definition's short name comes first, then the leader's.
  TUnit* general = AddUnitOf(*stack_, LeaderDef, "General Brun");
  Models->Get(Leader)->ShortName = "Brun";
  EXPECT_EQ(general->GetShortName(), "Brun");
}

TEST_F(UnitNamesTest, CommandTitle) {
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef, "1st Brigade");
  brigade->CmdTitle = "Brigadier Hal";
  EXPECT_EQ(brigade->GetCommandTitle(), "Brigadier Hal");
  brigade->HQTag = "First Army";  // an HQ role, but no leader first
  EXPECT_EQ(brigade->GetCommandTitle(), "Brigadier Hal");
}

TEST_F(UnitNamesTest, PictureSuffixFromTheMostNumerousModel) {
  // Three of model 12 and three of model 7: the smaller UID wins the tie.
  TUnit* regiment = AddUnitOf(*stack_, MixedDef, "Mixed");
  ASSERT_EQ(regiment->Count(), 6);
  EXPECT_EQ(regiment->GetBitmapSuffix(), "_grenadier");
  EXPECT_EQ(regiment->GetUnitBitmap(), "Unit_grenadier");
  EXPECT_EQ(regiment->GetStackBitmap(), "Army_grenadier");
  // A definition's own picture wins.
  UnitDefs->Get(MixedDef)->Bitmap = "Guard";
  EXPECT_EQ(regiment->GetUnitBitmap(), "Guard");
  EXPECT_EQ(regiment->GetBitmapSuffix(), "Guard");
}

}  // namespace
}  // namespace tolk::testing
