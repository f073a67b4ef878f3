// The start of the turn's wear and mending of forces: harsh terrain and weather cost hits to stacks that find no
// friendly shelter, structures and replacements mend damaged elements (the simple and the advanced rule), and hard
// attrition wears every unit of the chosen factions.
#include <algorithm>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "hosting/weather.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t HarshLandKind = 0, HarshNavalKind = 2;
// Allied control at or above which an allied city, depot or fort shelters a
// land stack; below it the stack takes (this - control) percent of the damage.
constexpr int32_t HarshShelterControl = 50;
constexpr int32_t HarshSupplyUnitsPercent = 90;
constexpr int32_t HarshDevelopedPercent = 80, HarshDevelopedLevel = 2;
constexpr int32_t HarshEntrenchPercent = 80;
constexpr uint8_t HarshLossKind = 0, HarshNoLossKind = 6;
constexpr int32_t HardAttritionHumansOnly = 1, HardAttritionExemptAI = 4;

// Whether a stack allied with the owner of the region's structures still
// suffers: a land stack is sheltered by a city, depot or fort held with
// enough allied control, a fleet only by a harbour, other stacks never.
bool AlliedStackSuffers(const TGroup& stack, TRegion& record) {
  if (stack.GetKind() == HarshLandKind) {
    if (!record.GetCity() && !record.GetDepot() && !record.GetFort()) return true;
    return record.GetAlliedControl() < HarshShelterControl;
  }
  return !(stack.GetKind() == HarshNavalKind && record.GetHarbor());
}

// The harshness damage of a suffering stack, before rounding.
double HarshDamage(TGroup& stack, TRegionCmn& common, TRegion* record, bool allied) {
  double damage = stack.GetHarshLossEstimate() * NumTurnsInRow;
  if (stack.GetKind() == HarshLandKind && stack.CountSupplyUnits() > 0)
    damage = damage * HarshSupplyUnitsPercent / 100.0;
  if (common.GetDevLevel() >= HarshDevelopedLevel) damage = damage * HarshDevelopedPercent / 100.0;
  if (stack.Entrenchment > 0) damage = damage * CompoundPercent(HarshEntrenchPercent, stack.Entrenchment) / 100.0;
  if (allied && record) damage = damage * (HarshShelterControl - record->GetAlliedControl()) / 100.0;
  return damage;
}

// ---- Repairs ----

constexpr int32_t RecoverSimple = 1, RecoverAdvanced = 2;
constexpr int32_t RepairLandKind = 0, RepairAirKind = 1, RepairNavalKind = 2;
constexpr int32_t SimpleReserveShare = 50;
// Hundredths of a supply unit one simple repair uses: land, air, naval.
constexpr int32_t SimpleSupplyUse[3] = {20, 20, 40};
constexpr int32_t RepairBaseWeight = 10;
constexpr int32_t BaseLandRepair = 5, BaseNavalRepair = 0, BaseAirRepair = 5;
constexpr int32_t KindThreeLandRepair = 25, KindThreeNavalRepair = 15, KindThreeAirRepair = 15;
constexpr int32_t KindThreeFaction = 3;
constexpr int32_t LandingCraftRepair = 10;
// The family of the landing craft that a harbour's yards also serve (the
// letter "L").
constexpr int32_t LandingCraftFamily = 'L';
constexpr int32_t RepairCap = 100;
constexpr int32_t TrainedLandCohesion = 50, TrainedNavalCohesion = 75;
constexpr int32_t ClassOneRepair = 10, ClassOne = 1;
constexpr int32_t ForeignFreeChance = 20;
constexpr int32_t ReplacementRollShare = 50, ShipCostShare = 50;
constexpr int32_t ExperienceLossShare = 25;
constexpr int32_t TrainingHistoryBase = 650;
constexpr int32_t TrainingExpLandRow = 165, TrainingExpOtherRow = 166, TrainingExpNavalRow = 167;

struct RepairCapacities {
  int32_t points[3] = {0, 0, 0};  // by RecovKind: land, air, naval
};

