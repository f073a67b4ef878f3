// Tests of the demo scenario file: it loads, saves as a host file, and that host file loads and saves again to the same bytes; and the generator that writes it from the demo's pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/assets.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/sym_matrix.h"
#include "core/uids.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_events.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/treaty_matrix.h"
#include "hosting/weather.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "definitions/structures.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFileLines;
using testing::FileText;

constexpr const char* ScenarioFile = "Scens\\Demo.scn";
// The header lines of the starting relations and of the diplomatic items.
constexpr size_t RelationsLine = 24;
constexpr size_t DiploObjectsLine = 28;
// The first game UID of the forces the scenario script builds, and the UIDs of those the scenario's generator and
// its tests name.
constexpr int32_t FirstDemoForceUID = 1001001;
constexpr int32_t SeasonedExperience = 60;
namespace DemoForces {
constexpr int32_t ArmyOfTheMarches = 1001001, ArdFirstCorps = 1001009, MarchesBrigade = 1001012,
                  SeasonedRegiment = 1001013, ArdSecondCorps = 1001022, ArdGarrisonBrigade = 1001034,
                  WornRegiment = 1001035, AldricBattery = 1001037, VolFieldArmy = 1001051, VolGarrison = 1001067,
                  MarFieldArmy = 1001085, MarGarrison = 1001101, MarHomeFleet = 1001110, ArdPioneers = 1001135,
                  ArdMilitia = 1001141, ArdLandingFlotilla = 1001148, ArdChannelSquadron = 1001158,
                  VolGulfSquadron = 1001174, VolMountainCorps = 1001201, ArdPassGarrison = 1001181, LessovkaMagazine = 1001224;
}  // namespace DemoForces

// The top-level blocks of a tag in a list of lines, as written.
std::vector<TextLines> TopBlocks(const TextLines& lines, std::string_view tag) {
  std::vector<TextLines> blocks;
  const std::string start = "{" + std::string(tag) + "}";
  const std::string end = "{/" + std::string(tag) + "}";
  bool open = false;
  for (const std::string& line : lines) {
    if (!open && line == start) {
      blocks.emplace_back();
      open = true;
    }
    if (open) blocks.back().push_back(line);
    if (open && line == end) open = false;
  }
  return blocks;
}

class DemoScenarioTest : public testing::DemoGameTest {
 protected:
  // The scenario script runs from a copy in the folder, so that its report is written in the test's own folder.
  static void RunScriptFrom(const testing::TempFolder& folder) {
    folder.Write("Scripts/Script.ini", FileText(DemoFileLines("Scripts\\Script.ini")));
    ScriptsFolder = folder.Root + "Scripts";
    ScriptIniFile = ScriptsFolder + "\\Script.ini";
    ScriptBatchFile = ScriptsFolder + "\\scriptbatch.ini";
  }

  // The demo mod's own settings (its Settings folder, Rules.opt among them), read as the program reads them at its
  // start: the scenario is built and written under the rules the demo game is played under, so that the rules line
  // it carries (production turns among them) is the mod's own.
  DemoScenarioTest() {
    LoadSettings(Mod + "Settings");
    // The demo's nations carry no national morale yet, and the stored combat
    // powers of their stacks were worked out at full morale: until the demo
    // gives them some, their troops keep their whole cohesion.
    SetFactionMoraleEfficiencyOverride(&fullMorale_);
  }
  ~DemoScenarioTest() override { SetFactionMoraleEfficiencyOverride(nullptr); }

  const std::function<int32_t(const TFaction&)> fullMorale_ = [](const TFaction&) { return 100; };

  // Builds the demo scenario from the demo's pieces and runs the scenario
  // script of the Scripts folder on it, as the scenario editor does, into the
  // lines of the scenario file it names. The pieces hold the factions with their
  // region records and stacks, the shared region state and the starting
  // relations; the script sets the frame: the file's name, the calendar, the
  // texts, sides and victory rules, and the people of some regions.
  void BuildDemoScenario(TGameSim& game, TextLines& written) {
    game.DataType = DataTypeScenario;
    game.GameFile = Mod + ScenarioFile;
    game.CurrentTurn = 1;
    game.StartTurn = 1;

    // The factions that hold regions at the start, the playable ones and the hill clans (a tribe out of the war),
    // and the files of their region records.
    const struct {
      int32_t uid;
      const char* tag;
    } playable[] = {{1000001, "ARD"}, {1000002, "VOL"}, {1000003, "MAR"}, {1000005, "HCL"}};
    const std::vector<TextLines> factionBlocks = TopBlocks(DemoFileLines("Scens\\Demo\\Factions.txt"), "Faction");
    ASSERT_EQ(factionBlocks.size(), 5u);

    // The header is the game's own, written with the factions in it (the
    // sides' texts come from them).
    TFactionBlockContext context;
    context.CurrentTurn = game.CurrentTurn;
    for (const TextLines& faction : factionBlocks) ASSERT_NE(game.Factions->ReadFaction(faction, context), nullptr);
    game.PlayerFaction = game.Factions->GetFaction(0);
    for (int32_t i = 0; i < game.Factions->Count(); ++i) GameTreaties().AddFaction(game.Factions->GetFaction(i)->UID);
    TextLines lines;
    ASSERT_TRUE(game.Serialize(lines));
    game.Flush();

    TextLines factions;
    for (const TextLines& faction : factionBlocks) {
      TextLines block(faction.begin(), faction.end() - 1);
      const int32_t uid = GetBlockUID(faction);
      for (const auto& p : playable) {
        if (p.uid != uid) continue;
        for (const TextLines& region :
             TopBlocks(DemoFileLines(std::string("Scens\\Demo\\Regions_") + p.tag + ".txt"), "Region"))
          for (const std::string& line : region) block.push_back("  " + line);
      }
      block.push_back("{/Faction}");
      for (const std::string& line : block) factions.push_back("  " + line);
    }
    TextLines commons;
    for (const TextLines& common : TopBlocks(DemoFileLines("Scens\\Demo\\Regions.txt"), "GlobalRegionData"))
      for (const std::string& line : common) commons.push_back("  " + line);

    // The header of the game written above, the blocks of the pieces, an empty
    // weather block, no event state.
    TextLines file(lines.begin(), lines.begin() + GameFileHeaderLines);
    file.insert(file.end(), factions.begin(), factions.end());
    file.insert(file.end(), commons.begin(), commons.end());
    file.push_back("  {Weather Patterns}");
    file.push_back("  {/Weather Patterns}");
    file.push_back("{/Gamesim}");

    // The starting relations and diplomatic items are the demo's pieces, in
    // their places in the header.
    file[RelationsLine] = DemoFileLines("Scens\\Demo\\Relations.txt").front();
    file[DiploObjectsLine] = DemoFileLines("Scens\\Demo\\DiploObjects.txt").front();

    // Read by the game, then built by the script in editor mode (which draws
    // the weather of the first turn), and written as the game writes it.
    ASSERT_TRUE(game.UnSerialize(file));
    ASSERT_NE(game.Weather, nullptr);
    // The pieces' factions and structures hold the game UIDs below 1001001; the forces the script builds are
    // numbered from there on, so that a change of the pieces leaves every stack, unit and sub-unit its UID.
    GameUIDCounter = FirstDemoForceUID;
    // A scenario has no player until its script has run (the editor then takes the first nation): the refresh of
    // a player's stacks would rename them after their leaders, and the demo's stacks keep the names it gives.
    game.PlayerFaction = nullptr;
    const uint32_t openingSeed = GetRandSeed();
    const int32_t openingPreRolled = PreRolledIndex;
    EditorMode = true;
    const bool built = game.CheckScript();
    EditorMode = false;
    ASSERT_TRUE(built) << "the scenario script found errors";
    GiveWhatNoScriptKeywordSets();
    ASSERT_FALSE(HasFatalFailure());
    // A stack's rules of engagement are mended at every refresh, also the ones of a stack half built, whose units
    // are not yet all active: a stack left more cautious than it need be once whole takes the boldest rules again.
    for (int32_t i = 0; i < game.Factions->Count(); ++i)
      for (TGroup* stack : game.Factions->GetFaction(i)->Groups())
        if (stack->GetROE() != 1 && stack->IsROEAllowed(1)) stack->SetROE(1);
    // Forming the Army of the Marches draws a die (the pick among its leaders), which moved the dice the editor
    // then drew the first turn's weather with. The weather is drawn again from the dice as they stood before the
    // script, so that the opening weather does not hang on how many draws the armies' blocks happen to make.
    SetRandSeed(openingSeed);
    PreRolledIndex = openingPreRolled;
    ASSERT_TRUE(AltWeatherCalc ? game.Weather->CalcWeathersAlt(game.CurrentTurn)
                               : game.Weather->CalcWeathers(game.CurrentTurn));
    ASSERT_TRUE(game.Serialize(written));
  }

