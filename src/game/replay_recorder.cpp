// The replay recorder: a faction's snapshot of a day, and the replays the turn processor records, one per faction played by a person.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/dates.h"
#include "core/log.h"
#include "core/view_state.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/area_answers.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "game/replay.h"
#include "hosting/game_folders.h"
#include "hosting/weather.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

int32_t ReplayLastDay = 0;

std::vector<std::unique_ptr<TReplay>>& RecordedReplays() {
  static std::vector<std::unique_ptr<TReplay>> replays;
  return replays;
}

void ResetRecordedReplays() { RecordedReplays().clear(); }

namespace {

// A copy of the region's structures made field by field, never through a
// save text and never under new UIDs: the snapshot must show the structures
// as they stand without taking a UID from the game. The owner is left
// unbound, as the copy outlives nothing it could point to safely.
void CopyReplayStructures(const TStructures& from, TStructures& to) {
  for (int32_t k = 0; k < from.Count(); ++k) {
    const TStructure* s = from.Get(k);
    if (!s) continue;
    auto copy = std::make_unique<TStructure>(&to);
    copy->UID = s->UID;
    copy->DefUID = s->DefUID;
    copy->Level = s->Level;
    copy->RemainingCost = s->RemainingCost;
    copy->FactionUID = s->FactionUID;
    copy->Damage = s->Damage;
    copy->Active = s->Active;
    copy->InputsPaid = s->InputsPaid;
    copy->Style = s->Style;
    copy->FactionDefUID = s->FactionDefUID;
    copy->UpgradeOrder = s->UpgradeOrder;
    copy->DestroyOrder = s->DestroyOrder;
    copy->Name = s->Name;
    copy->CustomName = s->CustomName;
    to.Add(std::move(copy));
  }
}

// The structure's own name when it is set and differs from its definition's; nullptr otherwise.
const std::string* ReplayRenamedStructure(const TStructure* structure) {
  if (!structure) return nullptr;
  const TStrucDef* def = structure->GetDef();
  if (def && structure->Name == def->Name) return nullptr;
  return structure->Name.empty() ? nullptr : &structure->Name;
}

// The name the record shows, set straight into the record's text rather than made apart and moved in.
void SetReplayShownName(std::string& out, const TStructures& copy, TFaction& faction, const TRegionCmn& common,
                        int32_t regionUID) {
  // Most regions hold no structure: their copy has no city, fort or depot to look for.
  if (copy.Count() > 0) {
    for (const TStructure* structure : {copy.GetCity(), copy.GetFort(), copy.GetDepot()}) {
      if (const std::string* name = ReplayRenamedStructure(structure)) {
        out = *name;
        return;
      }
    }
  }
  if (faction.Regions) {
    if (const TRegion* record = faction.Regions->Fetch(regionUID, false)) {
      // The record's name, TRegion::GetName, read in place.
      const TRegionDef* def = record->GetDef();
      if (def)
        out = def->Name;
      else
        out.clear();
      return;
    }
  }
  out = common.Name;
}

// The decimal text of a number, as std::to_string writes it, set straight into the record's text: a text made
// apart and moved in cost as much again as writing the digits. Nearly every number a record writes so is a side,
// a size or a percentage, of one to three digits: those are set digit by digit into the text's own room, which
// the general conversion and a copy of its digits cost twice as much as.
void SetReplayDecimal(std::string& out, int64_t value) {
  out.clear();
  if (value >= 0 && value < 1000) {
    const auto number = static_cast<int32_t>(value);
    if (number >= 100) out.push_back(static_cast<char>('0' + number / 100));
    if (number >= 10) out.push_back(static_cast<char>('0' + number / 10 % 10));
    out.push_back(static_cast<char>('0' + number % 10));
    return;
  }
  char digits[24];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<size_t>(written.ptr - digits));
}

