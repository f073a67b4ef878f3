// The computer opponent's region values: what each region is worth to the faction and to its owner, the threat
// map, the force the faction wants in each region, the attractiveness of each region as a target, and the decay
// of a value with travel time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>

#include "ai/ai_engine.h"
#include "core/assets.h"
#include "core/dates.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

using Guide = TAIFactionGuide;

// Reals of the value formulas become game integers here: cut toward zero and held in the 32-bit range, so that a
// huge value (a ratio near 0 dividing a threat) saturates instead of wrapping.
int32_t TruncValue(double value) {
  // NaN fails both range tests below, and casting it to an integer is undefined, so it is caught
  // first.
  if (std::isnan(value)) return 0;
  // The bounds are tested as doubles before the cast, because a cast of an out-of-range real is
  // undefined in C++. 3e9 comes back as 2147483647 and -3e9 as -2147483648.
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A null record counts as not blocked, so a caller that goes on to read the record must test it
// for null itself.
bool IsBlocked(const TRegionCmn* common) { return common && (common->BlockState == 1 || common->BlockState == 2); }

bool IsValuedLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

// A tuning divisor set to 0 by a script would make every value infinite: it counts as 1.
double Divisor(int32_t value) { return value == 0 ? 1.0 : static_cast<double>(value); }

}  // namespace

// ---- Region values ----

// Nothing the valuing changes moves the turn's date or a region's control: both are kept for the regions that
// follow (a region's neighbours are asked by each region next to it). A region valued alone keeps nothing.
struct TAIEngine::TLandValuing {
  // Holds the commons by reference, so a valuing must not outlive them. The production turn is
  // asked once, when the valuing is built.
  TLandValuing(const TRegionCmns& commons, bool keepsControls) : Commons(commons), KeepsControls(keepsControls) {}

  // Answers from the kept table when it can and asks the commons otherwise. The tables are sized
  // on the first kept question, so a valuing that keeps nothing allocates nothing.
  TFaction* TopControl(int32_t uid) {
    if (!KeepsControls || uid < 0 || static_cast<size_t>(uid) >= static_cast<size_t>(Commons.Count()))
      return Commons.GetMaxControlFaction(uid, nullptr);
    if (Known.empty()) {
      Known.assign(static_cast<size_t>(Commons.Count()), 0);
      Controls.assign(static_cast<size_t>(Commons.Count()), nullptr);
    }
    const size_t at = static_cast<size_t>(uid);
    // A null faction is a valid answer, so a separate mark tells "asked, nobody" from "not asked
    // yet". Testing the pointer alone would repeat the question for such regions.
    if (!Known[at]) {
      Controls[at] = Commons.GetMaxControlFaction(uid, nullptr);
      Known[at] = 1;
    }
    return Controls[at];
  }

  const TRegionCmns& Commons;
  const bool KeepsControls;
  const bool ProductionTurn = IsProductionTurn();
  std::vector<char> Known;
  std::vector<TFaction*> Controls;
};

// Values one region by itself. Its valuing keeps no controls, since two tables as long as the
// region list would cost more than the few questions they save.
bool TAIEngine::CalcLandRegionValues(TArea& theatre, TFaction& faction, TRegion& region, double& selfValue,
                                     double& ownerValue) {
  TLandValuing valuing(*GameSim->RegionCmns, false);
  return CalcLandRegionValues(theatre, faction, region, valuing, selfValue, ownerValue);
}