  static TGroup& DemoStack(int32_t uid) {
    TGroup* stack = TForceIndex::FindGroup(uid);
    if (!stack) throw std::runtime_error("no demo stack " + std::to_string(uid));
    return *stack;
  }

  static void March(TGroup& stack, int32_t destination, std::initializer_list<int32_t> path) {
    stack.PositionEditable = 1;
    stack.SetEndSubSpace(destination);
    stack.PositionEditable = 0;
    for (int32_t region : path) stack.Path.Add(region);
  }

  // What the stacks are doing when the war opens, which a scenario script has no keyword for: their special
  // orders, the moves under way, the garrison embarked on the fleet, the rail destination and the landing target;
  // the internal name the scenario's events find a brigade by; a regiment's experience; and the names of the two corps, which joining the
  // Army of the Marches replaced with the headquarters' own.
  void GiveWhatNoScriptKeywordSets() {
    constexpr int32_t Valmeuse = 1, GulfOfVaux = 0, Ombrasca = 24, Montecalvo = 25, Portovessa = 31, Serenza = 32,
                      Calvena = 33, SantaVesta = 41, Gorelitsa = 10;
    const struct {
      int32_t stack;
      int32_t order;
    } orders[] = {{DemoForces::ArmyOfTheMarches, soForcedMarch}, {DemoForces::ArdPioneers, soBuildDepot},
                  {DemoForces::ArdMilitia, soSelfDestruct},      {DemoForces::ArdLandingFlotilla, soDistantUnload},
                  {DemoForces::ArdChannelSquadron, soNavalIntercept}, {DemoForces::VolGulfSquadron, soBombard},
                  {DemoForces::VolMountainCorps, soAssault}};
    try {
      for (const auto& o : orders) DemoStack(o.stack).Orders.Add(o.order);
      DemoStack(DemoForces::ArdLandingFlotilla).LandingTarget = Valmeuse;
      // A script puts a stack inside a city only: the garrison of Montbrume holds the pass fort.
      DemoStack(DemoForces::ArdPassGarrison).InStructure = 1;
      DemoStack(DemoForces::ArdFirstCorps).SetName("ARD I Corps");
      DemoStack(DemoForces::ArdSecondCorps).SetName("ARD II Corps");
      TUnit* brigade = TForceIndex::FindUnit(DemoForces::MarchesBrigade);
      ASSERT_NE(brigade, nullptr);
      brigade->UniqueTag = "Royal Line Brigade of the Marches";
      // A script gives experience in whole levels: the seasoned regiment's fifth level is topped up to the
      // experience its campaigns earned it.
      TSubUnit* seasoned = TForceIndex::FindSubUnit(DemoForces::SeasonedRegiment);
      ASSERT_NE(seasoned, nullptr);
      seasoned->SetExperience(SeasonedExperience);
      // Marisca's field army marches down the Vessa to its mouth, and its garrison sails from Serenza with the
      // home fleet across the strait to Santa Vesta; Volskaya's field army is sent to the Gulf of Vaux, where no
      // land route leads, and the garrison of Kresnograd is redeployed by rail to Gorelitsa.
      March(DemoStack(DemoForces::MarFieldArmy), Portovessa, {Montecalvo, Ombrasca, Portovessa});
      TGroup& garrison = DemoStack(DemoForces::MarGarrison);
      TGroup& fleet = DemoStack(DemoForces::MarHomeFleet);
      March(garrison, SantaVesta, {Serenza, Calvena, SantaVesta});
      garrison.LinkGroupUID = fleet.UID;
      fleet.LinkGroupUID = garrison.UID;
      March(DemoStack(DemoForces::VolFieldArmy), GulfOfVaux, {});
      TGroup& kresnograd = DemoStack(DemoForces::VolGarrison);
      kresnograd.Orders.Add(soStrategicRedeploy);
      kresnograd.RedeployRegionUID = Gorelitsa;
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }

  // Loads a file's lines as the kind given, from the path given.
  bool Load(TGameSim& game, TextLines lines, int32_t kind, const std::string& path) {
    game.DataType = kind;
    game.GameFile = path;
    return game.UnSerialize(lines);
  }
};

TEST_F(DemoScenarioTest, TheScenarioLoadsAndItsHostFileSavesAgainToTheSameBytes) {
  const TextLines scenario = DemoFileLines(ScenarioFile);
  ASSERT_GT(scenario.size(), 100u);
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(Load(game, scenario, DataTypeScenario, Mod + ScenarioFile));
  EXPECT_TRUE(game.GameLoaded);
  EXPECT_EQ(game.Factions->Count(), 5);
  ASSERT_NE(game.PlayerFaction, nullptr);
  EXPECT_EQ(game.PlayerFaction->GetFactionTag(), "ARD");
  EXPECT_GT(game.Factions->GetFaction(0)->GroupCount(), 0);
  EXPECT_EQ(game.CurrentTurn, 1);
  EXPECT_EQ(game.Side1, "ARD|");

  // Saved as the scenario it is, the file comes back as it stands.
  TextLines asScenario;
  ASSERT_TRUE(game.Serialize(asScenario));
  EXPECT_EQ(FileText(asScenario), FileText(scenario));

  // Saved as a host file, read back and saved again: the same bytes.
  game.DataType = DataTypeHost;
  game.GameName = "Demo game";
  TextLines host;
  ASSERT_TRUE(game.Serialize(host));
  EXPECT_EQ(host[4], "Demo game");
  const std::string hostText = FileText(host);
  ASSERT_TRUE(Load(game, host, DataTypeHost, Mod + "Saves\\Demo game\\Demo game.hst"));
  TextLines again;
  ASSERT_TRUE(game.Serialize(again));
  EXPECT_EQ(FileText(again), hostText);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(CountLogLines("TGameSim.UnSerialize"), 0);
}

// The path of a hosted turn: the file's text read whole and taken apart in
// place, and the game written straight into one text. A host file written so,
// read back the same way and written again, gives the same bytes, and the
// same bytes as the list of lines joined.
TEST_F(DemoScenarioTest, AHostFileReadFromItsTextAndWrittenAsTextKeepsItsBytes) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(Load(game, DemoFileLines(ScenarioFile), DataTypeScenario, Mod + ScenarioFile));
  game.DataType = DataTypeHost;
  game.GameName = "Demo game";
  std::string first;
  ASSERT_TRUE(game.Serialize(first));
  TextLines asLines;
  ASSERT_TRUE(game.Serialize(asLines));
  EXPECT_EQ(FileText(asLines), first);

