// Tests of the names a faction gives its new units, sub-units, combined units and structures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "definitions/factions.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"
#include "map/structure.h"
#include "military_fixture.h"

namespace tolk::testing {
namespace {

class UnitNamesTest : public MilitaryTest {
 protected:
  // A stack holding one unit of the definition for each name given.
  TGroup* NamedUnits(int32_t def, const std::vector<std::string>& names) {
    TGroup* group = Ard->CreateGroup(Record(*Ard, HomeRegion), -2, 1, false, 0, LandKind, "Named");
    for (const std::string& name : names) group->CreateUnit(def, -2, 2, name);
    Ard->ForgetUnitNamesInUse();
    return group;
  }
  TFactionDef& ArdDef() { return *Ard->GetFactionDef(); }
};

// The free number is written in Roman numerals, or in digits when the faction
// numbers its units so; the point and the blank follow it.
TEST_F(UnitNamesTest, NumberedNamesFollowTheFactionsNumbering) {
  const TUnitDef& brigade = *UnitDefs->Get(BrigadeDef);
  struct Case {
    std::vector<std::string> existing;
    int32_t numbering;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"I. Guard", "II. Guard", "III. Guard"}, 0, "IV. Line Brigade"},
      {{"1. Guard", "2. Guard", "3. Guard"}, 1, "4. Line Brigade"},
      {{"I. Guard", "II. Guard", "III. Guard", "IV. Guard"}, 0, "V. Line Brigade"},
      {{"1. Guard", "2. Guard", "3. Guard", "4. Guard", "5. Guard", "6. Guard", "7. Guard", "8. Guard"}, 1,
       "9. Line Brigade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TGroup* group = NamedUnits(BrigadeDef, c.existing);
    ArdDef().UnitNumbering = c.numbering;
    EXPECT_EQ(Ard->GetNewUnitName(brigade), c.expected);
    Ard->KillGroup(group, false);
  }
  // Roman numerals take their subtractive forms.
  std::vector<std::string> eight;
  for (const char* n : {"I", "II", "III", "IV", "V", "VI", "VII", "VIII"}) eight.push_back(std::string(n) + ". G");
  NamedUnits(BrigadeDef, eight);
  ArdDef().UnitNumbering = 0;
  EXPECT_EQ(Ard->GetNumberedUnitName(brigade), "IX. Line Brigade");
}

// A definition whose first model is of family 11 or 12 keeps its plain name;
// families 10 and 13 are numbered.
TEST_F(UnitNamesTest, FamiliesElevenAndTwelveKeepThePlainName) {
  for (const auto& [family, expected] : std::vector<std::pair<int32_t, std::string>>{
           {10, "I. Line Brigade"}, {11, "Line Brigade"}, {12, "Line Brigade"}, {13, "I. Line Brigade"}}) {
    SCOPED_TRACE(family);
    Models->Get(Infantry)->Family = family;
    EXPECT_EQ(Ard->GetNewUnitName(*UnitDefs->Get(BrigadeDef)), expected);
  }
}

// Custom names of the raising area (or of any area) come first, trimmed, in
// list order; a name any unit of the faction bears is skipped whatever its
// definition; when none is left the numbered name is used.
TEST_F(UnitNamesTest, CustomNamesOfTheAreaAreTakenInOrderAndNamesInUseAreSkipped) {
  TUnitDef& brigade = *UnitDefs->Get(BrigadeDef);
  brigade.Area = 4;
  brigade.CustomNames.Add(9, "Northern Guard");  // another area
  brigade.CustomNames.Add(4, " Royal Guard ");
  brigade.CustomNames.Add(-1, "Old Guard");
  brigade.CustomNames.Add(4, "Young Guard");
  NamedUnits(GrenadierDef, {"Royal Guard"});  // borne by a unit of another definition
  EXPECT_EQ(Ard->GetNewUnitName(brigade), "Old Guard");
  // The name handed out is in use from then on, before any unit bears it.
  EXPECT_TRUE(Ard->IsUnitNameUsed("Old Guard"));
  EXPECT_EQ(Ard->GetNewUnitName(brigade), "Young Guard");
  EXPECT_EQ(Ard->GetNewUnitName(brigade), "I. Line Brigade");
  // Without an area of its own the alternative area is the key.
  brigade.Area = -1;
  brigade.AltArea = 9;
  Ard->ForgetUnitNamesInUse();
  EXPECT_EQ(Ard->GetNewUnitName(brigade), "Northern Guard");
}

// The names in use are built once and kept: a unit named behind the faction's
// back stays unseen until the kept names are dropped, and then counts.
TEST_F(UnitNamesTest, NamesInUseAreKeptUntilDropped) {
  TGroup* group = NamedUnits(BrigadeDef, {"Alpha"});
  EXPECT_TRUE(Ard->IsUnitNameUsed("Alpha"));
  EXPECT_FALSE(Ard->IsUnitNameUsed("Beta"));
  group->GetUnit(0)->Name = "Beta";
  EXPECT_FALSE(Ard->IsUnitNameUsed("Beta")) << "the kept names are not rebuilt per call";
  Ard->ClearTurnCaches();
  EXPECT_TRUE(Ard->IsUnitNameUsed("Beta"));
  EXPECT_FALSE(Ard->IsUnitNameUsed("Alpha"));
  // Combination names and the names of combination entries are in use too.
  group->GetUnit(0)->CombiName = "Gamma";
  group->GetUnit(0)->CombiList = "Delta|0|Title|1&";
  std::vector<std::string> names;
  Ard->ListUnitNamesInUse(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Delta", "Gamma"}));
}

// Kind 3 takes the first large-combination name not in use; with all in use
// the name is empty; any other kind gives nothing.
TEST_F(UnitNamesTest, CombinedUnitNamesComeFromTheLargeCombinationList) {
  ArdDef().LargeCombiName = "Army of the North|Army of the South";
  EXPECT_EQ(Ard->GetCombiUnitName(3), "Army of the North");
  EXPECT_EQ(Ard->GetCombiUnitName(3), "Army of the South");
  EXPECT_EQ(Ard->GetCombiUnitName(3), "");
  Ard->ForgetUnitNamesInUse();
  NamedUnits(BrigadeDef, {"Army of the North"});
  EXPECT_EQ(Ard->GetCombiUnitName(3), "Army of the South");
  EXPECT_EQ(Ard->GetCombiUnitName(2), "");
}

// A sub-unit takes a custom name of its model for its area key that no
// sub-unit of the same class and nation bears; leaders keep the model's name;
// with none free the caller's name stays.
TEST_F(UnitNamesTest, SubUnitNamesSkipThoseOfTheSameClassAndNation) {
  TModel& infantry = *Models->Get(Infantry);
  infantry.CustomNames.Add(3, "1st Foot");
  infantry.CustomNames.Add(-1, " 2nd Foot");
  infantry.CustomNames.Add(7, "3rd Foot");
  std::string name = "kept";
  Ard->GetNewSubUnitName(infantry, 3, name);
  EXPECT_EQ(name, "1st Foot");
  TGroup* group = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef});
  group->GetUnit(0)->GetSubUnit(0)->Name = "1st Foot";
  group->GetUnit(0)->GetSubUnit(1)->Name = "2nd Foot";
  name = "kept";
  Ard->GetNewSubUnitName(infantry, 3, name);
  EXPECT_EQ(name, "kept") << "the area-7 name is not for area 3";
  EXPECT_EQ(Ard->GetFreeModelName(infantry, 7), "3rd Foot");
  Models->Get(General)->CustomNames.Add(-1, "Someone else");
  name = "x";
  Ard->GetNewSubUnitName(*Models->Get(General), 3, name);
  EXPECT_EQ(name, "General Brun");
}

