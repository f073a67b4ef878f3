// The calls the command rules of the forces make into the factions and the game.
#include "forces/command_links.h"
#include "ai/ai_agendas.h"

#include <algorithm>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "diplomacy/game_events.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "map/faction_links.h"

namespace tolk {

// Gives the command rules plain functions over factions, stacks, units and regions, so that they
// need only forward declarations of those types. Many pass straight through to one member. The
// others do work of their own: they take a command's upkeep, unpack message texts into typed
// events, search for a headquarters or copy agendas. Where the game root, the event list or the
// region commons is absent, the functions that need it answer with false, nothing posted, zero or
// an empty list.
int32_t FactionFreeHQSlots(const TFaction& faction, int32_t level) { return faction.GetFreeHQSlots(level); }

// Kind 0 asks with false and any other number with true, so an unknown kind counts as attachments.
int32_t FactionFreeCommandSlots(const TFaction& faction, int32_t kind) { return faction.GetFreeCommandSlots(kind != 0); }

int32_t FactionLevelFactor(const TFaction& faction) { return faction.GetLevelFactor(); }

std::vector<TGroup*> FactionStacks(const TFaction& faction) { return faction.Groups(); }

}  // namespace tolk

namespace tolk {

std::string FactionNationList(const TFaction& faction) {
  const TFactionDef* def = faction.GetFactionDef();
  // A faction without a definition gives an empty list, in which no nation tag can be found.
  return def ? def->NativeTag : std::string();
}

}  // namespace tolk

namespace tolk {

bool GameIsTutorial() { return GameSim() && GameSim()->IsTutorial; }

bool FactionPayFormedCommand(TFaction& faction, int32_t money, int32_t warSupply, int32_t conscripts) {
  const int32_t heldMoney = faction.GetMoney();
  const int32_t heldWarSupply = faction.GetWSU();
  const int32_t heldConscripts = faction.GetConscripts();
  // All three amounts are compared before the first is taken, so a refusal leaves the whole stock
  // as it was.
  if (heldMoney < money || heldWarSupply < warSupply || heldConscripts < conscripts) return false;
  // Each amount is at most what is held: the differences stay in range
  // unless an upkeep is negative, and then they stop at the range's end.
  const auto less = [](int32_t held, int32_t spent) {
    // The difference is formed in 64 bits, since 32 could overflow on a negative upkeep: 5 held
    // less -2147483647 is 2147483652, which is cut to 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(held) - spent, INT32_MIN, INT32_MAX));
  };
  faction.SetMoney(less(heldMoney, money));
  faction.SetWSU(less(heldWarSupply, warSupply));
  faction.SetConscripts(less(heldConscripts, conscripts));
  return true;
}

namespace {

// Cuts the leading numbers off a message text; the rest is the name.
std::string CommandLinksLeadingNumbers(const std::string& text, size_t count, std::vector<int32_t>& numbers) {
  // With count 2, "3|12|Guard" puts 3 and 12 in numbers and returns "Guard". When a bar is
  // missing, the rest of the text is read as the number and at stops at the text's end, so later
  // fields and the name come out empty. One entry is pushed per round whatever the text holds,
  // which is why callers may index up to count - 1 unchecked.
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t bar = text.find('|', at);
    const size_t end = bar == std::string::npos ? text.size() : bar;
    numbers.push_back(StrToIntSafe(std::string_view(text).substr(at, end - at), true, 0));
    at = bar == std::string::npos ? text.size() : bar + 1;
  }
  return text.substr(at);
}

}  // namespace

void FactionTurnMessage(TFaction& faction, int32_t type, const std::string& text, int32_t regionUID) {
  // Without an event list the message is dropped before its type is looked at, so an unknown type
  // is not logged either.
  if (!faction.Events) return;
  TGameEvents& events = *faction.Events;
  std::vector<int32_t> n;
  switch (type) {
    case 124:
      return events.MakeCombiUnfinishedEvent(text, regionUID);
    case 169:
    case 170:
    case 171:
      // The two flags tell the three types apart: 171 sets the first, 170 the second, 169 neither.
      return events.MakeAbortPosEvent(text, regionUID, type == 171, type == 170);
    case 87:
    case 89: {
      const std::string name = CommandLinksLeadingNumbers(text, 1, n);
      return events.MakeEvadeOwnEvent(name, regionUID, n[0], type == 89);
    }
    case 88:
    case 90: {
      const std::string name = CommandLinksLeadingNumbers(text, 1, n);
      return events.MakeEvadeOppEvent(name, regionUID, n[0], type == 90);
    }
    case 17: {
      const std::string name = CommandLinksLeadingNumbers(text, 2, n);
      // The numbers keep their order in the text: n[0] is the other faction's UID and n[1] the
      // day.
      return events.MakeJoiningFightEvent(regionUID, 0, name, n[0], n[1]);
    }
    case 19: {
      const std::string name = CommandLinksLeadingNumbers(text, 2, n);
      return events.MakeStartingFightEvent(regionUID, 0, name, n[0], n[1], 0);
    }
    default:
      WriteLog({"FactionTurnMessage", "No message of type", type}, LogError);
  }
}

}  // namespace tolk

