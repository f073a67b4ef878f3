// The display service: the screen's size and the display-mode change, replaceable by tests and host mode.
#include "platform/display.h"

namespace tolk::platform {

namespace {
HeadlessDisplay& DefaultDisplay() {
  static HeadlessDisplay display;
  return display;
}
DisplayService* Installed = nullptr;
}  // namespace

DisplayService& Display() { return Installed ? *Installed : DefaultDisplay(); }

void SetDisplayService(DisplayService* service) { Installed = service; }

}  // namespace tolk::platform
