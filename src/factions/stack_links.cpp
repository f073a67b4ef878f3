// The stack rules that the faction block calls, until the stacks provide them.
#include "factions/stack_links.h"

#include "core/not_built.h"
#include "forces/group.h"

namespace tolk {

void CalcStackCommands(TGroup&) { TOLK_NOT_BUILT("TGroup.CalcCommands"); }

void CalcStackPower(TGroup&) { TOLK_NOT_BUILT("TGroup.CalcPower"); }

bool StackSeenBy(const TGroup& group, TFaction* viewer) { return group.IsSeenBy(viewer, -1); }

}  // namespace tolk
