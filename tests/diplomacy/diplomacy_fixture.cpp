// The common fixture of the diplomacy tests.
#include "diplomacy_fixture.h"

#include <memory>

#include "core/file_parser.h"
#include "core/local_strings.h"
#include "core/not_built.h"
#include "core/sym_matrix.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/treaty_matrix.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

// Given to the relations matrix when a faction is added. It lies far below the 25 at which a
// relation counts as friendly, so a test that needs friends must set the relation itself.
constexpr int32_t NoRelation = -999;

struct DefRow {
  const char* Tag;
  int32_t Kind;
  const char* Name;
};

// A row's position becomes the UID of its faction definition, and AddFaction hands the same
// position to TFaction::Create. Moving rows therefore changes the UIDs.
constexpr DefRow DefRows[] = {{"ARD", 0, "Kingdom of Ardenia"}, {"VOL", 0, "Empire of Volskaya"},
                              {"MAR", 0, "Republic of Marisca"}, {"CMN", 2, "Unaligned"},
                              {"NAT", 3, "Hill Tribes"},        {"REB", 0, "Rebels"}};

void ResetGameState() {
  // The overrides live inside the test object, so they are unhooked first, before the game state
  // is torn down and before that object goes away.
  diplomacy_links::SetDiplomacyLinkOverrides(nullptr);
  ResetGameDiplomacy();
  ResetGameFactions();
  TForceIndex::Reset();
  ResetUIDCounters();
  ResetSettingsToDefaults();
  ResetFactionDefs();
  ResetLocalStrings();
  TFileParser::Reset();
  ResetNotBuiltReports();
}

}  // namespace

// The state is reset before anything is built, in case an earlier test left something behind.
// Definitions come before factions, because AddFaction refers to them by number.
DiplomacyTest::DiplomacyTest() {
  ResetGameState();
  FactionDefs = std::make_unique<TFactionDefs>();
  for (size_t i = 0; i < std::size(DefRows); ++i) {
    TFactionDefStruc rec;
    rec.UID = static_cast<int32_t>(i);
    rec.Kind = DefRows[i].Kind;
    rec.FactionTag = DefRows[i].Tag;
    rec.Name = DefRows[i].Name;
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  }
  Links.CurrentTurn = [this] { return Turn; };
  // The map creates a 0 for a faction that has no entry yet, so a test only fills in the factions
  // whose points matter to it. The diplomats work the same way.
  Links.FactionVictoryPoints = [this](const TFaction& f) { return VictoryPoints[f.UID]; };
  Links.FactionDiplomats = [this](const TFaction& f) { return Diplomats[f.UID]; };
  Links.SetFactionVictoryPoints = [this](TFaction& f, int32_t v) { VictoryPoints[f.UID] = v; };
  Links.SetFactionDiplomats = [this](TFaction& f, int32_t v) { Diplomats[f.UID] = v; };
  // Nothing is changed in the game: the effect is only written down, for example as "Gift:0>1",
  // and a test checks which effects were applied and in what order.
  Links.ApplyGameEffects = [this](TDiploObject& item, TDiploObjectList&) {
    Applied.push_back(item.Name + ":" + std::to_string(item.SenderUID) + ">" + std::to_string(item.ReceiverUID));
  };
  // Passes the address of a member, so the links have to stay in place until the destructor
  // unhooks them.
  diplomacy_links::SetDiplomacyLinkOverrides(&Links);
}

// The body runs before the members are destroyed, so Links still exists while the overrides are
// being removed.
DiplomacyTest::~DiplomacyTest() { ResetGameState(); }

// The tag must be one of DefRows; an unknown one leaves defIndex at -1, and that is what Create
// receives.
TFaction* DiplomacyTest::AddFaction(const std::string& tag) {
  int32_t defIndex = -1;
  for (size_t i = 0; i < std::size(DefRows); ++i)
    if (tag == DefRows[i].Tag) defIndex = static_cast<int32_t>(i);
  TFactions& game = GameFactions();
  const int32_t index = game.AddFaction(TFaction::Create(&game, defIndex));
  TFaction* faction = game.GetFaction(index);
  // Both matrices are addressed by faction UID, so the new faction is entered in them before a
  // test sets or asks for a relation or a treaty.
  GameRelations().AddColumn(faction->UID, NoRelation);
  GameTreaties().AddFaction(faction->UID);
  return faction;
}

// Builds a whole new table and hands its ownership to the game. Pointers taken from Option earlier
// belong to the table being replaced and must not be used afterwards.
void DiplomacyTest::MakeOptions(const std::vector<OptionSpec>& specs) {
  auto defs = std::make_unique<TDiplomacyDefList>();
  for (size_t i = 0; i < specs.size(); ++i) {
    auto def = std::make_unique<TDiplomacyDef>();
    def->UID = static_cast<int32_t>(i);
    def->Kind = 0;
    def->Name = specs[i].Name;
    def->Attributes = specs[i].Attributes;
    def->Unilateral = specs[i].Unilateral;
    def->Bidirectional = specs[i].Bidirectional;
    def->DIDuration = specs[i].DIDuration;
    defs->Add(std::move(def));
  }
  SetGameDiplomacyDefs(std::move(defs));
}

void DiplomacyTest::MakeStandardOptions(const std::vector<OptionSpec>& more) {
  std::vector<OptionSpec> specs = {{"Declaration of War", "*DOW*", true, false, 0},
               {"War", "*War*|*LimitedWar*", false, true, 999},
               {"Peace Proposal", "*Peace*", false, false, 0},
               {"Peace in Effect", "*PeaceIE*", false, true, 4},
               {"Military Alliance", "*Military* 2", false, true, 12},
               {"Casus Belli", "*CB*|*AutoCB*", false, false, 6},
               {"Gift", "*Gift*", true, false, 0},
               {"Diplomatic Support", "*DipSupport*", false, false, 5},
               {"Crisis Step", "*CrisisPH*", false, false, 0}};
  // The nine standard options fill 0 to 8, so the first extra option gets index 9.
  specs.insert(specs.end(), more.begin(), more.end());
  MakeOptions(specs);
}

TDiplomacyDef* DiplomacyTest::Option(int32_t index) { return GameDiplomacyDefs().Get(index); }

TDiploObjectStruc DiplomacyTest::Record(const TFaction* sender, const TFaction* receiver, int32_t option,
                                        int32_t state) {
  TDiploObjectStruc record;
  // The reset comes first, as it would otherwise wipe the fields filled in below.
  TDiploObject::ResetRecord(record);
  record.SenderUID = sender ? sender->UID : -1;
  record.ReceiverUID = receiver ? receiver->UID : -1;
  record.StartTurn = 10;
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  // The end follows from the option's duration: an alliance of 12 turns starting at 10 ends at 22.
  // An index outside the table adds 0 instead of reading a definition that does not exist.
  record.EndTurn = 10 + (option >= 0 && option < defs.Count() ? defs.Get(option)->DIDuration : 0);
  record.DefIndex = option;
  record.State = state;
  return record;
}

// Goes straight to the game's list, with no proposal, answer or effect on the way. Lists that
// factions have cached are not rebuilt by this.
TDiploObject* DiplomacyTest::AddInForce(const TFaction* sender, const TFaction* receiver, int32_t option) {
  return GameDiploObjects().AddNew(Record(sender, receiver, option, DiploInEffect));
}

}  // namespace tolk::testing
