// Stack transport links and landing states: who carries whom, where a carried stack is loaded and set down, how a land stack came ashore, and a fleet's port and move-type queries.
#include "core/log.h"
#include "definitions/terrains.h"
#include "forces/detection_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Crossing terrains whose crossing counts as a difficult arrival.
bool IsHardCrossing(int32_t terrainUID) {
  return terrainUID == 17 || terrainUID == 18 || terrainUID == 24 || terrainUID == 25;
}

}  // namespace

// Works out the state from the link and the two kinds: of two linked stacks, the one with the
// lower kind is the cargo and the other the carrier. The link is looked at first, so a linked
// stack never reports lsMoving, even when its start and end differ.
int32_t TGroup::GetLinkState() {
  if (LinkGroupUID > 0) {
    TGroup* other = movement_links::GroupLinkGroup(*this);
    if (!other) return lsLinkLost;
    const int32_t mine = GetKind(), theirs = other->GetKind();
    if (mine < theirs) return CanEnterRegion(EndSubSpace, false) ? lsCarriedFree : lsTransported;
    // Runs the same test as the line above, but on the cargo and its end region, so two stacks
    // linked to each other report matching states.
    if (mine > theirs) return other->CanEnterRegion(other->EndSubSpace, false) ? lsCarrierFreeCargo : lsCarrierBoundCargo;
    return lsIdle;
  }
  return StartSubSpace != EndSubSpace ? lsMoving : lsIdle;
}

bool TGroup::IsCarrierWithFreeCargo() { return GetLinkState() == lsCarrierFreeCargo; }
bool TGroup::IsCarrierWithBoundCargo() { return GetLinkState() == lsCarrierBoundCargo; }
bool TGroup::IsCarriedFree() { return GetLinkState() == lsCarriedFree; }
bool TGroup::IsTransported() { return GetLinkState() == lsTransported; }

bool TGroup::IsTransportedEnRoute() {
  if (GetLinkState() != lsTransported) return false;
  // Still on the way as long as the next step is not the end region.
  return GetNextSubSpaceUID() != EndSubSpace;
}

int32_t TGroup::GetRgnToBeLoaded(bool report) {
  // A carried stack is loaded where its carrier now stands, not where the cargo stands. In any
  // other state the answer is -1, logged only on request.
  if (GetLinkState() == lsTransported)
    if (TGroup* carrier = movement_links::GroupLinkGroup(*this)) return carrier->StartSubSpace;
  if (report)
    WriteLog({"TGroup.GetRgnToBeLoaded", "Should only be called for a group being loaded, or planned to be loaded"},
             LogError);
  return -1;
}

// Works only in the lsCarriedFree state, where the stack can enter its end region; otherwise it
// gives -1.
int32_t TGroup::GetRgnToBeUnloaded(bool report) {
  if (GetLinkState() != lsCarriedFree) {
    if (report)
      WriteLog({"TGroup.GetRgnToBeUnloaded", UID, Name, "Should only be called for a group being unloaded"}, LogError);
    return -1;
  }
  if (Path.Count() > 1) {
    // Entry 0 should be the region the stack stands in and entry 1 the one it is set down in: a
    // path of 12, 15 gives 15. A wrong entry 0 is only logged, and entry 1 is still returned.
    if (Path.Get(0) != StartSubSpace)
      WriteLog({"TGroup.GetRgnToBeUnloaded", UID, Name, "The path is not complete, first entry is not the origin region",
                Path.Get(0)},
               LogError);
    return Path.Get(1);
  }
  // A path with fewer than two entries names no region to unload in; this is logged whatever
  // report says.
  WriteLog({"TGroup.GetRgnToBeUnloaded", UID, Name, "The path is not complete, # of entries:", Path.Count()});
  return -1;
}

// The order of the tests matters, as the first that fits decides. Firm control without a siege is
// settled first, so it gives ldArrival even over a hard crossing or from a region the stack cannot
// enter.
int32_t TGroup::GetLandingState() {
  // A negative PrevSubSpace means there is no region to have come from, so there is no landing to
  // judge.
  if (PrevSubSpace < 0 || GetKind() != LandKind || !RegionDefs) return ldNone;
  // Ground the stack's side holds firmly, and no siege there: an ordinary arrival.
  TFaction* faction = GetFaction();
  const TRegion* record = pStartRegion();
  // A missing region record counts as no siege.
  if (faction && detection_links::RegionAlliedControl(*faction, StartSubSpace) >= ctlNoBeachHead &&
      !(record && record->IsBesieged()))
    return ldArrival;
  // Coming from a region the stack could not enter by itself marks a landing.
  if (!CanEnterRegion(PrevSubSpace, false)) return ldLanding;
  // Covers open water that passed the test above: under the soRiverMove order, arriving from it is
  // a landing too.
  if (RegionDefs->IsOpenWater(PrevSubSpace, movement_links::RegionWeather(PrevSubSpace)) && HasOrder(soRiverMove))
    return ldLanding;
  const TTerrainDef* crossing = RegionDefs->GetCrossing(PrevSubSpace, StartSubSpace);
  if (!crossing) return ldArrival;
  return IsHardCrossing(crossing->UID) ? ldCrossing : ldArrival;
}

bool TGroup::IsInPort() const {
  return GetKind() == NavalKind && movement_links::FactionHasDockableHarbor(FactionUID, StartSubSpace);
}

namespace {

// The faction's record of the region the stack stands in; nullptr when it has none.
const TRegion* RecordOfStackRegion(const TGroup& group, TFaction* faction) {
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  return records ? records->Fetch(group.StartSubSpace, false) : nullptr;
}

}  // namespace

// Gives false when the faction is null or has no record of the region, just as IsConvoyBox does.
bool TGroup::IsBlockadeBox(TFaction* faction) const {
  const TRegion* record = RecordOfStackRegion(*this, faction);
  return record && record->IsBlockadeBox();
}

bool TGroup::IsConvoyBox(TFaction* faction) const {
  const TRegion* record = RecordOfStackRegion(*this, faction);
  return record && record->IsConvoyBox();
}

namespace {

// Whether any naval unit without a leader of the stack has one of the move types.
bool AnyNavalOfType(const TGroup& group, int32_t a, int32_t b) {
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit* unit = group.GetUnit(i);
    // Empty units, units of other kinds and units with a leader are passed over, so a move type
    // held only by a led unit does not show in the queries below.
    if (unit->Count() == 0 || unit->GetKind() != NavalKind || unit->HasLeader()) continue;
    const int32_t type = unit->GetMoveType();
    if (type == a || type == b) return true;
  }
  return false;
}

}  // namespace

// Also true for a stack without naval units, since nothing is found.
bool TGroup::HasNoMoveType8Or10() const { return !AnyNavalOfType(*this, mtShallow, mtCoastalWater); }
// A single type is asked for by passing it twice.
bool TGroup::HasMoveType7() const { return AnyNavalOfType(*this, mtOcean, mtOcean); }
bool TGroup::HasNoMoveType7() const { return !HasMoveType7(); }
bool TGroup::HasMoveType8() const { return AnyNavalOfType(*this, mtShallow, mtShallow); }
// False only when the stack has both an mtOcean unit and an mtShallow or mtCoastalWater one.
bool TGroup::HasNoMoveType8Or10OrNoMoveType7() const { return HasNoMoveType8Or10() || HasNoMoveType7(); }

}  // namespace tolk