// Builds two values side by side: s for the faction and o for the region's owner. Both start from
// the same base, gather sums (structures, stocks, production, population, transport, victory
// points), and are then scaled by percentages. The order matters, because what is added before the
// scaling is multiplied by all of it. The results are written only at the end, or as zeros for a
// missing or blocked region, so after an exception the caller's variables keep what they held.
bool TAIEngine::CalcLandRegionValues(TArea& theatre, TFaction& faction, TRegion& region, TLandValuing& valuing,
                                     double& selfValue, double& ownerValue) {
  try {
    const auto& p = faction.AIGuide.Params;
    TRegionCmns& commons = *GameSim->RegionCmns;
    const int32_t uid = region.UID;
    TRegionCmn* common = commons.Get(uid);
    if (!common || IsBlocked(common)) {
      selfValue = 0;
      ownerValue = 0;
      return true;
    }
    TFaction* owner = commons.GetOwner(uid);
    // The region passed in is the faction's record, and this is the owner's record of the same
    // UID. It is null for an unowned region, which every use below has to allow for.
    TRegion* ownerRecord = owner ? owner->Regions->Fetch(uid, true) : nullptr;
    TFaction* topControl = valuing.TopControl(uid);
    // The mean of the local and the theatre ratio: 1.5 here with 0.5 overall gives exactly 1,
    // which counts as neither strong nor weak in the tests below.
    const double ratio = (region.LocalRatio + theatre.LandCoreRatio) / 2;
    double s = p[Guide::aiLRV_RegionBaseVal];
    double o = p[Guide::aiLRV_RegionBaseVal];

    // Structures: the faction's own count at the own rate, every other at the opposing rate; forts, harbours and
    // depots count more, and less of the own ones while the theatre's forces are weaker than the enemy's.
    for (int32_t i = 0; i < common->Structures.Count(); ++i) {
      const TStructure* structure = common->Structures.Get(i);
      if (!structure) continue;
      const double level = std::min(p[Guide::aiLRV_MaxLevel], structure->Level);
      double own = level * p[Guide::aiLRV_OwnStrucVal];
      double opp = level * p[Guide::aiLRV_OppStrucVal];
      // -1 stands for a structure with no special coefficient. A coefficient of 0 is still applied
      // and takes the structure's worth away.
      int32_t coefficient = -1;
      if (structure->IsFort())
        coefficient = p[Guide::aiLRV_FortValCoef];
      else if (structure->IsHarbor())
        coefficient = p[Guide::aiLRV_HarborValCoef];
      else if (structure->IsDepot())
        coefficient = p[Guide::aiLRV_DepotValCoef];
      if (coefficient >= 0) {
        own = own * coefficient / 100;
        opp = opp * coefficient / 100;
        // A level of 2 at an own rate of 50 with a coefficient of 150 is worth 150, and a theatre
        // ratio of 0.5 brings it down to 75. The opposing rate is left as it is.
        if (theatre.LandCoreRatio < 1) own *= theatre.LandCoreRatio;
      }
      s += structure->FactionUID == faction.UID ? own : opp;
      // Own and opposing are judged again from the owner's side, so a structure of the faction in
      // someone else's region counts at the opposing rate here.
      if (owner) o += structure->FactionUID == owner->UID ? own : opp;
    }

    if (rulSupply >= 2) {
      // The first stock is widened to a real so that the whole sum is made in reals and cannot
      // overflow.
      const double stocks =
          static_cast<double>(common->SupplyStock) + common->AmmoStock + common->PowerStock;
      s += stocks * p[Guide::aiLRV_ValSupply] / 100;
      o += stocks * p[Guide::aiLRV_ValSupply] / 100;
    }

    if (ownerRecord) {
      TAssetsRec assets;
      // Production is read from the owner's record yet added to both values, since it is what the
      // region yields to whoever holds it. An unowned region adds none.
      ownerRecord->GetAssetsProduction(valuing.ProductionTurn, assets);
      const double production = static_cast<double>(p[Guide::aiLRV_Conscript]) * assets.Conscripts +
                                static_cast<double>(p[Guide::aiLRV_Money]) * assets.Money +
                                static_cast<double>(p[Guide::aiLRV_WSU]) * assets.WarSupply;
      s += production;
      o += production;
    }

    s += RoundToInt32(static_cast<double>(region.GetEffectivePop()) * p[Guide::aiLRV_OwnPopVal] / 1000);
    if (ownerRecord)
      o += RoundToInt32(static_cast<double>(ownerRecord->GetEffectivePop()) * p[Guide::aiLRV_OppPopVal] / 1000);

    // A transport level not listed in the switch adds nothing.
    int32_t transport = 0;
    switch (common->TransportLvl) {
      case 1: transport = p[Guide::aiLRV_TrackVal]; break;
      case 2: transport = p[Guide::aiLRV_RoadVal]; break;
      case 5: transport = p[Guide::aiLRV_MRoadVal]; break;
      case 3:
      case 4: transport = p[Guide::aiLRV_RailVal]; break;
      case 131:
      case 132: transport = p[Guide::aiLRV_DestRailVal]; break;
      default: break;
    }
    s += transport;
    o += transport;

    // Victory points, and the objective bonus that grows as the game's end comes within reach.
    const int32_t turn = GameSim->CurrentTurn;
    const int32_t lastTurn = GameSim->LastTurn;
    const int32_t grade = TRegionCmns::GetVPLevel(faction.GetObjectiveValue(uid));
    auto objectiveBonus = [&]() -> double {
      // Before the closing stretch the bonus is flat and the grade plays no part.
      if (turn + p[Guide::aiLRV_VPTurnBonusStart] < lastTurn) return p[Guide::aiLRV_ObjValue];
      // With turn 95 of 100 and a start of 10, late is 5. An end bonus of 20 then gives (5 * 20 +
      // 100) / 100 = 2, so a grade of 3 and an objective value of 50 make 300.
      const double late = static_cast<double>(turn) + p[Guide::aiLRV_VPTurnBonusStart] - lastTurn;
      return RoundToInt32(static_cast<double>(grade) * p[Guide::aiLRV_ObjValue] *
                          (late * p[Guide::aiLRV_VPEndBonus] + 100) / 100);
    };
    s += static_cast<double>(common->VP) * p[Guide::aiLRV_VPValue];
    if (faction.IsObjectiveRegion(uid)) s += objectiveBonus();
    if (owner) {
      o += static_cast<double>(common->VP) * p[Guide::aiLRV_VPValue];
      if (owner->IsObjectiveRegion(uid)) o += objectiveBonus();
    }

    // Control, then loyalty: the more the region is held, the more it is worth; a stronger faction also values
    // what its enemy holds there.
    const double controlDivisor = Divisor(p[Guide::aiLRV_ControlVal]);
    const bool atWarWithOwner = owner && faction.IsAtWarWith(owner);
    // Sets m and n, the percentages for s and o, afresh from 100. A hold of 100 with a divisor of
    // 4 gives 125 before the full and high control bonuses. It serves both control and loyalty, so
    // the holds are passed in while the top controller comes from outside.
    auto holdMultipliers = [&](int32_t selfHold, int32_t ownerHold, int32_t ownerOwnHold, bool withHighInWar,
                               double& m, double& n) {
      m = 100 + RoundToInt32(selfHold / controlDivisor);
      if (selfHold == 100) m += p[Guide::aiLRV_FullControl];
      if (topControl == &faction) m += p[Guide::aiLRV_HighControl];
      n = 100;
      // Without an owner n stays at 100, which leaves o unchanged.
      if (!owner) return;
      n += RoundToInt32(ownerHold / controlDivisor);
      if (ownerHold == 100) n += p[Guide::aiLRV_FullControl];
      if (topControl == owner) n += p[Guide::aiLRV_HighControl];
      // The enemy's hold raises the faction's own multiplier only when the faction is both
      // stronger here and at war with the owner.
      if (ratio > 1 && atWarWithOwner) {
        m += RoundToInt32(ownerOwnHold / controlDivisor);
        if (ownerHold == 100) m += p[Guide::aiLRV_FullControl];
        if (withHighInWar && topControl == owner) m += p[Guide::aiLRV_HighControl];
      }
    };
    double m = 100, n = 100;
    holdMultipliers(region.GetAlliedControl(), ownerRecord ? ownerRecord->GetAlliedControl() : 0,
                    ownerRecord ? ownerRecord->Control : 0, true, m, n);
    s = s * m / 100;
    o = o * n / 100;
    if (GameSim->LoyaltyRule) {
      const int32_t ownerLoyalty = ownerRecord ? ownerRecord->GetCurrentLoyalty() : 0;
      // Loyalty is a second multiplier on top of control: 125 percent and then 120 percent make
      // 150 percent. The last flag leaves the enemy's high control bonus out of m, as the control
      // pass has already counted it.
      holdMultipliers(region.GetCurrentLoyalty(), ownerLoyalty, ownerLoyalty, false, m, n);
      s = s * m / 100;
      o = o * n / 100;
    }

    // Neighbours: each one the faction controls most adds a little; a region cut off from the faction's own is
    // worth less.
    bool selfNeighbour = false, ownerNeighbour = false;
    // Both still hold the percentages of the last hold pass and must return to 100, or those would
    // be applied twice.
    m = 100;
    n = 100;
    region.UpdateNeighbors(true);
    for (const TRegion* neighbour : region.Neighbors) {
      // Two different questions: the faction with most control of a neighbour decides the bonus,
      // while its owner decides whether the region is cut off. Three neighbours controlled at a
      // bonus of 5 give 115 percent.
      if (valuing.TopControl(neighbour->UID) == &faction) m += p[Guide::aiLRV_AdjBonusVal];
      if (commons.GetOwner(neighbour->UID) == &faction) selfNeighbour = true;
    }
    if (ownerRecord) {
      ownerRecord->UpdateNeighbors(true);
      for (const TRegion* neighbour : ownerRecord->Neighbors) {
        if (valuing.TopControl(neighbour->UID) == owner) n += p[Guide::aiLRV_AdjBonusVal];
        if (commons.GetOwner(neighbour->UID) == owner) ownerNeighbour = true;
      }
    }
    s = s * m / 100;
    o = o * n / 100;

    const bool opposing = commons.HasOpposingForces(uid, false);
    if (owner == &faction && opposing) s = s * p[Guide::aiLRV_OppControlPerc] / 100;
    if (owner && opposing) o = o * p[Guide::aiLRV_OppControlPerc] / 100;
    if (!selfNeighbour) s = s * p[Guide::aiLRV_NoAdjPerc] / 100;
    if (owner && !ownerNeighbour) o = o * p[Guide::aiLRV_NoAdjPerc] / 100;

    // Local strength: a strong faction needs its own regions less and covets the enemy's more.
    const double before = s;
    // Starting from 200: an own quiet region at ratio 2 falls to 100, and an own one at ratio 0.5
    // rises to 400. An enemy's region at ratio 4 rises to 400 through the square root, and at
    // ratio 0.5 falls to 100.
    if (owner == &faction && ratio > 1 && !opposing)
      s = s / ratio;
    else if (owner == &faction && ratio < 1)
      s = s / ratio;
    else if (ratio > 1 && atWarWithOwner)
      s = s * std::sqrt(ratio);
    else if (ratio < 1 && atWarWithOwner)
      s = s * ratio;
    // For a region that already has an AI value, the strength step may lower s only so far: 200
    // cut to 100 comes back to 160 when the percentage is 80.
    if (commons.GetRegionAIValue(&faction, uid, false) > 0)
      s = std::max(s, static_cast<double>(p[Guide::aiLRV_PrevalMaxReducPerc]) * before / 100);

    // A region with no entry of its own has an interest of 100, which changes nothing.
    int32_t interest = 100;
    faction.AIGuide.LocalInterest.TryGetValue(uid, interest, 100);
    // The faction's value ends as a whole number of at least 1, even with an interest of 0.
    s = std::max(1, RoundToInt32(interest * s / 100));
    if (owner) o = std::max(1.0, o);
    // For the faction's own region the two values are one, so the owner's value worked out above
    // gives way to the final s.
    if (owner == &faction) o = s;
    selfValue = s;
    ownerValue = o;
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.CalcLandRegionValues", "Exception caught:", e.what(), faction.GetFactionName(), region.UID,
              region.GetName()},
             LogCritical);
    return false;
  }
}

