// The map editor's keys: the arrow and keypad codes, the console's edit modes and the key handler that moves the edited item.
#pragma once
#include <cstdint>

namespace tolk {

class TGameSim;

// The key codes the editor reads (the system's virtual-key numbers, which
// the shell hands over as they are).
enum TEditorKey : int32_t {
  ekLeft = 37,
  ekUp = 38,
  ekRight = 39,
  ekDown = 40,
  ekNumpad0 = 96,
  ekNumpad1 = 97,
  ekNumpad2 = 98,
  ekNumpad3 = 99,
  ekNumpad4 = 100,
  ekNumpad5 = 101,
  ekNumpad6 = 102,
  ekNumpad7 = 103,
  ekNumpad8 = 104,
  ekNumpad9 = 105,
};

// The debug console's edit modes and the index of the item being edited
// (-1: none), as the console's commands set them.
struct TMapEditModes {
  bool RegionCoo = false;
  bool Doodad = false;
  bool DynGx = false;
  bool Sprite = false;
  int32_t Index = -1;
};

// The code the edit modes receive for a key: keypad 1 to 9 as they are, an
// arrow key as the keypad key that points its way (left 4, up 8, right 6,
// down 2); -1 for any other key.
int32_t MapEditorMoveCode(int32_t key);
// The move of a code by step map units (2 down, 8 up, 4 left, 6 right:
// y grows downwards); false, with no move, for any other code.
bool MapEditorMove(int32_t code, int32_t step, int32_t& dx, int32_t& dy);
// The hot-key handler's part for the editor: hands the key to the active
// mode (region coordinates, else doodads, else dynamic graphics; in the
// sprite mode keypad 0 to 3 set the facing). True when a mode took it.
bool HandleMapEditorKey(TGameSim& game, const TMapEditModes& modes, int32_t key);

// A coordinate in map units as a region file holds it: v x 100 /
// sysMapCoordinatesCoeff, rounded half to even (the reverse of the reading).
int32_t MapToFileCoordinate(int32_t v);

}  // namespace tolk
