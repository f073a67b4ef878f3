// Peace terms valued in war score (regions, capitals, colonies, nations, reparations, demobilisation), a faction's wealth and neighbours, and the contentious matters behind a refusal.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/assets.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/peace_links.h"
#include "factions/attribute_values.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Prices what one faction can demand of another in a peace, and weighs the quarrels between them.
// The Get lists find regions, colonies and nations that could change hands, and
// GetRegionCessionValue puts a price on a region from the loser's side. Wealth, reparations and
// demobilisation are worked out from money, structures and attributes. The neighbourhood walks
// feed GetContentiousMatters, whose codes and weights PickContentiousMatter draws from. Sums are
// mostly formed in 64 bits and clamped to 32 at the end, and colonial questions go through
// peace_links.
constexpr int32_t NoCapitalValue = 9999;
// A ceiling in war score, not a percentage.
constexpr int32_t CapWithoutRegions = 100;
constexpr int32_t WealthAssetPerc = 2;
constexpr int32_t WealthStructurePerc = 10;
constexpr int32_t WealthTotalPerc = 5;
constexpr int32_t ReparationsCapPerc = 80;
constexpr int32_t PeaceTribeKind = 3;
constexpr int32_t PowerProjectionCode = 80;
constexpr int32_t GovernmentTypeCode = 30;
constexpr int32_t HostileRelation = -25;
constexpr int32_t FriendlyRelation = 50;
constexpr int32_t PartnerFriendly = 25;

// round(value x percent / 100), halves to even; the product is formed in 64 bits.
int64_t PercentOf(int64_t value, int32_t percent) {
  // In the default rounding mode 50 percent of 5 is 2 and 50 percent of 7 is 4. The value becomes
  // a double before it is multiplied, so the product cannot overflow an integer.
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(value) * percent / 100.0));
}

// Too large a result stops at the 32-bit limit instead of wrapping round to the other sign.
int32_t PeaceClamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int32_t Importance(int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetRegionImportance(regionUID) : 0;
}

// The game's land and naval power together, and the power of the third domain.
int64_t Surface(const TFaction& faction) {
  // Widening the first term makes the addition 64-bit, so two large totals do not overflow.
  return static_cast<int64_t>(faction.PowerTotals[2]) + faction.PowerTotals[1];
}
int64_t ThirdDomain(const TFaction& faction) { return faction.PowerTotals[3]; }

bool IsOutlaw(const TFaction& faction) {
  const std::string tag = faction.GetFactionTag();
  return tag == "NON" || tag == "REB";
}

// A capital that still has the nation's own city: a nation whose capital was
// taken from it has none, and only such a nation can be freed.
bool HasCurrentCapital(const TFaction& faction) {
  // Looks in the faction's own region records, so a capital with no record there does not count,
  // and neither does one whose record has no city.
  if (!faction.Regions) return false;
  for (int32_t i = 0; i < faction.CapitalRegions.Count(); ++i) {
    const TRegion* record = faction.Regions->Fetch(faction.CapitalRegions.Keys().Get(i), false);
    if (record && record->GetCity()) return true;
  }
  return false;
}

int32_t FirstCapital(const TFaction& faction) {
  return faction.CapitalRegions.Count() > 0 ? faction.CapitalRegions.Keys().Get(0) : -1;
}

// The two groups are set against each other in GetContentiousMatters; the -1 of a missing
// attribute falls in neither.
bool IsGovernmentGroupA(int32_t type) { return type == 0 || type == 1; }
bool IsGovernmentGroupB(int32_t type) { return type == 2 || type == 3; }

int32_t Attribute(const TFaction& faction, int32_t code) {
  return faction.Attributes ? faction.Attributes->GetAttribute(code) : -1;
}

// Adds each region within steps links of from to the list, once each.
void CollectWithin(int32_t from, int32_t steps, std::vector<uint8_t>& seen, TIntList& into) {
  // The caller passes the same seen and into to successive calls, which is what keeps a region
  // from being listed twice across several starting points.
  if (!RegionDefs) return;
  TIntList found;
  RegionDefs->GetRegionsList(from, found, steps, true, nullptr);
  for (int32_t uid : found) {
    // A negative UID would turn into a huge index once cast to size_t.
    if (uid < 0) continue;
    if (static_cast<size_t>(uid) >= seen.size()) seen.resize(static_cast<size_t>(uid) + 1, 0);
    if (seen[static_cast<size_t>(uid)]) continue;
    seen[static_cast<size_t>(uid)] = 1;
    into.Add(uid);
  }
}

}  // namespace

