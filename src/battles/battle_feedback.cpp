// What the player hears and sees of a battle (sounds, the combat gauge and its narrative), and the victory points and battle morale that hits and losses move between factions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "battles/battle_display_links.h"
#include "battles/battle_engine.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Reports a battle to the player and books its results for the factions. BattleFeedback checks
// that a faction allied with the player takes part, may play sounds, and at intervals refills the
// combat fields of Sim and renders frames for the gauge. Its state carries over between calls:
// SoundTimers space the sounds, DisplayDelay spaces the redraws, and LastNarratedRound keeps a
// round from being told twice. The dice rolled here use the display generator, so feedback does
// not shift the game's own sequence. AddMoraleDamage and ChangeBattleVP stand apart from this and
// do change the factions.
constexpr int32_t HistoryBattleVP = 1056;
constexpr int32_t HistoryBattleMorale = 1301;
// Morale damage points that make one point of a battle's morale result.
constexpr int32_t MoraleDamagePerPoint = 100;
// The loser's morale result stops falling at a tenth of its national morale, below 0.
constexpr int32_t MoraleFloorTenths = 10;
constexpr int32_t DamagedSoundChance = 40, DestroyedSoundChance = 30;
constexpr int32_t RoundSoundDie = 30;
constexpr int32_t SoundTimerBase = -75;
constexpr int32_t CavalrySubType = 3;
constexpr int32_t GatlingFamily = 62, GatlingMinROF = 4;
constexpr int32_t GaugeFramesPerReplace = 200;
constexpr int32_t DisplayDelayOffset = 14;
constexpr int32_t NarrativeLines = 3;
constexpr int32_t NavalStackKind = 2;

// ---- Display-only draws: what is heard and shown never moves the game's dice ----

int32_t DisplayDie(int32_t sides) { return DisplayRandom().Next(sides) + 1; }

int32_t DisplayRandomRound(double x) {
  if (std::isnan(x)) return 0;
  const double whole = std::trunc(x);
  const double percent = std::fabs(x - whole) * 100.0;
  double result = whole;
  if (DisplayDie(100) <= percent) result += x > 0 ? 1.0 : -1.0;
  return static_cast<int32_t>(std::clamp(result, -2147483648.0, 2147483647.0));
}

// While it lives, the model's own random picks draw from the display
// generator: its state is swapped into the game generator and back, and the
// pre-rolled dice index is kept, so the game's sequence is untouched.
class DisplayDrawScope {
 public:
  DisplayDrawScope() : gameSeed_(GameRandom().Seed), preRolled_(PreRolledIndex) {
    GameRandom().Seed = DisplayRandom().Seed;
  }
  // The advanced state must go back to the display generator before the game's seed is restored,
  // or the display would repeat its picks. A draw taken straight from DisplayRandom() while the
  // scope lives is overwritten here.
  ~DisplayDrawScope() {
    DisplayRandom().Seed = GameRandom().Seed;
    GameRandom().Seed = gameSeed_;
    PreRolledIndex = preRolled_;
  }
  // A copy would restore the saved seed a second time, at a later moment, and rewind the game's
  // dice.
  DisplayDrawScope(const DisplayDrawScope&) = delete;
  DisplayDrawScope& operator=(const DisplayDrawScope&) = delete;

 private:
  uint32_t gameSeed_;
  int32_t preRolled_;
};

TBattleSummary* SummaryOf(TFaction* faction) { return faction ? faction->BattleSummary.get() : nullptr; }

// Whether the attacker's troops give the alternative close-combat sound.
bool UsesAlternativeCloseCombat(const TSubUnit& attacker) {
  // An attacker without a tag is turned away first, since an empty string marks the end of the
  // list below. The first empty field stops the search, so tags placed after a gap are not
  // reached.
  const std::string tag = attacker.GetNationTag();
  if (tag.empty()) return false;
  for (int32_t i = 1;; ++i) {
    const std::string listed = GetField(inoAltCloseCombatNations, i, '|', true);
    if (listed.empty()) return false;
    if (listed == tag) return true;
  }
}

// The old sound scheme's three paced families fire when a die of 100 is not above their timer.
bool PacedSoundFires(int32_t& timer, bool land) {
  // The die is rolled before land is looked at, so a display draw is used up either way. A timer
  // of 0 or less cannot fire; above that, each point adds one percent.
  if (!(DisplayDie(100) <= timer && land)) return false;
  // The new timer lies between -77 and -275. The caller adds 1 per call, so it takes 78 to 276
  // calls before the family can fire again.
  timer = SoundTimerBase - 2 * DisplayDie(100);
  return true;
}

}  // namespace

// ---- Whether the player is concerned ----

