// Tests of the starting state of sub-units, units, stacks and their records, and of who frees what.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// The mark for "not computed" in the caches of a stack that the tests below compare with it:
// AbilityTotalCache and each entry of TerrainCache. The stack's other integer caches checked here
// use -1 instead, so the two marks must not be mixed up.
constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();

// An ability instance that counts its destructions: a sub-unit frees its
// abilities when it is freed, so this tells whether the sub-unit was.
class CountedAbility : public TAbiSubU {
 public:
  // The counter is only borrowed, and the destructor writes through it. The int must therefore
  // outlive the object, which is why the tests declare it ahead of the block that holds the list,
  // unit or stack under test.
  explicit CountedAbility(int* freed) : freed_(freed) {}
  // The override compiles only because the base destructor is virtual. That is also what makes the
  // count work when a sub-unit frees the ability through a pointer to the base class.
  ~CountedAbility() override { ++*freed_; }

 private:
  int* freed_;
};

// A unit that counts its own destruction, so that a test can tell the freeing of units by their
// stack apart from the freeing of the sub-units below them.
class CountedUnit : public TUnit {
 public:
  explicit CountedUnit(int* freed) : freed_(freed) {}
  ~CountedUnit() override { ++*freed_; }

 private:
  int* freed_;
};

// A stack that counts its own destruction. The tests of TListGroups use it to tell a list that
// owns its stacks from one that only refers to them.
class CountedGroup : public TGroup {
 public:
  explicit CountedGroup(int* freed) : freed_(freed) {}
  ~CountedGroup() override { ++*freed_; }

 private:
  int* freed_;
};

// A sub-unit whose freeing is counted in *freed.
std::unique_ptr<TSubUnit> TrackedSubUnit(int* freed, int32_t uid = 0) {
  auto subUnit = std::make_unique<TSubUnit>();
  subUnit->UID = uid;
  // Exactly one counting ability goes into each sub-unit, so *freed rises by one for each sub-unit
  // freed and can be read as a number of sub-units. A second one here would double all the counts
  // expected below.
  subUnit->Abilities.push_back(std::make_unique<CountedAbility>(freed));
  return subUnit;
}

// Settings and the terrain table are program-wide, so each test starts from default settings and
// takes down whatever it changed. Without this the outcome of a test would depend on which ones
// ran before it.
class ForceLayoutTest : public ::testing::Test {
 protected:
  ForceLayoutTest() { ResetSettingsToDefaults(); }
  ~ForceLayoutTest() override {
    // A table left behind would give the stacks of the next test a filled TerrainCache, while the
    // first part of RunTimeTerrainCachesFollowTheTerrainTable needs there to be none.
    ResetTerrainDefs();
    ResetSettingsToDefaults();
  }

  // A program-wide terrain table of count terrains, UID = position.
  static void MakeTerrainTable(int32_t count) {
    testing::TempFolder empty;
    // The tests count on the table starting with no terrains of its own, so that the loop alone
    // sets its size: MakeTerrainTable(35) must lead to a TerrainCache of exactly 35 entries.
    TerrainDefs = std::make_unique<TTerrainDefs>(empty.Root + "NoTerrains");
    for (int32_t i = 0; i < count; ++i) {
      auto def = std::make_unique<TTerrainDef>();
      def->UID = i;
      TerrainDefs->Add(std::move(def));
    }
  }

  // As a member it is built before the constructor's body runs and destroyed after the
  // destructor's body, so the resets on both sides happen while the test services stand.
  testing::ServiceScope services_;
};

// One row of a table of expected values. The pointer to member takes int32_t fields only, so
// flags, texts, pointers and lists have to be checked by lines of their own after the table.
template <typename T>
struct IntField {
  const char* name;
  int32_t T::*field;
  int32_t expected;
};

template <typename T>
void ExpectIntFields(const T& object, const std::vector<IntField<T>>& fields) {
  // EXPECT rather than ASSERT lets one run report all the wrong fields of a table. The name is
  // added because the failed expression reads the same for each row.
  for (const auto& f : fields) EXPECT_EQ(object.*(f.field), f.expected) << f.name;
}

// ---- Creation records ----