class StructureNamesTest : public UnitNamesTest {
 protected:
  StructureNamesTest() {
    StrucDefs = std::make_unique<TStrucDefs>("");
    for (const auto& [uid, name, family] : std::vector<std::tuple<int32_t, std::string, int32_t>>{
             {0, "Town", 2}, {1, "Redoubt", 5}, {2, "Star Fort", 5}, {3, "Mill", 7}}) {
      TStrucDefStruc rec;
      rec.UID = uid;
      rec.Name = name;
      rec.Family = family;
      rec.CanDuplicate = 1;
      rec.IsExclusive = 0;
      StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
    }
  }
  ~StructureNamesTest() override { ResetStrucDefs(); }

  std::string Build(int32_t def) {
    TStructure* built = Ard->CreateStructure(def, HomeRegion, "_genName", false, false, 100, 1);
    return built ? built->Name : "<none>";
  }
};

// Definitions of one family share its custom names; a family without custom
// names, or with all of them in use, gets the definition's name.
TEST_F(StructureNamesTest, StructuresOfOneFamilyShareItsCustomNames) {
  Ard->mdlStrucCustName(5, " Fort Hope");
  Ard->mdlStrucCustName(5, "");  // ignored
  Ard->mdlStrucCustName(7, "Old Mill");
  Ard->mdlStrucCustName(5, "Fort Dawn");
  EXPECT_EQ(Ard->CustomStrucNames.Count(), 3);
  EXPECT_EQ(Build(1), "Fort Hope");
  EXPECT_EQ(Build(2), "Fort Dawn");
  EXPECT_EQ(Build(1), "Redoubt");
  EXPECT_EQ(Build(0), "Town");
  EXPECT_EQ(Build(3), "Old Mill");
  // A name freed by its structure can be given again.
  TRegion* record = Record(*Ard, HomeRegion);
  record->RemoveStruc(record->Structures.Get(0));
  EXPECT_EQ(Build(2), "Fort Hope");
}

}  // namespace
}  // namespace tolk::testing
