// The computer opponent's turn driver on the demo world: who plays, who is skipped, dormancy, the periodic gate,
// the progress display, the resources table, the orders file and the log lines of a pass.
#include "ai/ai_engine_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "ai/ai_faction_guide.h"
#include "core/file_utils.h"
#include "definitions/factions.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/zip_files.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(platform::NativePath(path), text);
  return text;
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// ---- Who plays ----

struct WhoPlaysCase {
  const char* label;
  bool allAI, ordersFile, takeOver, firstTurn;
  int32_t saved, expected;
};

TEST_F(AIEngineTest, WhoPlaysFollowsAllAIThenTheOrdersFileThenTakeOverThenTheFirstTurn) {
  DiffLevel = 3;
  const WhoPlaysCase cases[] = {
      {"AllAI plays even a faction with orders", true, true, false, false, 0, 3},
      {"an orders file makes the faction human", false, true, true, true, 2, 0},
      {"take-over plays a faction without orders", false, false, true, false, 0, 3},
      {"without take-over the saved level stays", false, false, false, false, 1, 1},
      {"without take-over a human stays human", false, false, false, false, 0, 0},
      {"the first turn gives the difficulty level", false, false, false, true, 0, 3},
  };
  for (const WhoPlaysCase& c : cases) {
    SCOPED_TRACE(c.label);
    AllAI = c.allAI;
    AIDoTakeOver = c.takeOver;
    Game.StartTurn = c.firstTurn ? Game.CurrentTurn : Game.CurrentTurn - 1;
    platform::DeleteFileAt(platform::NativePath(OrdersFile(*Vol)));
    if (c.ordersFile) Scratch.Write("Game/Demo~" + Vol->GetFactionFileID() + ".ord", "{Faction}\r\n");
    Vol->AILevel = c.saved;
    Engine->DecideWhoPlays(*Vol);
    EXPECT_EQ(Vol->AILevel, c.expected);
  }
}

// A faction whose player sent orders is logged and left alone: its orders file is the player's.
TEST_F(AIEngineTest, AHumanFactionGetsItsHeaderLineButNoPhasesAndKeepsItsOrdersFile) {
  Scratch.Write("Game/Demo~" + Vol->GetFactionFileID() + ".ord", "the player's orders");
  Ard->Passive = 1;
  EXPECT_TRUE(Engine->Execute());
  EXPECT_EQ(Vol->AILevel, 0);
  EXPECT_EQ(CountAILines("*** Starting Process on " + Vol->GetFactionName() + " AILevel 0 "), 1);
  EXPECT_EQ(ReadFile(OrdersFile(*Vol)), "the player's orders");
  // Marinia, without orders, is played: it alone reaches the phases.
  EXPECT_EQ(CountAILines("*** Faction-wide algorithms ***"), 1);
  EXPECT_TRUE(HasOrdersFile(*Mar));
  EXPECT_EQ(Mar->AILevel, DiffLevel);
}

struct SkipCase {
  const char* label;
  bool passive, activated, tutorial;
};

TEST_F(AIEngineTest, PassiveFactionsTutorialsAndADeactivatedOpponentAreOnlyNamed) {
  const SkipCase cases[] = {
      {"passive", true, true, false},
      {"opponent deactivated", false, false, false},
      {"tutorial", false, true, true},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    platform::DeleteFileAt(platform::NativePath(OrdersFile(*Vol)));
    Vol->Passive = c.passive ? 1 : 0;
    AIActivated = c.activated;
    Game.IsTutorial = c.tutorial;
    EXPECT_TRUE(Engine->Execute());
    EXPECT_EQ(CountAILines("Processing  " + std::to_string(Vol->UID) + " " + Vol->GetFactionName()), 1);
    EXPECT_EQ(CountAILines("*** Starting Process on " + Vol->GetFactionName()), 0);
    EXPECT_FALSE(HasOrdersFile(*Vol));
    // Marinia is played only when the skip is Volgaria's own.
    EXPECT_EQ(CountAILines("*** Starting Process on " + Mar->GetFactionName()), c.passive ? 1 : 0);
  }
}

// ---- The log lines of a pass ----