TEST_F(ForceLayoutTest, SubUnitRecordInitialisationRestoresEveryDefault) {
  // The value 77 is none of the numbers written out in the table, so a field that InitSubUnitStruc
  // forgets shows up as 77. A field added to the record needs a place both in the dirtying list
  // and in the table: if it is not dirtied first, it may pass merely because the record already
  // started with its default.
  TSubUnitStruc record;
  // Dirty every field, then put the defaults back.
  for (int32_t* p : {&record.UID, &record.ModelUID, &record.HitsPct, &record.Experience, &record.Reserved4,
                     &record.Reserved5, &record.Supply, &record.Ammo, &record.Power, &record.UnsuppliedCount,
                     &record.CohesionPct, &record.FactionUID, &record.UnitUID, &record.DeathChanceMod,
                     &record.SeniorityMod, &record.Reserved16, &record.Promotable, &record.Reserved18,
                     &record.AirMissions})
    *p = 77;
  record.Name = "Colonel Blimp";
  InitSubUnitStruc(record);
  // Filling the record with zeros would not pass. Counts and modifiers go to 0, but HitsPct,
  // Supply, Ammo, Power, CohesionPct and the owner UIDs go to -1, and Promotable goes to 1.
  ExpectIntFields<TSubUnitStruc>(record, {{"UID", &TSubUnitStruc::UID, NewGameUIDRequest},
                                          {"ModelUID", &TSubUnitStruc::ModelUID, 0},
                                          {"HitsPct", &TSubUnitStruc::HitsPct, -1},
                                          {"Experience", &TSubUnitStruc::Experience, 0},
                                          {"Reserved4", &TSubUnitStruc::Reserved4, 0},
                                          {"Reserved5", &TSubUnitStruc::Reserved5, 0},
                                          {"Supply", &TSubUnitStruc::Supply, -1},
                                          {"Ammo", &TSubUnitStruc::Ammo, -1},
                                          {"Power", &TSubUnitStruc::Power, -1},
                                          {"UnsuppliedCount", &TSubUnitStruc::UnsuppliedCount, 0},
                                          {"CohesionPct", &TSubUnitStruc::CohesionPct, -1},
                                          {"FactionUID", &TSubUnitStruc::FactionUID, -1},
                                          {"UnitUID", &TSubUnitStruc::UnitUID, -1},
                                          {"DeathChanceMod", &TSubUnitStruc::DeathChanceMod, 0},
                                          {"SeniorityMod", &TSubUnitStruc::SeniorityMod, 0},
                                          {"Reserved16", &TSubUnitStruc::Reserved16, 0},
                                          {"Promotable", &TSubUnitStruc::Promotable, 1},
                                          {"AirMissions", &TSubUnitStruc::AirMissions, 0}});
  EXPECT_EQ(record.Name, GeneratedNameRequest);
}

// The same method as for the sub-unit record, with 55 as the dirt. Both texts get the same value
// first, which makes their different outcomes visible: Name returns to a request constant,
// SecondName becomes empty.
TEST_F(ForceLayoutTest, UnitRecordInitialisationRestoresEveryDefault) {
  TUnitStruc record;
  for (int32_t* p : {&record.UID, &record.UnitDefUID, &record.Spare2, &record.RegionUID, &record.Activated,
                     &record.ParentStackUID, &record.FactionUID, &record.MoveDays, &record.Supplied, &record.Reserved,
                     &record.Spare12, &record.Spare13, &record.HideOverride, &record.Lock, &record.GarrisonRegion})
    *p = 55;
  record.Name = "1st Lancers";
  record.SecondName = "1st Lancers";
  record.SpareText = "x";
  InitUnitStruc(record);
  // Supplied is the odd one out with a default of 1. The others take 0 or -1, apart from the UID,
  // which goes back to its request constant.
  ExpectIntFields<TUnitStruc>(record, {{"UID", &TUnitStruc::UID, NewGameUIDRequest},
                                       {"UnitDefUID", &TUnitStruc::UnitDefUID, -1},
                                       {"Spare2", &TUnitStruc::Spare2, 0},
                                       {"RegionUID", &TUnitStruc::RegionUID, -1},
                                       {"Activated", &TUnitStruc::Activated, 0},
                                       {"ParentStackUID", &TUnitStruc::ParentStackUID, -1},
                                       {"FactionUID", &TUnitStruc::FactionUID, -1},
                                       {"MoveDays", &TUnitStruc::MoveDays, 0},
                                       {"Supplied", &TUnitStruc::Supplied, 1},
                                       {"Reserved", &TUnitStruc::Reserved, 0},
                                       {"Spare12", &TUnitStruc::Spare12, -1},
                                       {"Spare13", &TUnitStruc::Spare13, -1},
                                       {"HideOverride", &TUnitStruc::HideOverride, 0},
                                       {"Lock", &TUnitStruc::Lock, 0},
                                       {"GarrisonRegion", &TUnitStruc::GarrisonRegion, -1}});
  EXPECT_EQ(record.Name, GeneratedNameRequest);
  EXPECT_TRUE(record.SecondName.empty());
  EXPECT_TRUE(record.SpareText.empty());
}

