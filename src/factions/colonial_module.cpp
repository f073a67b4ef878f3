// The colonial module: loading the colonial areas, the queries on areas and regions, the colonial status update, the money costs, the sphere growth and overview, and the transfer of a standing.
#include "factions/colonial_module.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Not an owning pointer. Building a module does not set it; SetGameColonialModule does, and the
// destructor clears it when it still points to the module being destroyed.
TColonialModule* CurrentColonialModule = nullptr;

// By region UID, the module that last linked the region's definition to one of its areas. A module freed after a
// newer one was loaded (a game root replacing its module builds the new one first) leaves the newer module's links
// alone: clearing them would take the regions out of every colonial area of the game that goes on.
std::vector<const TColonialModule*> ColonialLinkOwners;

void SetColonialLinkOwner(int32_t regionUID, const TColonialModule* module) {
  if (regionUID < 0) return;
  // The table grows on demand, and the new slots start without an owner.
  if (regionUID >= static_cast<int32_t>(ColonialLinkOwners.size()))
    ColonialLinkOwners.resize(static_cast<size_t>(regionUID) + 1, nullptr);
  ColonialLinkOwners[static_cast<size_t>(regionUID)] = module;
}

// A region past the end of the table was never linked, so no module owns it.
bool IsColonialLinkOwner(int32_t regionUID, const TColonialModule* module) {
  return regionUID >= 0 && regionUID < static_cast<int32_t>(ColonialLinkOwners.size()) &&
         ColonialLinkOwners[static_cast<size_t>(regionUID)] == module;
}

// The full colonial penetration: the region is wholly the faction's.
constexpr int32_t ColonialFullPenetration = 101;
// Faction kind of the natives and other factions outside colonial play.
constexpr int32_t NativeFactionKind = 3;
// Faction-modifier row of the colonial money costs.
constexpr int32_t ColonialCostModifierRow = 208;
// Faction-modifier row of the weight of a faction's revolt risk.
constexpr int32_t RevoltWeightModifierRow = 209;
// Text-message category of the colonial messages.
constexpr int32_t ColonialMessageCategory = 7;

// Asked for afresh on each use and possibly null, so callers must test the result.
TRegionCmns* ColonialCommons() { return map_links::GameRegionCommons(); }

// A field that still begins with "$" after ReplaceAliases is refused before parsing, and value is
// then left as it was.
bool ColonialDecimalField(std::string_view field, int32_t& value) {
  const std::string_view text = TrimmedView(field);
  if (text.empty() || text.front() == '$') return false;
  return TryParseInteger(text, value);
}

// With create false, a look-up leaves a faction without a record in that region as it is and may
// return null; a faction without a region table gives null either way.
TRegion* ColonialRecord(TFaction& faction, int32_t regionUID, bool create) {
  return faction.Regions ? faction.Regions->Fetch(regionUID, create) : nullptr;
}

// Decides who pays colonial costs and whose sphere can grow; other kinds, natives among them, are
// left out of both.
bool IsColonialPlayer(const TFaction& faction) {
  const int32_t kind = faction.GetFactionKind();
  return kind == 0 || kind == 1;
}

}  // namespace

TColonialModule* GameColonialModule() { return CurrentColonialModule; }
void SetGameColonialModule(TColonialModule* module) { CurrentColonialModule = module; }

// ---- Areas ----

TColonialArea::TColonialArea(TColonialModule* module) : Module(module) {
  // The area has no identity until Load fills it in; Add keeps an area with a negative UID out of
  // the UID index.
  UID = -1;
  Kind = -1;
}

// Returns a copy, so loops that create or change records do not walk the map area itself. An area
// without a map area has no regions.
std::vector<int32_t> TColonialArea::Regions() const {
  if (!Area) return {};
  return std::vector<int32_t>(Area->begin(), Area->end());
}

int32_t TColonialArea::RegionCount() const { return Area ? Area->Count() : 0; }

// The capital region alone stands for the whole area here; -1 means that the shared region state
// is not there. GetDominantFaction reads the same region, so the two answers belong together.
int32_t TColonialArea::GetStatus() const {
  const TRegionCmns* commons = ColonialCommons();
  return commons ? commons->GetMaxColStatus(CapitalRegion) : -1;
}

TFaction* TColonialArea::GetDominantFaction() const {
  const TRegionCmns* commons = ColonialCommons();
  return commons ? commons->GetTopColonialFaction(CapitalRegion) : nullptr;
}

int32_t TColonialArea::GetHighestStatus() const {
  const TRegionCmns* commons = ColonialCommons();
  // Starting at 0, the result is never negative, unlike that of GetStatus.
  int32_t highest = 0;
  if (!commons || !Area) return highest;
  for (int32_t region : *Area) highest = std::max(highest, commons->GetMaxColStatus(region));
  return highest;
}

TFaction* TColonialArea::GetTopStatusFaction(TFaction* faction) const {
  const TRegionCmns* commons = ColonialCommons();
  if (!commons || !Area) return nullptr;
  const int32_t highest = GetHighestStatus();
  TFaction* top = nullptr;
  for (int32_t region : *Area) {
    if (commons->GetMaxColStatus(region) != highest) continue;
    top = commons->GetTopColonialFaction(region);
    // The faction passed in wins ties. With statuses 2, 4, 4 led by A, B and C, asking for B stops
    // at B, while asking for A runs on and returns C, the last leader at the highest status.
    if (top == faction) break;
  }
  return top;
}