TEST_F(AIEngineTest, APassWritesItsLinesInOrderForEachPlayedFaction) {
  Ard->Passive = 1;
  Vol->Passive = 1;
  Game.StartTurn = Game.CurrentTurn - 4;
  EXPECT_TRUE(Engine->Execute());
  const std::vector<std::string>& lines = AILines();
  auto indexOf = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const std::string processing = "(Reporting)  Processing  " + std::to_string(Mar->UID) + " " + Mar->GetFactionName();
  const std::string header = "(Reporting)  *** Starting Process on " + Mar->GetFactionName() + " AILevel 2 Kind: " +
                             std::to_string(Mar->GetFactionKind()) + " Dormant NO Turn: 4 Demo.hst ***";
  const int at = indexOf(processing);
  ASSERT_GE(at, 0);
  ASSERT_GE(indexOf(header), 0) << "header missing";
  EXPECT_LT(at, indexOf(header));
  EXPECT_LT(indexOf(header), indexOf("*** Faction-wide algorithms ***"));
  const int done = indexOf("(Reporting)  AI Process done in  ");
  ASSERT_GT(done, indexOf("*** Faction-wide algorithms ***"));
  EXPECT_EQ(lines[static_cast<size_t>(done)].substr(lines[static_cast<size_t>(done)].size() - 3), " ms");
  // The empty line that opens the faction's section sits between the two.
  EXPECT_EQ(lines[static_cast<size_t>(at + 1)].substr(lines[static_cast<size_t>(at + 1)].find(')') + 1), "  ");
  // The theatre sections lie between the faction-wide phases and the end of the faction's pass.
  const int theatre = indexOf("*** Theaters algorithms");
  ASSERT_GE(theatre, 0);
  EXPECT_GT(theatre, indexOf("*** Faction-wide algorithms ***"));
  EXPECT_LT(theatre, done);
}

TEST_F(AIEngineTest, AnUnknownFactionIsLoggedAndFails) {
  EXPECT_FALSE(Engine->Process(999));
  EXPECT_EQ(CountAILines("(Reporting)  TAIEngine.Process, faction not found 999"), 1);
}

// ---- Failures ----

// A faction whose orders cannot be written fails alone: the next one is still played and gets its orders.
TEST_F(AIEngineTest, AFailingFactionIsLoggedAndTheNextFactionIsStillPlayed) {
  Ard->Passive = 1;
  ASSERT_TRUE(platform::ForceFolders(OrdersFile(*Vol)));  // a folder where Volgaria's file should go
  EXPECT_FALSE(Engine->Execute());
  EXPECT_EQ(CountMainLines("Exception caught: Unable to write file " + OrdersFile(*Vol)), 1);
  EXPECT_EQ(CountMainLines("[Error    ]  TAIEngine.Process - Main"), 1);
  EXPECT_EQ(CountMainLines("[Critical"), 0);
  EXPECT_TRUE(HasOrdersFile(*Mar));
  EXPECT_EQ(CountAILines("AI Process done in "), 2);
}

// ---- The orders file ----

struct OrdersSwitchCase {
  bool noOrderFile, flushOnCalc, written;
};

TEST_F(AIEngineTest, TheOrdersFileFollowsNoOrderFileForAIUnlessFlushOnCalc) {
  Ard->Passive = 1;
  Vol->Passive = 1;
  const OrdersSwitchCase cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
  for (const OrdersSwitchCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.noOrderFile) + " " + std::to_string(c.flushOnCalc));
    platform::DeleteFileAt(platform::NativePath(OrdersFile(*Mar)));
    rulNoOrderFileForAI = c.noOrderFile;
    aiFlushOnCalc = c.flushOnCalc;
    EXPECT_TRUE(Engine->Execute());
    EXPECT_EQ(HasOrdersFile(*Mar), c.written);
  }
}

// The orders a computer faction leaves are its own block as a player's client writes it, zipped with UseZip and
// read back as the same lines, its bytes those of the block's lines each ended by CR LF; the request flag is
// down again afterwards.
TEST_F(AIEngineTest, TheOrdersFileIsTheFactionsRequestBlockPlainOrZipped) {
  Mar->AILevel = 2;
  Engine->WriteOrdersFile(*Mar);
  EXPECT_FALSE(Mar->RequestMode);
  TextLines plain;
  ASSERT_TRUE(LoadGameFileLines(OrdersFile(*Mar), plain));
  ASSERT_GE(plain.size(), 3u);
  EXPECT_EQ(plain.front(), "{Faction}");
  EXPECT_EQ(ArchiveKind(platform::NativePath(OrdersFile(*Mar))), 0);
  // Byte for byte the request block as a list of lines gives it, each line ended by CR LF.
  Mar->RequestMode = true;
  TextLines block;
  ASSERT_TRUE(Mar->Serialize(block));
  Mar->RequestMode = false;
  std::string joined;
  for (const std::string& line : block) joined += line + "\r\n";
  EXPECT_EQ(ReadFile(OrdersFile(*Mar)), joined);

  UseZip = true;
  Engine->WriteOrdersFile(*Mar);
  EXPECT_EQ(ArchiveKind(OrdersFile(*Mar)), 1);
  TextLines zipped;
  ASSERT_TRUE(LoadGameFileLines(OrdersFile(*Mar), zipped));
  EXPECT_EQ(zipped, plain);
}