// Dirtied with 33, and with "junk" in the texts. Places, targets and factions must return to -1,
// while Heading, Spare2, Entrenchment and SpecOrderDays return to 0 and Posture to psDefensive.
TEST_F(ForceLayoutTest, GroupRecordInitialisationRestoresEveryDefault) {
  TGroupStruc record;
  for (int32_t* p :
       {&record.UID, &record.Spare1, &record.StartGameSpace, &record.StartSubSpace, &record.EndGameSpace,
        &record.EndSubSpace, &record.Capacity, &record.FactionUID, &record.StartX, &record.StartY, &record.EndX,
        &record.EndY, &record.TargetFactionUID, &record.TargetGroupUID, &record.DisengageFactionUID, &record.Heading,
        &record.Posture, &record.PrevSubSpace, &record.Spare2, &record.Entrenchment, &record.SpecOrderDays,
        &record.InterceptFactionUID, &record.InterceptUnitUID, &record.RedeployRegionUID})
    *p = 33;
  // The texts are reached by pointer so that the loop writes into the record itself; a list of the
  // strings by value would only change copies.
  for (std::string* t : {&record.Name, &record.SpareText1, &record.AuxText, &record.SpareText3, &record.SpareText4})
    *t = "junk";
  InitGroupStruc(record);
  ExpectIntFields<TGroupStruc>(record, {{"UID", &TGroupStruc::UID, NewGameUIDRequest},
                                        {"Spare1", &TGroupStruc::Spare1, -1},
                                        {"StartGameSpace", &TGroupStruc::StartGameSpace, -1},
                                        {"StartSubSpace", &TGroupStruc::StartSubSpace, -1},
                                        {"EndGameSpace", &TGroupStruc::EndGameSpace, -1},
                                        {"EndSubSpace", &TGroupStruc::EndSubSpace, -1},
                                        {"Capacity", &TGroupStruc::Capacity, -1},
                                        {"FactionUID", &TGroupStruc::FactionUID, -1},
                                        {"StartX", &TGroupStruc::StartX, -1},
                                        {"StartY", &TGroupStruc::StartY, -1},
                                        {"EndX", &TGroupStruc::EndX, -1},
                                        {"EndY", &TGroupStruc::EndY, -1},
                                        {"TargetFactionUID", &TGroupStruc::TargetFactionUID, -1},
                                        {"TargetGroupUID", &TGroupStruc::TargetGroupUID, -1},
                                        {"DisengageFactionUID", &TGroupStruc::DisengageFactionUID, -1},
                                        {"Heading", &TGroupStruc::Heading, 0},
                                        {"Posture", &TGroupStruc::Posture, psDefensive},
                                        {"PrevSubSpace", &TGroupStruc::PrevSubSpace, -1},
                                        {"Spare2", &TGroupStruc::Spare2, 0},
                                        {"Entrenchment", &TGroupStruc::Entrenchment, 0},
                                        {"SpecOrderDays", &TGroupStruc::SpecOrderDays, 0},
                                        {"InterceptFactionUID", &TGroupStruc::InterceptFactionUID, -1},
                                        {"InterceptUnitUID", &TGroupStruc::InterceptUnitUID, -1},
                                        {"RedeployRegionUID", &TGroupStruc::RedeployRegionUID, -1}});
  EXPECT_EQ(record.Name, GeneratedNameRequest);
  EXPECT_TRUE(record.SpareText1.empty());
  EXPECT_TRUE(record.AuxText.empty());
  EXPECT_TRUE(record.SpareText3.empty());
  EXPECT_TRUE(record.SpareText4.empty());
}

TEST_F(ForceLayoutTest, SplitAndDamageOrdersRestoreTheirDefaults) {
  TSplitOrder split;
  for (int32_t* p : {&split.LineCount, &split.LineKeep, &split.ArtilleryCount, &split.ArtilleryKeep,
                     &split.SupplyCount, &split.SupplyKeep, &split.Spare6, &split.Spare7, &split.Spare8,
                     &split.Class0Count, &split.MaxPercent, &split.MaxPower})
    *p = 3;
  // Each flag is first set to the opposite of its default, since a flag has no third value that
  // could serve as dirt: the four set to false here must come back true, and the two set to true
  // must come back false.
  split.MoveLeaders = split.StrengthMode = split.LeaderMode = split.UseCohesion = false;
  split.OnlyClass1 = split.OnlyClass2 = true;
  InitSplitOrder(split);
  // The two limits do not start at 0 like the counts: MaxPercent returns to 100 and MaxPower to
  // 9999.
  ExpectIntFields<TSplitOrder>(split, {{"LineCount", &TSplitOrder::LineCount, 0},
                                       {"LineKeep", &TSplitOrder::LineKeep, 0},
                                       {"ArtilleryCount", &TSplitOrder::ArtilleryCount, 0},
                                       {"ArtilleryKeep", &TSplitOrder::ArtilleryKeep, 0},
                                       {"SupplyCount", &TSplitOrder::SupplyCount, 0},
                                       {"SupplyKeep", &TSplitOrder::SupplyKeep, 0},
                                       {"Spare6", &TSplitOrder::Spare6, 0},
                                       {"Spare7", &TSplitOrder::Spare7, 0},
                                       {"Spare8", &TSplitOrder::Spare8, 0},
                                       {"Class0Count", &TSplitOrder::Class0Count, 0},
                                       {"MaxPercent", &TSplitOrder::MaxPercent, 100},
                                       {"MaxPower", &TSplitOrder::MaxPower, 9999}});
  EXPECT_TRUE(split.MoveLeaders);
  EXPECT_FALSE(split.OnlyClass1);
  EXPECT_FALSE(split.OnlyClass2);
  EXPECT_TRUE(split.StrengthMode);
  EXPECT_TRUE(split.LeaderMode);
  EXPECT_TRUE(split.UseCohesion);

  // The braces fill the order by position, four integers and then three flags, and each value
  // differs from its default: no integer is 0 or 1 and the flags are all true. Changing the order
  // of the fields in TDamageOrder would change what is dirtied here.
  TDamageOrder damage{50, 9, 30, 12, true, true, true};
  InitDamageOrder(damage);
  // HitsPerPick returns to 1, not to 0 as the other three integers do.
  ExpectIntFields<TDamageOrder>(damage, {{"Hits", &TDamageOrder::Hits, 0},
                                         {"HitsPerPick", &TDamageOrder::HitsPerPick, 1},
                                         {"Spare", &TDamageOrder::Spare, 0},
                                         {"HitsTaken", &TDamageOrder::HitsTaken, 0}});
  EXPECT_FALSE(damage.WeatherDamage);
  EXPECT_FALSE(damage.StopAtLeadersOnly);
  EXPECT_FALSE(damage.Bombardment);
}

