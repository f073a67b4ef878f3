// What the battle engine asks of the sounds and the window while the player watches a battle, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tolk::battle_display {

// Each plays or draws through the shell once it is written; until then it
// does nothing, as the window-less host does.
void PlayCombatSound(int32_t kind, const std::string& soundFactionTag, bool evenFaction);
void PlaySoundByIndex(int32_t index);
void PlaySound(const std::string& alias);
void PlayCloseCombat(bool alternative);
void PlayFireAmbience(int32_t elements);
void PlayNavalFire(int32_t value);
void PlayNavalArmor(int32_t value);
void PlayRifleVolley();
void RenderFrame();
void SetHostScale(bool show);
// Whether the battle report window is open; never in the window-less host.
bool IsBattleReport();

// Stand-ins that tests put in place of the calls above, one per call.
struct TBattleDisplayOverrides {
  std::function<void(int32_t, const std::string&, bool)> PlayCombatSound;
  std::function<void(int32_t)> PlaySoundByIndex;
  std::function<void(const std::string&)> PlaySound;
  std::function<void(bool)> PlayCloseCombat;
  std::function<void(int32_t)> PlayFireAmbience;
  std::function<void(int32_t)> PlayNavalFire;
  std::function<void(int32_t)> PlayNavalArmor;
  std::function<void()> PlayRifleVolley;
  std::function<void()> RenderFrame;
  std::function<void(bool)> SetHostScale;
  std::function<bool()> IsBattleReport;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetBattleDisplayOverrides(const TBattleDisplayOverrides* overrides);

}  // namespace tolk::battle_display
