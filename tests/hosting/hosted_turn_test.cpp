// Tests of a whole hosted turn of the demo game: the files it writes, plain and zipped, the turns it refuses or drops, and that the same turn hosted twice writes the same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_table.h"
#include "game/game_fixture.h"
#include "hosted_demo_fixture.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "hosting/host_file_links.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFactionTags;
using testing::DemoHostFile;
using testing::DemoTurnFile;
using testing::FirstDifference;
using testing::FolderContent;
using testing::FileText;



FolderContent ReadFolder(const std::string& folder) {
  FolderContent content;
  for (const std::string& path : platform::ListFilesRecursive(folder, "*")) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
    const bool zipped = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
    if (zipped) {
      TextLines lines;
      EXPECT_TRUE(LoadGameFileLines(path, lines)) << path;
      bytes = FileText(lines);
    }
    content[path.substr(folder.size())] = bytes;
  }
  return content;
}


class HostedTurnTest : public testing::HostedDemoGameTest {
 protected:
  // The turn's files are what is looked at here: the other nations give no orders unless a test writes them, so
  // the turn waits for them, or the computer opponent plays them, as the game would.
  HostedTurnTest() { OthersGiveTheirOrders = false; }
  ~HostedTurnTest() override { SetHostStepHook(nullptr); }

  // The files of the game folder, by their relative paths.
  FolderContent GameFolder() { return ReadFolder(Saved(DemoGameName)); }

  // A player's machine: his turn file is loaded, the change made and the
  // orders saved, as ending his turn does before the host takes them.
  void SaveOrders(const std::string& turnFile, const std::function<void(TGameSim&)>& change) {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(turnFile)));
    ASSERT_NE(sim.PlayerFaction, nullptr);
    change(sim);
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }


  std::string HostFileText() {
    TextLines lines;
    EXPECT_TRUE(LoadGameFileLines(Saved(DemoHostFile), lines));
    return FileText(lines);
  }
};

// ---- A turn of the demo game ----

class HostedDemoTurnTest : public HostedTurnTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HostedDemoTurnTest, WritesTheNextTurnsFilesAndKeepsTheLastInABackup) {
  UseZip = GetParam();
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  TextLines before;
  ASSERT_TRUE(LoadGameFileLines(Saved(DemoHostFile), before));
  int32_t turnBefore = 0;
  ASSERT_TRUE(ParseHeaderInt(before[2], turnBefore));

  // The other nations' players give their orders for the first turn: they are human, so the next turn waits
  // for them (without any orders the computer opponent would play them from the first turn on).
  GiveTheOthersTheirOrders(DemoTurnFile);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(turnAfter, turnBefore + 1);