int32_t RepairCapacity(const TStructure& structure) {
  const TStrucDef* def = structure.GetDef();
  if (!def) return 0;
  const int64_t capacity =
      def->RecovUseLevel ? static_cast<int64_t>(def->RecoverRate) * structure.Level : def->RecoverRate;
  return static_cast<int32_t>(std::clamp<int64_t>(capacity, INT32_MIN, INT32_MAX));
}

int32_t RepairKindOf(const TStructure& structure) {
  const TStrucDef* def = structure.GetDef();
  return def ? def->RecovKind : -1;
}

// The largest repair capacity of each kind among the record's structures,
// for the turns this processing covers.
RepairCapacities BestRepairCapacities(const TRegion& record) {
  RepairCapacities best;
  for (int32_t i = 0; i < record.Structures.Count(); ++i) {
    const TStructure* structure = record.Structures.Get(i);
    if (!structure) continue;
    const int32_t kind = RepairKindOf(*structure);
    const int32_t capacity = RepairCapacity(*structure);
    if (kind >= 0 && kind < 3 && capacity > best.points[kind]) best.points[kind] = capacity;
  }
  for (int32_t& points : best.points) points *= NumTurnsInRow;
  return best;
}

int32_t PercentOfMax(int32_t maximum, int32_t percent) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(maximum) * percent / 100.0));
}

void RepairStackSimply(TGroup& stack, TRegion& record, const RepairCapacities& best) {
  for (int32_t u = 0; u < stack.Count(); ++u) {
    TUnit& unit = *stack.GetUnit(u);
    for (int32_t e = 0; e < unit.Count(); ++e) {
      TSubUnit& element = *unit.GetSubUnit(e);
      const int32_t kind = element.GetKind();
      if (kind < 0 || kind > 2 || best.points[kind] <= 0) continue;
      // The available supply is whole: any of it covers a fraction of a unit.
      if (record.GetSupplyAvailable() <= 0) continue;
      const int32_t maximum = element.MaxHits();
      if (element.Hits >= maximum) continue;
      element.SetHits(std::min(maximum, element.Hits + PercentOfMax(maximum, best.points[kind])));
      record.ConsumeSupply(RandomRound(SimpleSupplyUse[kind] / 100.0));
      if (record.GetSupplyAvailable() <= 0) return;
    }
  }
}

int32_t ElementCount(const TGroup& stack) {
  int32_t count = 0;
  for (int32_t u = 0; u < stack.Count(); ++u) count += stack.GetUnit(u)->Count();
  return count;
}

// A region's weight in the draw of the order the records are repaired in:
// many elements, much supply and a senior commander come first.
double RepairDrawWeight(TRegion& record) {
  const double available = record.GetSupplyAvailable();
  const double divisor = rulSupply == 2 ? 100.0 : 5.0;
  int64_t weight = RepairBaseWeight;
  for (const TGroup* stack : record.Groups) {
    weight += static_cast<int64_t>(std::nearbyint(ElementCount(*stack) * available / divisor));
    TSubUnit* leader = stack->GetLeader();
    const int32_t rank = leader ? leader->GetLeaderRank() : 0;
    if (rank >= 1) {
      const int32_t seniority = std::min(100, leader->GetSeniority());
      weight += static_cast<int64_t>(std::nearbyint((200 - seniority) / 100.0)) * rank * 20;
    }
  }
  return static_cast<double>(weight);
}

bool HasNativeTagIn(const TFaction& faction, const std::string& text) {
  return text.find(faction.GetNativeTag()) != std::string::npos;
}

// One person of the region, of any class, joins the unit being trained.
void LoseOnePerson(TRegionCmn& common) { common.ChgPopByClass(-1, true, true, true, true, true, true); }

// Whether the replacement roll of a mend of `mended` hits out of `maximum`
// zeroes its chance: a foreign element is sometimes mended for free.
int32_t ReplacementChance(const TFaction& faction, const TSubUnit& element, int32_t chance) {
  if (faction.GetFactionKind() == KindThreeFaction) chance = 0;
  if (!HasNativeTagIn(faction, element.GetNationTag()) && Dice(100) <= ForeignFreeChance) chance = 0;
  return chance;
}

void TakeReplacementOnRoll(TFaction& faction, const TSubUnit& element, int32_t family, int32_t chance) {
  const int32_t roll = Dice(100);
  if (ReplacementRollShare * chance / 100 >= roll) faction.ChangeRemplNumber(element.GetNationTag(), family, -1, true);
}

