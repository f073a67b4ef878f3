// Rules scripts give a faction in its texts: scorched earth, obsolete generations of models and structures, the
// obsolete-unit upgrade test, the one-turn modifiers, and the small accessors that go with them (map offset,
// elections).
#include <map>
#include <string>
#include <vector>

#include "core/fields.h"
#include "definitions/faction_attributes.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// Keeps a faction's script-given rules as "|"-separated texts in TextSlots and answers questions
// by parsing them. Obsolete generations are plain lists, while a one-turn modifier is an entry of
// "&"-separated fields: ID, tags, area and amount. The forced march entry is parsed on first query
// and held in the OneTurnMod fields, so a change to that text has to reset those fields as well.
// The upgrade test builds on the obsolete model list through GetCurrentModel.
constexpr int32_t RemoveAmount = -9999;
constexpr int32_t NotRead = -9999;
// Differs from -1, which GetOneTurnMod takes as an entry valid in every area.
constexpr int32_t NoArea = -2;
constexpr const char* ForcedMarchID = "forcedmarchmod";

// The "|"-separated fields of a text, empty ones left out.
std::vector<std::string> ListFields(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  // The added separator closes the last field, so "a|b" yields both a and b without a flush after
  // the loop.
  for (char c : text + "|") {
    if (c == '|') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  return fields;
}

// Compares whole fields, so "gen1" is not found in a list that holds only "gen10".
bool Listed(const std::string& text, const std::string& generation) {
  for (const std::string& field : ListFields(text))
    if (field == generation) return true;
  return false;
}

void AddListed(std::string& text, const std::string& generation) {
  // The first entry gets a leading separator too; ListFields drops the empty field this makes.
  if (!Listed(text, generation)) text += "|" + generation;
}

// Field n (from 1) of an "&"-separated entry.
std::string EntryField(const std::string& entry, int32_t n) { return GetField(entry, n, '&'); }

}  // namespace

void TFaction::SetScorchEarthInfos(int32_t supplyLoss, int32_t pillage, int32_t depotBurn, int32_t fortBurn,
                                   int32_t villageBurn) {
  TextSlots[TextScorchedEarth] = std::to_string(supplyLoss) + "|" + std::to_string(pillage) + "|" +
                                 std::to_string(depotBurn) + "|" + std::to_string(fortBurn) + "|" +
                                 std::to_string(villageBurn) + "|Scorched1|Scorched2|Scorched3|Scorched4";
}

void TFaction::GetScorchEarthInfos(int32_t& supplyLoss, int32_t& pillage, int32_t& depotBurn, int32_t& fortBurn,
                                   int32_t& villageBurn) const {
  const std::string& text = TextSlots[TextScorchedEarth];
  // With fewer than five fields, all the figures read as 0 rather than some of them being filled.
  const bool complete = FieldCount(text) >= 5;
  const auto field = [&](int32_t n) { return complete ? GetIntField(text, n, '|', true, 0) : 0; };
  supplyLoss = field(1);
  pillage = field(2);
  depotBurn = field(3);
  fortBurn = field(4);
  villageBurn = field(5);
}

void TFaction::AddObsoleteModelGen(const std::string& generation) {
  AddListed(TextSlots[TextObsoleteModelGens], generation);
}

bool TFaction::IsObsoleteModelGen(const std::string& generation) const {
  return Listed(TextSlots[TextObsoleteModelGens], generation);
}

bool TFaction::IsModelObsolete(const TModel& model) const {
  return !model.Generation.empty() && IsObsoleteModelGen(model.Generation);
}

// Follows TechUpg until a model is not obsolete or the chain ends, so the result can itself be
// obsolete. Without a model table the given model comes back.
const TModel* TFaction::GetCurrentModel(const TModel& model) const {
  const TModel* current = &model;
  // A chain that loops ends after as many steps as there are models.
  const int32_t limit = Models ? Models->Count() : 0;
  for (int32_t step = 0; step < limit && IsModelObsolete(*current) && current->TechUpg != -1; ++step) {
    const TModel* next = Models->Get(current->TechUpg);
    if (!next) break;
    current = next;
  }
  return current;
}

void TFaction::AddObsoleteStrucGen(const std::string& generation) {
  AddListed(TextSlots[TextObsoleteStrucGens], generation);
}

bool TFaction::IsObsoleteStrucGen(const std::string& generation) const {
  return Listed(TextSlots[TextObsoleteStrucGens], generation);
}

