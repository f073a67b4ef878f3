// One faction absorbing another: the shares of assets, stacks and replacements that pass, the area limit, the legitimate regions and the regional standing, with every list and index kept right.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Regions 0 to 3; area 0 holds regions 0 to 2.
constexpr int32_t RegionCount = 4;
// Region 0 has no name here; it lies in the area too and serves the legitimacy test as the region
// with an unknown owner.
constexpr int32_t Inland = 1, Coast = 2, Far = 3;
constexpr int32_t AreaUID = 0;

// Adds to the asset fixture what an annexation touches: a second faction to be absorbed, a land
// and a naval unit definition, four regions, one area and the table of region commons. A test
// gives Volskaya assets, stacks or standing, sets the shares in TAbsorbParams, calls AbsorbFaction
// and checks both sides, so that what one gains can be held against what the other keeps. The
// definition tables are global, hence the resets in the destructor.
class AnnexationTest : public AssetTest {
 protected:
  static constexpr int32_t Infantry = 1, Ship = 2;
  static constexpr int32_t BrigadeDef = 0, SquadronDef = 1;

  AnnexationTest() {
    // The base fixture leaves this flag unset. Without it, money would pass at the material share:
    // half of 101 instead of 20 percent.
    for (const int32_t uid : {Money, Capital, VP, EngagementPts, Diplomats})
      Merchandises.Get(uid)->Immaterial = true;
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown element", 199, LandKind);
    AddModel(Infantry, "Line infantry", 21, LandKind);
    AddModel(Ship, "Frigate", 91, NavalKind);
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    AddDef(BrigadeDef, "Line Brigade", Infantry, 2);
    AddDef(SquadronDef, "Frigate Squadron", Ship, 3);
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < RegionCount; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      RegionDefs->Add(std::move(def));
    }
    auto areas = std::make_unique<TAreas>();
    auto area = std::make_unique<TArea>();
    area->UID = AreaUID;
    area->Name = "Marches";
    for (const int32_t region : {0, Inland, Coast}) area->Add(region);
    areas->Add(std::move(area));
    Areas = std::move(areas);
    Vol = AddFaction(1);
    Commons = std::make_unique<TRegionCmns>(nullptr, &Game());
    // The link looks the member up at each call, so the legitimacy test can put a new table into
    // Commons without registering the link again.
    MapLinks.GameRegionCommons = [this] { return Commons.get(); };
    map_links::SetMapLinkOverrides(&MapLinks);
    // A fixed seed makes any random draw during the absorption repeat from run to run.
    SetRandSeed(4242);
  }
  ~AnnexationTest() override {
    // The override object is a member of this fixture, so it has to be withdrawn before the
    // fixture is gone.
    map_links::SetMapLinkOverrides(nullptr);
    // The commons point to factions as legitimate owners, so they go before the factions do; the
    // definitions that stacks and regions rest on are dropped last.
    Commons.reset();
    ResetGameFactions();
    TForceIndex::Reset();
    ResetAreasAndTheaters();
    ResetRegionDefs();
    ResetUnitDefs();
    ResetModels();
  }

  static void AddModel(int32_t uid, const std::string& name, int32_t family, int32_t kind) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    model->Name = name;
    model->Family = family;
    model->Hits = 10;
    model->Cohesion = 50;
    model->Kind = kind;
    // Kind and domain are set together, so that a model counts as naval or as land in both
    // respects.
    model->Domain = kind == NavalKind ? fdNaval : fdLand;
    model->NationTag = "VOL";
    Models->Add(std::move(model));
  }

  // The count is the number of elements in a full unit: 2 for the brigade and 3 for the squadron.
  static void AddDef(int32_t uid, const std::string& name, int32_t model, int32_t count) {
    auto def = std::make_unique<TUnitDef>();
    def->UID = uid;
    def->Name = name;
    def->ModelTypes.Add(model, count);
    UnitDefs->Add(std::move(def));
  }

  // Passing true creates the record when the faction has none in the region. Checks that must not
  // create one call Fetch with false and allow for null.
  static TRegion* Record(TFaction& faction, int32_t region) { return faction.Regions->Fetch(region, true); }

  // A stack of the faction in the region holding one full unit of the definition.
  TGroup* Stack(TFaction& faction, int32_t region, int32_t kind, int32_t def) {
    TGroup* group = faction.CreateGroup(Record(faction, region), -2, 1, false, 0, kind, "Stack");
    TUnit* unit = group->CreateUnit(def, -2, 2, "Unit");
    // Gives the unit its elements from the definition; the sub-unit counts checked after the
    // absorption rest on this step.
    unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    group->Update(2);
    return group;
  }

  // Writes the four figures straight into the record, creating it if needed, so a test starts from
  // exactly the numbers it names.
  static void Standing(TFaction& faction, int32_t region, int32_t control, int32_t loyalty, int32_t colPen,
                       int32_t colStatus) {
    TRegion* record = Record(faction, region);
    record->Control = control;
    record->Loyalty = loyalty;
    record->ColonialPen = colPen;
    record->ColStatus = colStatus;
  }

  // The faction's messages of a title, as "title:category:p1,p2,p3,p4".
  static std::vector<std::string> Messages(const TFaction& faction, const std::string& title) {
    std::vector<std::string> found;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* e = faction.Events->GetEvent(i);
      if (e->Title != title) continue;
      // The category is the event type less 191: type 195 prints as 4 and type 198 as 7.
      found.push_back(e->Title + ":" + std::to_string(e->EventType - 191) + ":" + e->Param1 + "," + e->Param2 +
                      "," + e->Param3 + "," + e->Param4);
    }
    return found;
  }

  TFaction* Vol = nullptr;
  std::unique_ptr<TRegionCmns> Commons;
  map_links::TMapLinkOverrides MapLinks;
};