// ---- Sub-units ----

TEST_F(ForceLayoutTest, SubUnitStartsZeroFilledWithItsLevelUnknown) {
  // A table is needed for the last check of this test to mean anything: without one the terrain
  // cost cache would be empty in any case. With five terrains, empty shows that construction alone
  // does not make the cache.
  MakeTerrainTable(5);
  const TSubUnit s;
  // Of the integers checked here only ExpLevel does not start at 0. A zero fill of the whole
  // object would wrongly turn the unknown level into level 0.
  EXPECT_EQ(s.ExpLevel, -1);
  // The 25 saved integers: a sub-unit that reads no block keeps UID 0 and model 0.
  ExpectIntFields<TSubUnit>(
      s, {{"UID", &TSubUnit::UID, 0},           {"ModelUID", &TSubUnit::ModelUID, 0},
          {"Hits", &TSubUnit::Hits, 0},         {"Experience", &TSubUnit::Experience, 0},
          {"Halted", &TSubUnit::Halted, 0},     {"Supply", &TSubUnit::Supply, 0},
          {"Ammo", &TSubUnit::Ammo, 0},         {"Power", &TSubUnit::Power, 0},
          {"UnsuppliedCount", &TSubUnit::UnsuppliedCount, 0},
          {"Cohesion", &TSubUnit::Cohesion, 0}, {"StrategicBonus", &TSubUnit::StrategicBonus, 0},
          {"OffensiveBonus", &TSubUnit::OffensiveBonus, 0},
          {"DefensiveBonus", &TSubUnit::DefensiveBonus, 0},
          {"SeniorityMod", &TSubUnit::SeniorityMod, 0},
          {"POLMod", &TSubUnit::POLMod, 0},     {"Promotable", &TSubUnit::Promotable, 0},
          {"StrategicMod", &TSubUnit::StrategicMod, 0},
          {"OffensiveMod", &TSubUnit::OffensiveMod, 0},
          {"DefensiveMod", &TSubUnit::DefensiveMod, 0},
          {"DeathChanceMod", &TSubUnit::DeathChanceMod, 0},
          {"RankMod", &TSubUnit::RankMod, 0},   {"Upgraded", &TSubUnit::Upgraded, 0},
          {"AirMissions", &TSubUnit::AirMissions, 0},
          {"OffspringCount", &TSubUnit::OffspringCount, 0},
          {"SpawnerUID", &TSubUnit::SpawnerUID, 0},
          {"FactionUID", &TSubUnit::FactionUID, 0}, {"UnitUID", &TSubUnit::UnitUID, 0},
          {"BattleAccumulator", &TSubUnit::BattleAccumulator, 0},
          {"TurnStartCohesion", &TSubUnit::TurnStartCohesion, 0},
          {"TurnStartMaxCohesion", &TSubUnit::TurnStartMaxCohesion, 0}});
  EXPECT_TRUE(s.Name.empty());
  // UnitRef starts null while UnitUID starts at 0, so a UnitUID of 0 in a new sub-unit does not
  // mean that it has a unit.
  EXPECT_EQ(s.UnitRef, nullptr);
  EXPECT_EQ(s.AIAgentRef, nullptr);
  EXPECT_TRUE(s.Abilities.empty());
  EXPECT_EQ(s.KindValueList.Count(), 0);
  EXPECT_EQ(s.HostCarrier, 0);
  EXPECT_EQ(s.HostRailFlag, 0);
  EXPECT_EQ(s.HostWaterFlag, 0);
  EXPECT_EQ(s.BattleDisrupted, 0);
  for (uint8_t flag : s.BattleFlags) EXPECT_EQ(flag, 0);
  // No terrain cost known: the cache is made when one is first asked.
  EXPECT_TRUE(s.TerrainCostCache.empty());
}

