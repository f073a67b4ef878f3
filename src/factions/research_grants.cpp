// Research granted to a faction outright, by the console or a script, and the sum of its boosted research costs.
#include <string>

#include "core/assets.h"
#include "diplomacy/game_events.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "factions/faction.h"
#include "game/game_sim.h"

namespace tolk {

namespace {

constexpr int32_t ResearchMessageCategory = 5;

}  // namespace

void TFaction::GrantResearch(int32_t researchDefUID, bool add, int32_t amount, int32_t apply) {
  if (!Research || !Sim || !Sim->ResearchDefs) return;
  const TResearchDef* def = Sim->ResearchDefs->GetByUID(researchDefUID);
  if (!def) return;
  const int32_t value = amount == -1 ? def->BasePerc : amount;
  const bool report = Sim->DataType != DataTypeScenario;
  TResearchItem* item = Research->GetByDefUID(researchDefUID);
  if (item) {
    // A mastered item stays as it is: granting it again changes nothing and tells nothing.
    if (item->IsMastered()) return;
    item->SetProgress(add ? item->Progress + value : value);
  } else {
    item = Research->AddNew();
    item->UID = def->UID;
    item->Name = def->Name;
    item->Kind = def->Kind;
    item->SetProgress(value);
    if (report && Events)
      Events->AddTextEvent(def->Kind != 0 ? "strTechTechnologyMastered" : "strTechInventionMastered", -1,
                           ResearchMessageCategory, item->Name, "", "", "");
  }
  if (!item->IsMastered()) return;
  if (report && Events) Events->MakeTechMasteredEvent(item->Name);
  item->ApplyEffects(apply == 1);
}

void TFaction::GetResearchCosts(TAssetsRec& cost) const {
  ClearCost(cost);
  if (!Research || !Sim || !Sim->ResearchDefs) return;
  for (int32_t i = 0; i < Research->Count(); ++i) {
    const TResearchItem* item = Research->Get(i);
    const TResearchDef* def = item && item->Boost ? Sim->ResearchDefs->GetByUID(item->UID) : nullptr;
    if (def) AddCost(cost, def->BoostCost);
  }
}

}  // namespace tolk
