// The computer opponent's stack agendas: the agenda record, the list operations the phases call, the weighted
// draw and the text form kept in the stack's save block.
#include "ai/ai_agendas.h"

#include <array>
#include <limits>
#include <utility>

#include "ai/ai_agenda_defs.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A record holds 11 leading numbers, one fixed word, 5 more numbers and 10 fillers: 11 + 1 + 5 +
// 10 = 27. TAIAgenda::UnSerialize compares against this count, so it must change together with
// TAIAgenda::Serialize.
constexpr int32_t AgendaTextFieldCount = 27;
constexpr char AgendaFieldSeparator = '|';
constexpr char AgendaListSeparator = '&';

// Display texts by kind; the empty entries are the values without a kind.
constexpr std::array<const char*, AgendaKindCount> AgendaKindTexts = {
    "no goal",           "Attack",         "Defend",           "Resupply",          "Transport",
    "Naval Superiority", "Intercept (Master)", nullptr,        "Merge (slave)",     "Recover",
    nullptr,             "Landing",        "Reserve Arty",     "Reserve Supply",    "Gather to GHQ",
    "All Goal, invalid!", "Garrison",      "Keep Position",    "Break Siege",       "Wait for help",
    "Assault structure", "Naval Docking",  "Naval Calling",    "Recon&Raid",        "Build Depot",
    "Wait for embarkment", "Naval Blockade", "Synchronize",    "Patrol Convoy Box", "Patrol Blockade Box",
    "Convoy Transport",  "Hunt Convoy Fleet", "Blockade Box Run", "Repair Railroad", "Prep. Amphibious",
    "Amphib. Operation", "Concentrate"};

// The fields between separators, empty ones included.
std::vector<std::string_view> SplitAgendaFields(std::string_view text, char separator) {
  // The views point into the caller's text, which must outlive them. "a||b" gives "a", "" and "b";
  // a text without a separator, even an empty one, gives a single field.
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

int32_t AgendaFieldValue(std::string_view field) { return StrToIntSafe(field, true, 0); }

}  // namespace

void ResetAIADesc(TAIADesc& desc) { desc = TAIADesc{}; }

const char* AgendaKindName(int32_t kind) {
  if (kind < 0 || kind >= AgendaKindCount) return "Unknown objective";
  const char* text = AgendaKindTexts[static_cast<size_t>(kind)];
  // Kinds 7 and 10 lie within the range but have a null entry, so they get the same fallback as a
  // kind outside it.
  return text ? text : "Unknown objective";
}

TAIAgenda::TAIAgenda(int32_t ownerGroupUID) {
  // An owner of -1 is logged under FullDebug and nothing more; the agenda is still built with that
  // owner.
  if (ownerGroupUID == -1 && FullDebug)
    WriteLog({"TAIAgenda.Create", "Unknown owner group for agenda"}, LogError);
  Reset(ownerGroupUID, -1);
}

void TAIAgenda::Reset(int32_t ownerGroupUID, int32_t spare) {
  // The default description replaces the owner as well, so the owner has to be set after this
  // step.
  static_cast<TAIADesc&>(*this) = TAIADesc{};
  OwnerGroupUID = ownerGroupUID;
  Spare = spare;
}

void TAIAgenda::Assign(const TAIAgenda& source) { AssignDesc(source); }

// The owner is part of the description, so it is copied along with the goal data.
void TAIAgenda::AssignDesc(const TAIADesc& desc) { static_cast<TAIADesc&>(*this) = desc; }