// The text of one orders file is written into the room the one before it left: each file still holds its own
// faction's block alone, whichever faction came first, and a pass gives the room back when it ends.
TEST_F(AIEngineTest, OrdersFilesWrittenOneAfterAnotherEachHoldTheirOwnBlockAlone) {
  auto requestBlock = [](TFaction& faction) {
    faction.RequestMode = true;
    TextLines block;
    EXPECT_TRUE(faction.Serialize(block));
    faction.RequestMode = false;
    std::string joined;
    for (const std::string& line : block) joined += line + "\r\n";
    return joined;
  };
  struct OrderCase {
    const char* label;
    TFaction* first;
    TFaction* second;
  };
  const OrderCase cases[] = {{"Mar then Ard", Mar, Ard}, {"Ard then Mar", Ard, Mar}, {"Mar twice", Mar, Mar},
                             {"Vol then Mar", Vol, Mar}};
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    Engine->WriteOrdersFile(*c.first);
    const std::string firstFile = ReadFile(OrdersFile(*c.first));
    Engine->WriteOrdersFile(*c.second);
    EXPECT_EQ(firstFile, requestBlock(*c.first));
    EXPECT_EQ(ReadFile(OrdersFile(*c.second)), requestBlock(*c.second));
  }
  EXPECT_GT(Engine->OrdersFileText.capacity(), 0u);
  ASSERT_TRUE(Engine->Execute());
  EXPECT_EQ(Engine->OrdersFileText.capacity(), std::string().capacity());
}

// A file tag that holds separators still names a file inside the game folder.
TEST_F(AIEngineTest, AnOrdersFileNameBuiltFromATagStaysInTheGameFolder) {
  TFactionDef* def = Mar->GetFactionDef();
  ASSERT_NE(def, nullptr);
  const std::string savedID = def->FactionFileID;
  def->FactionFileID = "..\\..\\MAR";
  const std::string path = Engine->OrdersFilePath(*Mar);
  Engine->WriteOrdersFile(*Mar);
  def->FactionFileID = savedID;
  EXPECT_EQ(ExtractFilePath(path), Scratch.Root + "Game\\");
  EXPECT_TRUE(IsSafeFileName(ExtractFileName(path)));
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_FALSE(platform::FileExists(Scratch.Root + "MAR.ord"));
}

// ---- The resources table ----

TEST_F(AIEngineTest, TheFirstBeforeBlockStartsTheTurnsResourcesTableAndTheRestAppend) {
  Verbosity_AIAssets = true;
  const std::string table = LogsFolder + "\\T" + std::to_string(Game.CurrentTurn) + "-Resources.csv";
  Scratch.Write("Logs/T" + std::to_string(Game.CurrentTurn) + "-Resources.csv", "left from before\r\n");
  Ard->Passive = 1;
  ASSERT_TRUE(Engine->Execute());
  std::string text = ReadFile(table);
  EXPECT_EQ(text.find("left from before"), std::string::npos);
  EXPECT_EQ(text.find(Ard->GetFactionName() + " (before AI spending)\r\n"), 0u);
  const size_t volBefore = text.find(Vol->GetFactionName() + " (before AI spending)\r\n");
  const size_t marBefore = text.find(Mar->GetFactionName() + " (before AI spending)\r\n");
  const size_t volAfter = text.find(Vol->GetFactionName() + " (after AI spending)\r\n");
  const size_t marAfter = text.find(Mar->GetFactionName() + " (after AI spending)\r\n");
  ASSERT_NE(marAfter, std::string::npos);
  EXPECT_LT(volBefore, marBefore);
  EXPECT_LT(marBefore, volAfter);
  EXPECT_LT(volAfter, marAfter);
  // The passive faction gets no "after" block.
  EXPECT_EQ(CountOf(text, "(after AI spending)"), 2);

  // A second pass of the same turn starts the table anew.
  ASSERT_TRUE(Engine->Execute());
  EXPECT_EQ(CountOf(ReadFile(table), "(before AI spending)"), Game.Factions->Count());
}

// ---- The AI logs ----

