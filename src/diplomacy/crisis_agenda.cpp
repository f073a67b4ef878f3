// A faction's agenda in a crisis: the steps open to it, the computer's plan drawn with a bias towards a style, and the plan of chosen steps.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/faction.h"

namespace tolk {

namespace {

// One step for each of the six rounds a crisis is played over; the same six is the size of the
// steps arrays, so the numbers must change together.
constexpr int32_t MainPartySteps = 6;
// A third party's plan fills only the first two slots of the six-slot array.
constexpr int32_t ThirdPartySteps = 2;
constexpr int32_t MainStepKind = 0;
constexpr int32_t ThirdPartyStepKind = 4;
// An option's weight is 100 less 45 for each point between its CrisisType and the style: distance
// 0 gives 100, 1 gives 55, 2 gives 10, and 3 gives -35, which keeps it out of the draw.
constexpr int32_t StyleWeightBase = 100;
constexpr int32_t StyleWeightSlope = 45;
// These four thresholds equal those CrisisPlay applies when the step is played. If they drift
// apart, a step offered here could fail its requirement there although no unit has moved.
constexpr int32_t AgendaTroopsAtStake = 10;
constexpr int32_t AgendaTroopsInNational = 25;
constexpr int32_t AgendaShipsAtStake = 2;
constexpr int32_t AgendaShipsInNational = 10;
constexpr int32_t AgendaLandKind = 0;
constexpr int32_t AgendaNavalKind = 2;

// Null when no definition carries the attribute, so callers test the result before reading its
// UID.
const TDiplomacyDef* PlanOption() { return GameDiplomacyDefs().FindByAttrib("*CrisisPlan*"); }
const TDiplomacyDef* PlaceHolderOption() { return GameDiplomacyDefs().FindByAttrib("*CrisisPH*"); }

// Accepts null because the error paths log the initiator's name before anything has shown that
// there is one.
std::string NameOf(const TFaction* faction) { return faction ? faction->GetFactionName() : std::string(); }

// The list is only scratch space for the fetch; the number of items found decides.
bool ItemBetween(const TFaction& faction, const TFaction& other, const char* attribute) {
  std::vector<TDiploObject*> items;
  return GameDiploObjects().FetchDiploObjectsWithAttribBiDir(faction, other, true, items, attribute) > 0;
}

// The stake region is tried first with the lower threshold, then each national region of the
// opponent with the higher one. With 10 and 25, twelve troops at the stake are enough, while
// twelve at a national region are not.
bool ForcesNear(const TFaction& faction, TFaction& other, const TDiploObject& crisis, int32_t kind, int32_t atStake,
                int32_t inNational) {
  // StakeValue is a region only when StakeKind is 0; for other kinds it must not be used as a
  // region UID.
  if (crisis.StakeKind == 0 && faction.CountSubUnitsNear(crisis.StakeValue, kind) >= atStake) return true;
  for (int32_t regionUID : other.GetNationalRegions())
    if (faction.CountSubUnitsNear(regionUID, kind) >= inNational) return true;
  return false;
}

// "S1&S2&...": six steps for a main party, two for a third party.
std::string AgendaText(const std::array<int32_t, 6>& steps, bool mainParty) {
  const int32_t count = mainParty ? MainPartySteps : ThirdPartySteps;
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    // The separator goes only between steps, so a third party with steps 7 and 9 gets "7&9" with
    // no trailing mark.
    if (i > 0) text += "&";
    text += IntToText(steps[static_cast<size_t>(i)]);
  }
  return text;
}

// Which crisis the faction plans for and in which role; false, logged under
// source, when there is none or it takes no part.
bool FindOwnCrisis(const TFaction& faction, const TFaction* initiator, const char* source, TDiploObject*& crisis,
                   bool& mainParty) {
  // A null initiator gives no crisis and so ends in the false return below. Callers rely on this:
  // after a true result they read initiator->UID without testing it again.
  crisis = initiator ? TDiplomacy::GetActiveCrisis(*initiator) : nullptr;
  if (!crisis) {
    WriteLog({source, "No in effect crisis found for Initiator", NameOf(initiator)}, LogError);
    return false;
  }
  mainParty = faction.UID == initiator->UID || faction.UID == crisis->ReceiverUID;
  if (!mainParty && !crisis->IsThirdParty(faction)) {
    WriteLog({source, "We are not part of the crisis involving", NameOf(crisis->GetSender(true)),
              NameOf(crisis->GetReceiver(true))},
             LogError);
    return false;
  }
  return true;
}

}  // namespace

