// Tests of the starting state of the region records, the shared region state and the structures, and of who frees what.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "forces/group.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {

// Forward declarations are enough here, because the tests handle these three types through
// pointers alone and compare addresses without looking inside the objects.
class TFaction;
class TFactions;
class TGameSim;

namespace {

using testing::CountLogLines;

// A fresh record must hold this value in AssetsProdCache.Money. Being the lowest int32, it stays
// distinct from zero and from the -1 that marks the other caches.
constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();

// A structure that counts its destructions, to tell which list frees it.
class CountedStructure : public TStructure {
 public:
  // The counter belongs to the test, not to the structure. It must outlive every list that may
  // free the structure, so the tests declare it before those lists.
  CountedStructure(TStructures* list, int* freed) : TStructure(list), freed_(freed) {}
  // The override needs the base destructor to be virtual, so a deletion through a TStructure
  // pointer is counted as well.
  ~CountedStructure() override { ++*freed_; }

 private:
  int* freed_;
};

// A faction record that counts its destructions.
class CountedRegion : public TRegion {
 public:
  // The uid and the owning list pass unchanged to TRegion. The counter is borrowed from the test
  // and must outlive the list that frees the record.
  CountedRegion(int32_t uid, TListRegions* owner, int* freed) : TRegion(uid, owner), freed_(freed) {}
  ~CountedRegion() override { ++*freed_; }

 private:
  int* freed_;
};

// Stand-ins for objects of subsystems that only pass through as pointers.
TFaction* RegionLayoutFakeFaction() { return reinterpret_cast<TFaction*>(0x10); }
// The fake pointers hold different made-up addresses, so a constructor that swapped two of them
// would fail the comparisons. Dereferencing one would be undefined behaviour.
TGameSim* FakeGameSim() { return reinterpret_cast<TGameSim*>(0x20); }
TFactions* FakeFactions() { return reinterpret_cast<TFactions*>(0x30); }

// Gives each test default settings and no region table of its own. A test that needs region names
// calls MakeRegionTable before it builds any record, since records take their name while being
// constructed.
class RegionLayoutTest : public ::testing::Test {
 protected:
  // Settings are program-wide, so they are reset before each test as well as after it, and values
  // left by an earlier test in the same process do not matter.
  RegionLayoutTest() { ResetSettingsToDefaults(); }
  ~RegionLayoutTest() override {
    // The region table is global too. If it stayed, the tests that expect no names or no records
    // would see the table of whichever test ran before them.
    ResetRegionDefs();
    ResetSettingsToDefaults();
  }

  // A program-wide region table of the named regions, UID = position.
  static void MakeRegionTable(const std::vector<std::string>& names) {
    // Assigning a new table frees the previous one, so pointers to its definitions do not survive
    // a second call.
    RegionDefs = std::make_unique<TRegionDefs>();
    // Position and UID must agree, because the tests look names up by region UID: with {"Ardmoor",
    // "Velsk Heath"}, record 1 must find "Velsk Heath".
    for (size_t i = 0; i < names.size(); ++i) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = static_cast<int32_t>(i);
      def->Name = names[i];
      RegionDefs->Add(std::move(def));
    }
  }

  // As a member it is constructed before the fixture's constructor body and destroyed after its
  // destructor body, so both settings resets run while the scope is alive.
  testing::ServiceScope services_;
};

// ---- Structures ----