// Fills the theatre's records in stages that depend on each other: region values first, then the
// overall threat and the discard total drawn from them, then the force needs, and the pick values
// last. It reads AIThreat without computing it, so the threat map must already be made.
bool TAIEngine::PrepareLandTheater(TFaction& faction, TArea& theatre) {
  // Follows the region in hand so that the log can name it. It goes back to null between the
  // passes, so that a failure there is not blamed on the last region.
  TRegion* current = nullptr;
  try {
    AILog({"Making Land Theater Map:", theatre.InternalName, "Overall power(self):", theatre.OwnPowLand,
           "Overall power (enemies):", theatre.OppPowLand, "Ratio:", TwoDecimals(theatre.LandRatio)});
    // One valuing serves the whole pass, so a region next to several others has its controller
    // looked up once.
    TLandValuing valuing(*GameSim->RegionCmns, true);
    for (int32_t uid : theatre.AIRegions) {
      if (!IsValuedLand(uid)) continue;
      current = faction.Regions->Fetch(uid, true);
      // Zeroed for each region, as a valuing that fails leaves them untouched: the region is then
      // stored at 0 and the pass goes on.
      double s = 0, o = 0;
      CalcLandRegionValues(theatre, faction, *current, valuing, s, o);
      int32_t ownHarbour = 0, oppHarbour = 0;
      GetHarborLevels(faction, *current, ownHarbour, oppHarbour);
      current->AIOwnHarbor = ownHarbour;
      current->AIOppHarbor = oppHarbour;
      current->AISelfVal = TruncValue(s);
      current->AIOwnVal = TruncValue(o);
    }
    current = nullptr;
    theatre.InitialOverallThreat = CalcOverallThreat(faction, theatre);
    AILog({"Initial Overall Threat(weighted by all SelfVals) ", theatre.InitialOverallThreat});
    const int32_t discard = CalcDiscard(faction, theatre, DiscardPercent);
    for (int32_t uid : theatre.AIRegions) {
      if (!IsValuedLand(uid)) continue;
      current = faction.Regions->Fetch(uid, true);
      // The need is kept at 1 or more because CalcLandPickValues gives a pick of 0 to an own
      // region whose need is 0.
      current->AINeed = std::max(1, CalcForceNeed(faction, theatre, discard, *current));
    }
    current = nullptr;
    CalcLandPickValues(faction, theatre, true);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.PrepareLandTheater", theatre.UID, theatre.InternalName, "Region:",
              current ? current->UID : -1, current ? current->GetName() : std::string(), "Exception caught:",
              e.what()},
             LogCritical);
    return false;
  }
}