TEST_F(ForceLayoutTest, RunTimeTerrainCachesFollowTheTerrainTable) {
  // Without a terrain table (a tool, a test) the caches are simply empty.
  {
    // These objects are built before MakeTerrainTable and go at the end of the block, so none of
    // them is carried over to the second half, where the table exists.
    const TSubUnit s;
    const TUnit u;
    const TGroup g;
    EXPECT_TRUE(s.TerrainCostCache.empty());
    EXPECT_TRUE(u.TerrainCostCache.empty());
    EXPECT_TRUE(g.TerrainCache.empty());
    EXPECT_TRUE(g.LeaderAbilityCache.empty());
    EXPECT_TRUE(g.UnitAbilityCache.empty());
  }
  // With one, the terrain needs have one not-computed entry per terrain; the
  // terrain abilities know nothing until one is first asked, when their
  // cache is made (see the terrain abilities' tests).
  MakeTerrainTable(35);
  // One entry per terrain, so 35 of them, each holding the mark for not computed.
  const std::vector<int32_t> unknown(35, Lowest);
  // New objects are needed here. No method is called on the stack before its cache is compared, so
  // the 35 entries must come from its construction, and the table has to be in place before the
  // stack is made.
  const TSubUnit s;
  const TUnit u;
  const TGroup g;
  EXPECT_TRUE(s.TerrainCostCache.empty());
  EXPECT_TRUE(u.TerrainCostCache.empty());
  EXPECT_EQ(g.TerrainCache, unknown);
  EXPECT_TRUE(g.LeaderAbilityCache.empty());
  EXPECT_TRUE(g.UnitAbilityCache.empty());
}

TEST_F(ForceLayoutTest, SubUnitKeepsItsUnitReferenceUntilCleared) {
  // The unit is a local variable and the sub-unit only points to it. It is declared second and so
  // destroyed first, which is why the reference is cleared before the test ends.
  TSubUnit s;
  TUnit unit;
  s.SetUnitRef(&unit);
  EXPECT_EQ(s.UnitRef, &unit);
  s.ClearUnitRef();
  EXPECT_EQ(s.UnitRef, nullptr);
}

// The counter follows the ownership step by step: Put replaces one sub-unit (1), a refused Put
// drops the newcomer (2), Clear frees the two held (4), and the list's own end frees the last (5).
TEST_F(ForceLayoutTest, SubUnitListFreesWhatItHoldsAndWhatPutReplaces) {
  int freed = 0;
  {
    TSubUnits list;
    // A null pointer takes no place in the list: the answer is -1 and the next sub-unit still gets
    // index 0.
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Add(TrackedSubUnit(&freed, 11)), 0);
    EXPECT_EQ(list.Add(TrackedSubUnit(&freed, 12)), 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(1)->UID, 12);
    // Index 2 is the first one past the end of a list of two. Get answers null on both sides of
    // the range, so callers may probe with an index they have not checked.
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);

    // Put frees the sub-unit it replaces.
    EXPECT_TRUE(list.Put(0, TrackedSubUnit(&freed, 21)));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.Get(0)->UID, 21);

    // An index outside the list is refused with a log line; the list is unchanged.
    EXPECT_FALSE(list.Put(2, TrackedSubUnit(&freed, 31)));
    EXPECT_EQ(CountLogLines("TSubUnits.Put"), 1);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(1)->UID, 12);

    list.Clear();
    EXPECT_EQ(freed, 4);
    // A cleared list can be used again, with indexes starting from 0.
    EXPECT_EQ(list.Add(TrackedSubUnit(&freed)), 0);
  }
  EXPECT_EQ(freed, 5);
}

// ---- Units ----

TEST_F(ForceLayoutTest, UnitStartsAsItsRunTimeSetUpLeavesIt) {
  const TUnit u;
  ExpectIntFields<TUnit>(u, {{"UID", &TUnit::UID, 0},
                             {"UnitType", &TUnit::UnitType, 0},
                             {"LockTurns", &TUnit::LockTurns, 0},
                             {"RedeployFrom", &TUnit::RedeployFrom, -1},
                             {"GarrisonStrucUID", &TUnit::GarrisonStrucUID, -1},
                             {"Reserved21", &TUnit::Reserved21, 0},
                             {"Reserved22", &TUnit::Reserved22, 0},
                             {"BattleTarget", &TUnit::BattleTarget, -1},
                             {"SubTypeCache", &TUnit::SubTypeCache, -1},
                             {"StrengthPctCache", &TUnit::StrengthPctCache, -1},
                             {"PowerCache", &TUnit::PowerCache, -1},
                             {"AvgCohCache", &TUnit::AvgCohCache, -1},
                             {"AvgMaxCohCache", &TUnit::AvgMaxCohCache, -1},
                             {"SupplyPctCache", &TUnit::SupplyPctCache, -1},
                             {"AvgExpLevelCache", &TUnit::AvgExpLevelCache, -1},
                             {"NominalSizeCache", &TUnit::NominalSizeCache, -1},
                             {"EffectiveTypeCache", &TUnit::EffectiveTypeCache, -1}});
  for (const std::string* text : std::initializer_list<const std::string*>{
           &u.Name, &u.ShortName, &u.CombiName, &u.UniqueTag, &u.ReservedText5, &u.CombiList, &u.CmdTitle,
        &u.SavedCmdTitle, &u.HQTag, &u.HQAttachTag, &u.PowerTag, &u.ReservedText12, &u.BitmapSuffix})
    EXPECT_TRUE(text->empty());
  EXPECT_EQ(u.ParentGroup, nullptr);
  EXPECT_EQ(u.GetParentGroup(), nullptr);
  EXPECT_EQ(u.GraphicsFactionDef, nullptr);
  EXPECT_EQ(u.SupplyChecked, 0);
  for (bool present : u.AbilityKinds) EXPECT_FALSE(present);
  EXPECT_TRUE(u.MoveCostCache.empty());
  EXPECT_EQ(u.Count(), 0);
  // Asking an empty unit for its first sub-unit answers null, so the result has to be checked
  // before it is used.
  EXPECT_EQ(u.GetSubUnit(0), nullptr);
}