  // The host file and every playable faction's turn file are of the next
  // turn, zipped when asked.
  for (const std::string& file : {std::string(DemoHostFile)}) {
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(file), lines)) << file;
    int32_t turn = 0;
    ASSERT_TRUE(ParseHeaderInt(lines[2], turn));
    EXPECT_EQ(turn, turnBefore + 1) << file;
  }
  for (const char* tag : DemoFactionTags) {
    const std::string file = std::string("Demo\\Demo~") + tag + ".trn";
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(Saved(file), bytes)) << file;
    EXPECT_EQ(bytes.rfind("PK", 0) == 0, GetParam()) << file;
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(file), lines)) << file;
    int32_t turn = 0;
    ASSERT_TRUE(ParseHeaderInt(lines[2], turn)) << file;
    EXPECT_EQ(turn, turnBefore + 1) << file;
  }
  // The last turn's files are kept in the first backup, with its marker; the
  // orders file the turn was ended with is moved there.
  EXPECT_TRUE(platform::FileExists(Saved("Demo\\Backup1\\Demo.hst")));
  EXPECT_TRUE(platform::FileExists(Saved("Demo\\Backup1\\Demo~ARD.trn")));
  EXPECT_TRUE(platform::FileExists(Saved("Demo\\Backup1\\Demo~ARD.ord")));
  EXPECT_TRUE(platform::FileExists(Saved("Demo\\Backup1\\Demo - Turn" + std::to_string(turnBefore) + ".tag")));
  EXPECT_FALSE(platform::FileExists(Saved("Demo\\Demo~ARD.ord")));
  EXPECT_EQ(CountLogLines("THost.AbortProcess"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_GT(CountLogLines("Ended Hosting Phase"), 0);

  // The next turn waits for the orders of every human faction, then hosts.
  ResetLogger();
  EXPECT_FALSE(HostTurn(DemoTurnFile));
  EXPECT_EQ(CountLogLines("Orders file missing:"), 1);
  EXPECT_FALSE(platform::FolderExists(Saved("Demo\\Backup2")));
  // The other players end their turns; the turn is hosted once, when the
  // last orders are in.
  const bool hostedByVolskia = HostTurn("Demo\\Demo~VOL.trn");
  const bool hostedByLeague = !hostedByVolskia && HostTurn("Demo\\Demo~MAR.trn");
  EXPECT_TRUE(hostedByVolskia || hostedByLeague);
  TextLines next;
  ASSERT_TRUE(LoadGameFileLines(Saved(DemoHostFile), next));
  int32_t turnNext = 0;
  ASSERT_TRUE(ParseHeaderInt(next[2], turnNext));
  EXPECT_EQ(turnNext, turnBefore + 2);
  EXPECT_TRUE(platform::FileExists(Saved("Demo\\Backup2\\Demo.hst")));
  EXPECT_FALSE(platform::FolderExists(Saved("Demo\\Backup3")));
}

INSTANTIATE_TEST_SUITE_P(PlainAndZipped, HostedDemoTurnTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Zipped" : "Plain"; });

// ---- Turns that are refused or dropped ----

TEST_F(HostedTurnTest, AMissingGameOrHostFileHostsNothing) {
  EXPECT_FALSE(HostTurn(DemoTurnFile));
  EXPECT_FALSE(platform::FolderExists(Saved(DemoGameName)));

  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(platform::DeleteFileAt(Saved(DemoHostFile)));
  const FolderContent before = GameFolder();
  EXPECT_FALSE(HostTurn(DemoTurnFile));
  // Only the player's orders are saved; no turn is written, no backup made.
  FolderContent after = GameFolder();
  EXPECT_EQ(after.erase("\\Demo~ARD.ord"), 1u);
  EXPECT_EQ(FirstDifference(before, after), "");
}

TEST_F(HostedTurnTest, AStepThatFailsDropsTheTurnAndWritesNoFile) {
  const struct {
    const char* label;
    bool throws;
  } cases[] = {
      {"CheckStructures", true},                       // the start of the turn
      {"MoveGroups", true},                            // a day
      {"CheckBattle", false},                          // a day, failing without throwing
      {"PostHostProcess: CheckSeniority", true},       // the end of the turn
      {"PostHostProcess: CheckLoyaltyEffects", false}  // the end of the turn, failing without throwing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    // The orders are saved by the end of the turn before any step runs.
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
    const FolderContent before = GameFolder();
    int calls = 0;
    const THostStepHook hook = [&](std::string_view label) {
      if (label != c.label) return true;
      ++calls;
      if (c.throws) throw std::runtime_error("step failed on purpose");
      return false;
    };
    SetHostStepHook(&hook);
    ResetLogger();
    EXPECT_FALSE(HostTurn(DemoTurnFile));
    SetHostStepHook(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(FirstDifference(before, GameFolder()), "");
    EXPECT_GE(CountLogLines("THost.AbortProcess"), 1);
    ASSERT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
  }
}

TEST_F(HostedTurnTest, APlayerPasswordGuardsTheTurn) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  // The player's orders are saved under a password.
  const std::string password = HashPlayerPassword("Tiber and Rhine");
  Password = password;
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
  ASSERT_TRUE(sim.OnSaveGame(false));
  FreeGameSim();
  const FolderContent before = GameFolder();

  // Another player's password (or none) is refused: nothing is hosted or written.
  for (const std::string& other : {std::string(), HashPlayerPassword("Tiber")}) {
    Password = other;
    ResetLogger();
    EXPECT_FALSE(HostTurn(DemoTurnFile));
    EXPECT_EQ(CountLogLines("Password refused for"), 1);
    EXPECT_EQ(CountLogLines("Tiber"), 0);
    EXPECT_EQ(FirstDifference(before, GameFolder()), "");
  }

  Password = password;
  EXPECT_TRUE(HostTurn(DemoTurnFile));
}

// ---- Orders taken over ----

// The first stack of the faction with the tag, with at least one unit.
TGroup* FirstStack(TGameSim& sim, const char* tag) {
  TFaction* faction = sim.FindFactionByTag(tag);
  if (!faction) return nullptr;
  for (TGroup* group : faction->Groups())
    if (group->Count() > 0 && group->GetUnit(0)->Count() > 0) return group;
  return nullptr;
}

int32_t UnitTotal(TGameSim& sim, const char* tag) {
  int32_t total = 0;
  if (TFaction* faction = sim.FindFactionByTag(tag))
    for (TGroup* group : faction->Groups()) total += group->Count();
  return total;
}

TEST_F(HostedTurnTest, APlayersOrdersShowInTheNextTurn) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  int32_t stackUID = -1;
  ASSERT_NO_FATAL_FAILURE(SaveOrders(DemoTurnFile, [&](TGameSim& sim) {
    TGroup* stack = FirstStack(sim, "ARD");
    ASSERT_NE(stack, nullptr);
    stackUID = stack->UID;
    stack->CustomName = "Vanguard of Meuse";
  }));
  EXPECT_EQ(HostFileText().find("Vanguard of Meuse"), std::string::npos);

  ResetLogger();
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(CountLogLines("Starting CheckGroups"), 1);
  // The supply step of the simple rule also logs under a name that starts the same.
  EXPECT_EQ(CountLogLines("Ending CheckUnits") - CountLogLines("Ending CheckUnitsSupply"), 1);
  EXPECT_EQ(CountLogLines("THost.CheckGroups is not built yet"), 0);
  // Binding the units of the orders finds their faction among the host-side copies.
  EXPECT_EQ(CountLogLines("faction not found"), 0);
  // Honest orders hold nothing out of bounds, nor a damaged line.
  EXPECT_EQ(CountLogLines("refused"), 0);
  EXPECT_EQ(CountLogLines("no orders"), 0);
  // The stack carries its new name in the host file and in its player's turn file.
  for (const char* file : {DemoHostFile, DemoTurnFile}) {
    SCOPED_TRACE(file);
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(file), lines));
    TGameSim& sim = CreateGameSim();
    sim.DataType = DataTypeHost;
    sim.GameFile = Saved(file);
    ASSERT_TRUE(sim.UnSerialize(lines));
    const TGroup* stack = sim.FindFactionByTag("ARD")->GetGroupByUID(stackUID, true);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetName(), "Vanguard of Meuse");
    FreeGameSim();
  }
}

