// The start-of-turn replacements: depleted units fill their gaps from their faction's replacement pools, passive stacks first.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "core/log.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t ReplSupplyDivisor = 10;
constexpr int32_t ReplSeniorityCap = 100, ReplLeaderBase = 200;
constexpr int32_t ReplLandCapRow = 195, ReplNavalCapRow = 196, ReplAirCapRow = 197;
constexpr int32_t ReplFamilies = 200;
// A stack's kind and an element's domain are separate scales that share the value 2 for naval; one
// must not be used in place of the other.
constexpr int32_t ReplNavalKind = 2, ReplNavalDomain = 2, ReplLandDomain = 0, ReplAirDomain = 1;
constexpr int32_t ReplPassivePosture = 2;
constexpr int32_t ReplTotalCategory = 3;
// Postures in the order they are served: passive stacks, out of the fight,
// take what a small pool holds before the others.
constexpr int32_t ReplPassOrder[] = {2, 1, 0};

bool HasReplacements(const TFaction& faction) { return faction.CountRemplEntries(true) > 0; }

// Without a refitting structure only light troops and lone leaders are refilled in the field.
bool OnlyFieldRefillable(const TGroup& stack) {
  // One unit that is neither of class 1 nor a lone leader rules out the whole stack; a stack with
  // no units passes.
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit* unit = stack.GetUnit(i);
    if (unit->GetClass() != 1 && !unit->IsLeaderOnly()) return false;
  }
  return true;
}

bool StackMayRefill(const TFaction& faction, TGroup& stack, TRegion& record) {
  // Applies to factions with AI level 0 while hard attrition is on. It comes before the field
  // exception, so even light troops are refused without a depot.
  if (faction.AILevel == 0 && HardAttrition > 0 && !record.GetDepot()) return false;
  if (stack.GetKind() == ReplNavalKind) {
    if (stack.IsMoving() || !record.GetHarbor() || !record.HarborOperating) return false;
    if (rulSupply > 1 && stack.Posture != ReplPassivePosture) return false;
  }
  return record.CanReplenishKind(stack.GetKind()) || OnlyFieldRefillable(stack);
}

// A unit's chance to be served: the supply at hand or how well it scouts and
// hides, multiplied for a stack under a leader of rank and low seniority.
int64_t ReplacementWeight(TUnit& unit, TGroup& stack, TRegion& record) {
  const int64_t bySupply = RoundHalfEven(static_cast<double>(record.GetSupplyAvailable()) / ReplSupplyDivisor);
  const int64_t byScouting = unit.Count() == 0 ? 0 : static_cast<int64_t>(unit.GetDetectLand()) * unit.GetHideValue();
  // The larger of the two counts, not their sum: a supply of 250 gives 25, so a unit with
  // detection 4 and hide value 5 is weighed at 25, not 20 or 45.
  int64_t weight = std::max(bySupply, byScouting);
  TSubUnit* leader = stack.GetLeader();
  const int32_t rank = leader ? leader->GetLeaderRank() : 0;
  if (rank > 0) {
    const int32_t seniority = std::min(ReplSeniorityCap, leader->GetSeniority());
    // Rounding half to even leaves two steps for seniority from 0 to 100: up to 50 the factor is
    // 2, above it 1. Rank 3 thus multiplies the weight by 6 at seniority 50 and by 3 at 60.
    weight *= static_cast<int64_t>(rank) *
              RoundHalfEven(static_cast<double>(ReplLeaderBase - seniority) / ReplSeniorityCap);
  }
  // The bag counts tickets in 32 bits; it takes no more than that.
  return std::clamp<int64_t>(weight, 0, INT32_MAX);
}

int32_t ElementCap(const TFaction& faction, const TUnit& unit) {
  const TUnitDef* def = unit.GetUnitDef();
  // The faction's modifier is added to 1, so a modifier of 2 allows three elements a visit. A unit
  // without a definition falls to the default and gets one.
  switch (def ? def->GetDomain() : -1) {
    case ReplLandDomain:
      return 1 + faction.FM_GetFacModValue(ReplLandCapRow);
    case ReplNavalDomain:
      return 1 + faction.FM_GetFacModValue(ReplNavalCapRow);
    case ReplAirDomain:
      return 1 + faction.FM_GetFacModValue(ReplAirCapRow);
    default:
      return 1;
  }
}

}  // namespace