// Counts, per family, the sub-units whose model has a newer one to move to, then compares each
// count with the replacements. A unit with none of these passes.
bool TFaction::CanUpgradeObsoleteUnit(const TUnit& unit) const {
  std::map<int32_t, int32_t> obsoleteByFamily;
  std::string nationTag;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TSubUnit* subUnit = unit.GetSubUnit(i);
    const TModel* model = subUnit->GetModel();
    if (!model || GetCurrentModel(*model) == model) continue;
    ++obsoleteByFamily[model->Family];
    nationTag = subUnit->GetNationTag();
  }
  for (const auto& [family, count] : obsoleteByFamily)
    if (GetRemplNumber(nationTag, family, true) <= count) return false;
  return true;
}

void TFaction::ResetOneTurnMods() {
  TextSlots[TextOneTurnMods].clear();
  // Marks the parsed values as stale, so the next query that finds a forced march entry reads the
  // text again.
  OneTurnModAmount = NotRead;
  OneTurnModTags.clear();
  OneTurnModArea = NoArea;
}

int32_t TFaction::GetOneTurnMod(const std::string& nationTag, int32_t areaUID) {
  const std::string& text = TextSlots[TextOneTurnMods];
  if (text.empty()) return 0;
  // Storing 0 here spares nothing on later calls but keeps the field in step with a text that has
  // no forced march entry.
  if (text.find(ForcedMarchID) == std::string::npos) {
    OneTurnModAmount = 0;
    return 0;
  }
  if (OneTurnModAmount == NotRead) {
    // The last entry of the modifier wins.
    for (const std::string& entry : ListFields(text)) {
      if (entry.find(ForcedMarchID) == std::string::npos) continue;
      OneTurnModTags = EntryField(entry, 2);
      OneTurnModArea = GetIntField(entry, 3, '&', true, NoArea);
      OneTurnModAmount = GetIntField(entry, 4, '&', true, 0);
    }
  }
  // The tag is searched for inside the entry's tag field, so one entry can serve several tags.
  if (nationTag.empty() || OneTurnModTags.find(nationTag) == std::string::npos) return 0;
  if (OneTurnModArea != -1 && OneTurnModArea != areaUID) return 0;
  return OneTurnModAmount;
}

// Adds to, replaces or removes the first entry that contains the ID, or appends a new one.
// RemoveAmount as the amount asks for removal.
void TFaction::ChangeOneTurnMod(const std::string& modifierID, const std::string& factionTags, int32_t areaUID,
                                int32_t amount) {
  std::string& text = TextSlots[TextOneTurnMods];
  const auto makeEntry = [&](int32_t value) {
    return modifierID + "&" + factionTags + "&" + std::to_string(areaUID) + "&" + std::to_string(value);
  };
  if (text.find(modifierID) != std::string::npos) {
    // The entries are copied out first, because the reset on the next line clears the very text
    // they come from.
    std::vector<std::string> entries = ListFields(text);
    ResetOneTurnMods();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].find(modifierID) == std::string::npos) continue;
      const int32_t old = GetIntField(entries[i], 4, '&', true, 0);
      const bool same = EntryField(entries[i], 2) == factionTags && GetIntField(entries[i], 3, '&', true, NoArea) == areaUID;
      if (old != RemoveAmount && same) {
        // With the same tags and area the amounts add up: an entry of 10 changed by 5 becomes 15.
        if (amount == RemoveAmount)
          entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        else
          entries[i] = makeEntry(old + amount);
      } else {
        entries[i] = makeEntry(amount);
      }
      break;
    }
    // Each entry is written with a trailing separator. A later append puts another before its own
    // entry, and ListFields skips the empty field between them.
    for (const std::string& entry : entries) text += entry + "|";
    return;
  }
  if (amount == RemoveAmount) return;
  if (!text.empty()) text += "|";
  text += makeEntry(amount);
  // The appended entry may be a forced march one, which would go unseen if the earlier parsed
  // values stayed.
  OneTurnModAmount = NotRead;
  OneTurnModTags.clear();
  OneTurnModArea = NoArea;
}

void TFaction::SetMapOffsetX(int32_t value) {
  if (ViewX != value) ViewX = value;
}

// Kind 0 asks about the ruler and kind 1 about the cabinet; any other kind, or a government that
// cannot be found, gives false.
bool TFaction::HasElection(int32_t kind) const {
  constexpr int32_t GovernmentAttribute = 30;
  if ((kind != 0 && kind != 1) || !Attributes) return false;
  const TFacAttribDefs* defs = GameFacAttribDefs(Sim);
  const TFacAttribDef* government =
      defs ? defs->FindByKind(GovernmentAttribute, Attributes->GetAttribute(GovernmentAttribute)) : nullptr;
  if (!government) return false;
  return (kind == 0 ? government->ElectionRuler : government->ElectionCabinet) > 0;
}

}  // namespace tolk
