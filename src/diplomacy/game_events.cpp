// Turn messages: the message and its construction record, the {Event} block, and the faction's list of messages.
#include "diplomacy/game_events.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "map/region_table.h"

namespace tolk {

namespace {

constexpr int32_t EventBlockLines = 35;
// The number of value lines of the block, as its count error reports it.
constexpr int32_t EventValueLines = 33;

// The integers in the order of the block's lines 2 to 16.
std::array<int32_t*, 15> GameEventsIntFields(TGameEvent& e) {
  return {&e.UID,    &e.SubType, &e.EventType, &e.RegionUID,  &e.Value5,     &e.OwnerUID, &e.OtherFactionUID, &e.Turn,
          &e.Value4, &e.Value1,  &e.Value2,    &e.Importance, &e.SoundIndex, &e.Value3,   &e.Spare};
}

// The texts in the order of the block's lines 17 to 34.
std::array<std::string*, 18> GameEventsTextFields(TGameEvent& e) {
  return {&e.Title,      &e.Text,       &e.Name1,      &e.Name2,     &e.Name3,     &e.SpareText1,
          &e.SpareText2, &e.SpareText3, &e.Param1,     &e.Param2,    &e.Param3,    &e.Param4,
          &e.Attachment, &e.SpareText4, &e.SpareText5, &e.SpareText6, &e.SpareText7, &e.SpareText8};
}

}  // namespace

void InitGameEventStruc(TGameEventStruc& record) { record = TGameEventStruc{}; }

TGameEvent::TGameEvent(const TGameEventStruc& r)
    : UID(r.UID),
      SubType(r.SubType),
      EventType(r.EventType),
      RegionUID(r.RegionUID),
      Value5(r.Value5),
      OwnerUID(r.OwnerUID),
      OtherFactionUID(r.OtherFactionUID),
      Turn(r.Turn),
      Value4(r.Value4),
      Value1(r.Value1),
      Value2(r.Value2),
      Importance(r.Importance),
      SoundIndex(r.SoundIndex),
      Value3(r.Value3),
      Title(r.Title),
      Text(r.Text),
      Name1(r.Name1),
      Name2(r.Name2),
      Name3(r.Name3),
      SpareText1(r.SpareText1),
      SpareText2(r.SpareText2),
      SpareText3(r.SpareText3),
      Param1(r.Param1),
      Param2(r.Param2),
      Param3(r.Param3),
      Param4(r.Param4) {}

TGameEvent::TGameEvent(const BlockLines& lines) { UnSerialize(lines); }

bool TGameEvent::Serialize(TextLines& lines) const {
  TBlockWriter writer = TBlockWriter::Appending(lines);
  return Serialize(writer);
}

bool TGameEvent::Serialize(TBlockWriter& writer) const {
  // The lines of the numbers and texts are made together and added to a text
  // at once; the values are taken straight from the fields, in the order of
  // GameEventsIntFields and GameEventsTextFields (which the reader goes by).
  const std::array<int32_t, 15> numbers{UID,    SubType,    EventType,  RegionUID, Value5,
                                        OwnerUID, OtherFactionUID, Turn, Value4,   Value1,
                                        Value2, Importance, SoundIndex, Value3,    Spare};
  const std::array<std::string_view, 18> texts{Title,      Text,       Name1,      Name2,      Name3,      SpareText1,
                                               SpareText2, SpareText3, Param1,     Param2,     Param3,     Param4,
                                               Attachment, SpareText4, SpareText5, SpareText6, SpareText7, SpareText8};
  // An empty text is an empty line here, not "NULL"; a text that would be
  // taken for a tag or trimmed away is escaped like every block's texts.
  writer.Block("Event", numbers, texts, true);
  return true;
}

bool TGameEvent::UnSerialize(const BlockLines& lines) {
  try {
    const std::string name = IntToText(SubType) + " " + Title;
    const TBlockOwner owner{"TGameEvent.UnSerialize", "Game Event (UID, SubType, Title):", UID, name};
    if (lines.size() >= 2 && lines.size() != static_cast<size_t>(EventBlockLines)) {
      // One bad record is skipped by the faction reader, which goes on: an
      // error, not a line that would end the program.
      WriteLog({owner.method, owner.label, owner.uid, owner.name, "Wrong nb of records in container data", "found:",
                static_cast<int64_t>(lines.size()), "expected:", EventValueLines},
               LogError);
      return false;
    }
    if (!CheckBlockFrame(lines, "Event", owner)) return false;
    TBlockReader reader(lines);
    for (int32_t* field : GameEventsIntFields(*this)) *field = StrToIntSafe(reader.Line(), true, 0);
    for (std::string* text : GameEventsTextFields(*this)) *text = DecodeSaveText(reader.Line());
    MakeGameUID(UID);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TGameEvent.UnSerialize", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
}

int32_t TGameEvent::GetRenforcementList(std::vector<std::string>& items) const {
  items.clear();
  if (EventType != 28) {
    WriteLog({"TGameEvent.GetRenforcementList", "Event is not a renforcement event"}, LogError);
    return 0;
  }
  // Sized as the list routines count the fields, which is never fewer than
  // the items filled; the tail stays empty.
  const std::vector<std::string_view> entries = ExactFields(Param1, '\xA4');
  items.resize(static_cast<size_t>(FieldCount(Param1, '\xA4')) + static_cast<size_t>(FieldCount(Param1, '|')));
  size_t next = 0;
  int32_t units = 0;
  for (std::string_view entry : entries) {
    const std::vector<std::string_view> fields = ExactFields(entry, '|');
    if (fields.empty()) continue;
    items[next++] = IntToText(StrToIntSafe(fields[0], true, 0));
    for (size_t i = 1; i < fields.size(); ++i) {
      items[next] = std::string(fields[i]);
      units += CountChar(items[next], '&');
      ++next;
    }
  }
  return units;
}

namespace {

const TRegionDef* EventRegion(int32_t regionUID) {
  if (regionUID == -1 || !RegionDefs) return nullptr;
  return RegionDefs->Get(regionUID);
}

}  // namespace

int32_t TGameEvent::GetMapX() const {
  const TRegionDef* def = EventRegion(RegionUID);
  return def ? def->X : -1;
}

int32_t TGameEvent::GetMapY() const {
  const TRegionDef* def = EventRegion(RegionUID);
  return def ? def->Y : -1;
}

// ---- TGameEvents ----

TGameEvents::TGameEvents(int32_t ownerUID) : OwnerUID(ownerUID) {}

int32_t TGameEvents::AddEvent(std::unique_ptr<TGameEvent> event) {
  if (!event) return -1;
  items_.push_back(std::move(event));
  return Count() - 1;
}

TGameEvent* TGameEvents::GetEvent(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void TGameEvents::MoveLastEventTo(int32_t index) {
  if (items_.empty()) return;
  std::unique_ptr<TGameEvent> last = std::move(items_.back());
  items_.pop_back();
  const int32_t position = std::min(index, Count() - 1);
  if (position < 0)
    items_.push_back(std::move(last));
  else
    items_.insert(items_.begin() + position, std::move(last));
}

}  // namespace tolk
