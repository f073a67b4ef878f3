// The calls the stack composition, battle and retreat rules make into the factions and the game.
#include "forces/composition_links.h"

#include <memory>

#include "core/not_built.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "settings/settings.h"
#include "map/region.h"

namespace tolk {

// Lets the composition, battle and retreat rules change a faction's stacks and read a few of its
// ratings through plain functions. Creating a stack is the one job with several steps: it is
// built, handed to the faction and then attached to its region. The rest are single calls, some
// skipped when the game, model table or event list is absent.
bool FactionKillGroup(TFaction& faction, TGroup& group) {
  TGroup* killed = &group;
  return faction.KillGroup(killed, true);
}

TGroup* FactionCreateGroup(TFaction& faction, const TGroupStruc& record, int32_t kindHint) {
  std::unique_ptr<TGroup> group = TGroup::Create(record, kindHint);
  if (!group) return nullptr;
  // Taken before the move, which leaves the unique_ptr empty; from then on the faction is the
  // owner and raw only refers to the stack.
  TGroup* raw = group.get();
  if (faction.AddGroup(std::move(group)) < 0) return nullptr;
  // Attached only once the faction has accepted the stack, so a refused one never reaches a
  // region. A stack whose region is not found is still returned, unattached.
  if (TRegion* region = faction.Regions ? faction.Regions->Fetch(raw->StartSubSpace, true) : nullptr)
    region->AttachGroup(raw, true);
  return raw;
}

void GameUnselectElement() {
  if (TGameSim* game = GameSim()) game->UnSelectGameElt();
}

void FactionRegisterKnownModel(TFaction& faction, int32_t modelUID) {
  const TModel* model = Models ? Models->Get(modelUID) : nullptr;
  // An unknown UID or a model that is no leader's is passed over silently.
  if (model && model->IsLeader()) faction.RegisterKnownLeaderModel(*model);
}

void FactionRelinkHQs(TFaction& faction) { faction.RelinkHQs(); }

int32_t UnitStrengthPct(const TUnit& unit, bool useDefinition) { return unit.GetStrengthPct(useDefinition); }

void FactionLeaderDeathMessage(TFaction& faction, const std::string& name, int32_t regionUID) {
  if (faction.Events) faction.Events->MakeLeaderLostEvent(name, regionUID);
}

int32_t FactionTheaterCmdMod(const TFaction& faction, int32_t regionUID, int32_t slot) {
  return faction.GetTheaterCmdMod(regionUID, slot);
}

double SubUnitCohesionRegain(const TSubUnit& subUnit) { return subUnit.GetCohesionRegain(); }

// The naval pool list is the faction's convoy box list, which scenario scripts fill region by region.
bool FactionNavalPoolHolds(const TFaction& faction, int32_t regionUID) { return faction.ConvoyBoxes.HasKey(regionUID); }

int32_t FactionImperialismForCohesion(const TFaction& faction) { return faction.GetImperialismRating(); }

}  // namespace tolk
