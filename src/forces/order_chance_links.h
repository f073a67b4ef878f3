// The calls the order chances of a stack make into the stack rules and faction modifiers built elsewhere, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace tolk {

class TAbiSubU;
class TGroup;

namespace order_chance_links {

// Each asks the stack's own rules; the faction modifier answers as a faction
// without modifiers would, with 0.

// The rounded mean of the sub-units' average and best troop quality.
int32_t StackTroopQuality(const TGroup& group);
// The leader's best ability of a kind; nullptr when none.
TAbiSubU* StackBestLeaderAbility(const TGroup& group, int32_t kind);
// Every leader and unit ability of a kind the stack holds.
std::vector<TAbiSubU*> StackAbilities(const TGroup& group, int32_t kind);
// The faction modifier "*forcedmarchmod*" for the stack's nation and grand area.
int32_t ForcedMarchModifier(const TGroup& group);

// Stand-ins that tests put in place of the calls above, one per call.
struct TOrderChanceLinkOverrides {
  std::function<int32_t(const TGroup&)> StackTroopQuality;
  std::function<TAbiSubU*(const TGroup&, int32_t)> StackBestLeaderAbility;
  std::function<std::vector<TAbiSubU*>(const TGroup&, int32_t)> StackAbilities;
  std::function<int32_t(const TGroup&)> ForcedMarchModifier;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetOrderChanceLinkOverrides(const TOrderChanceLinkOverrides* overrides);

}  // namespace order_chance_links
}  // namespace tolk