int32_t TColonialArea::GetWeightedPenetration(TFaction* faction, int32_t capitalWeight) const {
  if (!faction || !Area) return 0;
  int64_t sum = 0, weight = 0;
  for (int32_t region : *Area) {
    const TRegion* record = ColonialRecord(*faction, region, false);
    // A region without a record adds neither penetration nor weight, so the average covers just
    // the regions the faction has a record of.
    if (!record) continue;
    const int32_t w = region == CapitalRegion ? capitalWeight : 1;
    sum += int64_t{w} * record->ColonialPen;
    weight += w;
  }
  // Penetration 30 in the capital at weight 10 and 5 in each of two other regions gives (300 + 10)
  // / 12 = 25.83, returned as 26. A sum of 0 or less is returned directly, before the floor of 1
  // below can apply.
  if (sum <= 0) return ClampToInt32(sum);
  // A faction present at all never reads as having nothing.
  return std::max(RoundToInt32(static_cast<double>(sum) / static_cast<double>(std::max<int64_t>(1, weight))), 1);
}

int32_t TColonialArea::GetSOIWeight(const TFaction& faction) const {
  // A value of 30 over 6 regions weighs 180. The product is formed in 64 bits and clamped, so it
  // cannot wrap around.
  return ClampToInt32(int64_t{faction.GetSOIValue(CapitalRegion)} * RegionCount());
}

void TColonialArea::ChangePenetration(TFaction& faction, int32_t amount, int32_t cap, int32_t excludedRegion,
                                      bool allowFull) {
  if (!Area) return;
  for (int32_t region : Regions()) {
    if (region == excludedRegion) continue;
    TRegion* record = ColonialRecord(faction, region, true);
    if (!record) continue;
    const int32_t p = record->ColonialPen;
    // A region held in full is not lowered by this method.
    if (amount <= 0 && p == ColonialFullPenetration) continue;
    // Without allowFull, a step that would reach 101 is dropped, not shortened: 98 + 5 leaves the
    // region at 98, even with a cap of 100.
    if (!allowFull && int64_t{p} + amount >= ColonialFullPenetration) continue;
    if (amount > 0 && p >= cap) continue;
    // A raise is cut at the cap: 45 + 10 with a cap of 50 gives 50.
    record->SetColonialPen(static_cast<int32_t>(std::min<int64_t>(cap, int64_t{p} + amount)));
  }
}

// Moves the ceder's standing in each region to the gainer and then recalculates the area. The two
// must be different factions, since the ceder's fields are cleared right after the gainer's are
// set.
void TColonialArea::TransferStanding(TFaction& gainer, TFaction& ceder) {
  TRegionCmns* commons = ColonialCommons();
  for (int32_t region : Regions()) {
    TRegion* g = ColonialRecord(gainer, region, true);
    TRegion* c = ColonialRecord(ceder, region, true);
    if (!g || !c) continue;
    // A region the ceder holds in full, or at status 5 or above, stays with it untouched.
    if (c->ColonialPen == ColonialFullPenetration || c->ColStatus >= 5) continue;
    // At most 5 points of loyalty change hands: from 12 the ceder gives 5 and keeps 7, from 3 it
    // gives all 3.
    const int32_t loyalty = std::min(5, c->Loyalty);
    g->SetLoyalty(g->Loyalty + loyalty);
    c->SetLoyalty(c->Loyalty - loyalty);
    // The gainer must be written first, because the next line wipes the ceder's control;
    // penetration and status below follow the same order.
    g->SetControl(std::min(100, g->Control + c->Control));
    c->SetControl(0);
    g->SetColonialPen(std::min(100, g->ColonialPen + c->ColonialPen));
    c->SetColonialPen(0);
    // The gainer keeps its own status when that is the higher one; the ceder drops to -1, the
    // value UpdateColonialStatus gives a faction without penetration.
    g->SetColStatus(std::max(g->ColStatus, c->ColStatus));
    c->SetColStatus(-1);
    if (!commons) continue;
    // Legitimate ownership passes on only where the ceder held it. Pointer and UID are set
    // together so that they name the same faction when the owners are updated.
    if (TRegionCmn* common = commons->Get(region); common && common->LegitOwnerUID == ceder.UID) {
      common->LegitOwner = &gainer;
      common->LegitOwnerUID = gainer.UID;
      commons->UpdateLegitOwners();
    }
    commons->TransfertStruc(&gainer, region, false, false, ceder.UID, 0, false);
    // Structures are refreshed after the transfer, so the update works on their new owner.
    commons->Update(region, RegionUpdateStructures);
  }
  // Only this area is recalculated, and without decay, so a transfer does not cost rivals any
  // penetration.
  if (Module) Module->UpdateColonialStatus(UID, false);
}

// ---- The module ----

TColonialModule::TColonialModule(TGameSim* owner) : Owner(owner) {
  if (!ColonialAreasFolder.empty()) Load(ColonialAreasFolder + "\\ColonialAreas.ini");
}