  for (int round = 0; round < 2; ++round) {
    TFileText file;
    file.Assign(first);
    game.DataType = DataTypeHost;
    game.GameFile = Mod + "Saves\\Demo game\\Demo game.hst";
    ASSERT_TRUE(game.UnSerialize(file.Lines())) << "round " << round;
    std::string again;
    ASSERT_TRUE(game.Serialize(again));
    EXPECT_EQ(again, first) << "round " << round;
  }
  EXPECT_EQ(CountLogLines("TGameSim.UnSerialize"), 0);
}

// The files of one turn end: the whole game's file keeps the blocks every
// faction's view holds alike (its stacks, the region and weather blocks), and
// the views written after it copy them. Each file is the one written without
// copies; the views under fog show some stacks only, so that both the copied
// and the hidden stacks are met.
TEST_F(DemoScenarioTest, TheViewsOfASetCopyTheSharedBlocksAndAreTheFilesWrittenWithout) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(Load(game, DemoFileLines(ScenarioFile), DataTypeScenario, Mod + ScenarioFile));
  game.DataType = DataTypeHost;
  game.GameName = "Demo game";
  FoWActivated = true;
  const auto blockCount = [](const std::string& text, std::string_view tag) {
    size_t count = 0;
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) ++count;
    return count;
  };
  const auto stackCount = [&blockCount](const std::string& text) { return blockCount(text, "{Group}"); };
  // Turn messages in every faction's list, for that faction and for others:
  // a view shows those for the viewer only, wherever they are kept.
  const int32_t factionCount = game.Factions->Count();
  std::vector<size_t> messagesFor(static_cast<size_t>(factionCount));
  for (int32_t i = 0; i < factionCount; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t owner = (i + k * 2) % factionCount;
      auto message = std::make_unique<TGameEvent>();
      message->OwnerUID = game.Factions->GetFaction(owner)->UID;
      message->Title = "Message " + std::to_string(k) + " of " + game.Factions->GetFaction(i)->GetFactionTag();
      game.Factions->GetFaction(i)->Events->AddEvent(std::move(message));
      ++messagesFor[static_cast<size_t>(owner)];
    }
  }

  std::string plainHost;
  ASSERT_TRUE(game.Serialize(plainHost));
  TBlockCopies copies;
  std::string host;
  // The whole game's file keeps its blocks: it leaves none out.
  TLeftOutBlock hostLeftOut{3, "stale"};
  ASSERT_TRUE(game.Serialize(host, nullptr, &copies, &hostLeftOut));
  EXPECT_EQ(host, plainHost);
  EXPECT_TRUE(hostLeftOut.bytes.empty());
  EXPECT_FALSE(copies.Keeping());
  bool someHidden = false;
  for (int32_t i = 0; i < game.Factions->Count(); ++i) {
    const TFaction* viewer = game.Factions->GetFaction(i);
    std::string plain, copied;
    ASSERT_TRUE(game.Serialize(plain, viewer));
    ASSERT_TRUE(game.Serialize(copied, viewer, &copies));
    EXPECT_EQ(copied, plain) << viewer->GetFactionTag();
    // A view may leave the region and weather blocks out of its text: put
    // back where it says, the bytes of the whole game's text make the view.
    std::string part;
    TLeftOutBlock leftOut{7, "stale"};
    ASSERT_TRUE(game.Serialize(part, viewer, &copies, &leftOut));
    ASSERT_LE(leftOut.at, part.size());
    EXPECT_EQ(part.find("{GlobalRegionData}"), std::string::npos) << viewer->GetFactionTag();
    EXPECT_NE(leftOut.bytes.find("{GlobalRegionData}"), std::string_view::npos) << viewer->GetFactionTag();
    EXPECT_GE(leftOut.bytes.data(), host.data());
    EXPECT_LE(leftOut.bytes.data() + leftOut.bytes.size(), host.data() + host.size());
    EXPECT_EQ(part.substr(0, leftOut.at) + std::string(leftOut.bytes) + part.substr(leftOut.at), plain)
        << viewer->GetFactionTag();
    EXPECT_GT(stackCount(copied), 0u) << viewer->GetFactionTag();
    EXPECT_EQ(blockCount(copied, "{Event}"), messagesFor[static_cast<size_t>(i)]) << viewer->GetFactionTag();
    EXPECT_GT(blockCount(copied, "{Region}"), 0u) << viewer->GetFactionTag();
    someHidden = someHidden || stackCount(copied) < stackCount(host);
  }
  EXPECT_TRUE(someHidden);
  // The main unit class a view needed of another faction's stack is kept
  // for the next views by the stack's place in its faction's list: each
  // class kept is that stack's own.
  int32_t classesKept = 0;
  for (int32_t i = 0; i < game.Factions->Count(); ++i) {
    TFaction* faction = game.Factions->GetFaction(i);
    const std::vector<int32_t>* classes = copies.NumbersOf({TBlockCopies::StackClassesKind, faction->UID, 0});
    if (!classes) continue;
    ASSERT_EQ(classes->size(), static_cast<size_t>(faction->GroupCount())) << faction->GetFactionTag();
    for (int32_t k = 0; k < faction->GroupCount(); ++k) {
      const int32_t kept = (*classes)[static_cast<size_t>(k)];
      if (kept == TDetectionMemo::UnknownStackClass) continue;
      ++classesKept;
      EXPECT_EQ(kept, faction->GetGroup(k)->GetMainUnitClass(true)) << faction->GetFactionTag() << " " << k;
    }
  }
  EXPECT_GT(classesKept, 0);

  // The copies are the blocks as they were kept: a stack changed after them
  // is written afresh only without them (which is why a set is written from
  // a game that does not change in between).
  TFaction* owner = game.Factions->GetFaction(0);
  ASSERT_GT(owner->GroupCount(), 0);
  TGroup* stack = owner->GetGroup(0);
  const std::string kept = stack->Name;
  ASSERT_FALSE(kept.empty());
  stack->Name = "Renamed stack";
  std::string copied, fresh;
  ASSERT_TRUE(game.Serialize(copied, owner, &copies));
  ASSERT_TRUE(game.Serialize(fresh, owner));
  EXPECT_EQ(copied.find("Renamed stack"), std::string::npos);
  EXPECT_NE(fresh.find("Renamed stack"), std::string::npos);
  // Kept afresh, they follow the game again.
  ASSERT_TRUE(game.Serialize(host, nullptr, &copies));
  ASSERT_TRUE(game.Serialize(copied, owner, &copies));
  EXPECT_EQ(copied, fresh);
}

