// What the computer opponent asks of the window while it works: one frame drawn so that the progress shows.
#pragma once
#include <functional>

namespace tolk::ai_display {

// Draws one frame of the main window; nothing in the window-less host.
void RenderFrame();

// Stand-ins that tests put in place of the calls above, one per call.
struct TAIDisplayOverrides {
  std::function<void()> RenderFrame;
};

// Puts the stand-ins in place until the next call; nullptr takes them away. The table must outlive its use.
void SetAIDisplayOverrides(const TAIDisplayOverrides* overrides);

}  // namespace tolk::ai_display
