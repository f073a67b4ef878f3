// The computer opponent's theatres: each faction's own copies of the theatres that concern it, their powers and
// ratios, the order in which the faction weighs them, their naval evaluation, their special regions and the dumps
// of what the set-up found.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_own_values.h"
#include "ai/ai_region_reach.h"
#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int SetUpTimerSlot = 5;
constexpr int TheatresTimerSlot = 6;
// Link steps by which a theatre where the faction stands is widened: fewer in crowded games, whose theatres
// would otherwise swallow their neighbours.
constexpr int32_t WideningFewFactions = 3;
constexpr int32_t WideningManyFactions = 2;
constexpr int32_t ManyFactions = 12;
// Share of the plain force ratio a theatre is credited with, percent.
constexpr double RatioSharePct = 85.0;
constexpr double MinRatio = 20.0 / 100.0;
constexpr double MaxRatio = 500.0 / 100.0;
// AIAgressivity 0 and 2 scale the ratios by these percentages; any other value leaves them.
constexpr double TimidPct = 75.0;
constexpr double BoldPct = 125.0;
// Enemy stacks able to bombard a water region weigh this percent of their power there.
constexpr int32_t CoastalThreatPct = 300;
constexpr int32_t LocalRatioSteps = 3;
// How far a region's local ratio may stray from its theatre's land ratio (a factor each way).
constexpr double LocalRatioSpread = 3.0;
constexpr double PrepAmphibiousRaisePct = 125.0;
// The naval evaluation: below this ratio (percent) the faction weighs harbours as a weak fleet does.
constexpr double StrongFleetRatioPct = 120.0;
constexpr double WeakOwnHarborWeight = 50.0, WeakOppHarborWeight = 0.0;
constexpr double StrongOwnHarborWeight = 25.0, StrongOppHarborWeight = 50.0;
constexpr int64_t NavalPowerDivisor = 5;
constexpr int32_t LandNeighbourBonus = 5, WaterNeighbourBonus = 10;
constexpr int64_t SpreadDivisor = 1000;
constexpr int32_t DumpNameWidth = 40;
constexpr int32_t DumpFieldWidth = 12;
constexpr int32_t EvalNameWidth = 25;
constexpr int32_t EvalFieldWidth = 15;
constexpr int32_t NoRegion = -1;

std::string Padded(const std::string& text, int32_t width) { return PadRight(text, width); }

// The listings of the regions around each region that the engine keeps for the turn, while it sets up a faction's
// theatres; outside that (a set-up asked for on its own) the regions are listed afresh.
TRegionListings* KeptLocalRatioListings = nullptr;

class TKeptListingsScope {
 public:
  explicit TKeptListingsScope(TRegionListings* listings) { KeptLocalRatioListings = listings; }
  ~TKeptListingsScope() { KeptLocalRatioListings = nullptr; }
  TKeptListingsScope(const TKeptListingsScope&) = delete;
  TKeptListingsScope& operator=(const TKeptListingsScope&) = delete;
};