// AppendSubUnit takes the sub-unit over and puts it at the end. The null in between takes no
// place, so the sub-unit of UID 2 stands at index 1 and the count is 2.
TEST_F(ForceLayoutTest, UnitOwnsItsSubUnitsInListOrder) {
  int freed = 0;
  {
    TUnit unit;
    unit.AppendSubUnit(TrackedSubUnit(&freed, 1));
    unit.AppendSubUnit(nullptr);  // nothing to hold
    unit.AppendSubUnit(TrackedSubUnit(&freed, 2));
    ASSERT_EQ(unit.Count(), 2);
    TSubUnit* second = unit.GetSubUnit(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->UID, 2);
    EXPECT_EQ(unit.IndexOfSubUnit(second), 1);
    EXPECT_EQ(unit.IndexOfSubUnit(unit.GetSubUnit(0)), 0);
    // A sub-unit that is not in the unit gives -1, which callers must check before using the
    // answer as an index.
    const TSubUnit stranger;
    EXPECT_EQ(unit.IndexOfSubUnit(&stranger), -1);
    EXPECT_EQ(unit.GetSubUnit(2), nullptr);
    EXPECT_EQ(unit.GetSubUnit(-1), nullptr);
    // None of the look-ups above may free or replace anything. The counter stays at 0 until the
    // unit goes at the end of the block, which takes both sub-units with it.
    EXPECT_EQ(freed, 0);
  }
  EXPECT_EQ(freed, 2);
}

TEST_F(ForceLayoutTest, UnitSmallSettersStoreTheirField) {
  TUnit u;
  u.SetMoveDays(4);
  EXPECT_EQ(u.MoveDays, 4);
  u.SetBattleTarget(1000123);
  EXPECT_EQ(u.BattleTarget, 1000123);
  // The setter takes a bool, but the field is compared as a number: true is stored as 1 and false
  // as 0.
  u.SetSupplyChecked(true);
  EXPECT_EQ(u.SupplyChecked, 1);
  u.SetSupplyChecked(false);
  EXPECT_EQ(u.SupplyChecked, 0);
  // The unit's name is empty at this point, so the new text differs from it and must be stored,
  // both in the field and in what GetOwnName answers.
  u.SetNameIfDifferent("2nd Foot");
  EXPECT_EQ(u.GetOwnName(), "2nd Foot");
  EXPECT_EQ(u.Name, "2nd Foot");
}

// ---- Stacks ----

