// A faction's research: its items' progress, their text forms, and the effects of mastering one.
#include "diplomacy/research_items.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "definitions/faction_modifiers.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_links.h"
#include "factions/faction.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Serialize writes ten fields that each end in "|" plus a closing one. UnSerialize refuses any
// other count, so the two must change together.
constexpr int32_t ResearchItemFieldCount = 11;
// Upper end of the progress scale: SetProgress, AddProgress and AddProgressCapped all hold their
// result to it.
constexpr int32_t ResearchMastered = 100;

// Clears the engine's triggered-script mode however the event ends.
class TriggeredScriptMode {
 public:
  // The destructor sets the flag to false instead of restoring an earlier value, so two of these
  // on one engine must not be nested.
  explicit TriggeredScriptMode(TScriptEngine& engine) : engine_(engine) { engine_.TriggeredRun = true; }
  ~TriggeredScriptMode() { engine_.TriggeredRun = false; }
  TriggeredScriptMode(const TriggeredScriptMode&) = delete;
  TriggeredScriptMode& operator=(const TriggeredScriptMode&) = delete;

 private:
  TScriptEngine& engine_;
};

// Unreadable text counts as 0 and is not reported, so a damaged number costs the item that one
// value and not the whole item.
int32_t ResearchFieldInt(std::string_view field) {
  int32_t value = 0;
  return TryParseInteger(TrimmedView(field), value) ? value : 0;
}

}  // namespace

// ---- TResearchItem ----

TResearchItem::TResearchItem(TResearchList* list) : List(list) {
  // Definitions are numbered from 0, so -1 matches none of them until the caller or UnSerialize
  // sets a real UID.
  UID = -1;
  Kind = -1;
  Name = "RI";
}

std::string TResearchItem::Serialize() {
  // The default name is stored in the item itself, which is why this method is not const.
  if (Name.empty()) Name = "RI";
  std::string text;
  // The order is the one UnSerialize reads by index. An item with UID 5, kind 0 and progress 40,
  // known on turn 3, gives "5|0|Name|40|3|0|0|PH1|PH2|PH3|PH4". The name goes in encoded, as a
  // bare "|" would change the field count. The PH entries only hold places 7 to 10 and are ignored
  // on reading.
  for (const std::string& field :
       {IntToText(UID), IntToText(Kind), EncodeFieldText(Name), IntToText(Progress), IntToText(TurnKnown),
        IntToText(TurnMastered), std::string(Boost ? "1" : "0"), std::string("PH1"), std::string("PH2"),
        std::string("PH3")})
    text += field + "|";
  return text + "PH4";
}

bool TResearchItem::UnSerialize(std::string_view text) {
  const std::vector<std::string_view> fields = ExactFields(text, '|');
  // Checked before anything is assigned, so a refused text leaves the item as it was.
  if (static_cast<int32_t>(fields.size()) != ResearchItemFieldCount) {
    WriteLog({"TResearchItem.UnSerialize", "Unable to unserialize the Research item, string: ", std::string(text)},
             LogError);
    return false;
  }
  UID = ResearchFieldInt(fields[0]);
  Kind = ResearchFieldInt(fields[1]);
  Name = DecodeSaveText(fields[2]);
  // Taken as read, without a clamp; the progress methods bring it into range the next time they
  // change it.
  Progress = ResearchFieldInt(fields[3]);
  TurnKnown = ResearchFieldInt(fields[4]);
  TurnMastered = ResearchFieldInt(fields[5]);
  int32_t boost = 0;
  Boost = TryParseInteger(TrimmedView(fields[6]), boost) && boost == 1;
  return true;
}

TFaction* TResearchItem::GetFaction() const { return List ? List->Owner : nullptr; }

TGameSim* TResearchItem::GetGameSim(bool silent) const {
  TGameSim* sim = List ? List->GetGameSim(false) : nullptr;
  if (!sim && !silent) WriteLog({"TResearchItem.GetGameSim", "GameSim not found!"}, LogError);
  return sim;
}

// Looked up by UID on every call, never cached. An item without a list, faction or table gives
// nullptr, as does a UID the table lacks.
TResearchDef* TResearchItem::GetDef() const {
  const TFaction* faction = GetFaction();
  TResearchDefs* defs = faction ? research_links::ResearchDefsOf(faction->Sim) : nullptr;
  return defs ? defs->GetByUID(UID) : nullptr;
}

void TResearchItem::SetProgress(int32_t value) { Progress = std::clamp(value, 0, ResearchMastered); }

void TResearchItem::AddProgress(int32_t delta) {
  // Summed in 64 bits: a huge bonus or a damaged progress must not wrap.
  const int64_t sum = static_cast<int64_t>(Progress) + delta;
  // The clamp comes before the narrowing cast: 95 plus 20 gives 100, and 5 minus 20 gives 0.
  Progress = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, ResearchMastered));
}

// Takes the new total, not a step to add. With MinPerc 10 and MaxPerc 60, progress 50 and a
// newValue of 75 end at 60, while a newValue of 4 ends at 10.
void TResearchItem::AddProgressCapped(int32_t newValue) {
  const TResearchDef* def = GetDef();
  if (!def) {
    SetProgress(newValue);
    return;
  }
  // Progress already at or above the cap is kept and newValue ignored: 70 stays 70 under a cap of
  // 60.
  if (Progress < def->MaxPerc) Progress = std::min(newValue, def->MaxPerc);
  Progress = std::max(Progress, def->MinPerc);
  // The definition's own limits may exceed 100, so the scale's end is applied last.
  Progress = std::min(Progress, ResearchMastered);
}

