// Forces that come and go without orders at the end of the turn: yearly dismissal and demobilisation, automatic raising by area, units spawned by their abilities, and the release of temporary garrisons.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rule_routines.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Passed to the region table after stacks in a region gained or lost units, so that its figures
// for the region follow the change.
constexpr int32_t RaiseRegionRefresh = 16;
// Passed to a stack after its units changed. A stack left empty is killed instead of refreshed.
constexpr int32_t RaiseStackRefresh = 3;
constexpr int32_t RaiseMessageCategory = 3;
// Leader abilities: kind 6 raises more units in its area, kind 5 keeps units from going home.
constexpr int32_t PatrioticLeaderAbility = 6, DismissalLeaderAbility = 5;
// DoUnitsSpawningFromAbi reads its parameters as follows: 0, 2 and 4 are unit definitions with
// their chances in 1, 3 and 5; 6 is the change of chance per living offspring; 7 set to 1 demands
// a siege; 8 and 9 are added on open and on wild terrain.
constexpr int32_t SpawningAbility = 26;
// The bonus counts levels above the first, so a level 1 ability gives 0 and a level 3 ability
// gives 10.
constexpr int32_t LeaderLevelBonus = 5;
// A garrison of at most this many line units inside a VP city of its home area stays.
constexpr int32_t HomeGarrisonLineUnits = 2;
constexpr int32_t LineUnitClass = 2;
// The factor is applied once for each condition met, so two of them multiply the chance by 1.5625.
constexpr double DismissalPenaltyFactor = 125.0 / 100.0;

// The bonus of a leader ability of that level.
int32_t LeaderAbilityBonus(const TAbiSubU& ability) { return LeaderLevelBonus * (ability.EffLevel - 1); }

// An ability without a definition reads as 0 for every parameter, which the callers take as no
// effect.
int32_t AbilityParam(const TAbiSubU& ability, int32_t index) { return ability.Def ? ability.Def->GetParam(index) : 0; }

// The first model's kind decides the kind of a new stack for the definition.
int32_t DefStackKind(const TUnitDef& def) {
  // Only the first model is looked at. A definition without models, or whose model is not found,
  // gets a land stack.
  const TModel* model = def.ModelTypes.Count() > 0 && Models ? Models->Get(def.ModelTypes.Keys().Get(0)) : nullptr;
  return model ? model->Kind : LandKind;
}

// A new free unit of the definition at full strength in the stack; nullptr when the stack refuses it.
TUnit* CreateFreeUnit(TGroup& stack, int32_t unitDefUID) {
  // On refusal the stack is returned as it was, possibly empty, and the caller has to deal with
  // it. On success the sub-units are created before the update, so the refresh takes them into
  // account.
  TUnit* unit = stack.CreateUnit(unitDefUID, -2, 2, std::string(GeneratedNameRequest));
  if (!unit) return nullptr;
  unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  stack.Update(RaiseStackRefresh);
  return unit;
}

// A stack besieges when its region holds structures of an enemy, it is not passive, it holds a sub-unit that is
// not support, and no enemy force stands against it there.
bool StackIsBesieging(const TGroup& stack, const TRegionCmns& commons) {
  if (stack.Posture == psPassive) return false;
  if (!commons.HasEnemyStruc(stack.FactionUID, stack.StartSubSpace, false)) return false;
  bool combat = false;
  // Both loops carry the combat flag in their condition, so the search ends at the first sub-unit
  // that is not support. A stack made up of support only does not besiege.
  for (int32_t u = 0; u < stack.Count() && !combat; ++u) {
    const TUnit* unit = stack.GetUnit(u);
    for (int32_t s = 0; s < unit->Count() && !combat; ++s) combat = !unit->GetSubUnit(s)->IsSupport();
  }
  return combat && commons.GetEnemyGroupsNb(LandKind, stack.FactionUID, false, 0, stack.StartSubSpace) == 0;
}

// The friendly and enemy VP cities of an area, counted once per faction and area in a step.
class VPCityCounts {
 public:
  // Keeps a reference to the region table, so the object must not outlive it. Counts are not
  // renewed once made, which is why each step builds its own object.
  VPCityCounts(const TRegionCmns& commons, bool log) : commons_(commons), log_(log) {}

