// The online orders-status window's state: which online players' orders are in, refreshed from the account database.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace tolk {

class TGameSim;

// The window lists the factions played under online accounts: row 0 the
// local player's, rows 1 to 7 the others with a light that is on when the
// database holds that player's orders. This object holds what the window
// shows; the window manager draws it.
class TGUIMultiplayerStatus {
 public:
  static constexpr int RowCount = 8;
  static constexpr const char* LightOn = "Light ON.png";
  static constexpr const char* LightOff = "Light OFF.png";

  // Redraws the window's data from the game's factions; a game that is not
  // online switches the window's state off instead.
  void Update(TGameSim* game);
  // The move button's click: asks for a slide unless one is asked already.
  void ToggleSlide();
  // The status timer's tick: asks the database for each online opponent's
  // orders, then updates.
  void Refresh(TGameSim* game);
  // The text of a GUI data set entry this window writes (646 to 668); empty
  // for any other entry.
  std::string Entry(int32_t entry) const;

  int32_t Sliding = 0;
  int32_t Offset = 0;
  int32_t SlideStep = 0;
  bool Collapsed = false;

  // Per row: the banner image and the name of the faction's definition, and
  // for rows 1 to 7 the light image.
  std::array<std::string, RowCount> Banners;
  std::array<std::string, RowCount> Names;
  std::array<std::string, RowCount> Lights;
  // The widgets' visibility: "GUIMultiPStatus.MulitplayerText",
  // "GUIMultiPStatus.IsHost" and the seven "GUIMultiPStatus.Status2" to 8.
  bool TextVisible = false;
  bool IsHostVisible = false;
  bool StatusVisible = false;
  // "GUIMultiPStatus.BtnMove": bound to ToggleSlide, and locked once clicked.
  bool MoveBound = false;
  bool MoveLocked = false;
};

// The window as the window manager makes it: only while the online module
// is switched on, nullptr otherwise.
std::unique_ptr<TGUIMultiplayerStatus> CreateOnlineStatusWindow();

}  // namespace tolk