// ---- Threat map ----

int32_t TAIEngine::CalcEnemyPresence(TFaction& faction, TRegion& region) {
  // Adds up the power of the stacks in the region whose faction is not at peace with this one.
  // Full peace, a blocked region or one without stacks gives 0.
  if (FullPeace) return 0;
  TRegionCmn* common = GameSim->RegionCmns->Get(region.UID);
  if (!common || IsBlocked(common) || !common->Groups) return 0;
  int64_t presence = 0;
  for (int32_t i = 0; i < common->Groups->Count(); ++i) {
    TGroup* stack = common->Groups->Get(i);
    if (!stack) continue;
    TFaction* other = stack->GetFaction();
    if (!other || faction.IsAtPeaceWith(other)) continue;
    // Under fog of war a stack the faction cannot see adds nothing. CalcThreatMap makes up for
    // this with an assumed threat.
    if (FoWActivated && !stack->IsSeenBy(&faction, -1)) continue;
    int64_t value = 0;
    for (int32_t u = 0; u < stack->Count(); ++u) {
      const TUnit* unit = stack->GetUnit(u);
      if (unit && unit->GetKind() == 0) value += unit->GetPower();
    }
    // The leader's percentage applies to the whole stack, and the share for factions not at war
    // comes after it: 200 power with a factor of 125 is 250, and a share of 50 leaves 125.
    if (const TSubUnit* leader = stack->GetLeader())
      value = RoundToInt32(static_cast<double>(value) * leader->GetLeaderPowerFactor() / 100);
    if (!faction.IsAtWarWith(other)) value = RoundToInt32(static_cast<double>(value) * NonWarShare / 100);
    presence += value;
  }
  return ClampToInt32(presence);
}

