// The shared state of a region: structures changing hands when a faction takes the region, with the effects of the capture, and who besieges whom.
#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <string>

#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Hands a region's structures to a new owner one at a time and tells who besieges whom there.
// TransfertStruc picks a structure from the region's shared list, takes it out of the loser's
// record, gives it the new owner and then destroys it, adds it to the winner's record or weighs it
// against a rival. The first transfer also runs MoraleEventOnCaptureRegion, while that structure
// is still in the loser's record. GetSiegeParties and GetSiegeState move no structures and judge a
// siege from the side of the structures' owner.
constexpr int32_t WarScoreCap = 50;
constexpr int32_t MessageStructureTaken = 13;
constexpr int32_t MessageStructureReplaced = 14;
constexpr int32_t MessageStructureMerged = 15;
constexpr int32_t MessageStructureLost = 16;
constexpr int32_t MessageStructureDestroyed = 80;
constexpr int32_t MessageVPGainedGrade1 = 98;
constexpr int32_t MessageVPLostGrade1 = 101;
constexpr int32_t MessageEngagementLost = 127;
constexpr int32_t MessageEngagementGained = 128;
constexpr int32_t HistoryMorale = 1054;
constexpr int32_t HistoryVP = 1311;

std::string Text(int32_t value) { return std::to_string(value); }

TRegion* RegionStructureCaptureRecordOf(TFaction& faction, int32_t regionUID, bool create) {
  TListRegions* records = map_links::FactionRegions(faction);
  return records ? records->Fetch(regionUID, create) : nullptr;
}

bool OwnsExclusiveIn(const TRegionCmn& common, const TFaction* faction) {
  for (int32_t i = 0; i < common.Structures.Count(); ++i) {
    const TStructure* s = common.Structures.Get(i);
    if (s->Faction == faction && s->IsExclusive()) return true;
  }
  return false;
}

// Whether a structure burns as its owner leaves it to a faction at war with it.
bool BurnsOnCapture(const TStructure& s, TFaction& newOwner, TFaction& loser) {
  // The structure already carries the new owner's UID when this runs, so the loser has to come in
  // as its own argument.
  if (!map_links::FactionIsAtWarWith(newOwner, loser)) return false;
  // The kinds are tried in turn and the first match decides, so at most one die is rolled. A fort
  // or city above level 1 falls through and does not burn.
  if (s.IsDepot()) return Dice(100) <= region_rule_links::FactionDepotBurnChance(loser);
  if (s.IsFort() && s.Level == 1) return Dice(100) <= region_rule_links::FactionFortBurnChance(loser);
  if (s.IsCity() && s.Level == 1) return Dice(100) <= region_rule_links::FactionVillageBurnChance(loser);
  return false;
}

}  // namespace