void LoseExperienceForMend(TSubUnit& element, int32_t mended, int32_t maximum) {
  const double experience = element.Experience;
  if (experience <= 0) return;
  element.SetExperience(static_cast<int32_t>(
      std::nearbyint(experience - experience * ExperienceLossShare / 100.0 * mended / std::max(1, maximum))));
}

// An element in training is paid for when its unit is still in production,
// and takes its hits from its cohesion; false when it cannot be paid yet.
bool TrainElement(THost& host, TFaction& faction, TRegion& record, TGroup& stack, TUnit& unit, TSubUnit& element) {
  const TModel* model = element.GetModel();
  if (!model) return false;
  if (unit.IsInProduction()) {
    TAssetsRec cost;
    faction.GetUnitDefCost(unit.UnitType, cost);
    if (!faction.CanChangeAssets(cost, 0)) return false;
    TAssetsRec before, after;
    faction.GetAssetsRec(before);
    faction.PayAssets(cost, 0, false);
    faction.GetAssetsRec(after);
    const int32_t turn = host.Sim ? host.Sim->CurrentTurn : 0;
    for (int32_t i = 0; i < AssetCounterCount; ++i)
      if (after.At(i) != before.At(i))
        host_links::FactionHistoryAdd(faction, TrainingHistoryBase + i, turn, after.At(i) - before.At(i));
    TRegionCmn* common = record.GetCommon();
    if (rulSocialMode >= 1 && common && common->GetPopTotal() > 0) {
      int64_t chance = static_cast<int64_t>(cost.Conscripts) * popConscriptChanceCost;
      do {
        if (chance >= Dice(100)) LoseOnePerson(*common);
        chance -= 100;
      } while (chance >= 0 && common->GetPopTotal() > 0);
    }
    const int32_t row = model->Domain == RepairLandKind    ? TrainingExpLandRow
                        : model->Domain == RepairNavalKind ? TrainingExpNavalRow
                                                           : TrainingExpOtherRow;
    element.SetExperience(faction.FM_GetFacModValue(row, model->Family));
    unit.InProduction = 0;
    if (record.GetCityScapeStruc() && stack.GetKind() == RepairLandKind && stack.InStructure == 0)
      stack.SetInStructure(1);
  }
  const int32_t before = element.Hits;
  const int32_t maximum = element.MaxHits();
  const bool refit = element.Upgraded == 1;
  if (!refit || faction.GetRemplNumber(element.GetNationTag(), model->Family, true) > 0) {
    const int32_t full = element.GetKind() == RepairLandKind    ? TrainedLandCohesion
                         : element.GetKind() == RepairNavalKind ? TrainedNavalCohesion
                                                                : 0;
    if (full > 0)
      element.SetHits(std::min(
          maximum, std::max(1, static_cast<int32_t>(std::nearbyint(static_cast<double>(element.GetCohesionPct(false)) *
                                                                   maximum / full)))));
  }
  if (before - element.Hits > 0 && refit) {
    const int32_t chance = static_cast<int32_t>(std::nearbyint((before - element.Hits) * 100.0 / std::max(1, maximum)));
    if (Dice(100) >= chance) faction.ChangeRemplNumber(element.GetNationTag(), model->Family, -1, true);
  }
  return true;
}

struct RecordRepair {
  int32_t land = BaseLandRepair, naval = BaseNavalRepair, air = BaseAirRepair;
};

