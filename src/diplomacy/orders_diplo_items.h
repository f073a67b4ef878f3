// What a faction's orders may change in its diplomatic lists: its own new proposals, its crisis agendas and its answers.
#pragma once
#include <cstdint>

namespace tolk {

class TFaction;

// Takes the diplomatic items of the host-side copy read from a faction's
// orders file into the game's faction, in place of copying its two item
// texts whole. An orders file is written by a peer, so only what that peer
// may do passes:
// - outgoing: new proposals (state 0) sent by the faction itself to another
//   faction of the game, of an option a faction may propose, with a margin
//   in 0..50; the host sets their turns and war score itself. The faction's
//   crisis plans stay the host's; only the agenda of an existing plan is
//   taken, when every step is an option of the table.
// - incoming: answers (state 4 with a margin in 0..50, or 5) to requests
//   the host delivered to the faction and that still wait (state 7); the
//   answered item must be the delivered one, field for field.
// Everything else (an item of another sender, one already accepted or in
// force, a forged request, a changed request) is refused and logged on the
// host log. Returns the number of items refused.
int32_t TakeOverOrdersDiploItems(TFaction& gameFaction, const TFaction& ordersCopy);

}  // namespace tolk