// Works in passes: each finds one structure that meets the filters, settles its fate and searches
// again, until none is left. The result stays false when newOwner, the region, its main structure
// or a needed record is missing.
bool TRegionCmns::TransfertStruc(TFaction* newOwner, int32_t regionUID, bool exclusiveOnly, bool withMessages,
                                 int32_t fromFactionUID, int32_t day, bool enemiesOnly) {
  bool taken = false;
  const char* step = "Init";
  try {
    TRegionCmn* common = Get(regionUID);
    if (!newOwner || !common) return false;
    const int32_t ownerUID = map_links::FactionUID(*newOwner);
    step = "Supply";
    // Runs ahead of the checks below, so this call is made even when no structure can change
    // hands.
    region_rule_links::OnCaptureSupply(ownerUID, regionUID);
    const TStructure* main = common->Structures.GetMainStruc();
    if (!main || !main->Faction || !RegionStructureCaptureRecordOf(*main->Faction, regionUID, false)) return false;
    TRegion* gained = RegionStructureCaptureRecordOf(*newOwner, regionUID, true);
    if (!gained) return false;
    const std::string regionName = gained->GetName();
    bool firstTaken = true;
    // Structures whose owner has no record of the region are passed over once.
    std::set<const TStructure*> passedOver;
    // The search starts again at the first structure on every pass, because the body removes and
    // adds structures and a kept index could point elsewhere.
    while (true) {
      step = "Iter";
      TStructure* s = nullptr;
      for (int32_t i = 0; i < common->Structures.Count() && !s; ++i) {
        TStructure* candidate = common->Structures.Get(i);
        TFaction* owner = candidate->Faction;
        if (!owner || owner == newOwner || passedOver.count(candidate)) continue;
        if (fromFactionUID != -1 && map_links::FactionUID(*owner) != fromFactionUID) continue;
        // The test is on the owner: a plain structure qualifies too while its owner still holds an
        // exclusive one here.
        if (exclusiveOnly && !OwnsExclusiveIn(*common, owner)) continue;
        if (enemiesOnly && !map_links::FactionIsEnemyOfUID(*owner, ownerUID)) continue;
        s = candidate;
      }
      if (!s) break;
      taken = true;
      TFaction& loser = *s->Faction;
      TRegion* lost = RegionStructureCaptureRecordOf(loser, regionUID, false);
      if (!lost) {
        WriteLog({"Unable to find region of UID", regionUID, "for Faction (UID/Name)", map_links::FactionUID(loser),
                  map_links::FactionName(loser)},
                 LogError);
        // Without this mark the next pass would pick the same structure again and the loop would
        // not end.
        passedOver.insert(s);
        continue;
      }
      step = "On Stc Lost";
      region_rule_links::ApplyLossEffects(*s, newOwner);
      step = "Various Game Effects";
      // Morale is settled once per call, against the owner of the first structure moved, so
      // further losers in the same call are not charged.
      if (firstTaken) {
        MoraleEventOnCaptureRegion(newOwner, &loser, regionUID);
        firstTaken = false;
      }
      step = "Op Harbor";
      // From here the unique_ptr owns the object and s is only a view of it. The loser's harbour,
      // siege and detection values are worked out after the removal so that they reflect the loss.
      std::unique_ptr<TStructure> structure = lost->Structures.Extract(s);
      lost->CalcOperatingHarbor();
      lost->UpdateSiege();
      lost->GetDetectValue(DetectLand, true);
      step = "Referencing";
      s->SetFactionUID(ownerUID);
      s->BindFaction();
      const std::string name = s->Name;
      if (withMessages)
        region_rule_links::FactionMessage(loser, MessageStructureLost, {Text(regionUID), Text(ownerUID), Text(day), name});
      step = "Expel Groups";
      for (TGroup* group : lost->Groups) {
        if (group->InStructure != 1) continue;
        group->SetInStructure(0);
        if (group->IsLocked(false, 0)) group->ClearUnitLocks();
      }
      step = "Move Fleets";
      if (!lost->Groups.empty()) lost->CheckEjectFleets(false);
      step = "Loyalty";
      if (s->IsCity()) region_rule_links::LoyaltyOnCaptureCity(*newOwner, regionUID);
      step = "CP";
      if (lost->ColonialPen == ColonialPenFull) gained->SetColonialPen(ColonialPenFull);
      step = "Scorch Earth";
      const TStrucDef* def = s->GetDef();
      const bool burns = BurnsOnCapture(*s, *newOwner, loser);
      const bool unusable = !burns && def && region_rule_links::FactionStrucProdCoeff(*newOwner, *def) == 0 &&
                            rulEconomyMode == 2 && def->DestroyedNoFP;
      // An empty result from Extract ends like a burnt structure, so AddStruc below is not handed
      // a null pointer.
      if (burns || unusable || !structure) {
        if (withMessages)
          region_rule_links::FactionMessage(*newOwner, MessageStructureDestroyed,
                                            {Text(regionUID), map_links::FactionName(loser), Text(day), name});
        structure.reset();
        Update(regionUID, RegionUpdateStructures);
        continue;
      }
      step = "Exclusivity";
      // Passing s as the one to ignore keeps it from being found as its own rival, should the
      // shared list still hold it. Neither search looks at owners, so the rival may belong to any
      // faction.
      TStructure* rival = s->IsExclusive() ? FindExclusiveRival(regionUID, def, s) : FindSameDefStruc(regionUID, s->DefUID, s);
      const std::string defName = def ? def->Name : std::string();
      // Against a rival the levels decide: an arriving level 3 replaces a level 2, while an
      // arriving level 2 is dropped against a level 2 or 3. A structure that CanDuplicate skips
      // this contest.
      if (!rival || s->CanDuplicate()) {
        // Read before the move, since s is not touched again once AddStruc has taken the structure
        // over.
        const bool harbour = s->IsHarbor();
        gained->Structures.AddStruc(std::move(structure), true);
        WriteLog({"TRegionCmns.TransfertStruc", "Check Structure Owner : structure", name, "in region", regionName,
                  "has been lost by", map_links::FactionName(loser), "and transferred to",
                  map_links::FactionName(*newOwner)},
                 LogReporting, ChannelHost);
        if (withMessages && !harbour)
          region_rule_links::FactionMessage(*newOwner, MessageStructureTaken,
                                            {Text(regionUID), Text(map_links::FactionUID(loser)), Text(day), name});
      } else if (rival->Level < s->Level) {
        if (TRegion* rivalRecord = rival->GetRegion()) {
          rivalRecord->Structures.Remove(rival);
        } else if (rival->Structures) {
          rival->Structures->Remove(rival);
        }
        const bool harbour = s->IsHarbor();
        gained->Structures.AddStruc(std::move(structure), true);
        if (withMessages && !harbour)
          region_rule_links::FactionMessage(*newOwner, MessageStructureReplaced,
                                            {Text(regionUID), Text(map_links::FactionUID(loser)), Text(day), defName});
      } else {
        if (withMessages && !s->IsHarbor())
          region_rule_links::FactionMessage(*newOwner, MessageStructureMerged,
                                            {Text(regionUID), Text(map_links::FactionUID(loser)), Text(day), defName});
        structure.reset();
        Update(regionUID, RegionUpdateStructures);
      }
    }
    Update(regionUID, RegionUpdateStructures);
  } catch (const std::exception& error) {
    // The step text names the last stage begun. Structures settled in earlier passes stay so, and
    // the result still reports them.
    WriteLog({"TRegionCmns.TransfertStruc", "Exception caught:", error.what(), "Step:", step}, LogError);
  }
  return taken;
}

