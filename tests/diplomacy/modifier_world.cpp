// The fixture of the modifier-table and ruler tests.
#include "modifier_world.h"

#include <memory>

#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/rulers.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"

namespace tolk::testing {

// Builds a game whose rule tables hold only what a test puts there: the constructor creates the
// game root and empties four tables, and the builders fill them again. Each table builder takes
// the next UID from the table's Count() before adding, so UIDs run 0, 1, 2 in the order of the
// calls. Groups are named by these UIDs in attributes and rulers, and nothing here checks them, so
// a test normally adds its groups first.
ModifierWorldTest::ModifierWorldTest() {
  Sim = &CreateGameSim();
  Sim->FactionMods->Clear();
  Sim->FacAttribDefs->Clear();
  Sim->FacAttribOverrides->Clear();
  Sim->RulerDefs->Clear();
}

TFaction* ModifierWorldTest::AddFaction(const std::string& tag) {
  const std::vector<std::string> tags = {"ARD", "VOL", "MAR", "CMN"};
  // The tag's place in the list above is used as the definition index, so the list must keep the
  // order of the demo's definitions. A tag not in it falls back to 0, the same as ARD.
  int32_t defIndex = 0;
  for (size_t i = 0; i < tags.size(); ++i)
    if (tags[i] == tag) defIndex = static_cast<int32_t>(i);
  const int32_t index = Sim->Factions->AddFaction(TFaction::Create(Sim->Factions, defIndex));
  return Sim->Factions->GetFaction(index);
}

int32_t ModifierWorldTest::AddGroup(std::vector<int32_t> scope, std::vector<ModEntry> entries) {
  auto group = std::make_unique<TFactionMod>();
  group->UID = Sim->FactionMods->Count();
  group->Name = "Group " + std::to_string(group->UID);
  for (const int32_t slot : scope) group->Scope.Add(slot);
  for (const auto& [row, value] : entries) group->Entries.Add(row, value);
  // Read before the move, which leaves the local pointer empty.
  const int32_t uid = group->UID;
  Sim->FactionMods->Add(std::move(group));
  return uid;
}

int32_t ModifierWorldTest::AddAttribute(int32_t code, int32_t value, std::vector<int32_t> groups) {
  auto def = std::make_unique<TFacAttribDef>();
  def->UID = Sim->FacAttribDefs->Count();
  def->Kind = code;
  // An attribute keeps its value in SubType, while an override keeps it in Value; both keep the
  // code in Kind.
  def->SubType = value;
  def->Name = "Attribute " + std::to_string(code) + "/" + std::to_string(value);
  for (const int32_t group : groups) def->Modifiers.Add(group);
  const int32_t uid = def->UID;
  Sim->FacAttribDefs->Add(std::move(def));
  return uid;
}

int32_t ModifierWorldTest::AddOverride(int32_t code, int32_t value, int32_t priority) {
  auto def = std::make_unique<TFacAttribsOverride>();
  def->UID = Sim->FacAttribOverrides->Count();
  def->Kind = code;
  def->Value = value;
  def->Priority = priority;
  def->Name = "Override " + std::to_string(def->UID);
  const int32_t uid = def->UID;
  Sim->FacAttribOverrides->Add(std::move(def));
  return uid;
}

TRulerDef& ModifierWorldTest::AddRuler(const std::string& name, int32_t imperialism, int32_t diplomacy,
                                       int32_t administration, int32_t allValues, std::vector<int32_t> facModAdd) {
  auto def = std::make_unique<TRulerDef>();
  def->UID = Sim->RulerDefs->Count();
  def->Name = name;
  def->SetImperialism(imperialism);
  def->SetDiplomacy(diplomacy);
  def->SetAdministration(administration);
  // The twelve attribute values are plain fields and are set through pointers to them, whereas the
  // three ratings above go through setters.
  for (int32_t* value : {&def->FactionOrganization, &def->TechnologicalApproach, &def->TradeAttitude,
                         &def->GovernmentType, &def->SocialOverture, &def->ReligiousAttitude, &def->EconomicModel,
                         &def->MilitarySystem, &def->PowerProjection, &def->EducationLevel, &def->Nationalidentity,
                         &def->Bureaucracy})
    *value = allValues;
  for (const int32_t group : facModAdd) def->FacModAdd.Add(group);
  // Taken before ownership passes to the table. The reference stays good only while the table
  // keeps the ruler, so it must not be used after the table is cleared.
  TRulerDef& ref = *def;
  Sim->RulerDefs->Add(std::move(def));
  return ref;
}

// Adds 12 codes with 2 values each, 24 definitions. From an empty table code 10 gets UIDs 0 and 1,
// code 20 gets 2 and 3, and code 120 gets 22 and 23.
void ModifierWorldTest::AddPlainAttributes() {
  for (int32_t code = 10; code <= 120; code += 10)
    for (int32_t value = 0; value <= 1; ++value) AddAttribute(code, value, {});
}

}  // namespace tolk::testing
