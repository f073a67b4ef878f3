// What a faction knows of the map (explored regions), the garrison entries scripts give it, and the small per-stack refreshes of its forces.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region_common.h"
#include "map/faction_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Answers which regions a faction knows, keeps the garrison entries that scripts add, and runs two
// passes over the faction's stacks. Knowledge is saved as a text of "0" and "1" by region UID; the
// KnownRegions table is built from it on first need and dropped when the setters change the text.
// Garrison entries also live in a text slot, as "&"-ended records with "|" fields, which is split
// afresh for each question and joined again after an addition. The stack passes split mixed stacks
// at harbors and record turn-start cohesion.
int32_t KnowledgeRegionCount() { return RegionDefs ? RegionDefs->Count() : 0; }

// The text's integer field (1-based) of an entry; anything else reads 0.
int32_t GarrisonField(const std::string& entry, int32_t index) {
  const std::string text = GetField(entry, index, '|', true);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole field must be a number: "-1" reads -1, but "12a" stops at the "a" and reads 0.
  if (text.empty() || !end || *end != '\0') return 0;
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// A closing "&" adds no empty entry, so "a&b&" and "a&b" both give "a" and "b". An empty record
// between two "&" is kept as an empty string.
std::vector<std::string> GarrisonEntries(const std::string& text) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('&', start);
    if (end == std::string::npos) {
      entries.push_back(text.substr(start));
      break;
    }
    entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// Ends each record with "&", so GarrisonEntries gives back the same records.
std::string GarrisonJoin(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "&";
  return text;
}

}  // namespace

// ---- Knowledge of the map ----

void TFaction::BuildKnownRegions() {
  const int32_t count = KnownRegionCount();
  KnownRegions.assign(static_cast<size_t>(count), 0);
  const std::string& text = TextSlots[TextKnownRegions];
  // The saved text may differ in length from the map: regions past its end count as unknown, and
  // surplus characters are ignored.
  const size_t shared = std::min(text.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < shared; ++i) KnownRegions[i] = text[i] == '1' ? 1 : 0;
  KnownRegionsBuilt = true;
}

int32_t TFaction::KnownRegionCount() const { return KnowledgeRegionCount(); }

bool TFaction::IsRegionKnown(int32_t regionUID) {
  if (rulExploration == 0) return true;
  // A UID beyond the map counts as known, a negative one as unknown. Without a region table the
  // count is 0, so any UID from 0 up is known.
  if (regionUID >= KnowledgeRegionCount()) return true;
  if (regionUID < 0) return false;
  if (!KnownRegionsBuilt) BuildKnownRegions();
  return regionUID < static_cast<int32_t>(KnownRegions.size()) && KnownRegions[static_cast<size_t>(regionUID)] != 0;
}

// What is gained goes into the KnownRegions table and not into the saved text, so it lasts until
// the table is next dropped or rebuilt. The other faction answers from its own table, so knowledge
// it was given earlier is passed on too.
void TFaction::ShareKnowledgeFrom(TFaction& other) {
  if (rulExploration == 0 || &other == this) return;
  if (!KnownRegionsBuilt) BuildKnownRegions();
  const int32_t count = static_cast<int32_t>(KnownRegions.size());
  for (int32_t uid = 0; uid < count; ++uid)
    if (other.IsRegionKnown(uid)) KnownRegions[static_cast<size_t>(uid)] = 1;
}

// Rewrites the text to exactly one "1" per region: for 23 regions, two runs of ten and then three
// single ones.
void TFaction::SetAllRegionsKnown() {
  std::string& text = TextSlots[TextKnownRegions];
  text.clear();
  const int32_t count = KnowledgeRegionCount();
  while (count - static_cast<int32_t>(text.size()) >= 10) text += "1111111111";
  while (static_cast<int32_t>(text.size()) < count) text += "1";
  DropKnownRegions();
}

void TFaction::SetRegionKnown(int32_t regionUID) {
  std::string& text = TextSlots[TextKnownRegions];
  // The text is never lengthened here: UID 5 needs at least 6 characters, otherwise the call
  // changes nothing.
  if (regionUID < 0 || static_cast<int64_t>(text.size()) < static_cast<int64_t>(regionUID) + 1) return;
  text[static_cast<size_t>(regionUID)] = '1';
  // The table was built from the old text; dropping it makes the next question build it again.
  DropKnownRegions();
}

void TFaction::SetRegionUnknown(int32_t regionUID) {
  std::string& text = TextSlots[TextKnownRegions];
  if (regionUID < 0 || static_cast<int64_t>(text.size()) < static_cast<int64_t>(regionUID) + 1) return;
  text[static_cast<size_t>(regionUID)] = '0';
  DropKnownRegions();
}

void TFaction::DropKnownRegions() {
  KnownRegions.clear();
  KnownRegionsBuilt = false;
}

// ---- Garrison entries ----