TEST_F(AnnexationTest, AssetsPassInSharesByKindAndTheAbsorberIsTold) {
  struct Stock {
    int32_t asset, held, gained;
  } stocks[] = {
      {Money, 101, 20},      // immaterial funds at 20 percent: 20.2
      {Diplomats, 12, 2},    // immaterial, not funds: 2.4
      {Steel, 45, 22},       // material at 50 percent: 22.5 halves to even
      {Conscripts, 30, 30},  // manpower at the land share, 100 percent
      {VP, 55, 6},           // prestige at the loyalty share, 10 percent: 5.5 halves to even
      {Inflation, 40, 0},    // the nation's own figures never pass
      {Morale, 50, 0},
      {Days, 7, 0},
  };
  for (const Stock& s : stocks) Vol->SetResource(s.asset, s.held);
  TAbsorbParams params;
  params.PercMatAssets = 50;
  params.PercImmatAssets = 20;
  params.PercLoy = 10;
  params.PercLand = 100;
  Commons->AbsorbFaction(Ard, Vol, params);
  for (const Stock& s : stocks) {
    SCOPED_TRACE(s.asset);
    EXPECT_EQ(Ard->GetResource(s.asset), s.gained);
    // What passes is taken from the absorbed faction, so nothing is doubled or lost: of 45 steel,
    // 22 pass and 23 stay.
    EXPECT_EQ(Vol->GetResource(s.asset), s.held - s.gained);
  }
  // The four numbers are manpower 30, prestige 6, funds 20 and material goods 22. The 2 diplomats
  // pass as well but appear in none of them.
  EXPECT_EQ(Messages(*Ard, "strAbsorbAssetsGain"),
            std::vector<std::string>{"strAbsorbAssetsGain:4:30,6,20,22"});
  // Every faction hears of it, the absorbed one included.
  const std::string announce = "strAbsorbNonTribal:4:Kingdom of Ardenia,Empire of Volskaya,,";
  EXPECT_EQ(Messages(*Ard, "strAbsorbNonTribal"), std::vector<std::string>{announce});
  EXPECT_EQ(Messages(*Vol, "strAbsorbNonTribal"), std::vector<std::string>{announce});
}

TEST_F(AnnexationTest, AnnouncementNamesTheTribeOrTheArea) {
  // Volskaya has no stock, stacks or standing here, so both absorptions do no more than announce
  // themselves.
  TAbsorbParams params;
  params.AreaUID = AreaUID;
  Commons->AbsorbFaction(Ard, Vol, params);
  EXPECT_EQ(Messages(*Ard, "strAbsorbNonTribalArea"),
            std::vector<std::string>{"strAbsorbNonTribalArea:4:Kingdom of Ardenia,Empire of Volskaya,Marches,"});
  // Kind 3 makes the absorbed faction a tribe. The tribal text then wins over the area text
  // although the area is still set, and its third parameter is the absorber's adjective instead of
  // the area's name.
  Vol->SetFactionKind(3);
  Commons->AbsorbFaction(Ard, Vol, params);
  EXPECT_EQ(Messages(*Vol, "strAbsorbTribal"),
            std::vector<std::string>{"strAbsorbTribal:7:Kingdom of Ardenia,Empire of Volskaya," +
                                     Ard->GetAdjectiveM() + ","});
  // Nothing passed: the absorber hears of no gain.
  EXPECT_TRUE(Messages(*Ard, "strAbsorbAssetsGain").empty());
  EXPECT_TRUE(Messages(*Ard, "strAbsorbUnitsGain").empty());
}