TColonialModule::TColonialModule(TGameSim* owner, const std::string& colonialAreasFile) : Owner(owner) {
  Load(colonialAreasFile);
}

TColonialModule::~TColonialModule() {
  // The links must go while areas_ still exists, since Unlink walks it to find the regions.
  Unlink();
  // A newer module that has already taken over as the game's module stays in place.
  if (CurrentColonialModule == this) CurrentColonialModule = nullptr;
}

void TColonialModule::Unlink() {
  // The region definitions outlive the game: a link left behind would send
  // the next game's look-ups to an area that is gone.
  if (!RegionDefs) return;
  for (const auto& area : areas_)
    for (int32_t region : area->Regions()) {
      // A region that another module has linked since belongs to that one now and keeps its area
      // UID.
      if (!IsColonialLinkOwner(region, this)) continue;
      SetColonialLinkOwner(region, nullptr);
      if (TRegionDef* def = RegionDefs->Get(region)) def->ColonialAreaUID = -1;
    }
}

// Reads one area per line: its UID, then its capital region, separated by "|". Further fields are
// ignored.
void TColonialModule::Load(const std::string& file) {
  // An exception ends the loading with a log entry; the areas added before it stay in the module.
  try {
    // A missing file leaves the module without areas and is not logged.
    if (!platform::FileExists(platform::NativePath(file))) return;
    std::string bytes;
    platform::ReadWholeFile(platform::NativePath(file), bytes);
    for (const std::string& raw : SplitTextLines(bytes)) {
      std::string line = Trim(raw);
      if (line.empty()) continue;
      // Aliases are replaced before the line is split, so both UID and capital may be written as
      // aliases.
      TFileParser::ReplaceAliases(line, "$");
      const std::vector<std::string_view> fields = ExactFields(line, '|');
      int32_t areaUID = -1;
      // An unreadable UID becomes -1 and is then rejected by the range test below, so such a line
      // is logged twice.
      if (fields.empty() || !ColonialDecimalField(fields[0], areaUID)) {
        WriteLog({"TColonialModule.Create", "Unable to find the UID for Colonial Area of alias", line}, LogError);
        areaUID = -1;
      }
      int32_t capital = 0;
      if (fields.size() < 2 || !ColonialDecimalField(fields[1], capital)) capital = 0;
      // Without an area table the last index is -1, so no UID passes the test and Areas is not
      // dereferenced further down.
      const int32_t lastArea = Areas ? Areas->Count() - 1 : -1;
      if (areaUID < 0 || areaUID > lastArea) {
        // A line naming no map area has no name and no regions to make an
        // area of: it is left out rather than reaching past the area table.
        WriteLog({"TColonialModule.Create", "This colonial area", areaUID,
                  "is not defined as an area, check that all Colonial Areas are correctly defined.", line},
                 LogError);
        continue;
      }
      // A missing or unreadable capital is logged too, but the area is kept with capital 0.
      if (capital == 0)
        WriteLog({"TColonialModule.Create", "This colonial area", areaUID,
                  "don't have a proper capital identifier (Alias to 0).", line},
                 LogError);
      auto area = std::make_unique<TColonialArea>(this);
      area->UID = areaUID;
      area->Area = Areas->Get(areaUID);
      area->Name = area->Area ? area->Area->Name : std::string();
      area->CapitalRegion = capital;
      AreaList.push_back(area->Area);
      // The raw pointer is taken before the move, as area is empty once Add has taken it over.
      TColonialArea* added = area.get();
      Add(std::move(area));
      // Without region definitions the area is still in the list and found by UID, but
      // GetAreaOfRegion cannot lead to it.
      if (!RegionDefs) continue;
      for (int32_t region : added->Regions()) {
        TRegionDef* def = RegionDefs->Get(region);
        if (!def) continue;
        // A region named by two areas goes to the later one. The same message appears when an
        // older module still holds its links while this one is being loaded.
        if (def->ColonialAreaUID != -1)
          WriteLog({"TColonialModule.Create", "This colonial area", areaUID, "is trying to link region", region,
                    def->Name, "but the region was already linked."},
                   LogError);
        def->ColonialAreaUID = areaUID;
        // Recorded along with the link, so that Unlink of an older module leaves this region
        // alone.
        SetColonialLinkOwner(region, this);
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"TColonialModule.Create", "Exception caught:", e.what()}, LogError);
  }
}

// The index is a position in loading order, not an area UID; GetAreaByUID serves for those.
TColonialArea* TColonialModule::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    // Another area in its place would apply a rule to the wrong regions,
    // and an index from a damaged save is no reason to end the program.
    WriteLog({"TColonialModule.Get", "Index out of range (Index/MaxIndex):", index, Count() - 1}, LogError);
    return nullptr;
  }
  return areas_[static_cast<size_t>(index)].get();
}