// The orders file beside a turn file is read back into the player's faction
// when the turn file is loaded; another faction's block there (copied from
// another player's folder) is ignored, and once made the player that
// faction, with its UID and stacks.
TEST_F(HostedTurnTest, OnlyThePlayersOwnOrdersAreReadBackOnLoad) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_NO_FATAL_FAILURE(SaveOrders(DemoTurnFile, [&](TGameSim& sim) {
    FirstStack(sim, "ARD")->CustomName = "Vanguard of Meuse";
  }));
  const std::string turnFile = Saved(DemoTurnFile);
  const std::string ordersFile = ExtractFilePath(turnFile) + ExtractBaseName(turnFile) + "." + ExtOrders;
  ASSERT_TRUE(platform::FileExists(ordersFile));
  int32_t ardeniaUID = -1;
  TextLines foreign;
  {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(turnFile));
    ardeniaUID = sim.PlayerFaction->UID;
    EXPECT_EQ(FirstStack(sim, "ARD")->CustomName, "Vanguard of Meuse");
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    TFactionBlockContext context;
    context.CurrentTurn = sim.CurrentTurn;
    ASSERT_TRUE(volskia->Serialize(foreign, context));
    FreeGameSim();
  }
  ASSERT_TRUE(SaveGameFileLines(ordersFile, foreign, false));

  ResetLogger();
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(turnFile));
  ASSERT_NE(sim.PlayerFaction, nullptr);
  EXPECT_EQ(sim.PlayerFaction->UID, ardeniaUID);
  EXPECT_EQ(sim.PlayerFaction->GetFactionTag(), "ARD");
  EXPECT_NE(FirstStack(sim, "ARD")->CustomName, "Vanguard of Meuse");
  EXPECT_EQ(CountLogLines("Orders file of another faction, ignored:"), 1);
  FreeGameSim();
}

// Puts a game password into Ardenia's block of a game file of the demo game.
void ProtectArdenia(const std::string& path, int32_t ardeniaUID, const std::string& stored) {
  TextLines lines;
  ASSERT_TRUE(LoadGameFileLines(path, lines));
  bool found = false;
  for (size_t i = 0; i + 1 + TFaction::IntSlotCount + TFaction::TextPassword < lines.size(); ++i) {
    if (Trim(lines[i]) != "{Faction}" || Trim(lines[i + 1]) != std::to_string(ardeniaUID)) continue;
    std::string& line = lines[i + 1 + TFaction::IntSlotCount + TFaction::TextPassword];
    line = line.substr(0, line.find_first_not_of(' ')) + stored;
    found = true;
  }
  ASSERT_TRUE(found) << path;
  ASSERT_TRUE(SaveGameFileLines(path, lines, false));
}