TEST_F(AnnexationTest, LandStacksPassWholeNavalOnesSinkAndReplacementsMove) {
  TGroup* army = Stack(*Vol, Inland, LandKind, BrigadeDef);
  TGroup* fleet = Stack(*Vol, Coast, NavalKind, SquadronDef);
  // The absorption removes both stacks, so their numbers are kept beforehand; the old pointers
  // must not be used after the call.
  const int32_t armyUID = army->UID, fleetUID = fleet->UID;
  const int32_t unitUID = army->GetUnit(0)->UID;
  TRemplEntry pool{"Line", {}};
  pool.Values[21] = 7;
  pool.Values[40] = 3;
  Vol->CurrentRempls.push_back(pool);
  TAbsorbParams params;
  params.PercLand = 100;
  // A naval share of 0 does not leave the fleet with Volskaya: it vanishes from both factions, as
  // the empty group count below shows.
  params.PercNav = 0;
  Commons->AbsorbFaction(Ard, Vol, params);

  EXPECT_EQ(Vol->GroupCount(), 0);
  EXPECT_EQ(TForceIndex::FindGroup(armyUID), nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(fleetUID), nullptr);
  EXPECT_TRUE(Record(*Vol, Inland)->Groups.empty());
  EXPECT_TRUE(Record(*Vol, Coast)->Groups.empty());
  ASSERT_EQ(Ard->GroupCount(), 1);
  // The army arrives as a new stack with a number of its own, while the unit inside keeps its
  // number. Hence the old stack number finds nothing and the old unit number still works.
  TGroup* gained = Ard->GetGroup(0);
  EXPECT_EQ(gained->FactionUID, Ard->UID);
  EXPECT_EQ(gained->StartSubSpace, Inland);
  EXPECT_EQ(TForceIndex::FindGroup(gained->UID), gained);
  EXPECT_EQ(Record(*Ard, Inland)->Groups, std::vector<TGroup*>{gained});
  ASSERT_EQ(gained->Count(), 1);
  EXPECT_EQ(gained->GetUnit(0)->UID, unitUID);
  // Looking a unit up goes by faction, so the moved unit must be found under Ardenia and no longer
  // under Volskaya.
  EXPECT_EQ(Ard->GetUnitByUID(unitUID, true), gained->GetUnit(0));
  EXPECT_EQ(Vol->GetUnitByUID(unitUID, true), nullptr);
  EXPECT_EQ(gained->GetSubUnitCount(), 2);

  // Ardenia had no pool of this key, so one is created. Volskaya's entry stays in its list with
  // the values at 0.
  ASSERT_EQ(Ard->CurrentRempls.size(), 1u);
  EXPECT_EQ(Ard->CurrentRempls[0].Key, "Line");
  EXPECT_EQ(Ard->CurrentRempls[0].Values[21], 7);
  EXPECT_EQ(Ard->CurrentRempls[0].Values[40], 3);
  EXPECT_EQ(Vol->CurrentRempls[0].Values[21], 0);
  EXPECT_EQ(Vol->CurrentRempls[0].Values[40], 0);
  // Two land sub-units and ten replacements; no ship survived.
  EXPECT_EQ(Messages(*Ard, "strAbsorbUnitsGain"),
            std::vector<std::string>{"strAbsorbUnitsGain:4:12,Empire of Volskaya,0,"});
}

