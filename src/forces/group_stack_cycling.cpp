// Stacks: the next and previous stack of a faction for the selection hot keys, and centring the map on the one chosen.
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_sim.h"

namespace tolk {

namespace {

// lockMode 0 passes over locked stacks, 1 over unlocked ones.
bool IsCandidate(const TGroup& stack, int32_t kind, bool skipMoving, int32_t lockMode) {
  // A lockMode other than 0 or 1 leaves locks out of the test.
  const bool locked = stack.IsLocked(true, 0);
  if (lockMode == 0 && locked) return false;
  if (lockMode == 1 && !locked) return false;
  // A stack with any WaitMode set is passed over, whatever the other arguments say.
  if (stack.WaitMode != 0) return false;
  if (skipMoving && stack.IsMoving()) return false;
  return stack.GetKind() == kind;
}

// The stack's place in its faction's list; 0 when it is not listed.
int32_t PlaceInFaction(const TFaction& faction, const TGroup* stack) {
  for (int32_t i = 0; i < faction.GroupCount(); ++i)
    if (faction.GetGroup(i) == stack) return i;
  // For an unlisted stack the search therefore runs as if it stood first.
  return 0;
}

TGroup* CentreOn(TGroup* stack) {
  // Without a running game the stack is still returned; only the jump is left out.
  if (TGameSim* game = GameSim()) {
    game->JumpX = stack->StartX;
    game->JumpY = stack->StartY;
  }
  return stack;
}

}  // namespace

// Looks from the stack's own place to the end of the list, then from the start up to that place:
// from place 2 of 5 the order is 3, 4, 0, 1. If none fits, the stack itself is centred and
// returned, so the result is not null.
TGroup* TGroup::GetNextStack(int32_t kind, bool skipMoving, bool skipLocked, int32_t lockMode) const {
  TGroup* self = const_cast<TGroup*>(this);
  const TFaction* faction = GetFaction();
  if (!faction) return CentreOn(self);
  const int32_t here = PlaceInFaction(*faction, this);
  for (int32_t i = here + 1; i < faction->GroupCount(); ++i) {
    TGroup* candidate = faction->GetGroup(i);
    if (IsCandidate(*candidate, kind, skipMoving, lockMode)) return CentreOn(candidate);
  }
  for (int32_t i = 0; i < here; ++i) {
    TGroup* candidate = faction->GetGroup(i);
    if (!IsCandidate(*candidate, kind, skipMoving, lockMode)) continue;
    if (skipLocked && candidate->IsLocked(true, 0)) continue;
    return CentreOn(candidate);
  }
  return CentreOn(self);
}

// The mirror of GetNextStack: from place 2 of 5 the order is 1, 0, 4, 3.
TGroup* TGroup::GetPrevStack(int32_t kind, bool skipMoving, bool skipLocked, int32_t lockMode) const {
  TGroup* self = const_cast<TGroup*>(this);
  const TFaction* faction = GetFaction();
  if (!faction) return CentreOn(self);
  const int32_t here = PlaceInFaction(*faction, this);
  for (int32_t i = here - 1; i >= 0; --i) {
    TGroup* candidate = faction->GetGroup(i);
    if (!IsCandidate(*candidate, kind, skipMoving, lockMode)) continue;
    if (skipLocked && candidate->IsLocked(true, 0)) continue;
    return CentreOn(candidate);
  }
  for (int32_t i = faction->GroupCount() - 1; i > here; --i) {
    TGroup* candidate = faction->GetGroup(i);
    if (IsCandidate(*candidate, kind, skipMoving, lockMode)) return CentreOn(candidate);
  }
  return CentreOn(self);
}

}  // namespace tolk
