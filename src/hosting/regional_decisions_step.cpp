// The regional decisions of the turn: each queued decision is checked, rolled and paid on its first turn, applies its effects once or every turn, and ends by completion, decay or invalidity.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/code_texts.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The turn's changes of victory points, morale and money go to these history data.
constexpr int32_t HistoryDecisionVP = 1052;
constexpr int32_t HistoryDecisionMorale = 1306;
constexpr int32_t HistoryDecisionMoney = 1105;
// Message categories: decisions of kinds 1 to 3, the others, and a found resource.
constexpr int32_t CategoryMajorDecision = 7;
constexpr int32_t CategoryOtherDecision = 5;
constexpr int32_t CategoryResource = 6;
// Revolt kinds: primary, secondary, and the rebels' recruitment.
constexpr int32_t RevoltPrimary = 5;
constexpr int32_t RevoltSecondary = 10;
constexpr int32_t RevoltRecruitment = 15;
// The region's value when it enters a revolt region list.
constexpr int32_t RevoltRegionStart = 100;
// Caps development together with the definition's own DevLevelCap; the lower of the two counts.
constexpr int32_t DevelopmentCeiling = 100;
constexpr int32_t RegionRefresh = 16;

// The codes whose message names the attribute the test wanted.
std::string AttributeOfCode(const TRgnDecisionDef* def, int32_t code) {
  // An invalid decision may have no definition, and its removal message still asks for an
  // attribute.
  if (!def) return {};
  switch (code) {
    case 22: return def->NeedThisAttribSelf;
    case 23: return def->ExcludeThisAttribSelf;
    case 24: return def->NeedThisAttribOther;
    case 25: return def->ExcludeThisAttribOther;
    case 40: return def->NeedThisStrucAttribAny;
    default: return {};
  }
}

bool IsCommonKey(const std::string& key) { return key.find("CMN") != std::string::npos; }

// One queued decision in hand, with what its messages need.
struct DecisionRun {
  TGameSim& Sim;
  TFaction& Faction;
  int32_t Region;
  int32_t Decision;
  int32_t Start;
  int32_t Turn;
  // Null when the decision number lies outside the definitions. RunDecision dereferences it once
  // the validity check has returned 0, so that check must refuse a number without a definition.
  const TRgnDecisionDef* Def;
  std::string RegionName;
  int32_t Category;

  std::string DecisionName() const { return Def ? Def->Name : std::string(); }

  // A message to the deciding faction alone.
  void Tell(const std::string& key, const std::string& a, const std::string& b = {}, const std::string& c = {},
            const std::string& d = {}, int32_t category = -1) const {
    // A faction without an event list gets no message. A negative category stands for the run's
    // own.
    if (Faction.Events)
      Faction.Events->AddTextEvent(key, Region, category < 0 ? Category : category, a, b, c, d);
  }
  // A message of one of the definition's keys: none for an empty key, to
  // every faction for a key holding "CMN", else to the deciding faction.
  void Send(const std::string& key, const std::string& a, const std::string& b = {}, const std::string& c = {},
            const std::string& d = {}, int32_t category = -1) const {
    if (key.empty()) return;
    if (IsCommonKey(key))
      TGameEvents::AddTextEventToAll(key, Region, category < 0 ? Category : category, a, b, c, d);
    else
      Tell(key, a, b, c, d, category);
  }
  // The initiate, ongoing and plain success messages: the region's name, with
  // the faction's name before it when every faction is told.
  void SendPlain(const std::string& key) const {
    // The arguments shift with the key: a text for all factions gets the faction first and the
    // region second, any other text gets the region first. An empty key holds no "CMN" and is
    // dropped in Send.
    if (IsCommonKey(key))
      Send(key, Faction.GetFactionName(), RegionName);
    else
      Send(key, RegionName);
  }
};

// Carries one faction's queue through the turn. RunFaction hands each entry to RunDecision, which
// may remove it as invalid or failed, charge it on its first turn, let it wait, or pass it to
// ApplyEffects. The effects then work on the region records, the deciding faction and other
// factions, with a DecisionRun carrying what the helpers and their messages need.
class RegionalDecisions {
 public:
  // Dereferences the region table at once, so the caller must have checked that it exists, as
  // CheckRegionalDecisions does.
  RegionalDecisions(THost& host, TGameSim& sim) : host_(host), sim_(sim), commons_(*sim.RegionCmns) {}