TEST_F(AIEngineTest, DeletingTheAILogsEmptiesLogsAIAndNothingOutsideTheLogsFolder) {
  Scratch.Write("Logs/AI/!VOL1_DataDump.txt", "old dump");
  Scratch.Write("Logs/keep.txt", "kept");
  Ard->Passive = Vol->Passive = Mar->Passive = 1;
  Engine->Execute();
  EXPECT_TRUE(Scratch.Exists("Logs/AI/!VOL1_DataDump.txt")) << "kept without sysDeleteAILogs";

  sysDeleteAILogs = true;
  Engine->Execute();
  EXPECT_FALSE(Scratch.Exists("Logs/AI/!VOL1_DataDump.txt"));
  EXPECT_TRUE(Scratch.Exists("Logs/keep.txt"));
  EXPECT_TRUE(platform::FolderExists(Scratch.Root + "Logs\\AI"));

  // An AI folder outside the Logs folder is never emptied.
  Scratch.Write("Elsewhere/AI/precious.txt", "mine");
  AILogsFolder = Scratch.Root + "Elsewhere\\AI\\";
  Engine->Execute();
  EXPECT_TRUE(Scratch.Exists("Elsewhere/AI/precious.txt"));
  LogsFolder.clear();
  Engine->Execute();
  EXPECT_TRUE(Scratch.Exists("Elsewhere/AI/precious.txt"));
}

TEST_F(AIEngineTest, WithoutTheAIFolderAPassMakesIt) {
  Ard->Passive = Vol->Passive = Mar->Passive = 1;
  Engine->Execute();
  EXPECT_TRUE(platform::FolderExists(Scratch.Root + "Logs\\AI"));
}

TEST_F(AIEngineTest, SpeedHostingSkipsThePass) {
  SpeedHostingLevel = 1;
  const bool result = Engine->Execute();
  SpeedHostingLevel = 0;
  EXPECT_TRUE(result);
  EXPECT_TRUE(AILines().empty());
  EXPECT_FALSE(HasOrdersFile(*Vol));
}

// ---- Progress ----

TEST_F(AIEngineTest, ProgressIsPublishedAndDrawnBetweenARaiseAndALoweringOfTheBusyCounter) {
  ASSERT_NE(Game.Host, nullptr);
  const int32_t busy = Game.Host->BusyLevel;
  Engine->Progress = 14;
  Engine->AdvanceProgress(1, 15);
  EXPECT_EQ(Engine->Progress, 15);
  Engine->AdvanceProgress(1, 15);
  EXPECT_EQ(Engine->Progress, 15);
  Engine->SetProgress(42);
  EXPECT_EQ(Game.HostingProgress, 42);
  EXPECT_EQ(Frames, (std::vector<int32_t>{busy + 1, busy + 1, busy + 1}));
  EXPECT_EQ(Game.Host->BusyLevel, busy);

  ThrowOnDraw = true;
  EXPECT_THROW(Engine->SetProgress(50), std::runtime_error);
  EXPECT_EQ(Game.Host->BusyLevel, busy);

  // A dormant faction is not redrawn, but its progress is still published.
  ThrowOnDraw = false;
  Frames.clear();
  Engine->Dormant = true;
  Engine->SetProgress(60);
  EXPECT_TRUE(Frames.empty());
  EXPECT_EQ(Game.HostingProgress, 60);
}

TEST_F(AIEngineTest, AProcessedFactionEndsWithProgressMinusOneAndItsStatusFrame) {
  Ard->Passive = Vol->Passive = 1;
  const int32_t busy = Game.Host->BusyLevel;
  EXPECT_TRUE(Engine->Execute());
  EXPECT_EQ(Engine->Progress, -1);
  EXPECT_EQ(Game.HostingProgress, -1);
  EXPECT_FALSE(Engine->InProcess);
  EXPECT_EQ(Game.Host->BusyLevel, busy);
  ASSERT_FALSE(Frames.empty());
  for (const int32_t level : Frames) EXPECT_EQ(level, busy + 1);
  EXPECT_EQ(Game.Host->AIFactionCount, 1);
}

// ---- Dormancy and the periodic gate ----

struct GateCase {
  const char* name;
  int32_t sum;  // sum of (1-based position x character code)
  int32_t period;
};

TEST_F(AIEngineTest, ThePeriodicGateOpensWhenUIDTurnAndNameSumMeetThePeriod) {
  const GateCase cases[] = {{"A", 65, 5}, {"AB", 65 + 2 * 66, 7}, {"ab", 97 + 2 * 98, 4}};
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The turn at which (UID + turn + sum) is a multiple of the period, then the turn after it.
    const int32_t base = Vol->UID + c.sum;
    Game.CurrentTurn = 100 + (c.period - (base + 100) % c.period) % c.period;
    EXPECT_TRUE(PeriodicGate(*Vol, c.period, c.name));
    ++Game.CurrentTurn;
    EXPECT_FALSE(PeriodicGate(*Vol, c.period, c.name));
  }
  for (int32_t turn = 0; turn < 5; ++turn) {
    Game.CurrentTurn = turn;
    EXPECT_TRUE(PeriodicGate(*Vol, 1, "DormancyTestMajors"));
  }
}

