// Draw-list helpers: layer classes, the command tags of draw-list texts, point arrays and points along a segment.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/trigonometry.h"

namespace tolk {

class TListCoo;

// Layers below this one belong to the map (they scroll and zoom); layers from
// it up belong to the interface.
constexpr int32_t FirstInterfaceLayer = 88;
bool IsMapLayer(int32_t layer);

// A draw-list text that begins with '&' is a command, named by its tag.
bool IsDrawCommand(std::string_view s);
bool IsTextCommand(std::string_view s);         // holds "&Text&"
bool IsMapViewCommand(std::string_view s);      // holds "&CmdMapView&"
bool IsTextureCommand(std::string_view s);      // holds "&Texture&"
bool IsRectangleCommand(std::string_view s);    // holds "&Rectangle&"
bool IsSlavesBatchCommand(std::string_view s);  // holds "&SlavesBatch&"
bool IsCooListCommand(std::string_view s);      // holds "&CooList&"
bool IsSegmentListCommand(std::string_view s);  // holds "&SegmentList&"

// "&CmdMapView&|x1|y1|x2|y2": the map bounds sent to the renderer.
std::string MakeMapViewCommand(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Fields 2 to 5 at '|' (word mode), 0 for one missing or not an integer.
void ReadMapViewCommand(std::string_view s, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

// One point per coordinate of the list: (dx + x, dy + y), then, when zoom is
// not 100, each component x zoom div 100; then, when inset is not 0, moved
// inset pixels toward (cx, cy), judged by the coordinate as listed. Results
// beyond the 32-bit range stop at its ends.
void CooListToPoints(const TListCoo& coo, int32_t dx, int32_t dy, int32_t cx, int32_t cy, int32_t inset,
                     int32_t zoom, std::vector<TPoint>& points);
// The point num/den of the way from (x1, y1) to (x2, y2), measured along y
// (along x for a horizontal segment). A den of 0 gives the start point.
void PointOnSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t num, int32_t den, int32_t& x,
                    int32_t& y);

}  // namespace tolk
