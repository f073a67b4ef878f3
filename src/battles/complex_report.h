// The complex report of an air battle: a record of integers, texts and parsed plane lists, and its "#CoRe#" text form.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyed_lists.h"

namespace tolk {

class TSubUnit;

// One plane of a report list.
struct TCRSUInfo {
  int32_t ModelUID = 0;
  std::string Name;
  int32_t ExpLevel = 0;
  int32_t Hits = 0;
  int32_t Cohesion = 0;
  int32_t LeaderRank = 0;
  int32_t FacDefIndex = 0;
};

// One leader of a report list.
struct TCRLdrInfo {
  int32_t Value = 0;
  std::string Text1, Text2;
  std::array<int32_t, 7> Values{};
};

class TComplexReport {
 public:
  static constexpr int32_t IntsCount = 32, Ints2Count = 64, TextsCount = 32, Texts2Count = 64;
  // The text slots of the parsed lists.
  static constexpr int32_t LeadersASlot = 0, LeadersBSlot = 1, FirstPlaneSlot = 2, PlaneListCount = 6,
                           CombatEventsSlot = 15;

  // The record as text, each empty text written "NULL"; the record itself is
  // left as it is.
  std::string ToText() const;
  // Reads a text written by ToText; the lists are rebuilt from the list
  // slots. A text cut short or damaged leaves the slots it does not reach at
  // their values of a new record and never fails.
  void FromText(std::string_view text);

  // Append the plane's record to the start (slots 2, 3), after-combat (4, 5)
  // or fly-on (6, 7) list pair: the first of the pair when the plane is on
  // the report faction's side.
  void AddStartPlane(TSubUnit& plane, bool ownSide);
  void AddAfterCombatPlane(TSubUnit& plane, bool ownSide);
  void AddFlyOnPlane(TSubUnit& plane, bool ownSide);

  std::array<int32_t, IntsCount> Ints{};
  std::array<int32_t, Ints2Count> Ints2{};
  std::array<std::string, TextsCount> Texts;
  std::array<std::string, Texts2Count> Texts2;
  // Filled only by FromText.
  std::vector<TCRLdrInfo> LeadersA, LeadersB;
  std::array<std::vector<TCRSUInfo>, PlaneListCount> Planes;
  TMixedDoubleList CombatEvents;

 private:
  void AddPlane(TSubUnit& plane, int32_t slot);
  void ParseLists();
};

// A plane's record as a list text holds it (without the "#SU#" that follows).
std::string ComplexReportPlaneRecord(const TCRSUInfo& info);

}  // namespace tolk