int32_t RoundToInt(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  if (!(rounded > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// A 64-bit figure held in a 32-bit field: beyond the range it stays at the nearest end.
int32_t Capped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

double AgressivityScaled(double value) {
  if (AIAgressivity == 0) return value * TimidPct / 100.0;
  if (AIAgressivity == 2) return value * BoldPct / 100.0;
  return value;
}

double ClampRatio(double value) { return std::clamp(value, MinRatio, MaxRatio); }

int32_t GuideValue(const TDoubleList& list, int32_t key, int32_t absent) {
  int32_t value = absent;
  list.TryGetValue(key, value, absent);
  return value;
}

bool IsRegionBlocked(const TRegionCmns& commons, int32_t regionUID) {
  const TRegionCmn* common = commons.Get(regionUID);
  return common && common->BlockState != 0;
}

int32_t BlockStateOf(const TRegionCmns& commons, int32_t regionUID) {
  const TRegionCmn* common = commons.Get(regionUID);
  return common ? common->BlockState : 0;
}

bool IsLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }
bool IsWater(int32_t regionUID) { return RegionDefs && RegionDefs->IsWaterRegion(regionUID); }

// Whether a region is land and not blocked, kept for each region while the local ratios are summed: each ratio
// looks at the regions within a few links, so every region is asked about by dozens of its neighbours, and neither
// the terrain nor the blocking changes while they are summed. An answer whose working out wrote a log line is not
// kept, so that asking again writes the line again.
class TOpenLandMemo {
 public:
  explicit TOpenLandMemo(int32_t regionCount) : known_(static_cast<size_t>(std::max(0, regionCount)), Unknown) {}

  bool IsOpenLand(const TRegionCmns& commons, int32_t uid) {
    const bool inRange = uid >= 0 && static_cast<size_t>(uid) < known_.size();
    if (inRange && known_[static_cast<size_t>(uid)] != Unknown) return known_[static_cast<size_t>(uid)] == Open;
    const uint64_t logLines = LogLinesAdded;
    const bool open = !IsRegionBlocked(commons, uid) && IsLand(uid);
    if (inRange && LogLinesAdded == logLines) known_[static_cast<size_t>(uid)] = open ? Open : Closed;
    return open;
  }

 private:
  static constexpr uint8_t Unknown = 0, Open = 1, Closed = 2;
  std::vector<uint8_t> known_;
};

// Dump files are named from the faction tag and the theatre names of the data: one safe component in the AI logs
// folder, so that a tag or name with a separator never writes elsewhere.
// The text holds the file's lines, each ended by "\r\n".
bool SaveDumpText(const std::string& name, const std::string& text) {
  if (!AILogsFolderUsable()) return false;
  const std::string safe = SanitizeFileName(name);
  if (safe.empty()) {
    AILog({"Dump file name is not usable:", name}, LogError);
    return false;
  }
  if (!platform::WriteFileReplacing(AILogsFolder + safe, text)) {
    AILog({"Dump file could not be written:", AILogsFolder + safe}, LogError);
    return false;
  }
  return true;
}

bool SaveDump(const std::string& name, const std::vector<std::string>& lines) {
  if (!AILogsFolderUsable()) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return SaveDumpText(name, text);
}

// The room a number of the data dump takes at most, padded to its field or longer than it.
constexpr size_t DumpNumberRoom = std::max(MaxDecimalLength, static_cast<size_t>(DumpFieldWidth));

// A number of the data dump, padded to its field, written at out (which has DumpNumberRoom bytes); answers the
// byte after it. A row's figures are put side by side this way and join the dump's text at once.
char* PutDumpNumber(char* out, int64_t value) {
  // Most figures of a dump are single digits: the field is the digit and the spaces after it, put at once.
  if (value >= 0 && value <= 9) {
    static constexpr char blank[DumpFieldWidth + 1] = "            ";
    static_assert(sizeof blank == DumpFieldWidth + 1, "one space for each byte of the field");
    std::memcpy(out, blank, static_cast<size_t>(DumpFieldWidth));
    out[0] = static_cast<char>('0' + value);
    return out + DumpFieldWidth;
  }
  char* end = PutDecimal(out, value);
  const size_t written = static_cast<size_t>(end - out);
  if (written < static_cast<size_t>(DumpFieldWidth)) {
    std::memset(end, ' ', static_cast<size_t>(DumpFieldWidth) - written);
    end = out + DumpFieldWidth;
  }
  return end;
}

// Two decimals of a figure, kept for the next figure of the same bits: neighbouring regions often share their
// ratio, and the formatting costs more than the rest of a row.
class TTwoDecimalsMemo {
 public:
  const std::string& Of(double value) {
    if (!known_ || std::memcmp(&value, &value_, sizeof value) != 0) {
      text_ = TwoDecimals(value);
      value_ = value;
      known_ = true;
    }
    return text_;
  }

 private:
  bool known_ = false;
  double value_ = 0.0;
  std::string text_;
};

std::string DumpPrefix(const TFaction& faction, int32_t turn) { return "!" + faction.GetFactionTag() + IntToText(turn); }

TRegionCmns* CommonsOf(const TFaction& faction) { return faction.Sim ? faction.Sim->RegionCmns.get() : nullptr; }

std::string RegionLabel(int32_t uid, const TRegion* record) {
  return IntToText(uid) + " " + (record ? record->GetName() : std::string());
}

}  // namespace

// ---- The faction's theatres ----

TArea* TFaction::GetTheaterOfRegion(int32_t regionUID) const {
  for (const auto& area : AIAreas)
    if (area->InAIRegions(regionUID)) return area.get();
  return nullptr;
}

bool TFaction::AIInitTheaters() {
  int32_t logStep = 0;
  std::string handled = "?";
  try {
    StartTimer(TheatresTimerSlot);
    AILog({"Entering Faction.AIInitTheaters (_FIT_)"});
    AIAreas.clear();
    TRegionCmns* commons = CommonsOf(*this);
    if (!commons || !Theaters || !RegionDefs) throw std::runtime_error("no map");
    const bool atWar = IsAtWar();
    const bool peaceful = IsAtFullPeace() || (IsAtPeace() && GetFactionKind() != 0);
    const int32_t factionCount = Factions ? Factions->Count() : 0;

    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
      TRegion* record = Regions->Fetch(uid, true);
      if (!record) continue;
      record->AISelfVal = record->AIOwnVal = record->PickValue = record->BaseThreat = record->AIThreat = 0;
      record->AIOwnPower = record->AIOppPower = record->AssignedPower = record->AINeed = 0;
      record->AIOwnHarbor = record->AIOppHarbor = record->AISelfNav = record->SpreadCounter = 0;
      record->TargetRegion = NoRegion;
      record->LocalRatio = 1.0;
    }

    // The guide's land and naval figures were summed from the stacks by the pass before every faction's turn;
    // they are not added again here, which would double every figure read from them.

    std::unordered_set<int32_t> presence;
    for (int32_t i = 0; i < GroupCount(); ++i)
      if (const TArea* grand = GetGroup(i)->GetGrandArea()) presence.insert(grand->UID);

    for (TArea* theatre : *Theaters) {
      if (!theatre) continue;
      handled = theatre->InternalName;
      if (commons->AllRegionsBlocked(*theatre)) continue;
      const bool present = presence.count(theatre->UID) > 0;
      if (GetFactionKind() != 0 && !present) continue;
      if (!present) {
        if (!atWar) continue;
        const TArea* adjacent = nullptr;
        for (const TArea* neighbour : theatre->NeighbourAreas)
          if (neighbour && presence.count(neighbour->UID)) {
            adjacent = neighbour;
            break;
          }
        if (!adjacent) continue;
        AILog({"0 unit but adding", theatre->UID, theatre->Name, "adjacent to", adjacent->UID, adjacent->Name});
      }
      auto copy = std::make_unique<TArea>();
      copy->CopyFrom(*theatre);
      copy->AIRegions.CopyFrom(*theatre);
      // The copy's core regions stay as they are for the faction's whole pass: its passes ask them by marks.
      copy->NoteAIRegions();
      AIAreas.push_back(std::move(copy));
    }

    logStep = 15;
    for (const auto& theatre : AIAreas) {
      handled = theatre->InternalName;
      TIntList exclusion;
      for (int32_t uid : *theatre)
        if (IsRegionBlocked(*commons, uid)) exclusion.Add(uid);
      int32_t steps = factionCount < ManyFactions ? WideningFewFactions : WideningManyFactions;
      if (peaceful || !presence.count(theatre->UID)) steps = 1;
      if (theatre->Count() > 0) {
        // A region already listed stays once: a region counted twice would count its units twice.
        TIntList reached;
        RegionDefs->GetRegionsList(theatre->Get(0), reached, steps, true, &exclusion);
        std::unordered_set<int32_t> listed(theatre->begin(), theatre->end());
        for (int32_t uid : reached)
          if (listed.insert(uid).second) theatre->Add(uid);
      }
      TIntList kept;
      for (int32_t uid : *theatre)
        if (BlockStateOf(*commons, uid) != 2) kept.Add(uid);
      theatre->TIntList::CopyFrom(kept);
      theatre->RebuildListText();
    }

    logStep = 20;
    for (const auto& theatre : AIAreas) {
      handled = theatre->InternalName;
      theatre->OverlappingAreas.clear();
      const std::unordered_set<int32_t> own(theatre->begin(), theatre->end());
      for (const auto& other : AIAreas) {
        if (other.get() == theatre.get() || other->Hierarchy != theatre->Hierarchy) continue;
        if (std::any_of(other->begin(), other->end(), [&](int32_t uid) { return own.count(uid) > 0; }))
          theatre->OverlappingAreas.push_back(other.get());
      }
    }

    logStep = 25;
    std::bitset<256> leaders, lightTypes, heavyTypes;
    leaders.set(0);
    for (size_t type : {0, 1, 2, 3}) lightTypes.set(type);
    for (size_t type : {4, 5}) heavyTypes.set(type);
    // The set-up changes no unit while it sums the own values: every theatre and core takes the units' powers from
    // one memo.
    constexpr std::array<int32_t, 5> lockedCountNothing{0, 0, 0, 0, 0};
    constexpr std::array<int32_t, 5> lockedCountLess{100, 75, 50, 25, 10};
    TOwnUnitPowers ownPowers;
    for (const auto& item : AIAreas) {
      TArea& theatre = *item;
      handled = theatre.InternalName;
      const TIntList& core = theatre.AIRegions;
      theatre.OwnPowLand = OwnUnitsValue(*commons, theatre, UID, LandKind, lockedCountNothing, ownPowers);
      theatre.OwnPowNav = OwnUnitsValue(*commons, theatre, UID, NavalKind, lockedCountNothing, ownPowers);
      theatre.OwnLandCoreValue = OwnUnitsValue(*commons, core, UID, LandKind, lockedCountLess, ownPowers);
      theatre.OwnLandCoreValueFull = OwnUnitsValue(*commons, core, UID, LandKind, lockedCountNothing, ownPowers);
      theatre.OwnNavCoreValue = OwnUnitsValue(*commons, core, UID, NavalKind, lockedCountLess, ownPowers);
      theatre.LeaderValue = commons->GetNumOfSubUnitsFamiliesInArea(UID, core, true, leaders);
      theatre.LightElements = commons->GetNumOfSubUnitsSubTypesInArea(UID, core, false, true, lightTypes);
      theatre.HeavyElements = commons->GetNumOfSubUnitsSubTypesInArea(UID, core, false, true, heavyTypes);
      theatre.StratValueOwn = commons->GetRegionsAIValue(this, core, false);
      theatre.StratValueAll = commons->GetRegionsAIValue(this, core, true);
      theatre.TransportPoints = commons->GetTransportPointsInArea(UID, theatre);
      theatre.GarrisonDensity = RoundToInt(static_cast<double>(theatre.OwnLandCoreValueFull) /
                                           std::max(1, theatre.LightElements + theatre.HeavyElements));
      if (peaceful) {
        theatre.OppPowLand = theatre.OppPowNav = theatre.OppLandCoreValue = theatre.OppNavCoreValue = 0;
      } else {
        theatre.OppPowLand = commons->GetEnemyUnitsValueInArea(theatre, UID, LandKind, 100, 75, 50, 25, 10);
        theatre.OppPowNav = commons->GetEnemyUnitsValueInArea(theatre, UID, NavalKind, 100, 75, 50, 25, 10);
        theatre.OppLandCoreValue = commons->GetEnemyUnitsValueInArea(core, UID, LandKind, 100, 75, 50, 25, 10);
        theatre.OppNavCoreValue = commons->GetEnemyUnitsValueInArea(core, UID, NavalKind, 100, 75, 50, 25, 10);
      }
    }

    logStep = 30;
    for (const auto& item : AIAreas) {
      TArea& theatre = *item;
      handled = theatre.InternalName;
      const auto ratio = [](int32_t own, int32_t opp) {
        return static_cast<double>(own) / std::max(1, opp) * RatioSharePct / 100.0;
      };
      double ratios[4] = {ratio(theatre.OwnPowLand, theatre.OppPowLand),
                          ratio(theatre.OwnLandCoreValue, theatre.OppLandCoreValue),
                          ratio(theatre.OwnPowNav, theatre.OppPowNav),
                          ratio(theatre.OwnNavCoreValue, theatre.OppNavCoreValue)};
      const int32_t aggro = GuideValue(AIGuide.Aggro, theatre.UID, 0);
      for (double& value : ratios) {
        value = AgressivityScaled(value);
        if (aggro > 0) value = value * aggro / 100.0;
        value = ClampRatio(value);
      }
      theatre.LandRatio = ratios[0];
      theatre.LandCoreRatio = ratios[1];
      theatre.NavRatio = ratios[2];
      theatre.NavCoreRatio = ratios[3];
      AILog({"Theater:", theatre.UID, theatre.InternalName, "AggroCoeff from script:", aggro > 0 ? aggro : 100,
             "OwnPow Land:", theatre.OwnPowLand, "OppPow Land:", theatre.OppPowLand, "OwnPow Nav :", theatre.OwnPowNav,
             "OppPow Nav :", theatre.OppPowNav, "Ratio Land/LandCore:", TwoDecimals(theatre.LandRatio),
             TwoDecimals(theatre.LandCoreRatio), "Ratio Nav/NavCore:", TwoDecimals(theatre.NavRatio),
             TwoDecimals(theatre.NavCoreRatio), "Reg Count:", theatre.AIRegions.Count(), ">", theatre.Count()});
    }

    handled = "?";
    for (int32_t i = 0; i < Regions->Count(); ++i) {
      TRegion* record = Regions->Get(i);
      if (!record) continue;
      const int32_t uid = record->UID;
      if (IsLand(uid)) {
        record->AIOwnPower = commons->GetAlliedPower(this, uid, LandKind);
        if (peaceful) continue;
        record->AIOppPower = commons->GetEnemyPower(this, uid, true, true, LandKind);
        const int32_t naval = commons->GetEnemyPower(this, uid, false, false, NavalKind);
        if (naval > 0) {
          TIntList waters;
          RegionDefs->GetAdjWaterRegionsList(uid, waters, false);
          for (int32_t water : waters)
            if (TRegion* target = Regions->Fetch(water, true))
              target->AIOppPower = Capped(static_cast<int64_t>(target->AIOppPower) + naval);
        }
      } else if (IsWater(uid) && !peaceful) {
        int32_t coastal = 0;
        if (record->GetAdjEnemyBombard(coastal))
          record->AIOppPower = RoundToInt(static_cast<double>(CoastalThreatPct) * coastal / 100.0);
        record->AIOppPower = Capped(static_cast<int64_t>(record->AIOppPower) +
                                    commons->GetEnemyPower(this, uid, false, false, NavalKind));
      }
    }

    TOpenLandMemo openLand(RegionDefs->Count());
    for (int32_t i = 0; i < Regions->Count(); ++i) {
      TRegion* record = Regions->Get(i);
      if (!record || !IsLand(record->UID)) continue;
      TIntList listed;
      if (!KeptLocalRatioListings) RegionDefs->GetRegionsList(record->UID, listed, LocalRatioSteps, true, nullptr);
      const TIntList& around = KeptLocalRatioListings
                                   ? KeptLocalRatioListings->Around(*RegionDefs, record->UID, LocalRatioSteps)
                                   : listed;
      int64_t own = 0, opp = 0;
      for (int32_t uid : around) {
        if (!openLand.IsOpenLand(*commons, uid)) continue;
        if (const TRegion* near = Regions->Fetch(uid, false)) {
          own += near->AIOwnPower;
          opp += near->AIOppPower;
        }
      }
      double local = static_cast<double>(own) / static_cast<double>(std::max<int64_t>(1, opp));
      local = std::max(local, 1.0 - 2.0 * static_cast<double>(opp) / 30.0 / 10.0);
      if (const TArea* theatre = GetTheaterOfRegion(record->UID); theatre && theatre->IsLandArea()) {
        if (local / LocalRatioSpread > theatre->LandRatio) local = LocalRatioSpread * theatre->LandRatio;
        if (local * LocalRatioSpread < theatre->LandRatio) local = theatre->LandRatio / LocalRatioSpread;
      }
      for (const auto& theatre : AIAreas) {
        if (!theatre->InAIRegions(record->UID)) continue;
        const int32_t aggro = GuideValue(AIGuide.Aggro, theatre->UID, 0);
        if (aggro > 0) {
          local = local * aggro / 100.0;
          break;
        }
      }
      record->LocalRatio = ClampRatio(AgressivityScaled(local));
    }

    const int64_t micros = StopTimer(TheatresTimerSlot, "", false);
    AILog({"_FIT_ Ended AIInitTheaters", static_cast<int64_t>(std::nearbyint(micros / 1000.0)), "ms"});
    return true;
  } catch (const std::exception& error) {
    WriteLog({"TFaction.AIInitTheaters", "Exception caught:", GetFactionName(), handled, error.what(), "LogStep:",
              logStep},
             LogError);
    return false;
  }
}

