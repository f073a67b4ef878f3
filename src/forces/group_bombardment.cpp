// Stacks: naval bombardment readiness, the bombarders of a passage between two regions, and the exchange of fire with them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/abilities.h"
#include "forces/bombardment_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Open water of these terrain types lets an offensive fleet be fired at
// where it stands, not only while passing between two regions.
constexpr int32_t SeaTerrainType = 3;
constexpr int32_t OceanTerrainType = 4;
// The leader ability that shields a stack from bombardment: its Param7 is
// the share of the hits that still land.
constexpr int32_t BombardShieldAbility = 20;
constexpr int32_t BombardShieldParam = 7;
constexpr int32_t RegionStacksChanged = 16;
// Applied to the counter-fire weights below: shots of 255 and 400 hits both enter the bag with
// weight 255, so equally likely targets result.
constexpr int32_t BagWeightCap = 255;

// A missing table or an unknown region counts as having no block.
bool HasStraitBlock(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def && def->StraitBlock != 0;
}

// The faction's own record of a region; nullptr when it has none.
TRegion* FactionRecord(int32_t factionUID, int32_t regionUID) {
  TFaction* faction = map_links::FactionByUID(factionUID, false);
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  return records ? records->Fetch(regionUID, false) : nullptr;
}

// Prefers the name the faction's own record gives, then the name in the region definition, and
// ends with an empty string when neither exists.
std::string RegionDisplayName(int32_t factionUID, int32_t regionUID) {
  if (const TRegion* record = FactionRecord(factionUID, regionUID)) return record->GetDisplayName(false);
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

// The name the bombarded side reads: a stack firing from a region with a
// fort of its faction is known by the fort.
std::string BombarderName(const TGroup& bombarder) {
  const TRegion* record = FactionRecord(bombarder.FactionUID, bombarder.StartSubSpace);
  const TStructure* fort = record ? record->GetFort() : nullptr;
  return fort ? fort->Name : bombarder.GetName();
}

void RegionCentre(int32_t regionUID, int32_t& x, int32_t& y) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  x = def ? def->CenterX : 0;
  y = def ? def->CenterY : 0;
}

// One bombarder as the exchange remembers it: what it dealt, for the
// counter-fire and the messages, kept by value so that a bombarder freed
// later is never read again.
struct Shot {
  TGroup* Stack = nullptr;
  int32_t Hits = 0;
};

}  // namespace

// Kind, the done flag, port, entry to the stack's own region and range must all pass; the first
// failure answers.
bool TGroup::CanNavalBombard() {
  if (GetKind() != NavalKind || BombardDone) return false;
  if (IsInPort()) return false;
  if (!CanEnterRegion(StartSubSpace, false)) return false;
  return GetMaxRange() >= bmbRange;
}

// Appends to list without clearing it, and the result tells only whether this call added
// something.
bool TGroup::GetPassageBombarders(int32_t fromUID, int32_t toUID, std::vector<TGroup*>& list) const {
  // -1 stands for no previous region, so the stack is treated as standing in toUID and must pass
  // the stricter test for that below.
  if (fromUID == -1) fromUID = toUID;
  // With the rule on, a block at either end is enough; the passage is refused only when both ends
  // lack one.
  if (rulStraitBlockOn && !HasStraitBlock(fromUID) && !HasStraitBlock(toUID)) return false;
  if (fromUID == toUID) {
    const int32_t terrainType = GetRegionTerrainType();
    if (Posture != psOffensive || (terrainType != SeaTerrainType && terrainType != OceanTerrainType)) return false;
  }
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!RegionDefs || !commons) return false;
  TIntList common;
  RegionDefs->GetCommonRegion(fromUID, toUID, common);
  // Weather is read once, at this stack's own region, and serves the sighting test of every
  // candidate.
  const int32_t weather = movement_links::RegionWeather(StartSubSpace);
  bool added = false;
  for (int32_t i = 0; i < common.Count(); ++i) {
    const TRegionCmn* region = commons->Get(common.Get(i));
    if (!region || region->BlockState != 0 || !region->Groups) continue;
    for (int32_t k = region->Groups->Count() - 1; k >= 0; --k) {
      TGroup* other = region->Groups->Get(k);
      if (!other || other == this) continue;
      TFaction* faction = map_links::FactionByUID(other->FactionUID, false);
      // Hostility and sight are both judged from the bombarder's side: its faction must count this
      // stack's faction as an enemy and must see this stack.
      if (!faction || !map_links::FactionIsEnemyOfUID(*faction, FactionUID)) continue;
      if (!IsSeenBy(faction, weather)) continue;
      // Being able to bombard is not enough: the stack also needs the bombard order or a place in
      // its own fort.
      if (!other->CanBombard() || !(other->HasOrder(soBombard) || other->IsInOwnFort())) continue;
      list.push_back(other);
      added = true;
    }
  }
  return added;
}

bool TGroup::HasPassageBombarders(int32_t fromUID, int32_t toUID) const {
  std::vector<TGroup*> scratch;
  return GetPassageBombarders(fromUID, toUID, scratch);
}