// ---- Worth of regions ----

int32_t TFaction::GetRegionsWorth(const TIntList& regionUIDs) const {
  // Regions of importance 30 and 45 are worth 150 together.
  int64_t worth = 0;
  for (int32_t uid : regionUIDs) worth += 2 * static_cast<int64_t>(Importance(uid));
  return PeaceClamp32(worth);
}

// Called on the faction that would lose the region: its own capitals and lists choose the
// percentage, while claimantOwnsRegions describes the other side. The steps run in a fixed order:
// percentage, clamp to the limits, cap for a claimant without regions, then the war percentage.
int32_t TFaction::GetRegionCessionValue(int32_t regionUID, bool claimantOwnsRegions, bool gainedByWar) {
  int64_t value = Importance(regionUID);
  int32_t coeff = 100;
  const int32_t legitCount = LegitRegions.Count();
  // The first match wins, so a capital that is also a de jure region takes the capital rate. A
  // capital of a faction with no legitimate regions falls through to the lists below.
  if (IsCapitalRegion(regionUID) && legitCount == 1)
    coeff = dipWSCoeffCapitalAlone;
  else if (IsCapitalRegion(regionUID) && legitCount > 1)
    coeff = dipWSCoeffCapital;
  else if (DeJureRegions.Contains(regionUID, false))
    coeff = dipWSDeJure;
  else if (GetNationalRegions().Contains(regionUID, false))
    coeff = dipWSNational;
  else if (GetClaimedRegions().Contains(regionUID, false))
    coeff = dipWSClaimed;
  if (coeff != 100) value = PercentOf(value, coeff);
  // std::clamp needs its upper bound to be no less than its lower one; the max keeps that true
  // even if the settings are crossed.
  value = std::clamp<int64_t>(value, dipWSMinWorth, std::max(dipWSMinWorth, dipWSMaxWorth));
  // A claimant without a region of its own is not made to pay the full price.
  if (!claimantOwnsRegions) value = std::min<int64_t>(value, CapWithoutRegions);
  // Applied last, so the result may leave the limits above. At a setting of 50, a price of 240 to
  // a claimant without regions is first cut to 100 and ends at 50.
  if (gainedByWar) value = PercentOf(value, dipWSGainFromWar);
  return PeaceClamp32(value);
}

int32_t TFaction::GetCapitalCessionValue(TFaction* other) const {
  // This fixed price bypasses the clamp and the cap that a real capital goes through.
  if (!other || other->CapitalRegions.Count() == 0) return NoCapitalValue;
  return other->GetRegionCessionValue(FirstCapital(*other), OwnsAnyRegion(), false);
}

// ---- What one faction can demand of another ----

void TFaction::GetClaimableRegions(TFaction* other, TDoubleList& result) {
  result.Clear();
  if (!other) return;
  const bool ownsAny = OwnsAnyRegion();
  // Copies: valuing a region may compute the other faction's lists, never ours,
  // but a copy keeps the walk safe whatever the value reads.
  const TIntList claimed = GetClaimedRegions();
  // National and de jure regions join the claimed ones; the HasKey test below prices a region
  // found in several lists once.
  const TIntList national = GetNationalRegions();
  const TIntList deJure = DeJureRegions;
  for (const TIntList* list : {&claimed, &national, &deJure})
    for (int32_t uid : *list)
      if (!result.HasKey(uid)) result.Add(uid, other->GetRegionCessionValue(uid, ownsAny, false));
  // Keeps what the other faction legitimately holds and this one does not. The walk runs backwards
  // so that a deletion does not shift entries still to be visited.
  for (int32_t i = result.Count() - 1; i >= 0; --i) {
    const int32_t uid = result.Keys().Get(i);
    if (!other->LegitRegions.Contains(uid, false) || LegitRegions.Contains(uid, false)) result.Delete(i);
  }
}