// The weight is BaseValue * Fitness * Lock / 100, with the fraction cut towards zero. Base 200,
// fitness 50 and lock 1 give 100, while 9, 10 and 1 give 90 / 100 = 0. A zero in one of the
// factors makes the whole value 0.
int32_t TAIAgenda::GetGoalValue() const {
  // Three 32-bit factors can reach 2^93, past even 64 bits: the product is taken in 128 bits, and a goal beyond
  // the 32-bit range counts as the largest value of its sign, so that a huge base value never wraps into a
  // negative weight.
  const __int128 product = static_cast<__int128>(BaseValue) * Fitness * Lock / 100;
  if (product > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (product < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(product);
}

std::string TAIAgenda::Describe() const {
  std::string text = std::string("Agenda: ") + AgendaKindName(Kind) + ", Value: " + std::to_string(GetGoalValue());
  if (TargetRegionUID != -1) {
    // The region table may be absent or lack this region; the text then shows the number without a
    // name.
    const TRegionDef* def = RegionDefs ? RegionDefs->Get(TargetRegionUID) : nullptr;
    text += ", Region: " + std::to_string(TargetRegionUID) + " " + (def ? def->Name : std::string());
  }
  return text;
}

std::string TAIAgenda::Serialize() const {
  // The order of these values is the save format. TAIAgenda::UnSerialize reads them back by
  // position, so a value moved here must move there too.
  const std::array<int32_t, 11> head = {OwnerGroupUID, Spare,   Kind,      BaseValue,        TargetRegionUID,
                                        Fitness,       Lock,    StartTurn, EndTurn,          TargetFactionUID,
                                        TargetUnitUID};
  const std::array<int32_t, 5> tail = {MasterGroupUID, Posture, Order1, Order2, Order3};
  std::string text;
  for (int32_t value : head) text += std::to_string(value) + AgendaFieldSeparator;
  // This fixed word holds the twelfth position, which the reader skips; dropping it would shift
  // the values behind it and change the field count.
  text += "DEPREC";
  for (int32_t value : tail) text += AgendaFieldSeparator + std::to_string(value);
  // The separator is made a string first because adding a char to a literal would be pointer
  // arithmetic rather than joining text.
  for (int i = 0; i < 10; ++i) text += std::string(1, AgendaFieldSeparator) + "PH" + std::to_string(i);
  return text;
}

void TAIAgenda::UnSerialize(std::string_view text) {
  Reset(-1, -1);
  const std::vector<std::string_view> fields = SplitAgendaFields(text, AgendaFieldSeparator);
  // A record with a different number of fields is not read in part: the agenda keeps the defaults
  // set by Reset above.
  if (fields.size() != AgendaTextFieldCount) return;
  // Field 1 (the owner) is set by the list, field 12 and fields 18 on carry nothing.
  int32_t* const head[] = {&Spare,   &Kind,    &BaseValue,        &TargetRegionUID, &Fitness,
                           &Lock,    &StartTurn, &EndTurn,        &TargetFactionUID, &TargetUnitUID};
  for (size_t i = 0; i < std::size(head); ++i) *head[i] = AgendaFieldValue(fields[1 + i]);
  int32_t* const tail[] = {&MasterGroupUID, &Posture, &Order1, &Order2, &Order3};
  // Index 11 is the fixed word, so the second group starts at index 12 and ends at 16.
  for (size_t i = 0; i < std::size(tail); ++i) *tail[i] = AgendaFieldValue(fields[12 + i]);
}

// The list keeps ownership; the returned pointer is good until that agenda is removed.
TAIAgenda* TAIAgendas::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    WriteLog({"TAIAgendas.Get", "List index out of bounds", index, "Count", Count()}, LogError);
    return nullptr;
  }
  return items_[static_cast<size_t>(index)].get();
}

TAIAgenda* TAIAgendas::Add(std::unique_ptr<TAIAgenda> agenda) {
  if (!agenda) return nullptr;
  items_.push_back(std::move(agenda));
  // The list holds pointers to separate heap objects, so this address stays valid when the vector
  // grows or earlier entries are erased.
  return items_.back().get();
}

TAIAgenda* TAIAgendas::AddFromDesc(const TAIADesc& desc) {
  auto agenda = std::make_unique<TAIAgenda>(desc.OwnerGroupUID);
  agenda->AssignDesc(desc);
  return Add(std::move(agenda));
}