class AIDormancyTest : public AIEngineTest {
 protected:
  // Fills the game with extra factions up to the count.
  void FillFactions(int32_t count) {
    while (Game.Factions->Count() < count)
      Game.Factions->AddFaction(TFaction::CreateWithUID(Game.Factions, 2000000 + Game.Factions->Count()));
    // Volgaria at peace with everybody: a faction at war never rests.
    for (int32_t i = 0; i < Game.Factions->Count(); ++i)
      if (TFaction* other = Game.Factions->GetFaction(i); other != Vol) Vol->AlterRelationship(other, 0, false);
  }
};

TEST_F(AIDormancyTest, NobodyRestsInAGameOfElevenFactions) {
  FillFactions(11);
  Vol->AILevel = 2;
  ASSERT_FALSE(Vol->IsAtWar());
  for (int32_t turn = 0; turn < 8; ++turn) {
    Game.CurrentTurn = turn;
    EXPECT_FALSE(Vol->IsDormant());
  }
}

TEST_F(AIDormancyTest, FromTwelveFactionsAMajorIsAwakeOneTurnInFour) {
  FillFactions(12);
  Vol->AILevel = 2;
  ASSERT_EQ(Vol->GetFactionKind(), 0);
  ASSERT_FALSE(Vol->IsAtWar());
  int awake = 0;
  for (int32_t turn = 0; turn < 8; ++turn) {
    Game.CurrentTurn = turn;
    EXPECT_EQ(Vol->IsDormant(), !PeriodicGate(*Vol, 4, "DormancyTestMajors"));
    if (!Vol->IsDormant()) ++awake;
  }
  EXPECT_EQ(awake, 2);
  // A human faction never rests.
  Vol->AILevel = 0;
  for (int32_t turn = 0; turn < 4; ++turn) {
    Game.CurrentTurn = turn;
    EXPECT_FALSE(Vol->IsDormant());
  }
}

TEST_F(AIDormancyTest, AnAwakeMinorRestsWhileTurnsAndStacksScoreBelowOneHundred) {
  FillFactions(12);
  Vol->AILevel = 2;
  Vol->SetFactionKind(1);
  ASSERT_FALSE(Vol->IsAtWar());
  // A turn on which the minors' gate is shut: the faction is awake by the gate.
  Game.CurrentTurn = 200;
  while (PeriodicGate(*Vol, 12, "DormancyTestOthers")) ++Game.CurrentTurn;
  const int32_t stacks = Vol->GroupCount();
  ASSERT_EQ(stacks % 2, 0) << "the demo's stack count makes the edge reachable in whole turns";
  // (turns played) x 4 + stacks x 2 = 100 is awake, 96 rests.
  const int32_t turnsAtEdge = (100 - stacks * 2) / 4;
  ASSERT_EQ(turnsAtEdge * 4 + stacks * 2, 100);
  Game.StartTurn = Game.CurrentTurn - turnsAtEdge;
  EXPECT_FALSE(Vol->IsDormant());
  Game.StartTurn = Game.CurrentTurn - (turnsAtEdge - 1);
  EXPECT_TRUE(Vol->IsDormant());
  // On the gate's own turns a minor rests whatever its score.
  Game.StartTurn = 0;
  while (!PeriodicGate(*Vol, 12, "DormancyTestOthers")) ++Game.CurrentTurn;
  EXPECT_TRUE(Vol->IsDormant());
}

// ---- The guide's figures ----

TEST_F(AIEngineTest, GuidePowersCountUnlockedStacksAndAreAtLeastOne) {
  Vol->CalcGuidePowers();
  int64_t land = 0;
  TGroup* landStack = nullptr;
  for (int32_t i = 0; i < Vol->GroupCount(); ++i) {
    TGroup* stack = Vol->GetGroup(i);
    if (stack->GetKind() != 0) continue;
    land += stack->GetPower();
    if (stack->GetPower() > 0) landStack = stack;
  }
  ASSERT_NE(landStack, nullptr);
  EXPECT_EQ(Vol->AIGuide.LandPower, std::max<int64_t>(1, land));
  // A locked stack counts no more.
  landStack->SetUnitLocks(2);
  Vol->CalcGuidePowers();
  EXPECT_EQ(Vol->AIGuide.LandPower, std::max<int64_t>(1, land - landStack->GetPower()));
  landStack->SetUnitLocks(0);
  // Without stacks both powers are 1, the weights 0.
  while (Vol->GroupCount() > 0) {
    TGroup* stack = Vol->GetGroup(0);
    Vol->KillGroup(stack, false);
  }
  Vol->CalcGuidePowers();
  EXPECT_EQ(Vol->AIGuide.LandPower, 1);
  EXPECT_EQ(Vol->AIGuide.NavalPower, 1);
  EXPECT_EQ(Vol->AIGuide.LandWeight, 0);
}

