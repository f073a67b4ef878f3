// The calls the order chances of a stack make into the stack rules and faction modifiers; each one not written yet is marked until it is wired.
#include "forces/order_chance_links.h"

#include "core/not_built.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"

namespace tolk::order_chance_links {

namespace {

const TOrderChanceLinkOverrides* Overrides = nullptr;

// The member pointer picks one hook of the table. The answer points into that table, so no
// function is copied, and nullptr sends the caller on to the stack's own rules.
template <typename Hook>
const Hook* StandIn(Hook TOrderChanceLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

void SetOrderChanceLinkOverrides(const TOrderChanceLinkOverrides* overrides) { Overrides = overrides; }

int32_t StackTroopQuality(const TGroup& group) {
  if (const auto* hook = StandIn(&TOrderChanceLinkOverrides::StackTroopQuality)) return (*hook)(group);
  return group.GetTroopQuality();
}

TAbiSubU* StackBestLeaderAbility(const TGroup& group, int32_t kind) {
  if (const auto* hook = StandIn(&TOrderChanceLinkOverrides::StackBestLeaderAbility)) return (*hook)(group, kind);
  return group.GetBestLeaderAbility(kind);
}

std::vector<TAbiSubU*> StackAbilities(const TGroup& group, int32_t kind) {
  if (const auto* hook = StandIn(&TOrderChanceLinkOverrides::StackAbilities)) return (*hook)(group, kind);
  std::vector<TAbiSubU*> abilities;
  group.GetAllAbilities(kind, abilities);
  return abilities;
}

int32_t ForcedMarchModifier(const TGroup& group) {
  if (const auto* hook = StandIn(&TOrderChanceLinkOverrides::ForcedMarchModifier)) return (*hook)(group);
  TFaction* faction = group.GetFaction();
  // The first sub-unit of the first unit speaks for the whole stack, whatever nations the others
  // have. If that first unit is empty the result is 0, even when later units hold sub-units.
  const TSubUnit* first = group.Count() > 0 && group.GetUnit(0)->Count() > 0 ? group.GetUnit(0)->GetSubUnit(0) : nullptr;
  if (!faction || !first) return 0;
  // Without a theater table, or with a region in no theater, the modifier is still asked, with -1
  // as the area.
  const TArea* theater = Theaters ? Theaters->GetTheaterOfRegion(group.StartSubSpace) : nullptr;
  return faction->GetOneTurnMod(first->GetNationTag(), theater ? theater->UID : -1);
}

}  // namespace tolk::order_chance_links