void TFaction::GetCedableColonies(const TFaction* other, TIntList& areaUIDs) const {
  areaUIDs.Clear();
  if (!other) return;
  for (int32_t areaUID : peace_links::ColonialAreaUIDs()) {
    const int32_t status = peace_links::ColonialAreaStatus(areaUID);
    // Status 3 is left out here; GetLiberableFactions handles those areas.
    if ((status == 1 || status == 2) && peace_links::ColonialAreaDominant(areaUID) == other) areaUIDs.Add(areaUID);
  }
}

// Gathers two sorts: nations that have lost their capital city and whose first capital lies in the
// other faction's legitimate regions, then tribes whose first capital is the capital of a status 3
// area the other dominates.
void TFaction::GetLiberableFactions(const TFaction* other, std::vector<TFaction*>& result) const {
  result.clear();
  if (!other) return;
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* nation = factions.GetFaction(i);
    if (!nation || nation == other || nation->CapitalRegions.Count() == 0) continue;
    // Tribes are left to the area walk below, so this loop does not list them as well.
    if (nation->GetFactionKind() == PeaceTribeKind || HasCurrentCapital(*nation)) continue;
    if (other->LegitRegions.Contains(FirstCapital(*nation), false)) result.push_back(nation);
  }
  const TRegionCmns* commons = map_links::GameRegionCommons();
  // Loyalty cannot be read without the region commons, but the nations already found stay in the
  // result.
  if (!commons) return;
  for (int32_t areaUID : peace_links::ColonialAreaUIDs()) {
    if (peace_links::ColonialAreaStatus(areaUID) != 3 || peace_links::ColonialAreaDominant(areaUID) != other) continue;
    const int32_t capital = peace_links::ColonialAreaCapital(areaUID);
    std::vector<TFaction*> loyal;
    commons->GetLoyaltyList(capital, loyal);
    for (TFaction* tribe : loyal)
      if (tribe && tribe->GetFactionKind() == PeaceTribeKind && FirstCapital(*tribe) == capital) result.push_back(tribe);
  }
}

// ---- Wealth and costs ----

int32_t TFaction::CalcWealth() {
  // Takes 2 percent of stock, money and capital assets plus 10 percent of the structures' value,
  // then 5 percent of that sum. Assets of 100000 and structures of 50000 give 2000 + 5000, and so
  // a wealth of 350.
  const int64_t assets = static_cast<int64_t>(GetStockValue()) + GetMoney() + GetCapitalAsset();
  const int64_t w1 = PercentOf(assets, WealthAssetPerc);
  // Build costs of all structures pile up in this one record, so the economy module prices a
  // single combined list at the end.
  TAssetsRec cost;
  for (int32_t i = 0; Regions && i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    for (int32_t j = 0; record && j < record->Structures.Count(); ++j) {
      const TStructure* structure = record->Structures.Get(j);
      if (const TStrucDef* def = structure ? structure->GetDef() : nullptr) AddCost(cost, def->BuildCost);
    }
  }
  TDoubleList list;
  AssetsRecToList(cost, list, true);
  const TEcoModule* eco = GameEcoModule();
  const int64_t w2 = PercentOf(eco ? eco->GetListValue(list) : 0, WealthStructurePerc);
  return PeaceClamp32(PercentOf(w1 + w2, WealthTotalPerc));
}

// The ceiling follows the money held at the time of the call: 500 asked of a faction with 400
// becomes 320.
int64_t TFaction::CapReparations(int32_t amount) {
  return std::min<int64_t>(amount, PercentOf(GetMoney(), ReparationsCapPerc));
}

int32_t TFaction::GetReparationsCost(int32_t amount, int32_t turns) const {
  if (turns <= 0) return 0;
  // A twentieth of the amount for each of the first five turns, a thirtieth
  // for the next five, a fiftieth after: in three-hundredths, 15, 10 and 6 a
  // turn, so the sum is exact before it is rounded up.
  const int64_t early = std::min(turns, 5);
  // For 12 turns the split is 5, 5 and 2, or 75 + 50 + 12 = 137 parts. An amount of 1000 gives
  // 137000 / 300, which rounds up to 457.
  const int64_t middle = std::clamp(turns - 5, 0, 5);
  const int64_t late = std::max(turns - 10, 0);
  const int64_t parts = static_cast<int64_t>(amount) * (15 * early + 10 * middle + 6 * late);
  const int64_t whole = parts / 300;
  // Integer division already rounds a negative quotient up towards zero, so adding one is needed
  // just for a positive remainder.
  const int64_t ceiling = parts % 300 > 0 ? whole + 1 : whole;
  return PeaceClamp32(ceiling);
}

