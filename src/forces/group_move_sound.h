// The sound a marching stack makes: picked from what it is made of and how it travels.
#pragma once
#include <string>

namespace tolk {

class TGroup;

// The name of the sound of the stack's move ("$sndMoveInf", "$sndRailLot" ...).
std::string MoveSoundName(const TGroup& group);

}  // namespace tolk