TEST_F(ForceLayoutTest, StackStartsWithEveryCacheUnknownAndNoTarget) {
  const TGroup g;
  // The ROE of 1 holds only because the fixture restored the default settings: with rulROE off, a
  // new stack keeps 0 there, as the test of the rules of engagement shows.
  ExpectIntFields<TGroup>(g, {{"UID", &TGroup::UID, 0},
                              {"InterceptFactionUID", &TGroup::InterceptFactionUID, -1},
                              {"InterceptUnitUID", &TGroup::InterceptUnitUID, -1},
                              {"ROE", &TGroup::ROE, 1},
                              {"Posture", &TGroup::Posture, 0},
                              {"Reserved35", &TGroup::Reserved35, 0},
                              {"AbilityTotalCache", &TGroup::AbilityTotalCache, Lowest},
                              {"CommandPoints", &TGroup::CommandPoints, -1},
                              {"CommandNeed", &TGroup::CommandNeed, -1},
                              {"MainUnitDefLand", &TGroup::MainUnitDefLand, -1},
                              {"MainUnitDefNaval", &TGroup::MainUnitDefNaval, -1},
                              {"MainUnitDefKind1", &TGroup::MainUnitDefKind1, -1},
                              {"PowerCache", &TGroup::PowerCache, -1},
                              {"MaxRangeCache", &TGroup::MaxRangeCache, -1},
                              {"KindCache", &TGroup::KindCache, -1},
                              {"GHQStackIndex", &TGroup::GHQStackIndex, -1},
                              {"OpReserveOriginRegion", &TGroup::OpReserveOriginRegion, -1},
                              {"MoveTypeCache", &TGroup::MoveTypeCache, -1},
                              {"WeightCache", &TGroup::WeightCache, -1},
                              {"TransportWeightCache", &TGroup::TransportWeightCache, -1},
                              {"HideCache", &TGroup::HideCache, -1},
                              {"DetectLandCache", &TGroup::DetectLandCache, -1},
                              {"DetectSeaCache", &TGroup::DetectSeaCache, -1},
                              {"EvasionCache", &TGroup::EvasionCache, -1},
                              {"PatrolCache", &TGroup::PatrolCache, -1},
                              {"AlliedDefenceCache", &TGroup::AlliedDefenceCache, -1},
                              {"EnemyDefenceCache", &TGroup::EnemyDefenceCache, -1},
                              {"SizeClassCache", &TGroup::SizeClassCache, -1},
                              {"MoveCostCause", &TGroup::MoveCostCause, mcNone},
                              {"EvasionTestRegion", &TGroup::EvasionTestRegion, -1},
                              {"OpReserveInStructure", &TGroup::OpReserveInStructure, 0},
                              {"OpReserveEntrenchment", &TGroup::OpReserveEntrenchment, 0},
                              {"OpReservePosture", &TGroup::OpReservePosture, psDefensive}});
  // Validity is kept in a field of its own, because an array of zeros could also be read as a
  // finished answer that allows nothing.
  EXPECT_EQ(g.SpecOrderFlagsValid, 0);
  for (uint8_t allowed : g.SpecOrderAllowed) EXPECT_EQ(allowed, 0);
  for (bool present : g.AbilityPresent) EXPECT_FALSE(present);
  EXPECT_EQ(g.LeaderCache, nullptr);
  EXPECT_EQ(g.LeaderFound, 0);
  EXPECT_EQ(g.ParentHQ, nullptr);
  EXPECT_EQ(g.NationFactionCache, nullptr);
  EXPECT_EQ(g.LinkGroupCache, nullptr);
  EXPECT_EQ(g.UpdateSuspended, 0);
  EXPECT_EQ(g.PositionEditable, 0);
  EXPECT_EQ(g.Loading, 0);
  // The list of agendas exists from the start, though empty. ASSERT is used because the next line
  // goes through the pointer.
  ASSERT_NE(g.Agendas, nullptr);
  EXPECT_EQ(g.Agendas->Count(), 0);
  for (const TIntList* list : std::initializer_list<const TIntList*>{&g.Path, &g.PathTry, &g.PathBest, &g.Orders, &g.AdjacentRegions, &g.HQRegions,
                               &g.PathCosts, &g.SpareList1, &g.SpareList2})
    EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(g.PathUnits.empty());
  EXPECT_TRUE(g.ChildStacks.empty());
  EXPECT_TRUE(g.SubUnits.empty());
  EXPECT_EQ(g.BattleBonusEntries.Count(), 0);
  EXPECT_FALSE(g.BattleBonusDesc.IsModified());
  EXPECT_EQ(g.AIPathCostCache.Count(), 0);
  EXPECT_EQ(g.Count(), 0);
  EXPECT_EQ(g.GetUnit(0), nullptr);
}

TEST_F(ForceLayoutTest, RulesOfEngagementAreInertWithoutTheirRule) {
  // The rule has to be switched off before the stack is made, since the starting ROE is written
  // during construction. The setting is program-wide; the fixture puts it back.
  rulROE = false;
  TGroup g;
  // The starting ROE 1 is only written when the rule is played.
  EXPECT_EQ(g.ROE, 0);
  // With the rule off the getter answers 1 whatever the field holds, here 0. Code that reads the
  // field directly therefore sees something else than code that calls GetROE.
  EXPECT_EQ(g.GetROE(), 1);
  // Without the rule the order is dropped, not kept for later: the field stays at 0 and the answer
  // at 1.
  g.SetROE(3);
  EXPECT_EQ(g.ROE, 0);
  EXPECT_EQ(g.GetROE(), 1);

  rulROE = true;
  // The rule is looked at on each call, not only at construction: the same stack, made while it
  // was off, now stores the 3 and answers it.
  g.SetROE(3);
  EXPECT_EQ(g.ROE, 3);
  EXPECT_EQ(g.GetROE(), 3);
}

TEST_F(ForceLayoutTest, StackPlainSettersStoreTheirField) {
  TGroup g;
  g.SetPosture(psPassive);
  EXPECT_EQ(g.Posture, psPassive);
  g.SetInStructure(1);
  EXPECT_EQ(g.InStructure, 1);
  g.SetEntrenchment(3);
  EXPECT_EQ(g.Entrenchment, 3);
  g.SetWaitMode(2);
  EXPECT_EQ(g.WaitMode, 2);

  EXPECT_FALSE(g.IsTabbed());
  // IsTabbed has to compare with 1 instead of testing for anything but 0, because the field can
  // also hold other numbers, such as the 12 set below.
  g.SetTabbed(true);
  EXPECT_EQ(g.Tabbed, 1);
  EXPECT_TRUE(g.IsTabbed());
  // The distant-unload order parks a region UID in the same field: not "tabbed".
  g.Tabbed = 12;
  EXPECT_FALSE(g.IsTabbed());
  // Clearing the tab writes 0 over whatever the field holds, so the 12 parked there is lost as
  // well.
  g.SetTabbed(false);
  EXPECT_EQ(g.Tabbed, 0);

  // The flag is raised by hand so that the reset has something to undo; in a new stack it is
  // already 0 and the check would prove nothing.
  g.SpecOrderFlagsValid = 1;
  g.ResetSpecOrderFlags();
  EXPECT_EQ(g.SpecOrderFlagsValid, 0);

  g.SetGHQStackIndex(2);
  EXPECT_EQ(g.GetGHQStackIndex(), 2);
  // GetPath hands out the stack's own list and not a copy, so what is added through it shows up in
  // Path.
  g.GetPath().Add(17);
  EXPECT_EQ(g.Path.Count(), 1);
}