// The stack bitmap of each unit definition met in one shot, made once for the shot: it reads only the definition and
// its models, which taking a shot does not change. One whose making wrote a log line is not kept, so that asked again
// it writes the line again.
class TShotBitmaps {
 public:
  void Assign(const TUnitDef& def, std::string& out) {
    const bool keepable = UnitDefs && def.UID >= 0 && def.UID < UnitDefs->Count();
    const auto slot = static_cast<size_t>(def.UID);
    if (keepable && slot < kept_.size() && kept_[slot].first == &def) {
      out = kept_[slot].second;
      return;
    }
    const uint64_t lines = LogLinesAdded;
    out = def.GetStackBitmap();
    if (!keepable || LogLinesAdded != lines) return;
    if (slot >= kept_.size()) kept_.resize(static_cast<size_t>(UnitDefs->Count()));
    kept_[slot] = {&def, out};
  }

 private:
  std::vector<std::pair<const TUnitDef*, std::string>> kept_;  // index = definition UID; no definition: none kept
};

void ReplayStackBitmap(const TGroup& group, TShotBitmaps& bitmaps, std::string& out) {
  const TUnit* first = group.Count() > 0 ? group.GetUnit(0) : nullptr;
  const TUnit* leader = group.GetLeaderUnit();
  const TUnitDef* def = nullptr;
  if (first && first->GetCombiCount() > 0 && leader) {
    def = first->GetUnitDef();
  } else if (LeaderOnTop && group.GetKind() == LandKind && leader) {
    def = leader->GetUnitDef();
  } else if (UnitDefs) {
    def = UnitDefs->Get(group.GetMostNumerousUnitDef(group.GetKind()));
  }
  if (def) bitmaps.Assign(*def, out);
}

// The stack's combat and support units together, as CountCombatUnits and CountSupportUnits weighted would sum them:
// every unit with hits that is more than a leader, by its command cost. Which of the two a unit is leaves the sum as
// it is, and asking it walks the unit's elements, twice over when each count asks it.
int32_t ReplayTroopWeight(const TGroup& group) {
  int32_t total = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    if (!unit.IsLeaderOnly() && unit.GetHits(false) > 0) total += std::max(1, unit.GetCommandCost());
  }
  return total;
}

std::unique_ptr<TRpGroup> ReplayStack(TGroup& group, int32_t regionUID, TShotBitmaps& bitmaps,
                                      TMaxCohesionScope& cohesionScope) {
  auto rp = std::make_unique<TRpGroup>();
  rp->GroupUID = group.UID;
  rp->Name = group.ShownName();
  rp->X = group.StartX;
  rp->Y = group.StartY;
  if (group.IsMoving()) {
    // Working out the drawn position turns the stack's heading: the record
    // must leave the game as it found it.
    const int32_t heading = group.Heading;
    group.GetMovingPos(group.GetNextSubSpaceUID(), rp->X, rp->Y);
    group.Heading = heading;
  }
  rp->RegionUID = regionUID;
  ReplayStackBitmap(group, bitmaps, rp->Bitmap);
  rp->PileCount = group.PileCount;
  rp->Kind = group.GetKind();
  const TFaction* owner = group.GetFaction();
  rp->FactionDefUID = owner ? owner->DefUID : -1;
  rp->InStructure = group.InStructure == 1;
  rp->Power = group.GetPower();
  rp->StrengthPct = group.GetAvgStrengthPct(false);
  rp->CohesionPct = group.GetAvgCohesionPct(cohesionScope);
  rp->SupplyPct = group.GetSupplyPercent(0);
  rp->CmdPenalty = group.GetStackCmdPenalty(false);
  rp->LeaderRank = group.GetLeader() ? group.GetLeaderRank() : -1;
  rp->Entrenchment = group.Entrenchment;
  rp->MaxRange = group.GetMaxRange();
  TCodeSet class4;
  class4.set(4);
  rp->Class4Count = group.CountUnitsOfClasses(class4, false);
  rp->HQStatus = group.IsAttachedToHQ() ? 1 : group.IsHQStack() ? 2 : 0;
  SetReplayDecimal(rp->SideText, owner ? owner->Side : 0);
  const double size = ReplayTroopWeight(group) / 5.0;
  SetReplayDecimal(rp->SizeText, static_cast<int64_t>(std::nearbyint(size)));
  SetReplayDecimal(rp->StrengthText, rp->StrengthPct);
  return rp;
}

}  // namespace

