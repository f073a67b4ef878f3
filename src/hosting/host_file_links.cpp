// What the game folders and turn files ask of the root game object and of turn steps built elsewhere; each one not written yet is marked until it is wired.
#include "hosting/host_file_links.h"

#include "factions/faction.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/not_built.h"
#include "core/save_blocks.h"
#include "diplomacy/game_events.h"
#include "factions/factions.h"
#include "forces/supply_links.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"

namespace tolk::host_links {

namespace {

const THostFileLinkOverrides* Overrides = nullptr;

template <typename Hook>
const Hook* StandIn(Hook THostFileLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

// The first file of a set keeps a block for each stack, each region record
// that is not empty and each message of every faction, and for each faction:
// room for them all is made once, for as many records as the factions hold.
void ExpectKeptBlocks(const TFactions& factions, TBlockCopies& copies) {
  size_t stacks = 0, records = 0, messages = 0;
  for (int32_t i = 0; i < factions.Count(); ++i) {
    const TFaction* faction = factions.GetFaction(i);
    if (!faction) continue;
    stacks += static_cast<size_t>(faction->GroupCount());
    if (faction->Regions) records += static_cast<size_t>(std::max(faction->Regions->Count(), 0));
    if (faction->Events) messages += static_cast<size_t>(std::max(faction->Events->Count(), 0));
  }
  copies.ExpectBlocks(TBlockCopies::StackKind, stacks);
  copies.ExpectBlocks(TBlockCopies::RegionRecordKind, records);
  copies.ExpectBlocks(TBlockCopies::EventKind, messages);
  copies.ExpectBlocks(TBlockCopies::FactionKind, static_cast<size_t>(factions.Count()));
}

}  // namespace

void SetHostFileLinkOverrides(const THostFileLinkOverrides* overrides) { Overrides = overrides; }

int32_t GameDataType() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameDataType)) return (*hook)();
  return GameSim() && GameSim()->GameLoaded ? GameSim()->DataType : -1;
}

std::string GameFile() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameFile)) return (*hook)();
  return GameSim() ? GameSim()->GameFile : std::string();
}

bool GameOnline() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameOnline)) return (*hook)();
  return GameSim() && GameSim()->OnlineGame;
}

int32_t GameCurrentTurn() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameCurrentTurn)) return (*hook)();
  return ::tolk::GameCurrentTurn();
}

bool GameSerialize(std::string& text, TFaction* viewingFaction, bool fullView, TBlockCopies* copies,
                   TLeftOutBlock* leftOut) {
  if (leftOut) *leftOut = TLeftOutBlock{};
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameSerialize))
    return (*hook)(text, viewingFaction, fullView);
  TGameSim* sim = GameSim();
  if (!sim) {
    text.clear();
    return false;
  }
  // The host file shows every faction in full; the flag is cleared whatever happens.
  THost* host = sim->Host.get();
  struct FullViewScope {
    THost* Host;
    FullViewScope(THost* host, bool on) : Host(host) {
      if (Host) Host->FullView = on;
    }
    ~FullViewScope() {
      if (Host) Host->FullView = false;
    }
  } scope(host, fullView);
  if (copies && !viewingFaction && sim->Factions) ExpectKeptBlocks(*sim->Factions, *copies);
  return sim->Serialize(text, viewingFaction, copies, leftOut);
}

void GameSetViewFactionUID(int32_t factionUID) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameSetViewFactionUID)) return (*hook)(factionUID);
  if (THost* host = GameHost()) host->ViewFactionUID = factionUID;
}

void GameSetRandomSeed(int32_t seed) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameSetRandomSeed)) return (*hook)(seed);
  if (GameSim()) GameSim()->RandomSeed = seed;
}

void GameShowTimedMessage(const std::string& text) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::GameShowTimedMessage)) return (*hook)(text);
  // The window-less host has no screen to show it on.
  if (!BackgroundHosting && GameSim()) GameSim()->ShowTimedMessage(text, 0);
}

bool HostRenewSimpleSupply() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::HostRenewSimpleSupply)) return (*hook)();
  THost* host = GameHost();
  return host && host->RenewSimpleSupply();
}

bool HostCalcWeatherPatterns() {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::HostCalcWeatherPatterns)) return (*hook)();
  THost* host = GameHost();
  return host && host->CalcWeatherPatterns();
}

void FactionRandomizeLeaders(TFaction& faction) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::FactionRandomizeLeaders)) return (*hook)(faction);
  faction.RandomizeLeaders();
}

void PauseMilliseconds(int32_t milliseconds) {
  if (const auto* hook = StandIn(&THostFileLinkOverrides::PauseMilliseconds)) return (*hook)(milliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tolk::host_links