void TAIAgendas::Delete(int32_t index) {
  if (index < 0 || index >= Count()) {
    WriteLog({"TAIAgendas.Delete", "List index out of bounds", index, "Count", Count()}, LogError);
    return;
  }
  // Erasing frees the agenda and moves the later ones down by one index.
  items_.erase(items_.begin() + index);
}

bool TAIAgendas::ClearOutdated(TGroup& group, int32_t turn) {
  TGameSim* sim = GameSim();
  const TAgendaDefs* defs = sim ? sim->AgendaDefs.get() : nullptr;
  TFaction* faction = group.GetFaction();
  bool removed = false;
  // Running from last to first lets an entry be erased without skipping its neighbour, since the
  // entries that shift were already checked.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TAIAgenda& agenda = *items_[static_cast<size_t>(i)];
    const TAgendaDef* def = defs ? defs->Get(agenda.Kind) : nullptr;
    TRegion* region = agenda.TargetRegionUID != -1 && faction && faction->Regions
                          ? faction->Regions->Fetch(agenda.TargetRegionUID, true)
                          : nullptr;
    // The end turn itself still counts: on turn 10 an agenda with EndTurn 9 goes and one with
    // EndTurn 10 stays.
    bool outdated = agenda.EndTurn < turn;
    // The arrival and siege rules need both a region and a kind definition; without either, an
    // agenda can expire by its end turn alone.
    if (!outdated && region && def)
      outdated = (agenda.TargetRegionUID == group.StartSubSpace && def->ClearOnArrival) ||
                 (def->ClearIfHostile && region->IsBesieged());
    if (!outdated) continue;
    items_.erase(items_.begin() + i);
    removed = true;
  }
  return removed;
}

TAIAgenda* TAIAgendas::PickRandom() {
  if (items_.empty()) return nullptr;
  // A lone agenda is returned without a draw, whatever its value.
  if (items_.size() == 1) return items_.front().get();
  int64_t largest = std::numeric_limits<int64_t>::min();
  std::vector<int64_t> values;
  values.reserve(items_.size());
  for (const auto& agenda : items_) {
    values.push_back(agenda->GetGoalValue());
    largest = std::max(largest, values.back());
  }
  // A largest value of 0 or below counts as 1: dividing by a negative largest would reverse the signs and give
  // the worst agenda the most tickets, so a list of negative values only gives each agenda its one ticket.
  if (largest <= 0) largest = 1;
  TRandomBag bag;
  for (size_t i = 0; i < values.size(); ++i) {
    // Tickets are scaled so that the best agenda gets 100 when its value is positive. Values 200,
    // 50 and -10 give 100, 25 and 1. The floor of 1 keeps weak agendas in the draw, and 64-bit
    // arithmetic keeps the multiplication by 100 from overflowing.
    const int64_t tickets = std::max<int64_t>(1, values[i] * 100 / largest);
    bag.Add(static_cast<int32_t>(i), false, static_cast<double>(tickets));
  }
  const int32_t picked = bag.Pick();
  return picked == TRandomBag::Empty ? nullptr : items_[static_cast<size_t>(picked)].get();
}

TAIAgenda* TAIAgendas::GetBest(int32_t kind) const {
  TAIAgenda* best = nullptr;
  // Starting at -1 lets an agenda worth 0 win but not a negative one. On a tie the earlier agenda
  // stays, and kind -1 accepts every kind.
  int32_t bestValue = -1;
  for (const auto& agenda : items_) {
    if (kind != -1 && agenda->Kind != kind) continue;
    const int32_t value = agenda->GetGoalValue();
    if (value > bestValue) {
      best = agenda.get();
      bestValue = value;
    }
  }
  return best;
}