TEST_F(AnnexationTest, WithinAnAreaOnlyItsStacksAndStandingPass) {
  Stack(*Vol, Inland, LandKind, BrigadeDef);
  TGroup* distant = Stack(*Vol, Far, LandKind, BrigadeDef);
  Standing(*Vol, Inland, 45, 40, 101, 5);
  Standing(*Vol, Coast, 60, 30, 50, 2);
  Standing(*Vol, Far, 45, 40, 30, 1);
  // Ardenia already has standing on the coast, which shows that shares are added: 50 percent of 60
  // is 30, and with the 10 held before that makes 40. The colonial status rises from 1 to 2.
  Standing(*Ard, Coast, 10, 0, 0, 1);
  TAbsorbParams params;
  params.PercLand = 100;
  params.PercMC = 50;
  params.PercLoy = 50;
  params.PercColPen = 10;
  params.AreaUID = AreaUID;
  Commons->AbsorbFaction(Ard, Vol, params);

  EXPECT_EQ(Ard->GroupCount(), 1);
  ASSERT_EQ(Vol->GroupCount(), 1);
  // The same pointer as before: a stack outside the area is left in place, not rebuilt.
  EXPECT_EQ(Vol->GetGroup(0), distant);
  struct Expect {
    const char* name;
    int32_t region;
    int32_t absorberControl, absorbedControl, absorberLoyalty, absorbedLoyalty;
    int32_t absorberPen, absorbedPen, absorberStatus, absorbedStatus;
  } expects[] = {
      // Control 45 at 50 percent: 22.5 halves to even on both sides; a full
      // penetration passes whole whatever the share.
      {"inland", Inland, 22, 22, 20, 20, 101, 0, 5, 0},
      {"coast", Coast, 40, 30, 15, 15, 5, 45, 2, 0},
      {"outside the area", Far, 0, 45, 0, 40, 0, 30, -1, 1},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.name);
    // Fetched without creating: Ardenia may have no record outside the area, and null then counts
    // as zero standing and status -1.
    const TRegion* a = Ard->Regions->Fetch(e.region, false);
    const TRegion* b = Vol->Regions->Fetch(e.region, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a ? a->Control : 0, e.absorberControl);
    // With 45 split in halves both sides round 22.5 down to 22, so one point of control is lost
    // between them.
    EXPECT_EQ(b->Control, e.absorbedControl);
    EXPECT_EQ(a ? a->Loyalty : 0, e.absorberLoyalty);
    EXPECT_EQ(b->Loyalty, e.absorbedLoyalty);
    EXPECT_EQ(a ? a->ColonialPen : 0, e.absorberPen);
    EXPECT_EQ(b->ColonialPen, e.absorbedPen);
    EXPECT_EQ(a ? a->ColStatus : -1, e.absorberStatus);  // a fresh record has no status
    EXPECT_EQ(b->ColStatus, e.absorbedStatus);
  }
}

TEST_F(AnnexationTest, LegitimateRegionsPassOnlyUnderTheThirdDiplomacyRule) {
  // The modes count from 0, so 2 is the third rule, and 1 is the case where the regions must stay
  // with their owner.
  for (const int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    rulDiplomacyMode = mode;
    // The first pass has already changed both factions. They are made anew, and the pointers and
    // the commons have to be renewed with them, since the old ones refer to factions that are
    // gone.
    ResetGameFactions();
    Ard = AddFaction(0);
    Vol = AddFaction(1);
    Commons = std::make_unique<TRegionCmns>(nullptr, &Game());
    for (const int32_t region : {Inland, Coast, Far}) Commons->Get(region)->LegitOwnerUID = Vol->UID;
    Commons->Get(0)->LegitOwnerUID = 0;  // no faction has UID 0: cleared
    // Turns the owner numbers set above into owner pointers and into the factions' lists of
    // legitimate regions, which the absorption and the checks use.
    Commons->UpdateLegitOwners();
    ASSERT_EQ(Vol->LegitRegions.Count(), 3);
    EXPECT_EQ(Commons->Get(0)->LegitOwnerUID, -1);
    // Control is given inland and not on the coast. Both regions pass, but the message reports 1,
    // which matches the single region held with control.
    Standing(*Vol, Inland, 30, 0, 0, 0);
    Standing(*Vol, Coast, 0, 0, 0, 0);
    TAbsorbParams params;
    params.AreaUID = AreaUID;
    Commons->AbsorbFaction(Ard, Vol, params);
    if (mode == 2) {
      EXPECT_EQ(Commons->Get(Inland)->LegitOwner, Ard);
      EXPECT_EQ(Commons->Get(Coast)->LegitOwner, Ard);
      EXPECT_EQ(Commons->Get(Far)->LegitOwner, Vol);
      // Each region is listed under its one legitimate owner only.
      EXPECT_TRUE(Ard->LegitRegions.Contains(Inland, false));
      EXPECT_TRUE(Ard->LegitRegions.Contains(Coast, false));
      EXPECT_EQ(Ard->LegitRegions.Count(), 2);
      EXPECT_EQ(Vol->LegitRegions.Count(), 1);
      EXPECT_TRUE(Vol->LegitRegions.Contains(Far, false));
      // The transfer took the whole control, before any share was applied.
      EXPECT_EQ(Record(*Ard, Inland)->Control, 30);
      EXPECT_EQ(Messages(*Ard, "strAbsorbLegitOwned"), std::vector<std::string>{"strAbsorbLegitOwned:4:1,,,"});
    } else {
      EXPECT_EQ(Commons->Get(Inland)->LegitOwner, Vol);
      EXPECT_EQ(Vol->LegitRegions.Count(), 3);
      EXPECT_EQ(Ard->LegitRegions.Count(), 0);
      EXPECT_TRUE(Messages(*Ard, "strAbsorbLegitOwned").empty());
    }
  }
}

}  // namespace
}  // namespace tolk::testing
