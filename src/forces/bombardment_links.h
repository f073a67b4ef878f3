// The calls the passage bombardment of stacks makes into the turn messages, the display and the factions, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tolk {

class TGroup;

namespace bombardment_links {

// Message kinds of a passage bombardment.
constexpr int32_t MessageBombarding = 81;  // to the bombarding faction
constexpr int32_t MessageBombarded = 82;   // to the bombarded stack's faction
constexpr int32_t MessageEvaded = 119;     // a stack slipped past the bombarders of a region

// A turn message of the faction: its kind, two names, the region and two values.
void StackMessage(int32_t factionUID, int32_t kind, const std::string& name1, const std::string& name2,
                  int32_t regionUID, int32_t value2, int32_t value3);
// Shows a bombardment at a map point while the turn is processed: the game
// root's bombardment picture is set there and the frames of its animation
// are drawn (nothing is drawn without a window).
void ShowBombardment(int32_t x, int32_t y);
// The faction takes a stack that bombardment left empty out of the game;
// false when it could not.
bool KillDestroyedStack(TGroup& group);

// Stand-ins that tests put in place of the calls above, one per call.
struct TBombardmentLinkOverrides {
  std::function<void(int32_t, int32_t, const std::string&, const std::string&, int32_t, int32_t, int32_t)>
      StackMessage;
  std::function<void(int32_t, int32_t)> ShowBombardment;
  std::function<bool(TGroup&)> KillDestroyedStack;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
void SetBombardmentLinkOverrides(const TBombardmentLinkOverrides* overrides);

}  // namespace bombardment_links
}  // namespace tolk