void TReplayItem::TakeShot(int32_t day, TFaction& faction, TRegionCmns& regions) {
  Day = day;
  int32_t i = 0;
  try {
    TWeather* weather = Owner ? Owner->Weather : nullptr;
    Regions.Items.reserve(Regions.Items.size() + static_cast<size_t>(regions.Count()));
    // Taking the shot reads the game and changes none of it: each region's record and standing, asked again for
    // every neighbour, is found once.
    TDetectionMemo detection;
    TShotBitmaps bitmaps;
    // One scope of the maximum cohesion for every stack shown, with its answers of which area lists which region:
    // what it keeps names the stack, the unit and the faction it was worked out for, and the shot changes no
    // stack, no morale and no area's list.
    TAreaAnswers areaAnswers(static_cast<uint32_t>(std::max(regions.Count(), 0)) * 2);
    TMaxCohesionScope cohesionScope;
    cohesionScope.AreaAnswers = &areaAnswers;
    for (i = 0; i < regions.Count(); ++i) {
      TRegionCmn* common = regions.Get(i);
      if (!common) continue;
      Regions.Items.push_back(std::make_unique<TRpRegion>());
      TRpRegion& rp = *Regions.Items.back();
      rp.RegionUID = i;
      const TFaction* owner = regions.GetOwner(i);
      rp.OwnerDefUID = owner ? owner->DefUID : -1;
      rp.RegionWeather = weather ? weather->GetWeather(i) : 0;
      rp.Hidden = regions.GetDetectionLevel(i, faction, DetectLand, detection) <= 0 &&
                  regions.GetDetectionLevel(i, faction, DetectSea, detection) <= 0;
      // The record's own empty list takes the region's number: a list made anew would be the same.
      rp.Structures->RegionUID = i;
      CopyReplayStructures(common->Structures, *rp.Structures);
      if (rp.Structures->Count() > 0 && rp.Structures->GetCity()) {
        if (regions.IsObjectiveRegion(&faction, i)) {
          const bool own = faction.IsObjectiveRegion(i);
          rp.OwnObjective = own;
          rp.VPRegion = !own;
        }
        const TStructure* first = common->Structures.Get(0);
        const TFaction* holder = first ? first->Faction : nullptr;
        rp.Capital = holder && holder->IsCapitalRegion(i);
      }
      SetReplayShownName(rp.ShownName, *rp.Structures, faction, *common, i);
      rp.SetKnown(faction.IsRegionKnown(i));
      rp.Development = common->Development;
      rp.CityStyle = common->CityStyle;
      rp.WSUProd = common->WSUProd;
      rp.SupplyStock = common->SupplyStock;
      rp.AmmoStock = common->AmmoStock;
      rp.ConsProd = common->ConsProd;
      const TRegionDef* def = common->GetDef();
      rp.SpriteFacing = def ? def->SprFacing : 0;
      if (rp.Hidden) continue;
      if (common->Groups) {
        for (int32_t k = 0; k < common->Groups->Count(); ++k) {
          TGroup* group = common->Groups->Get(k);
          if (group && group->IsSeenBy(&faction, rp.RegionWeather, &detection))
            Groups.Items.push_back(ReplayStack(*group, i, bitmaps, cohesionScope));
        }
      }
      for (const TBattleItem& battle : common->Battles) BattleSummaries.BattleTexts.push_back(battle.Summary);
    }
  } catch (const std::exception& e) {
    WriteLog({"TReplayItem.TakeShot", "Exception caught:", e.what(), "Day:", day, "Faction:",
              faction.GetFactionName(), "RegionCmn:", i},
             LogError);
  }
}

// ---- The recorder ----