  void RunFaction(TFaction& faction) {
    // Taken before the queue runs, so that the history gets the net change of the whole step:
    // money of 500 before and 380 after is recorded as -120.
    const int32_t vp = faction.GetVP(), morale = faction.GetMorale(), money = faction.GetMoney();
    // Going down from the last index keeps the entries still to be visited in place when the one
    // in hand is removed.
    for (int32_t i = faction.DecisionQueue.Count() - 1; i >= 0; --i) {
      // A decision's script may have emptied the queue below this index.
      if (i >= faction.DecisionQueue.Count()) continue;
      int32_t decision = -1, start = 0;
      const int32_t region = faction.GetRgnDecisionActAt(i, decision, start);
      RunDecision(faction, region, decision, start);
    }
    const int32_t turn = sim_.CurrentTurn;
    host_links::FactionHistoryAdd(faction, HistoryDecisionVP, turn, faction.GetVP() - vp);
    host_links::FactionHistoryAdd(faction, HistoryDecisionMorale, turn, faction.GetMorale() - morale);
    host_links::FactionHistoryAdd(faction, HistoryDecisionMoney, turn, faction.GetMoney() - money);
  }

 private:
  // Gives nullptr for a number out of range. RunDecision then uses kind -1, which falls into the
  // category of the other decisions, and an empty name.
  const TRgnDecisionDef* Def(int32_t decision) const {
    if (!sim_.RgnDecisionDefs || decision < 0 || decision >= sim_.RgnDecisionDefs->Count()) return nullptr;
    return sim_.RgnDecisionDefs->Get(decision);
  }

  // Ends the decision; with countUse one use of it is spent as well.
  static void Remove(const DecisionRun& run, bool countUse) {
    run.Faction.RemRgnDecisionAct(run.Region, run.Decision);
    // A use is spent on decay, on a revolt and at the regular end, but not when the decision is
    // invalid, is stopped by hostile natives or fails its first roll. Definitions without
    // Effect_RemoveFromFP never lose one here.
    if (countUse && run.Def && run.Def->Effect_RemoveFromFP) run.Faction.ChangeRgnDecisionFP(run.Decision, -1);
  }

  void RunDecision(TFaction& faction, int32_t region, int32_t decision, int32_t start) {
    const TRegionCmn* common = commons_.Get(region);
    const TRgnDecisionDef* def = Def(decision);
    const int32_t kind = def ? def->Kind : -1;
    DecisionRun run{sim_,
                    faction,
                    region,
                    decision,
                    start,
                    sim_.CurrentTurn,
                    def,
                    common ? common->Name : std::string(),
                    kind >= 1 && kind <= 3 ? CategoryMajorDecision : CategoryOtherDecision};
    const int32_t turn = run.Turn;

    // Validity is asked again every turn, before any roll or payment, since the region or the
    // faction may have changed after the decision was queued. 0 means valid; any other code also
    // picks the message text.
    int32_t code = faction.IsRgnDecisionActValid(region, decision, turn, false);
    if (code != 0) {
      Remove(run, false);
      run.Tell("strRGDReturnCode" + std::to_string(code), run.DecisionName(), run.RegionName,
               AttributeOfCode(def, code));
      host_.HostLog({faction.GetFactionName(), run.DecisionName(), "on", run.RegionName,
                     "was removed because it is invalid"},
                    false, 0);
      return;
    }
    code = faction.CheckRgnDecisionSiegeFailure(region, decision);
    if (code != 0) {
      Remove(run, false);
      run.Tell("strRGDReturnCode" + std::to_string(code), run.DecisionName(), run.RegionName);
      host_.HostLog({faction.GetFactionName(), run.DecisionName(), "was removed on", run.RegionName,
                     " because of hostile natives"},
                    false, 0);
      return;
    }
    const bool firstTurn = turn == start;
    if (firstTurn) {
      // With a base success of 70, a roll of 70 passes and 71 fails. The roll comes before the
      // payment, so a failed decision costs nothing and keeps its use.
      if (def->GetBaseSuccess(sim_.IsTutorial) < Dice(100)) {
        Remove(run, false);
        run.Tell("rgd_Msg_NoSuccess", run.DecisionName(), run.RegionName);
        return;
      }
      TAssetsRec cost;
      faction.GetRgnDecisionInputCost(region, decision, cost);
      // The input cost is paid on the first turn only. The special costs in ApplyEffects are
      // charged whenever the effects apply.
      faction.PayAssets(cost, 0, false);
      run.SendPlain(def->Effect_Str_Initiate);
    }
    // The end is the first turn after the decision: start 10 with duration 3 gives end 13, so turn
    // 12 is the last. The sums are 64 bits wide so that a very long duration cannot overflow.
    const int64_t end = int64_t{start} + def->GetDuration(sim_.IsTutorial);
    const bool lastTurn = end == int64_t{turn} + 1;
    // A postponed decision only reports itself until its last turn, and skips both the decay roll
    // and the validity check for the next turn.
    if (def->Effect_PostponeEnd && !lastTurn) {
      run.SendPlain(def->Effect_Str_Ongoing);
      return;
    }
    // A repeating decision applies on every turn that gets this far. A one-shot one applies on its
    // first turn, or on its last when postponed.
    const bool applies = !def->Effect_IsOneShot || (def->Effect_PostponeEnd ? lastTurn : firstTurn);
    if (!applies) {
      // Reached only by a one-shot decision on a turn without effects. With a decay of 5, a roll
      // of 5 ends it and 6 lets it stay.
      if (Dice(100) <= def->BaseDecay) {
        Remove(run, true);
        run.Tell("rgd_Msg_Decay", run.DecisionName(), run.RegionName);
        return;
      }
    } else if (!ApplyEffects(run, firstTurn)) {
      // TriggerRevolt has already removed the decision and spent its use; going on could do both a
      // second time.
      return;
    }
    // Asking about the next turn ends a finished decision now, with no message, instead of leaving
    // it to be removed as invalid next turn, which would not spend its use.
    if (faction.IsRgnDecisionActValid(region, decision, turn + 1, false) != 0) Remove(run, true);
  }