void TResearchItem::ApplyEffects(bool runScripts) {
  // Tells the log how far the work got: 10 for the lookups and modifiers, 20 for the script part.
  int32_t step = 10;
  try {
    TFaction* faction = GetFaction();
    const TResearchDef* def = GetDef();
    if (!faction || !def) return;
    if (def->FacModAdd.Count() > 0 || def->FacModRem.Count() > 0) {
      // Modifiers are applied and recalculated before the event starts, and also when runScripts
      // is false.
      faction->ApplyResearchModifiers(def->FacModAdd, def->FacModRem, Name);
      faction->CalcFactionModifiers();
    }
    TGameSim* sim = GetGameSim(false);
    step = 20;
    if (!runScripts || def->Triggers.empty()) return;
    // Both tags stand for the faction in the event's lines.
    const std::vector<std::string> tags{"*FacTag*", "XXX"};
    // Used twice because values and tags run in parallel, one value per tag.
    const std::string tag = faction->GetFactionTag();
    const std::vector<std::string> values{tag, tag};
    TScriptEngine engine(sim);
    engine.SelFaction = faction;
    // Declared after the engine so that it is destroyed first, while its reference is still valid.
    TriggeredScriptMode mode(engine);
    engine.TriggerEvent(def->TemplateFile, def->Triggers, ResearchScriptReportName(tag, Name), values, tags);
  } catch (const std::exception& error) {
    WriteLog({"TResearchItem.ApplyEffects", "Exception caught:", error.what(), "DebugStep:", step}, LogError);
  } catch (...) {
    WriteLog({"TResearchItem.ApplyEffects", "Exception caught:", "unknown exception", "DebugStep:", step}, LogError);
  }
}

// Describes only the modifier groups gained; those in FacModRem are left out. UIDs without a group
// are skipped.
std::string TResearchItem::GetEffectsText() const {
  const TResearchDef* def = GetDef();
  const TFaction* faction = GetFaction();
  const TFactionMods* mods = faction ? research_links::FactionModsOf(faction->Sim) : nullptr;
  if (!def || !mods) return {};
  std::string text;
  for (int32_t i = 0; i < def->FacModAdd.Count(); ++i)
    if (const TFactionMod* group = mods->Get(def->FacModAdd.Get(i)))
      text += group->GetEffectText(research_links::MerchandisesOf(faction->Sim));
  return text;
}

// ---- TResearchList ----

TResearchList::TResearchList(TFaction* owner) : Owner(owner) {}

// Takes ownership and points the item at this list, through which it finds its faction and
// definition. Duplicate UIDs are not checked.
void TResearchList::Add(std::unique_ptr<TResearchItem> item) {
  if (!item) return;
  item->List = this;
  items_.push_back(std::move(item));
}

// The list keeps ownership. The pointer survives later additions, since the items are held by
// pointer, but not the item's removal.
TResearchItem* TResearchList::AddNew() {
  items_.push_back(std::make_unique<TResearchItem>(this));
  return items_.back().get();
}

TResearchItem* TResearchList::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    WriteLog({"TResearchList.Get", "Research Index out of range (Index/MaxIndex):", index, Count() - 1}, LogError);
    return nullptr;
  }
  return items_[static_cast<size_t>(index)].get();
}

// With duplicate UIDs the earliest added item wins.
TResearchItem* TResearchList::GetByDefUID(int32_t defUID) const {
  for (const auto& item : items_)
    if (item->UID == defUID) return item.get();
  return nullptr;
}

bool TResearchList::IsMastered(int32_t defUID) const {
  const TResearchItem* item = GetByDefUID(defUID);
  return item && item->IsMastered();
}

// Matches by address, not UID. On true the item has been destroyed, so the caller's pointer must
// not be used again.
bool TResearchList::Remove(const TResearchItem* item) {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [item](const auto& owned) { return owned.get() == item; });
  if (found == items_.end()) return false;
  items_.erase(found);
  return true;
}

std::string TResearchList::Serialize() {
  std::string text;
  for (const auto& item : items_) text += item->Serialize() + "&";
  return text;
}

bool TResearchList::UnSerialize(std::string_view text) {
  // Existing items are dropped first, so even a failed load does not keep them.
  Clear();
  bool whole = true;
  for (std::string_view field : ExactFields(text, '&')) {
    // A blank field (a list text ending in a blank, say) holds no item.
    if (TrimmedView(field).empty()) continue;
    auto item = std::make_unique<TResearchItem>(this);
    if (!item->UnSerialize(field)) {
      WriteLog({"TResearchList.UnSerialize", "Unable to unserialize the Research item, string: ", std::string(text)},
               LogError);
      // One bad item does not end the load: with the second of three broken, two are kept and the
      // result is false.
      whole = false;
      continue;
    }
    // A mastered item has no progress left to boost, so a saved boost is dropped.
    if (item->IsMastered()) item->Boost = false;
    items_.push_back(std::move(item));
  }
  return whole;
}

TGameSim* TResearchList::GetGameSim(bool silent) const {
  TGameSim* sim = Owner ? Owner->Sim : nullptr;
  if (!sim && !silent) WriteLog({"TResearchList.GetGameSim", "GameSim not found!"}, LogError);
  return sim;
}

// ---- TResearch ----

void TResearch::Trace(std::initializer_list<LogValue> values, int level) {
  if (!Verbosity_Tech) return;
  WriteLog(values, level, ChannelHost);
}

std::string ResearchScriptReportName(const std::string& factionTag, const std::string& itemName) {
  // The tag and the name come from data and saves: whatever they hold, the
  // report stays one file of the report folder. The "_" between them keeps
  // the file name from ever being empty.
  return ResSctReportBase + "\\" + SanitizeFileName(factionTag + "_" + itemName);
}

}  // namespace tolk