void TFaction::CalcCityAreaPowers() {
  CalcAreasWithOwnedCities();
  TRegionCmns* commons = CommonsOf(*this);
  if (!commons || !Areas) return;
  for (int32_t uid : AreasWithCities) {
    TArea* area = Areas->Get(uid);
    if (!area) continue;
    area->OwnPowLand = std::max(1, commons->GetFactionUnitsValueInArea(*area, UID, LandKind, 100, 75, 50, 25, 10));
    area->OppPowLand = std::max(1, commons->GetEnemyUnitsValueInArea(*area, UID, LandKind, 100, 75, 50, 25, 10));
    area->LandRatio = ClampRatio(static_cast<double>(area->OwnPowLand) / area->OppPowLand);
  }
}

// ---- The set-up of a faction's pass ----

bool TAIEngine::InitAndDumpData(TFaction& faction) {
  StartTimer(SetUpTimerSlot);
  AILog({"Entering InitAndDumpData (_IAD_)"});
  if (Areas)
    for (const auto& area : *Areas) area->InitAIFields();
  bool theatresSet = true;
  if (!Dormant) {
    const TKeptListingsScope kept(LocalRatioListings.get());
    theatresSet = faction.AIInitTheaters();
  }
  if (!theatresSet) {
    AILog({"TAIEngine.InitAndDumpData, Error(s) during theaters initialization"}, LogLevel);
    return false;
  }
  AdvanceProgress(5, 5);
  PathRecords.clear();
  WorkList.Clear();
  StagingList.Clear();
  faction.CalcCityAreaPowers();
  if (rulEconomyMode >= 2)
    InitializeAdvancedEconomics(faction);
  else
    faction.CalcResourcesLevels(false, false, true);

  CleanUpStacks(faction);
  RedeployCounters.fill(0);
  PhaseList1.Clear();
  PhaseList2.Clear();
  const int32_t turn = GameSim ? GameSim->CurrentTurn : 0;
  PrepareStacks(faction, turn);
  if (Dormant) return true;

  MarkAllowedRegions(faction);
  OrderTheatres(faction);
  AllOwnPowLand = AllOppPowLand = AllOwnPowNav = AllOppPowNav = 0;
  if (faction.GroupCount() > 0) {
    CalcBaseThreat(faction);
    if (!FullPeace) CalcThreatMap(faction, TheaterOrder);
    AdvanceProgress(5, 10);
    bool landOk = true;
    for (int32_t i = 0; i < TheaterOrder.Count(); ++i) {
      TArea* theatre = TheatreAt(faction, TheaterOrder.Keys().Get(i));
      if (!theatre) continue;
      AILog({" "});
      AILog({"Evaluating Theater", theatre->UID, theatre->InternalName, theatre->IsLandArea() ? "(Land)" : "(Nav)"});
      AllOwnPowLand += theatre->OwnPowLand;
      AllOppPowLand += theatre->OppPowLand;
      AllOwnPowNav += theatre->OwnPowNav;
      AllOppPowNav += theatre->OppPowNav;
      if (theatre->IsLandArea() && landOk) landOk = PrepareLandTheater(faction, *theatre);
      CalcNavalTheater(faction, *theatre);
    }
    faction.UpdateGroupNames();
    AILog({" "});
    AILog({"*** Land Theaters Special Regions ***"});
    bool regionsOk = true;
    for (int32_t i = 0; i < TheaterOrder.Count() && regionsOk; ++i) {
      TArea* theatre = TheatreAt(faction, TheaterOrder.Keys().Get(i));
      if (!theatre || !theatre->IsLandArea()) continue;
      regionsOk = CalcMaxRegionsAndDump(faction, *theatre);
      AILog({" "});
    }
  }
  WriteDataDump(faction, turn);
  const int64_t micros = StopTimer(SetUpTimerSlot, "", false);
  AILog({"Ended InitAndDumpData " + faction.GetFactionName(), static_cast<int64_t>(std::nearbyint(micros / 1000.0)),
         "ms"});
  return true;
}