bool TBattleEngine::IsPlayerBattle(int32_t region, const TListGroups* stacks) const {
  // Fog rules the battle out even when the player has troops there. With stacks given, one group
  // of the player's own faction is enough and allied groups do not count; without them, the
  // player's record of the region must hold groups.
  if (IsRegionInFog(region)) return false;
  TFaction* player = Sim ? Sim->PlayerFaction : nullptr;
  if (!player) return false;
  if (stacks) {
    for (int32_t i = 0; i < stacks->Count(); ++i) {
      const TGroup* group = stacks->Get(i);
      if (group && group->FactionUID == player->UID) return true;
    }
    return false;
  }
  TRegion* record = player->Regions ? player->Regions->Fetch(region, false) : nullptr;
  return record && !record->Groups.empty();
}

// ---- Sounds ----

void TBattleEngine::BattleSound(int32_t region, TSubUnit* element, int32_t kind, int32_t chance) {
  if (BackgroundHosting || !element) return;
  if (!IsPlayerBattle(region, nullptr)) return;
  // chance is a percentage: 100 or more always passes and 0 never does.
  if (DisplayDie(100) > chance) return;
  const TModel* model = element->GetModel();
  if (!model || model->Kind != 0) return;
  if (inoCombatVoices == 2 && model->Sound_FactionTag.empty()) return;
  // The parity of the faction's UID picks between two variants, so a faction keeps the same one.
  battle_display::PlayCombatSound(kind, model->Sound_FactionTag, element->FactionUID % 2 == 0);
}