  // The faction's friendly and enemy counts in the area. The counts depend on the faction asking, so a count
  // made for one faction is never handed to another.
  std::pair<int32_t, int32_t> Get(const TFaction& faction, int32_t areaUID) {
    // Faction and area form the key together. A repeated request is answered from the map and
    // writes no second pair of log lines.
    const auto key = std::make_pair(faction.UID, areaUID);
    const auto found = counts_.find(key);
    if (found != counts_.end()) return found->second;
    TIntList cities;
    commons_.GetFriendlyCitiesInArea(cities, areaUID, true, faction.UID);
    const int32_t friendly = cities.Count();
    // The same list serves both searches, so the friendly count has to be taken before this call.
    commons_.GetEnemyCitiesInArea(cities, areaUID, true, faction.UID);
    const int32_t enemy = cities.Count();
    if (log_) {
      const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
      const std::string name = area ? area->Name : std::string();
      WriteLog({"Friendly VP in Area", name + ":", friendly}, LogReporting, ChannelHost);
      WriteLog({"Enemy VP in Area", name + ":", enemy}, LogReporting, ChannelHost);
    }
    counts_[key] = {friendly, enemy};
    return {friendly, enemy};
  }

 private:
  const TRegionCmns& commons_;
  bool log_;
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> counts_;
};

// The situation of one area as the auto-raise rules read it for one faction.
struct AreaFigures {
  // These are sums of the land and naval values returned by the region table and not plain numbers
  // of units. The rules compare them only with each other and with 0.
  int32_t EnemyUnits = 0, AlliedUnits = 0;
  int32_t FriendlyVP = 0, EnemyVP = 0;
  // Both stay 0 unless the simple-loyalty rule is on, and LoyaltyTerm then gives 20.
  int32_t Loyal = 0, Disloyal = 0;
  // Zero means that no leader bonus applies in the area.
  int32_t Patriotic = 0;
};

int32_t LoyaltyTerm(const AreaFigures& a) {
  // The threefold tests come before the plain ones, or they would not be reached. Loyal 10 against
  // 40 gives -40, 20 against 40 gives -20, 50 against 10 gives 40, and a tie gives 20. Multiplying
  // in 64 bits avoids overflow.
  if (3LL * a.Loyal < a.Disloyal) return -40;
  if (a.Loyal < a.Disloyal) return -20;
  if (3LL * a.Disloyal < a.Loyal) return 40;
  return 20;
}

// The percentage of the kind's units raised by its auto-raise rule; the first case that applies wins.
int32_t AutoRaiseCoefficient(int32_t rule, const AreaFigures& a) {
  const int32_t evp = a.EnemyVP, fvp = a.FriendlyVP, eu = a.EnemyUnits, au = a.AlliedUnits;
  switch (rule) {
    case 0:
    case 2: {
      // Rules 0 and 2 share the same cases and differ only in some percentages: with 3 enemy and 1
      // friendly city, rule 0 gives 25 and rule 2 gives 30.
      const bool zero = rule == 0;
      if (evp > 0 && fvp == 0 && a.Loyal < a.Disloyal) return 0;
      if (evp > 0 && fvp == 0) return zero ? 12 : 10;
      if (evp > fvp && fvp > 0) return zero ? 25 : 30;
      if (evp > 0 && evp <= fvp) return zero ? 37 : 40;
      if (fvp > 0 && evp == 0 && eu > 0) return 50;
      if (eu == 0) return zero ? 25 : 50;
      // What is left at this point is an area where neither side has VP cities but enemy units are
      // present.
      return 100;
    }
    case 1:
      // Without allied units the rule gives 50 whatever the cities are. With them, the final 100
      // is left for equal city counts, including none on either side.
      if (au == 0) return 50;
      if (evp > fvp && fvp == 0) return 40;
      if (evp > fvp && fvp > 0) return 30;
      if (fvp > evp && au > 0) return 20;
      return 100;
    case 3: {
      // This rule adds three terms instead of picking one figure. With 1 friendly and 4 enemy
      // cities (30), allied units 10 against 15 (20) and loyalty 10 against 40 (-40), the result
      // is 10.
      int32_t cities = 0;
      if (evp == 0 && fvp > 0) cities = -10;
      else if (fvp == 0 && evp > 0) cities = 40;
      else if (3LL * fvp < evp) cities = 30;
      else if (evp > fvp) cities = 20;
      int32_t units = 0;
      // Being far outnumbered and being far ahead both cost 10. Only a moderate enemy lead raises
      // the figure.
      if (3LL * au < eu) units = -10;
      else if (au < eu) units = 20;
      else if (3LL * eu < au) units = -10;
      return LoyaltyTerm(a) + cities + units;
    }
    case 4:
    case 5: {
      // When the enemy holds all the VP cities, the -90 outweighs the best loyalty term of 40, so
      // the result is negative. CheckAutoRaise then raises nothing, as it drops such a result
      // before adding any leader bonus.
      int32_t cities = 0;
      if (evp == 0 && fvp > 0) cities = 30;
      else if (fvp == 0 && evp > 0) cities = -90;
      else if (3LL * fvp < evp) cities = -30;
      int32_t units = 0;
      if (3LL * au < eu) units = -40;
      else if (au < eu) units = -20;
      return LoyaltyTerm(a) + cities + units;
    }
    // An unknown rule number gives 0, so its units are not raised.
    default: return 0;
  }
}