// A stack that stands in one of its faction's convoy boxes is shown in every
// view, whether the viewer sees it or not. The views of a set keep that
// answer by the stack's place in its faction's list: each view is still the
// file written without copies, and each answer kept is that stack's own.
TEST_F(DemoScenarioTest, TheViewsOfASetShowTheStacksInTheirFactionsBoxesByTheAnswersKept) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(Load(game, DemoFileLines(ScenarioFile), DataTypeScenario, Mod + ScenarioFile));
  game.DataType = DataTypeHost;
  game.GameName = "Demo game";
  FoWActivated = true;
  // Every stack named apart, so that a view's text tells which it shows.
  const auto marker = [](const TGroup& stack) { return "Marked stack " + std::to_string(stack.UID) + " end"; };
  for (int32_t i = 0; i < game.Factions->Count(); ++i) {
    TFaction* faction = game.Factions->GetFaction(i);
    for (int32_t k = 0; k < faction->GroupCount(); ++k) faction->GetGroup(k)->Name = marker(*faction->GetGroup(k));
  }
  // A stack that a view of another faction's does not show, and that view.
  TFaction* owner = nullptr;
  int32_t boxed = -1;
  const TFaction* blind = nullptr;
  for (int32_t v = 0; v < game.Factions->Count() && !owner; ++v) {
    const TFaction* viewer = game.Factions->GetFaction(v);
    std::string view;
    ASSERT_TRUE(game.Serialize(view, viewer));
    for (int32_t i = 0; i < game.Factions->Count() && !owner; ++i) {
      TFaction* faction = game.Factions->GetFaction(i);
      if (faction == viewer) continue;
      for (int32_t k = 0; k < faction->GroupCount() && !owner; ++k) {
        if (view.find(marker(*faction->GetGroup(k))) != std::string::npos) continue;
        owner = faction;
        boxed = k;
        blind = viewer;
      }
    }
  }
  ASSERT_NE(owner, nullptr);
  const TGroup* stack = owner->GetGroup(boxed);
  ASSERT_FALSE(owner->ConvoyBoxes.HasKey(stack->StartSubSpace));
  owner->ConvoyBoxes.Add(stack->StartSubSpace, 100);

  const auto stackCount = [](const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find("{Group}"); at != std::string::npos; at = text.find("{Group}", at + 1)) ++count;
    return count;
  };
  TBlockCopies copies;
  std::string host;
  ASSERT_TRUE(game.Serialize(host, nullptr, &copies));
  bool someHidden = false;
  for (int32_t v = 0; v < game.Factions->Count(); ++v) {
    const TFaction* viewer = game.Factions->GetFaction(v);
    std::string plain, copied;
    ASSERT_TRUE(game.Serialize(plain, viewer));
    ASSERT_TRUE(game.Serialize(copied, viewer, &copies));
    EXPECT_EQ(copied, plain) << viewer->GetFactionTag();
    EXPECT_NE(copied.find(marker(*stack)), std::string::npos) << viewer->GetFactionTag();
    someHidden = someHidden || stackCount(copied) < stackCount(host);
  }
  EXPECT_TRUE(someHidden);
  const std::vector<int32_t>* kept = copies.NumbersOf({TBlockCopies::StackBoxesKind, owner->UID, 0});
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->size(), static_cast<size_t>(owner->GroupCount()));
  EXPECT_EQ((*kept)[static_cast<size_t>(boxed)], 1) << blind->GetFactionTag();
  int32_t answersKept = 0;
  for (int32_t k = 0; k < owner->GroupCount(); ++k) {
    const int32_t answer = (*kept)[static_cast<size_t>(k)];
    if (answer == -1) continue;
    ++answersKept;
    const int32_t region = owner->GetGroup(k)->StartSubSpace;
    const bool hub = region >= 0 && region < RegionDefs->Count() && RegionDefs->Get(region)->IsTradeHub;
    const bool inBox = owner->ConvoyBoxes.HasKey(region) || owner->BlockadeZones.HasKey(region) || hub;
    EXPECT_EQ(answer, inBox ? 1 : 0) << k;
  }
  EXPECT_GT(answersKept, 1);
}