struct RatioCase {
  const char* label;
  int32_t own, enemy, ally, expected;
};

TEST_F(AIEngineTest, ThreatRatiosWeighEnemiesAgainstOwnPowerAndHalfTheAllies) {
  rulSimpleLoyalty = true;
  // Volgaria against everybody else.
  for (int32_t i = 0; i < Game.Factions->Count(); ++i) Game.Factions->GetFaction(i)->Side = 1;
  Vol->Side = 2;
  // Unorganized factions have no capital adjustment: the ratio is the powers' alone.
  Ard->SetFactionKind(2);
  const RatioCase cases[] = {
      {"enemy 300 against 100 and an ally of 40", 100, 300, 40, 250},        // 300 x 100 / 120
      {"a weak enemy counts a fifth of its power", 100, 10, 40, 2},           // round(10 x 0.2) = 2
      {"an enemy at a fifth counts its share", 100, 20, 0, 4},               // round(20 x 0.2) = 4
      {"an enemy just above a fifth", 100, 21, 0, 4},                         // round(21 x 0.21) = 4
      {"a weak enemy of 17 counts a fifth", 100, 17, 0, 3},                   // round(17 x 0.2) = 3
      {"the ratio stops at 500", 100, 1000, 0, 500},
  };
  for (const RatioCase& c : cases) {
    SCOPED_TRACE(c.label);
    Ard->AIGuide.LandPower = c.own;
    Vol->AIGuide.LandPower = c.enemy;
    Mar->AIGuide.LandPower = c.ally;
    Ard->AIGuide.NavalPower = c.own;
    Vol->AIGuide.NavalPower = c.enemy;
    Mar->AIGuide.NavalPower = c.ally;
    // A full peace left by the faction handled before changes nothing.
    Engine->FullPeace = true;
    Engine->CalcGuideRatios(*Ard);
    EXPECT_EQ(Ard->AIGuide.LandPowerRatio, c.expected);
    EXPECT_EQ(Ard->AIGuide.NavalPowerRatio, c.expected);
  }
}

// The pass takes every faction's totals before any ratio: an enemy later in the list counts with this turn's.
// A major faction's ratios add what the forces around its capital bring: within three and within six links for the
// land ratio, within six for the naval one, each by how the enemy units there stand against the allied ones.
TEST_F(AIEngineTest, TheCapitalRingsAddWhatTheirEnemyAndAlliedUnitsBring) {
  const TRegion* capital = Ard->GetCapitalRegion(false, false);
  ASSERT_NE(capital, nullptr);
  // The enemy units within three links are held by locks of three turns, which count for nothing: the enemies the
  // land rings weigh stand beyond, so the wider ring weighs them and the narrower one finds none.
  TIntList near;
  RegionDefs->GetRegionsList(capital->UID, near, 3, true, nullptr);
  for (int32_t uid : near)
    if (const TRegionCmn* common = Game.RegionCmns->Get(uid))
      for (int32_t i = 0; i < common->Groups->Count(); ++i) {
        TGroup* group = common->Groups->Get(i);
        if (!Ard->IsEnemyOfUID(group->FactionUID)) continue;
        for (int32_t u = 0; u < group->Count(); ++u) group->GetUnit(u)->LockTurns = 3;
      }
  ASSERT_EQ(Game.RegionCmns->GetEnemyUnitsValueInArea(near, Ard->UID, 0, 50, 10, 0, 0, 0), 0);
  struct Ring {
    int32_t steps, family, noEnemy, weak, even, strong;
  };
  auto adjustment = [&](const Ring& ring) {
    TIntList regions;
    RegionDefs->GetRegionsList(capital->UID, regions, ring.steps, true, nullptr);
    const int64_t enemy =
        Game.RegionCmns->GetEnemyUnitsValueInArea(regions, Ard->UID, ring.family, 50, 10, 0, 0, 0);
    const int64_t allied = std::max<int64_t>(
        1, Game.RegionCmns->GetAlliedUnitsValueInArea(regions, Ard->UID, ring.family, 50, 10, 0, 0, 0));
    if (enemy == 0) return ring.noEnemy;
    if (allied * 25 / 100 >= enemy) return ring.weak;
    if (allied >= enemy) return ring.even;
    return ring.strong;
  };
  const int32_t land = adjustment({3, 0, -20, 10, 25, 50}) + adjustment({6, 0, -10, 5, 10, 25});
  const int32_t naval = adjustment({6, 2, -10, 5, 10, 25});
  // Enemies stand within reach of the capital, so that the rings weigh them.
  TIntList wide;
  RegionDefs->GetRegionsList(capital->UID, wide, 6, true, nullptr);
  ASSERT_GT(Game.RegionCmns->GetEnemyUnitsValueInArea(wide, Ard->UID, 0, 50, 10, 0, 0, 0), 0);

  for (int32_t i = 0; i < Game.Factions->Count(); ++i) Game.Factions->GetFaction(i)->CalcGuidePowers();
  // The powers alone, from an unorganized faction, which has no capital adjustment; the ratios are raised so that
  // no sum falls below nothing.
  Ard->AIGuide.LandPower = 10;
  Ard->AIGuide.NavalPower = 10;
  Vol->AIGuide.LandPower = 100;
  Vol->AIGuide.NavalPower = 100;
  Ard->SetFactionKind(2);
  Engine->CalcGuideRatios(*Ard);
  const int32_t landPowers = Ard->AIGuide.LandPowerRatio, navalPowers = Ard->AIGuide.NavalPowerRatio;
  ASSERT_GE(landPowers, 70);
  ASSERT_GE(navalPowers, 10);
  Ard->SetFactionKind(0);
  Engine->CalcGuideRatios(*Ard);
  EXPECT_EQ(Ard->AIGuide.LandPowerRatio, landPowers + land);
  EXPECT_EQ(Ard->AIGuide.NavalPowerRatio, navalPowers + naval);
}