// For each faction and posture, the units that may refill go into a weighted bag and are drawn one
// by one until the bag or the replacement pool is empty. An exception, or a drawn unit that cannot
// be found, ends the whole step with false; what was handed out before stays.
bool THost::CheckReplacements() {
  std::string trace;
  try {
    TFactions& factions = *Sim->Factions;
    for (int32_t turn = 0; turn < NumTurnsInRow; ++turn) {
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || !HasReplacements(*faction)) continue;
        int32_t received = 0;
        for (const int32_t posture : ReplPassOrder) {
          // A new bag for each posture keeps passive stacks from competing with the others,
          // whatever their weights.
          TRandomBag bag;
          for (TGroup* stack : faction->GroupsInPlace()) {
            if (stack->Posture != posture) continue;
            trace = "Checking replacements in group " + std::to_string(stack->UID) + " " + stack->GetName();
            TRegion* record = stack->pStartRegion();
            if (!record || !StackMayRefill(*faction, *stack, *record)) continue;
            for (int32_t u = 0; u < stack->Count(); ++u) {
              TUnit* unit = stack->GetUnit(u);
              if (!unit->IsSupplied() || !unit->NeedsMoreElements()) continue;
              bag.Add(unit->UID, true, static_cast<double>(ReplacementWeight(*unit, *stack, *record)));
            }
          }
          // The pool is checked again before each draw, as the unit served last may have emptied
          // it. Otherwise the loop relies on Pick taking the drawn entry out of the bag.
          while (bag.Count() > 0 && HasReplacements(*faction)) {
            const int32_t unitUID = bag.Pick(true, true);
            TUnit* unit = faction->GetUnitByUID(unitUID, true);
            if (!unit) {
              HostLog({"THost.CheckReplacements", "Unable to find unit", unitUID}, false, AnomalyLogLevel);
              return false;
            }
            TGroup* stack = unit->GetParentGroup();
            const int32_t regionUID = stack ? stack->StartSubSpace : unit->StartSubSpace;
            TRegion* record = faction->Regions->Fetch(regionUID, true);
            const std::string stackText =
                stack ? std::to_string(stack->UID) + " " + stack->GetName() : std::string("-1");
            trace = "Picking Group/Unit: " + stackText + " " + std::to_string(unit->UID) + " " + unit->GetName() + " " +
                    record->GetName();
            const int32_t cap = ElementCap(*faction, *unit);
            int32_t given = 0;
            // Each family is tried once, so a unit gets at most one element per family in a visit.
            // Lower family numbers come first: with a cap of 1, a unit missing families 3 and 8
            // gets family 3 if the pool has it.
            for (int32_t family = 0; family < ReplFamilies && given < cap; ++family) {
              const int32_t modelUID = unit->GetMissingModel(family);
              if (modelUID == -1) continue;
              const TModel* model = Models ? Models->Get(modelUID) : nullptr;
              // The pool is keyed by the nation of the missing model as well as by family, so both
              // must match for a gap to be filled.
              if (!model || faction->GetRemplNumber(model->NationTag, family, true) <= 0) continue;
              TSubUnit* element = unit->AddMissingElement(family);
              // The pool is charged only after the element exists, so a failed addition costs no
              // replacement.
              if (!element) continue;
              ++given;
              ++received;
              faction->ChangeRemplNumber(model->NationTag, family, -1, true);
              trace = "Checking sub-unit " + stackText + " " + std::to_string(unit->UID) + " " + unit->GetName() +
                      " " + std::to_string(element->UID) + " " + element->GetName();
              if (rulEconomyMode < 2 && faction->Events)
                faction->Events->MakeRplReceivedEvent(unit->GetName(), element->GetName(), regionUID);
              if (rulSupply > 1 && element->GetDomain() == ReplNavalDomain) {
                // A ship fresh from the yard is not yet fit for sea: it starts
                // worn and halted, and recovers as its unit rests.
                element->SetHits(1);
                element->SetCohesion(1);
                unit->SetSubUnitsHalted(true);
              }
            }
          }
        }
        // Below economy mode 2 each element had its own message; from mode 2 on, one total per
        // faction and turn takes their place, and it is dropped if no capital region is found.
        if (rulEconomyMode > 1 && received > 0 && faction->Events) {
          TRegion* capital = faction->GetCapitalRegion(false, false);
          if (capital)
            faction->Events->AddTextEvent("strTotalReplReceived", capital->UID, ReplTotalCategory,
                                          std::to_string(received), "", "", "");
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckReplacements"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckReplacements", "Exception caught:", e.what(), trace}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