namespace tolk {

TFactionDef* FactionDefinition(const TFaction& faction) { return faction.GetFactionDef(); }

std::string GameLeaderSymbol(bool landLeader, int32_t rank) {
  // Rank 4 of a land leader gives "symbol_general_4.png"; ranks 0, 1 and 6 all give number 1.
  const int32_t number = rank >= 2 && rank <= 5 ? rank : 1;
  return (landLeader ? "symbol_general_" : "symbol_admiral_") + std::to_string(number) + ".png";
}

// This is the faction's own list, not a copy: a caller that holds the reference across
// FactionRecalcFreeHQNames sees the rebuilt entries.
const TIntList& FactionFreeGHQEntries(const TFaction& faction) { return faction.FreeHQNames; }

bool FactionRecalcFreeHQNames(TFaction& faction) { return faction.CalcFreeHQNames(); }

TGroup* FactionFindNearestHQ(const TFaction& faction, int32_t regionUID, const std::string& nationTag,
                             bool reachableOnly) {
  TGroup* nearest = nullptr;
  int32_t best = 0;
  for (int32_t i = 0; i < faction.GroupCount(); ++i) {
    TGroup* stack = faction.GetGroup(i);
    if (!stack || !stack->IsHQStack() || stack->GetHQFreeSlots() == 0) continue;
    if (!rulCrossNationGHQ) {
      std::string tag;
      stack->GetHQNationTag(tag);
      // The match is by substring, so an empty nationTag accepts every headquarters. The
      // cross-nation setting skips the test altogether.
      if (tag.find(nationTag) == std::string::npos) continue;
    }
    // Without a region table every distance is 0 and the first fitting stack wins; with
    // reachableOnly the reach list then stays empty and none is found.
    const int32_t distance = RegionDefs ? RegionDefs->GetDistance(regionUID, stack->EndSubSpace, true) : 0;
    if (reachableOnly) {
      TIntList reach;
      if (RegionDefs) RegionDefs->GetRegionsList(stack->EndSubSpace, reach, stack->GetHQRadius(true), true, nullptr);
      if (reach.IndexOf(regionUID) < 0) continue;
    }
    // The strict comparison keeps the earlier stack of the faction's list when two are equally
    // far.
    if (!nearest || distance < best) {
      nearest = stack;
      best = distance;
    }
  }
  return nearest;
}

// Without a unit of its own the last entry is only dropped: its sub-units
// stay where they are.
bool UnitBreakLastCombination(TUnit& unit, bool makeUnit) {
  if (makeUnit) return unit.BreakCombination(false, true);
  // Guards the index below, which would be -1 for a unit without entries.
  if (unit.GetCombiCount() == 0) return false;
  unit.DeleteCombiEntry(unit.GetCombiCount() - 1);
  return true;
}

void UnitCombineInto(TUnit& unit, TUnit& other) { unit.CombineWith(&other, true, true); }

int32_t StackDetectLand(const TGroup& group) { return group.GetDetectLand(); }

int32_t StackDetectSea(const TGroup& group) { return group.GetDetectSea(); }

std::shared_ptr<TAIAgendas> NewStackAgendas() { return std::make_shared<TAIAgendas>(); }

void StackCopyAgendas(TGroup& stack, const TGroup& other) {
  // Past this point the stack's own list is overwritten, so source and target must be different
  // stacks.
  if (&stack == &other) return;
  // The stack gets a list of its own to copy into instead of the other's pointer. If the other has
  // none, the list is emptied but kept, so Agendas is set on return from here.
  if (!stack.Agendas) stack.Agendas = NewStackAgendas();
  if (other.Agendas)
    stack.Agendas->CopyFrom(*other.Agendas);
  else
    stack.Agendas->Clear();
}

}  // namespace tolk

namespace tolk {

bool StackCanBuildStruc(const TGroup& stack, int32_t code) { return stack.CanBuildStruc(code) != 0; }

bool StackCanBombard(const TGroup& stack) { return stack.CanBombard(); }

int32_t StackMaxRange(const TGroup& stack) { return stack.GetMaxRange(); }

int32_t StackTransportWeight(const TGroup& stack) { return stack.GetTransportWeight(); }

int32_t StackTotalWeight(const TGroup& stack) { return stack.GetTotalWeight(); }

// The cast hands over a writable faction, so the const in the signature does not by itself keep
// the call from changing it. The same holds for the other casts below.
int32_t FactionFreeRailCapacity(const TFaction& faction) { return const_cast<TFaction&>(faction).GetFreeRail(false); }

int32_t FactionFreeRiverCapacity(const TFaction& faction) { return const_cast<TFaction&>(faction).GetFreeRiver(false); }

void FactionCalcTransportUsage(TFaction& faction) { faction.CalcTransportUsage(); }

int32_t FactionWarSupply(const TFaction& faction) { return const_cast<TFaction&>(faction).GetWSU(); }

bool FactionCanStratRedeploy(const TFaction& faction, const TGroup& stack) {
  return const_cast<TFaction&>(faction).CanStratRedeploy(const_cast<TGroup&>(stack));
}

// The sides of a siege follow the owner of the region's structures: the
// faction asking is the besieged one.
std::vector<TGroup*> RegionBesiegingStacks(int32_t regionUID, const TFaction&) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  std::vector<TGroup*> besiegers, besieged;
  // One call fills both sides; only the besiegers are returned. Without region commons the list
  // stays empty, which reads as no siege.
  if (commons) commons->GetSiegeParties(regionUID, besiegers, besieged);
  return besiegers;
}

int32_t RegionEnemyGroupsNb(int32_t regionUID, int32_t factionUID, int32_t kind, int32_t filter) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  // The member takes kind first and the region last, unlike this function. All are plain integers,
  // so a swapped pair would still compile.
  return commons ? commons->GetEnemyGroupsNb(kind, factionUID, false, filter, regionUID) : 0;
}

}  // namespace tolk
