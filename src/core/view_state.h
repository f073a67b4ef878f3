// The view state of the map: zoom, scroll, frame figures, what lies under the mouse, and the view-rectangle tests.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

// A rectangle of map coordinates; Right and Bottom are the far edges.
struct TViewRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TViewRect&) const = default;
};

// The one record of view state that the renderer owns and the data parser,
// the game root, the main window, the weather and the particles read. Map
// coordinates are those of the map picture at 100 % zoom: a map point (x, y)
// is drawn at ((x + ScrollX) x Zoom / 100, (y + ScrollY) x Zoom / 100).
//
// Every view computation treats a Zoom below 1 as 1, so that a zoom that was
// never set cannot divide by zero; results beyond the 32-bit range are clamped.
class TRenderInfos {
 public:
  TRenderInfos() = default;
  // The renderer's drawing area in pixels.
  TRenderInfos(int32_t screenWidth, int32_t screenHeight) : ScreenWidth(screenWidth), ScreenHeight(screenHeight) {}

  bool MapActive = false;   // scrolling applies only while set
  int32_t ScrollSpeed = 0;  // the current scroll step in screen pixels; 0 between scrolls
  bool WheelZooms = false;  // when clear, a wheel turn is only recorded in WheelDelta
  int32_t WheelDelta = 0;
  int32_t ScreenWidth = 0;
  int32_t ScreenHeight = 0;
  bool CtrlDown = false;
  bool ShiftDown = false;
  bool AltDown = false;
  int32_t CentreX = 0;  // the map point at the centre of the screen, recomputed each frame
  int32_t CentreY = 0;
  int32_t Zoom = 100;  // percent
  int32_t ScrollX = -1000;
  int32_t ScrollY = -1000;
  int32_t FrameCount = 0;
  int32_t RenderMs = 0;  // the last frame's drawing time
  int32_t CurrentFps = 0;
  int64_t TargetFps = 25;
  uint16_t LastKey = 0;    // key code of the last key event
  uint16_t LastShift = 0;  // the modifier keys of that event, as a set of bits
  std::string HoverImage;  // image name of the draw-list item under the mouse
  int32_t HoverUID = -1;   // -1 when nothing is under the mouse
  int32_t HoverSubIndex = -1;
  int32_t MouseX = 0;
  int32_t MouseY = 0;
  int32_t ActivityX = 0;  // the cursor position read at the last frame tick
  int32_t ActivityY = 0;
  uint64_t LastActivityTick = 0;  // milliseconds
  bool Scrolled = false;  // the view moved during the frame
  bool Zoomed = false;    // the view zoomed during the frame

  // The visible map rectangle.
  TViewRect GetViewRect() const;
  // True when the rectangle has no common area with the view; an empty
  // rectangle (Right <= Left or Bottom <= Top) and one that only touches the
  // view along an edge are outside.
  bool IsRectOutside(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // True when the point lies beyond an edge of the view; the edges are inside.
  bool IsPointOutside(int32_t x, int32_t y) const;
  // The next scroll distance in map coordinates. Without hold the speed
  // first grows by the ScrollIncrease setting, to at least minStep; with
  // hold it stays.
  int32_t NextScrollStep(int32_t minStep, bool hold);
  // The start of every frame: the per-frame flags cleared, the wheel turn
  // forgotten and nothing under the mouse.
  void Reset();
};

}  // namespace tolk