  // The effects in their order; false when a revolt ended the decision.
  bool ApplyEffects(const DecisionRun& run, bool firstTurn) {
    TFaction& faction = run.Faction;
    const TRgnDecisionDef& def = *run.Def;
    const int32_t region = run.Region;
    TRegion* record = faction.Regions->Fetch(region, true);
    TRegionCmn* common = commons_.Get(region);
    // Without both records no effect applies, yet the answer is true, so the decision still goes
    // through the check for the next turn.
    if (!record || !common) return true;

    faction.ApplyRgnDecisionSpecialCosts(region, run.Decision);
    // The revolt is tried after the special costs but before the success message and all gains, so
    // a decision cut short here has paid them and gets nothing.
    if (!TriggerRevolt(run)) return false;
    // A repeating decision announces success on its first turn only, not each time it applies.
    if (def.Effect_IsOneShot || firstTurn) SendSuccess(run);
    ChangePenetration(run, *record);
    Explore(run);
    DiscoverResource(run);
    if (!def.Effect_ScriptFileName.empty() && !def.Effect_ScriptName.empty())
      def.TriggerScript(def.Effect_ScriptFileName, def.Effect_ScriptName, &sim_, &faction, faction.GetFactionTag(),
                        record);
    ChangeRevoltRisk(run);
    if (def.Effect_DevLevelMod > 0) {
      // Development takes the full step or none: with a cap of 80, a level of 75 and a change of
      // 10 would give 85, so it stays at 75. The message goes out either way with the level as it
      // stands. Transport below is cut to its cap instead.
      const int64_t developed = int64_t{common->Development} + def.Effect_DevLevelMod;
      if (developed <= std::min(DevelopmentCeiling, def.DevLevelCap)) common->SetDevelopment(static_cast<int32_t>(developed));
      run.Send(def.Effect_Str_DevLevelChg, run.RegionName, std::to_string(common->Development));
    }
    if (def.Effect_TrsptLevelMod > 0) {
      common->TransportLvl = static_cast<int32_t>(
          std::min<int64_t>(def.Effect_TrsptLevelCap, int64_t{common->TransportLvl} + def.Effect_TrsptLevelMod));
      run.Send(def.Effect_Str_TrsptLevelChg, run.RegionName, NetworkTypeText(common->TransportLvl));
    }
    if (def.Effect_ChangeLocalPop != 0) {
      // Passes -1 for both the ethnic group and the religion, where ChangePopAsNational names the
      // faction's own.
      common->ChgPopulation(def.Effect_ChangeLocalPop, -1, -1);
      run.Send(def.Effect_Str_LocalPopChg, run.RegionName, std::to_string(common->GetPopTotal()));
    }
    if (def.Effect_ChangePopAsNat != 0) ChangePopAsNational(run, *common);
    StartStructure(run);
    RiseOwnStatus(run, *record);
    LowerOtherStatus(run);
    if (def.Effect_EduMod != 0)
      common->SetEducation(static_cast<int32_t>(
          std::min<int64_t>(def.Effect_EduCap, int64_t{common->Education} + def.Effect_EduMod)));
    // Set rather than added to, so several pillaging decisions in one region leave the same value.
    if (def.Effect_Pillage) common->Forage = 1;
    TAssetsRec gain;
    faction.GetRgnDecisionOutputGain(region, run.Decision, gain);
    faction.AddAssets(gain);
    faction.ApplyRgnDecisionSpecialGains(region, run.Decision);
    return true;
  }