// A view of a set looks only at the region records that the first file found
// not empty with every stack of their faction shown, while the faction keeps
// as many records as then. A record kept only by a stack that one view hides
// is among them, and a record added or taken away since makes the next view
// look at all of that faction's records again and note them afresh: each view
// is still the file written without copies.
TEST_F(DemoScenarioTest, TheViewsOfASetLookAtTheRecordsTheFirstFileFoundWhileTheirCountHolds) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(Load(game, DemoFileLines(ScenarioFile), DataTypeScenario, Mod + ScenarioFile));
  game.DataType = DataTypeHost;
  game.GameName = "Demo game";
  FoWActivated = true;
  const auto shownStacks = [](const std::string& text) {
    std::set<int32_t> uids;
    const std::string tag = "{Group}\r\n";
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
      const size_t from = text.find_first_not_of(' ', at + tag.size());
      uids.insert(std::stoi(text.substr(from, text.find('\r', from) - from)));
    }
    return uids;
  };
  const int32_t factionCount = game.Factions->Count();
  // A stack of one faction that another faction's view hides, alone with the
  // faction's other hidden stacks in a record that nothing else keeps.
  TFaction* owner = nullptr;
  const TFaction* blind = nullptr;
  TRegion* kept = nullptr;
  for (int32_t a = 0; a < factionCount && !kept; ++a) {
    TFaction* candidate = game.Factions->GetFaction(a);
    for (int32_t v = 0; v < factionCount && !kept; ++v) {
      const TFaction* viewer = game.Factions->GetFaction(v);
      if (viewer == candidate) continue;
      for (int32_t g = 0; g < candidate->GroupCount() && !kept; ++g) {
        const int32_t region = candidate->GetGroup(g)->StartSubSpace;
        TRegion* record = candidate->Regions->Fetch(region, false);
        if (!record || record->HasStructures() || candidate->HasRgnDecisionActIn(region)) continue;
        record->Control = 0;
        record->Loyalty = 0;
        record->ColonialPen = 0;
        record->AirRecoMod = 0;
        if (!record->IsEmpty(false) || record->IsEmpty(true)) continue;
        std::string view;
        ASSERT_TRUE(game.Serialize(view, viewer));
        const std::set<int32_t> shown = shownStacks(view);
        bool hidden = true;
        for (int32_t h = 0; h < candidate->GroupCount(); ++h)
          if (candidate->GetGroup(h)->StartSubSpace == region && shown.count(candidate->GetGroup(h)->UID)) hidden = false;
        if (!hidden) continue;
        owner = candidate;
        blind = viewer;
        kept = record;
      }
    }
  }
  ASSERT_NE(kept, nullptr) << "no hidden stack stands alone in a record";

  TBlockCopies copies;
  std::string host;
  ASSERT_TRUE(game.Serialize(host, nullptr, &copies));
  // What the first file noted: each faction's count of records and the places
  // of those not empty with all its stacks shown, the owner's kept record
  // among them; some faction has empty records that later views pass by.
  bool somePassedBy = false;
  for (int32_t f = 0; f < factionCount; ++f) {
    const TFaction* faction = game.Factions->GetFaction(f);
    std::set<int32_t> stackRegions;
    for (int32_t g = 0; g < faction->GroupCount(); ++g) stackRegions.insert(faction->GetGroup(g)->StartSubSpace);
    std::vector<int32_t> expected{faction->Regions->Count()};
    for (int32_t i = 0; i < faction->Regions->Count(); ++i) {
      const TRegion* record = faction->Regions->Get(i);
      if (!record->IsEmpty(stackRegions.count(record->UID) > 0)) expected.push_back(i);
    }
    const std::vector<int32_t>* noted = copies.NumbersOf({TBlockCopies::RecordListKind, faction->UID, 0});
    ASSERT_NE(noted, nullptr) << faction->GetFactionTag();
    EXPECT_EQ(*noted, expected) << faction->GetFactionTag();
    somePassedBy = somePassedBy || static_cast<int32_t>(expected.size()) - 1 < faction->Regions->Count();
  }
  EXPECT_TRUE(somePassedBy);

  // Each view adds the viewer's records of the regions it looks into, once:
  // written again, it adds none. The owner's count of records is made to
  // differ from the count noted, taking away empty records while the views
  // make them anew.
  const int32_t notedCount = copies.NumbersOf({TBlockCopies::RecordListKind, owner->UID, 0})->front();
  const auto writeEveryView = [&] {
    for (int32_t f = 0; f < factionCount; ++f) {
      std::string view;
      ASSERT_TRUE(game.Serialize(view, game.Factions->GetFaction(f)));
    }
  };
  writeEveryView();
  for (int32_t i = owner->Regions->Count() - 1; i >= 0 && owner->Regions->Count() == notedCount; --i) {
    TRegion* record = owner->Regions->Get(i);
    if (record == kept || !record->IsEmpty(true)) continue;
    owner->Regions->Remove(record);
    writeEveryView();
    i = std::min(i, owner->Regions->Count());
  }
  ASSERT_NE(owner->Regions->Count(), notedCount);
  // The blind view, written next, looks at all the owner's records and notes
  // them afresh, the kept one among them although it shows not its stack;
  // the owner's own view, which adds no record, takes the new notes and
  // writes the kept record with the stack.
  for (const TFaction* viewer : {blind, static_cast<const TFaction*>(owner)}) {
    const int32_t before = owner->Regions->Count();
    std::string copied, plain;
    ASSERT_TRUE(game.Serialize(copied, viewer, &copies));
    EXPECT_EQ(owner->Regions->Count(), before);
    ASSERT_TRUE(game.Serialize(plain, viewer));
    EXPECT_EQ(copied, plain) << viewer->GetFactionTag();
  }
  const std::vector<int32_t>* renoted = copies.NumbersOf({TBlockCopies::RecordListKind, owner->UID, 0});
  ASSERT_NE(renoted, nullptr);
  ASSERT_FALSE(renoted->empty());
  EXPECT_EQ(renoted->front(), owner->Regions->Count());
  int32_t keptPlace = -1;
  for (int32_t i = 0; i < owner->Regions->Count(); ++i)
    if (owner->Regions->Get(i) == kept) keptPlace = i;
  EXPECT_NE(std::find(renoted->begin() + 1, renoted->end(), keptPlace), renoted->end());
}