// Takes ownership of the area and points it back to this module.
void TColonialModule::Add(std::unique_ptr<TColonialArea> area) {
  if (!area) return;
  area->Module = this;
  const int32_t uid = area->UID;
  if (uid >= 0) {
    if (uid >= static_cast<int32_t>(positionByUID_.size())) positionByUID_.resize(static_cast<size_t>(uid) + 1, -1);
    // The count before the push is the position the area is about to get. When a UID comes twice,
    // the first area keeps the index entry and the second is reached only by position.
    if (positionByUID_[static_cast<size_t>(uid)] == -1) positionByUID_[static_cast<size_t>(uid)] = Count();
  }
  areas_.push_back(std::move(area));
}

TColonialArea* TColonialModule::GetAreaByUID(int32_t areaUID) const {
  // Asked for every region a rule touches: found through the index, not by a walk of the list.
  if (areaUID < 0 || areaUID >= static_cast<int32_t>(positionByUID_.size())) return nullptr;
  // UIDs between known ones hold -1: with areas 3 and 7 loaded, the slots 4 to 6 answer nullptr.
  const int32_t position = positionByUID_[static_cast<size_t>(areaUID)];
  return position < 0 ? nullptr : areas_[static_cast<size_t>(position)].get();
}

// The link sits in the shared region definition, so it reflects whichever module linked the region
// last; the area is then looked up in this module.
TColonialArea* TColonialModule::GetAreaOfRegion(int32_t regionUID) const {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  if (!def || def->ColonialAreaUID == -1) return nullptr;
  return GetAreaByUID(def->ColonialAreaUID);
}

int32_t TColonialModule::GetAreaCapital(int32_t areaUID) const {
  const TColonialArea* area = GetAreaByUID(areaUID);
  return area ? area->CapitalRegion : -1;
}

int32_t TColonialModule::GetRegionAreaCapital(int32_t regionUID) const {
  const TColonialArea* area = GetAreaOfRegion(regionUID);
  return area ? area->CapitalRegion : -1;
}

// A region outside the colonial areas gives -1, the same answer as an area whose status cannot be
// read.
int32_t TColonialModule::GetRegionAreaStatus(int32_t regionUID) const {
  const TColonialArea* area = GetAreaOfRegion(regionUID);
  return area ? area->GetStatus() : -1;
}

TFaction* TColonialModule::GetRegionDominantFaction(int32_t regionUID) const {
  const TColonialArea* area = GetAreaOfRegion(regionUID);
  return area ? area->GetDominantFaction() : nullptr;
}

bool TColonialModule::IsAreaCapital(int32_t regionUID) const {
  const TColonialArea* area = GetAreaOfRegion(regionUID);
  return area && area->CapitalRegion == regionUID;
}

int32_t TColonialModule::GetRevoltRisk(int32_t regionUID) const {
  // Covers the time before CheckTribalRevolts first sizes the table as well as a UID out of range.
  if (regionUID < 0 || regionUID >= static_cast<int32_t>(RevoltRisk.size())) return 0;
  return RevoltRisk[static_cast<size_t>(regionUID)];
}

TFaction* TColonialModule::GetRevoltFaction(int32_t regionUID) const {
  if (regionUID < 0 || regionUID >= static_cast<int32_t>(RevoltFaction.size())) return nullptr;
  // The table holds a UID, not a pointer, so the faction is looked up anew on each call; -1 means
  // that no revolt threatens.
  const int32_t uid = RevoltFaction[static_cast<size_t>(regionUID)];
  return uid < 0 ? nullptr : GameFactions().GetFactionByUID(uid, false);
}

// ---- Colonial status ----

namespace {

// The status structure the capital's status calls for, nullptr when none.
const TStrucDef* StatusStructureDef(int32_t status, const TStrucDef* protectorate, const TStrucDef* colony,
                                    const TStrucDef* dominion) {
  // Status 3 has no structure. A definition that was not found arrives as null and is treated by
  // the caller in the same way.
  switch (status) {
    case 1: return protectorate;
    case 2: return colony;
    case 4: return dominion;
    default: return nullptr;
  }
}

// The fraction a rival keeps of what the leader has not penetrated, and how
// fast the rest decays, by the area's status.
void DecayRates(int32_t areaStatus, int32_t& keep, int32_t& speed) {
  // Any status other than 1 and 2 uses the dominion rates; the caller asks from status 1 upward.
  if (areaStatus == 1) {
    keep = colCPFractionKeepProt;
    speed = colCPFracSpeedDecayProt;
  } else if (areaStatus == 2) {
    keep = colCPFractionKeepCol;
    speed = colCPFracSpeedDecayCol;
  } else {
    keep = colCPFractionKeepDom;
    speed = colCPFracSpeedDecayDom;
  }
}

// The leader's step in one of its regions at the area's status f: the status
// when the penetration reaches its threshold, else one more point of it.
// True when a step was taken.
bool LeaderStatusStep(TRegion& record, int32_t f, int32_t p) {
  int32_t threshold = 0, status = 0;
  // Statuses 3 and 5 have no case here, so the region takes no step and its legitimate owner is
  // not touched.
  switch (f) {
    case 1: threshold = colMinCPOtherProtec; status = 1; break;
    case 2: threshold = colMinCPOtherColo; status = 2; break;
    case 4: threshold = colMinCPOtherDomi; status = 4; break;
    case 6: record.SetColStatus(6); return true;
    default: return false;
  }
  // A step sets the status or raises the penetration, not both. With a threshold of 30, a region
  // at 29 rises to 30 now and gets the status at the next update.
  if (p >= threshold) record.SetColStatus(status);
  else record.SetColonialPen(p + 1);
  return true;
}

}  // namespace