void TBattleEngine::BattleFeedback(int32_t region, TListGroups& stacks, int32_t round, int32_t weather,
                                   int32_t range, TSubUnit* attacker, TGroup* defenderStack, int32_t attackersLeft) {
  if (BackgroundHosting || !attacker || !defenderStack || !Sim) return;
  TFaction* player = Sim->PlayerFaction;
  TFaction* attackerFaction = attacker->GetFaction();
  TFaction* defenderFaction = defenderStack->GetFaction();
  if (!player) return;
  const bool attackerFriendly = attackerFaction && attackerFaction->IsAlliedWithUID(player->UID);
  const bool defenderFriendly = defenderFaction && defenderFaction->IsAlliedWithUID(player->UID);
  if (!attackerFriendly && !defenderFriendly) return;

  // The sides are taken from the player's view, whoever is attacking: friendly and enemy are the
  // strongest stacks of each side and supply the flags, leaders and entrenchment shown below.
  TGroup* friendly = StrongestAlliedGroup(player->UID, stacks);
  if (!friendly) {
    WriteLog({"BattleEngine", "No friendly group found. Error reported only in Full Debug."},
             FullDebug ? LogError : LogReporting);
    return;
  }
  TGroup* enemy = StrongestEnemyGroup(friendly->FactionUID, stacks);
  if (!enemy) return;
  TSubUnit* victim = nullptr;
  {
    // The picks below draw from the game generator, so they need the scope. The inner block ends
    // it before the next display die is rolled.
    DisplayDrawScope displayDraws;
    if (TUnit* unit = enemy->PickUnitForDamage()) victim = unit->PickRandomSubUnit(false);
  }

  const TModel* attackerModel = attacker->GetModel();
  if (inoNewBattleSoundSystem) {
    // Held as a double so that the division below keeps its fraction. With no elements and a
    // positive exponent that division is 0 / 0, and DisplayRandomRound turns the NaN into a chance
    // of 0.
    const double elements = BattleSubUnitCount;
    // The exponent damps large battles: with a coefficient of 50, 100 elements count as 10 heard.
    // With a base chance of 50 each shot then has 10 / 100 * 50 = 5 percent.
    const int32_t heard = DisplayRandomRound(std::pow(elements, inoNBSSPowerCoeffH / 100.0));
    const bool close = range <= 0;
    int32_t sound = close ? attackerModel->SoundCloseCmn : attackerModel->SoundRangedCmn;
    const int32_t rare = close ? attackerModel->SoundCloseRare : attackerModel->SoundRangedRare;
    // A rare index of -1 means the model has none, and the common sound stays.
    if (DisplayDie(100) <= inoNBSSRareChance && rare != -1) sound = rare;
    int32_t chance = DisplayRandomRound(heard / elements * inoNBSSBaseChance);
    // The timer climbs by one per call until it reaches the round, and each of those calls gets
    // the bonus, whether or not a sound follows.
    if (SoundTimers[0] < round) {
      chance += inoNBSSNewRoundMode;
      SoundTimers[0] += 1;
    }
    if (sound != -1 && chance >= DisplayDie(100)) {
      battle_display::PlaySoundByIndex(sound);
      if (const TModel* hit = victim ? victim->GetModel() : nullptr) {
        // The comparisons are strict, so the damaged branch is taken 39 times in 100 and the
        // destroyed one in 29 percent of the rest, about 18 in 100 overall. These are picks for
        // the ear and say nothing of the victim's real state.
        if (DisplayDie(100) < DamagedSoundChance) {
          if (hit->SoundDamaged != -1) battle_display::PlaySoundByIndex(hit->SoundDamaged);
        } else if (DisplayDie(100) < DestroyedSoundChance) {
          if (hit->SoundDestroyed != -1) battle_display::PlaySoundByIndex(hit->SoundDestroyed);
        }
      }
    }
  } else {
    const bool land = RegionDefs && RegionDefs->IsClosedToShips(region, weather);
    // One element is never heard, since the die is at least 1; 11 elements pass on 10 of 30 faces,
    // and more than 30 always pass. Here the timer moves only when a sound is played.
    if (SoundTimers[0] < round && DefenderHit && DisplayDie(RoundSoundDie) < BattleSubUnitCount) {
      if (land) {
        if (range == 0)
          battle_display::PlayCloseCombat(false);
        else
          battle_display::PlayFireAmbience(BattleSubUnitCount);
      } else if (round % 2 == 0) {
        battle_display::PlayNavalFire(attackerModel->Range);
      } else {
        battle_display::PlayNavalArmor(attackerModel->Protection);
      }
      SoundTimers[0] += 1;
    }
    // The timer restarts before range is checked, so a firing at range above 0 is used up in
    // silence.
    if (PacedSoundFires(SoundTimers[1], land) && range == 0)
      battle_display::PlayCloseCombat(UsesAlternativeCloseCombat(*attacker));
    SoundTimers[1] += 1;
    if (PacedSoundFires(SoundTimers[2], land)) {
      if (attackerModel->ModelClass == CavalrySubType)
        battle_display::PlaySound("$sndCavCharge");
      else if (attackerModel->Family == GatlingFamily && attacker->ROF(0) >= GatlingMinROF)
        battle_display::PlaySound("$sndGatling");
      else
        battle_display::PlaySound("$sndRifle1");
    }
    SoundTimers[2] += 1;
    if (PacedSoundFires(SoundTimers[3], land)) battle_display::PlayRifleVolley();
    SoundTimers[3] += 1;
  }

  // Calls that do not draw count the delay up by one, and drawing needs it above 0.
  if (DisplayDelay <= 0 || stacks.Count() < 2) {
    DisplayDelay += 1;
    return;
  }
  THost* host = Host;
  // Each raise of the busy level needs its matching drop, which is why the catch block lowers it
  // before passing the exception on.
  if (host) host->SetBusyLevel(host->BusyLevel + 1);
  try {
    Sim->CbtPowerRatio = PlayerPowerRatio(stacks);
    // Cleared first because the lookups below fill a field only when they find a faction or
    // leader; otherwise the last battle's values would stay on show.
    Sim->CbtLeftFlag.clear();
    Sim->CbtRightFlag.clear();
    Sim->CbtLeftLeader.clear();
    Sim->CbtRightLeader.clear();
    Sim->CbtDay = host ? host->CurrentDay : 0;
    Sim->CbtRange = range;
    Sim->CbtLeftStrength = Sim->CbtRightStrength = Sim->CbtLeftEntrench = Sim->CbtRightEntrench = 0;
    auto& lines = Sim->CbtNarrative;
    if (LastNarratedRound < round) {
      for (int32_t i = 0; i < NarrativeLines; ++i) {
        lines[static_cast<size_t>(6 + i)] = round <= 1 ? std::string() : lines[static_cast<size_t>(3 + i)];
        lines[static_cast<size_t>(3 + i)] = round == 0 ? std::string() : lines[static_cast<size_t>(i)];
        lines[static_cast<size_t>(i)].clear();
      }
    }
    Sim->WatchedBattleRegion = region;
    if (HostScaleDelay > 0) battle_display::SetHostScale(true);

    TFaction* friendlyFaction = friendly->GetFaction();
    TFaction* enemyFaction = enemy->GetFaction();
    if (enemyFaction) Sim->CbtRightFlag = enemyFaction->GetBattleRightFlag();
    if (friendlyFaction) Sim->CbtLeftFlag = friendlyFaction->GetBattleLeftFlag();
    if (TRegion* own = player->Regions ? player->Regions->Fetch(region, false) : nullptr)
      if (TSubUnit* leader = own->GetBestLeader(friendly->GetKind())) Sim->CbtLeftLeader = leader->GetModel()->Name;
    if (TRegion* theirs = enemyFaction && enemyFaction->Regions ? enemyFaction->Regions->Fetch(region, false) : nullptr)
      if (TSubUnit* leader = theirs->GetBestLeader(enemy->GetKind())) Sim->CbtRightLeader = leader->GetModel()->Name;
    // The enemy stack's kind sets the unit for both sides, so ship hits are compared with ship
    // hits and men with men.
    const bool ships = enemy->GetKind() == NavalStackKind;
    Sim->CbtLeftStrength = AlliedStrength(friendly->FactionUID, stacks, ships);
    Sim->CbtRightStrength = EnemyStrength(friendly->FactionUID, stacks, ships);
    Sim->CbtLeftEntrench = friendly->Entrenchment;
    Sim->CbtRightEntrench = enemy->Entrenchment;

    // A round is told once, when fewer than half of attackersLeft are still eligible; with 20
    // left, EligibleCount must be 9 or less.
    if (LastNarratedRound < round && EligibleCount < attackersLeft / 2) {
      const std::string day = std::to_string(round + 1);
      for (int32_t i = 0; i < NarrativeLines; ++i) {
        // The coin only names a faction for the opening line; an event drawn in BattleNarrative
        // replaces that text with its own fields.
        TFaction* named = DisplayDie(2) == 1 ? friendlyFaction : enemyFaction;
        BattleNarrative(day, named ? named->GetFactionName() : std::string(), lines[static_cast<size_t>(i)],
                        enemy->GetKind());
      }
      LastNarratedRound = round;
    }
    if (Sim->CbtPowerRatio > 0) {
      const int32_t frames = BRSmallStep + inoBattleGaugeReplaceMode * GaugeFramesPerReplace;
      for (int32_t i = 0; i < frames; ++i) battle_display::RenderFrame();
    }
    // With HostScaleDelay at 0 this gives -14: the next fifteen calls count it up to 1 and the
    // sixteenth draws.
    DisplayDelay = HostScaleDelay * HostScaleDelay * inoBattleDelayCoeff - DisplayDelayOffset;
    Sim->WatchedBattleRegion = -1;
  } catch (...) {
    if (host) host->SetBusyLevel(host->BusyLevel - 1);
    throw;
  }
  if (host) host->SetBusyLevel(host->BusyLevel - 1);
}