// A faction with a game password takes orders only with that password,
// checked as for its turn file; any other counts as no orders, and the log
// never shows a password.
TEST_F(HostedTurnTest, AProtectedFactionTakesOrdersOnlyWithItsPassword) {
  const std::string clear = "Tiber and Rhine";
  const std::string stored = HashPlayerPassword(clear);
  const std::string other = HashPlayerPassword("Tiber");
  const struct {
    const char* name;
    std::string setting;  // the Password setting of the machine that wrote the orders
    bool taken;
  } cases[] = {
      {"no password", std::string(), false},
      {"another password", other, false},
      {"the faction's password", stored, true},
      {"the clear text of an old setting", clear, true},
  };
  int32_t ardeniaUID = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGameFactions();
    ResetUIDCounters();
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    if (ardeniaUID < 0) {
      ASSERT_NO_FATAL_FAILURE(InspectHostFile([&](TGameSim& sim) { ardeniaUID = sim.FindFactionByTag("ARD")->UID; }));
    }
    ASSERT_NO_FATAL_FAILURE(ProtectArdenia(Saved(DemoHostFile), ardeniaUID, stored));
    // The player's turn file (unprotected, as a forger would have it, or
    // protected as the host wrote it) and his orders.
    if (c.taken) {
      ASSERT_NO_FATAL_FAILURE(ProtectArdenia(Saved(DemoTurnFile), ardeniaUID, stored));
    }
    Password = c.setting;
    ASSERT_NO_FATAL_FAILURE(
        SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->CustomName = "Sent orders"; }));
    Password.clear();
    ResetLogger();
    EXPECT_TRUE(HostTurn("Demo\\Demo~VOL.trn"));
    EXPECT_EQ(HostFileText().find("Sent orders") != std::string::npos, c.taken);
    EXPECT_EQ(CountLogLines("Orders file without the faction's password, no orders"), c.taken ? 0 : 1);
    EXPECT_EQ(CountLogLines(stored), 0);
    EXPECT_EQ(CountLogLines("Tiber"), 0);
    // The game keeps its own hash.
    EXPECT_NE(HostFileText().find(stored), std::string::npos);
    ASSERT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
  }
}