TArea* TAIEngine::TheatreAt(TFaction& faction, int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(faction.AIAreas.size())) return nullptr;
  return faction.AIAreas[static_cast<size_t>(index)].get();
}

void TAIEngine::CleanUpStacks(TFaction& faction) {
  // The faction's stacks, sorted by address only to be searched, and the empty ones freed on the way: a stack's
  // headquarters lives when it is among the first and not among the second.
  std::vector<const TGroup*> listed;
  listed.reserve(static_cast<size_t>(faction.GroupCount()));
  for (int32_t i = 0; i < faction.GroupCount(); ++i) listed.push_back(faction.GetGroup(i));
  std::sort(listed.begin(), listed.end(), std::less<const TGroup*>());
  std::vector<const TGroup*> freed;
  const auto lives = [&](const TGroup* stack) {
    return std::binary_search(listed.begin(), listed.end(), stack, std::less<const TGroup*>()) &&
           std::find(freed.begin(), freed.end(), stack) == freed.end();
  };
  for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
    TGroup* stack = faction.GetGroup(i);
    if (!stack) continue;
    if (stack->Count() == 0) {
      freed.push_back(stack);
      faction.KillGroup(stack, true);
      continue;
    }
    if (!stack->ParentHQ) continue;
    if (!lives(stack->ParentHQ)) {
      // The headquarters stack is gone: the pointer is all that is left of it and must not be followed.
      stack->ParentHQ = nullptr;
      for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->HQAttachTag.clear();
    } else if (stack->IsAttachedToHQ() && !stack->ParentHQ->IsHQStack()) {
      stack->DetachFromHQ();
    }
  }
}

