// Generic text messages: one faction's, every faction's, and every faction's but two.
#include "diplomacy/game_events.h"
#include "factions/factions.h"

namespace tolk {

namespace {

// Builds text messages and files them in factions' event lists. AddTextEvent fills a record and
// adds it as an event to the list it is called on, while AddTextEventToOthers walks the game's
// factions and calls it on the list of each one not exempted. AddTextEventToAll is the same walk
// with nobody exempted.
constexpr int32_t FirstTextKind = 191;
constexpr int32_t LastCategory = 7;

}  // namespace

TGameEvent* TGameEvents::AddTextEvent(const std::string& title, int32_t regionUID, int32_t category,
                                      const std::string& param1, const std::string& param2, const std::string& param3,
                                      const std::string& param4) {
  TGameEventStruc record;
  InitGameEventStruc(record);
  record.UID = -1;
  record.OwnerUID = OwnerUID;
  // The message carries its own title key and texts.
  record.SubType = 1;
  // Categories 1 to 7 give kinds 192 to 198; anything else, such as 0 or 9, falls back to 191, so
  // the kind stays within 191..198.
  record.EventType = FirstTextKind + (category >= 1 && category <= LastCategory ? category : 0);
  record.Title = title;
  record.RegionUID = regionUID;
  record.Param1 = param1;
  record.Param2 = param2;
  record.Param3 = param3;
  record.Param4 = param4;
  record.Importance = 1;
  auto event = std::make_unique<TGameEvent>(record);
  event->Attachment = title;
  // Taken before the move, which leaves event empty.
  TGameEvent* added = event.get();
  AddEvent(std::move(event));
  return added;
}

void TGameEvents::AddTextEventToAll(const std::string& title, int32_t regionUID, int32_t category,
                                    const std::string& param1, const std::string& param2, const std::string& param3,
                                    const std::string& param4) {
  // -1 exempts nobody, since the exemption test needs a UID of at least 0.
  AddTextEventToOthers(title, regionUID, category, -1, -1, param1, param2, param3, param4, false);
}

void TGameEvents::AddTextEventToOthers(const std::string& title, int32_t regionUID, int32_t category,
                                       int32_t exceptAUID, int32_t exceptBUID, const std::string& param1,
                                       const std::string& param2, const std::string& param3, const std::string& param4,
                                       bool first) {
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    // A faction without an event list is passed over; a negative exempt UID switches that
    // exemption off.
    if (!faction->Events || (exceptAUID >= 0 && faction->UID == exceptAUID) ||
        (exceptBUID >= 0 && faction->UID == exceptBUID))
      continue;
    faction->Events->AddTextEvent(title, regionUID, category, param1, param2, param3, param4);
    if (first) faction->Events->MoveLastEventTo(0);
  }
}

}  // namespace tolk