// Forged orders of Ardenia, handed in beside the honest orders of Volskia,
// whose player ends the turn: each is refused or has no effect, and the rest
// of the turn is hosted.
TEST_F(HostedTurnTest, ForgedOrdersAreRefusedOrIgnoredAndTheTurnHosted) {
  constexpr const char* ArdOrders = "Demo\\Demo~ARD.ord";
  constexpr const char* VolTurnFile = "Demo\\Demo~VOL.trn";
  // What the turn makes of the game without Ardenia's orders. A refused orders file still tells the computer
  // opponent that Ardenia has a player, who gave no orders: the reference is hosted alike, with an empty file
  // that gives no orders either (without any file the computer opponent would play Ardenia's first turn).
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ResetGameFactions();
  ResetUIDCounters();
  ASSERT_TRUE(platform::WriteFileAtomic(Saved(ArdOrders), ""));
  ResetLogger();
  ASSERT_TRUE(HostTurn(VolTurnFile));
  EXPECT_EQ(CountLogLines("Orders file truncated, no orders") + CountLogLines("Orders file unreadable, no orders"), 1);
  const std::string honestHostFile = HostFileText();
  int32_t ardUnits = 0, marUnits = 0, subUnitUID = -1, subUnitHits = 0;
  ASSERT_NO_FATAL_FAILURE(InspectHostFile([&](TGameSim& sim) {
    ardUnits = UnitTotal(sim, "ARD");
    marUnits = UnitTotal(sim, "MAR");
    TSubUnit* subUnit = FirstStack(sim, "ARD")->GetUnit(0)->GetSubUnit(0);
    subUnitUID = subUnit->UID;
    subUnitHits = subUnit->Hits;
  }));
  ASSERT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));

  const struct {
    const char* name;
    std::function<void()> forge;  // writes Ardenia's forged orders file
    const char* logged;           // the line that tells of the forgery
    bool asWithout;               // the turn is hosted byte for byte as without the file
  } cases[] = {
      {"another faction's block",
       [&] {
         // The League's orders, renamed for Ardenia.
         SaveOrders("Demo\\Demo~MAR.trn", [](TGameSim& sim) { FirstStack(sim, "MAR")->CustomName = "Forged"; });
         ASSERT_TRUE(platform::MoveFileAt(Saved("Demo\\Demo~MAR.ord"), Saved(ArdOrders)));
       },
       "Orders file refused", true},
      {"another faction's stack",
       [&] {
         // Ardenia's own orders with a stack of the League added to them.
         TextLines stack;
         InspectHostFile([&](TGameSim& sim) {
           TGroup* theirs = FirstStack(sim, "MAR");
           theirs->CustomName = "Forged";
           ASSERT_TRUE(theirs->Serialize(stack));
         });
         SaveOrders(DemoTurnFile, [](TGameSim&) {});
         TextLines lines;
         ASSERT_TRUE(LoadGameFileLines(Saved(ArdOrders), lines));
         ASSERT_EQ(lines.back(), "{/Faction}");
         for (const std::string& line : stack) lines.insert(lines.end() - 1, "  " + line);
         ASSERT_TRUE(SaveGameFileLines(Saved(ArdOrders), lines, false));
       },
       "is empty, destroyed", false},
      {"a changed hit count",
       [&] {
         SaveOrders(DemoTurnFile, [&](TGameSim& sim) {
           TSubUnit* subUnit = sim.PlayerFaction->GetSubUnitByUID(subUnitUID, true);
           ASSERT_NE(subUnit, nullptr);
           subUnit->Hits = subUnit->Hits > 1 ? 1 : subUnit->Hits + 5;
         });
       },
       "hits", true},
      {"random bytes between good lines",
       [&] {
         // The start of honest orders, 200 KB of noise, and the end tag.
         SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->CustomName = "Forged"; });
         TextLines lines;
         ASSERT_TRUE(LoadGameFileLines(Saved(ArdOrders), lines));
         std::string bytes;
         for (size_t i = 0; i < 62; ++i) bytes += lines[i] + "\r\n";
         std::mt19937 noise(32);
         for (size_t i = 0; i < 200 * 1024; ++i) bytes += static_cast<char>(noise() & 0xFF);
         bytes += "\r\n{/Faction}\r\n";
         ASSERT_TRUE(platform::WriteFileAtomic(Saved(ArdOrders), bytes));
       },
       "Orders file damaged", true},
      {"a stack name of a megabyte",
       [&] {
         SaveOrders(DemoTurnFile,
                    [](TGameSim& sim) { FirstStack(sim, "ARD")->Name = "Forged" + std::string(1 << 20, 'x'); });
       },
       "characters refused", true},
      {"a custom name longer than the rename box takes",
       [&] {
         SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->CustomName = "Forged name, 21 chars"; });
       },
       "custom name of 21 characters refused", true},
      {"a posture of 77",
       [&] { SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->Posture = 77; }); },
       "posture 77 refused", true},
      {"rules of engagement 99",
       [&] { SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->ROE = 99; }); },
       "rules of engagement 99 refused", true},
      {"a wait mode of -5",
       [&] { SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->WaitMode = -5; }); },
       "wait mode -5 refused", true},
      {"a special order 35",
       [&] { SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->Orders.Add(35); }); },
       "special orders refused, order 35", true},
      {"a combination kind of 4",
       [&] { SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->GetUnit(0)->FormedLevel = 4; }); },
       "combination kind 4 refused", true},
      {"taxes of -500",
       [&] {
         SaveOrders(DemoTurnFile, [](TGameSim& sim) {
           sim.PlayerFaction->Taxes.Clear();
           sim.PlayerFaction->Taxes.Add(0, -500);
         });
       },
       "taxes key 0 value -500 refused", true},
      {"taxes of 2147483647",
       [&] {
         SaveOrders(DemoTurnFile, [](TGameSim& sim) {
           sim.PlayerFaction->Taxes.Clear();
           sim.PlayerFaction->Taxes.Add(1, 2147483647);
         });
       },
       "taxes key 1 value 2147483647 refused", true},
      {"a truncated file",
       [&] {
         SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->CustomName = "Forged"; });
         TextLines lines;
         ASSERT_TRUE(LoadGameFileLines(Saved(ArdOrders), lines));
         lines.resize(lines.size() * 2 / 3);
         ASSERT_TRUE(SaveGameFileLines(Saved(ArdOrders), lines, false));
       },
       "Orders file truncated, no orders", true},
      {"a stale file",
       [&] {
         // Orders of the turn before: the block's turn line holds another turn.
         SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->CustomName = "Forged"; });
         TextLines lines;
         ASSERT_TRUE(LoadGameFileLines(Saved(ArdOrders), lines));
         int32_t turn = 0;
         ASSERT_TRUE(ParseHeaderInt(lines[16], turn));
         lines[16] = std::to_string(turn - 1);
         ASSERT_TRUE(SaveGameFileLines(Saved(ArdOrders), lines, false));
       },
       "Orders file refused, no orders", true},
      {"a truncated zipped file",
       [&] {
         UseZip = true;
         SaveOrders(DemoTurnFile, [](TGameSim& sim) { FirstStack(sim, "ARD")->CustomName = "Forged"; });
         UseZip = false;
         std::string bytes;
         ASSERT_TRUE(platform::ReadWholeFile(Saved(ArdOrders), bytes));
         ASSERT_EQ(bytes.rfind("PK", 0), 0u);
         ASSERT_TRUE(platform::WriteFileAtomic(Saved(ArdOrders), bytes.substr(0, bytes.size() / 2)));
       },
       "Orders file unreadable, no orders", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGameFactions();
    ResetUIDCounters();
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    ASSERT_NO_FATAL_FAILURE(c.forge());
    ResetLogger();
    EXPECT_TRUE(HostTurn(VolTurnFile));
    EXPECT_GE(CountLogLines(c.logged), 1);
    EXPECT_EQ(CountLogLines("THost.AbortProcess"), 0);
    const std::string hostFile = HostFileText();
    EXPECT_EQ(hostFile.find("Forged"), std::string::npos);
    if (c.asWithout) {
      EXPECT_EQ(hostFile, honestHostFile);
    }
    EXPECT_NO_FATAL_FAILURE(InspectHostFile([&](TGameSim& sim) {
      EXPECT_EQ(UnitTotal(sim, "ARD"), ardUnits);
      EXPECT_EQ(UnitTotal(sim, "MAR"), marUnits);
      const TSubUnit* subUnit = sim.FindFactionByTag("ARD")->GetSubUnitByUID(subUnitUID, true);
      ASSERT_NE(subUnit, nullptr);
      EXPECT_EQ(subUnit->Hits, subUnitHits);
    }));
    ASSERT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
  }
}