// Stores the share of the enemy presence that CalcThreatMap starts from, so it has to run first.
// Without full peace, regions other than valued land keep the BaseThreat they had.
void TAIEngine::CalcBaseThreat(TFaction& faction) {
  TListRegions& records = *faction.Regions;
  for (int32_t i = 0; i < records.Count(); ++i) {
    TRegion* record = records.Get(i);
    if (FullPeace)
      record->BaseThreat = 0;
    else if (IsValuedLand(record->UID))
      record->BaseThreat = RoundToInt32(static_cast<double>(CalcEnemyPresence(faction, *record)) *
                                          BaseThreatShare / 100);
  }
}

// Starts from each record's BaseThreat, spreads it over neighbouring land in rounds, then raises
// the regions the faction sees poorly. Restarting from BaseThreat keeps repeated calls from piling
// threat upon threat.
void TAIEngine::CalcThreatMap(TFaction& faction, const TDoubleList& theaterOrder) {
  TListRegions& records = *faction.Regions;
  for (int32_t i = 0; i < records.Count(); ++i) {
    TRegion* record = records.Get(i);
    record->AIThreat = record->BaseThreat;
    record->SpreadCounter = 0;
  }
  if (FullPeace) return;

  // The threat leaks into the neighbouring land, less at each step, so that a region next to an enemy army is
  // threatened too. Each round spreads the threat the previous rounds left.
  double factor = 100;
  for (int32_t round = 0; round < ThreatSpreadRounds; ++round) {
    // The factor shrinks every round while the threat it applies to has grown. At 50 percent, a
    // region with 80 and its single neighbour with 0 become 80 and 40, then at 25 percent 90 and
    // 60.
    factor = factor * ThreatSpreadPercent / 100;
    for (int32_t i = 0; i < records.Count(); ++i) records.Get(i)->SpreadCounter = 0;
    for (int32_t i = 0; i < records.Count(); ++i) {
      TRegion* record = records.Get(i);
      if (!IsValuedLand(record->UID)) continue;
      record->UpdateNeighbors(true);
      const int32_t v = RoundToInt32(static_cast<double>(record->AIThreat) * factor / 100);
      if (v <= 0) continue;
      // The spread is gathered in a counter and added only after every region has given its share.
      // Adding it at once would make the result depend on the order of the records.
      for (TRegion* neighbour : record->Neighbors)
        if (IsValuedLand(neighbour->UID))
          neighbour->SpreadCounter = ClampToInt32(static_cast<int64_t>(neighbour->SpreadCounter) + v);
    }
    for (int32_t i = 0; i < records.Count(); ++i) {
      TRegion* record = records.Get(i);
      if (record->SpreadCounter > 0)
        record->AIThreat = ClampToInt32(static_cast<int64_t>(record->AIThreat) + record->SpreadCounter);
    }
  }

  // Where the faction sees nothing it assumes a threat, the larger the weaker it is in the theatre.
  for (int32_t t = 0; t < theaterOrder.Count(); ++t) {
    // The keys of the order are indexes into the faction's areas, and one outside them is skipped.
    const int32_t index = theaterOrder.Keys().Get(t);
    if (index < 0 || index >= static_cast<int32_t>(faction.AIAreas.size())) continue;
    const TArea& theatre = *faction.AIAreas[static_cast<size_t>(index)];
    // Capped at 1 so that a strong faction assumes the plain value and never less.
    const double ratio = std::min(theatre.LandRatio, 1.0);
    for (int32_t uid : theatre.AIRegions) {
      if (!IsValuedLand(uid)) continue;
      TRegion* record = records.Fetch(uid, true);
      // With a fog value of 100 and a ratio of 0.5, detection 0 assumes 200 and detection 1
      // assumes 100. The larger of assumed and known threat stays, and any other level leaves the
      // threat alone.
      const int32_t detection = GameSim->RegionCmns->GetDetectionLevel(uid, &faction, DetectLand);
      if (detection == 0)
        record->AIThreat = std::max(record->AIThreat, RoundToInt32(aiCTM_ThreatValInFow / ratio));
      else if (detection == 1)
        record->AIThreat = std::max(record->AIThreat, RoundToInt32((aiCTM_ThreatValInFow / 2) / ratio));
    }
  }
}