// Strips the natives of colonial standing, then settles each region of the chosen areas against
// the status of its capital. An areaUID of -1 takes all areas; the sweep over the natives runs in
// full even for a single one.
void TColonialModule::UpdateColonialStatus(int32_t areaUID, bool decay) {
  TRegionCmns* commons = ColonialCommons();
  if (!commons) return;
  const TStrucDef* protectorate = StrucDefs ? StrucDefs->GetByAttribute("*ColProtectorate*") : nullptr;
  const TStrucDef* colony = StrucDefs ? StrucDefs->GetByAttribute("*ColColony*") : nullptr;
  const TStrucDef* dominion = StrucDefs ? StrucDefs->GetByAttribute("*ColDominion*") : nullptr;

  TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    if (!faction || faction->GetFactionKind() != NativeFactionKind || !faction->Regions) continue;
    for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
      TRegion* record = faction->Regions->Get(r);
      if (record->ColonialPen > 0) record->SetColonialPen(0);
      if (record->ColStatus > 0) record->SetColStatus(0);
    }
  }

  std::vector<TFaction*> present;
  for (const auto& area : areas_) {
    if (areaUID != -1 && area->UID != areaUID) continue;
    const int32_t capital = area->CapitalRegion;
    // The capital's status and leader are read once per area, so all its regions are judged by the
    // same values even while records change in the loop.
    const int32_t f = commons->GetMaxColStatus(capital);
    TFaction* top = commons->GetTopColonialFaction(capital);
    TRegion* topCapital = top ? ColonialRecord(*top, capital, true) : nullptr;
    for (int32_t m : area->Regions()) {
      commons->GetRegionFactionsList(m, present);
      for (TFaction* faction : present) {
        if (!faction) continue;
        TRegion* record = ColonialRecord(*faction, m, false);
        if (!record) continue;
        const int32_t p = record->ColonialPen;
        // Any penetration counts as presence, status 0; without penetration the status falls to -1
        // and nothing further applies.
        if (p > 0 && record->ColStatus < 0) record->SetColStatus(0);
        if (p == 0) {
          record->SetColStatus(-1);
          continue;
        }
        // The faction's own status in the capital steers the rest: it picks the structure of the
        // leader and sets the ceiling for a rival.
        const TRegion* ownCapital = top ? ColonialRecord(*faction, capital, true) : nullptr;
        const int32_t o = ownCapital ? ownCapital->ColStatus : -1;
        const bool isTop = faction == top;

        // The leader's capital gets the structure matching its status, provided
        // CheckBuildStructure answers 0.
        if (isTop && m == capital) {
          if (const TStrucDef* def = StatusStructureDef(o, protectorate, colony, dominion);
              def && top->CheckBuildStructure(m, nullptr, false, true, def) == 0)
            top->CreateStructure(def->UID, m, "_genName", true, true, 1, 1);
        }

        // At capital status 1 or 2, a native city in a region the leader has penetrated far enough
        // passes to the leader. This is held back while the script engine is parsing.
        if (isTop && top->GetFactionKind() != NativeFactionKind && p >= colMinCPOtherProtec && !ScriptEngineParsing() &&
            topCapital && (topCapital->ColStatus == 1 || topCapital->ColStatus == 2)) {
          TStructure* city = nullptr;
          TFaction* cityOwner = commons->GetCityOwner(m, city);
          if (cityOwner && cityOwner->GetFactionKind() == NativeFactionKind)
            commons->TransfertStruc(top, m, false, false, cityOwner->UID, 0, false);
        }

        // The capital sets the area's status and so is not adjusted to it; a rival holding the
        // region in full is not pushed back either.
        if ((isTop && m == capital) || (!isTop && p == ColonialFullPenetration)) continue;
        if (!isTop) {
          // A rival with protectorate status in the capital may keep up to status 1 here, any
          // other rival at most 0. The min means that this line never raises a status.
          record->SetColStatus(std::min(record->ColStatus, o == 1 ? 1 : 0));
          if (decay && o != 1 && top && f >= 1 && p > 0) {
            const TRegion* leader = ColonialRecord(*top, m, true);
            const int32_t q = leader ? leader->ColonialPen : 0;
            int32_t keep = 0, speed = 0;
            DecayRates(f, keep, speed);
            // With keep 50 and the leader at 60, a rival may hold 50 x 40 / 100 = 20 undisturbed;
            // at 25 it is changed by speed. Speed is added, so the setting itself must carry the
            // minus sign for a decay.
            if (RoundToInt32(static_cast<double>(keep) * (100 - q) / 100.0) < p) record->SetColonialPen(p + speed);
          }
        } else if (f > 0) {
          // The leader's status here may not exceed the area's, except at the full penetration of
          // 101.
          if (p <= 100) record->SetColStatus(std::min(record->ColStatus, f));
          // Any step counts, even a single point of penetration, and makes the leader the
          // legitimate owner of the region.
          if (LeaderStatusStep(*record, f, p)) {
            if (TRegionCmn* common = commons->Get(m)) {
              common->LegitOwner = faction;
              common->LegitOwnerUID = faction->UID;
              commons->UpdateLegitOwners();
            }
          }
        } else {
          // As long as the capital has no status above 0, the leader cannot hold one in the other
          // regions.
          record->SetColStatus(std::min(record->ColStatus, 0));
        }
      }
    }
  }
}