TEST_F(RegionLayoutTest, StructureStartsWithoutIdentityOrOwnerButPaidAndCompleted) {
  // The structure only points at this list and is not added to it. An owning list would try to
  // free an object that lives on the stack.
  TStructures list(7);
  TStructure s(&list);
  EXPECT_EQ(s.Structures, &list);
  EXPECT_EQ(s.GetStructures(), &list);
  EXPECT_EQ(s.UID, -1);
  EXPECT_EQ(s.DefUID, -1);
  EXPECT_EQ(s.Level, 1);
  // Nothing left to pay, together with InputsPaid at 1 below, is what makes a new structure count
  // as paid. A building site has to set its cost explicitly.
  EXPECT_EQ(s.RemainingCost, 0);
  // -1, not 0: FactionUID 0 stands for the player faction.
  EXPECT_EQ(s.FactionUID, -1);
  EXPECT_EQ(s.Damage, 0);
  EXPECT_EQ(s.Active, 0);
  EXPECT_EQ(s.InputsPaid, 1);
  EXPECT_EQ(s.Style, 0);
  EXPECT_EQ(s.FactionDefUID, -1);
  EXPECT_EQ(s.UpgradeOrder, 0);
  EXPECT_EQ(s.DestroyOrder, 0);
  EXPECT_TRUE(s.Name.empty());
  EXPECT_TRUE(s.CustomName.empty());
  EXPECT_EQ(s.Inputs.Count(), 0);
  EXPECT_EQ(s.Outputs.Count(), 0);
  EXPECT_EQ(s.Faction, nullptr);
  EXPECT_TRUE(s.ShortName.empty());
  EXPECT_FALSE(s.PendingDestroy);
  EXPECT_FALSE(s.JustCompleted);

  // Built without a list, a structure has a null back pointer, so callers of GetStructures must be
  // ready for null.
  TStructure copyTarget;
  EXPECT_EQ(copyTarget.GetStructures(), nullptr);
}

TEST_F(RegionLayoutTest, SmallStructureRecordsStartEmpty) {
  // A const object without an initializer compiles only if its type gives every member a value, so
  // these declarations also guard the default initializers. The empty UID here is -2, while a
  // TStructure starts at -1.
  const TStructureStruc rec;
  EXPECT_EQ(rec.UID, -2);
  EXPECT_EQ(rec.DefUID, -1);
  EXPECT_EQ(rec.FactionUID, -1);
  EXPECT_EQ(rec.Level, 1);
  EXPECT_EQ(rec.Reserved, 0);
  EXPECT_FALSE(rec.UnderConstruction);
  EXPECT_EQ(rec.CompletionPercent, 100);

  const TStaffNeeds needs;
  EXPECT_EQ(needs.Serviles + needs.Peasants + needs.Workers + needs.MiddleClass + needs.UpperClass +
                needs.Aristocrats,
            0);
  const TStaffing staffing;
  EXPECT_EQ(staffing.PeasantsInP + staffing.WorkersInW + staffing.MiddleInM + staffing.WorkersInP +
                staffing.ServilesInP + staffing.PeasantsInW + staffing.ServilesInW,
            0);
}

TEST_F(RegionLayoutTest, StructureListsStartEmptyForTheirRegion) {
  const TStructures outside;
  EXPECT_EQ(outside.RegionUID, -1);
  EXPECT_TRUE(outside.OwnsItems());
  EXPECT_EQ(outside.Count(), 0);
  EXPECT_EQ(outside.Effects, nullptr);

  // The second argument turns ownership off; left out, as in the lists above and below, the list
  // owns its items. Get answers null for a position outside the list, here 0 in an empty list and
  // -1.
  const TStructures refs(12, false);
  EXPECT_EQ(refs.RegionUID, 12);
  EXPECT_FALSE(refs.OwnsItems());
  EXPECT_EQ(refs.Get(0), nullptr);
  EXPECT_EQ(refs.Get(-1), nullptr);
}

TEST_F(RegionLayoutTest, OwningStructureListFreesItsStructuresAndReferenceListsFreeNothing) {
  // Declared outside the block so that the destructors run at its end can still write to it and
  // the total can be read afterwards.
  int freed = 0;
  {
    TStructures owner(3);
    auto first = std::make_unique<CountedStructure>(&owner, &freed);
    auto second = std::make_unique<CountedStructure>(&owner, &freed);
    // The plain pointers are taken before the moves, which leave first and second empty. They stay
    // valid for as long as the owning list keeps the structures.
    TStructure* a = first.get();
    TStructure* b = second.get();
    EXPECT_EQ(owner.Add(std::move(first)), 0);
    EXPECT_EQ(owner.Add(std::move(second)), 1);
    EXPECT_EQ(owner.Get(0), a);
    EXPECT_EQ(owner.Get(1), b);
    EXPECT_EQ(owner.Get(2), nullptr);
    {
      // The inner block ends the reference list while the owner is still alive. The zero checked
      // after it therefore covers Remove, Clear and the list's own destructor.
      TStructures refs(3, false);
      EXPECT_EQ(refs.Add(a), 0);
      EXPECT_EQ(refs.Add(b), 1);
      EXPECT_TRUE(refs.Remove(a));
      EXPECT_EQ(refs.Count(), 1);
      EXPECT_EQ(refs.Get(0), b);
      refs.Clear();
      EXPECT_EQ(refs.Count(), 0);
    }
    EXPECT_EQ(freed, 0);

    // Removing from an owning list destroys the structure at once, so a dangles from here on. The
    // second Remove only searches for an address that is no longer in the list, and answers false.
    EXPECT_TRUE(owner.Remove(a));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(owner.Count(), 1);
    EXPECT_FALSE(owner.Remove(a));
  }
  // One structure was freed by Remove and the other by the owner's destructor. A total of 1 would
  // mean a leak, and 3 a double free.
  EXPECT_EQ(freed, 2);
}

