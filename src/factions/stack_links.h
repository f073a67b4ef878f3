// The stack rules that the faction block calls, gathered in one place until the stacks provide them.
#pragma once

namespace tolk {

class TFaction;
class TGroup;

// The stack's command points and need, worked out again.
void CalcStackCommands(TGroup& group);
// The stack's power value, worked out again.
void CalcStackPower(TGroup& group);
// True when the viewer's forces see the stack in the weather of its region.
bool StackSeenBy(const TGroup& group, TFaction* viewer);

}  // namespace tolk