void TRegionCmns::MoraleEventOnCaptureRegion(TFaction* winner, TFaction* loser, int32_t regionUID) {
  if (!winner || !loser) return;
  const TArea* midArea = Areas ? Areas->GetMidArea(regionUID) : nullptr;
  std::string label;
  if (const TStructure* city = GetCity(regionUID)) label = city->Name;
  else if (const TStructure* main = GetOwnerMainStruc(regionUID)) label = main->Name;
  else if (const TRegionCmn* common = Get(regionUID)) label = common->Name;
  const std::string areaLabel = midArea ? midArea->Name : std::string();
  // The winner gains its own objective value, but taking the loser's capital counts for at least
  // the loser's value. With 5 for the winner and 20 for the loser the gain is 5, or 20 for a
  // capital; the loss is 20 either way.
  int32_t gain = region_rule_links::FactionObjectiveValue(*winner, regionUID);
  if (region_rule_links::FactionHasCapital(*loser, regionUID))
    gain = std::max(gain, region_rule_links::FactionObjectiveValue(*loser, regionUID));
  const int32_t loss = region_rule_links::FactionObjectiveValue(*loser, regionUID);
  if (rulNationalMorale > 0) {
    // Returning here skips the engagement points as well.
    if (!midArea) {
      WriteLog({"TRegionCmns.MoraleEventOnCaptureRegion", "No mid area found for region", regionUID}, LogError);
      return;
    }
    if (gain > 0) {
      region_rule_links::FactionChangeMoraleAndVP(*winner, gain);
      region_rule_links::FactionSetHistory(*winner, HistoryMorale, gain);
      region_rule_links::FactionSetHistory(*winner, HistoryVP, gain);
      // Grade 2 gives message 98 + 2 - 1 = 99. Other grades than 1 to 3 send nothing, though the
      // gain has already been applied.
      const int32_t grade = region_rule_links::VPLevel(gain);
      if (grade >= 1 && grade <= 3)
        region_rule_links::FactionMessage(*winner, MessageVPGainedGrade1 + grade - 1, {label, areaLabel, Text(regionUID)});
    }
    if (loss > 0) {
      region_rule_links::FactionChangeMoraleAndVP(*loser, -loss);
      region_rule_links::FactionSetHistory(*loser, HistoryMorale, loss);
      region_rule_links::FactionSetHistory(*loser, HistoryVP, -loss);
      const int32_t grade = region_rule_links::VPLevel(loss);
      if (grade >= 1 && grade <= 3)
        region_rule_links::FactionMessage(*loser, MessageVPLostGrade1 + grade - 1, {label, areaLabel, Text(regionUID)});
    }
    // City level 5 and a gain of 48 make 53, cut to 50. With a gain of 0 the city level alone
    // counts.
    region_rule_links::AddWarScore(*winner, *loser, std::min(GetCityLevel(regionUID) + gain, WarScoreCap));
  }
  if (rulEngagementPts > 0) {
    if (!midArea) {
      WriteLog({"TRegionCmns.EngagementPtsEventOnCaptureRegion", "No mid area found for region", regionUID}, LogError);
      return;
    }
    // Dividing by 100.0 keeps the fraction for RandomRound: a gain of 5 at a setting of 30 is 1.5,
    // not 1.
    const int32_t gained = RandomRound(gain * eptEngagementPtsCaptObj / 100.0);
    region_rule_links::FactionAddEngagementPoints(*winner, gained);
    region_rule_links::FactionMessage(*winner, MessageEngagementGained, {Text(gained)});
    if (loss > 0) {
      const int32_t lost = RandomRound(loss * eptEngagementPtsCaptObj / 100.0);
      region_rule_links::FactionAddEngagementPoints(*loser, -lost);
      region_rule_links::FactionMessage(*loser, MessageEngagementLost, {Text(lost)});
    }
  }
}