// The price of first grows with the number of national regions, that of second with the attribute.
// With 12 national regions, first 10, second 20 and attribute 1, the total is 10 x 170 + 20 x 125
// = 4200, and one percent of it is 42.
int32_t TFaction::GetDemobilizationCost(int32_t first, int32_t second) {
  const int64_t national = GetNationalRegions().Count();
  // Stands for attribute values other than 0, 1 and 2, including the -1 of a faction without
  // attributes.
  int32_t k = 50;
  switch (Attribute(*this, PowerProjectionCode)) {
    case 2: k = 200; break;
    case 1: k = 125; break;
    case 0: k = 100; break;
    default: break;
  }
  const int64_t total = static_cast<int64_t>(first) * (10 * national + 50) + static_cast<int64_t>(second) * k;
  return PeaceClamp32(PercentOf(total, 1));
}

// ---- Neighbourhood ----

int32_t TFaction::CountSubUnitsNear(int32_t regionUID, int32_t kind) const {
  if (!RegionDefs || !Regions) return 0;
  TIntList near;
  RegionDefs->GetRegionsList(regionUID, near, 1, true, nullptr);
  int64_t count = 0;
  // Regions of which this faction has no record add nothing.
  for (int32_t uid : near)
    if (const TRegion* record = Regions->Fetch(uid, false)) count += record->CountSubUnitsOfKind(kind, true, true);
  return PeaceClamp32(count);
}

void TFaction::GetNationalNeighbourhood(TIntList& result) {
  result.Clear();
  // Each region once: the threat test sums the stacks of every listed
  // region, and a region met from two national regions would count twice.
  std::vector<uint8_t> seen;
  const TIntList national = GetNationalRegions();
  for (int32_t uid : national) CollectWithin(uid, 2, seen, result);
}

// Finds owners of regions near this faction's national regions, and near its holdings when asked
// to or when it has no national regions. Each owner appears once, in the order met.
void TFaction::GetNeighbourFactions(std::vector<TFaction*>& result, bool includeHoldings) {
  result.clear();
  const TIntList national = GetNationalRegions();
  // A faction of non-zero kind with fewer than 10 national regions looks one link away, any other
  // two.
  const int32_t steps = GetFactionKind() != 0 && national.Count() < 10 ? 1 : 2;
  std::vector<uint8_t> seen;
  TIntList collected;
  for (int32_t uid : national) CollectWithin(uid, steps, seen, collected);
  // With no national regions the walk above collects nothing, so the holdings are used even if not
  // asked for. A holding is a region record with a structure or a group in it.
  if ((includeHoldings || national.Count() == 0) && Regions) {
    for (int32_t i = 0; i < Regions->Count(); ++i) {
      const TRegion* record = Regions->Get(i);
      if (record && (record->Structures.Count() > 0 || !record->Groups.empty()))
        CollectWithin(record->UID, 1, seen, collected);
    }
  }
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  for (int32_t uid : collected) {
    TFaction* owner = commons->GetOwner(uid);
    // Unowned regions, the faction itself and owners tagged NON or REB are no neighbours.
    if (!owner || owner == this || IsOutlaw(*owner)) continue;
    if (std::find(result.begin(), result.end(), owner) == result.end()) result.push_back(owner);
  }
}

// ---- Contentious matters ----