// The values that give a faction's region record a content of its own.
const std::set<std::string> ContentKeys = {"Control", "AirRecoMod", "Loyalty", "ColonialPen"};

// The {Region} records of a game file that hold nothing (no control, loyalty,
// penetration or reconnaissance, no structure) and stand where their faction
// has no stack in the file: such a record would only tell where a stack the
// viewer cannot see stands.
std::vector<int32_t> BareRecordsWithoutStacks(const TextLines& lines) {
  std::vector<int32_t> bare;
  auto integer = [](const std::string& text) {
    int32_t value = 0;
    return TryParseInteger(Trim(text), value) ? value : INT32_MIN;
  };
  for (size_t f = 0; f < lines.size(); ++f) {
    if (Trim(lines[f]) != "{Faction}") continue;
    size_t end = f + 1;
    while (end < lines.size() && Trim(lines[end]) != "{/Faction}") ++end;
    std::set<int32_t> stackRegions;
    std::vector<int32_t> empty;
    for (size_t i = f + 1; i < end; ++i) {
      const std::string line = Trim(lines[i]);
      // The region a stack stands in is the fourth number of its block.
      if (line == "{Group}" && i + 4 < end) stackRegions.insert(integer(lines[i + 4]));
      if (line != "{Region}") continue;
      int32_t uid = -1;
      bool holdsSomething = false;
      for (size_t k = i + 1; k < end && Trim(lines[k]) != "{/Region}"; ++k) {
        const std::string entry = Trim(lines[k]);
        if (entry == "{Structure}") holdsSomething = true;
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || entry.starts_with("{")) continue;
        const std::string key = Trim(entry.substr(0, equals));
        const int32_t value = integer(entry.substr(equals + 1));
        if (key == "UID") uid = value;
        else if (ContentKeys.count(key) && value != 0) holdsSomething = true;
      }
      if (!holdsSomething) empty.push_back(uid);
    }
    for (const int32_t uid : empty)
      if (!stackRegions.count(uid)) bare.push_back(uid);
    f = end;
  }
  return bare;
}

// The turn files of a new game's first turn are each faction's own view, as
// those of every later turn: another player's password hash stays in the host
// file, and the stacks a faction cannot see are left out.
TEST_F(HostedTurnTest, TheFirstTurnFilesShowEachFactionItsOwnView) {
  const std::string password = HashPlayerPassword("Tiber and Rhine");
  Password = password;
  TGameSim& sim = CreateGameSim();
  sim.OnNewGame_FilePicked(Mod + "Scens\\Demo.scn");
  ASSERT_TRUE(sim.GameLoaded);
  sim.OnNewGame_FactionPicked(1000001);
  ASSERT_TRUE(sim.GameStarted);
  FreeGameSim();

  const std::string hostFile = HostFileText();
  ASSERT_NE(hostFile.find(password), std::string::npos);
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const char* tag : DemoFactionTags) {
    SCOPED_TRACE(tag);
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(std::string("Demo\\Demo~") + tag + ".trn"), lines));
    const std::string turnFile = FileText(lines);
    EXPECT_EQ(turnFile.find(password) != std::string::npos, std::string(tag) == "ARD");
    // At the start of the demo no faction sees every stack of the others.
    EXPECT_LT(count(turnFile, "{Group}"), count(hostFile, "{Group}"));
    // No record tells where the stacks it does not see stand.
    EXPECT_EQ(BareRecordsWithoutStacks(lines), std::vector<int32_t>());
  }
}