// Both levels are counted apart: three units with two sub-units each must give 3 and 6 once the
// stack is gone. A stack that let go of its units without freeing them would leave both counters
// at 0.
TEST_F(ForceLayoutTest, StackFreesItsUnitsWhichFreeTheirSubUnits) {
  int unitsFreed = 0;
  int subUnitsFreed = 0;
  {
    TGroup g;
    for (int32_t i = 0; i < 3; ++i) {
      auto unit = std::make_unique<CountedUnit>(&unitsFreed);
      unit->UID = 100 + i;
      unit->AppendSubUnit(TrackedSubUnit(&subUnitsFreed));
      unit->AppendSubUnit(TrackedSubUnit(&subUnitsFreed));
      // The unit is complete before it is handed over, because the local pointer is empty after
      // the move. The stack keeps the units in the order they were added, so index 2 holds UID
      // 102.
      g.AddUnitRaw(std::move(unit));
    }
    g.AddUnitRaw(nullptr);  // nothing to hold
    ASSERT_EQ(g.Count(), 3);
    EXPECT_EQ(g.GetUnit(2)->UID, 102);
    EXPECT_EQ(g.GetUnit(3), nullptr);
    EXPECT_EQ(g.GetUnit(-1), nullptr);
    EXPECT_EQ(unitsFreed, 0);
  }
  EXPECT_EQ(unitsFreed, 3);
  EXPECT_EQ(subUnitsFreed, 6);
}

// ---- Lists of stacks ----

TEST_F(ForceLayoutTest, OwningStackListFreesWhatItHolds) {
  int freed = 0;
  {
    // Built without an argument, the list owns its stacks; the next test passes false to get one
    // that only refers to them.
    TListGroups list;
    EXPECT_TRUE(list.OwnsItems());
    auto first = std::make_unique<CountedGroup>(&freed);
    // The plain pointer is taken before the move, which empties the unique_ptr, so that the test
    // can still name this stack.
    TGroup* firstRaw = first.get();
    EXPECT_EQ(list.Add(std::move(first)), 0);
    EXPECT_EQ(list.Add(std::make_unique<CountedGroup>(&freed)), 1);
    // The type is written out to choose the form of Add that takes ownership. An empty pointer is
    // refused with -1 and the count stays at 2.
    EXPECT_EQ(list.Add(std::unique_ptr<TGroup>()), -1);
    EXPECT_EQ(list.Get(0), firstRaw);
    EXPECT_EQ(list.Get(2), nullptr);

    // A reference would be freed by a list that does not own it: refused.
    TGroup outside;
    EXPECT_EQ(list.Add(&outside), -1);
    EXPECT_EQ(CountLogLines("TListGroups.Add"), 1);
    EXPECT_EQ(list.Count(), 2);

    // Removing a stack from an owning list frees it at once, so firstRaw must not be used after
    // this line.
    EXPECT_TRUE(list.Remove(firstRaw));
    EXPECT_EQ(freed, 1);
    // A stack that is not in the list is answered with false, and the list keeps what it has.
    EXPECT_FALSE(list.Remove(&outside));
    EXPECT_EQ(list.Count(), 1);
  }
  // One stack was freed by Remove and the other by the end of the list; neither is counted twice.
  EXPECT_EQ(freed, 2);
}

TEST_F(ForceLayoutTest, ListOfStackReferencesFreesNothing) {
  int freed = 0;
  // Both stacks are locals declared before the list, so they outlive it, and the counter is
  // declared before them because their destructors still write to it.
  CountedGroup a(&freed);
  CountedGroup b(&freed);
  {
    TListGroups refs(false);
    EXPECT_FALSE(refs.OwnsItems());
    EXPECT_EQ(refs.Add(&a), 0);
    EXPECT_EQ(refs.Add(&b), 1);
    EXPECT_EQ(refs.Add(static_cast<TGroup*>(nullptr)), -1);
    EXPECT_EQ(refs.Get(1), &b);
    // Here Remove only forgets the reference. The same call on an owning list would free the
    // stack, which for a local variable would be an error.
    EXPECT_TRUE(refs.Remove(&a));
    EXPECT_EQ(refs.Count(), 1);

    // A stack handed over to a list that cannot own it goes with the refusal.
    int handedFreed = 0;
    // A counter of its own keeps this stack apart from a and b, whose counter has to stay at 0.
    // The call has already taken the stack over, so the refusal ends its life and the caller has
    // nothing left to free.
    EXPECT_EQ(refs.Add(std::make_unique<CountedGroup>(&handedFreed)), -1);
    EXPECT_EQ(handedFreed, 1);
    EXPECT_EQ(CountLogLines("TListGroups.Add"), 1);

    refs.Clear();
    EXPECT_EQ(refs.Count(), 0);
  }
  // Checked after Remove, Clear and the end of the list, while a and b are still alive. They raise
  // the counter themselves only when the test returns, after this line.
  EXPECT_EQ(freed, 0);
}

}  // namespace
}  // namespace tolk