// ---- Money costs and the sphere of influence ----

void TColonialModule::CalcColonialCosts(TDoubleList& list, TFaction* faction, int32_t areaUID) const {
  // Costs are keyed by the UID of the paying faction and kept in hundredths; GetColonialMoneyCost
  // turns them into whole money.
  list.Clear();
  TRegionCmns* commons = ColonialCommons();
  if (!commons) return;
  for (const auto& area : areas_) {
    if (areaUID != -1 && area->UID != areaUID) continue;
    const int32_t status = area->GetStatus();
    if (status < 1 || status > 4) continue;
    TFaction* top = area->GetDominantFaction();
    // Only the leader of an area pays. A given faction narrows the list to areas it leads, a null
    // one takes every paying leader.
    if (!top || (faction && top != faction) || !IsColonialPlayer(*top)) continue;
    // The floor of -100 keeps the factor modifier + 100 from going below 0.
    const int32_t modifier = std::max(-100, top->FM_GetFacModValue(ColonialCostModifierRow));
    for (int32_t region : area->Regions()) {
      TRegionCmn* common = commons->Get(region);
      // A region with any block state costs nothing.
      if (!common || common->BlockState != 0) continue;
      const int32_t s = commons->GetMaxColStatus(region);
      if (s < 1 || s > 4) continue;
      // The region's own status, not the area's, chooses the rates.
      int32_t perThousand = colDomMoneyCostsPer100H, perRegion = colDomMoneyCostsPerRgnH;
      if (s == 1) {
        perThousand = colProtMoneyCostsPer100H;
        perRegion = colProtMoneyCostsPerRgnH;
      } else if (s == 2) {
        perThousand = colColMoneyCostsPer100H;
        perRegion = colColMoneyCostsPerRgnH;
      }
      const double population = common->GetPopTotal();
      // A population of 50000 at a rate of 20 gives 1000, and 300 per region makes 1300.
      // Development 100 then leaves 1300 x 50 / 100 = 650, and a modifier of 10 raises that to
      // 715. Development 50 is the neutral point.
      const int64_t base = int64_t{RoundToInt32(population / 1000.0 * perThousand)} + perRegion;
      int32_t cost = RoundToInt32(static_cast<double>(base) * (150 - common->Development) / 100.0);
      cost = RoundToInt32(static_cast<double>(cost) * (modifier + 100) / 100.0);
      list.SetValue(top->UID, cost, true, false);
    }
  }
}

int32_t TColonialModule::GetColonialMoneyCost(TFaction& faction, int32_t areaUID) const {
  TDoubleList costs;
  CalcColonialCosts(costs, &faction, areaUID);
  // Rounded once, on the total in hundredths: 1430 gives 14.
  return RoundToInt32(costs.GetValue(faction.UID) / 100.0);
}

// Gives the leader of each area a chance to raise its sphere value there by one, the better the
// more structures it has in the capital region.
void TColonialModule::CheckSOIImprovements() {
  for (const auto& area : areas_) {
    if (area->GetStatus() < 0) continue;
    TFaction* top = area->GetDominantFaction();
    if (!top) continue;
    const int32_t capital = area->CapitalRegion;
    const int32_t d = top->GetSOIValue(capital);
    // Growth stops at the size of the default value, whatever its sign: a default of -10 would let
    // a value climb up to 10.
    if (d >= std::abs(colSOIValDefault) || !IsColonialPlayer(*top)) continue;
    int64_t weight = 0;
    if (const TRegion* record = ColonialRecord(*top, capital, false))
      for (int32_t s = 0; s < record->Structures.Count(); ++s) {
        const TStrucDef* def = record->Structures.Get(s)->GetDef();
        // A colonial structure counts a tenth of its MinCP, cut to a whole number, and any other
        // structure 5. One with MinCP 35 and two plain ones make 3 + 10 = 13, so the value grows
        // when the die shows 13 or less.
        weight += def && def->ColonialStructure ? def->MinCP / 10 : 5;
      }
    if (weight < Dice(1000)) continue;
    // Only the area entry changes here; GetSOIValue keeps the old value until CalcSOIRegionValues
    // has run again.
    top->SOIValues.SetValue(area->UID, d + 1, false, false);
    if (top->Events) {
      const TRegionDef* regionDef = RegionDefs ? RegionDefs->Get(capital) : nullptr;
      top->Events->AddTextEvent("strSOIImproved", capital, ColonialMessageCategory, area->Name,
                                regionDef ? regionDef->Name : std::string(), std::to_string(d + 1), "");
    }
  }
}