void TAIEngine::PrepareStacks(TFaction& faction, int32_t turn) {
  for (int32_t i = 0; i < faction.GroupCount(); ++i) {
    TGroup* stack = faction.GetGroup(i);
    if (!stack) continue;
    stack->AIPathCostCache.Clear();
    stack->InterceptFactionUID = -1;
    stack->InterceptUnitUID = -1;
    stack->ExtraCommandPoints = 0;
    stack->AIComment.clear();
    stack->AgendaDone = 0;
    stack->CallsFleet = 0;
    if (stack->Agendas) {
      TAIAgendas& agendas = *stack->Agendas;
      agendas.ClearOutdated(*stack, turn);
      for (int32_t a = 0; a < agendas.Count(); ++a) {
        const TAIAgenda* agenda = agendas.Get(a);
        AILog({" ", stack->UID, stack->Name, "Agenda Kept", agenda->Serialize(), "EndTurn", agenda->EndTurn});
      }
      for (int32_t a = 0; a < agendas.Count(); ++a) {
        TAIAgenda* agenda = agendas.Get(a);
        if (agenda->Kind != agPrepAmphibious) continue;
        agenda->BaseValue = RoundToInt(agenda->BaseValue * PrepAmphibiousRaisePct / 100.0);
        break;
      }
    }
    for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->RedeployFrom = -1;
  }
}