TEST_F(RegionLayoutTest, StructureListRefusesTheOtherKindOfItem) {
  int freed = 0;
  TStructures owner(4);
  auto kept = std::make_unique<CountedStructure>(&owner, &freed);
  // After the first refusal kept is still the sole owner, which is why freed stays 0. Once kept
  // has been moved into the reference list below, this pointer dangles and is not used again.
  TStructure* raw = kept.get();
  // An owning list cannot take a bare reference: it would free someone else's structure.
  EXPECT_EQ(owner.Add(raw), -1);
  EXPECT_EQ(owner.Count(), 0);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(CountLogLines("owns its structures"), 1);

  // A list of references cannot own: the refused structure is freed, not leaked.
  TStructures refs(4, false);
  EXPECT_EQ(refs.Add(std::move(kept)), -1);
  EXPECT_EQ(refs.Count(), 0);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(CountLogLines("holds references only"), 1);

  // Null is refused by both forms of Add with the same -1. The explicit types choose between the
  // owning and the reference overload, which a bare nullptr would leave open.
  EXPECT_EQ(owner.Add(std::unique_ptr<TStructure>()), -1);
  EXPECT_EQ(refs.Add(static_cast<TStructure*>(nullptr)), -1);
}

// ---- A faction's region records ----

TEST_F(RegionLayoutTest, RegionRecordStartsEmptyWithCachesNotComputed) {
  // The table must exist before the record: the constructor copies the name of the region at its
  // UID, so UID 1 gives "Velsk Heath".
  MakeRegionTable({"Ardmoor", "Velsk Heath"});
  TListRegions list(RegionLayoutFakeFaction());
  TRegion r(1, &list);
  EXPECT_EQ(r.UID, 1);
  EXPECT_EQ(r.Name, "Velsk Heath");
  EXPECT_EQ(r.Owner, &list);
  // -1 means not computed yet. Zero could not serve as the mark, because it is also a possible
  // result.
  EXPECT_EQ(r.StrucSupplyCache, -1);
  EXPECT_EQ(r.SupplyLevelCache, -1);
  EXPECT_EQ(r.Control, 0);
  EXPECT_EQ(r.Loyalty, 0);
  EXPECT_FALSE(r.HarborOperating);
  EXPECT_FALSE(r.NoWaterAccess);
  EXPECT_FALSE(r.Besieged);
  EXPECT_EQ(r.ColonialPen, 0);
  EXPECT_EQ(r.ColStatus, ColStatusUnclaimed);
  EXPECT_EQ(r.AirRecoMod, 0);
  EXPECT_EQ(r.EntrenchPts, 0);
  EXPECT_EQ(r.EntrenchPtsStruct, 0);
  EXPECT_EQ(r.AIInterest, 0);
  EXPECT_TRUE(r.DisplayNameCache.empty());
  EXPECT_EQ(r.DisplayNameWidth, -1);
  EXPECT_TRUE(r.DisplayNameFont.empty());
  EXPECT_TRUE(r.Groups.empty());
  EXPECT_TRUE(r.Neighbors.empty());
  EXPECT_EQ(r.WasBesieged, 0);
  EXPECT_EQ(r.ControlCalc, -1);
  EXPECT_EQ(r.AISelfVal, 0);
  // The braces form one initializer list, which compiles only while all these fields share the
  // same type.
  for (int32_t ai : {r.AIOwnVal, r.PickValue, r.AIThreat, r.BaseThreat, r.AIOwnPower, r.AIOppPower,
                     r.AssignedPower, r.AINeed, r.AIOwnHarbor, r.AIOppHarbor, r.AIWork4, r.AISelfNav,
                     r.SpreadCounter, r.TargetRegion})
    EXPECT_EQ(ai, 0);
  EXPECT_EQ(r.LocalRatio, 0.0);
  EXPECT_EQ(r.AirRecoTurn, 0);
  // The production cache is marked in its first counter only.
  EXPECT_EQ(r.AssetsProdCache.Money, Lowest);
  // Counting starts at 1 because counter 0 carries the mark. The zeros in the others look like
  // ordinary totals, so code that tests whether the cache is filled must look at Money.
  for (int i = 1; i < AssetCounterCount; ++i) EXPECT_EQ(r.AssetsProdCache.At(i), 0) << "counter " << i;
  // The record owns a structure list bound to its region.
  EXPECT_TRUE(r.Structures.OwnsItems());
  EXPECT_EQ(r.Structures.RegionUID, 1);
  EXPECT_EQ(r.Structures.Count(), 0);

  // Negative interest is stored as given, without clamping to zero.
  r.SetAIInterest(-40);
  EXPECT_EQ(r.AIInterest, -40);
}