TEST_F(AIEngineTest, ThePassWeighsEnemiesLaterInTheListWithTheirTotalsOfThisTurn) {
  rulSimpleLoyalty = true;
  // Volgaria against everybody else.
  for (int32_t i = 0; i < Game.Factions->Count(); ++i) Game.Factions->GetFaction(i)->Side = 1;
  Vol->Side = 2;
  Ard->SetFactionKind(2);
  ASSERT_EQ(Game.Factions->GetFaction(0), Ard);
  Ard->Passive = Vol->Passive = Mar->Passive = 1;
  Vol->AIGuide.LandPower = 0;
  Engine->Execute();
  ASSERT_GT(Vol->AIGuide.LandPower, 1);
  // Every other faction is Ardenia's ally against Volskaya and counts for half: the League, and the hill clans with
  // their warbands.
  double own = Ard->AIGuide.LandPower;
  for (int32_t i = 0; i < Game.Factions->Count(); ++i)
    if (const TFaction* ally = Game.Factions->GetFaction(i); ally != Ard && ally != Vol)
      own += std::nearbyint(ally->AIGuide.LandPower * 0.5);
  const double enemy = Vol->AIGuide.LandPower;
  const double weighted =
      std::nearbyint(enemy * std::min(1.0, std::max(0.2, enemy / Ard->AIGuide.LandPower)));
  EXPECT_EQ(Ard->AIGuide.LandPowerRatio, std::min(500.0, std::nearbyint(weighted * 100 / own)));
}

// The pre-pass and a faction's passes over its forces keep each pair's war state while they run; once the
// computer opponent's turn is over, a side, a relation or a treaty that changes is seen at once.
TEST_F(AIEngineTest, WarStatesKeptDuringThePassAreFoundAfreshAfterIt) {
  rulSimpleLoyalty = true;
  for (int32_t i = 0; i < Game.Factions->Count(); ++i) Game.Factions->GetFaction(i)->Side = 1;
  Vol->Side = 2;
  Ard->AILevel = 2;
  ASSERT_TRUE(Ard->IsAtWarWith(Vol));
  EXPECT_TRUE(Engine->Execute());
  EXPECT_GE(CountAILines("*** Theaters algorithms"), 1) << "the forces' passes were played";
  EXPECT_TRUE(Ard->IsAtWarWith(Vol));
  Vol->Side = 1;
  EXPECT_FALSE(Ard->IsAtWarWith(Vol));
  EXPECT_FALSE(Vol->IsAtWarWith(Ard));
  // A faction's own pass alone leaves nothing kept either.
  Vol->Side = 2;
  EXPECT_TRUE(Engine->Process(Ard->UID));
  Vol->Side = 1;
  EXPECT_FALSE(Ard->IsAtWarWith(Vol));
}