bool IsReplayRecorded(TGameSim& sim, TFaction& faction) {
  if (!faction.IsInGame() || faction.IsAIControlled()) return false;
  if (AIActivated) return true;
  if (&faction == sim.PlayerFaction) return true;
  const std::string orders = ExtractFilePath(sim.GameFile) + OrderFileName(sim.GameFile, faction.GetFactionFileID());
  return platform::FileExists(orders);
}

std::string ReplayFileName(TGameSim& sim, TFaction& faction) {
  // The identifier comes from the faction's data: it must stay one name in the game's folder.
  return ExtractFilePath(sim.GameFile) + "Replay_" + SanitizeFileName(faction.GetFactionFileID()) + ".rpl";
}

double ReplayRecordDate(int32_t turn) {
  // The first day of the turn, "yyyy/mm/dd"; a date that does not read gives 0.
  const std::string date = TurnToDate(turn);
  if (date.size() != 10) return 0;
  const int year = std::atoi(date.substr(0, 4).c_str());
  const int month = std::atoi(date.substr(5, 2).c_str());
  const int day = std::atoi(date.substr(8, 2).c_str());
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  // Days from 1970-01-01 of a civil date (proleptic Gregorian), then moved to 1899-12-30.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t{era} * 146097 + doe - 719468;
  constexpr int64_t DaysFrom1899To1970 = 25569;
  return static_cast<double>(days + DaysFrom1899To1970);
}

void StartReplayRecording(TGameSim& sim, double recordDate) {
  auto& replays = RecordedReplays();
  replays.clear();
  if (!sim.RegionCmns) return;
  TFactions& factions = GameFactions();
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* faction = factions.GetFaction(f);
    if (!faction || !IsReplayRecorded(sim, *faction)) continue;
    auto replay = std::make_unique<TReplay>(sim.Weather.get());
    replay->FactionUID = faction->UID;
    TReplayInfos& infos = *replay->Infos;
    infos.RecordDate = recordDate;
    infos.Turn = sim.CurrentTurn;
    infos.ScenarioName = TFileParser::GetAliasValue(sim.ScenDispName, false);
    infos.FactionDefUID = faction->DefUID;
    if (sim.RenderInfos) {
      infos.ScrollX = sim.RenderInfos->ScrollX;
      infos.ScrollY = sim.RenderInfos->ScrollY;
    }
    replay->BaseItem = std::make_unique<TReplayItem>(replay.get());
    replay->BaseItem->TakeShot(-1, *faction, *sim.RegionCmns);
    replays.push_back(std::move(replay));
  }
}

void TakeReplayDayShots(TGameSim& sim, int32_t day) {
  if (!sim.RegionCmns) return;
  bool shot = false;
  for (const auto& replay : RecordedReplays()) {
    // Each replay follows its own faction: one that left the recording since
    // (out of the game, handed to the computer) gets no shot, and no other
    // faction's view ever lands in its file.
    TFaction* faction = GameFactions().GetFactionByUID(replay->FactionUID, false);
    // A packed replay's bytes are final: it takes no more shots.
    if (!faction || replay->IsPacked() || !IsReplayRecorded(sim, *faction)) continue;
    auto item = std::make_unique<TReplayItem>(replay.get());
    item->TakeShot(day, *faction, *sim.RegionCmns);
    replay->Items.push_back(std::move(item));
    shot = true;
  }
  // Only once every faction has taken the day's battles are they emptied, so
  // that each keeps the battles it saw.
  if (!shot) return;
  for (int32_t i = 0; i < sim.RegionCmns->Count(); ++i)
    if (TRegionCmn* common = sim.RegionCmns->Get(i)) common->Battles.clear();
}

void PackRecordedReplays() {
  for (const auto& replay : RecordedReplays()) replay->Pack();
}

void SaveRecordedReplays(TGameSim& sim) {
  for (const auto& replay : RecordedReplays()) {
    TFaction* faction = GameFactions().GetFactionByUID(replay->FactionUID, false);
    if (faction) replay->Save(ReplayFileName(sim, *faction));
  }
  RecordedReplays().clear();
}

}  // namespace tolk