TEST_F(RegionLayoutTest, RegionRecordWithoutARegionTableHasNoName) {
  // Neither a table nor an owner is required. The name stays empty, yet the structure list is
  // still bound to region 5, since that binding comes from the UID and not from the table.
  TRegion r(5, nullptr);
  EXPECT_EQ(r.UID, 5);
  EXPECT_TRUE(r.Name.empty());
  EXPECT_EQ(r.Structures.RegionUID, 5);
}

TEST_F(RegionLayoutTest, RegionRecordFreesItsStructures) {
  int freed = 0;
  {
    TRegion r(0, nullptr);
    r.Structures.Add(std::make_unique<CountedStructure>(&r.Structures, &freed));
    r.Structures.Add(std::make_unique<CountedStructure>(&r.Structures, &freed));
  }
  EXPECT_EQ(freed, 2);
}

TEST_F(RegionLayoutTest, FactionRegionListOwnsItsRecords) {
  int freed = 0;
  {
    TListRegions list(RegionLayoutFakeFaction());
    EXPECT_EQ(list.Faction, RegionLayoutFakeFaction());
    EXPECT_EQ(list.Count(), 0);
    // The qualified name calls the base list's Add directly, whatever TListRegions itself declares
    // under that name. It takes over a record built by the test, here one that counts its
    // destruction.
    list.TUIDObjectList::Add(std::make_unique<CountedRegion>(2, &list, &freed));
    list.TUIDObjectList::Add(std::make_unique<CountedRegion>(4, &list, &freed));
    // Get takes a position, not a UID: position 1 holds the record with UID 4, and position 2 is
    // empty although a record with UID 2 exists.
    ASSERT_NE(list.Get(1), nullptr);
    EXPECT_EQ(list.Get(1)->UID, 4);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
  }
  EXPECT_EQ(freed, 2);
}

// ---- The shared region state ----

TEST_F(RegionLayoutTest, RegionInfosStartNotComputedAndUnclaimed) {
  const TRegionInfos infos(nullptr);
  EXPECT_EQ(infos.DetectLandCache, -1);
  EXPECT_EQ(infos.DetectSeaCache, -1);
  EXPECT_EQ(infos.SupplyUsersCache, -1);
  EXPECT_EQ(infos.Common, nullptr);
  EXPECT_EQ(infos.RegionUID, -1);
  EXPECT_EQ(infos.Faction, nullptr);
  EXPECT_EQ(infos.Control, 0);
  EXPECT_EQ(infos.Loyalty, 0);
  EXPECT_EQ(infos.BorderKind, 0);
  EXPECT_EQ(infos.ColonialPen, 0);
  EXPECT_EQ(infos.ColStatus, -1);
  EXPECT_EQ(infos.HasDecision, 0);

  const TVPInfos vp;
  EXPECT_EQ(vp.RegionUID, -1);
  EXPECT_EQ(vp.HolderUID, -1);
  EXPECT_EQ(vp.VP, 0);
  const TBattleItem battle;
  EXPECT_EQ(battle.FactionUID, -1);
  EXPECT_TRUE(battle.Summary.empty());
  EXPECT_EQ(TAbsorbParams{}.AreaUID, -1);
}