// Another faction's block in a turn file leaves out the region records that
// only its unseen stacks would fill: a record with nothing in it but the
// place of a stack tells the viewer where a hidden force stands.
TEST_F(HostedTurnTest, ATurnFileShowsNoRecordOfAStackTheViewerCannotSee) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_NO_FATAL_FAILURE(InspectHostFile([&](TGameSim& sim) {
    TFaction* viewer = sim.FindFactionByTag("ARD");
    ASSERT_NE(viewer, nullptr);
    int32_t checked = 0;
    for (const char* tag : {"VOL", "MAR"}) {
      TFaction* other = sim.FindFactionByTag(tag);
      ASSERT_NE(other, nullptr);
      for (TGroup* hidden : other->Groups()) {
        if (hidden->IsSeenBy(viewer, -1)) continue;
        TRegion* record = other->Regions->Fetch(hidden->StartSubSpace, false);
        if (!record || record->Structures.Count() > 0) continue;
        // The record holds nothing but the stack.
        record->SetControl(0);
        record->SetLoyalty(0);
        record->SetColonialPen(0);
        record->SetAirRecoMod(0);
        SCOPED_TRACE(std::string(tag) + " in region " + std::to_string(record->UID));
        TFactionBlockContext context = TFactionBlockContext::FromGame();
        context.Hosting = true;
        context.TurnFileFactionUID = viewer->UID;
        TextLines lines;
        ASSERT_TRUE(other->Serialize(lines, context));
        EXPECT_EQ(BareRecordsWithoutStacks(lines), std::vector<int32_t>());
        ++checked;
      }
    }
    // The demo has such a stack to check.
    EXPECT_GT(checked, 0);
  }));
}

// ---- The same turn twice ----

TEST_F(HostedTurnTest, TheSameTurnHostedTwiceWritesTheSameFiles) {
  for (const bool zipped : {false, true}) {
    SCOPED_TRACE(zipped ? "zipped" : "plain");
    UseZip = zipped;
    // Hosts a fresh copy of the demo game; with a seed, the game's seed in
    // the host file is replaced first.
    auto hostOnce = [&](int32_t seed) {
      ResetGameFactions();
      ResetUIDCounters();
      CopyDemoGame();
      if (seed != 0) {
        TextLines lines;
        EXPECT_TRUE(LoadGameFileLines(Saved(DemoHostFile), lines));
        lines[19] = std::to_string(seed);
        EXPECT_TRUE(SaveGameFileLines(Saved(DemoHostFile), lines, zipped));
      }
      EXPECT_TRUE(HostTurn(DemoTurnFile));
      FolderContent files = GameFolder();
      EXPECT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
      return files;
    };
    const FolderContent first = hostOnce(0);
    const FolderContent second = hostOnce(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(FirstDifference(first, second), "");

    // The comparison sees a game with another seed.
    const FolderContent reseeded = hostOnce(12345);
    EXPECT_NE(FirstDifference(first, reseeded), "");
  }
}

// The host-side copies of the factions are read by the research step, then
// freed before the next turn's files are written: a whole game's text is
// never held beside two games.
TEST_F(HostedTurnTest, TheOrdersCopiesAreFreedBeforeTheFilesAreWritten) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  auto copies = [] {
    const TGameSim* sim = GameSim();
    const THost* host = sim ? sim->Host.get() : nullptr;
    return host && host->HostFactions ? host->HostFactions->Count() : -1;
  };
  int32_t copiesForResearch = -1;
  int32_t factions = -1;
  const THostStepHook hook = [&](std::string_view label) {
    if (label != "PostHostProcess: CheckResearch") return true;
    copiesForResearch = copies();
    factions = GameSim()->Factions->Count();
    return true;
  };
  std::vector<int32_t> copiesWhileWriting;
  host_links::THostFileLinkOverrides links;
  links.GameSerialize = [&](std::string& text, TFaction* viewing, bool fullView) {
    copiesWhileWriting.push_back(copies());
    // The game's own writing, unchanged.
    host_links::SetHostFileLinkOverrides(nullptr);
    const bool written = host_links::GameSerialize(text, viewing, fullView);
    host_links::SetHostFileLinkOverrides(&links);
    return written;
  };
  SetHostStepHook(&hook);
  host_links::SetHostFileLinkOverrides(&links);
  const bool hosted = HostTurn(DemoTurnFile);
  host_links::SetHostFileLinkOverrides(nullptr);
  SetHostStepHook(nullptr);
  ASSERT_TRUE(hosted);
  // Every faction has its copy (its orders, or its own block read back).
  EXPECT_EQ(copiesForResearch, factions);
  EXPECT_GT(copiesForResearch, 0);
  // The host file and every playable faction's turn file.
  EXPECT_EQ(copiesWhileWriting.size(), std::size(DemoFactionTags) + 1);
  for (const int32_t count : copiesWhileWriting) EXPECT_EQ(count, 0);
}