RecordRepair RecordPercentages(TFaction& faction, TRegion& record) {
  RecordRepair repair;
  for (int32_t i = 0; i < record.Structures.Count(); ++i) {
    const TStructure* structure = record.Structures.Get(i);
    if (!structure) continue;
    const int32_t capacity = RepairCapacity(*structure);
    switch (RepairKindOf(*structure)) {
      case RepairLandKind:
        repair.land += capacity;
        break;
      case RepairAirKind:
        repair.air += capacity;
        break;
      case RepairNavalKind:
        repair.naval += capacity;
        break;
      default:
        break;
    }
  }
  const TFactionDef* def = faction.GetFactionDef();
  repair.land = RandomRound((def ? def->RecoverRate : 100) * repair.land / 100.0);
  if (faction.GetFactionKind() == KindThreeFaction) {
    repair.land += KindThreeLandRepair;
    repair.naval += KindThreeNavalRepair;
    repair.air += KindThreeAirRepair;
  }
  if (record.GetHarbor()) {
    std::bitset<256> landingCraft;
    landingCraft.set(LandingCraftFamily);
    if (record.GetNumOfSubUnits(landingCraft) > 0) repair.naval += LandingCraftRepair;
  }
  for (int32_t* percent : {&repair.land, &repair.naval, &repair.air})
    *percent = std::min(RepairCap, *percent * NumTurnsInRow);
  return repair;
}

// The hits a damaged element may mend at the percentage, and the chance in
// percent that the mend costs a replacement.
void MendAmount(const TSubUnit& element, int32_t percent, bool chanceAfterFloor, int32_t& mended, int32_t& chance) {
  const int32_t maximum = std::max(1, element.MaxHits());
  mended = std::min(maximum - element.Hits, RandomRound(static_cast<double>(maximum) * percent / 100.0));
  if (chanceAfterFloor) mended = std::max(1, mended);
  chance = static_cast<int32_t>(std::nearbyint(mended * 100.0 / maximum));
  mended = std::max(1, mended);
}

void MendLandElement(TFaction& faction, TRegion& record, TSubUnit& element, RecordRepair& repair) {
  const TModel* model = element.GetModel();
  const bool classOne = model->ModelClass == ClassOne;
  // A raised percentage holds for the rest of the record's elements.
  if (classOne) repair.land += ClassOneRepair;
  int32_t mended = 0, chance = 0;
  MendAmount(element, repair.land, false, mended, chance);
  if (classOne) {
    chance = static_cast<int32_t>(std::nearbyint((100 - record.GetLoyalty()) * chance / 100.0));
    if (Dice(100) <= chance) chance = 0;
  }
  chance = ReplacementChance(faction, element, chance);
  if (faction.GetRemplNumber(element.GetNationTag(), model->Family, true) <= 0 && chance != 0) return;
  TakeReplacementOnRoll(faction, element, model->Family, chance);
  element.SetHits(element.Hits + mended);
  LoseExperienceForMend(element, mended, element.MaxHits());
}

void MendAirElement(TFaction& faction, TSubUnit& element, int32_t percent) {
  const TModel* model = element.GetModel();
  int32_t mended = 0, chance = 0;
  MendAmount(element, percent, false, mended, chance);
  chance = ReplacementChance(faction, element, chance);
  if (faction.GetRemplNumber(element.GetNationTag(), model->Family, true) <= 0) return;
  TakeReplacementOnRoll(faction, element, model->Family, chance);
  element.SetHits(element.Hits + mended);
  LoseExperienceForMend(element, mended, element.MaxHits());
}

int32_t ShipShare(int32_t mended, int32_t cost, int32_t maximum, int32_t share) {
  return RandomRound(static_cast<double>(mended) * cost / std::max(1, maximum) * share / 100.0);
}

void MendNavalElement(TFaction& faction, TRegion& record, TSubUnit& element, int32_t percent) {
  const TModel* model = element.GetModel();
  if (rulEconomyMode >= 2 && faction.AILevel == 0 && record.Structures.GetMaxAttributeValue("*NavalRepair*") <= 0 &&
      !(element.HasAttribute("*CommerceShip*") && record.IsConvoyBox()))
    return;
  int32_t mended = 0, chance = 0;
  MendAmount(element, percent, true, mended, chance);
  chance = ReplacementChance(faction, element, chance);
  if (rulShipsUseRepl) {
    if (faction.GetRemplNumber(element.GetNationTag(), model->Family, true) <= 0) return;
    TakeReplacementOnRoll(faction, element, model->Family, chance);
  } else {
    const int32_t maximum = element.MaxHits();
    const int32_t conscripts = ShipShare(mended, model->Cost.Conscripts, maximum, 100);
    const int32_t money = ShipShare(mended, model->Cost.Money, maximum, ShipCostShare);
    const int32_t warSupply = ShipShare(mended, model->Cost.WarSupply, maximum, ShipCostShare);
    faction.SetConscripts(std::max(0, faction.GetConscripts() - conscripts));
    faction.SetMoney(std::max(0, faction.GetMoney() - money));
    faction.SetWSU(std::max(0, faction.GetWSU() - warSupply));
  }
  element.SetHits(element.Hits + mended);
}