  // False when a revolt broke out: the decision then ends without success.
  bool TriggerRevolt(const DecisionRun& run) {
    // A chance of 30 breaks out on a roll of 30 but not on 31. A chance of 0 or less returns
    // before any roll.
    const int32_t chance = run.Def->Effect_RevoltTriggerChance;
    if (chance <= 0 || chance < Dice(100)) return true;
    TFaction* revolter = host_links::RegionLikeliestRevolter(run.Region);
    if (!revolter) return true;
    // By default the revolter uses its own list. The two part only in the recruitment case, where
    // the rebels act on the deciding faction's list.
    TFaction* listOwner = revolter;
    int32_t kind = RevoltSecondary;
    if (revolter == &run.Faction) {
      // A faction stirring its own people raises rebels, from its own list.
      revolter = sim_.FindFactionByTag("REB");
      listOwner = &run.Faction;
      kind = RevoltRecruitment;
      if (!revolter) return true;
    } else if (Dice(100) <= chance) {
      kind = RevoltPrimary;
    }
    run.Send(run.Def->Effect_Str_RevoltTrigger, run.RegionName);
    // The result is not read: the decision ends and its use is spent even when the trigger answers
    // false.
    host_links::FactionTriggerAdvRevolt(*revolter, *listOwner, run.Region, kind);
    Remove(run, true);
    run.Tell("rgd_Msg_NoSuccess", run.DecisionName(), run.RegionName);
    return false;
  }

  void SendSuccess(const DecisionRun& run) {
    const std::string& key = run.Def->Effect_Str_Success;
    if (key.empty()) return;
    if (!run.Def->HasAttribute("*ContestStake*")) {
      run.SendPlain(key);
      return;
    }
    // The status and the leading faction are read from the area's capital region. As this message
    // goes out before RiseOwnStatus and LowerOtherStatus, it shows the standing before this
    // decision changes it. Without a capital the status is -1 and no leader is named.
    const int32_t capital = map_links::ColonialAreaCapital(run.Region);
    const int32_t status = capital >= 0 ? commons_.GetMaxColStatus(capital) : -1;
    const std::string areaName = host_links::ColonialAreaName(run.Region);
    const TFaction* dominant = capital >= 0 ? commons_.GetTopColonialFaction(capital) : nullptr;
    run.Send(key, run.Faction.GetFactionName(), ColonialStatusText(status), areaName,
             IsCommonKey(key) && dominant ? dominant->GetFactionName() : std::string());
  }

  void ChangePenetration(const DecisionRun& run, TRegion& record) {
    const TRgnDecisionDef& def = *run.Def;
    // Works only in an uncolonized region still below the cap. With penetration 45, a change of 10
    // and a cap of 50, the region ends at 50.
    if (def.Effect_CPChange <= 0 || record.ColonialPen >= def.Effect_CPCap || !commons_.IsUncolonized(run.Region))
      return;
    record.SetColonialPen(
        static_cast<int32_t>(std::min<int64_t>(def.Effect_CPCap, int64_t{record.ColonialPen} + def.Effect_CPChange)));
    run.Send(def.Effect_Str_CPChange, run.RegionName, std::to_string(record.ColonialPen));
  }