void TColonialModule::CountLeadAreasByStatus(const TFaction* faction, int32_t& c0, int32_t& c1, int32_t& c2,
                                             int32_t& c3, int32_t& c4) const {
  c0 = c1 = c2 = c3 = c4 = 0;
  // The status serves as the index into these pointers, hence the test for 0 to 4 before counting.
  int32_t* counters[] = {&c0, &c1, &c2, &c3, &c4};
  for (const auto& area : areas_) {
    // Without a faction all five counters stay 0.
    if (!faction || area->GetDominantFaction() != faction) continue;
    const int32_t status = area->GetStatus();
    if (status >= 0 && status <= 4) ++*counters[status];
  }
}

void TColonialModule::GetSOIOverview(TFaction& faction, TDoubleList& areas, TDoubleList& leaders,
                                     TDoubleList& runnersUp) const {
  // The three lists are filled in step: the same position in each belongs to the same area.
  areas.Clear();
  leaders.Clear();
  runnersUp.Clear();
  std::vector<std::pair<int32_t, int32_t>> ranked;  // position, weight
  for (int32_t i = 0; i < Count(); ++i) {
    const TColonialArea& area = *areas_[static_cast<size_t>(i)];
    const int32_t value = faction.GetSOIValue(area.CapitalRegion);
    // Only areas the faction values above 0 are listed, ranked by value times number of regions.
    if (value > 0) ranked.emplace_back(i, ClampToInt32(int64_t{value} * area.RegionCount()));
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    // The heaviest area comes first; of two equal ones, the later loaded.
    return a.second != b.second ? a.second > b.second : a.first > b.first;
  });
  const TFactions& factions = GameFactions();
  for (const auto& [position, weight] : ranked) {
    const TColonialArea& area = *areas_[static_cast<size_t>(position)];
    TFaction* leader = nullptr;
    TFaction* runnerUp = nullptr;
    int32_t d = 0, c = 0;
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* other = factions.GetFaction(i);
      if (!other || other == &faction || other->GetFactionKind() == NativeFactionKind) continue;
      // The capital weighs as much as the area has regions: in an area of 4, it counts 4 against 3
      // for all the others together.
      const int32_t e = area.GetWeightedPenetration(other, area.RegionCount());
      if (e == 0) continue;
      if (!leader) {
        leader = other;
        d = e;
        continue;
      }
      if (e < d && !runnerUp) {
        runnerUp = other;
        c = e;
      }
      // A new leader pushes the old one down to second place: with 30, 20 and 40 in turn, the
      // third faction leads and the one at 30 replaces the one at 20.
      if (e > d) {
        runnerUp = leader;
        c = d;
        leader = other;
        d = e;
      } else if (runnerUp && runnerUp != other && e > c) {
        runnerUp = other;
        c = e;
      }
    }
    areas.Add(area.UID, area.GetWeightedPenetration(&faction, area.RegionCount()));
    // A missing leader or runner-up is entered as UID -1 with 0.
    leaders.Add(leader ? leader->UID : -1, leader ? d : 0);
    runnersUp.Add(runnerUp ? runnerUp->UID : -1, runnerUp ? c : 0);
  }
}

// ---- Tribal revolt risks ----

