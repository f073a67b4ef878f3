// The common fixture of the faction tests.
#include "faction_fixture.h"

#include <memory>

#include "core/file_parser.h"
#include "core/local_strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

// Gives each faction test a clean global state and builds the definitions, factions, models and
// unit definitions it works on. The reset runs both before and after a test, and empties the
// faction list before the force index in which the game's stacks are registered. Definitions have
// to exist before factions are made from them, and models before the unit definitions that take
// their nation.
void ResetGameState() {
  ResetGameFactions();
  TForceIndex::Reset();
  ResetUIDCounters();
  ResetSettingsToDefaults();
  ResetFactionDefs();
  ResetLocalStrings();
  TFileParser::Reset();
}

}  // namespace

FactionTest::FactionTest() {
  ResetGameState();
  // Has to follow the reset, which clears the definition table. A test refers to these by
  // position, so CMN, of kind 2, is definition 3.
  MakeDefs({{"ARD", 0, "Kingdom of Ardenia"}, {"VOL", 0, "Empire of Volskaya"}, {"MAR", 0, "Republic of Marisca"},
            {"CMN", 2, "Unaligned"}});
}

FactionTest::~FactionTest() { ResetGameState(); }

void FactionTest::MakeDefs(const std::vector<DefSpec>& specs) {
  FactionDefs = std::make_unique<TFactionDefs>();
  for (size_t i = 0; i < specs.size(); ++i) {
    TFactionDefStruc rec;
    // The UID equals the position in specs, which is what AddFaction expects as defIndex.
    rec.UID = static_cast<int32_t>(i);
    rec.Kind = specs[i].Kind;
    rec.FactionTag = specs[i].Tag;
    rec.Name = specs[i].Name.empty() ? "Nation " + specs[i].Tag : specs[i].Name;
    rec.Text = "About " + rec.Name;
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  }
}

TFaction* FactionTest::AddFaction(int32_t defIndex) {
  TFactions& game = GameFactions();
  // The list takes ownership, so the returned pointer is valid only until the faction is removed
  // or the list cleared.
  const int32_t index = game.AddFaction(TFaction::Create(&game, defIndex));
  return game.GetFaction(index);
}

TFactions& FactionTest::Game() { return GameFactions(); }

void FactionTest::AddModel(int32_t uid, const std::string& name, int32_t family, int32_t hits, int32_t rank,
                           int32_t kind, const std::string& nation) {
  auto model = std::make_unique<TModel>();
  model->UID = uid;
  model->Name = name;
  model->Family = family;
  model->Hits = hits;
  model->Cohesion = 50;
  model->LeaderRank = rank;
  model->LandLeader = rank > 0;
  model->IsSupport = false;
  model->Kind = kind;
  model->Domain = kind == NavalKind ? fdNaval : fdLand;
  model->NationTag = nation;
  Models->Add(std::move(model));
}

void FactionTest::AddDef(int32_t uid, const std::string& name, int32_t model, int32_t count, bool withNation) {
  auto def = std::make_unique<TUnitDef>();
  def->UID = uid;
  def->Name = name;
  // Reads the nation from the global table, so the model must have been added with AddModel first.
  if (withNation) def->NationTag = Models->Get(model)->NationTag;
  def->ModelTypes.Add(model, count);
  UnitDefs->Add(std::move(def));
}

}  // namespace tolk::testing