  void Explore(const DecisionRun& run) {
    // A region the faction already knows brings neither a message nor a reveal to others. Rule
    // value 1 shares the discovery with all factions, higher values keep it to the deciding one,
    // and 0 or less turns the effect off.
    if (rulExploration <= 0 || !run.Def->Effect_RevealUnknownRgn || run.Faction.IsRegionKnown(run.Region)) return;
    if (rulExploration == 1) {
      for (int32_t f = 0; f < sim_.Factions->Count(); ++f) sim_.Factions->GetFaction(f)->SetRegionKnown(run.Region);
    } else {
      run.Faction.SetRegionKnown(run.Region);
    }
    run.Send(run.Def->Effect_Str_RevealUnknown, run.RegionName, run.Faction.GetAdjectiveM());
  }

  void DiscoverResource(const DecisionRun& run) {
    const int32_t chance = run.Def->Effect_ResDiscoverChance;
    // The check for something left to find comes before the roll, so the pick below has a resource
    // to choose from.
    if (chance <= 0 || !commons_.HasUndiscoveredResources(run.Region) || chance < Dice(100)) return;
    const int32_t merchandise = commons_.PickUndiscoveredResource(run.Region);
    commons_.DiscoverResource(run.Region, merchandise);
    const TMerchandise* found = GameMerchandise(merchandise);
    run.Send(run.Def->Effect_Str_ResDiscover, run.Faction.GetAdjectiveM(), found ? found->Name : std::string(),
             run.RegionName, {}, CategoryResource);
  }

  void ChangeRevoltRisk(const DecisionRun& run) {
    const TRgnDecisionDef& def = *run.Def;
    if (def.Effect_RevoltRiskMod == 0) return;
    TFaction* revolter = host_links::RegionLikeliestRevolter(run.Region);
    if (!revolter) return;
    const int32_t value = host_links::FactionRevoltRegionValue(*revolter, run.Region);
    // Writing the value back enters an unlisted region at its starting 100, even if the change
    // below is then refused.
    host_links::FactionSetRevoltRegionValue(*revolter, run.Region, value);
    const int64_t changed = int64_t{value} + def.Effect_RevoltRiskMod;
    // A result under the minimum is dropped, not raised to it: 100 with a change of -30 and a
    // minimum of 80 gives 70, so 100 stays. The clamp keeps the 64-bit sum within range before it
    // is narrowed, and a stored result below 1 takes the region off the list.
    if (changed >= def.Effect_RevoltRiskModMin)
      host_links::FactionSetRevoltRegionValue(*revolter, run.Region, static_cast<int32_t>(std::clamp<int64_t>(
                                                                           changed, INT32_MIN, INT32_MAX)));
  }

  // n people join the region, and the faction's capital religion and national
  // ethnic group gain the share the newcomers stand for.
  void ChangePopAsNational(const DecisionRun& run, TRegionCmn& common) {
    common.ChgPopulation(run.Def->Effect_ChangePopAsNat, run.Faction.GetNationalEthnic(),
                         run.Faction.GetCapitalReligion());
    run.Send(run.Def->Effect_Str_PopAsNatChg, run.RegionName, std::to_string(common.GetPopTotal()));
  }

  void StartStructure(const DecisionRun& run) {
    const int32_t defUID = run.Def->Effect_StartStructure;
    if (defUID == -1) return;
    const TStrucDef* strucDef = StrucDefs ? StrucDefs->Get(defUID) : nullptr;
    // The structure is created only when the faction's build check returns 0; otherwise the effect
    // is skipped without a message.
    if (!strucDef || run.Faction.CheckBuildStructure(run.Region, nullptr, false, true, strucDef) != 0) return;
    run.Faction.CreateStructure(defUID, run.Region, "_genName", true, false, 1, 1);
    run.Send(run.Def->Effect_Str_StartStructure, run.RegionName);
  }

