// Advanced revolts: the revolt record and its text, the raising of revolt and recruitment units, and the auto-raise,
// revolter and uprising settings that scripts store for the turn rules.
#include "factions/advanced_revolts.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "diplomacy/game_events.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Turns a faction's revolt record into units on the map, and the record into text and back. A
// trigger takes a pool of hit points from the record, fills one weighted bag with unit definitions
// and one with regions, then draws pairs until the pool, the unit limit or a bag runs out. What is
// left goes back into HitPool, where a later secondary revolt or reinforcement finds it. The
// auto-raise settings live apart from this in two parallel lists, the revolter and uprising
// settings in text slots. The readers at the end give neutral answers for a faction without a
// record.
constexpr std::string_view RevoltMarker = "#Revolt#";
// The fields of the first piece: a placeholder, the seven counts, three placeholders.
constexpr int32_t RevoltCountFields = 7;
constexpr int32_t RevoltMessageCategory = 7;
// A recruitment counts at least this many inhabitants in its centre.
constexpr int32_t RecruitmentMinPopulation = 1000;
// The one unit a recruitment with a centre raises carries every ticket.
constexpr double RecruitmentUnitWeight = 255;
// A support unit drawn for a region without a land stack is drawn again; a
// bag that offers nothing else would draw for ever, so the raising stops
// after this many draws in a row that placed nothing.
constexpr int32_t MaxSupportRedraws = 100;
constexpr int32_t RegionUpdateShared = 16;

void RevoltHostLog(std::initializer_list<LogValue> values) {
  WriteLog(std::span<const LogValue>(values.begin(), values.size()), LogReporting, ChannelHost, false, false);
}

// Blanks around the number are allowed; an empty or non-numeric text gives the fallback.
int32_t TextInt(std::string_view text, int32_t fallback) {
  int32_t value = 0;
  return TryParseInteger(TrimmedView(text), value) ? value : fallback;
}

// The text between the marker at `from` and the next one; npos-safe.
std::string_view PieceAfter(std::string_view text, size_t& from) {
  // The cursor ends on the closing marker, which also opens the next piece, so repeated calls walk
  // the text. In "#Revolt#a#Revolt#b#Revolt#" the first call from 0 gives "a" and moves to 9, the
  // second gives "b" and moves to 18, and the third finds no closing marker, gives nothing and
  // sets npos.
  if (from == std::string_view::npos) return {};
  const size_t start = from + RevoltMarker.size();
  if (start > text.size()) {
    from = std::string_view::npos;
    return {};
  }
  const size_t next = text.find(RevoltMarker, start);
  from = next;
  // A piece without its closing marker counts as absent, and since the cursor is now npos, the
  // calls after it give nothing either.
  if (next == std::string_view::npos) return {};
  return text.substr(start, next - start);
}

// An Area of -1 ties the unit to no area, so it fits everywhere.
bool UnitDefFitsCentre(const TUnitDef& def, int32_t centre) {
  return def.Area == -1 || AreasRegionInList(def.Area, centre);
}

const char* TriggerLabel(int32_t kind) {
  switch (kind) {
    case AdvRevoltPrimary: return "Triggering a primary revolt";
    case AdvRevoltSecondary: return "Triggering a secondary revolt";
    case AdvRevoltReinforcement: return "Triggering a reinforcement";
    default: return "Triggering a recruit or tertiary revolt";
  }
}

}  // namespace

// ---- The record ----

void TAdvRevolts::Clear() {
  Underway = false;
  RevoltStrength = RegenAmount = HitPool = MaxRegen = RegenCount = 0;
  LosePerc = DefaultLosePerc;
  WinPerc = DefaultWinPerc;
  // -1 stands for no unit chosen; TriggerAdvRevolt tests for it before it offers a recruitment
  // unit.
  CityUp = CountryUp = -1;
  RevoltUnits.Clear();
  RevoltLocations.Clear();
}