// A faction's rail pool of no level is kept for the passes over its forces, and worked out anew once its pass is over:
// rails laid under its cities afterwards count.
TEST_F(AIEngineTest, ARailPoolOfNoLevelIsWorkedOutAnewAfterThePass) {
  const int32_t savedEconomy = rulEconomyMode;
  rulEconomyMode = 2;
  std::vector<std::pair<int32_t, int32_t>> savedLevels;  // region, transport level
  for (int32_t i = 0; i < Ard->Regions->Count(); ++i) {
    const TRegion* record = Ard->Regions->Get(i);
    TRegionCmn* common = record && record->GetCity() ? Game.RegionCmns->Get(record->UID) : nullptr;
    if (!common) continue;
    savedLevels.emplace_back(record->UID, common->TransportLvl);
    common->TransportLvl = 0;
  }
  ASSERT_FALSE(savedLevels.empty());
  ASSERT_EQ(Ard->GetRailPool(), 0);
  Ard->AILevel = 2;
  EXPECT_TRUE(Engine->Process(Ard->UID));
  EXPECT_GE(CountAILines("*** Theaters algorithms"), 1);
  EXPECT_EQ(Ard->GetRailPool(), 0);
  for (const auto& [uid, level] : savedLevels) Game.RegionCmns->Get(uid)->TransportLvl = 3;
  EXPECT_GT(Ard->GetRailPool(), 0);
  for (const auto& [uid, level] : savedLevels) Game.RegionCmns->Get(uid)->TransportLvl = level;
  rulEconomyMode = savedEconomy;
}

// ---- The phase frame ----

// A phase opens and closes with its lines on the AI log, the closing line with its note, its values and the
// milliseconds; a failing phase is named on the main log by its method, with its context before the message or
// after it, and closes only when it closes on errors.
TEST_F(AIEngineTest, APhaseFrameWritesItsLinesAndNamesAFailedPhase) {
  struct Case {
    const char* name;
    bool shortForm;    // named by the phase's name, or by its own lines
    bool fails;
    bool closeOnError;
    bool contextAfter;
    std::string errorText;  // what the main log's line holds after the method's name; empty: no error line
    std::string closing;    // the AI log's closing line up to the milliseconds; empty: none
  };
  const Case cases[] = {
      {"short, done", true, false, false, false, "", "Ended FramePhaseA, no turn Bought: 3 "},
      {"short, failed", true, true, false, false, "Exception caught: ctx-b boom-b", ""},
      {"short, failed, closing on errors", true, true, true, false, "Exception caught: ctx-c boom-c",
       "Ended FramePhaseC, no turn Bought: 3 "},
      {"own lines, failed, context after", false, true, true, true, "Exception caught: boom-d ctx-d",
       "Closing FramePhaseD, no turn Bought: 3 "},
  };
  char letter = 'A';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string phase = std::string("FramePhase") + letter;
    const std::string lower(1, static_cast<char>(letter - 'A' + 'a'));
    ++letter;
    const std::string method = c.shortForm ? "TAIEngine." + phase : "Own." + phase;
    const std::string opening = c.shortForm ? "Entering " + phase + " (_FRM_)" : "Opening " + phase;
    const std::string closingText = "Closing " + phase;
    auto body = [&] {
      Engine->PhaseClosingNote = ", no turn";
      Engine->PhaseClosingValues = {"Bought:", "3"};
      Engine->PhaseContext = "ctx-" + lower;
      if (c.fails) throw std::runtime_error("boom-" + lower);
      return true;
    };
    const bool result =
        c.shortForm ? Engine->RunPhase(phase, "_FRM_", c.closeOnError, body)
                    : Engine->RunPhase(TAIEngine::TPhaseLines{method, opening, closingText, c.closeOnError,
                                                               c.contextAfter},
                                       body);
    EXPECT_EQ(result, !c.fails);
    EXPECT_EQ(CountAILines("  " + opening), 1);
    int closings = 0;
    for (const std::string& line : AILines()) {
      const size_t at = line.find(phase);
      if (at == std::string::npos || line.find(opening) != std::string::npos) continue;
      ++closings;
      ASSERT_FALSE(c.closing.empty()) << line;
      const size_t start = line.find(c.closing);
      ASSERT_NE(start, std::string::npos) << line;
      const std::string rest = line.substr(start + c.closing.size());
      ASSERT_GE(rest.size(), 4u) << line;
      EXPECT_EQ(rest.substr(rest.size() - 3), " ms") << line;
      EXPECT_EQ(rest.find_first_not_of("0123456789"), rest.size() - 3) << line;
    }
    EXPECT_EQ(closings, c.closing.empty() ? 0 : 1);
    int errors = 0;
    for (const std::string& line : LogBuffers[ChannelMain])
      if (line.find(method) != std::string::npos) {
        ++errors;
        EXPECT_NE(line.find(c.errorText), std::string::npos) << line;
      }
    EXPECT_EQ(errors, c.errorText.empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace tolk::testing