// Goes through the definitions in list order and keeps those that pass every filter. The pointers
// come from the definition list, and the caller only borrows them.
void TFaction::GetCrisisStepOptions(std::vector<TDiplomacyDef*>& result, const TDiploObject& crisis, bool mainParty) {
  result.clear();
  TFaction* other = nullptr;
  // Stays null for a third party, and also when the opposing faction can't be found.
  if (mainParty) other = crisis.SenderUID == UID ? crisis.GetReceiver(true) : crisis.GetSender(true);
  const int32_t imperialism = diplomacy_links::FactionImperialismRating(*this);
  const int32_t diplomacy = diplomacy_links::FactionDiplomacyRating(*this);
  const int32_t administration = diplomacy_links::FactionAdministrationRating(*this);
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  for (int32_t i = 0; i < defs.Count(); ++i) {
    TDiplomacyDef* def = defs.Get(i);
    if (!def || def->Kind != (mainParty ? MainStepKind : ThirdPartyStepKind)) continue;
    // The minimums are inclusive: a rating equal to the minimum passes.
    if (imperialism < def->MinImperialism || diplomacy < def->MinDiplomacy || administration < def->MinAdministration)
      continue;
    const bool needsOther = def->CrisisBreakMilitary || def->CrisisBreakCommercial || def->CrisisMustHaveTroops ||
                            def->CrisisMustHaveShips;
    if (!other) {
      // Without an opponent there is no treaty to break and no national region to stand near. This
      // skip also guarantees that other is set wherever ForcesNear dereferences it below.
      if (needsOther) continue;
    } else {
      // A step that breaks an agreement is offered only while such an agreement exists between the
      // two.
      if (def->CrisisBreakMilitary && !ItemBetween(*this, *other, "*Military*")) continue;
      if (def->CrisisBreakCommercial && !ItemBetween(*this, *other, "*Commerce*")) continue;
      // Mobilizing, or threatening war on loss of control, is withheld while a peace or military
      // item links the two.
      if ((def->CrisisDOWOnOOC || def->CrisisMobilize) &&
          (ItemBetween(*this, *other, "*PeaceIE*") || ItemBetween(*this, *other, "*Military*")))
        continue;
    }
    if (def->CrisisMobilize && IsAtWar()) continue;
    if (def->CrisisMustHaveTroops &&
        !ForcesNear(*this, *other, crisis, AgendaLandKind, AgendaTroopsAtStake, AgendaTroopsInNational))
      continue;
    if (def->CrisisMustHaveShips &&
        !ForcesNear(*this, *other, crisis, AgendaNavalKind, AgendaShipsAtStake, AgendaShipsInNational))
      continue;
    result.push_back(def);
  }
}

// Draws steps from the options, weighted by closeness to the style, and pads with the placeholder
// when the options run out. Without a placeholder definition it returns early and leaves steps as
// the caller passed them.
void TFaction::PlanCrisisStrategy(TFaction* initiator, const TDiploObject& crisis, bool mainParty, int32_t style,
                                  std::array<int32_t, 6>& steps) {
  const TDiplomacyDef* placeHolder = PlaceHolderOption();
  if (!placeHolder) {
    WriteLog({"TFaction.PlanCrisisStrategy", "Can't generate agenda, no placeholder Plan found, in crisis ",
              NameOf(initiator)},
             LogError);
    return;
  }
  // All six slots are filled first, so the four that a third party doesn't use hold a valid
  // definition too.
  steps.fill(placeHolder->UID);
  std::vector<TDiplomacyDef*> options;
  GetCrisisStepOptions(options, crisis, mainParty);
  // Only -1 asks for a random style; the dice then give a value from 0 to 5.
  if (style == -1) style = Dice(6) - 1;
  TRandomBag bag;
  for (const TDiplomacyDef* option : options) {
    // With style 2, an option of type 2 weighs 100, type 3 weighs 55, type 4 weighs 10, and type 5
    // is left out.
    const int32_t weight = StyleWeightBase - StyleWeightSlope * std::abs(option->CrisisType - style);
    if (weight > 0) bag.Add(option->UID, false, weight);
  }
  // Drawing stops at this limit or when the bag is empty. Three usable options for a main party
  // give three drawn steps followed by three placeholders.
  const int32_t limit = mainParty ? MainPartySteps : ThirdPartySteps;
  std::vector<int32_t> plan;
  while (static_cast<int32_t>(plan.size()) < limit && bag.Count() > 0) plan.push_back(bag.Pick(true, true));
  while (static_cast<int32_t>(plan.size()) < limit) plan.push_back(placeHolder->UID);
  for (int32_t i = 0; i < limit; ++i) steps[static_cast<size_t>(i)] = plan[static_cast<size_t>(i)];
}