// Both lists are filled only when the result is true; every false return leaves them empty,
// whatever the caller passed in.
bool TRegionCmns::GetSiegeParties(int32_t regionUID, std::vector<TGroup*>& besiegers,
                                  std::vector<TGroup*>& besieged) const {
  besiegers.clear();
  besieged.clear();
  const TRegionCmn* common = Get(regionUID);
  if (!common || common->Structures.Count() == 0 || !region_rule_links::HasOpposingForces(regionUID, false))
    return false;
  const TFaction* owner = GetStrucOwner(regionUID);
  if (!owner) return false;
  for (int32_t i = 0; i < common->Groups->Count(); ++i) {
    TGroup* group = common->Groups->Get(i);
    if (group->GetKind() != LandKind || group->Posture == psPassive || group->IsLeadersOnly()) continue;
    if (map_links::FactionIsAlliedWithUID(*owner, group->FactionUID)) {
      // A single allied group outside the structures rules out a siege, so the groups gathered so
      // far are thrown away.
      if (group->InStructure != 1) {
        besiegers.clear();
        besieged.clear();
        return false;
      }
      besieged.push_back(group);
    } else if (map_links::FactionIsEnemyOfUID(*owner, group->FactionUID)) {
      // Enemies on the move do not count as besiegers, and a group neither allied nor hostile to
      // the owner is ignored.
      if (!group->IsMoving()) besiegers.push_back(group);
    }
  }
  if (besiegers.empty() || besieged.empty()) {
    besiegers.clear();
    besieged.clear();
    return false;
  }
  return true;
}

// Yields 0 for no siege, 1 for a plain siege, 2 for a damaged fort and 3 for a breach. Unlike
// GetSiegeParties it relies on IsBesieged of the owner's record and does not go through the groups
// itself.
int32_t TRegionCmns::GetSiegeState(int32_t regionUID) const {
  if (!HasStructures(regionUID) || !region_rule_links::HasOpposingForces(regionUID, false)) return 0;
  TFaction* owner = GetStrucOwner(regionUID);
  if (!owner) return 0;
  const TRegion* record = RegionStructureCaptureRecordOf(*owner, regionUID, true);
  if (!record || !record->IsBesieged(false, false)) return 0;
  const TStructure* main = record->Structures.GetMainStruc();
  if (!main) return 1;
  if (main->IsBreached()) return 3;
  // A level 3 fort gives 2 at damage 1 or 2. At damage 3 it gives 1, unless the breach test above
  // has already answered.
  if (main->IsFort() && main->Damage > 0 && main->Damage < main->Level) return 2;
  return 1;
}

}  // namespace tolk
