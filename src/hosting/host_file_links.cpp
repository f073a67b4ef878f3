// What the game folders and turn files ask of the root game object and of turn steps built elsewhere; each one not written yet is marked until it is wired.
#include "hosting/host_file_links.h"

#include <chrono>
#include <thread>

#include "core/not_built.h"
#include "forces/supply_links.h"

namespace tolk::host_links {

namespace {

const THostFileLinkOverrides* Overrides = nullptr;

template <typename Hook>
const Hook* StandIn(Hook THostFileLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

void SetHostFileLinkOverrides(const THostFileLinkOverrides* overrides) { Overrides = overrides; }

int32_t GameDataType() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameDataType)) return (*hook)();
  TOLK_NOT_BUILT("TGameSim.DataType");
  return -1;
}

std::string GameFile() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameFile)) return (*hook)();
  TOLK_NOT_BUILT("TGameSim.GameFile");
  return std::string();
}

bool GameOnline() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameOnline)) return (*hook)();
  TOLK_NOT_BUILT("TGameSim.OnlineGame");
  return false;
}

int32_t GameCurrentTurn() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameCurrentTurn)) return (*hook)();
  return ::tolk::GameCurrentTurn();
}

bool GameSerialize(TextLines& lines, TFaction* viewingFaction, bool fullView) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameSerialize))
    return (*hook)(lines, viewingFaction, fullView);
  TOLK_NOT_BUILT("TGameSim.Serialize");
  lines.clear();
  return false;
}

void GameSetViewFactionUID(int32_t factionUID) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameSetViewFactionUID)) return (*hook)(factionUID);
  TOLK_NOT_BUILT("TGameSim.ViewFactionUID");
}

void GameSetRandomSeed(int32_t seed) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameSetRandomSeed)) return (*hook)(seed);
  TOLK_NOT_BUILT("TGameSim.RandomSeed");
}

void GameShowTimedMessage(const std::string& text) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameShowTimedMessage)) return (*hook)(text);
  TOLK_NOT_BUILT("TGameSim.ShowTimedMessage");
}

bool HostRenewSimpleSupply() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::HostRenewSimpleSupply)) return (*hook)();
  TOLK_NOT_BUILT("THost.RenewSimpleSupply");
  return false;
}

bool HostCalcWeatherPatterns() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::HostCalcWeatherPatterns)) return (*hook)();
  TOLK_NOT_BUILT("THost.CalcWeatherPatterns");
  return false;
}

void FactionRandomizeLeaders(TFaction& faction) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::FactionRandomizeLeaders)) return (*hook)(faction);
  TOLK_NOT_BUILT("TFaction.RandomizeLeaders");
}

void PauseMilliseconds(int32_t milliseconds) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::PauseMilliseconds)) return (*hook)(milliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tolk::host_links