int32_t TAIEngine::CalcOverallThreat(TFaction& faction, TArea& theatre) {
  int64_t sum = 0;
  for (int32_t uid : theatre.AIRegions) {
    const TRegion* record = faction.Regions->Fetch(uid, true);
    // Each threat is weighted by the region's own value as a percentage: a threat of 50 on a value
    // of 300 adds 150. AISelfVal must therefore be set before this is called.
    sum += RoundToInt32(static_cast<double>(record->AIThreat) * record->AISelfVal / 100);
  }
  return ClampToInt32(sum);
}

// ---- Force need ----

int32_t TAIEngine::AvgEnemyOwnerValue(TFaction& faction, TArea& theatre) {
  // Averages AIOwnVal over the land whose owner is at war with the faction.
  int64_t sum = 0;
  int32_t count = 0;
  for (int32_t uid : theatre.AIRegions) {
    if (!IsValuedLand(uid)) continue;
    TFaction* owner = GameSim->RegionCmns->GetOwner(uid);
    if (!owner || !faction.IsAtWarWith(owner)) continue;
    sum += faction.Regions->Fetch(uid, true)->AIOwnVal;
    ++count;
  }
  // With no such region the sum is 0 and the divisor 1, so the average is 0. The division drops
  // the fraction.
  return ClampToInt32(sum / std::max(1, count));
}