void TAIEngine::MarkAllowedRegions(TFaction& faction) {
  const int32_t count = RegionDefs ? RegionDefs->Count() : 0;
  RegionAllowed.assign(static_cast<size_t>(count), true);
  RegionAllowedAll.assign(static_cast<size_t>(count), true);
  if (!AtPeace || rulDiplomacyMode < 2) return;
  TRegionCmns* commons = CommonsOf(faction);
  if (!commons) return;
  for (int32_t uid = 0; uid < count; ++uid) {
    if (!IsLand(uid) || commons->GetOwner(uid) == &faction || commons->IsUncolonized(uid)) continue;
    RegionAllowed[static_cast<size_t>(uid)] = false;
    RegionAllowedAll[static_cast<size_t>(uid)] = false;
  }
}

void TAIEngine::OrderTheatres(TFaction& faction) {
  TheaterOrder.Clear();
  for (int32_t i = 0; i < static_cast<int32_t>(faction.AIAreas.size()); ++i) {
    TArea& theatre = *faction.AIAreas[static_cast<size_t>(i)];
    const double r = theatre.LandRatio;
    double d = r > 1.0 ? theatre.StratValueAll / r
                       : std::nearbyint(r * theatre.StratValueAll + (1.0 - r) * theatre.StratValueOwn);
    const int32_t prevalence = GuideValue(faction.AIGuide.TheaPrev, theatre.UID, 0);
    if (prevalence > 0) d = d * prevalence / 100.0;
    TheaterOrder.Add(i, RoundToInt(std::max(d, 1.0) * 100.0));
    // The strategic values can grow past the 32-bit range here: they stay at its end.
    const int64_t factor = RoundToInt(d / std::max(1, theatre.StratValueOwn));
    theatre.StratValueAll = Capped(static_cast<int64_t>(theatre.StratValueAll) * factor);
    theatre.StratValueOwn = RoundToInt(d);
  }
  TheaterOrder.Sort(true, true);
  AILog({" "});
  for (int32_t i = 0; i < TheaterOrder.Count(); ++i)
    if (const TArea* theatre = TheatreAt(faction, TheaterOrder.Keys().Get(i)))
      AILog({"Theater Prevalences", theatre->InternalName, "Ordered Value:", TheaterOrder.Values().Get(i)});
}

void TAIEngine::WriteDataDump(TFaction& faction, int32_t turn) {
  TRegionCmns* commons = CommonsOf(faction);
  if (!commons || !RegionDefs) return;
  // The rows are written straight into the file's text: a region label, then eleven padded figures.
  std::string text;
  // Room for a row of every region with a label and a ratio within their fields: the text is not moved into fresh
  // memory again and again as it grows.
  constexpr size_t TypicalRow = static_cast<size_t>(DumpNameWidth) + 11 * static_cast<size_t>(DumpFieldWidth) + 2;
  text.reserve(static_cast<size_t>(DumpNameWidth) + 12 * static_cast<size_t>(DumpFieldWidth) +
               static_cast<size_t>(std::max(0, RegionDefs->Count())) * TypicalRow);
  AppendPadRight(text, "RgnUID - RegionName", DumpNameWidth);
  text += "AISelfVal  - AIOwnVal  - AISelfNav - AIThreat  - AIOwnPower-AIOppPower - AINeed    -AIOwnHarbor"
          "-AIOppHarbor-LocalRatio"
          "-AIRgnAggro\r\n";
  TTwoDecimalsMemo ratios;
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    const TRegion* record = faction.Regions->Fetch(uid, false);
    if (!record || !commons->Get(uid) || IsRegionBlocked(*commons, uid)) continue;
    const TRegionDef* def = record->GetDef();
    const std::string_view name = def ? std::string_view(def->Name) : std::string_view();
    const std::string& ratio = ratios.Of(record->LocalRatio);
    const int32_t figures[] = {record->AISelfVal,   record->AIOwnVal,   record->AISelfNav,
                               record->AIThreat,    record->AIOwnPower, record->AIOppPower,
                               record->AINeed,      record->AIOwnHarbor, record->AIOppHarbor};
    // The row is put in place at the end of the text, in room enough for its longest form (a name or a ratio
    // longer than its field is written whole), and the text is cut back to what was put.
    const size_t room = MaxDecimalLength + 1 + std::max(name.size(), static_cast<size_t>(DumpNameWidth)) +
                        (std::size(figures) + 1) * DumpNumberRoom +
                        std::max(ratio.size(), static_cast<size_t>(DumpFieldWidth)) + 2;
    const size_t start = text.size();
    text.resize(start + room);
    char* const row = text.data() + start;
    char* out = PutDecimal(row, uid);
    *out++ = ' ';
    if (!name.empty()) std::memcpy(out, name.data(), name.size());
    out += name.size();
    if (out - row < DumpNameWidth) {
      std::memset(out, ' ', static_cast<size_t>(DumpNameWidth - (out - row)));
      out = row + DumpNameWidth;
    }
    for (const int32_t value : figures) out = PutDumpNumber(out, value);
    std::memcpy(out, ratio.data(), ratio.size());
    if (ratio.size() < static_cast<size_t>(DumpFieldWidth)) {
      std::memset(out + ratio.size(), ' ', static_cast<size_t>(DumpFieldWidth) - ratio.size());
      out += DumpFieldWidth;
    } else {
      out += ratio.size();
    }
    out = PutDumpNumber(out, GuideValue(faction.AIGuide.LocalInterest, uid, 100));
    *out++ = '\r';
    *out++ = '\n';
    text.resize(static_cast<size_t>(out - text.data()));
  }
  SaveDumpText(DumpPrefix(faction, turn) + "_DataDump" + ".txt", text);
}

// ---- The naval evaluation ----