void TFaction::AddGarrisonsInfos(int32_t areaUID, int32_t strucType, int32_t unitDefUID, int32_t chance) {
  std::vector<std::string> entries = GarrisonEntries(TextSlots[TextGarrisonInfos]);
  for (size_t i = 0; i < entries.size(); ++i) {
    // An area and structure type pair has one entry: the earlier one goes and the new one is
    // appended at the end. The place matters, because FindGarrisonInfo takes the first match.
    if (GarrisonField(entries[i], 1) == areaUID && GarrisonField(entries[i], 2) == strucType) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (FullDebug && (areaUID == 0 || unitDefUID == 0)) {
    // Values of 0 mostly come from an alias the script did not resolve.
    int32_t areaZero = 0, unitZero = 0;
    // The new entry isn't in the list yet, so the zeros counted are those of earlier calls. The
    // first zero is just counted; later ones log the number found before them.
    for (const std::string& entry : entries) {
      if (GarrisonField(entry, 1) == 0) {
        if (areaZero > 0)
          WriteLog({"AddGarrisonsInfos", "Aliases seem to be not parsed correctly", "Found", areaZero,
                    "occurences of Area UID 0 used!", "check the Script Command for these values:", "UnitDef:",
                    unitDefUID, "Area:", areaUID, "CheckChance:", chance},
                   LogError);
        ++areaZero;
      }
      if (GarrisonField(entry, 3) == 0) {
        if (unitZero > 0)
          WriteLog({"AddGarrisonsInfos", "Aliases seem to be not parsed correctly", "Found", unitZero,
                    "occurences of Unit UID 0 used!", "check the Script Command for these values:", "UnitDef:",
                    unitDefUID, "Area:", areaUID, "CheckChance:", chance},
                   LogError);
        ++unitZero;
      }
    }
  }
  // FindGarrisonInfo reads the first four fields by position, so their order here must match; the
  // Gar words after them are fixed text.
  entries.push_back(std::to_string(areaUID) + "|" + std::to_string(strucType) + "|" + std::to_string(unitDefUID) +
                    "|" + std::to_string(chance) + "|Gar1|Gar2|Gar3|Gar4");
  TextSlots[TextGarrisonInfos] = GarrisonJoin(entries);
}

void TFaction::ClearGarrisons() { TextSlots[TextGarrisonInfos].clear(); }

int32_t TFaction::CountGarrisonInfos() const {
  return static_cast<int32_t>(GarrisonEntries(TextSlots[TextGarrisonInfos]).size());
}

void TFaction::FindGarrisonInfo(int32_t regionUID, int32_t strucType, int32_t& unitDefUID, int32_t& chance,
                                bool exact) const {
  // Without a match the unit stays -1 and chance keeps the caller's value, so the caller tests the
  // unit first.
  unitDefUID = -1;
  for (const std::string& entry : GarrisonEntries(TextSlots[TextGarrisonInfos])) {
    const int32_t area = GarrisonField(entry, 1);
    const int32_t type = GarrisonField(entry, 2);
    // Area -1 stands for any region. Other areas need the area table, and without it they match
    // nothing.
    if (area != -1 && !(Areas && Areas->RegionInList(area, regionUID))) continue;
    // Type -1 fits any structure unless exact is set. For type 2 in a region of area 5,
    // "5|-1|30|50&5|2|31|80&" gives unit 30, or unit 31 with exact.
    if (type == -1 ? exact : type != strucType) continue;
    unitDefUID = GarrisonField(entry, 3);
    chance = GarrisonField(entry, 4);
    return;
  }
}

// ---- Per-stack refreshes ----

void TFaction::SplitMixedStacksInHarbors(int32_t channel) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons || !RegionDefs) return;
  // Splitting adds stacks to the list: the stacks of now are taken first.
  for (TGroup* group : Groups()) {
    if (!group->IsMixedDomain() || !RegionDefs->IsLandRegion(group->StartSubSpace)) continue;
    // A split needs units of both domains, and a stack of leaders alone stays whole. The harbor
    // look-up comes last, for stacks that passed the other tests.
    if (!group->HasUnitOfDomain(2, false) || !group->HasUnitOfDomain(0, false) || group->IsLeadersOnly()) continue;
    if (commons->GetDockableHarbor(this, group->StartSubSpace)) group->SplitLandFromNav(channel);
  }
}

// The walk writes only the elements' turn-start values, which no maximum reads: the terms of the maximum that
// elements share are kept in one scope for the whole walk, and each element's faction is looked up once for both.
void TFaction::SnapshotUnitsCohesion() {
  // Lives for this one call, so the next snapshot works out the shared terms anew.
  TMaxCohesionScope scope;
  for (const auto& group : stacks_) {
    for (int32_t u = 0; u < group->Count(); ++u) {
      TUnit* unit = group->GetUnit(u);
      for (int32_t s = 0; s < unit->Count(); ++s) {
        TSubUnit* subUnit = unit->GetSubUnit(s);
        const TFaction* own = subUnit->GetFaction();
        subUnit->TurnStartCohesion = subUnit->CohesionOf(own);
        subUnit->TurnStartMaxCohesion = subUnit->MaxCohesionIn(scope, own);
      }
    }
  }
}

}  // namespace tolk