// The first file of a set notes each faction's messages by owner and
// whether the walk over its units wrote no line. A later view takes the
// viewer's messages from the notes while the count of messages holds, and
// leaves out the walk of a faction whose first walk was quiet; a faction
// whose walk wrote a line walks again in each view and writes it again.
// Each view is the file written without copies.
TEST_F(DemoScenarioTest, TheViewsOfASetTakeTheMessagesByOwnerAndTheQuietWalksTheFirstFileNoted) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(Load(game, DemoFileLines(ScenarioFile), DataTypeScenario, Mod + ScenarioFile));
  game.DataType = DataTypeHost;
  game.GameName = "Demo game";
  FoWActivated = true;
  const int32_t factionCount = game.Factions->Count();
  ASSERT_GE(factionCount, 3);
  // Messages of mixed owners in every faction's list, the owners out of order.
  for (int32_t i = 0; i < factionCount; ++i) {
    for (int32_t k = 0; k < 5; ++k) {
      auto message = std::make_unique<TGameEvent>();
      message->OwnerUID = game.Factions->GetFaction((i + 3 * k + 1) % factionCount)->UID;
      message->Title = "Message " + std::to_string(k) + " of " + game.Factions->GetFaction(i)->GetFactionTag();
      game.Factions->GetFaction(i)->Events->AddEvent(std::move(message));
    }
  }
  // The models whose domain the walk over a faction's units asks.
  const auto modelsOf = [](const TFaction& faction) {
    std::set<int32_t> models;
    for (int32_t g = 0; g < faction.GroupCount(); ++g)
      for (int32_t u = 0; u < faction.GetGroup(g)->Count(); ++u)
        if (const TUnitDef* def = faction.GetGroup(g)->GetUnit(u)->GetUnitDef())
          models.insert(static_cast<int32_t>(def->ModelTypes.Keys().Get(0)));
    return models;
  };
  // A model of the last faction's units given a domain no total counts: the
  // factions with a unit of it write a line for each such unit.
  TFaction* loud = game.Factions->GetFaction(factionCount - 1);
  ASSERT_FALSE(modelsOf(*loud).empty());
  const int32_t loudModelUID = *modelsOf(*loud).begin();
  TModel* loudModel = Models->Get(loudModelUID);
  ASSERT_NE(loudModel, nullptr);
  loudModel->Domain = 5;
  std::vector<bool> loudFactions;
  for (int32_t f = 0; f < factionCount; ++f)
    loudFactions.push_back(modelsOf(*game.Factions->GetFaction(f)).count(loudModelUID) > 0);

  TBlockCopies copies;
  std::string host;
  ASSERT_TRUE(game.Serialize(host, nullptr, &copies));
  for (int32_t f = 0; f < factionCount; ++f) {
    const TFaction* faction = game.Factions->GetFaction(f);
    std::vector<std::pair<int32_t, int32_t>> byOwner;
    for (int32_t i = 0; i < faction->Events->Count(); ++i)
      byOwner.emplace_back(faction->Events->GetEvent(i)->OwnerUID, i);
    std::sort(byOwner.begin(), byOwner.end());
    std::vector<int32_t> expected{faction->Events->Count()};
    for (const auto& [owner, place] : byOwner) {
      expected.push_back(owner);
      expected.push_back(place);
    }
    const std::vector<int32_t>* noted = copies.NumbersOf({TBlockCopies::EventListKind, faction->UID, 0});
    ASSERT_NE(noted, nullptr) << faction->GetFactionTag();
    EXPECT_EQ(*noted, expected) << faction->GetFactionTag();
    const std::vector<int32_t>* quiet = copies.NumbersOf({TBlockCopies::QuietUnitsKind, faction->UID, 0});
    ASSERT_NE(quiet, nullptr) << faction->GetFactionTag();
    EXPECT_EQ(*quiet, std::vector<int32_t>{loudFactions[static_cast<size_t>(f)] ? 0 : 1}) << faction->GetFactionTag();
  }
  ASSERT_NE(std::find(loudFactions.begin(), loudFactions.end(), false), loudFactions.end());
  // Every view, with copies and without, writes the loud unit's line once
  // more for its faction's block, and is the same file.
  for (int32_t f = 0; f < factionCount; ++f) {
    const TFaction* viewer = game.Factions->GetFaction(f);
    std::string plain, copied;
    const int before = CountLogLines("Domain not properly set");
    ASSERT_TRUE(game.Serialize(plain, viewer));
    const int plainLines = CountLogLines("Domain not properly set") - before;
    ASSERT_TRUE(game.Serialize(copied, viewer, &copies));
    EXPECT_EQ(CountLogLines("Domain not properly set") - before, 2 * plainLines) << viewer->GetFactionTag();
    EXPECT_GT(plainLines, 0);
    EXPECT_EQ(copied, plain) << viewer->GetFactionTag();
  }

  // The notes are what a view goes by: a unit of a quiet faction made loud
  // after the first file writes no line in a view with copies, and a message
  // given to another owner since stays with the owner noted; a message added
  // changes the count, and the views look at every message again.
  // A model that only factions noted quiet have units of.
  TFaction* quietOne = nullptr;
  TModel* quietModel = nullptr;
  for (int32_t f = 0; f < factionCount && !quietModel; ++f) {
    if (loudFactions[static_cast<size_t>(f)]) continue;
    for (const int32_t model : modelsOf(*game.Factions->GetFaction(f))) {
      bool onlyQuiet = true;
      for (int32_t other = 0; other < factionCount; ++other)
        if (loudFactions[static_cast<size_t>(other)] && modelsOf(*game.Factions->GetFaction(other)).count(model))
          onlyQuiet = false;
      if (!onlyQuiet) continue;
      quietOne = game.Factions->GetFaction(f);
      quietModel = Models->Get(model);
      break;
    }
  }
  ASSERT_NE(quietModel, nullptr);
  loudModel->Domain = 0;
  const int32_t quietDomain = quietModel->Domain;
  quietModel->Domain = 6;
  const TFaction* viewer = game.Factions->GetFaction(quietOne == game.Factions->GetFaction(0) ? 1 : 0);
  TGameEvent* moved = nullptr;
  for (int32_t i = 0; i < quietOne->Events->Count() && !moved; ++i)
    if (quietOne->Events->GetEvent(i)->OwnerUID == viewer->UID) moved = quietOne->Events->GetEvent(i);
  ASSERT_NE(moved, nullptr);
  moved->OwnerUID = quietOne->UID;
  const auto titleCount = [&moved](const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find(moved->Title); at != std::string::npos; at = text.find(moved->Title, at + 1)) ++count;
    return count;
  };
  std::string copied, plain;
  int before = CountLogLines("Domain not properly set");
  ASSERT_TRUE(game.Serialize(copied, viewer, &copies));
  EXPECT_EQ(CountLogLines("Domain not properly set"), before) << "the quiet faction's walk is left out";
  EXPECT_EQ(titleCount(copied), 1u) << "the message goes with the owner noted";
  ASSERT_TRUE(game.Serialize(plain, viewer));
  EXPECT_GT(CountLogLines("Domain not properly set"), before);
  EXPECT_EQ(titleCount(plain), 0u);
  auto added = std::make_unique<TGameEvent>();
  added->OwnerUID = viewer->UID;
  added->Title = "A message added after the first file";
  quietOne->Events->AddEvent(std::move(added));
  quietModel->Domain = quietDomain;
  ASSERT_TRUE(game.Serialize(copied, viewer, &copies));
  ASSERT_TRUE(game.Serialize(plain, viewer));
  EXPECT_EQ(titleCount(copied), 0u);
  EXPECT_NE(copied.find("A message added after the first file"), std::string::npos);
  EXPECT_EQ(copied, plain);
}

TEST_F(DemoScenarioTest, AGameSavedAndLoadedKeepsItsWeatherRelationsAndItems) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(Load(game, DemoFileLines(ScenarioFile), DataTypeScenario, Mod + ScenarioFile));
  ASSERT_NE(game.Weather, nullptr);
  // The scenario's starting state: Ardenia and Volskia hostile, Ardenia and
  // the League friends, four items under way (a war, an alliance, and the
  // League's passage and supply for Ardenia), a winter turn.
  EXPECT_EQ(GameRelations().GetValueByUID(1000001, 1000002, 0), -60);
  EXPECT_EQ(GameRelations().GetValueByUID(1000001, 1000003, 0), 40);
  EXPECT_EQ(GameDiploObjects().Count(), 4);
  int32_t wintry = 0;
  for (int32_t region = 0; region < 40; ++region) wintry += game.Weather->GetWeather(region) != WeatherClear;
  EXPECT_GT(wintry, 0);

  // Changed, saved as a host file, spoiled, and loaded again.
  constexpr int32_t Region = 2;
  const int32_t weather = game.Weather->GetWeather(Region) == WeatherMud ? WeatherSnow : WeatherMud;
  game.Weather->SetWeather(Region, weather);
  GameRelations().SetValueByUID(25, 1000002, 1000003);
  GameDiploObjects().Delete(0);
  game.DataType = DataTypeHost;
  TextLines host;
  ASSERT_TRUE(game.Serialize(host));
  game.Weather->SetWeather(Region, WeatherClear);
  GameRelations().SetValueByUID(0, 1000002, 1000003);
  GameDiploObjects().Clear();
  ASSERT_TRUE(Load(game, host, DataTypeHost, Mod + "Saves\\Demo game\\Demo game.hst"));
  EXPECT_EQ(game.Weather->GetWeather(Region), weather);
  EXPECT_EQ(GameRelations().GetValueByUID(1000002, 1000003, 0), 25);
  EXPECT_EQ(GameRelations().GetValueByUID(1000001, 1000002, 0), -60);
  ASSERT_EQ(GameDiploObjects().Count(), 3);
  EXPECT_EQ(GameDiploObjects().Get(0)->SenderUID, 1000001);
  EXPECT_EQ(GameDiploObjects().Get(0)->ReceiverUID, 1000003);
}