// One region selection of the auto-raise: the area to search, its filter words, and whether allied control counts.
struct RaiseSelection {
  // When set, the search uses the definition's AltArea instead of its Area.
  bool Alternative;
  const char* Filter;
  bool CheckControl;
};

// The order of the entries is the order of preference: CheckAutoRaise tries them one by one and
// takes the first that yields a region. Only rule 3 looks for wild terrain, and it has no second
// choice.
std::vector<RaiseSelection> RaiseSelections(int32_t rule) {
  switch (rule) {
    case 3: return {{false, "WildTerrains;NotEnemy", false}};
    case 5:
      return {{false, "OwnedVPCities;NotEnemy;Squared", true},
              {false, "OwnedVPCities;NotEnemy;Squared", true},
              {true, "OwnedVPCities;NotEnemy;Squared", true},
              {true, "OwnedCities;NotEnemy;Squared", true}};
    case 1: return {{false, "OwnedVPCities;NotEnemy", true}, {true, "OwnedVPCities;NotEnemy;Squared", true}};
    default:
      return {{false, "OwnedVPCities;NotEnemy", true},
              {false, "OwnedCities;NotEnemy;Squared", true},
              {true, "OwnedVPCities;NotEnemy;Squared", true},
              {true, "OwnedCities;NotEnemy;Squared", true}};
  }
}

// The auto-raise runs on two turns of the year in the usual calendars, every turn in any other.
bool AutoRaiseDue(int32_t turn, int32_t turnsPerYear) {
  // The test avoids a remainder by zero when no turns per year are set; such a calendar falls to
  // the default case and is due every turn.
  const int32_t ofYear = turnsPerYear > 0 ? turn % turnsPerYear : 0;
  switch (turnsPerYear) {
    // In a calendar of 12 turns, turn 18 leaves 6 and is due, while turn 19 leaves 7 and is not.
    case 12: return ofYear == 1 || ofYear == 6;
    case 24: return ofYear == 3 || ofYear == 14;
    case 48: return ofYear == 5 || ofYear == 25;
    default: return true;
  }
}


// The spawning step's progress text (prefix, UID, a space, name), reported only if the step fails. The step sets it
// for every stack and sub-unit it looks at: it is written into a second kept text, whose room stays from one use to
// the next, rather than built from pieces, and the two are swapped once it is whole, so that a failure while writing
// it still reports the text before.
struct SpawningTrace {
  // The exception handler reads text, while next is only the working copy in which a new trace is
  // put together.
  std::string text, next;
  void Set(std::string_view prefix, int32_t uid, const std::string& name) {
    next.assign(prefix);
    next += std::to_string(uid);
    next += ' ';
    next += name;
    text.swap(next);
  }
};
}  // namespace

// ---- The faction's auto-raise table ----

int32_t TFaction::GetAutoRaise(int32_t unitDefUID) const { return GetAutoRaiseMax(unitDefUID); }

// ---- Yearly dismissal and demobilisation ----