// Has to test each field that Clear resets, against the same values: Serialize writes nothing when
// this is true, so a field left out here could lose its value in a saved game.
bool TAdvRevolts::IsDefault() const {
  return !Underway && RevoltStrength == 0 && RegenAmount == 0 && HitPool == 0 && MaxRegen == 0 && RegenCount == 0 &&
         LosePerc == DefaultLosePerc && WinPerc == DefaultWinPerc && CityUp == -1 && CountryUp == -1 &&
         RevoltUnits.Count() == 0 && RevoltLocations.Count() == 0;
}

std::string TAdvRevolts::Serialize() const {
  // A faction that no revolt was prepared for writes nothing, as the files of
  // such factions hold; it reads back as the same record.
  if (IsDefault()) return {};
  // A running revolt of strength 200 and RegenAmount 50, the other counts at their defaults,
  // starts "#Revolt#PH0|200|50|0|0|0|-1|-1|PH1|PH2|PH3|#Revolt#"; then come the units, the
  // locations and the states, each closed by the marker.
  std::string text(RevoltMarker);
  text += "PH0|";
  // The order must stay the same as in the fields array of UnSerialize, which assigns by place
  // alone.
  for (int32_t value : {RevoltStrength, RegenAmount, HitPool, MaxRegen, RegenCount, CityUp, CountryUp})
    text += IntToText(value) + "|";
  text += "PH1|PH2|PH3|";
  text += RevoltMarker;
  text += RevoltUnits.Serialize();
  text += RevoltMarker;
  text += RevoltLocations.Serialize();
  text += RevoltMarker;
  // The thresholds and the running flag come last, so that a reader that
  // knows only the three first pieces still reads this text; without them a
  // reload would end every running revolt and forget the scenario's
  // thresholds.
  text += IntToText(LosePerc) + "|" + IntToText(WinPerc) + "|" + (Underway ? "1" : "0") + "|";
  text += RevoltMarker;
  return text;
}

void TAdvRevolts::UnSerialize(std::string_view text) {
  // Reset first, so that each early return below leaves a complete default record rather than
  // remains of the old one.
  Clear();
  const std::string_view trimmed = TrimmedView(text);
  if (trimmed.empty() || trimmed == "NULL" || trimmed == "0") return;
  size_t at = trimmed.find(RevoltMarker);
  if (at == std::string_view::npos) return;
  const std::string_view counts = PieceAfter(trimmed, at);
  int32_t* const fields[RevoltCountFields] = {&RevoltStrength, &RegenAmount, &HitPool, &MaxRegen,
                                              &RegenCount,     &CityUp,      &CountryUp};
  const int32_t defaults[RevoltCountFields] = {0, 0, 0, 0, 0, -1, -1};
  // GetField counts from 1 and field 1 is the "PH0" placeholder, so i = 0 reads field 2,
  // RevoltStrength, and i = 6 reads field 8, CountryUp. A damaged number costs only its own field.
  for (int32_t i = 0; i < RevoltCountFields; ++i) *fields[i] = TextInt(GetField(counts, i + 2, '|'), defaults[i]);
  // Each PieceAfter call moves the cursor, so units, locations and states must be read in the
  // order they were written.
  RevoltUnits.UnSerialize(PieceAfter(trimmed, at), true);
  RevoltLocations.UnSerialize(PieceAfter(trimmed, at), true);
  const std::string_view states = PieceAfter(trimmed, at);
  // A text with only the first three pieces ends here and keeps the default thresholds and a
  // revolt that is not running.
  if (TrimmedView(states).empty()) return;
  LosePerc = TextInt(GetField(states, 1, '|'), DefaultLosePerc);
  WinPerc = TextInt(GetField(states, 2, '|'), DefaultWinPerc);
  Underway = TextInt(GetField(states, 3, '|'), 0) == 1;
}

// ---- Regions of a revolt ----