// Returns the total of the enemy-owned values that remain once the small ones are left out, not
// the part left out. Values of 100, 200 and 600 average 300, so 50 percent sets the threshold at
// 150 and the total is 800.
int32_t TAIEngine::CalcDiscard(TFaction& faction, TArea& theatre, int32_t percent) {
  const int32_t average = std::max(1, AvgEnemyOwnerValue(faction, theatre));
  const double threshold = static_cast<double>(percent) * average / 100;
  int64_t sum = 0;
  for (int32_t uid : theatre.AIRegions) {
    if (!IsValuedLand(uid)) continue;
    TFaction* owner = GameSim->RegionCmns->GetOwner(uid);
    if (!owner || !faction.IsAtWarWith(owner)) continue;
    const int32_t value = faction.Regions->Fetch(uid, true)->AIOwnVal;
    // A value exactly at the threshold is left out.
    if (value > threshold) sum += value;
  }
  const int32_t total = ClampToInt32(sum);
  if (FullDebug)
    AILog({theatre.InternalName, "Avg EnemyOwnerVal:", average, "Total EnemyOwnerVal:", total, "Discard %:", percent});
  return total;
}

// Shares the enemy's core strength in the theatre over its regions by their value. A strength of
// 4000 over a discard total of 800 is 5 for each point, so a region worth 200 needs 1000.
int32_t TAIEngine::CalcForceNeed(TFaction& faction, TArea& theatre, int32_t discard, TRegion& region) {
  TRegionCmns& commons = *GameSim->RegionCmns;
  const double unit = static_cast<double>(theatre.OppLandCoreValue) / std::max(1, discard);
  double need = faction.IsAtPeaceWith(commons.GetOwner(region.UID)) ? FriendlyRegionNeed : unit * region.AIOwnVal;
  // Forts matter unless no enemy group is counted here and the faction with most control is at
  // peace with this one. Otherwise a fort level of 2 at 25 percent raises a need of 1000 to 1500.
  const bool quiet = commons.GetEnemyGroupsNb(0, faction.UID, false, 0, region.UID) == 0 &&
                     faction.IsAtPeaceWith(commons.GetMaxControlFaction(region.UID, nullptr));
  if (!quiet) need += need * FortNeedPercent * commons.GetEnemyFortLevel(faction.UID, region.UID) / 100;
  // The threat sets a floor under the need: 2000 at 80 percent asks for 1600 even where the
  // region's value asks for less.
  return std::max(RoundToInt32(need), RoundToInt32(static_cast<double>(region.AIThreat) * ThreatNeedPercent / 100));
}

// ---- Pick values ----

