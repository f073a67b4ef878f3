// A diplomacy fixture over a small map with named assets and the options of a peace and a war.
#include "peace_world.h"

#include <memory>

#include "definitions/merchandise.h"
#include "definitions/terrains.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t PeaceWorldLand = 0;
// Has to equal the length of the bound array in the constructor, which is indexed up to this
// count.
constexpr int32_t NamedAssetCount = 22;

}  // namespace

// Builds the world from the bottom up: terrains before the regions that name them, definitions
// before the game, and the game before the factions.
PeaceWorldTest::PeaceWorldTest() {
  rulDiplomacyMode = 2;
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  auto terrain = std::make_unique<TTerrainDef>();
  terrain->UID = PeaceWorldLand;
  terrain->Kind = 0;
  terrain->Name = "Plain";
  TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid < RegionCount; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    def->SetTerrainType(PeaceWorldLand);
    RegionDefs->Add(std::move(def));
  }
  // Links each region with the one before it, in both directions, which gives the row 0 - 1 - ...
  // - 9. Starting at 1 keeps uid - 1 in range.
  for (int32_t uid = 1; uid < RegionCount; ++uid) {
    RegionDefs->Get(uid - 1)->Links.AddLink(uid);
    RegionDefs->Get(uid)->Links.AddLink(uid - 1);
  }
  Sim = &CreateGameSim();
  // Merchandises 0 .. 21 are the named assets, in the order of their counters.
  Sim->Merchandises->Clear();
  for (int32_t uid = 0; uid < NamedAssetCount; ++uid) {
    auto merchandise = std::make_unique<TMerchandise>();
    merchandise->UID = uid;
    merchandise->Name = "Asset " + std::to_string(uid);
    merchandise->CanTrade = false;
    Sim->Merchandises->Add(std::move(merchandise));
  }
  // The position in this array becomes the asset's UID, so money is 0 and steel is 2. The
  // merchandises above were made with the same numbers.
  int32_t* bound[] = {&MoneyAssetUID,    &CapitalAssetUID,   &SteelAssetUID,  &CoalAssetUID,    &SupplyAssetUID,
                      &AmmoAssetUID,     &InflationAssetUID, &VPAssetUID,     &RailAssetUID,    &TrsptAssetUID,
                      &MoraleAssetUID,   &ConscriptAssetUID, &WSUAssetUID,    &FEAssetUID,      &RareAssetUID,
                      &DiplomatAssetUID, &OfficerAssetUID,   &EPAssetUID,     &MineralAssetUID, &MfgAssetUID,
                      &OilAssetUID,      &DayAssetUID};
  for (int32_t i = 0; i < NamedAssetCount; ++i) *bound[i] = i;

  // The rows must stand in the order of the header's Opt... enumeration, because the tests address
  // an option by its index in this table.
  MakeOptions({{"Declaration of War", "*DOW*", true, false, 0},
               {"War", "*War*|*LimitedWar*", false, true, 999},
               {"Peace Proposal", "*Peace*", false, false, 0},
               {"Peace Treaty", "*PeaceIE*", false, true, 4},
               {"Armistice", "*PeaceIE*|*Truce*", false, true, 2},
               {"Military Alliance", "*Military* 2", false, true, 12},
               {"Casus Belli", "*CB*", false, false, 6},
               {"Casus Belli for an Ally", "*AutoCBPen*|*CB*", false, false, 6},
               {"Diplomatic Support", "*DipSupport*", false, false, 5},
               {"Gift", "*Gift*", true, false, 0}});
  // The attribute is carried by both the treaty and the armistice, so the proposal is tied to the
  // two of them.
  Option(OptProposal)->AddByAttribs = "*PeaceIE*";
  Option(OptTreaty)->Reciprocal = true;
  // Matches the "*War*" attribute of the War option, which is how the treaty names what it takes
  // away.
  Option(OptTreaty)->RemByAttribs = "*War*";
  Option(OptTreaty)->SubProposals =
      "*AskReparations*|*GiveReparations*|*AskToDemobilize*|*SelfDemobilize*|*AskClaim*|*GiveClaim*|"
      "*AskColony*|*GiveColony*|*AskFreeNation*|*GiveFreeNation*";
  // The real effects run: the fixture's recorder of applied items is off.
  Links.ApplyGameEffects = nullptr;
  // Hands over the address of a member, so a test can change single functions later; the pointer
  // must be withdrawn before the fixture is gone.
  peace_links::SetPeaceLinkOverrides(&PeaceLinks);

  A = AddFaction("ARD");
  B = AddFaction("VOL");
  C = AddFaction("MAR");
  D = AddFaction("CMN");
  // Lists that are computed when empty are given a region none of the tests uses.
  for (TFaction* faction : {A, B, C, D}) {
    faction->NationalRegions.Add(RegionCount - 1);
    faction->ClaimedRegions.Add(RegionCount - 1);
  }
}