void TFaction::GetLoyalRegionsWithin(int32_t regionUID, int32_t distance, TDoubleList& list) {
  // Adds to the list without clearing it. Only regions the faction has a record of are looked at,
  // and the loyalty there becomes the value stored beside the UID.
  if (!RegionDefs) return;
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    const int32_t loyalty = record->GetLoyalty();
    if (loyalty <= 0) continue;
    const int32_t away = RegionDefs->GetDistance(regionUID, record->UID, true);
    // A negative distance has to be refused by name, since it would pass the comparison with the
    // maximum.
    if (away < 0 || away > distance) continue;
    list.Add(record->UID, loyalty);
  }
}

void TFaction::GetRevoltRegionsAround(int32_t centerUID, int32_t maxDistance, TDoubleList& list) {
  // Cleared here because the call below only appends; a list used before would otherwise keep
  // regions of another centre.
  list.Clear();
  GetLoyalRegionsWithin(centerUID, maxDistance, list);
}

// ---- Raising a revolt ----

bool TFaction::TriggerAdvRevolt(TAdvRevolts& revolts, int32_t centerRegionUID, int32_t kind) {
  try {
    // May be null, as the tests further down allow for; without it no owner, city or population is
    // known, but units can still be raised.
    TRegionCmns* commons = map_links::GameRegionCommons();
    const bool primary = kind == AdvRevoltPrimary, secondary = kind == AdvRevoltSecondary;
    const bool recruitment = kind == AdvRevoltRecruitment, tertiary = kind == AdvRevoltTertiary;
    const bool hasCentre = centerRegionUID != -1;
    // Kept before the flag changes, because the log line below tells a new revolt from one that
    // goes on.
    const bool wasUnderway = revolts.Underway;
    // Only a primary or secondary revolt sets the flag; the other kinds leave it as it was.
    revolts.Underway = revolts.Underway || primary || secondary;
    if (primary || secondary) revolts.RegenCount = 0;

    // The hit points this trigger may spend.
    int32_t pool = 0;
    if (primary) {
      // A primary revolt starts from the full strength and discards whatever was waiting.
      revolts.HitPool = revolts.RevoltStrength;
      pool = revolts.RevoltStrength;
    } else if (secondary) {
      // The regeneration joins what was waiting, and the whole is spent now.
      revolts.HitPool = ClampToInt32(int64_t{revolts.HitPool} + revolts.MaxRegen);
      // With 30 points waiting and a MaxRegen of 50 the pool is 80. The sum is taken in 64 bits
      // and clamped, so large script values cannot overflow.
      pool = revolts.HitPool;
    } else if (recruitment || tertiary) {
      // Without a centre, or for one that has no common record, RegenAmount itself is the pool.
      pool = revolts.RegenAmount;
      if (hasCentre && commons && commons->Get(centerRegionUID)) {
        const int32_t people = std::max(RecruitmentMinPopulation, commons->Get(centerRegionUID)->GetPopTotal());
        // RegenAmount counts per 1000 inhabitants: 5000 people and an amount of 20 give 5000 * 20
        // / 1000 = 100 before rounding, while 400 people count as 1000 and give 20. The cast to
        // double comes first, so the product cannot overflow 32 bits.
        pool = RandomRound(static_cast<double>(people) * revolts.RegenAmount / 1000.0);
      }
    } else if (kind == AdvRevoltReinforcement) {
      // A reinforcement raises the hits the turn's regeneration left waiting.
      pool = revolts.HitPool;
    }
    RevoltHostLog({TriggerLabel(kind), "HitPool", pool, "Revolt Center", centerRegionUID});
    RevoltHostLog({wasUnderway ? "Revolt was already underway" : "Revolt is starting up."});

    // The units the trigger may raise.
    TRandomBag units;
    if (recruitment && !hasCentre) {
      // Here the list's values serve directly as weights; the units the faction already has are
      // not counted.
      for (int32_t i = 0; i < revolts.RevoltUnits.Count(); ++i)
        units.Add(revolts.RevoltUnits.Keys().Get(i), false, revolts.RevoltUnits.Values().Get(i));
    } else if (recruitment) {
      const bool city = commons && commons->GetCity(centerRegionUID) != nullptr;
      // A city without a CityUp unit falls through to CountryUp. When that is -1 too, the bag
      // stays empty and the trigger returns false.
      if (city && revolts.CityUp != -1)
        units.Add(revolts.CityUp, false, RecruitmentUnitWeight);
      else if (revolts.CountryUp != -1)
        units.Add(revolts.CountryUp, false, RecruitmentUnitWeight);
    } else {
      // The counts are taken before the loop below, which compares them with the numbers wanted.
      CountUnitsByDef();
      for (int32_t i = 0; i < revolts.RevoltUnits.Count(); ++i) {
        const int32_t defUID = revolts.RevoltUnits.Keys().Get(i);
        const TUnitDef* def = UnitDefs ? UnitDefs->Get(defUID) : nullptr;
        if (hasCentre && def && !UnitDefFitsCentre(*def, centerRegionUID)) continue;
        // For these kinds the list holds the number wanted: with 5 wanted and 3 present the weight
        // is 2, and a definition at or above its number is not offered.
        const int32_t missing = revolts.RevoltUnits.Values().Get(i) - GetUnitDefCount(defUID, false);
        if (missing < 1) continue;
        units.Add(defUID, false, missing);
        RevoltHostLog({"Adding in pool", defUID, def ? def->Name : std::string(), "Number", missing});
      }
    }
    // The changes already made to Underway, RegenCount and HitPool stay in the record.
    if (units.Count() == 0) return false;

    // The regions the units may appear in.
    TRandomBag regions;
    // The weight of a region in the draw; one the faction has no record of counts 0.
    const auto loyaltyIn = [this](int32_t regionUID) {
      const TRegion* record = Regions->Fetch(regionUID, true);
      return record ? record->GetLoyalty() : 0;
    };
    // The order of these cases matters. Recruitment and tertiary revolts with a centre stay in
    // that one region; the scenario's locations serve only when no centre is given; the last
    // branch is left for the other kinds with a centre.
    if ((recruitment || tertiary) && hasCentre) {
      regions.Add(centerRegionUID, false, loyaltyIn(centerRegionUID));
    } else if ((primary || secondary || kind == AdvRevoltReinforcement) && !hasCentre &&
               revolts.RevoltLocations.Count() > 0) {
      for (int32_t i = 0; i < revolts.RevoltLocations.Count(); ++i)
        regions.Add(revolts.RevoltLocations.Keys().Get(i), false, revolts.RevoltLocations.Values().Get(i));
    } else if (!hasCentre) {
      for (int32_t i = 0; i < Regions->Count(); ++i) {
        const TRegion* record = Regions->Get(i);
        const int32_t loyalty = record->GetLoyalty();
        if (loyalty <= 0) continue;
        // Of the kinds that come here, only a tertiary revolt avoids the regions of enemies.
        if (tertiary && commons && IsEnemyOf(commons->GetOwner(record->UID))) continue;
        regions.Add(record->UID, false, loyalty);
      }
    } else {
      TDoubleList around;
      // Gives the loyal regions in reach, the centre among them if it is loyal itself; the two
      // coefficients below then shift the draw towards the centre and its neighbours.
      GetRevoltRegionsAround(centerRegionUID, popAdvRevoltMaxDistanceHeur, around);
      TIntList adjacent;
      if (RegionDefs) RegionDefs->GetAdjLandRegionsList(centerRegionUID, adjacent, true);
      for (int32_t i = 0; i < around.Count(); ++i) {
        const int32_t regionUID = around.Keys().Get(i);
        const double loyalty = around.Values().Get(i);
        // Tested before the owner, so the centre stays a candidate even when the faction already
        // owns it; its other own regions are left out below.
        if (regionUID == centerRegionUID) {
          regions.Add(regionUID, true, loyalty * popAdvRevoltCoeffForCenter);
          continue;
        }
        if (commons && commons->GetOwner(regionUID) == this) continue;
        if (adjacent.IndexOf(regionUID) >= 0)
          regions.Add(regionUID, true, loyalty * popAdvRevoltCoeffAdjCenter);
        else
          regions.Add(regionUID, false, loyalty);
      }
    }

    // Raising, unit by unit.
    const int32_t maxUnits = revolts.RevoltStrength / 10;
    const TRegion* capital = GetCapitalRegion(false, false);
    // Decides only the wording of the message to the owners; without a capital it is the national
    // one.
    const bool colonial = capital && commons && commons->IsUncolonized(capital->UID);
    std::vector<int32_t> toldOwners;
    int32_t raised = 0;
    int32_t redraws = 0;
    // The pool is tested before each unit and not against the unit's cost, so the last one may
    // cost more than is left.
    while (raised < maxUnits && pool > 0 && regions.Count() > 0 && units.Count() > 0) {
      const int32_t regionUID = regions.Pick();
      const int32_t defUID = units.Pick();
      if (regionUID == TRandomBag::Empty || defUID == TRandomBag::Empty) break;
      const TUnitDef* def = UnitDefs ? UnitDefs->Get(defUID) : nullptr;
      TRegion* record = Regions->Fetch(regionUID, true);
      // Ends the raising instead of drawing again; the units already placed stay, and the rest of
      // the pool is still stored.
      if (!def || !record) break;
      // Draws both a new region and a new unit, since either may solve it: another region may hold
      // a land stack, another unit may need none.
      if (def->IsSupportOnly() && !record->HasLandGroup()) {
        if (++redraws >= MaxSupportRedraws) break;
        continue;
      }
      // Reset by a draw that gets this far, so that the limit counts failures in a row and not
      // over the whole trigger.
      redraws = 0;
      RevoltHostLog({"Spawning", defUID, def->Name, "in region", regionUID, record->GetName()});

      // Only the last group of the region is considered for joining; when it is not a land group,
      // or there is none, a new one is made.
      TGroup* group = !record->Groups.empty() && record->Groups.back()->GetKind() == LandKind
                          ? record->Groups.back()
                          : CreateGroup(record, -2, 1, false, 0, LandKind, std::string(GeneratedNameRequest));
      if (!group) break;
      TUnit* unit = group->CreateUnit(defUID, -2, 2, std::string(GeneratedNameRequest));
      if (!unit) {
        // A group made just for this unit would otherwise stay on the map empty; one that already
        // held units is kept.
        if (group->Count() == 0) KillGroup(group, true);
        break;
      }
      unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
      group->Update(3);
      // Counted before the messages below, which take raised == 1 as the sign of the first unit.
      ++raised;

      TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
      // Each recruited unit moves the militancy of its region by the setting in hundredths: 250
      // would be 2.5 before rounding.
      if (recruitment && common)
        common->SetMilitancy(common->Militancy + RandomRound(PopBhv_MilitModRevoltH / 100.0));
      if (commons) commons->Update(regionUID, RegionUpdateShared);
      RevoltHostLog({"Advanced Revolt / Tribal recruitment", "Raising", GetFactionName(), " - ", unit->GetName(),
                     "in region", group->StartSubSpace, group->GetStartRegionName()});
      // A unit of 45 hits against a pool of 30 leaves 0, not -15, and so ends the loop without a
      // debt for the next trigger.
      pool = std::max(0, pool - unit->GetHits(false));

      if ((primary || secondary) && commons) {
        TFaction* owner = commons->GetOwner(regionUID);
        if (owner && owner != this) {
          // The faction itself gets at most one message per trigger, and only when the first unit
          // appeared in another's region.
          if (raised == 1 && Events)
            Events->AddTextEvent("strCommonRevoltOwn", regionUID, RevoltMessageCategory, record->GetName(),
                                 owner->GetFactionName(), "", "");
          // Each owner hears of the trigger once, for the first of his regions that is struck;
          // with units in regions of owners 4, 7 and 4 again, the third sends nothing.
          if (std::find(toldOwners.begin(), toldOwners.end(), owner->UID) == toldOwners.end()) {
            toldOwners.push_back(owner->UID);
            const std::string title =
                std::string(colonial ? "strColonialRevoltOpp" : "strNationalRevoltOpp") + IntToText(Dice(3));
            if (owner->Events)
              owner->Events->AddTextEvent(title, regionUID, RevoltMessageCategory, record->GetName(),
                                          GetFactionName(), "", "");
          }
        }
      }
    }

    // The message counts the units the people raised.
    if (recruitment && Events) Events->MakeSocialUprisingEvent(centerRegionUID, raised);
    // A primary revolt of strength 100 whose units cost 70 leaves 30 here; a secondary one with a
    // MaxRegen of 50 then starts from 80.
    revolts.HitPool = pool;
    // True means that there were units to offer, not that one was placed; raised may still be 0.
    return true;
  } catch (const std::exception& e) {
    // Units raised before the exception stay on the map, and HitPool keeps the value set at the
    // start, not the remainder.
    WriteLog({"TFaction.TriggerAdvRevolt", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// ---- Auto-raise settings ----

int32_t TFaction::GetAutoRaiseMax(int32_t unitDefUID) const { return AutoRaiseMax.GetValue(unitDefUID); }

// The dismiss list has no keys of its own and is read at the unit's index in AutoRaiseMax. An
// unknown unit, or a dismiss list too short for the index, gives 0.
int32_t TFaction::GetAutoRaiseDismissPerc(int32_t unitDefUID) const {
  const int32_t index = AutoRaiseMax.IndexOfKey(unitDefUID);
  return index >= 0 && index < AutoRaiseDismiss.Count() ? AutoRaiseDismiss.Get(index) : 0;
}

void TFaction::SetAutoRaise(int32_t unitDefUID, int32_t maxNb, int32_t dismissPerc) {
  // The dismiss list runs beside the maximum list, index for index; one read
  // short from a damaged file is filled up so that the pair stays together.
  while (AutoRaiseDismiss.Count() < AutoRaiseMax.Count()) AutoRaiseDismiss.Add(0);
  const int32_t index = AutoRaiseMax.IndexOfKey(unitDefUID);
  if (index < 0) {
    // Has to come before the trimming below, which reckons with the new count. With 3 entries
    // before, the count is now 4, the dismiss list is cut to 3, and the new percentage lands at
    // index 3 beside its unit.
    AutoRaiseMax.Add(unitDefUID, maxNb);
    while (AutoRaiseDismiss.Count() > AutoRaiseMax.Count() - 1) AutoRaiseDismiss.Delete(AutoRaiseDismiss.Count() - 1);
    AutoRaiseDismiss.Add(dismissPerc);
    return;
  }
  AutoRaiseMax.SetValue(unitDefUID, maxNb, false, false);
  AutoRaiseDismiss.Put(index, dismissPerc);
}

// A unit not listed starts from 0 and 0. With a maximum of 5, a delta of -5 keeps the entry at 0,
// while -6 gives -1 and removes it.
void TFaction::ChangeAutoRaise(int32_t unitDefUID, int32_t deltaMax, int32_t deltaDismiss) {
  const int32_t index = AutoRaiseMax.IndexOfKey(unitDefUID);
  const int32_t maxNb = ClampToInt32(int64_t{index >= 0 ? AutoRaiseMax.Values().Get(index) : 0} + deltaMax);
  const int32_t dismiss = ClampToInt32(int64_t{GetAutoRaiseDismissPerc(unitDefUID)} + deltaDismiss);
  if (maxNb < 0) {
    // Lowering a unit that has no entry changes nothing, and no entry is made for it.
    if (index < 0) return;
    AutoRaiseMax.Delete(index);
    // The same index must leave both lists, or the later units would take on their neighbours'
    // percentages; the test allows for a shorter dismiss list.
    if (index < AutoRaiseDismiss.Count()) AutoRaiseDismiss.Delete(index);
    return;
  }
  SetAutoRaise(unitDefUID, maxNb, dismiss);
}

// ---- Revolter and uprising settings ----

void TFaction::SetRevoltersInfos(int32_t revolterUID, int32_t cityRaiseChance, int32_t dismissChance,
                                 int32_t convertChance) {
  // The values 12, 30, 5 and 10 are stored as "12|30|5|10"; GetRevoltersInfos reads them back by
  // place, so the order must stay the same in both.
  TextSlots[TextRevoltersInfos] = IntToText(revolterUID) + "|" + IntToText(cityRaiseChance) + "|" +
                                  IntToText(dismissChance) + "|" + IntToText(convertChance);
}

void TFaction::GetRevoltersInfos(int32_t& revolterUID, int32_t& cityRaiseChance, int32_t& dismissChance,
                                 int32_t& convertChance) const {
  const std::string& text = TextSlots[TextRevoltersInfos];
  // A slot that was never set gives -1 for the revolter and 0 for the chances, as does each field
  // that is no number.
  const bool empty = Trim(text).empty();
  revolterUID = empty ? -1 : TextInt(GetField(text, 1, '|'), -1);
  cityRaiseChance = empty ? 0 : TextInt(GetField(text, 2, '|'), 0);
  dismissChance = empty ? 0 : TextInt(GetField(text, 3, '|'), 0);
  convertChance = empty ? 0 : TextInt(GetField(text, 4, '|'), 0);
}

void TFaction::SetUprisingInfos(int32_t city, int32_t wild, int32_t popPerUnit, int32_t factionDefUID,
                                int32_t other) {
  // City 5, wild 3, popPerUnit 1000, factionDefUID 7 and other 2 give "5|3|2|2|2|2|2|2|7|1000|"
  // and then PH1 to PH6. The definition stands before the population, unlike in the parameters,
  // and other fills the six places from field 3 to 8.
  std::string text = IntToText(city) + "|" + IntToText(wild);
  for (int32_t i = 0; i < 6; ++i) text += "|" + IntToText(other);
  text += "|" + IntToText(factionDefUID) + "|" + IntToText(popPerUnit);
  text += "|PH1|PH2|PH3|PH4|PH5|PH6";
  TextSlots[TextUprisingInfos] = text;
}

// A faction without a record has no revolt running.
bool TFaction::IsAdvRevoltUnderway() const { return AdvRevolts && AdvRevolts->Underway; }

// ---- What the tribal revolt risks read of the record ----

namespace colonial_revolt_reads {

// The list stays part of the faction's record, so the pointer is good only as long as that record;
// callers must expect nullptr.
const TDoubleList* RevoltLocations(const TFaction& faction) {
  return faction.AdvRevolts ? &faction.AdvRevolts->RevoltLocations : nullptr;
}

int32_t RevoltStrength(const TFaction& faction) { return faction.AdvRevolts ? faction.AdvRevolts->RevoltStrength : 0; }

bool HasRevoltUnits(const TFaction& faction) {
  return faction.AdvRevolts && faction.AdvRevolts->RevoltUnits.Count() > 0;
}

// Gives -1 both without a record and with no unit chosen, so callers need a single test; CountryUp
// does the same.
int32_t CityUp(const TFaction& faction) { return faction.AdvRevolts ? faction.AdvRevolts->CityUp : -1; }

int32_t CountryUp(const TFaction& faction) { return faction.AdvRevolts ? faction.AdvRevolts->CountryUp : -1; }

}  // namespace colonial_revolt_reads

}  // namespace tolk
