// The display service: the screen's size and the display-mode change, replaceable by tests and host mode.
#pragma once

namespace tolk::platform {

struct ScreenSize {
  int Width = 0;
  int Height = 0;
};

class DisplayService {
 public:
  virtual ~DisplayService() = default;
  // The size of the screen the program shows on.
  virtual ScreenSize CurrentScreenSize() = 0;
  // Sets the screen mode for this run (frequency -1: the display's own),
  // after testing that the display takes it. False when it was refused.
  virtual bool ChangeDisplayMode(int width, int height, int frequency) = 0;
};

// For a program without a window: a fixed screen of 1024 by 768 pixels whose
// mode never changes.
class HeadlessDisplay final : public DisplayService {
 public:
  ScreenSize CurrentScreenSize() override { return {1024, 768}; }
  bool ChangeDisplayMode(int, int, int) override { return false; }
};

// The service in use; a headless one unless another was installed.
DisplayService& Display();
// Installs a service (not owned); nullptr restores the headless default.
void SetDisplayService(DisplayService* service);

}  // namespace tolk::platform