// Writes the demo scenario file from the demo's pieces: the factions with
// their region records and stacks, the shared region state, the scenario
// texts and the starting relations. Run it by hand after changing a piece.
// Under the advanced economy a region holds one exclusive structure of each
// family: the demo's exclusive structures must not share one, or the upkeep
// of a city would pull down the depot or fort beside it.
TEST_F(DemoScenarioTest, TheDemosExclusiveStructuresEachHaveAFamilyOfTheirOwn) {
  ASSERT_NE(StrucDefs, nullptr);
  std::set<int32_t> families;
  int32_t exclusive = 0;
  for (int32_t i = 0; i < StrucDefs->Count(); ++i) {
    const TStrucDef* def = StrucDefs->Get(i);
    if (!def || !def->IsExclusive) continue;
    ++exclusive;
    EXPECT_TRUE(families.insert(def->Family).second) << def->Name << " shares family " << def->Family;
  }
  EXPECT_GE(exclusive, 4);
}


// The committed scenario file is what the demo's scenario script builds from
// the demo's pieces: the script runs without an error line, and the frame it
// sets (the header, the victory rules and texts, the people of the regions it
// names) is in the file.
TEST_F(DemoScenarioTest, TheScenarioIsWhatItsScriptBuildsWithoutAnError) {
  // The script runs from a copy, so that its report is written in the test's own folder.
  testing::TempFolder folder;
  RunScriptFrom(folder);

  TGameSim& game = CreateGameSim();
  TextLines written;
  BuildDemoScenario(game, written);
  ASSERT_FALSE(HasFatalFailure());
  const std::string report = folder.Read("Scripts/ScriptReport1.txt");
  ASSERT_FALSE(report.empty()) << "no report of the scenario script";
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  EXPECT_EQ(report.find("=>"), std::string::npos) << report;
  EXPECT_EQ(game.GameFile, Mod + ScenarioFile);
  // Compared whole without printing both files: the checks below say what differs in the frame.
  EXPECT_TRUE(FileText(written) == FileText(DemoFileLines(ScenarioFile)))
      << "the committed scenario differs from what its script builds: run WriteTheDemoScenarioFile";

  // The header: start, last turn and calendar, the display name, the texts and the sides.
  ASSERT_GT(written.size(), 20u);
  EXPECT_EQ(written[2], "1");
  EXPECT_EQ(written[3], "36");
  EXPECT_EQ(written[5], "The War of the Vaux");
  EXPECT_EQ(written[6], "Ardenia, Volskia and the Marisc League contend for the river provinces of Tolkia.");
  EXPECT_EQ(written[7], "ARD|");
  EXPECT_EQ(written[8], "VOL|MAR|");
  EXPECT_EQ(written[10], "Balanced");
  EXPECT_EQ(written[20], "-256|-256|9877|7076");

  // Loaded again, the game holds the victory rules of each nation and the people the script gave.
  ASSERT_TRUE(Load(game, written, DataTypeScenario, Mod + ScenarioFile));
  EXPECT_EQ(game.TurnsPerYear, 12);
  EXPECT_TRUE(game.LoyaltyRule);
  EXPECT_EQ(game.ScenBackGround1.rfind("The Congress of the Vaux has failed", 0), 0u) << game.ScenBackGround1;
  const struct {
    const char* tag;
    int32_t winLevel;
    const char* winParams;
    size_t objectives;
    int32_t capital;
  } nations[] = {
      {"ARD", 2, "The Vessa is Ardenian|0|The river provinces of Tolkia are held by the Kingdom of Ardenia.|NULL|NULL|", 3, 8},
      {"VOL", 2, "The Fords of the Vessa|0|Volskia holds the river provinces of Tolkia.|NULL|NULL|", 3, 11},
      {"MAR", 1, "The Riviera Holds|0|The Marisc League keeps its coast and its trade.|NULL|NULL|", 2, 32},
  };
  for (const auto& nation : nations) {
    const TFaction* faction = game.FindFactionByTag(nation.tag);
    ASSERT_NE(faction, nullptr) << nation.tag;
    EXPECT_EQ(faction->VictoryLevel, nation.winLevel) << nation.tag;
    EXPECT_EQ(faction->WinParams, nation.winParams) << nation.tag;
    EXPECT_FALSE(faction->LoseParams.empty()) << nation.tag;
    EXPECT_FALSE(faction->VictoryConditions.empty()) << nation.tag;
    EXPECT_EQ(static_cast<size_t>(faction->Objectives.Count()), nation.objectives) << nation.tag;
    // Governed from one capital, its own city, which the script named.
    ASSERT_EQ(faction->CapitalRegions.Count(), 1) << nation.tag;
    EXPECT_EQ(faction->CapitalRegions.Keys().Get(0), nation.capital) << nation.tag;
    EXPECT_EQ(faction->CapitalRegions.Values().Get(0), 100) << nation.tag;
    EXPECT_EQ(game.RegionCmns->Get(nation.capital)->LegitOwnerUID, faction->UID) << nation.tag;
    const std::string capitalLine = "SetCapitals: " + faction->GetFactionName() + " " +
                                    game.RegionCmns->Get(nation.capital)->Name +
                                    " is a capital region with coefficient set to: 100";
    EXPECT_NE(report.find(capitalLine), std::string::npos) << capitalLine << "\n" << report;
    EXPECT_NE(report.find("Set Faction Relationships: " + faction->GetFactionName()), std::string::npos)
        << nation.tag << "\n" << report;
  }

  // Where the nations stand: Ardenia and Volskia at war, the League on
  // Ardenia's side and wary of Volskia; a relation reads the same both ways.
  const struct {
    int32_t from;
    int32_t to;
    int32_t value;
  } relations[] = {{1000001, 1000002, -60}, {1000001, 1000003, 40}, {1000002, 1000003, -10}};
  for (const auto& r : relations) {
    EXPECT_EQ(GameRelations().GetValueByUID(r.from, r.to, 0), r.value) << r.from << "<>" << r.to;
    EXPECT_EQ(GameRelations().GetValueByUID(r.to, r.from, 0), r.value) << r.to << "<>" << r.from;
  }
  const TFaction* ardenia = game.FindFactionByTag("ARD");
  ASSERT_NE(ardenia, nullptr);
  EXPECT_EQ(ardenia->GetRelationshipByTag("VOL"), -60);
  TRegionCmn* chernovod = game.RegionCmns->Get(13);
  ASSERT_NE(chernovod, nullptr);
  EXPECT_EQ(chernovod->GetPopTotal(), 12000);
  EXPECT_EQ(chernovod->Contentment, 30);
}

