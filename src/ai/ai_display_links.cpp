// What the computer opponent asks of the window; the shell's frame is marked until it is wired.
#include "ai/ai_display_links.h"

#include "core/not_built.h"
#include "game/game_sim.h"

namespace tolk::ai_display {

namespace {
const TAIDisplayOverrides* DisplayOverrides = nullptr;
}

void SetAIDisplayOverrides(const TAIDisplayOverrides* overrides) { DisplayOverrides = overrides; }

void RenderFrame() {
  if (DisplayOverrides && DisplayOverrides->RenderFrame) return DisplayOverrides->RenderFrame();
  // The window-less host has no window to draw.
  if (!BackgroundHosting) TOLK_NOT_BUILT("TMain.RenderFrame");
}

}  // namespace tolk::ai_display