TEST_F(RegionLayoutTest, RegionCommonStartsOpenWithoutLoyaltyOrStocks) {
  MakeRegionTable({"Ardmoor", "Velsk Heath", "Marisc Sound"});
  TRegionCmn c(2, nullptr);
  EXPECT_EQ(c.UID, 2);
  EXPECT_EQ(c.Name, "Marisc Sound");
  EXPECT_EQ(c.Commons, nullptr);
  EXPECT_EQ(c.Owner, nullptr);
  for (int32_t v : {c.SupplyStock, c.AmmoStock, c.PowerStock, c.SupplyProd, c.AmmoProd, c.PowerProd, c.MoneyProd,
                    c.WSUProd, c.ConsProd})
    EXPECT_EQ(v, 0);
  // Unlike a faction's own record, whose loyalty starts at 0, the shared record starts at -1.
  EXPECT_EQ(c.Loyalty, -1);
  EXPECT_TRUE(c.PlannedCityName.empty());
  EXPECT_EQ(c.LegitOwnerUID, -1);
  EXPECT_EQ(c.LegitOwner, nullptr);
  for (int32_t v : {c.PopTotal, c.Aristocrats, c.UpperClass, c.MiddleClass, c.Workers, c.Peasants, c.Serviles,
                    c.Education, c.Militancy, c.Contentment, c.PopBehavior})
    EXPECT_EQ(v, 0);
  for (int32_t v : {c.SupplyIn, c.SupplyOut, c.AmmoIn, c.AmmoOut, c.PowerIn, c.PowerOut, c.SupplyIn2, c.SupplyOut2,
                    c.AmmoIn2, c.AmmoOut2, c.PowerIn2, c.PowerOut2})
    EXPECT_EQ(v, 0);
  // Its stack and structure lists only refer to the factions' stacks and structures.
  ASSERT_NE(c.Groups, nullptr);
  EXPECT_FALSE(c.Groups->OwnsItems());
  EXPECT_EQ(c.Groups->Count(), 0);
  EXPECT_FALSE(c.Structures.OwnsItems());
  EXPECT_EQ(c.Structures.RegionUID, 2);
  EXPECT_EQ(c.Infos.Count(), 0);
  EXPECT_EQ(c.Borders.Count(), 0);
  EXPECT_EQ(c.SupplyInfos.Count(), 0);
  EXPECT_EQ(c.OverlaySet, 0);
  EXPECT_EQ(c.HostMark, 0);
  EXPECT_EQ(c.FogCache, -1);
  EXPECT_EQ(c.LaneSources.Count(), 0);
  EXPECT_EQ(c.LaneTargets.Count(), 0);
  EXPECT_EQ(c.LaneCapacity, 0);
  EXPECT_EQ(c.LanePairCapacity, 0);
  EXPECT_EQ(c.Forage, 0);
  EXPECT_EQ(c.VP, 0);
  EXPECT_EQ(c.BlockState, BlockOpen);
  EXPECT_EQ(c.TransportLvl, 0);
  EXPECT_EQ(c.SupplyMark, 0);
  EXPECT_EQ(c.CityStyle, 0);
  EXPECT_TRUE(c.Battles.empty());
  EXPECT_EQ(c.Religions.Count() + c.Ethnics.Count() + c.ResSites.Count() + c.ResDiscovered.Count(), 0);
  EXPECT_TRUE(c.DynGraphics.empty());
  EXPECT_TRUE(c.DynImage.empty() && c.DynAltImage.empty() && c.DynTerrain.empty() && c.DynX.empty() &&
              c.DynY.empty() && c.DynTooltip.empty() && c.DynLayer.empty());

  c.PopTotal = 1234;
  EXPECT_EQ(c.GetPopTotalRaw(), 1234);
}