// ---- Victory points and battle morale ----

void TBattleEngine::AddMoraleDamage(TFaction* winner, TFaction* loser, int32_t points) {
  if (rulNationalMorale == 0 || !winner || !loser) return;
  TBattleSummary* winnerSummary = SummaryOf(winner);
  TBattleSummary* loserSummary = SummaryOf(loser);
  if (!winnerSummary || !loserSummary) return;
  // The summary's own and opposing points are the battle's morale result
  // and the enemy's, seen from that faction.
  const double floor = -(static_cast<double>(loser->GetMorale()) * MoraleFloorTenths) / 100.0;
  if (!(loserSummary->OwnPoints > floor)) return;
  loser->MoraleDamage += points;
  // Points below 100 are carried to the next call: 30 stored plus 250 new moves two points and
  // leaves 80. Each step changes both summaries in mirror image, which keeps one side's OwnPoints
  // in step with the other's OppPoints. Reaching the floor ends the loop with the remaining damage
  // still stored.
  while (loser->MoraleDamage >= MoraleDamagePerPoint) {
    loser->MoraleDamage -= MoraleDamagePerPoint;
    winnerSummary->OwnPoints += 1;
    winnerSummary->OppPoints -= 1;
    loserSummary->OwnPoints -= 1;
    loserSummary->OppPoints += 1;
    if (!(loserSummary->OwnPoints > floor)) break;
  }
}

void TBattleEngine::ChangeBattleVP(TFaction* faction, int32_t amount) {
  if (!faction) return;
  const int32_t before = faction->GetVP();
  // Added in 64 bits, because the sum could overflow int32_t before the clamp.
  const int64_t wanted = static_cast<int64_t>(before) + amount;
  faction->SetVP(static_cast<int32_t>(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX)));
  // Read back after SetVP, so the history holds the change that took effect, which may differ from
  // amount.
  const int32_t made = faction->GetVP() - before;
  if (faction->History) faction->History->SetOverTurnsData(HistoryBattleVP, Sim ? Sim->CurrentTurn : 0, made);
}

void TBattleEngine::RecordBattleMoraleHistory(TFaction* faction, int32_t value) {
  if (faction && faction->History)
    faction->History->SetOverTurnsData(HistoryBattleMorale, Sim ? Sim->CurrentTurn : 0, value);
}

}  // namespace tolk
