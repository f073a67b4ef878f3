// The map editor's keys: moving a region's display point, doodad or dynamic graphic under the mouse, and its sprite facing, written back to the region's file.
#include "game/map_editor_keys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/file_parser.h"
#include "core/not_built.h"
#include "core/rounding.h"
#include "definitions/doodads.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Map units per key press: display points and doodads, dynamic graphics.
constexpr int32_t CoordinateStep = 5;
constexpr int32_t DynGxStep = 1;

// The definition of the region under the mouse; nullptr when there is none.
TRegionDef* HoveredRegionDef(const TGameSim& game) {
  if (game.HoverRegion < 0 || !RegionDefs || game.HoverRegion >= RegionDefs->Count()) return nullptr;
  return RegionDefs->Get(game.HoverRegion);
}

// The stacks' counters are placed on the map from the region's display
// points; the presentation refreshes them.
void RefreshStackCounter(TGroup& /*group*/) { TOLK_NOT_BUILT("TGameSim.GroupAutoUpdate"); }

}  // namespace

int32_t MapEditorMoveCode(int32_t key) {
  if (key >= ekNumpad1 && key <= ekNumpad9) return key;
  // Each arrow moves the point its own way: adding a fixed offset to the
  // arrow codes would give left and right no move at all, and send down to
  // the left.
  switch (key) {
    case ekLeft:
      return ekNumpad4;
    case ekUp:
      return ekNumpad8;
    case ekRight:
      return ekNumpad6;
    case ekDown:
      return ekNumpad2;
    default:
      return -1;
  }
}

bool MapEditorMove(int32_t code, int32_t step, int32_t& dx, int32_t& dy) {
  dx = 0;
  dy = 0;
  switch (code) {
    case ekNumpad2:
      dy = step;
      return true;
    case ekNumpad8:
      dy = -step;
      return true;
    case ekNumpad4:
      dx = -step;
      return true;
    case ekNumpad6:
      dx = step;
      return true;
    default:
      return false;
  }
}

int32_t MapToFileCoordinate(int32_t v) {
  // A coefficient of 0 reads every coordinate as 0; the value stays as it is.
  if (sysMapCoordinatesCoeff == 0) return v;
  const double fileValue = static_cast<double>(v) * 100.0 / sysMapCoordinatesCoeff;
  if (fileValue >= INT32_MAX) return INT32_MAX;
  if (fileValue <= INT32_MIN) return INT32_MIN;
  return RoundHalfEven(fileValue);
}

bool HandleMapEditorKey(TGameSim& game, const TMapEditModes& modes, int32_t key) {
  if (modes.Sprite && key >= ekNumpad0 && key <= ekNumpad3) {
    game.SetSpriteFacing(key - ekNumpad0);
    return true;
  }
  const int32_t code = MapEditorMoveCode(key);
  if (code < 0) return false;
  if (modes.RegionCoo) {
    game.NudgeRegionCoo(modes.Index, code);
  } else if (modes.Doodad) {
    game.NudgeDoodad(modes.Index, code);
  } else if (modes.DynGx) {
    game.NudgeDynGx(modes.Index, code);
  } else {
    return false;
  }
  return true;
}

void TGameSim::NudgeRegionCoo(int32_t index, int32_t keyCode) {
  TRegionDef* def = HoveredRegionDef(*this);
  if (!def || index < 0 || index >= def->DisplayCoos.Count()) return;
  TCoo& point = def->DisplayCoos.Get(index);
  int32_t dx = 0, dy = 0;
  MapEditorMove(keyCode, CoordinateStep, dx, dy);
  point.X += dx;
  point.Y += dy;
  if (RegionCmns) {
    if (TRegionCmn* common = RegionCmns->Get(HoverRegion); common && common->Groups) {
      for (int32_t i = 0; i < common->Groups->Count(); ++i)
        if (TGroup* group = common->Groups->Get(i)) RefreshStackCounter(*group);
    }
  }
  RegionDefs->EditRegionCoo(HoverRegion, index, MapToFileCoordinate(point.X), MapToFileCoordinate(point.Y));
}

void TGameSim::NudgeDoodad(int32_t index, int32_t keyCode) {
  TRegionDef* def = HoveredRegionDef(*this);
  if (!def || index < 0) return;
  TDoodad* doodad = def->Doodads.Get(index);
  if (!doodad) return;
  int32_t dx = 0, dy = 0;
  MapEditorMove(keyCode, CoordinateStep, dx, dy);
  doodad->X += dx;
  doodad->Y += dy;
  std::string exactPath;
  const std::string file = RegionDefs->FindRegionFile(HoverRegion, exactPath);
  if (file.empty()) {
    platform::Dialogs().ShowMessage("File " + exactPath + " does not exist, can't edit doodad.");
    return;
  }
  // In file scale, as the display points: the file is read scaled, and a
  // position written in map units would move the doodad at every load
  // under any other coefficient than 100.
  TFileParser::WriteValue(file, "Doodad" + std::to_string(index), false,
                          std::to_string(doodad->DefUID) + "|" + std::to_string(MapToFileCoordinate(doodad->X)) + "|" +
                              std::to_string(MapToFileCoordinate(doodad->Y)));
}

void TGameSim::NudgeDynGx(int32_t index, int32_t keyCode) {
  if (HoverRegion < 0 || index < 0 || !RegionCmns) return;
  TRegionCmn* common = RegionCmns->Get(HoverRegion);
  if (!common) return;
  const int32_t count = static_cast<int32_t>(std::min(common->DynX.size(), common->DynY.size()));
  if (index >= count) {
    EditorStatusText = "Only " + std::to_string(count) + " Dyn Gx exists in region " + std::to_string(HoverRegion) +
                       " , so you can't edit index " + std::to_string(index);
    return;
  }
  int32_t dx = 0, dy = 0;
  MapEditorMove(keyCode, DynGxStep, dx, dy);
  int32_t& x = common->DynX[static_cast<size_t>(index)];
  int32_t& y = common->DynY[static_cast<size_t>(index)];
  x += dx;
  y += dy;
  EditorStatusText = "DynGx Idx " + std::to_string(index) + " x: " + std::to_string(x) + "y: " + std::to_string(y);
}

void TGameSim::SetSpriteFacing(int32_t facing) {
  TRegionDef* def = HoveredRegionDef(*this);
  if (!def) return;
  def->SprFacing = facing;
  std::string exactPath;
  const std::string file = RegionDefs->FindRegionFile(HoverRegion, exactPath);
  // Only the file under the region's exact name is written.
  if (!file.empty() && file == exactPath) TFileParser::WriteValue(file, "SprFacing", false, std::to_string(facing));
}

}  // namespace tolk
