// The battle channel, the battle narrative drawn for the player's display, the combat counters of the battle logs, and the measures of the two sides that the display shows.
#include "battles/battle_log.h"
#include "core/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/fields.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"

namespace tolk {

namespace {

// Turns recorded combat events into lines of text and sums up the stacks for the display.
// AddBattleEvent stores an event under its code as text split by '|'; BattleNarrative later draws
// one by weight, deletes it and puts its fields into a localized template. The list belongs to the
// game object, so each call leaves fewer events for the next. The counters go to the battle logs
// of both factions involved, and the strength functions walk the stacks and sort them by their
// faction's relation to the one asked about.
constexpr int32_t NarrativeOpenings = 6;
// Sizes both tables below, which are read at code - 1. A new templated code needs an entry in each
// at the same position; a missing key would be a null pointer and a missing weight 0.
constexpr int32_t LastTemplatedEvent = cbtEventDevastatingHit;
// Codes 1 and 2 name a helper or an enemy and the stack they commit to, one field more than the others.
constexpr int32_t CommitEventFields = 4, EventFields = 3;

const char* const EventTemplateKeys[LastTemplatedEvent] = {
    "strCbtEventCommitHelp",      "strCbtEventCommitEnemy",      "strCbtEventCommitOpRsv",
    "strCbtEventFactionRout",     "strCbtEventFactionAutoRetreat", "strCbtEventGroupRetreatOK",
    "strCbtEventGroupRetreatFail", "strCbtEventLeaderWounded",   "strCbtEventUnitDestroyed",
    "strCbtEventUnitSunk",        "strCbtEventGroupDestroyed",   "strCbtEventUnitCaptured",
    "strCbtEventWindGauge",       "strCbtEventEnterBreach",      "strCbtEventMakeCrossing",
    "strCbtEventMakeLanding",     "strCbtEventUnsupplied",       "strCbtEventOutofAmmo",
    "strCbtEventDrawingAmmo",     "strCbtEventExhaustMarch",     "strCbtEventPrePosArty",
    "strCbtEventAmbushing",       "strCbtEventMajorShipSunk",    "strCbtEventDumbHit",
    "strCbtEventCriticalHit",     "strCbtEventLightHit",         "strCbtEventDevastatingHit"};

// The narrative's circumstances of fire (supply, ammunition, marches) are
// common and would crowd out the deeds; they weigh a tenth of them.
constexpr int32_t EventWeights[LastTemplatedEvent] = {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 5, 5,
                                                      5,  5,  5,  5,  5,  5,  5,  10, 10, 50, 50, 5,  10};

// The display generator's die: the narrative never moves the game's dice.
int32_t NarrativeDie(int32_t sides) { return DisplayRandom().Next(sides) + 1; }

// The index of the entry drawn by weight with the display generator; -1 when no entry weighs.
int32_t DrawNarrativeEntry(const TMixedDoubleList& events) {
  // Each entry holds as many tickets as its weight. With weights 50, 5 and 10 the total is 65;
  // ticket 52 leaves 2 after the first entry and -3 after the second, so index 1 is drawn. Entries
  // of weight 0 can't be drawn.
  int64_t total = 0;
  for (int32_t i = 0; i < events.Count(); ++i) total += BattleEventWeight(events.Keys().Get(i));
  if (total <= 0) return -1;
  // The sum is 64-bit but Next takes an int32_t, hence the cap.
  int64_t ticket = DisplayRandom().Next(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
  for (int32_t i = 0; i < events.Count(); ++i) {
    ticket -= BattleEventWeight(events.Keys().Get(i));
    if (ticket < 0) return i;
  }
  return -1;
}

TFaction* OwnerOf(const TGroup& group) { return group.GetFaction(); }

// Ships are measured in hits and land stacks in men, so totals compare only when made with the
// same flag.
int64_t SideStrength(const TGroup& group, bool ships) {
  return ships ? group.GetTotalShipHits() : group.GetTotalMen();
}

int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Gives null when the faction, its summary or the log is absent, which lets the counters below
// skip that side.
TBattleLog* SummaryLog(TFaction* faction) {
  if (!faction || !faction->BattleSummary) return nullptr;
  return faction->BattleSummary->BattleLog.get();
}

}  // namespace

// ---- The battle channel ----

void BattleLog(TBattleEngine& engine, std::span<const LogValue> values, int level, bool flush) {
  // Each engine starts its own file; the battles it fights afterwards add to it.
  if (engine.FirstLogLine) {
    // Deletion has to come before the write, or the engine's first line would be lost with the old
    // file.
    DeleteLogFiles(ChannelBattle);
    engine.FirstLogLine = false;
  }
  WriteLog(values, level, ChannelBattle, flush, false);
}

// ---- The narrative ----

std::string BattleEventTemplateKey(int32_t code) {
  if (code < 1 || code > LastTemplatedEvent) return {};
  return EventTemplateKeys[code - 1];
}

int32_t BattleEventWeight(int32_t code) {
  if (code >= 1 && code <= LastTemplatedEvent) return EventWeights[code - 1];
  // Air codes have weights although they have no template, so they compete in the draw. Codes 28
  // to 49 and those above 61 weigh 0 and stay in the list undrawn.
  switch (code) {
    case 50:
    case 51:
      return 10;
    case 52:
    case 53:
    case 55:
      return 20;
    case 54:
      return 50;
    default:
      return code >= 56 && code <= cbtEventLastAir ? 50 : 0;
  }
}

void AddBattleEvent(TGameSim& game, int32_t code, int32_t round, const std::string& factionName,
                    const std::string& name) {
  // The separator is not escaped, so a '|' inside a name adds a field. BattleNarrative reads four
  // fields for codes 1 and 2 and three for the rest.
  game.CombatEvents.Add(code, std::to_string(round) + "|" + factionName + "|" + name);
}

void AddBattleEventOnce(TGameSim& game, int32_t code, int32_t round, const std::string& factionName,
                        const std::string& name) {
  // Only the code is compared: a second event of that code is dropped even if it names another
  // faction or round.
  if (game.CombatEvents.KeyExists(code)) return;
  AddBattleEvent(game, code, round, factionName, name);
}

void BattleNarrative(const std::string& first, const std::string& second, std::string& result, int32_t stackKind) {
  // The stock opening is written first, so every early return below leaves a usable line in
  // result. An event with a template then overwrites it.
  const int32_t opening = NarrativeDie(NarrativeOpenings);
  const std::string series = stackKind == 0 ? "strCbtEventLandNone" : "strCbtEventNavNone";
  result = FormatLocal(Localize(series + std::to_string(opening)), {first, second});

  TGameSim* game = GameSim();
  if (!game || game->CombatEvents.Count() == 0) return;
  TMixedDoubleList& events = game->CombatEvents;
  const int32_t drawn = DrawNarrativeEntry(events);
  if (drawn < 0) return;
  const int32_t code = events.Keys().Get(drawn);
  // Code and text are copied out before Delete, since the index no longer refers to this entry
  // afterwards.
  const std::string text = events.Values()[static_cast<size_t>(drawn)];
  // Each event is told once.
  events.Delete(drawn);
  // An entry of the air battle is used up without a line of its own.
  if (code < 1 || code > LastTemplatedEvent) return;
  const int32_t wanted = code <= cbtEventCommitEnemy ? CommitEventFields : EventFields;
  std::vector<std::string> fields;
  for (int32_t i = 1; i <= wanted; ++i) fields.push_back(GetField(text, i, '|', false));
  result = FormatLocal(Localize(BattleEventTemplateKey(code)), fields);
}

// ---- The combat counters ----

void CountBattleCounter(const TUnit& unit, TFaction* opponent, int32_t round, int32_t counter, int32_t amount) {
  // Both logs get the same amount under the same unit; the flag tells whether the unit is the log
  // owner's. A null opponent leaves just the unit's own side counted.
  if (TBattleLog* own = SummaryLog(unit.GetFaction())) own->UpdateUnitCbtFlag(&unit, round, true, counter, amount);
  if (TBattleLog* other = SummaryLog(opponent)) other->UpdateUnitCbtFlag(&unit, round, false, counter, amount);
}

void CountBattleDamage(const TUnit& unit, TFaction* opponent, int32_t round, int32_t total, int32_t amount) {
  // Totals outside 4 to 7 are dropped before either log is touched.
  if (total < cbtTotHitsDealt || total > cbtTotCohesionReceived) return;
  if (TBattleLog* own = SummaryLog(unit.GetFaction())) own->UpdateUnitInfo(&unit, round, true, total, amount);
  if (TBattleLog* other = SummaryLog(opponent)) other->UpdateUnitInfo(&unit, round, false, total, amount);
}

// ---- The measures of the two sides ----

int32_t PlayerPowerRatio(const TListGroups& stacks) {
  TGameSim* game = GameSim();
  TFaction* player = game ? game->PlayerFaction : nullptr;
  if (!player) return 0;
  int64_t own = 0, others = 0;
  for (int32_t i = 0; i < stacks.Count(); ++i) {
    const TGroup* group = stacks.Get(i);
    if (!group) continue;
    TFaction* faction = OwnerOf(*group);
    // Whoever is not the player or an ally counts against the player, neutral factions included,
    // unlike in EnemyStrength.
    if (faction == player || player->IsAlliedWith(faction))
      own += group->GetPower();
    else
      others += group->GetPower();
  }
  // Avoids dividing by zero; 300 is what a ninefold advantage gives.
  if (others == 0) return 300;
  // A third of the percentage: equal powers give 100 / 3 = 33, twice the others' power 66. The
  // lower limit of 1 keeps 0 for the case without a player, on which BattleFeedback renders no
  // frames.
  const int32_t ratio = RoundHalfEven(static_cast<double>(own) / static_cast<double>(others) * 100.0) / 3;
  return std::max(1, ratio);
}

TGroup* StrongestAlliedGroup(int32_t factionUID, const TListGroups& stacks) {
  TGroup* best = nullptr;
  int32_t bestPower = 0;
  for (int32_t i = 0; i < stacks.Count(); ++i) {
    TGroup* group = stacks.Get(i);
    TFaction* faction = group ? OwnerOf(*group) : nullptr;
    if (!faction || !faction->IsAlliedWithUID(factionUID)) continue;
    // Power counts as at least 1, so a powerless stack is not displaced by a later one of power 1.
    // On a tie the earlier stack stays.
    const int32_t power = std::max(1, group->GetPower());
    if (!best || power > bestPower) {
      best = group;
      bestPower = power;
    }
  }
  return best;
}

TGroup* StrongestEnemyGroup(int32_t factionUID, const TListGroups& stacks) {
  TGroup* best = nullptr;
  int32_t bestPower = 0;
  for (int32_t i = 0; i < stacks.Count(); ++i) {
    TGroup* group = stacks.Get(i);
    TFaction* faction = group ? OwnerOf(*group) : nullptr;
    // Factions neither allied nor hostile are passed over, so the result can be null although
    // other stacks are present.
    if (!faction || !faction->IsEnemyOfUID(factionUID)) continue;
    const int32_t power = group->GetPower();
    // The test for an empty best admits the first enemy even at power 0.
    if (!best || power > bestPower) {
      best = group;
      bestPower = power;
    }
  }
  return best;
}

int32_t AlliedStrength(int32_t factionUID, const TListGroups& stacks, bool ships) {
  // Summed in 64 bits and clamped at the end, so large stacks cannot wrap the int32_t result.
  int64_t total = 0;
  for (int32_t i = 0; i < stacks.Count(); ++i) {
    const TGroup* group = stacks.Get(i);
    TFaction* faction = group ? OwnerOf(*group) : nullptr;
    if (faction && faction->IsAlliedWithUID(factionUID)) total += SideStrength(*group, ships);
  }
  return Clamped(total);
}

int32_t EnemyStrength(int32_t factionUID, const TListGroups& stacks, bool ships) {
  int64_t total = 0;
  for (int32_t i = 0; i < stacks.Count(); ++i) {
    const TGroup* group = stacks.Get(i);
    TFaction* faction = group ? OwnerOf(*group) : nullptr;
    // Allies and enemies are tested separately, so a neutral stack adds to neither side's
    // strength.
    if (faction && faction->IsEnemyOfUID(factionUID)) total += SideStrength(*group, ships);
  }
  return Clamped(total);
}

}  // namespace tolk