// Returns true only when this stack is destroyed. False covers no passage, no bombarders, full
// evasion and survival alike, so callers can't read it as "nothing happened".
bool TGroup::CheckPassageBombardment(bool forced) {
  if (!forced && PrevSubSpace < 0) return false;
  if (GetKind() != NavalKind && !HasOrder(soRiverMove)) return false;
  std::vector<TGroup*> bombarders;
  if (!GetPassageBombarders(PrevSubSpace, StartSubSpace, bombarders)) return false;
  TRandomPntBag<TGroup> bag;
  // Each bombarder enters the bag with its unit count as its weight.
  for (TGroup* bombarder : bombarders) bag.Add(bombarder, false, bombarder->Count());
  const std::string name = GetName();
  const int32_t region = StartSubSpace;
  std::set<int32_t> tested, evaded;
  std::vector<Shot> shots;
  int32_t hitsTaken = 0;
  while (bag.Count() > 0) {
    TGroup* bombarder = bag.Pick(true, true);
    if (!bombarder) break;
    const int32_t from = bombarder->StartSubSpace;
    // Evasion is rolled once per source region, at its first bombarder drawn; the later ones from
    // there share that result.
    if (tested.insert(from).second) {
      const int32_t roll = Dice(100);
      // The threshold is an integer division: evasion value 4 gives 25, so a roll of 26 or more
      // evades, while a value of 1 or less gives 100 and a roll up to 100 never does.
      if (roll > 100 / std::max(1, GetEvasionValue())) {
        evaded.insert(from);
        const std::string where = RegionDisplayName(FactionUID, from);
        bombardment_links::StackMessage(FactionUID, bombardment_links::MessageEvaded, name, where, from, 0, 0);
        bombardment_links::StackMessage(bombarder->FactionUID, bombardment_links::MessageEvaded, name, where, from, 0,
                                        0);
      }
    }
    if (evaded.count(from) > 0) continue;
    int32_t hits = bombarder->GetDamageCapabilityAtRange(bmbRange, 2, true, true, true);
    const TAbiSubU* shield = GetBestLeaderAbility(BombardShieldAbility);
    // A parameter of 40 turns 25 hits into 10. A parameter of 0 or less leaves the hits whole
    // instead of blocking them.
    if (shield && shield->Def && shield->Def->Params[BombardShieldParam] > 0)
      hits = static_cast<int32_t>(
          std::nearbyint(static_cast<double>(shield->Def->Params[BombardShieldParam]) * hits / 100.0));
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    RegionCentre(from, ax, ay);
    RegionCentre(region, bx, by);
    bombardment_links::ShowBombardment((ax + bx) / 2, (ay + by) / 2);
    // The hits are stored after the shield's cut, so both the signer and the counter-fire weights
    // follow the reduced figure.
    shots.push_back({bombarder, hits});
    TDamageOrder order;
    InitDamageOrder(order);
    order.Hits = hits;
    order.Bombardment = true;
    const bool destroyed = MakeDamage(order);
    hitsTaken += order.HitsTaken;
    // Destruction ends the exchange at once: the bombarders still in the bag don't fire, and
    // neither counter-fire nor the closing messages follow.
    if (destroyed) return true;
  }
  if (shots.empty()) return false;
  // The strongest bombarder signs the messages; its name is taken now,
  // before the counter-fire may free it.
  const Shot* strongest = &shots.front();
  // The strict comparison keeps the earliest shot when hits are equal.
  for (const Shot& shot : shots)
    if (shot.Hits > strongest->Hits) strongest = &shot;
  const std::string signer = BombarderName(*strongest->Stack);
  const int32_t signerFaction = strongest->Stack->FactionUID;
  int32_t hitsDealt = 0;
  // A stack on a river move takes fire but returns none, so its messages report 0 hits dealt.
  if (!HasOrder(soRiverMove)) {
    const int32_t fire = GetDamageCapabilityAtRange(bmbRange, 0, true, true, true);
    TRandomPntBag<TGroup> targets;
    for (const Shot& shot : shots) targets.Add(shot.Stack, false, std::min(BagWeightCap, shot.Hits));
    // The whole counter-fire falls on one drawn bombarder, not spread over those that fired.
    if (TGroup* target = targets.Pick()) {
      TDamageOrder order;
      InitDamageOrder(order);
      order.Hits = fire;
      order.Bombardment = true;
      // Read before the damage, because the target may be gone when its region has to be updated.
      const int32_t targetRegion = target->StartSubSpace;
      const bool destroyed = target->MakeDamage(order);
      hitsDealt = order.HitsTaken;
      if (destroyed && bombardment_links::KillDestroyedStack(*target))
        if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->Update(targetRegion, RegionStacksChanged);
    }
  }
  bombardment_links::StackMessage(signerFaction, bombardment_links::MessageBombarding, signer, name, region, hitsDealt,
                                  hitsTaken);
  bombardment_links::StackMessage(FactionUID, bombardment_links::MessageBombarded, signer, name, region, hitsDealt,
                                  hitsTaken);
  return false;
}

bool TGroup::ExchangeFire(bool forced) { return CheckPassageBombardment(forced); }

}  // namespace tolk