// The records of a faction drawn one after another by their weights, each taken out with all its tickets once drawn,
// as a ticket bag of records picking with every ticket of the one picked removed: the same draws, from the same
// ticket counts, give the same records in the same order. Each record is added once, its tickets together (counted,
// and reported when cut, under the bag's name, as the bag counts them), so in the bag they stand together, and
// taking them out leaves the others in their order: the ticket at a drawn place belongs to the record whose run of
// tickets, counted over the records still in, holds that place. The runs are walked rather than every ticket, and
// taking a record out moves the runs after it rather than every ticket after its own.
class TRepairDraw {
 public:
  void Clear() {
    runs_.clear();
    tickets_ = 0;
  }
  void Add(TRegion* record, double weight) {
    const int32_t tickets = random_bag::TicketCount(weight, true, random_bag::PointerTicketCap, tickets_,
                                                    "TRandomPntBag.Add: Too much occurences:");
    if (tickets <= 0) return;
    runs_.push_back({record, tickets});
    tickets_ += static_cast<size_t>(tickets);
  }
  bool Empty() const { return tickets_ == 0; }
  // The next record drawn, taken out; nil when none is left.
  TRegion* Pick() {
    const int64_t drawn = random_bag::DrawIndex(tickets_);
    if (drawn < 0) return nullptr;
    auto run = runs_.begin();
    for (int64_t before = drawn; before >= run->Tickets; ++run) before -= run->Tickets;
    TRegion* const record = run->Record;
    tickets_ -= static_cast<size_t>(run->Tickets);
    runs_.erase(run);
    return record;
  }

 private:
  struct TRun {
    TRegion* Record;
    int32_t Tickets;
  };
  std::vector<TRun> runs_;
  size_t tickets_ = 0;
};

void RepairRecord(THost& host, TFaction& faction, TRegion& record) {
  RecordRepair repair = RecordPercentages(faction, record);
  bool logged = false;
  for (TGroup* stack : record.Groups) {
    if (stack->IsBesieged() && !record.HarborOperating) continue;
    for (int32_t u = 0; u < stack->Count(); ++u) {
      TUnit& unit = *stack->GetUnit(u);
      if (!unit.IsSupplied()) continue;
      for (int32_t e = 0; e < unit.Count(); ++e) {
        TSubUnit& element = *unit.GetSubUnit(e);
        const TModel* model = element.GetModel();
        if (!model) continue;
        if (!logged) {
          host.HostLog(
              {"Advanced RecoverHits", "Region", record.UID, record.GetName(),
               "will probably replace some losses, with coeffs. land/Nav/Air", repair.land, repair.naval, repair.air},
              false, LogReporting);
          logged = true;
        }
        if (element.Halted == 1 && !TrainElement(host, faction, record, *stack, unit, element)) continue;
        if (element.Hits >= element.MaxHits()) continue;
        if (model->Domain == RepairLandKind)
          MendLandElement(faction, record, element, repair);
        else if (model->Domain == RepairAirKind)
          MendAirElement(faction, element, repair.air);
        else if (model->Domain == RepairNavalKind)
          MendNavalElement(faction, record, element, repair.naval);
      }
    }
  }
}

}  // namespace