// The demo's armies are built by its scenario script through creation blocks: every block builds without an error,
// each nation has its stacks, the Army of the Marches is a general headquarters with the two corps under it, a
// brigade is filled with extra sub-units, the capital's worn brigade has a regiment at four hits of ten, a fort and a
// depot stand where the script put them, and Volskaya alone has its options.
TEST_F(DemoScenarioTest, ItsScriptBuildsTheDemosForcesWithCreationBlocks) {
  testing::TempFolder folder;
  RunScriptFrom(folder);
  TGameSim& game = CreateGameSim();
  TextLines written;
  BuildDemoScenario(game, written);
  ASSERT_FALSE(HasFatalFailure());
  const std::string report = folder.Read("Scripts/ScriptReport1.txt");
  EXPECT_EQ(report.find("=>"), std::string::npos) << report;
  EXPECT_NE(report.find("ApplyCreateUnit command, GHQStack Status " + std::to_string(DemoForces::ArmyOfTheMarches) +
                        " Army of the Marches"),
            std::string::npos)
      << report;

  // Each nation's stacks, every unit with its elements.
  const struct {
    const char* tag;
    int32_t stacks;
  } nations[] = {{"ARD", 14}, {"VOL", 8}, {"MAR", 3}};
  for (const auto& nation : nations) {
    const TFaction* faction = game.FindFactionByTag(nation.tag);
    ASSERT_NE(faction, nullptr) << nation.tag;
    EXPECT_EQ(faction->GroupCount(), nation.stacks) << nation.tag;
    for (const TGroup* stack : faction->Groups())
      for (int32_t i = 0; i < stack->Count(); ++i) EXPECT_GT(stack->GetUnit(i)->Count(), 0) << stack->GetName();
  }

  // The general headquarters and the corps under it, each led by its general.
  TGroup* army = TForceIndex::FindGroup(DemoForces::ArmyOfTheMarches);
  ASSERT_NE(army, nullptr);
  EXPECT_TRUE(army->IsHQStack());
  EXPECT_EQ(army->GetName(), "Army of the Marches");
  ASSERT_NE(army->GetLeader(), nullptr);
  EXPECT_EQ(army->GetLeader()->GetName(), "Marshal Gaspard Morvelle");
  EXPECT_EQ(army->GetLeaderUnit()->HQTag, "Army of the Marches");
  const struct {
    int32_t uid;
    const char* leader;
  } corps[] = {{DemoForces::ArdFirstCorps, "General Lucien Brassac"}, {DemoForces::ArdSecondCorps, "General Armand Ferrand"}};
  for (const auto& c : corps) {
    TGroup* stack = TForceIndex::FindGroup(c.uid);
    ASSERT_NE(stack, nullptr) << c.uid;
    ASSERT_NE(stack->GetLeader(), nullptr) << c.uid;
    EXPECT_EQ(stack->GetLeader()->GetName(), c.leader);
    EXPECT_EQ(stack->GetParentHQ(), army) << c.uid;
    EXPECT_EQ(stack->GetLeaderUnit()->HQAttachTag, "Army of the Marches") << c.uid;
  }

  // A brigade of one regiment from its definition, filled by two blocks of extra sub-units; the worn brigade of the
  // capital, one regiment short, the first at 40 percent.
  const struct {
    int32_t unit;
    std::vector<int32_t> subUnits, models, hits;
  } units[] = {
      {DemoForces::MarchesBrigade, {1001013, 1001014, 1001015, 1001016}, {15, 15, 15, 16}, {10, 10, 10, 6}},
      {DemoForces::ArdGarrisonBrigade, {DemoForces::WornRegiment, 1001036, 1001038}, {15, 15, 16}, {4, 10, 6}},
  };
  for (const auto& u : units) {
    const TUnit* unit = TForceIndex::FindUnit(u.unit);
    ASSERT_NE(unit, nullptr) << u.unit;
    ASSERT_EQ(static_cast<size_t>(unit->Count()), u.subUnits.size()) << u.unit;
    for (size_t i = 0; i < u.subUnits.size(); ++i) {
      const TSubUnit* subUnit = unit->GetSubUnit(static_cast<int32_t>(i));
      EXPECT_EQ(subUnit->UID, u.subUnits[i]) << u.unit;
      EXPECT_EQ(subUnit->ModelUID, u.models[i]) << u.unit;
      EXPECT_EQ(subUnit->Hits, u.hits[i]) << u.unit;
    }
  }
  EXPECT_EQ(TForceIndex::FindSubUnit(DemoForces::SeasonedRegiment)->GetExpLevel(), 5);

  // The fort and the depot, each in its nation's record of the region, whole and working.
  const struct {
    const char* tag;
    int32_t region, uid, def;
    const char* name;
  } structures[] = {{"ARD", 15, DemoForces::AldricBattery, 1, "Aldric Battery"},
                    {"VOL", 18, DemoForces::LessovkaMagazine, 2, "Lessovka Magazine"}};
  for (const auto& expected : structures) {
    TFaction* faction = game.FindFactionByTag(expected.tag);
    ASSERT_NE(faction, nullptr);
    const TRegion* record = faction->Regions->Fetch(expected.region, false);
    ASSERT_NE(record, nullptr) << expected.name;
    const TStructure* found = nullptr;
    for (int32_t i = 0; i < record->Structures.Count(); ++i)
      if (record->Structures.Get(i)->UID == expected.uid) found = record->Structures.Get(i);
    ASSERT_NE(found, nullptr) << expected.name;
    EXPECT_EQ(found->DefUID, expected.def);
    EXPECT_EQ(found->Name, expected.name);
    EXPECT_EQ(found->Level, 1);
    EXPECT_TRUE(found->Active);
  }

  // Volskaya's options; the other nations have none.
  TActorPoolRec levy;
  game.FindFactionByTag("VOL")->GetActorPoolRec(5101, "NULL", levy);
  EXPECT_EQ(levy.Title, "Levy of the Steppe");
  EXPECT_EQ(levy.MaxUse, 2);
  EXPECT_EQ(levy.Cost.Money, 400);
  EXPECT_EQ(levy.Cost.Conscripts, 2);
  TActorPoolRec loan;
  game.FindFactionByTag("VOL")->GetActorPoolRec(5102, "NULL", loan);
  EXPECT_EQ(loan.MaxUse, 1);
  for (const char* tag : {"ARD", "MAR"}) {
    TActorPoolRec none;
    game.FindFactionByTag(tag)->GetActorPoolRec(5101, "NULL", none);
    EXPECT_EQ(none.MaxUse, 0) << tag;
  }
}

TEST_F(DemoScenarioTest, DISABLED_WriteTheDemoScenarioFile) {
  TGameSim& game = CreateGameSim();
  TextLines written;
  BuildDemoScenario(game, written);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(game.GameFile, Mod + ScenarioFile);
  ASSERT_TRUE(platform::WriteFileAtomic(game.GameFile, FileText(written)));
}

}  // namespace
}  // namespace tolk
