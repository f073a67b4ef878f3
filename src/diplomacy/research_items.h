// A faction's research: the items it knows with their progress, their text form in the faction block, and the effects of mastering one.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/uid_objects.h"

namespace tolk {

class TFaction;
class TGameSim;
class TResearchDef;
class TResearchList;

// One research a faction knows. UID is the research definition's UID (not a
// game UID), Kind and Name the definition's.
class TResearchItem : public TUIDObject {
 public:
  explicit TResearchItem(TResearchList* list);

  // The item's eleven fields, each but the last followed by "|": UID, Kind,
  // Name, Progress, TurnKnown, TurnMastered, Boost, then "PH1" .. "PH4". An
  // empty name is first set to "RI". The name is escaped, so that a name
  // holding a separator neither shifts the later fields nor splits the list.
  std::string Serialize();
  // Reads the text form; false (with an error line) and the item unchanged
  // unless the text has exactly eleven fields. The progress is taken as written.
  bool UnSerialize(std::string_view text);

  // The item's definition in the research table of the owning faction's
  // game; nothing when the table does not hold its UID (a game saved under
  // other definitions, or played without research).
  TResearchDef* GetDef() const;
  bool IsMastered() const { return Progress == 100; }
  // Progress := value, kept within 0 .. 100.
  void SetProgress(int32_t value);
  // Progress := Progress + delta, kept within 0 .. 100.
  void AddProgress(int32_t delta);
  // The turn's gain: below the definition's MaxPerc the progress becomes
  // min(newValue, MaxPerc), else it stays; then at least MinPerc and at
  // most 100. Without a definition only the 0 .. 100 bounds hold.
  void AddProgressCapped(int32_t newValue);
  // A mastered item's effects on the owning faction: its modifier groups,
  // and with runScripts its triggered event. Never throws.
  void ApplyEffects(bool runScripts);
  // The descriptions of the definition's FacModAdd groups, joined.
  std::string GetEffectsText() const;
  // The game root through the owning list; unless silent, a miss is a line.
  TGameSim* GetGameSim(bool silent) const;
  // The faction that owns the list; nullptr for none.
  TFaction* GetFaction() const;

  int32_t Progress = 0;  // 0 .. 100; 100: mastered
  int32_t TurnKnown = -1;
  int32_t TurnMastered = -1;
  bool Boost = false;  // the player asks for the paid boost
  TResearchList* List = nullptr;  // the owning list; not owned
};

// A faction's research items, in the order they became known; owns them.
class TResearchList {
 public:
  explicit TResearchList(TFaction* owner);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Add(std::unique_ptr<TResearchItem> item);
  // A new item (UID -1, Kind -1, Name "RI", progress 0) appended.
  TResearchItem* AddNew();
  // The item at index. Outside the list: nothing, with an error line.
  TResearchItem* Get(int32_t index) const;
  // The first item of that definition; nullptr when none.
  TResearchItem* GetByDefUID(int32_t defUID) const;
  // An item of that definition exists, whatever its progress.
  bool IsKnown(int32_t defUID) const { return GetByDefUID(defUID) != nullptr; }
  bool IsMastered(int32_t defUID) const;
  // Frees the item (the pointer is invalid afterwards); false when it is not in the list.
  bool Remove(const TResearchItem* item);
  void Clear() { items_.clear(); }

  // Each item's text followed by "&"; empty for an empty list.
  std::string Serialize();
  // Rebuilds the list from its text form. An item that cannot be read is
  // left out with an error line and the others are kept: one damaged item
  // must not cost the faction all its research. False when one was left out.
  bool UnSerialize(std::string_view text);
  // The game root of the owning faction; unless silent, a miss is a line.
  TGameSim* GetGameSim(bool silent) const;

  TFaction* Owner = nullptr;  // not owned
  std::string Caption = "Factional Research Items";

 private:
  std::vector<std::unique_ptr<TResearchItem>> items_;
};

// The research trace: one line on the host log at the level given, written
// only while Verbosity_Tech is on.
class TResearch {
 public:
  static void Trace(std::initializer_list<LogValue> values, int level = LogReporting);
};

// The report file of the event a mastered research triggers: the research
// report folder, then the faction tag and the item's name made one safe
// file name, whatever they hold.
std::string ResearchScriptReportName(const std::string& factionTag, const std::string& itemName);

}  // namespace tolk
