// A two-stack fixture for the damage of one battle action: an Ardenian and a Volskayan brigade of the demo game face each other on a terrain whose battle values the test sets.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "battles/battle_engine.h"
#include "battles/damage_action.h"
#include "core/random.h"
#include "definitions/terrains.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {

class DamageFixture : public DemoGameTest {
 protected:
  // Each nation has twelve definitions; the fifth is its line brigade, the eighth its artillery.
  static constexpr int32_t ArdLineBrigade = 4, VolLineBrigade = 16, DemoFort = 1;
  static constexpr int32_t FireRange = 1;

  DamageFixture() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    rulROE = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    region_ = FirstEmptyLandRegion(game_);
    if (!loaded_ || !ardenia_ || !volskaya_ || region_ < 0) return;
    engine_ = std::make_unique<TBattleEngine>(game_.Host.get());
    engine_->Sim = &game_;
    attackerStack_ = ardenia_->CreateUnitInRegion(region_, ArdLineBrigade, false, false);
    receiverStack_ = volskaya_->CreateUnitInRegion(region_, VolLineBrigade, false, false);
    attackerStack_->Posture = 0;
    receiverStack_->Posture = 1;
    for (TGroup* stack : {attackerStack_, receiverStack_}) {
      stack->Entrenchment = 0;
      stack->InStructure = 0;
      stack->BattleCrossingKind = -1;
      stack->Orders.Clear();
    }
    attacker_ = attackerStack_->GetUnit(0)->GetSubUnit(0);
    receiver_ = receiverStack_->GetUnit(0)->GetSubUnit(0);
    terrain_ = TerrainDefs->ClearTerrain;
    PlainModel(*attacker_->GetModel());
    PlainModel(*receiver_->GetModel());
    PlainTerrain(*terrain_);
    game_.RegionCmns->Update(region_, 4 | 16);
    ResetRecords();
    SetRandSeed(4242);
  }

  bool Ready() const { return loaded_ && attacker_ && receiver_ && terrain_; }

  // Battle values that no rule of the chains changes: fire 10, troop quality
  // 5, no protection, ten hits, one hit and one cohesion point per strike.
  static void PlainModel(TModel& model) {
    model.OffFire = model.DefFire = 10;
    model.TQ = 5;
    model.Protection = 0;
    model.Assault = 10;
    model.Hits = 10;
    model.DmgDone = model.CohDone = model.AsltDmgDone = model.AsltCohDone = 1;
    model.MenPerHit = 100;
    model.HorsesPerHit = 0;
    model.GunsPerHit = 0;
    model.FirstShockCoeff = 100;
    model.AmmoUsage = 0;
    model.VPValue = 0;
    model.SupCbtPen = 0;
    model.Attributes = "";
    model.ModelClass = 0;
  }

  // Neutral battle values: 100 % fire, no protection or troop-quality change.
  static void PlainTerrain(TTerrainDef& terrain) {
    for (auto& weather : terrain.ATKFire) weather.fill(100);
    for (auto& weather : terrain.DefFire) weather.fill(100);
    for (auto* table : {&terrain.ATKProt, &terrain.DEFProt, &terrain.ATKTQ, &terrain.DEFTQ})
      for (auto& weather : *table) weather.fill(0);
  }

  // Fresh summaries with an entry for each unit on both sides, an empty narrative, full sides.
  void ResetRecords() {
    for (TFaction* faction : {ardenia_, volskaya_}) {
      faction->BattleSummary->Reset();
      for (TUnit* unit : {attacker_->GetUnit(), receiver_->GetUnit()}) {
        faction->BattleSummary->BattleLog->AddUnitInfo(unit, 0, unit->GetFaction() == faction);
      }
    }
    game_.CombatEvents.Clear();
    for (TSubUnit* s : {attacker_, receiver_}) {
      s->SetHits(s->MaxHits());
      s->SetCohesion(s->MaxCohesion());
      s->Routed = s->ChargeSucceeded = s->InSquare = false;
      s->AmmoDrawn = true;
      s->GetUnit()->Supplied = 1;
    }
  }

  // The troop quality the element shows becomes value, whatever its home area and faction add.
  static void SetShownTQ(TSubUnit& s, int32_t value) { s.GetModel()->TQ += value - s.TQ(); }

  // The cohesion the element shows becomes value.
  static void SetShownCohesion(TSubUnit& s, int32_t value) {
    const int32_t offset = s.GetCohesion() - s.Cohesion;
    s.SetCohesion(value - offset);
  }

  // A counter of the unit in its own faction's log for round 0.
  int32_t Counter(TSubUnit& s, int32_t counter) const {
    TBattleLogUnitInfo* info = s.GetFaction()->BattleSummary->BattleLog->FindUnitInfo(s.GetUnit(), 0, true);
    return info ? info->Counters[static_cast<size_t>(counter - 1)] : -1;
  }
  // The same counter as the opposing faction's log holds it.
  int32_t OpposingCounter(TSubUnit& s, int32_t counter) const {
    TFaction* other = s.GetFaction() == ardenia_ ? volskaya_ : ardenia_;
    TBattleLogUnitInfo* info = other->BattleSummary->BattleLog->FindUnitInfo(s.GetUnit(), 0, false);
    return info ? info->Counters[static_cast<size_t>(counter - 1)] : -1;
  }
  TBattleLogUnitInfo* OwnEntry(TSubUnit& s) const {
    return s.GetFaction()->BattleSummary->BattleLog->FindUnitInfo(s.GetUnit(), 0, true);
  }

  // An action over the fixture's sides, its stacks' bonuses taken.
  damage::TDamageAction Action(int32_t range, TStructure* structure = nullptr) {
    damage::TDamageAction a(*engine_, attacker_, receiver_, range, 0, terrain_, 0, structure, 0);
    a.AttackerBonus = attackerStack_->GetBattleBonuses(terrain_->UID, attacker_, receiver_);
    a.ReceiverBonus = receiverStack_->GetBattleBonuses(terrain_->UID, receiver_, attacker_);
    return a;
  }

  // A structure of the faction in the test region.
  TStructure* AddStructure(TFaction& faction, int32_t defUID, int32_t level) {
    TRegion* record = faction.Regions->Fetch(region_, true);
    TStructureStruc rec;
    InitStructureStruc(rec, defUID, faction.UID);
    rec.Level = level;
    record->AddStruc(TStructure::Create(&record->Structures, rec));
    return record->Structures.Get(record->Structures.Count() - 1);
  }

  bool MakeDamage(int32_t range) {
    return engine_->MakeDamage(attacker_, receiver_, range, 0, terrain_, 0, nullptr, 0);
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
  std::unique_ptr<TBattleEngine> engine_;
  TGroup* attackerStack_ = nullptr;
  TGroup* receiverStack_ = nullptr;
  TSubUnit* attacker_ = nullptr;
  TSubUnit* receiver_ = nullptr;
  TTerrainDef* terrain_ = nullptr;
};

}  // namespace tolk::testing