void TFaction::GetContentiousMatters(TFaction* other, TDoubleList& result) {
  // Each entry pairs a matter's code with its weight, and the weights decide what
  // PickContentiousMatter puts in its bag.
  result.Clear();
  if (!other) return;
  const int32_t relation = GetRelationship(other, true);
  const bool military = HasTreatyAttribWith(other, "*Military*", true, 1);
  if (relation <= HostileRelation) result.Add(1, std::abs(relation));
  // 2 x surface + third / 2 against surface + third / 4, compared in quarters
  // so that no half is lost to a division.
  const int64_t ourQuarters = 8 * Surface(*this) + 2 * ThirdDomain(*this);
  // Surface 100 and third 20 against 200 and 50 gives 840 against 850, so the other side counts as
  // stronger.
  const int64_t theirQuarters = 4 * Surface(*other) + ThirdDomain(*other);
  // A military treaty or a relation of 50 or more rules out this fear of strength.
  if (ourQuarters < theirQuarters && !military && relation < FriendlyRelation) {
    std::vector<TFaction*> neighbours;
    GetNeighbourFactions(neighbours, false);
    // A stronger neighbour weighs 300. One further off weighs 100, and must pass a higher bar,
    // with our surface counted three times instead of twice.
    if (std::find(neighbours.begin(), neighbours.end(), other) != neighbours.end())
      result.Add(3, 300);
    else if (12 * Surface(*this) + 2 * ThirdDomain(*this) < theirQuarters)
      result.Add(2, 100);
  }
  const int32_t tariff = other->GetTariffTax();
  // Both the threshold and the doubled weight use the other faction's tariff, measured against a
  // third of our own base.
  if (tariff > GetTariffTaxBase() / 3) result.Add(2, PeaceClamp32(2 * static_cast<int64_t>(tariff)));
  const int32_t bias = peace_links::DiploRelBias(*this, *other);
  // A bias of 70 weighs 30; a neutral 100 or better adds nothing.
  if (bias < 100) result.Add(5, 100 - bias);
  const int32_t imperialism = other->GetImperialismRating();
  // Each point above 4 weighs 10, so a rating of 7 adds 30.
  if (imperialism > 4) result.Add(5, 10 * (imperialism - 4));
  TDiploObjectList& items = GameDiploObjects();
  std::vector<TDiploObject*> treaties;
  items.FetchAllDiploObjectsThisAttrib(*this, treaties, true, "*Military*");
  for (const TDiploObject* item : treaties) {
    const TFaction* partner = item->GetOtherSide(*this);
    const int32_t partnerRelation = partner ? partner->GetRelationship(other, true) : 0;
    // Our military partner need not be hostile to the other side, just cooler than 25. The
    // absolute value makes a relation of 10 weigh 60 and one of -30 weigh 80.
    if (partner && partnerRelation < PartnerFriendly) result.Add(8, std::abs(partnerRelation) + 50);
  }
  items.FetchAllDiploObjectsThisAttrib(*this, treaties, true, "*DipSupport*");
  for (const TDiploObject* item : treaties) {
    const TFaction* partner = item->GetOtherSide(*this);
    const int32_t partnerRelation = partner ? partner->GetRelationship(other, true) : 0;
    // Support treaties count from a lower point, below 0: a relation of -10 weighs 35.
    if (partner && partnerRelation < 0) result.Add(7, std::abs(partnerRelation) + 25);
  }
  const int32_t ours = Attribute(*this, GovernmentTypeCode);
  const int32_t theirs = Attribute(*other, GovernmentTypeCode);
  if ((IsGovernmentGroupA(ours) && IsGovernmentGroupB(theirs)) || (IsGovernmentGroupA(theirs) && IsGovernmentGroupB(ours)))
    result.Add(9, 100);
  // Widened before tripling, so a large score cannot overflow; exactly three times our points is
  // not yet enough.
  if (static_cast<int64_t>(diplomacy_links::FactionVictoryPoints(*other)) >
      3 * static_cast<int64_t>(diplomacy_links::FactionVictoryPoints(*this)))
    result.Add(10, 100);
}

// Draws one matter's code at random from the weighted list. 0 means there is none, which is
// distinct from the codes in use, 1 to 10.
int32_t TFaction::PickContentiousMatter(TFaction* other) {
  TDoubleList matters;
  GetContentiousMatters(other, matters);
  if (matters.Count() == 0) return 0;
  TRandomBag bag;
  for (int32_t i = 0; i < matters.Count(); ++i) bag.Add(matters.Keys().Get(i), true, matters.Values().Get(i));
  const int32_t code = bag.Pick();
  // The bag's own empty marker is turned into the same 0.
  return code == TRandomBag::Empty ? 0 : code;
}

}  // namespace tolk