bool TAIEngine::CalcLandPickValues(TFaction& faction, TArea& theatre, bool logFlag) {
  // Names the stage reached, for the log line if an exception ends the work.
  const char* step = " Init";
  try {
    TRegionCmns& commons = *GameSim->RegionCmns;
    auto eligible = [&](int32_t uid) { return IsValuedLand(uid) && !IsBlocked(commons.Get(uid)); };
    int32_t highest = -1;
    for (int32_t uid : theatre.AIRegions)
      if (eligible(uid)) highest = std::max(highest, faction.Regions->Fetch(uid, true)->AIThreat);
    // A highest threat of 0 would make the square roots below 0 and wipe out every pick, so 100
    // takes its place.
    if (highest == 0) highest = 100;

    step = " PickVal";
    const double threatShare = static_cast<double>(highest) * PickThreatShare / 100;
    for (int32_t uid : theatre.AIRegions) {
      if (!eligible(uid)) continue;
      // A UID beyond the end of the table counts as allowed, so an empty table bars no region.
      if (uid >= 0 && uid < static_cast<int32_t>(RegionAllowed.size()) && !RegionAllowed[static_cast<size_t>(uid)])
        continue;
      TRegion* record = faction.Regions->Fetch(uid, true);
      TFaction* owner = commons.GetOwner(uid);
      double pick = record->AISelfVal;
      if (owner == &faction && record->AINeed == 0) {
        record->PickValue = 0;
        continue;
      }
      // With a highest threat of 400 and a share of 25, the threat share is 100. A peaceful region
      // with threat 44 and value 50 gets 12 * 50 = 600, while one not at peace counts the highest
      // threat instead and gets about 22.36 * 50 = 1118.
      if (faction.IsAtPeaceWith(owner))
        pick = RoundToInt32(std::sqrt(std::max(0.0, threatShare + record->AIThreat)) * pick);
      else
        pick = RoundToInt32(std::sqrt(std::max(0.0, threatShare + highest)) * pick);
      // The power can pass the 32-bit range, so the result is held at its limit.
      record->PickValue = TruncValue(std::pow(pick, PickExponent));
    }

    step = " Discard";
    // The picks are rescaled so that the best is 100: only their order and distance matter to the phases.
    TIntList keys, values;
    int64_t largest = 0;
    for (int32_t uid : theatre.AIRegions) {
      // A region listed twice is taken once, and picks of 0 stay out of the rescaling.
      if (!IsValuedLand(uid) || keys.Contains(uid, false)) continue;
      const TRegion* record = faction.Regions->Fetch(uid, true);
      if (record->PickValue == 0) continue;
      keys.Add(uid);
      values.Add(record->PickValue);
      largest = std::max<int64_t>(largest, record->PickValue);
    }
    // Keeps the division below from dividing by 0; no key was gathered in that case.
    if (largest == 0) largest = 1;
    for (int32_t i = 0; i < keys.Count(); ++i) {
      TRegion* record = faction.Regions->Fetch(keys.Get(i), true);
      // Multiplied in 64 bits, as a pick may be near the 32-bit limit. Picks of 5000, 1200 and 60
      // become 100, 24 and 1.
      const int32_t scaled = static_cast<int32_t>(static_cast<int64_t>(values.Get(i)) * 100 / largest);
      // The scaled pick may not pass the region's own value, so even the best region can end below
      // 100. A result of 1 or less drops the region to 0.
      int32_t pick = std::min(record->AISelfVal, scaled);
      if (pick <= 1) {
        record->PickValue = 0;
        continue;
      }
      record->PickValue = pick;
      if (logFlag && FullDebug) {
        const bool atPeace = faction.IsAtPeaceWith(commons.GetOwner(record->UID));
        AILog({PadRight("Region: " + std::to_string(record->UID) + " " + record->GetName() + " " +
                            (atPeace ? "(AtPeace)" : "(Enemy)") + ": ",
                        40),
               PadRight("Pick Value: " + std::to_string(pick), 20) +
                   PadRight("Force Need:  " + std::to_string(record->AINeed), 20),
               PadRight("Threat: " + std::to_string(record->AIThreat), 20)});
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.CalcLandPickValues", "Exception caught:", e.what(),
              std::to_string(faction.UID) + " " + std::to_string(theatre.UID) + step},
             LogError);
    return false;
  }
}

// ---- Travel decay ----

void DecayByTravel(int32_t days, int32_t percent, double& value) {
  // Takes the percentage off once for each turn of travel, compounding, and a proportional part
  // for the rest. No travel leaves the value unchanged.
  if (days <= 0) return;
  double turns = static_cast<double>(days) / std::max(1, DaysPerTurn);
  // Ten days at four a turn are 2.5 turns. At 20 percent 1000 becomes 800, then 640, and the half
  // turn takes 10 percent more, leaving 576. A last full turn is left to the line after the loop,
  // which gives the same result.
  while (turns > 1) {
    value = (100 - percent) * value / 100;
    turns -= 1;
  }
  if (turns > 0) value = (100 - turns * percent) * value / 100;
}

}  // namespace tolk