// The overrides go first because PeaceLinks is destroyed right after this body. The game is freed
// before the definitions its regions were built on.
PeaceWorldTest::~PeaceWorldTest() {
  peace_links::SetPeaceLinkOverrides(nullptr);
  FreeGameSim();
  ResetRegionDefs();
  ResetTerrainDefs();
  ResetNamedAssetUIDs();
}

TRegionCmn& PeaceWorldTest::Common(int32_t uid) { return *Sim->RegionCmns->Get(uid); }

// Splits the number into tens and ones: 47 becomes VP 4 and development 35, which count 40 + 7.
void PeaceWorldTest::SetImportance(int32_t uid, int32_t importance) {
  TRegionCmn& common = Common(uid);
  common.VP = importance / 10;
  common.Development = (importance % 10) * 5;
}

// The owner's record is made if it is missing, while other factions have just their existing
// records set to 0. With nullptr nobody holds the region. The common record is updated last, when
// the controls are final.
void PeaceWorldTest::SetOwner(int32_t uid, TFaction* faction) {
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* each = factions.GetFaction(i);
    if (each == faction)
      each->Regions->Fetch(uid, true)->Control = 100;
    else if (TRegion* record = each->Regions->Fetch(uid, false))
      record->Control = 0;
  }
  Common(uid).Update(RegionUpdateStructures);
}

// The UID -1 stands for no owner. UpdateLegitOwners has to follow, since it carries the change
// into the factions' own lists.
void PeaceWorldTest::SetLegitOwner(int32_t uid, TFaction* faction) {
  Common(uid).LegitOwnerUID = faction ? faction->UID : -1;
  Sim->RegionCmns->UpdateLegitOwners();
}

void PeaceWorldTest::MakeCapital(TFaction& faction, int32_t uid) {
  faction.CapitalRegions.Clear();
  faction.CapitalRegions.Add(uid, 1);
}

void PeaceWorldTest::SetMoney(TFaction& faction, int32_t money) { faction.SetMoney(money); }

// Direction matters: an item from B to A is not found when asked for from A to B. The first match
// in list order is returned.
TDiploObject* PeaceWorldTest::Find(const TFaction* sender, const TFaction* receiver, int32_t option) {
  TDiploObjectList& list = GameDiploObjects();
  for (int32_t i = 0; i < list.Count(); ++i) {
    TDiploObject* item = list.Get(i);
    if (item->SenderUID == sender->UID && item->ReceiverUID == receiver->UID && item->DefIndex == option) return item;
  }
  return nullptr;
}

std::vector<std::string> PeaceWorldTest::Titles(const TFaction& faction) {
  std::vector<std::string> titles;
  for (int32_t i = 0; i < faction.Events->Count(); ++i) titles.push_back(faction.Events->GetEvent(i)->Title);
  return titles;
}

}  // namespace tolk::testing