void TAIEngine::CalcNavalTheater(TFaction& faction, TArea& theatre) {
  TRegionCmns* commons = CommonsOf(faction);
  if (!commons || !RegionDefs) return;
  AILog({"Making Naval Values Map:", theatre.UID, theatre.Name, "Overall power(self):", theatre.OwnPowNav,
         "Overall power (enemies):", theatre.OppPowNav, "Nav Ratio:", TwoDecimals(theatre.NavRatio)});
  // The evaluation's lines are written only in full debug: otherwise none is made.
  std::vector<std::string> lines;
  if (FullDebug)
    lines.push_back("Theater: " + IntToText(theatre.UID) + " " + theatre.InternalName +
                    " Nav Ratio: " + TwoDecimals(theatre.NavRatio));
  const double ratio = theatre.NavRatio;
  TRegion* bestHarbor = nullptr;
  for (int32_t uid : theatre) {
    TRegion* record = faction.Regions->Fetch(uid, true);
    if (!record) continue;
    int32_t own = 0, opp = 0;
    GetHarborLevels(faction, *record, own, opp);
    record->AIOwnHarbor = own;
    record->AIOppHarbor = opp;
    if (!bestHarbor || record->AIOwnHarbor > bestHarbor->AIOwnHarbor) bestHarbor = record;
    // The naval value is summed in 64 bits: large powers and interests would overflow the 32-bit field, which
    // keeps the nearest end of its range.
    int64_t value = 0;
    if (ratio * 100.0 < StrongFleetRatioPct) {
      value = std::llround(std::nearbyint(own * WeakOwnHarborWeight / ratio + opp * WeakOppHarborWeight * ratio));
      value += commons->GetAlliedPower(&faction, uid, LandKind) / NavalPowerDivisor;
    } else {
      value = std::llround(std::nearbyint(own * StrongOwnHarborWeight / ratio + opp * StrongOppHarborWeight * ratio));
      const bool seenOnly = faction.AILevel < 2;
      value += commons->GetEnemyPower(&faction, uid, false, seenOnly, LandKind) / NavalPowerDivisor;
      value += commons->GetEnemyPower(&faction, uid, false, seenOnly, NavalKind) / NavalPowerDivisor;
    }
    const int32_t interest = GuideValue(faction.AIGuide.LocalInterest, uid, 100);
    value = std::llround(std::nearbyint(static_cast<double>(value) * interest / 100.0));
    record->AISelfNav = Capped(value);
  }

  for (int32_t uid : theatre) {
    const TRegion* record = faction.Regions->Fetch(uid, false);
    if (!record || record->AISelfNav <= 0) continue;
    TIntList waters;
    RegionDefs->GetAdjWaterRegionsList(uid, waters, false);
    for (int32_t water : waters)
      if (TRegion* target = faction.Regions->Fetch(water, true))
        target->SpreadCounter = Capped(static_cast<int64_t>(target->SpreadCounter) + record->AISelfNav);
  }
  for (int32_t uid : theatre) {
    if (!IsWater(uid)) continue;
    const TRegionDef* def = RegionDefs->Get(uid);
    if (!def) continue;
    for (const auto& link : def->Links) {
      TRegion* neighbour = faction.Regions->Fetch(link->RegionUID, true);
      if (!neighbour) continue;
      if (IsLand(link->RegionUID))
        neighbour->SpreadCounter = Capped(static_cast<int64_t>(neighbour->SpreadCounter) + LandNeighbourBonus);
      else if (IsWater(link->RegionUID))
        neighbour->SpreadCounter = Capped(static_cast<int64_t>(neighbour->SpreadCounter) + WaterNeighbourBonus);
    }
  }
  for (int32_t uid : theatre) {
    TRegion* record = faction.Regions->Fetch(uid, true);
    if (!record) continue;
    if (IsWater(uid) || (IsLand(uid) && commons->GetHarbor(uid))) {
      const int64_t spread = record->SpreadCounter;
      record->AISelfNav = Capped(spread * spread / SpreadDivisor);
    } else {
      record->AISelfNav = 0;
    }
    record->SpreadCounter = 0;
    if (FullDebug)
      lines.push_back(Padded(RegionLabel(uid, record), EvalNameWidth) +
                      Padded(" NavalVal:" + IntToText(record->AISelfNav), EvalFieldWidth) +
                      Padded(" FrdHarbor:" + IntToText(record->AIOwnHarbor), EvalFieldWidth) +
                      Padded(" OppHarbor:" + IntToText(record->AIOppHarbor), EvalFieldWidth));
  }
  if (!theatre.IsLandArea()) theatre.HQRegion = bestHarbor ? bestHarbor->UID : NoRegion;
  if (FullDebug) {
    const int32_t turn = GameSim ? GameSim->CurrentTurn : 0;
    SaveDump(DumpPrefix(faction, turn) + "_" + theatre.InternalName + "_NavalEvaluation" + ".txt", lines);
  }
}

// ---- Special regions ----