// Replaces the faction's plan for this initiator with a newly drawn one. PlayCrisis calls it with
// style -1 for a side that has no plan for the turn; nullptr means that no plan was made.
TDiploObject* TFaction::GenerateCrisisAgenda(TFaction* initiator, int32_t style) {
  const TDiplomacyDef* planOption = PlanOption();
  if (!planOption) {
    WriteLog({"TFaction.GenerateCrisisAgenda", "Can't generate agenda, no DD Plan found, in crisis ",
              NameOf(initiator)},
             LogError);
    return nullptr;
  }
  TDiploObject* crisis = nullptr;
  bool mainParty = false;
  // Runs before the old plan is deleted, so a faction outside the crisis loses nothing, and it
  // ensures that initiator is not null for the lines below.
  if (!FindOwnCrisis(*this, initiator, "TFaction.GenerateCrisisAgenda", crisis, mainParty)) return nullptr;
  for (int32_t i = 0; i < DiploObjects->Count(); ++i) {
    TDiploObject* item = DiploObjects->Get(i);
    if (item->DefIndex != planOption->UID) continue;
    if (item->State != DiploCrisisPlan) {
      WriteLog({"TGUICrisisPlan.GenerateCrisisAgenda", "A plan has been found, but not in Planning state, for crisis",
                NameOf(initiator)},
               LogError);
      return nullptr;
    }
    if (item->ReceiverUID == initiator->UID) {
      // Deleting shifts the items behind it, so the loop has to end here instead of going on with
      // i.
      DiploObjects->Delete(i);
      break;
    }
  }
  TDiploObjectStruc record;
  TDiploObject::ResetRecord(record);
  record.SenderUID = UID;
  // The receiver is the initiator for every planner, whether target, third party or the initiator
  // itself, whose plan thus has the same sender and receiver. The plan lookups match on this pair.
  record.ReceiverUID = initiator->UID;
  record.StartTurn = diplomacy_links::CurrentTurn();
  record.EndTurn = record.StartTurn + 1;
  record.DefIndex = planOption->UID;
  record.State = DiploCrisisPlan;
  TDiploObject* plan = AddDiploItemFromRecord(record);
  if (!plan) return nullptr;
  std::array<int32_t, 6> steps{};
  PlanCrisisStrategy(initiator, *crisis, mainParty, style, steps);
  plan->Entries = AgendaText(steps, mainParty);
  return plan;
}

// Stores steps chosen by the caller. Unlike GenerateCrisisAgenda it reuses this turn's plan when
// there is one and creates an item only when there is none.
TDiploObject* TFaction::FillUpCrisisAgenda(TFaction* initiator, const std::array<int32_t, 6>& steps) {
  const TDiplomacyDef* planOption = PlanOption();
  if (!planOption) {
    WriteLog({"TFaction.FillUpCrisisAgenda", "Can't fill up agenda, no DD Plan found, in crisis ", NameOf(initiator)},
             LogError);
    return nullptr;
  }
  const TDiplomacyDef* placeHolder = PlaceHolderOption();
  if (!placeHolder) {
    WriteLog({"TFaction.FillUpCrisisAgenda", "Can't generate agenda, no placeholder Plan found, in crisis ",
              NameOf(initiator)},
             LogError);
    return nullptr;
  }
  TDiploObject* crisis = nullptr;
  bool mainParty = false;
  if (!FindOwnCrisis(*this, initiator, "TFaction.FillUpCrisisAgenda", crisis, mainParty)) return nullptr;
  TDiploObject* plan = GetCrisisPlanItem(initiator);
  if (!plan) plan = CreateDiploItem(initiator, planOption->UID);
  if (!plan) return nullptr;
  const int32_t turn = diplomacy_links::CurrentTurn();
  // Turns and state are set on a reused plan as well as a new one, because the lookups accept only
  // a plan in planning state that starts this turn.
  plan->StartTurn = turn;
  plan->EndTurn = turn + 1;
  plan->State = DiploCrisisPlan;
  std::array<int32_t, 6> filled = steps;
  // Zero and negative entries mean that no step was chosen. With placeholder 3, the steps 12, 0,
  // -1, 7 are stored as 12&3&3&7.
  for (int32_t& step : filled)
    if (step <= 0) step = placeHolder->UID;
  plan->Entries = AgendaText(filled, mainParty);
  return plan;
}

// Finds this faction's plan for the crisis of the given initiator, provided that it was made this
// turn.
TDiploObject* TFaction::GetCrisisPlanItem(TFaction* initiator) {
  if (!initiator) return nullptr;
  const int32_t turn = diplomacy_links::CurrentTurn();
  for (int32_t i = 0; i < DiploObjects->Count(); ++i) {
    TDiploObject* item = DiploObjects->Get(i);
    if (item->State != DiploCrisisPlan || item->SenderUID != UID || item->ReceiverUID != initiator->UID) continue;
    if (item->StartTurn == turn) return item;
    // A plan from another turn is logged and skipped, and the search goes on, since a current one
    // may stand further down the list.
    WriteLog({"TDiplomacy.ProcessCrisis", "Wrong turn for this crisis planning", item->SenderUID, item->ReceiverUID},
             LogError);
  }
  return nullptr;
}

}  // namespace tolk