// The same orders hosted twice give the same files; other orders give others.
TEST_F(HostedTurnTest, TheSameOrdersHostedTwiceWriteTheSameFiles) {
  auto hostOnce = [&](const std::string& stackName) {
    ResetGameFactions();
    ResetUIDCounters();
    CopyDemoGame();
    SaveOrders(DemoTurnFile, [&](TGameSim& sim) { FirstStack(sim, "ARD")->CustomName = stackName; });
    EXPECT_TRUE(HostTurn("Demo\\Demo~VOL.trn"));
    FolderContent files = GameFolder();
    EXPECT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
    return files;
  };
  const FolderContent first = hostOnce("Vanguard");
  const FolderContent second = hostOnce("Vanguard");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(FirstDifference(first, second), "");
  EXPECT_NE(FirstDifference(first, hostOnce("Rearguard")), "");
}

// The demo game kept in the mod is a new game of the demo scenario under the
// mod's settings: its host file and every turn file carry the scenario's
// rules line (diplomacy through items among them) and its diplomatic items,
// the war and the treaty, which a hosted turn keeps.
TEST_F(HostedTurnTest, TheDemoGameCarriesTheScenariosRulesAndItems) {
  const TextLines scenario = testing::DemoFileLines("Scens\\Demo.scn");
  ASSERT_GT(scenario.size(), 28u);
  ASSERT_EQ(rulDiplomacyMode, 2) << "the mod's rules";
  ASSERT_NE(scenario[28].find("#DO#"), std::string::npos) << "the scenario starts with diplomatic items";
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  auto check = [&](const std::string& file) {
    SCOPED_TRACE(file);
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(file), lines));
    ASSERT_GT(lines.size(), 28u);
    EXPECT_EQ(lines[27], scenario[27]) << "the rules line";
    EXPECT_EQ(lines[28], scenario[28]) << "the diplomatic items";
  };
  for (const std::string& file : {std::string(DemoHostFile), std::string(DemoTurnFile)}) check(file);
  for (const char* tag : DemoFactionTags) check(std::string("Demo\\Demo~") + tag + ".trn");

  // Hosted, the game keeps the war and the treaty.
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  InspectHostFile([](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* volskia = sim.FindFactionByTag("VOL");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_TRUE(ardenia && volskia && league);
    EXPECT_TRUE(ardenia->IsAtWarWith(volskia));
    EXPECT_NE(ardenia->GetWarObject(volskia), nullptr);
    EXPECT_FALSE(ardenia->IsAtWarWith(league));
    EXPECT_GE(ardenia->CountNonWarItemsWith(league), 1);
  });
}

// Writes the demo game kept in the mod's Saves folder: a new game of the demo
// scenario for Ardenia, made by the new-game commands under the mod's
// settings. Run it by hand after changing the scenario.
TEST_F(HostedTurnTest, DISABLED_WriteTheDemoGame) {
  SavesFolder = Mod + "Saves";
  BackgroundHosting = false;
  const std::string folder = SavesFolder + "\\" + DemoGameName;
  if (platform::FolderExists(folder)) {
    ASSERT_TRUE(platform::DeleteTreeAt(folder));
  }
  TGameSim& sim = CreateGameSim();
  sim.OnNewGame_FilePicked(Mod + "Scens\\Demo.scn");
  ASSERT_TRUE(sim.GameLoaded);
  sim.OnNewGame_FactionPicked(1000001);
  ASSERT_TRUE(sim.GameStarted);
  EXPECT_EQ(sim.GameFile, folder + "\\Demo~ARD.trn");
  EXPECT_TRUE(platform::FileExists(folder + "\\Demo.hst"));
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

}  // namespace
}  // namespace tolk