  void RiseOwnStatus(const DecisionRun& run, TRegion& record) {
    const int32_t value = run.Def->Effect_RiseOwnColStatusTo;
    if (value == -1) return;
    TFaction& faction = run.Faction;
    const int32_t region = run.Region;
    // Status is held by the area's capital region, so a decision elsewhere in the area does
    // nothing. The faction must already lead there, and the highest status must be below the new
    // one: raising to 2 where 2 is reached changes nothing.
    if (map_links::ColonialAreaCapital(region) != region || commons_.GetMaxColStatus(region) >= value ||
        commons_.GetTopColonialFaction(region) != &faction)
      return;
    record.SetColStatus(value);
    if (value >= 1 && value <= 4) {
      // The number and the pointer name the same owner and must change together, before
      // UpdateLegitOwners runs over the table.
      if (TRegionCmn* common = commons_.Get(region)) {
        common->LegitOwnerUID = faction.UID;
        common->LegitOwner = &faction;
      }
      commons_.UpdateLegitOwners();
    }
    const std::vector<int32_t> area = map_links::ColonialAreaRegions(region);
    // At these two statuses the faction absorbs every other faction whose capital lies in the
    // area, taking the shares set in the parameters. Factions without a capital region are passed
    // over.
    if (value == 2 || value == 3) {
      for (int32_t f = 0; f < sim_.Factions->Count(); ++f) {
        TFaction* other = sim_.Factions->GetFaction(f);
        if (!other || other == &faction) continue;
        const TRegion* capital = other->GetCapitalRegion(false, false);
        if (!capital || std::find(area.begin(), area.end(), capital->UID) == area.end()) continue;
        TAbsorbParams params;
        params.AreaUID = -1;
        params.PercMatAssets = 50;
        params.PercImmatAssets = 75;
        params.PercLoy = 50;
        params.PercMC = 100;
        params.PercColPen = 50;
        params.PercLand = 75;
        params.PercNav = 75;
        commons_.AbsorbFaction(&faction, other, params);
        if (faction.GetRelationship(other, true) < 0) faction.AlterRelationship(other, 0, false);
      }
    }
    if (TFaction* rival = TopRival(faction, region)) {
      const TRegion* rivalRecord = rival->Regions ? rival->Regions->Fetch(region, false) : nullptr;
      const int32_t rivalPen = rivalRecord ? rivalRecord->ColonialPen : 0;
      // The rival needs at least half the faction's penetration and must then win a roll: against
      // 81 the half is 40, so a rival at 45 qualifies and starts the crisis on a roll up to 45.
      // The rival is the initiator and the deciding faction the target.
      if (rivalPen >= record.ColonialPen / 2 && rivalPen >= Dice(100))
        host_links::DiplomacyGenerateNewCrisis(*rival, faction, region);
    }
    map_links::UpdateColonialStatus(region);
    run.Send(run.Def->Effect_Str_RiseOwnStatus, run.RegionName, ColonialStatusText(value));
  }

  // The other faction with the highest penetration in the region; nullptr when none.
  TFaction* TopRival(TFaction& faction, int32_t region) const {
    return commons_.GetTopOtherColPenFaction(region, &faction);
  }

  void LowerOtherStatus(const DecisionRun& run) {
    const int32_t value = run.Def->Effect_LowerOthColStatusTo;
    if (value == -1) return;
    const int32_t region = run.Region;
    // Only ever lowers: the new value must be below the area's highest status, and the region must
    // be the area's capital.
    if (map_links::ColonialAreaCapital(region) != region || value >= commons_.GetMaxColStatus(region)) return;
    TFaction* dominant = commons_.GetTopColonialFaction(region);
    // A faction that leads the area itself is left alone, so the decision cannot lower its own
    // status.
    if (!dominant || dominant == &run.Faction || !dominant->Regions) return;
    if (TRegion* record = dominant->Regions->Fetch(region, true)) record->SetColStatus(value);
    map_links::UpdateColonialStatus(region);
    run.Send(run.Def->Effect_Str_LowerOthStatus, run.RegionName, run.Faction.GetFactionName(),
             dominant->GetFactionName(), ColonialStatusText(value));
  }

  THost& host_;
  TGameSim& sim_;
  TRegionCmns& commons_;
};

}  // namespace

// Missing game data skips the decisions but still returns true. An exception ends the step for all
// remaining factions, skips the message pump and returns false, while changes already made to
// earlier factions stay.
bool THost::CheckRegionalDecisions() {
  try {
    HostLog({"Starting CheckRegionalDecisions"}, false, LogReporting);
    if (Sim && Sim->RegionCmns && Sim->Factions) {
      RegionalDecisions decisions(*this, *Sim);
      for (int32_t f = 0; f < Sim->Factions->Count(); ++f)
        if (TFaction* faction = Sim->Factions->GetFaction(f)) decisions.RunFaction(*faction);
    }
    PumpMessages();
    HostLog({"Ending CheckRegionalDecisions"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckRegionalDecisions", "Exception caught:", e.what(), "Init"}, LogError);
    return false;
  }
}

}  // namespace tolk
