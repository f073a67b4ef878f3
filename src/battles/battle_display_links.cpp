// What the battle engine asks of the sounds and the window; each call not written yet in the shell is marked until it is wired.
#include "battles/battle_display_links.h"

#include "core/not_built.h"
#include "game/game_sim_links.h"

namespace tolk::battle_display {

namespace {

const TBattleDisplayOverrides* DisplayOverrides = nullptr;

// Picks one hook of the table by member pointer. It gives null both without a table and for a hook
// left empty, so a table that fills only PlaySound replaces that call alone and the others take
// their normal path.
template <typename Hook>
const Hook* DisplayStandIn(Hook TBattleDisplayOverrides::*member) {
  if (!DisplayOverrides || !(DisplayOverrides->*member)) return nullptr;
  return &(DisplayOverrides->*member);
}

}  // namespace

void SetBattleDisplayOverrides(const TBattleDisplayOverrides* overrides) { DisplayOverrides = overrides; }

void PlayCombatSound(int32_t kind, const std::string& soundFactionTag, bool evenFaction) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlayCombatSound))
    return (*hook)(kind, soundFactionTag, evenFaction);
  TOLK_NOT_BUILT("TMediaLibrarian.PlayCombatSound");
}

void PlaySoundByIndex(int32_t index) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlaySoundByIndex)) return (*hook)(index);
  TOLK_NOT_BUILT("TMediaLibrarian.PlaySoundByIndex");
}

void PlaySound(const std::string& alias) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlaySound)) return (*hook)(alias);
  MediaPlaySound(alias);
}

void PlayCloseCombat(bool alternative) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlayCloseCombat)) return (*hook)(alternative);
  TOLK_NOT_BUILT("TMediaLibrarian.PlayCloseCombat");
}

void PlayFireAmbience(int32_t elements) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlayFireAmbience)) return (*hook)(elements);
  TOLK_NOT_BUILT("TMediaLibrarian.PlayFireAmbience");
}

void PlayNavalFire(int32_t value) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlayNavalFire)) return (*hook)(value);
  TOLK_NOT_BUILT("TMediaLibrarian.PlayNavalFire");
}

void PlayNavalArmor(int32_t value) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlayNavalArmor)) return (*hook)(value);
  TOLK_NOT_BUILT("TMediaLibrarian.PlayNavalArmor");
}

void PlayRifleVolley() {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::PlayRifleVolley)) return (*hook)();
  TOLK_NOT_BUILT("TMediaLibrarian.PlayRifleVolley");
}

void RenderFrame() {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::RenderFrame)) return (*hook)();
  TOLK_NOT_BUILT("TMain.RenderFrame");
}

void SetHostScale(bool show) {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::SetHostScale)) return (*hook)(show);
  TOLK_NOT_BUILT("TGameStatesHandler.SetHostScale");
}

bool IsBattleReport() {
  if (const auto* hook = DisplayStandIn(&TBattleDisplayOverrides::IsBattleReport)) return (*hook)();
  TOLK_NOT_BUILT("TGameStatesHandler.IsBattleReport");
  return false;
}

}  // namespace tolk::battle_display