// The development level starts at the rules' default, clamped to 0..3, and
// the development is the one that level stands for.
TEST_F(RegionLayoutTest, RegionCommonTakesTheDefaultDevelopmentLevel) {
  struct Case {
    int32_t setting, level, development;
  };
  // Levels 0 to 3 stand for a development of 10, 35, 60 and 80. The last two cases lie outside the
  // range: 7 is clamped to level 3 and gives 80, and -4 to level 0 and gives 10.
  for (const Case& k : {Case{2, 2, 60}, Case{0, 0, 10}, Case{1, 1, 35}, Case{3, 3, 80}, Case{7, 3, 80},
                        Case{-4, 0, 10}}) {
    // The setting is read while the record is constructed, so it has to be assigned first. The
    // fixture's destructor restores the default.
    civDefaultLevel = k.setting;
    const TRegionCmn c(0, nullptr);
    EXPECT_EQ(c.DevLevel, k.level) << "civDefaultLevel " << k.setting;
    EXPECT_EQ(c.Development, k.development) << "civDefaultLevel " << k.setting;
  }
}

TEST_F(RegionLayoutTest, RegionCommonFreesItsSummariesButNotTheFactionsStructures) {
  int freed = 0;
  // The owner is declared before the region record and outlives it, as the factions' lists must
  // while a shared record refers to their structures.
  TStructures owner(0);
  auto structure = std::make_unique<CountedStructure>(&owner, &freed);
  TStructure* raw = structure.get();
  owner.Add(std::move(structure));
  {
    TRegionCmn c(0, nullptr);
    EXPECT_EQ(c.Structures.Add(raw), 0);
    // Each summary receives the address of the record that holds it, so the record must not move
    // in memory while its summaries exist.
    c.Infos.Add(std::make_unique<TRegionInfos>(&c));
    c.Borders.Add(std::make_unique<TRegionInfos>(&c));
    c.SupplyInfos.Add(std::make_unique<TSupplyInfo>(0));
    c.Battles.push_back({1, "summary"});
    ASSERT_NE(c.Infos.Get(0), nullptr);
    EXPECT_EQ(c.Infos.Get(0)->Common, &c);
  }
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(owner.Get(0), raw);
}

TEST_F(RegionLayoutTest, RegionCommonsHoldOneRecordPerRegionAtItsIndex) {
  MakeRegionTable({"Ardmoor", "Velsk Heath", "Marisc Sound"});
  // One record is built for each entry of the table present at this moment, so three names give
  // three records. The two pointers are only stored, which is why fake addresses will do.
  TRegionCmns commons(FakeGameSim(), FakeFactions());
  EXPECT_EQ(commons.GameSim, FakeGameSim());
  EXPECT_EQ(commons.Factions, FakeFactions());
  EXPECT_EQ(commons.VPTotal, -1);
  EXPECT_EQ(commons.VPInfos.Count(), 0);
  EXPECT_FALSE(commons.UpdatesSuspended);
  ASSERT_EQ(commons.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const TRegionCmn* c = commons.Get(i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->UID, i);
    // Position, UID and table entry must all agree, because callers reach a region's shared state
    // by using its UID as the index.
    EXPECT_EQ(c->Name, RegionDefs->Get(i)->Name);
    EXPECT_EQ(c->Commons, &commons);
    EXPECT_EQ(c->Structures.RegionUID, i);
  }
  // An index outside the table answers nothing instead of reading past it.
  EXPECT_EQ(commons.Get(3), nullptr);
  EXPECT_EQ(commons.Get(-1), nullptr);
}

TEST_F(RegionLayoutTest, RegionCommonsWithoutARegionTableAreEmpty) {
  // No table was made in this test, so there is nothing to build records from. The collection
  // stays empty, and Get answers null even for position 0.
  const TRegionCmns commons(nullptr, nullptr);
  EXPECT_EQ(commons.Count(), 0);
  EXPECT_EQ(commons.Get(0), nullptr);
}

}  // namespace
}  // namespace tolk