bool TColonialModule::CheckTribalRevolts() {
  // Names the phase reached, so that the log entry of an exception tells where it happened.
  const char* step = "Init";
  try {
    TRegionCmns* commons = ColonialCommons();
    const int32_t regionCount = RegionDefs ? RegionDefs->Count() : 0;
    // Both tables are reset before anything can return, so risks from an earlier run do not
    // survive when the shared region state is missing.
    RevoltFaction.assign(static_cast<size_t>(regionCount), -1);
    RevoltRisk.assign(static_cast<size_t>(regionCount), 0);
    // Per region, the candidates in the order they came, with their weights.
    std::vector<std::vector<std::pair<TFaction*, int32_t>>> candidates(static_cast<size_t>(regionCount));
    if (!commons) return true;
    TFactions& factions = GameFactions();

    step = "Reference scripted revolts factions & probabilities";
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction) continue;
      const TDoubleList* locations = colonial_revolt_reads::RevoltLocations(*faction);
      // A scripted revolt needs both locations and a strength; each location then enters the
      // faction with its weight from the list.
      if (!locations || locations->Count() == 0 || colonial_revolt_reads::RevoltStrength(*faction) == 0) continue;
      for (int32_t k = 0; k < locations->Count(); ++k) {
        const int32_t region = locations->Keys().Get(k);
        if (region >= 0 && region < regionCount)
          candidates[static_cast<size_t>(region)].emplace_back(faction, locations->Values().Get(k));
      }
    }

    step = "Completing revolts with non scripted risks";
    std::vector<TFaction*> present;
    for (int32_t region = 0; region < regionCount; ++region) {
      TFaction* owner = commons->GetOwner(region);
      // An unowned region has nobody to revolt against, so its scripted candidates are not weighed
      // later either.
      if (!owner) continue;
      commons->GetRegionFactionsList(region, present);
      auto& list = candidates[static_cast<size_t>(region)];
      for (TFaction* faction : present) {
        if (!faction) continue;
        const bool isOwner = faction == owner;
        // Others need revolt units of their own, while the owner needs at least one of the two
        // recruitment units.
        if (!isOwner && !colonial_revolt_reads::HasRevoltUnits(*faction)) continue;
        if (isOwner && colonial_revolt_reads::CityUp(*faction) == -1 && colonial_revolt_reads::CountryUp(*faction) == -1)
          continue;
        TRegion* record = ColonialRecord(*faction, region, true);
        if (!record) continue;
        const int32_t loyalty = record->GetLoyalty();
        // Skipping here adds no weight of the region's own, but a scripted candidate stays in the
        // list with its scripted weight.
        if (loyalty == 0 || record->Control >= 95) continue;
        // A modifier of 20 and a loyalty of 50 give 120 x 50 / 100 = 60.
        const int32_t w = RoundToInt32((faction->FM_GetFacModValue(RevoltWeightModifierRow) + 100.0) * loyalty / 100.0);
        // A scripted weight of 40 combined with 60 becomes 0.4 x 60 = 24; a faction not yet in the
        // list joins with its 60.
        auto found = std::find_if(list.begin(), list.end(), [faction](const auto& c) { return c.first == faction; });
        // A scripted weight and the region's own combine as percentages.
        if (found != list.end()) found->second = RoundToInt32(found->second / 100.0 * w);
        else list.emplace_back(faction, w);
      }
    }

    step = "Determining highest revolts risks";
    for (int32_t region = 0; region < regionCount; ++region) {
      TFaction* owner = commons->GetOwner(region);
      if (!owner) continue;
      const bool uncolonized = commons->IsUncolonized(region);
      int32_t best = 0;
      TFaction* chosen = nullptr;
      for (const auto& [faction, weight] : candidates[static_cast<size_t>(region)]) {
        const bool native = faction->GetFactionKind() == NativeFactionKind;
        // Natives rise only in uncolonized regions, never against themselves, and against a native
        // owner only when relations are below 0.
        if (native && (!uncolonized || faction == owner ||
                       (owner->GetFactionKind() == NativeFactionKind && faction->GetRelationship(owner, true) >= 0)))
          continue;
        TRegion* record = ColonialRecord(*faction, region, true);
        const int32_t loyalty = record ? record->GetLoyalty() : 0;
        // Tested again because scripted candidates did not have to pass the loyalty test of the
        // phase before.
        if (loyalty == 0) continue;
        // Other factions are the reverse of the natives: they need a colonized region and a
        // minimum loyalty.
        if (!native && (uncolonized || loyalty < popAdvRevoltMinLoyalty)) continue;
        TRegionCmn* common = commons->Get(region);
        const int32_t effect = common ? common->PopBehavior : 0;
        bool halved = false;
        if (faction == owner) {
          // The owner's own population revolts only under social mode 2 or higher and at behaviour
          // 6 or 7; behaviour 6 halves the chance.
          if (rulSocialMode < 2 || (effect != 6 && effect != 7)) continue;
          halved = effect == 6;
        }
        int64_t r = popAdvRevoltBaseChanceH;
        if (faction != owner) {
          // The size of the relation counts, and each direction has its own setting; whether it
          // raises or lowers the risk depends on the sign of that setting. An owner has no
          // relation to itself and skips this.
          const int32_t relation = faction->GetRelationship(owner, true);
          r += relation > 0 ? int64_t{relation} * popAdvRevoltModRelPosH
                            : int64_t{std::abs(relation)} * popAdvRevoltModRelNegH;
        }
        // A chance of 500 at weight 60 becomes 300, or 150 when halved.
        r = RoundToInt32(static_cast<double>(r) * weight / (halved ? 200.0 : 100.0));
        // The stronger of allied power and police counts, not their sum. It is added after the
        // weighting, so a low weight does not reduce its effect.
        r += int64_t{std::max(commons->GetAlliedPower(owner, region, 0), commons->GetPoliceValue(region, owner->UID, false))} *
             popAdvRevoltModCbtSupprH;
        if (common)
          for (int32_t s = 0; s < common->Structures.Count(); ++s) {
            const TStructure* structure = common->Structures.Get(s);
            TFaction* structureOwner = structure->Faction;
            // Structures of the owner and its allies shift the risk by their definition's change
            // times their level; those of others have no effect.
            if (!structureOwner || (structureOwner != owner && !owner->IsAlliedWith(structureOwner))) continue;
            if (const TStrucDef* def = structure->GetDef()) r += int64_t{def->ColRRChange} * structure->Level;
          }
        const int32_t risk = ClampToInt32(r);
        // Only a strictly higher risk replaces the best one, so ties go to the earlier candidate,
        // and scripted ones come first. A risk of 0 or less chooses nobody.
        if (risk > best && risk > 0) {
          best = risk;
          chosen = faction;
        }
      }
      // Without a choice the region keeps -1 and 0 from the reset.
      if (chosen) {
        RevoltFaction[static_cast<size_t>(region)] = chosen->UID;
        RevoltRisk[static_cast<size_t>(region)] = best;
      }
    }
    step = "Finalize";
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckTribalRevolts", "Exception caught:", e.what(), step}, LogError);
    // After an exception the tables may be only partly filled, and false tells the caller so.
    return false;
  }
}

}  // namespace tolk