bool THost::CheckHarshnessDamage() {
  int32_t regionUID = -1;
  try {
    HostLog({"Starting CheckHarshnessDamage"}, false, LogReporting);
    if (Sim->IsTutorial) return true;
    TRegionCmns& commons = *Sim->RegionCmns;
    const TWeather* weather = Sim->Weather.get();
    std::vector<TGroup*> present;
    for (regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !common->Groups || common->Groups->Count() == 0) continue;
      if (!weather || weather->GetRegionHarshness(regionUID) == 0) continue;
      TFaction* owner = commons.GetStrucOwner(regionUID);
      TRegion* record = owner ? owner->Regions->Fetch(regionUID, true) : nullptr;
      // Taken before any damage: a destroyed stack leaves the region's list.
      present.clear();
      for (int32_t i = common->Groups->Count() - 1; i >= 0; --i) present.push_back(common->Groups->Get(i));
      for (TGroup* stack : present) {
        TFaction* faction = stack ? stack->GetFaction() : nullptr;
        if (!faction) continue;
        const bool allied = owner && record && faction->IsAlliedWithUID(owner->UID);
        if (allied && !AlliedStackSuffers(*stack, *record)) continue;
        const int32_t hits = static_cast<int32_t>(std::nearbyint(HarshDamage(*stack, *common, record, allied)));
        if (hits <= 0) continue;
        faction->LossCause = HarshLossKind;
        TDamageOrder order;
        InitDamageOrder(order);
        order.Hits = hits;
        order.HitsPerPick = 1;
        order.WeatherDamage = true;
        const bool destroyed = stack->MakeDamage(order);
        if (!stack->IsLocked(false, 0) && order.HitsTaken > 0 && faction->Events)
          faction->Events->MakeWeatherDamagesEvent(stack->GetName(), regionUID, order.HitsTaken);
        if (destroyed) {
          faction->KillGroup(stack, true);
          commons.Update(regionUID, RegionUpdateGroups);
        }
        faction->LossCause = HarshNoLossKind;
        faction->ReportLosses();
      }
    }
    PumpMessages();
    HostLog({"Ending CheckHarshnessDamage"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckHarshnessDamage", "Exception caught:", e.what(), "in region", regionUID}, LogError,
             ChannelHost);
    return false;
  }
}

bool THost::SimpleRecoverHits() {
  if (rulSupply > 1 || rulRecoverHit != RecoverSimple) return true;
  try {
    HostLog({"Starting Simple RecoverHits"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
        TRegion* record = faction->Regions->Get(r);
        if (!record || record->Structures.Count() == 0 || record->Groups.empty()) continue;
        const int32_t available = record->GetSupplyAvailable();
        const RepairCapacities best = BestRepairCapacities(*record);
        // A cut-off city whose stock has fallen below half its production
        // keeps what is left for feeding its troops.
        if (record->GetCityScapeStruc() && !record->CanSupply() &&
            record->GetStrucSupply(true) * SimpleReserveShare / 100 > available)
          continue;
        for (TGroup* stack : record->Groups) RepairStackSimply(*stack, *record, best);
      }
    }
    PumpMessages();
    HostLog({"Ending SimpleRecoverHits"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.SimpleRecoverHits", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

bool THost::AdvancedRecoverHits() {
  if (rulRecoverHit != RecoverAdvanced) return true;
  try {
    TRepairDraw bag;
    HostLog({"Starting Advanced RecoverHits"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      bag.Clear();
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
        TRegion* record = faction->Regions->Get(r);
        if (record && !record->Groups.empty()) bag.Add(record, RepairDrawWeight(*record));
      }
      while (!bag.Empty()) {
        TRegion* record = bag.Pick();
        RepairRecord(*this, *faction, *record);
      }
    }
    PumpMessages();
    HostLog({"Ending Advanced RecoverHits"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.Advanced RecoverHits", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

bool THost::ApplyHardenedAttrition() {
  if (HardAttrition == 0) return true;
  try {
    HostLog({"Starting Apply Hardened Attrition"}, false, LogReporting);
    if (Sim->IsTutorial) return true;
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->AILevel == HardAttritionExemptAI) continue;
      if (faction->AILevel != 0 && HardAttrition == HardAttritionHumansOnly) continue;
      int32_t losses = 0;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
        TRegion* record = faction->Regions->Get(r);
        if (!record) continue;
        for (TGroup* stack : record->Groups)
          for (int32_t u = 0; u < stack->Count(); ++u) losses += stack->GetUnit(u)->ApplyHardAttrition(record);
      }
      HostLog({"Apply Hardened Attrition", faction->UID, faction->GetFactionName(), "had", losses,
               "Element(s) suffering from Attrition."},
              false, LogReporting);
    }
    PumpMessages();
    HostLog({"Ending Apply Hardened Attrition"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.ApplyHardenedAttrition", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