bool TAIEngine::CalcMaxRegionsAndDump(TFaction& faction, TArea& theatre) {
  try {
    const auto uidOf = [](const TRegion* record) { return record ? record->UID : NoRegion; };
    const auto nameOf = [](const TRegion* record) { return record ? record->GetName() : std::string("<None>"); };
    TRegion* need = FindMaxNeedRegion(faction, theatre);
    TRegion* value = FindMaxValueRegion(faction, theatre);
    TRegion* pick = FindMaxPickRegion(faction, theatre);
    TRegion* hq = FindHQRegion(faction, theatre, true);
    TRegion* gathering = FindBestHarborRegion(faction, theatre);
    theatre.MaxNeedRegion = uidOf(need);
    theatre.MaxValueRegion = uidOf(value);
    theatre.MaxPickRegion = uidOf(pick);
    theatre.HQRegion = uidOf(hq);
    theatre.NavalGatheringRegion = uidOf(gathering);
    AILog({"Theater", theatre.UID, theatre.InternalName, "HQReg:", uidOf(hq), nameOf(hq), "Max pick:", nameOf(pick),
           "Max need:", nameOf(need), "Max Val:", nameOf(value), "Naval Gathering:",
           gathering ? IntToText(gathering->UID) + " " + gathering->GetName() : std::string("<None>")});
    if (FullDebug) {
      TRegionCmns* commons = CommonsOf(faction);
      std::vector<std::string> lines{"Theater: " + IntToText(theatre.UID) + " " + theatre.InternalName +
                                     " Ratio: " + TwoDecimals(theatre.LandRatio) +
                                     " CoreRatio: " + TwoDecimals(theatre.LandCoreRatio)};
      // A region without owner is shown with the relation of the last owned region before it.
      std::string relation;
      for (int32_t uid : theatre.AIRegions) {
        if (!IsLand(uid)) continue;
        const TRegion* record = faction.Regions->Fetch(uid, true);
        if (!record) continue;
        if (const TFaction* owner = commons ? commons->GetOwner(uid) : nullptr) {
          if (owner == &faction)
            relation = " (Owned)";
          else if (faction.IsAlliedWith(owner))
            relation = " (Friend)";
          else if (faction.IsEnemyOf(owner))
            relation = " (Enemy)";
          else
            relation = " (Neutral)";
        }
        lines.push_back(Padded(RegionLabel(uid, record), EvalNameWidth) +
                        Padded(" SelfVal:" + IntToText(record->AISelfVal), EvalFieldWidth) +
                        Padded(" OwnerVal:" + IntToText(record->AIOwnVal), EvalFieldWidth) +
                        Padded(" Threat:" + IntToText(record->AIThreat), EvalFieldWidth) +
                        Padded(" Need:" + IntToText(record->AINeed), EvalFieldWidth) +
                        Padded(" Pick:" + IntToText(record->PickValue), EvalFieldWidth) + relation +
                        Padded(" LocalRatio:" + TwoDecimals(record->LocalRatio), EvalFieldWidth));
      }
      const int32_t turn = GameSim ? GameSim->CurrentTurn : 0;
      SaveDump(DumpPrefix(faction, turn) + "_" + theatre.InternalName + "_Evaluation" + ".txt", lines);
    }
    return true;
  } catch (const std::exception& error) {
    WriteLog({"TAIEngine.CalcMaxRegionsAndDump", theatre.UID, theatre.InternalName, "Exception caught:", error.what()},
             LogCritical);
    return false;
  }
}

// The finders keep the first land region with the strictly highest value above 0; when no region scores there
// is no such region (nullptr), rather than region 0, which would send stacks to a corner of the map.
TRegion* TAIEngine::FindMaxNeedRegion(TFaction& faction, TArea& theatre) {
  TRegion* best = nullptr;
  int32_t bestValue = 0;
  for (int32_t uid : theatre) {
    TRegion* record = faction.Regions->Fetch(uid, false);
    if (record && IsLand(uid) && record->AINeed > bestValue) {
      best = record;
      bestValue = record->AINeed;
    }
  }
  return best;
}

TRegion* TAIEngine::FindMaxValueRegion(TFaction& faction, TArea& theatre) {
  TRegion* best = nullptr;
  int32_t bestValue = 0;
  for (int32_t uid : theatre) {
    TRegion* record = faction.Regions->Fetch(uid, false);
    if (record && IsLand(uid) && record->AISelfVal > bestValue) {
      best = record;
      bestValue = record->AISelfVal;
    }
  }
  return best;
}

TRegion* TAIEngine::FindMaxPickRegion(TFaction& faction, TArea& theatre) {
  TRegion* best = nullptr;
  int32_t bestValue = 0;
  for (int32_t uid : theatre.AIRegions) {
    TRegion* record = faction.Regions->Fetch(uid, false);
    if (record && IsLand(uid) && record->PickValue > bestValue) {
      best = record;
      bestValue = record->PickValue;
    }
  }
  return best;
}

TRegion* TAIEngine::FindHQRegion(TFaction& faction, TArea& theatre, bool recurse) {
  TRegionCmns* commons = CommonsOf(faction);
  if (!commons) return nullptr;
  int32_t capitalWeight = 0;
  const TRegion* capital = faction.FindCapitalRegion(capitalWeight, false, false);
  TRegion* best = nullptr;
  int64_t bestValue = 0;
  for (int32_t uid : theatre.AIRegions) {
    if (!IsLand(uid)) continue;
    if (uid < 0 || uid >= static_cast<int32_t>(RegionAllowed.size()) || !RegionAllowed[static_cast<size_t>(uid)])
      continue;
    const TFaction* owner = commons->GetOwner(uid);
    if (!owner || !faction.IsAlliedWith(owner)) continue;
    TRegion* record = faction.Regions->Fetch(uid, false);
    if (!record) continue;
    const double threat = std::max(0, record->AIThreat);
    int64_t value = static_cast<int64_t>(std::min(record->AIThreat, record->AIOwnPower)) +
                    std::llround(std::nearbyint(std::sqrt(threat) * record->PickValue));
    if (record == capital) value = std::llround(std::nearbyint(static_cast<double>(value) * capitalWeight));
    if (value > bestValue) {
      best = record;
      bestValue = value;
    }
  }
  if (best) return best;
  TRegion* pick = FindMaxPickRegion(faction, theatre);
  if (pick && !pick->IsBesieged()) return pick;
  TRegion* value = FindMaxValueRegion(faction, theatre);
  if (value && !value->IsBesieged()) return value;
  if (!recurse) return nullptr;
  for (TArea* other : theatre.OverlappingAreas)
    if (TRegion* found = other ? FindHQRegion(faction, *other, false) : nullptr) return found;
  return pick;
}

}  // namespace tolk