bool THost::CheckAutoDismiss() {
  std::string trace;
  try {
    // The lower bound of 1 prevents a remainder by zero. With 12 turns a year the step runs on
    // turns 12, 24 and 36; with a value of 1 it runs every turn.
    const int32_t turnsPerYear = std::max(1, Sim->TurnsPerYear);
    if (Sim->CurrentTurn % turnsPerYear != 0) return true;
    HostLog({"Starting CheckAutoDismiss"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    VPCityCounts vpCounts(commons, FullDebug);
    TCodeSet lineClass;
    lineClass.set(LineUnitClass);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      faction->BuildUnitsList(2, -1);
      std::vector<int32_t> unitUIDs;
      // The UIDs are copied because the loop below removes units and can kill whole stacks, which
      // would leave pointers from the work list dangling.
      for (const TUnit* unit : faction->UnitsWorkList) unitUIDs.push_back(unit->UID);
      // A faction demobilises at peace and without a national threat.
      const bool mayDemobilize = faction->IsAtPeaceUnthreatened();
      for (auto it = unitUIDs.rbegin(); it != unitUIDs.rend(); ++it) {
        // Each unit is looked up again by UID, and one that is gone by now is skipped.
        TUnit* unit = faction->GetUnitByUID(*it, true);
        if (!unit) continue;
        TGroup* stack = unit->GetParentGroup();
        // A unit that has a leader is exempt from demobilisation as well as from dismissal.
        if (!stack || unit->HasLeader()) continue;
        trace = std::to_string(unit->UID) + " " + unit->GetName() + " | Check";
        const TUnitDef* def = unit->GetUnitDef();
        if (!def) continue;
        // The region is remembered now because the stack may be killed before the region is
        // refreshed at the end of the loop.
        const int32_t regionUID = stack->StartSubSpace;
        bool dismiss = false;
        // Demobilisation needs no dice. In war or under threat the same unit falls through to the
        // dismissal chance of the other branch.
        if (mayDemobilize && MeetsRequirement("*Mobilize*", def->Attributes)) {
          trace = std::to_string(unit->UID) + " " + unit->GetName() + " | Demobilize";
          // The men and officers go back to the pools they came from.
          for (int32_t s = 0; s < unit->Count(); ++s) {
            const TModel* model = unit->GetSubUnit(s)->GetModel();
            if (!model) continue;
            // Conscripts and officers are given back from the cost of each sub-unit's model. A
            // dismissal by chance, in the other branch, gives nothing back.
            faction->SetConscripts(faction->GetConscripts() + model->Cost.Conscripts);
            faction->SetOfficers(faction->GetOfficers() + model->Cost.Officers);
          }
          dismiss = true;
        } else {
          // A definition with no dismissal percentage is kept whatever its supply or the situation
          // of its area.
          const int32_t percent = faction->GetAutoRaiseDismissPerc(def->UID);
          if (percent <= 0) continue;
          trace = std::to_string(unit->UID) + " " + unit->GetName() + " | Dismiss";
          double chance = percent;
          // A base of 40 becomes 50 for a unit out of supply and 62.5 if the enemy also holds more
          // VP cities in its area. Cutting off the fraction gives 62, and a leader bonus of 10
          // leaves 52.
          if (!unit->IsSupplied()) chance *= DismissalPenaltyFactor;
          // Without a home area there is neither the penalty for lost cities nor the exemption for
          // a home garrison.
          if (def->Area >= 0) {
            const auto [friendly, enemy] = vpCounts.Get(*faction, def->Area);
            if (enemy > friendly) chance *= DismissalPenaltyFactor;
            const TArea* area = Areas ? Areas->Get(def->Area) : nullptr;
            const TRegionCmn* common = commons.Get(regionUID);
            // Setting the chance to 0 discards any penalties applied above. The whole stack is
            // counted, so a third line unit in it ends the exemption for all its units.
            if (area && area->Contains(regionUID) && stack->InStructure == 1 && common && common->VP > 0 &&
                stack->CountUnitsOfClasses(lineClass, false) <= HomeGarrisonLineUnits)
              chance = 0;
          }
          int32_t reduction = 0;
          // The leader is sought anew for each unit, since earlier removals in this loop may have
          // changed the stack.
          stack->FindLeader();
          TSubUnit* leader = stack->GetLeader();
          if (leader) {
            // The first parameter only switches the ability on. The size of the reduction comes
            // from the level, so a level 1 leader reduces nothing.
            const TAbiSubU* ability = leader->GetBestAbility(AbiApplyLeader, DismissalLeaderAbility);
            if (ability && AbilityParam(*ability, 0) != 0) reduction = LeaderAbilityBonus(*ability);
          }
          const int32_t final = static_cast<int32_t>(chance) - reduction;
          // The unit goes when the roll does not exceed the final chance, so a higher figure means
          // a likelier dismissal.
          if (final < Dice(100)) continue;
          if (FullDebug) {
            if (leader)
              HostLog({"Dismissal reduction from", leader->GetName(), "Coefficient (%)", reduction}, false,
                      LogReporting);
            HostLog({"Dismissing", unit->GetName(), "in region", stack->GetStartRegionName(), "% chance:", final},
                    false, LogReporting);
          }
          dismiss = true;
        }
        if (!dismiss) continue;
        // The event is made before the removal because it needs the unit's name, and the unit is
        // not touched afterwards.
        if (faction->Events) faction->Events->MakeUnitDismissedEvent(unit->GetName(), regionUID);
        stack->RemoveUnit(unit, false);
        // Killing an emptied stack keeps the faction from holding one without units. From here on
        // only the saved region UID is used.
        if (stack->Count() == 0)
          faction->KillGroup(stack, false);
        else
          stack->Update(RaiseStackRefresh);
        commons.Update(regionUID, RaiseRegionRefresh);
      }
    }
    PumpMessages();
    HostLog({"Ending   CheckAutoDismiss"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    if (FullDebug)
      WriteLog({"THost.CheckAutoDismiss (FullDebug)", "Exception caught:", trace, e.what()}, LogError, ChannelMain);
    return false;
  }
}

// ---- Automatic raising ----

bool THost::CheckAutoRaise() {
  std::string defTrace;
  try {
    if (!AutoRaiseDue(Sim->CurrentTurn, Sim->TurnsPerYear)) return true;
    HostLog({"Starting CheckAutoRaise"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    VPCityCounts vpCounts(commons, FullDebug);
    TFactions& factions = *Sim->Factions;
    // Without loaded definitions the count is 0 and the loop over them does nothing.
    const int32_t defCount = UnitDefs ? UnitDefs->Count() : 0;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->AutoRaise == 0) continue;
      faction->BuildUnitsList(2, -1);
      // Fielded units by definition, counted once for the faction: a definition is raised only after its own
      // count is read, so what earlier definitions raised never changes a later count.
      std::map<int32_t, int32_t> fielded;
      for (const TUnit* unit : faction->UnitsWorkList) ++fielded[unit->UnitType];
      // The figures depend on which side the faction is on, so this cache is started afresh for
      // each faction.
      std::map<int32_t, AreaFigures> areaCache;
      TIntList reinforcedRegions;
      // Runs parallel to reinforcedRegions: the text at an index lists the units raised in the
      // region at the same index.
      std::vector<std::string> reinforcedUnits;
      for (int32_t index = 0; index < defCount; ++index) {
        const TUnitDef* def = UnitDefs->Get(index);
        // A rule of -1 means the definition is not raised automatically. A force pool of 0 allows
        // no units, while -1 sets no limit.
        if (!def || def->AutoRaise == -1 || def->ForcePool == 0) continue;
        const int32_t maxNb = faction->GetAutoRaise(def->UID);
        if (maxNb == 0) continue;
        defTrace = std::to_string(def->UID) + " " + def->Name;
        int64_t room = INT32_MAX;
        int32_t counted = 0;
        if (def->ForcePool != -1) {
          room = def->ForcePool;
          const auto found = fielded.find(def->UID);
          // Takes the fielded units off the pool without going below 0. With a pool of 25 and 15
          // in the field, room ends at 10 and counted at 15. A full pool leaves no room and is
          // dropped below before counted is used.
          for (int32_t n = found == fielded.end() ? 0 : found->second; n > 0; --n)
            if (room > 0) {
              --room;
              if (room > 0) ++counted;
            }
        }
        const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(room, maxNb));
        if (wanted <= 0) continue;
        // This is the unused share of the pool: with 25 in the pool and 15 counted, 10 * 100 / 25
        // = 40. It slows raising as the pool runs out.
        const int32_t poolPercent =
            def->ForcePool == -1 ? 100
                                 : RandomRound(static_cast<double>(def->ForcePool - counted) * 100.0 / def->ForcePool);
        const int32_t areaUID = def->Area;
        if (areaUID < 0) {
          HostLog({"Unknown area for unit", def->UID, def->Name, "Area ID", areaUID}, false, LogReporting);
          continue;
        }
        // The figures are gathered once for each area and shared by all definitions of that area,
        // so units raised earlier in this step do not change them.
        auto cached = areaCache.find(areaUID);
        if (cached == areaCache.end()) {
          AreaFigures figures;
          if (const TArea* area = Areas ? Areas->Get(areaUID) : nullptr) {
            // Land and naval forces are added into the same two totals.
            for (const int32_t kind : {LandKind, NavalKind}) {
              figures.EnemyUnits += commons.GetEnemyUnitsValueInArea(*area, faction->UID, kind, 10, 25, 50, 75, 100);
              figures.AlliedUnits += commons.GetAlliedUnitsValueInArea(*area, faction->UID, kind, 10, 25, 50, 75, 100);
            }
          }
          std::tie(figures.FriendlyVP, figures.EnemyVP) = vpCounts.Get(*faction, areaUID);
          // Loyalty points exist only under the simple-loyalty rule; asking for them under any other rule is
          // refused as a fatal fault, which would end every turn of such a game here. They count 0 instead.
          if (rulSimpleLoyalty) commons.GetLoyaltyPoints(areaUID, figures.Loyal, figures.Disloyal);
          if (TSubUnit* leader = commons.GetLeaderByAbiInArea(areaUID, faction->UID, PatrioticLeaderAbility)) {
            // The bonus joins the level and the first parameter: level 3 with a parameter of 15
            // gives 10 + 15 = 25. A parameter of 0 switches the ability off altogether.
            const TAbiSubU* ability = leader->GetBestAbility(AbiApplyLeader, PatrioticLeaderAbility);
            if (!ability)
              HostLog({"While checking leader value: erroneous logic", leader->GetName()}, false, AnomalyLogLevel);
            else if (AbilityParam(*ability, 0) != 0)
              figures.Patriotic = LeaderAbilityBonus(*ability) + AbilityParam(*ability, 0);
          }
          cached = areaCache.emplace(areaUID, figures).first;
        }
        const AreaFigures& figures = cached->second;
        int32_t coeff = AutoRaiseCoefficient(def->AutoRaise, figures);
        // The test stands before the leader's bonus, so a leader can strengthen raising where the
        // rule allows it but cannot start it where the rule gives 0 or less.
        if (coeff <= 0) continue;
        if (figures.Patriotic != 0) {
          coeff += figures.Patriotic;
          if (FullDebug)
            HostLog({"Patriotic leader in area", areaUID, "base adjusted by", figures.Patriotic}, false, LogReporting);
        }
        // With 10 wanted, a coefficient of 50 and a pool share of 40, the count is 10 * 0.5 * 0.4
        // = 2.
        const int32_t count = RandomRound(static_cast<double>(wanted) * coeff / 100.0 * poolPercent / 100.0);
        if (FullDebug)
          HostLog({"AutoRaise coeff in Area", areaUID, "for", faction->GetFactionName(), def->Name, "%:", coeff,
                   "PoolCoeff:", poolPercent, "MaxNb:", count},
                  false, LogReporting);
        // As long as successive units of a definition land in the same region they join one stack.
        // Another region, or the next definition, starts a new one.
        int32_t previousRegion = -1;
        TGroup* stack = nullptr;
        const std::vector<RaiseSelection> selections = RaiseSelections(def->AutoRaise);
        for (int32_t n = 0; n < count; ++n) {
          int32_t regionUID = -1;
          // The search starts again from the first preference for each unit, so units of one
          // definition can end up in different regions.
          for (const RaiseSelection& selection : selections) {
            const int32_t searched = selection.Alternative ? def->AltArea : def->Area;
            regionUID = host_links::ScriptSelectRegInArea(*faction, searched, selection.Filter, true,
                                                          selection.CheckControl);
            if (regionUID >= 0) break;
          }
          // If no selection yields a region, the remaining units of this definition are given up
          // and the step goes on with the next definition.
          if (regionUID < 0) break;
          TRegion* record = faction->Regions->Fetch(regionUID, true);
          if (!record) break;
          if (FullDebug)
            HostLog({"Region", regionUID, record->GetName(), "will be used for UnitDef", def->UID, def->Name}, false,
                    LogReporting);
          if (!stack || regionUID != previousRegion) {
            stack = faction->CreateGroup(record, -2, 1, false, 0, DefStackKind(*def),
                                         std::string(GeneratedNameRequest));
            if (!stack) break;
            previousRegion = regionUID;
          }
          TUnit* unit = CreateFreeUnit(*stack, def->UID);
          if (!unit) {
            // A stack just created for the refused unit would stay behind empty, so it is killed.
            // One that already took units from this loop is kept.
            if (stack->Count() == 0) faction->KillGroup(stack, true);
            stack = nullptr;
            break;
          }
          commons.Update(regionUID, RaiseRegionRefresh);
          // An entry reads as the definition's UID, an ampersand and the unit's name, and entries
          // of the same region are joined by a bar. Whatever reads the event relies on this
          // layout.
          const std::string entry = std::to_string(def->UID) + "&" + unit->GetName();
          const int32_t at = reinforcedRegions.IndexOf(regionUID);
          if (at < 0) {
            reinforcedRegions.Add(regionUID);
            reinforcedUnits.push_back(entry);
          } else {
            reinforcedUnits[static_cast<size_t>(at)] += "|" + entry;
          }
          if (FullDebug)
            HostLog({"Raising", faction->GetFactionName(), " - ", unit->GetName(), "in region", regionUID,
                     stack->GetStartRegionName()},
                    false, LogReporting);
        }
      }
      // The faction gets one event for the whole step, however many regions and units it covers.
      if (reinforcedRegions.Count() > 0 && faction->Events)
        faction->Events->MakeRenforcementEvent(reinforcedRegions, reinforcedUnits);
    }
    PumpMessages();
    HostLog({"Ending CheckAutoRaise"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckAutoRaise", "Error on unit", defTrace, "Exception caught:", e.what()}, LogError,
             ChannelMain);
    return false;
  }
}

// ---- Units spawned by their abilities ----

bool THost::DoUnitsSpawningFromAbi() {
  SpawningTrace trace;
  try {
    HostLog({"Starting DoUnitsSpawningFromAbi"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      const std::vector<TGroup*> stacks = faction->Groups();
      // All counts are reset in a pass of their own, because an offspring may stand in a different
      // stack from its spawner and would otherwise be counted before the reset.
      for (TGroup* stack : stacks) {
        trace.Set("Spawner clearing ", stack->UID, stack->GetName());
        stack->BuildSubUnitList();
        for (TSubUnit* subUnit : stack->SubUnits) subUnit->OffspringCount = 0;
      }
      // Sub-units to remove are only noted here and taken out after the loop, so the stacks being
      // walked do not change underneath it.
      std::vector<int32_t> doomed;
      for (TGroup* stack : stacks) {
        const std::vector<TSubUnit*> subUnits = stack->SubUnits;
        for (TSubUnit* subUnit : subUnits) {
          // A UID below 1 marks a sub-unit that was not spawned or has already lost its spawner.
          if (subUnit->SpawnerUID < 1) continue;
          trace.Set("Spawner and offsprings checks ", subUnit->UID, subUnit->GetName());
          bool marked = false;
          TSubUnit* spawner = faction->GetSubUnitByUID(subUnit->SpawnerUID, true);
          if (spawner && spawner->GetRegionUID() == subUnit->GetRegionUID()) {
            ++spawner->OffspringCount;
          } else if (spawner) {
            // Away from its spawner's region, an offspring with this attribute is removed; any
            // other still counts towards the spawner's total.
            if (subUnit->HasAttribute("*SpawnKillNoRegion*"))
              marked = true;
            else
              ++spawner->OffspringCount;
          } else {
            // The link is cleared when the spawner is gone, so an offspring that survives is
            // treated as an ordinary sub-unit from then on.
            subUnit->SpawnerUID = -1;
            marked = subUnit->HasAttribute("*SpawnKillNoParent*") || subUnit->HasAttribute("*SpawnKillNoRegion*");
          }
          if (!marked && subUnit->HasAttribute("*SpawnKillNoBesiege*") && !StackIsBesieging(*stack, commons))
            marked = true;
          if (marked) doomed.push_back(subUnit->UID);
        }
      }
      for (const int32_t uid : doomed) {
        TSubUnit* subUnit = faction->GetSubUnitByUID(uid, true);
        if (!subUnit) continue;
        trace.Set("Kill Spawns ", uid, subUnit->GetName());
        // The region is read while the sub-unit still exists, as it cannot be asked after the
        // removal. A negative region has nothing to refresh.
        const int32_t regionUID = subUnit->GetRegionUID();
        faction->RemoveSubUnit(subUnit);
        if (regionUID >= 0) commons.Update(regionUID, RaiseRegionRefresh);
      }
      // Spawning: the stacks still held after the removals, each with the sub-units it holds now.
      std::vector<int32_t> stackUIDs;
      // UIDs are collected after the removals, and each stack is looked up again below, so one
      // that has gone is skipped.
      for (const TGroup* stack : faction->GroupsInPlace()) stackUIDs.push_back(stack->UID);
      for (const int32_t stackUID : stackUIDs) {
        TGroup* stack = faction->GetGroupByUID(stackUID, true);
        if (!stack) continue;
        trace.Set("", stack->UID, stack->GetName());
        stack->BuildSubUnitList();
        // This list is fixed before any spawning, so sub-units created in this loop do not spawn
        // others in the same step.
        std::vector<int32_t> spawners;
        for (const TSubUnit* subUnit : stack->SubUnits) spawners.push_back(subUnit->UID);
        for (const int32_t spawnerUID : spawners) {
          TSubUnit* spawner = stack->GetSubUnitByUID(spawnerUID, true);
          if (!spawner) continue;
          const TAbiSubU* ability = spawner->GetBestAbility(AbiApplySelf, SpawningAbility);
          if (!ability || !ability->Def) continue;
          HostLog({"Ability", ability->Name, "found on", spawner->UID, spawner->GetName(), "in",
                   stack->GetStartRegionName()},
                  false, LogReporting);
          const TRegionDef* regionDef = RegionDefs ? RegionDefs->Get(stack->StartSubSpace) : nullptr;
          const int32_t terrainUID = regionDef ? regionDef->GetTerrainType() : -1;
          // A value of 1 limits the ability to stacks that are besieging, by the same test that
          // dooms offspring above.
          if (AbilityParam(*ability, 7) == 1 && !StackIsBesieging(*stack, commons)) continue;
          if (!ability->Def->AppliesToTerrain(terrainUID)) continue;
          const TTerrainDef* terrain = regionDef ? regionDef->GetTerrainDef() : nullptr;
          // A negative parameter 6 holds numbers down: at -10, three living offspring lower the
          // chance of every slot by 30. The terrain parameters come on top.
          int64_t modifier = static_cast<int64_t>(spawner->OffspringCount) * AbilityParam(*ability, 6);
          if (terrain && terrain->IsWildTerrain()) modifier += AbilityParam(*ability, 9);
          if (terrain && terrain->IsOpenTerrain()) modifier += AbilityParam(*ability, 8);
          const int32_t mod = static_cast<int32_t>(std::clamp<int64_t>(modifier, INT32_MIN / 4, INT32_MAX / 4));
          HostLog({"Ability conditions on Siege and Terrains ok", "ProbaMod is", mod, "Chance for Unit1:",
                   AbilityParam(*ability, 1), "UID", AbilityParam(*ability, 0), "Chance for Unit2:",
                   AbilityParam(*ability, 3), "UID", AbilityParam(*ability, 2), "Chance for Unit3:",
                   AbilityParam(*ability, 5), "UID", AbilityParam(*ability, 4)},
                  false, LogReporting);
          int64_t total = 0;
          TRandomBag offspring;
          for (int32_t slot = 0; slot < 3; ++slot) {
            // Slots below zero are left out of the total instead of reducing it. Chances of 30, 20
            // and 0 with a modifier of -25 give 5, -5 and -25, so the total is 5.
            const int64_t weight = static_cast<int64_t>(AbilityParam(*ability, 2 * slot + 1)) + mod;
            total += std::max<int64_t>(0, weight);
          }
          // One roll against the total decides whether anything appears. Which unit it is gets
          // decided afterwards, so a total of 0 or less fails.
          if (total < Dice(100)) continue;
          for (int32_t slot = 0; slot < 3; ++slot) {
            const int64_t weight = static_cast<int64_t>(AbilityParam(*ability, 2 * slot + 1)) + mod;
            // The bag uses the same weights as the total. Chances of 30 and 20 without a modifier
            // make the first unit come up three times in five.
            if (weight > 0) offspring.Add(AbilityParam(*ability, 2 * slot), false, static_cast<double>(weight));
          }
          const int32_t defUID = offspring.Pick();
          // An empty bag or a UID without a definition ends the attempt for this spawner.
          const TUnitDef* def = defUID == TRandomBag::Empty || !UnitDefs ? nullptr : UnitDefs->Get(defUID);
          if (!def) continue;
          HostLog({"Creating unit Def", def->UID, def->Name, "in", stack->GetName()}, false, LogReporting);
          TUnit* unit = CreateFreeUnit(*stack, def->UID);
          if (!unit) continue;
          // Every sub-unit of the new unit is linked, so a unit of four adds 4 to the spawner's
          // count when the step next runs, and parameter 6 applies four times.
          for (int32_t s = 0; s < unit->Count(); ++s) unit->GetSubUnit(s)->SpawnerUID = spawnerUID;
          const int32_t regionUID = stack->StartSubSpace;
          if (faction->Events)
            faction->Events->AddTextEvent("strUnitSpawned", regionUID, RaiseMessageCategory, stack->GetName(),
                                          unit->GetName(), stack->GetStartRegionName(), "");
          commons.Update(regionUID, RaiseRegionRefresh);
          if (FullDebug)
            HostLog({"Creating", faction->GetFactionName(), " - ", unit->GetName(), "in region", regionUID,
                     stack->GetStartRegionName()},
                    false, LogReporting);
        }
      }
    }
    PumpMessages();
    HostLog({"Ending DoUnitsSpawningFromAbi"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // The trace names the last stack or sub-unit looked at. Changes made before the failure stay
    // in place.
    WriteLog({"THost.DoUnitsSpawningFromAbi", "Error ", trace.text, "Exception caught:", e.what()}, LogError,
             ChannelMain);
    return false;
  }
}

// ---- Temporary garrisons released ----

bool THost::CleanupTempGarrisons() {
  try {
    HostLog({"Starting CleanupTempGarrisons"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      // Factions without garrison entries are left out before their stacks are copied.
      if (!faction || faction->CountGarrisonInfos() == 0) continue;
      const std::vector<TGroup*> stacks = faction->Groups();
      // Works on a copy of the stack list, because KillGroup below takes stacks away from the
      // faction.
      for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
        TGroup* stack = *it;
        const int32_t regionUID = stack->StartSubSpace;
        // Temporary garrisons stay as long as an enemy has any power in the region. Only land
        // stacks are searched.
        if (stack->GetKind() != LandKind || commons.GetEnemyPower(faction, regionUID, false, false, -1) > 0) continue;
        bool removed = false;
        // Units are removed by falling index, so the ones still to be checked keep their
        // positions.
        for (int32_t u = stack->Count() - 1; u >= 0; --u) {
          TUnit* unit = stack->GetUnit(u);
          // A positive structure UID is what marks a unit as a temporary garrison; the other units
          // of the stack remain.
          if (unit->GarrisonStrucUID <= 0) continue;
          stack->RemoveUnit(unit, false);
          removed = true;
        }
        if (!removed) continue;
        // The refresh waits until all garrison units of the stack are out, so it is done once and
        // an emptied stack is killed instead.
        if (stack->Count() == 0)
          faction->KillGroup(stack, false);
        else
          stack->Update(RaiseStackRefresh);
        commons.Update(regionUID, RaiseRegionRefresh);
      }
    }
    HostLog({"Ending CleanupTempGarrisons"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CleanupTempGarrisons", "Exception caught:", e.what()}, LogError, ChannelMain);
    return false;
  }
}

}  // namespace tolk