TAIAgenda* TAIAgendas::GetBestOfKinds(const TAgendaKindSet& kinds) const {
  TAIAgenda* best = nullptr;
  // Unlike GetBest, this starts at 0, so an agenda must be worth more than 0 to be returned;
  // otherwise the result is null.
  int32_t bestValue = 0;
  for (const auto& agenda : items_) {
    if (!kinds.Contains(agenda->Kind)) continue;
    const int32_t value = agenda->GetGoalValue();
    if (value > bestValue) {
      best = agenda.get();
      bestValue = value;
    }
  }
  return best;
}

bool TAIAgendas::HasKinds(const TAgendaKindSet& kinds) const {
  for (const auto& agenda : items_)
    if (kinds.Contains(agenda->Kind)) return true;
  return false;
}

void TAIAgendas::ListKinds(const TAgendaKindSet& kinds, std::vector<TAIAgenda*>& list) const {
  // The caller's previous contents are dropped. The list receives plain pointers, which dangle
  // once the agendas are deleted.
  list.clear();
  for (const auto& agenda : items_)
    if (kinds.Contains(agenda->Kind)) list.push_back(agenda.get());
}

void TAIAgendas::DeleteKinds(const TAgendaKindSet& kinds) {
  std::erase_if(items_, [&](const std::unique_ptr<TAIAgenda>& agenda) { return kinds.Contains(agenda->Kind); });
}

void TAIAgendas::KeepOnlyKinds(const TAgendaKindSet& kinds, bool bestOnly) {
  std::erase_if(items_, [&](const std::unique_ptr<TAIAgenda>& agenda) { return !kinds.Contains(agenda->Kind); });
  if (!bestOnly || items_.size() <= 1) return;
  // From last to first, each against the best of its kind among those still in the list.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TAIAgenda* agenda = items_[static_cast<size_t>(i)].get();
    // Of equal values the earliest survives, as GetBest prefers it: values 5, 8, 8 of one kind
    // leave the first 8. GetBest does not return an agenda worth less than 0, so those are removed
    // here as well.
    if (GetBest(agenda->Kind) != agenda) items_.erase(items_.begin() + i);
  }
}

int32_t TAIAgendas::GetMaxLock() const {
  // An empty list, or one whose locks are all negative, gives 0.
  int32_t highest = 0;
  for (const auto& agenda : items_) highest = std::max(highest, agenda->Lock);
  return highest;
}

int32_t TAIAgendas::CountLockAtLeast(int32_t value) const {
  int32_t count = 0;
  for (const auto& agenda : items_)
    if (agenda->Lock >= value) ++count;
  return count;
}

std::string TAIAgendas::Serialize() const {
  std::string text;
  // A separator follows the last agenda too, leaving an empty final field that the reader skips.
  for (const auto& agenda : items_) text += agenda->Serialize() + AgendaListSeparator;
  return text;
}

void TAIAgendas::UnSerialize(int32_t ownerGroupUID, std::string_view text) {
  Clear();
  for (std::string_view field : SplitAgendaFields(text, AgendaListSeparator)) {
    // A run of separators counts as one.
    if (field.empty()) continue;
    auto agenda = std::make_unique<TAIAgenda>(ownerGroupUID);
    agenda->UnSerialize(field);
    // Reading a record resets its owner to -1, so the owner is set again afterwards; the one
    // stored in the text is ignored.
    agenda->OwnerGroupUID = ownerGroupUID;
    Add(std::move(agenda));
  }
}

void TAIAgendas::CopyFrom(const TAIAgendas& source) {
  // Without this check, copying a list onto itself would clear the source before it is read.
  if (&source == this) return;
  Clear();
  for (const auto& from : source.items_) {
    auto agenda = std::make_unique<TAIAgenda>(from->OwnerGroupUID);
    // The copies are separate objects that keep the owner of the source agendas, so a list copied
    // for another group still names the old one.
    agenda->Assign(*from);
    Add(std::move(agenda));
  }
}

}  // namespace tolk
