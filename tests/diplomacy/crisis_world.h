// A diplomacy fixture for crises: the small map and factions of the peace world, with the crisis, plan and placeholder options and crisis steps made to measure.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/random.h"
#include "diplomacy/crisis_links.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/faction.h"
#include "peace_world.h"

namespace tolk::testing {

class CrisisWorldTest : public PeaceWorldTest {
 protected:
  CrisisWorldTest() {
    // The peace options are no crisis steps.
    for (int32_t i = 0; i < GameDiplomacyDefs().Count(); ++i) Option(i)->Kind = 1;
    OptMain = AddOption("Crisis", "*CrisisMain*", 5);
    OptPH = AddOption("Crisis Placeholder", "*CrisisPH*", 6);
    OptPlan = AddOption("Crisis Plan", "*CrisisPlan*", 5);
    crisis_links::SetCrisisLinkOverrides(&CrisisLinks);
    for (TFaction* faction : {A, B, C, D}) VictoryPoints[faction->UID] = 0;
  }
  ~CrisisWorldTest() override { crisis_links::SetCrisisLinkOverrides(nullptr); }

  // Appends an option to the table; its UID.
  static int32_t AddOption(const std::string& name, const std::string& attributes, int32_t kind,
                           const std::function<void(TDiplomacyDef&)>& fill = {}) {
    auto def = std::make_unique<TDiplomacyDef>();
    def->UID = GameDiplomacyDefs().Count();
    def->Kind = kind;
    def->Name = name;
    def->Attributes = attributes;
    if (fill) fill(*def);
    const int32_t uid = def->UID;
    GameDiplomacyDefs().Add(std::move(def));
    return uid;
  }
  // A crisis step of a main party (kind 0) or of a third party (kind 4).
  static int32_t AddStep(const std::string& name, const std::function<void(TDiplomacyDef&)>& fill,
                         bool thirdParty = false) {
    return AddOption(name, "*CrisisStep*", thirdParty ? 4 : 0, fill);
  }

  // A running crisis of the initiator against the target in the game's list.
  TDiploObject* AddCrisis(TFaction* initiator, TFaction* target, int32_t startTurn, const std::string& terms,
                          const std::string& thirdParties = "", int32_t stakeKind = 1, int32_t stakeValue = 1) {
    TDiploObjectStruc record = Record(initiator, target, OptMain, DiploInEffect);
    record.StartTurn = startTurn;
    record.EndTurn = startTurn + 2;
    record.Terms = terms;
    record.Entries = thirdParties;
    record.StakeKind = stakeKind;
    record.StakeValue = stakeValue;
    return GameDiploObjects().AddNew(record);
  }
  // A plan of this turn in the planner's outgoing list.
  TDiploObject* AddPlan(TFaction* planner, TFaction* initiator, const std::string& agenda) {
    TDiploObjectStruc record = Record(planner, initiator, OptPlan, DiploCrisisPlan);
    record.StartTurn = Turn;
    record.EndTurn = Turn + 1;
    record.Entries = agenda;
    return planner->DiploObjects->AddNew(record);
  }

  crisis_links::TCrisisLinkOverrides CrisisLinks;
  int32_t OptMain = -1;
  int32_t OptPH = -1;
  int32_t OptPlan = -1;
};

}  // namespace tolk::testing
