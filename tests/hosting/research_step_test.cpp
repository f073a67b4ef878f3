// Tests of the end-of-turn research step on the demo game: items added, the turn's gain with fixed dice, boosts, spread, mastery and the order of the walk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "hosting/research_step.h"
#include "map/region.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::DemoHostFile;

// Type of the message posted when the step adds a progressive item to a faction. An item that
// starts at 100 is added without a mastery message, and a dropped invention leaves no message of
// this type either.
constexpr int32_t KnownMessage = 141;
// Type of the messages whose title tells what happened, so most checks on it pass a title to
// CountMessages as well.
constexpr int32_t ResearchTextMessage = 191 + 5;

// The demo game loaded from its host file, with a research table made by
// each test in place of the mod's.
class ResearchStepTest : public testing::HostedDemoGameTest {
 protected:
  // Two tests call this again for each of their cases. Every call loads the game afresh and starts
  // an empty research table, so no item, message or progress passes from one case to the next. The
  // faction pointers are looked up again because the old ones belong to the previous load.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    Sim = &sim;
    sim.ResearchDefs = std::make_unique<TResearchDefs>();
    // A global switch that one test turns off. Setting it here gives every test the same start,
    // whatever ran before.
    rulResearches = true;
    Ardenia = sim.FindFactionByTag("ARD");
    Volskia = sim.FindFactionByTag("VOL");
    League = sim.FindFactionByTag("MAR");
    Unaligned = sim.FindFactionByTag("CMN");
    ASSERT_TRUE(Ardenia && Volskia && League && Unaligned);
    // The loaded game may bring items and messages of its own. With both lists emptied, the tests
    // can expect exact counts.
    for (TFaction* faction : Factions()) {
      faction->Research->Clear();
      faction->Events->Clear();
    }
    // Done after the load, so that lines logged while reading the host file are not counted by
    // CountLogLines.
    ResetLogger();
    ResetNotBuiltReports();
  }
  // The pre-rolled dice are global. Left in place, they would feed the next test, even one that
  // seeds the generator and expects real rolls.
  void TearDown() override { ClearPreRolledDice(); }

  // Gives the factions in the order of the game's list, tribes included. The pointers stay owned
  // by the game.
  std::vector<TFaction*> Factions() const {
    std::vector<TFaction*> all;
    for (int32_t i = 0; i < Sim->Factions->Count(); ++i) all.push_back(Sim->Factions->GetFaction(i));
    return all;
  }

  // A definition of the next UID: every modifier 0, no prerequisite.
  TResearchDef& AddDef(const std::string& name, bool progressive, int32_t basePerc, int32_t baseProg) {
    auto def = std::make_unique<TResearchDef>();
    // The count before the insertion becomes the UID, so the first definition gets 0 and UIDs
    // equal table positions. Tests that depend on the walk order rely on the order of their AddDef
    // calls.
    def->UID = Sim->ResearchDefs->Count();
    def->Kind = progressive ? 1 : 0;
    def->Name = name;
    def->Progressive = progressive;
    def->BasePerc = basePerc;
    def->BaseProg = baseProg;
    // Taken before the move, which leaves def null. The object itself stays where it is on the
    // heap, so a test can go on setting fields through the reference after adding more
    // definitions.
    TResearchDef& added = *def;
    Sim->ResearchDefs->Add(std::move(def));
    return added;
  }
  // Puts an item straight into a faction's list, outside the step: no message is posted and no
  // prerequisite is looked at. It does not check for an item of the same UID, so the faction
  // should not hold one yet.
  static TResearchItem* Give(TFaction& faction, const TResearchDef& def, int32_t progress, int32_t turnKnown) {
    TResearchItem* item = faction.Research->AddNew();
    item->UID = def.UID;
    item->Kind = def.Kind;
    item->Name = def.Name;
    item->Progress = progress;
    item->TurnKnown = turnKnown;
    return item;
  }
  // Returns -1 when the faction has no such item, which keeps "not taken up" apart from an item
  // held at progress 0.
  static int32_t ProgressOf(const TFaction& faction, const TResearchDef& def) {
    const TResearchItem* item = faction.Research->GetByDefUID(def.UID);
    return item ? item->Progress : -1;
  }
  // An empty title matches every message of the type; otherwise the title has to be equal in full.
  static int CountMessages(const TFaction& faction, int32_t type, const std::string& title = "") {
    int count = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      if (event->EventType == type && (title.empty() || event->Title == title)) ++count;
    }
    return count;
  }
  // Every roll of the hundred-sided die gives value.
  static void FixDice(int32_t value) {
    // A fraction rounds up when the roll is at or below it. With 50 a half rounds up, with 51 or
    // 100 it rounds down, and whole hundreds ignore the die. The index goes back to 0 so that the
    // step starts at the first of the 200 values.
    PreRolledDice.assign(200, value);
    PreRolledIndex = 0;
  }
  // The host-side copy of a faction as its orders file gives it: a copy of
  // its block, its items asking for the boost as given.
  void OrdersCopy(TFaction& faction, const std::vector<int32_t>& boosted) {
    // The faction must already hold every boosted item, since the copy is made from its block as
    // it stands now. A failed ASSERT only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    if (!Sim->Host->HostFactions) Sim->Host->HostFactions = std::make_unique<TFactions>(nullptr);
    TextLines lines;
    ASSERT_TRUE(faction.Serialize(lines, TFactionBlockContext{}));
    // The copy keeps the UID of the game's faction, which ties the two together across the two
    // lists.
    std::unique_ptr<TFaction> copy = TFaction::CreateWithUID(Sim->Host->HostFactions.get(), faction.UID);
    ASSERT_TRUE(copy->UnSerialize(lines, TFactionBlockContext{}));
    for (int32_t uid : boosted) {
      TResearchItem* item = copy->Research->GetByDefUID(uid);
      ASSERT_NE(item, nullptr);
      item->Boost = true;
    }
    // The list takes ownership here, so the boosts have to be set before this line; copy is null
    // afterwards.
    Sim->Host->HostFactions->AddFaction(std::move(copy));
  }
  bool Step() { return Sim->Host->CheckResearch(); }

  // Borrowed pointers into the loaded game, valid until the next SetUp replaces it.
  TGameSim* Sim = nullptr;
  TFaction* Ardenia = nullptr;
  TFaction* Volskia = nullptr;
  TFaction* League = nullptr;
  TFaction* Unaligned = nullptr;
};

// Amounts are in hundredths of a point. A BaseProg of 250 gives 2 points and a half chance of a
// third; a MinProg of 350 lifts a base of 100 to 3 or 4 but leaves 400 alone. A negative sum gives
// 0, or MinProg if that is higher.
TEST_F(ResearchStepTest, TheBaseGainIsRoundedAtRandomAndNewItemsAreAnnounced) {
  struct Case {
    int32_t baseProg, minProg, die, gain;
  } cases[] = {
      {250, 0, 50, 3},   {250, 0, 51, 2},   {250, 0, 1, 3},    {250, 0, 100, 2},  {300, 0, 100, 3},
      {100, 350, 50, 4}, {100, 350, 51, 3}, {400, 350, 51, 4}, {-500, 0, 50, 0},  {-500, 200, 51, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.baseProg) + "/" + std::to_string(c.minProg) + " die " + std::to_string(c.die));
    SetUp();
    TResearchDef& def = AddDef("Steam engines", true, 10, c.baseProg);
    def.MinProg = c.minProg;
    // Lower case on purpose: the definition's tag has to match the faction's "ARD" without regard
    // to case.
    def.FactionTagMustBe = {"ard"};
    FixDice(c.die);
    ASSERT_TRUE(Step());
    // The new item starts at BasePerc and gains in the same step, so 250 with a die of 50 ends at
    // 10 + 3 = 13.
    EXPECT_EQ(ProgressOf(*Ardenia, def), 10 + c.gain);
    EXPECT_EQ(ProgressOf(*Volskia, def), -1) << "a tag the definition does not name";
    const TResearchItem* item = Ardenia->Research->GetByDefUID(def.UID);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->TurnKnown, Sim->CurrentTurn);
    // The turn of mastery stays at -1 until the item is mastered.
    EXPECT_EQ(item->TurnMastered, -1);
    EXPECT_EQ(item->Name, "Steam engines");
    EXPECT_EQ(item->Kind, 1);
    EXPECT_EQ(CountMessages(*Ardenia, KnownMessage), 1);
  }
}

// Uses the seeded generator instead of fixed dice. About 200 threes are expected in 400 tries with
// a standard deviation of 10, so the bounds lie four deviations out. The seeds are fixed, so the
// outcome is the same on each run.
TEST_F(ResearchStepTest, TheGainOfOneItemIsTwoOrThreeAboutHalfTheTimeEach) {
  TResearchDef& def = AddDef("Steam engines", true, 0, 250);
  def.FactionTagMustBe = {"ARD"};
  int threes = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    // Without this the item would keep its progress from the previous seed, and progress would no
    // longer equal one turn's gain.
    Ardenia->Research->Clear();
    SetRandSeed(seed * 7919);
    ASSERT_TRUE(Step());
    const int32_t progress = ProgressOf(*Ardenia, def);
    ASSERT_TRUE(progress == 2 || progress == 3) << progress;
    threes += progress == 3;
  }
  EXPECT_GT(threes, 160);
  EXPECT_LT(threes, 240);
}

// A definition that is not progressive has one chance, in the step that adds it. At progress 30 a
// roll of 30 masters it and a roll of 31 removes it, so the next step can try afresh.
TEST_F(ResearchStepTest, AnInventionSpreadsOnARollAtOrBelowItsProgressElseItIsDropped) {
  struct Case {
    int32_t die;
    bool mastered;
  } cases[] = {{30, true}, {31, false}, {1, true}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.die);
    SetUp();
    TResearchDef& def = AddDef("Percussion cap", false, 30, 0);
    FixDice(c.die);
    ASSERT_TRUE(Step());
    for (TFaction* faction : Factions()) {
      SCOPED_TRACE(faction->GetFactionTag());
      const TResearchItem* item = faction->Research->GetByDefUID(def.UID);
      // A tribe (the demo's hill clans) researches nothing.
      if (faction->GetFactionKind() == 3) {
        EXPECT_EQ(item, nullptr);
        continue;
      }
      EXPECT_EQ(item != nullptr, c.mastered);
      if (item) {
        // A successful spread lifts the progress from 30 to the full 100.
        EXPECT_EQ(item->Progress, 100);
        EXPECT_EQ(item->TurnMastered, Sim->CurrentTurn);
      }
      EXPECT_EQ(CountMessages(*faction, ResearchTextMessage, "strTechInventionMastered"), c.mastered ? 1 : 0);
      EXPECT_EQ(CountMessages(*faction, KnownMessage), 0) << "an invention is not announced";
    }
  }
}

// The expected count is 400 * 0.3 = 120 with a standard deviation of about 9, so the bounds of 90
// and 150 leave a little over three deviations on either side.
TEST_F(ResearchStepTest, AnInventionAtThirtyIsMasteredAboutThirtyTimesInAHundred) {
  TResearchDef& def = AddDef("Percussion cap", false, 30, 0);
  def.FactionTagMustBe = {"ARD"};
  int mastered = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    Ardenia->Research->Clear();
    SetRandSeed(seed * 104729);
    ASSERT_TRUE(Step());
    // Adds 1 for a mastered item and 0 otherwise.
    mastered += Ardenia->Research->IsMastered(def.UID);
    EXPECT_TRUE(Ardenia->Research->IsMastered(def.UID) || !Ardenia->Research->IsKnown(def.UID))
        << "an invention never survives a turn unmastered";
  }
  EXPECT_GT(mastered, 90);
  EXPECT_LT(mastered, 150);
}

// Follows one item over several turns. The gain alone takes it from 70 to 80, not 90, because
// MaxPerc stops it. A paid boost of 15 then lifts it to 95, and for a second definition the
// automatic date completes the research.
TEST_F(ResearchStepTest, MaxPercHoldsUntilABoostOrTheAutomaticDate) {
  TResearchDef& def = AddDef("Railways", true, 70, 2000);
  def.FactionTagMustBe = {"ARD"};
  def.MaxPerc = 80;
  def.BoostBonus = 1500;
  def.BoostCost.Money = 40;
  def.BoostCost.Capital = 4;
  FixDice(50);
  const int32_t first = Sim->CurrentTurn;
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, def), 80);
  // Asked in the turn it was added, the boost is ignored.
  ++Sim->CurrentTurn;
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, def), 80) << "held at MaxPerc";

  // A turn later the player asks for the boost; without money it is dropped.
  ++Sim->CurrentTurn;
  // One short of the cost of 40, while the capital is ample, so money alone decides the refusal.
  Ardenia->SetMoney(39);
  Ardenia->SetCapitalAsset(100);
  // Taken once the item is in the game's faction, so the copy holds it and can ask for the boost.
  // The copy stays on the host for the following step too, which is why the request still stands
  // once the money is there.
  ASSERT_NO_FATAL_FAILURE(OrdersCopy(*Ardenia, {def.UID}));
  Verbosity_Tech = true;
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, def), 80);
  EXPECT_FALSE(Ardenia->Research->GetByDefUID(def.UID)->Boost);
  // A refused boost takes nothing; there is no part payment.
  EXPECT_EQ(Ardenia->GetMoney(), 39);
  EXPECT_EQ(CountLogLines("ActiveBoost requested but faction cannot pay!"), 1);

  // With the money, the boost is paid and passes MaxPerc.
  ++Sim->CurrentTurn;
  Ardenia->SetMoney(40);
  ASSERT_TRUE(Step());
  // The ordinary gain of 20 is still held at 80, and only the boost's 15 points come on top: 80 +
  // 15 = 95. Adding both would have reached 100.
  EXPECT_EQ(ProgressOf(*Ardenia, def), 95);
  EXPECT_EQ(Ardenia->GetMoney(), 0);
  EXPECT_EQ(Ardenia->GetCapitalAsset(), 96);

  // The automatic date gives the rest.
  TResearchDef& other = AddDef("Ironclads", true, 70, 2000);
  other.FactionTagMustBe = {"ARD"};
  other.MaxPerc = 80;
  // The step is run once on the turn before this date, where MaxPerc still holds at 80, and once
  // on the date itself, which shows that the date's own turn already counts.
  other.AutoGiveDate = TurnToDate(first + 6);
  Sim->CurrentTurn = first + 5;
  Ardenia->Research->Clear();
  // Drops the orders copy, so the boost asked for the first definition plays no part in the
  // remaining steps. That definition is still in the table and is taken up again, but it stops at
  // its own MaxPerc and adds no mastery message to the count below.
  Sim->Host->HostFactions.reset();
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, other), 80);
  Sim->CurrentTurn = first + 6;
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, other), 100);
  EXPECT_EQ(Ardenia->Research->GetByDefUID(other.UID)->TurnMastered, first + 6);
  EXPECT_EQ(CountMessages(*Ardenia, ResearchTextMessage, "strTechTechnologyMastered"), 1);
}

TEST_F(ResearchStepTest, ABoostAskedInTheTurnAnItemWasAddedIsIgnored) {
  TResearchDef& def = AddDef("Railways", true, 0, 1000);
  def.FactionTagMustBe = {"ARD"};
  def.BoostBonus = 5000;
  def.BoostCost.Money = 10;
  // Needed only so that the orders copy can be made with the item in it; the game's own item is
  // cleared again below.
  Give(*Ardenia, def, 0, Sim->CurrentTurn - 1);
  ASSERT_NO_FATAL_FAILURE(OrdersCopy(*Ardenia, {def.UID}));
  Ardenia->Research->Clear();  // the game's faction has not met it yet: added this turn
  Ardenia->SetMoney(100);
  FixDice(50);
  ASSERT_TRUE(Step());
  // Only the base gain of 10 counts. Had the boost of 5000 been accepted, the progress would be 60
  // and the money 90.
  EXPECT_EQ(ProgressOf(*Ardenia, def), 10);
  EXPECT_EQ(Ardenia->GetMoney(), 100);
  EXPECT_FALSE(Ardenia->Research->GetByDefUID(def.UID)->Boost);
}

// Compares two ways to 100. An item whose BasePerc is already 100 is simply added, without turn of
// mastery, message or effects; an item that gets there by its gain goes through the full mastery.
TEST_F(ResearchStepTest, ANewItemAtAHundredIsMasteredSilently) {
  TResearchDef& def = AddDef("Public schools", true, 100, 500);
  def.FactionTagMustBe = {"ARD"};
  // The same modifier group is put on both definitions, so the value read at 130 tells which of
  // the two applied it.
  def.FacModAdd.Add(4);
  FixDice(50);
  ASSERT_TRUE(Step());
  const TResearchItem* item = Ardenia->Research->GetByDefUID(def.UID);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Progress, 100);
  EXPECT_EQ(item->TurnMastered, -1);
  EXPECT_EQ(CountMessages(*Ardenia, ResearchTextMessage), 0);
  EXPECT_EQ(Ardenia->FM_GetFacModValue(130), 0) << "no effects";

  // Reached by the gain instead, the same item is mastered with its message and its group.
  TResearchDef& gained = AddDef("Public schools again", true, 99, 100);
  gained.FactionTagMustBe = {"ARD"};
  gained.FacModAdd.Add(4);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, gained), 100);
  EXPECT_EQ(Ardenia->Research->GetByDefUID(gained.UID)->TurnMastered, Sim->CurrentTurn);
  // The first item goes through this second step at 100 as well and stays silent; otherwise the
  // count would be 2.
  EXPECT_EQ(CountMessages(*Ardenia, ResearchTextMessage, "strTechTechnologyMastered"), 1);
  EXPECT_EQ(Ardenia->FM_GetFacModValue(130), 10);
}

TEST_F(ResearchStepTest, AMasteredItemRunsItsTriggeredEvent) {
  TResearchDef& def = AddDef("Electric telegraph", true, 99, 100);
  def.FactionTagMustBe = {"ARD"};
  def.Triggers = "TelegraphLines";
  def.TemplateFile = "Research.sct";
  // The events that research triggers are read from the demo's Events folder.
  const std::string savedEvents = EventsFolder;
  EventsFolder = Mod + "Events";
  // Puts the global folder back even when an ASSERT leaves the test early. It holds a reference,
  // so savedEvents has to be declared before it and thus outlive it.
  struct RestoreEvents {
    const std::string& Saved;
    ~RestoreEvents() { EventsFolder = Saved; }
  } restoreEvents{savedEvents};
  // A twin whose event file the Events folder does not hold: the engine says so.
  TResearchDef& missing = AddDef("Optical telegraph", true, 99, 100);
  missing.FactionTagMustBe = {"ARD"};
  missing.Triggers = "SemaphoreLines";
  missing.TemplateFile = "Semaphore.sct";
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_TRUE(Ardenia->Research->IsMastered(def.UID));
  // The mastery stands although the event file is not found.
  EXPECT_TRUE(Ardenia->Research->IsMastered(missing.UID));
  // This one line proves that a missing file is logged, which gives the zero counts for the other
  // file their meaning.
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "Cannot find event file:", "Semaphore.sct"}), 1);
  // The demo's file holds the telegraph's event: it is found and run.
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "Cannot find event file:", "Research.sct"}), 0);
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "This event not found"}), 0);
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "Exception caught"}), 0);
}

TEST_F(ResearchStepTest, TribalFactionsGainNothing) {
  TResearchDef& def = AddDef("Steam engines", true, 10, 500);
  // Kind 3 marks a tribe. Changing it back to another kind is enough for the next step to add the
  // item: 10 + 5 = 15.
  Unaligned->SetFactionKind(3);
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Unaligned, def), -1);
  EXPECT_EQ(ProgressOf(*Ardenia, def), 15);
  Unaligned->SetFactionKind(2);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Unaligned, def), 15);
}

// The definitions below add 5 on being taken up and gain nothing, so 5 in the table of cases means
// pursued, -1 means not pursued, and 40 means an item already held that was left alone.
TEST_F(ResearchStepTest, PrerequisitesDecideWhoPursuesAResearch) {
  TResearchDef& steam = AddDef("Steam engines", true, 0, 0);
  TResearchDef& rail = AddDef("Railways", true, 5, 0);
  rail.RIMustMaster.Add(steam.UID);
  TResearchDef& canal = AddDef("Canals", true, 5, 0);
  canal.RIMustNotMaster.Add(steam.UID);
  TResearchDef& secret = AddDef("Secret", true, 5, 0);
  secret.RIMustNotKnow.Add(steam.UID);
  TResearchDef& majors = AddDef("Majors only", true, 5, 0);
  majors.FactionKindMustBe.Add(0);
  TResearchDef& minors = AddDef("Not for majors", true, 5, 0);
  minors.FactionKindMustNotBe.Add(0);
  TResearchDef& notLeague = AddDef("Not the league", true, 5, 0);
  notLeague.FactionTagMustNotBe = {"mar"};
  TResearchDef& future = AddDef("Future", true, 5, 0);
  // Both date limits miss the current turn by a single turn, the closest a definition can be while
  // still out of reach.
  future.MinDate = TurnToDate(Sim->CurrentTurn + 1);
  TResearchDef& past = AddDef("Past", true, 5, 0);
  past.MaxDate = TurnToDate(Sim->CurrentTurn - 1);

  Give(*Ardenia, steam, 100, 0);                 // mastered
  Give(*Volskia, steam, 50, 0);                  // known only
  Give(*League, future, 40, 0);                  // known, before its MinDate
  Give(*League, past, 40, 0);                    // known, after its MaxDate
  // Steam engines come first in the table. Open to everybody, they would be taken up by the league
  // and the unaligned faction before "Secret" is reached; both would then know them, and their 5
  // for "Secret" would become -1.
  Sim->ResearchDefs->Get(steam.UID)->FactionTagMustBe = {"XXX"};  // nobody gains on it
  FixDice(50);
  ASSERT_TRUE(Step());
  struct Case {
    const TResearchDef* def;
    int32_t ard, vol, mar, cmn;
  } cases[] = {
      {&rail, 5, -1, -1, -1},   {&canal, -1, 5, 5, 5},    {&secret, -1, -1, 5, 5}, {&majors, 5, 5, 5, -1},
      {&minors, -1, -1, -1, 5}, {&notLeague, 5, 5, -1, 5}, {&future, -1, -1, 40, -1}, {&past, -1, -1, 40, -1},
  };
  // Volskia, which knows steam without mastering it, separates the rules: it may pursue the
  // canals, which forbid mastery, but not the secret, which forbids knowledge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def->Name);
    EXPECT_EQ(ProgressOf(*Ardenia, *c.def), c.ard);
    EXPECT_EQ(ProgressOf(*Volskia, *c.def), c.vol);
    EXPECT_EQ(ProgressOf(*League, *c.def), c.mar);
    EXPECT_EQ(ProgressOf(*Unaligned, *c.def), c.cmn);
  }
}

TEST_F(ResearchStepTest, DefinitionsAreWalkedInTableOrder) {
  // Ardenia masters the first research in the step; the second, which needs
  // it, is taken up in the same step, the third, which comes before what it
  // needs, only in the next one.
  TResearchDef& needsLater = AddDef("Needs the later one", true, 5, 0);
  // One point short, with a gain of one point, so the mastery falls within the step itself.
  TResearchDef& first = AddDef("Steam engines", true, 99, 100);
  first.FactionTagMustBe = {"ARD"};
  TResearchDef& second = AddDef("Railways", true, 5, 0);
  second.RIMustMaster.Add(first.UID);
  TResearchDef& later = AddDef("Later", true, 99, 100);
  later.FactionTagMustBe = {"ARD"};
  // Set only now because the UID exists only once the later definition has been added.
  needsLater.RIMustMaster.Add(later.UID);
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_TRUE(Ardenia->Research->IsMastered(first.UID));
  EXPECT_EQ(ProgressOf(*Ardenia, second), 5);
  EXPECT_TRUE(Ardenia->Research->IsMastered(later.UID));
  EXPECT_EQ(ProgressOf(*Ardenia, needsLater), -1);
  ++Sim->CurrentTurn;
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, needsLater), 5);
}

TEST_F(ResearchStepTest, AMasterEarlierInTheStepCountsForTheFactionsAfterIt) {
  ASSERT_TRUE(Ardenia->IsEnemyOf(Volskia)) << "the demo game's war";
  TResearchDef& def = AddDef("Steam engines", true, 0, 100);
  // The three values differ, so the resulting progress tells which term was applied: 6 for
  // hostile, 8 for friendly, 4 for neutral and 1 for none.
  def.ModByHostileMonopol.Value = 500;
  def.ModByFriendlyMonopol.Value = 700;
  def.ModByNeutralMonopol.Value = 300;
  // With a gain of one point Ardenia masters the item during its own turn in the step. The
  // factions after it gain far too little to become masters too, so it stays the only one.
  Give(*Ardenia, def, 99, Sim->CurrentTurn - 1);
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_TRUE(Ardenia->Research->IsMastered(def.UID));
  // Volskia, after Ardenia in the list: one enemy master.
  EXPECT_EQ(ProgressOf(*Volskia, def), 1 + 5);
  // The league and the unaligned faction: the term of their own standing towards Ardenia.
  for (TFaction* other : {League, Unaligned}) {
    SCOPED_TRACE(other->GetFactionTag());
    // A term is expected only when exactly one of the three standings holds; in other combinations
    // the progress stays at the base gain of 1.
    const bool allied = Ardenia->IsAlliedWith(other), neutral = Ardenia->IsNeutralTo(other),
               enemy = Ardenia->IsEnemyOf(other);
    int32_t term = 0;
    if (allied && !neutral && !enemy) term = 7;
    if (!allied && neutral && !enemy) term = 3;
    if (!allied && !neutral && enemy) term = 5;
    EXPECT_EQ(ProgressOf(*other, def), 1 + term);
  }
}

// A single master takes the monopoly term of its standing. Two or more masters, enemies without
// exception, take the hostile term per master up to its cap: three give 1200, cut to 1000, so 10
// points. In a mix only the allied and neutral masters count, and the enemies add nothing.
TEST_F(ResearchStepTest, OtherMastersAddTheTermOfTheirCase) {
  // Counted from Unaligned's view: the standing of each master towards it.
  TResearchDef& def = AddDef("Steam engines", true, 0, 0);
  def.FactionTagMustBe = {"CMN"};
  // The second number caps the sum over the masters: two allied ones give 400, cut to 300. In the
  // monopoly terms below the second number is 0 and does not limit the term.
  def.ModByFriendlyFaction = {200, 300};
  def.ModByNeutralFaction = {100, 150};
  def.ModByHostileFactionOnly = {400, 1000};
  def.ModByFriendlyMonopol = {700, 0};
  def.ModByNeutralMonopol = {600, 0};
  def.ModByHostileMonopol = {500, 0};
  for (TFaction* master : {Ardenia, Volskia, League}) Give(*master, def, 100, 0);
  int64_t allied = 0, neutral = 0, enemies = 0;
  for (TFaction* master : {Ardenia, Volskia, League}) {
    allied += master->IsAlliedWith(Unaligned);
    neutral += master->IsNeutralTo(Unaligned);
    enemies += master->IsEnemyOf(Unaligned);
  }
  int64_t expected = 0;
  if (allied == 1 && neutral == 0 && enemies == 0)
    expected = 7;
  else if (allied == 0 && neutral == 1 && enemies == 0)
    expected = 6;
  else if (allied == 0 && neutral == 0 && enemies == 1)
    expected = 5;
  else if (allied == 0 && neutral == 0 && enemies >= 2)
    expected = std::min<int64_t>(400 * enemies, 1000) / 100;
  else
    expected = std::min<int64_t>(200 * allied, 300) / 100 + std::min<int64_t>(100 * neutral, 150) / 100;
  FixDice(100);  // fractions round down
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Unaligned, def), expected) << allied << " allied, " << neutral << " neutral, " << enemies
                                                    << " enemies";
  // Nobody else masters it: without any Value the terms are skipped.
  TResearchDef& quiet = AddDef("Quiet", true, 0, 0);
  quiet.FactionTagMustBe = {"CMN"};
  // The only modifier set here, and the progress still stays at 0 although three other factions
  // are masters.
  quiet.ModByCooperativeFaction = {900, 900};
  for (TFaction* master : {Ardenia, Volskia, League}) Give(*master, quiet, 100, 0);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Unaligned, quiet), 0);
}

// Every pair of attribute and value gets an amount of its own in whole hundreds, so the dice do
// not matter. Order 2 with value 3 gives 300 + 3000, which is 33 points.
TEST_F(ResearchStepTest, AttributeModifiersFollowTheFactionsValues) {
  TResearchDef& def = AddDef("Steam engines", true, 0, 0);
  def.FactionTagMustBe = {"ARD"};
  int32_t expected = 0;
  for (int32_t order = 0; order < TResearchFacAttMod::AttributeCount; ++order)
    for (int32_t v = 0; v < TResearchFacAttMod::ValueCount(order); ++v)
      def.ModByFacAttribute.SetMod(order, v, (order + 1) * 100 + v * 1000);
  for (int32_t order = 0; order < TResearchFacAttMod::AttributeCount; ++order) {
    // The table's order is not the attribute's code, so CodeOf translates. A value outside the
    // attribute's range adds nothing and is left out of the expected sum too.
    const int32_t value = Ardenia->Attributes->GetAttribute(TResearchFacAttMod::CodeOf(order));
    if (value >= 0 && value < TResearchFacAttMod::ValueCount(order)) expected += order + 1 + value * 10;
  }
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, def), std::min(expected, 100));
}

// Works out three figures by hand and compares them with the step: the summed levels of cities
// from level 2 up, the highest city level, and the number of elements of one family. Cities of
// levels 1, 2 and 3 would give a sum of 5 and a top of 3.
TEST_F(ResearchStepTest, StructureAndForceModifiersCountTheFactionsOwn) {
  // The levels of Ardenia's cities, and the family of its first element.
  int64_t levelsFrom2 = 0, top = 0;
  for (int32_t r = 0; r < Ardenia->Regions->Count(); ++r) {
    const TRegion* region = Ardenia->Regions->Get(r);
    for (int32_t s = 0; s < region->Structures.Count(); ++s) {
      const TStructure* structure = region->Structures.Get(s);
      if (!structure->HasAttribute("*City*")) continue;
      if (structure->Level >= 2) levelsFrom2 += structure->Level;
      top = std::max<int64_t>(top, structure->Level);
    }
  }
  int32_t family = -1;
  int64_t familyCount = 0;
  for (const TGroup* group : Ardenia->Groups())
    for (int32_t u = 0; u < group->Count(); ++u)
      for (int32_t e = 0; e < group->GetUnit(u)->Count(); ++e) {
        const TModel* model = group->GetUnit(u)->GetSubUnit(e)->GetModel();
        if (model && family == -1) family = model->Family;
        if (model && model->Family == family) ++familyCount;
      }
  // Keeps the test from passing on empty figures should the demo game change.
  ASSERT_GT(levelsFrom2, 0) << "the demo's Ardenia has cities above level 1";
  ASSERT_GT(familyCount, 0);

  std::vector<TResearchDef*> defs;
  for (int i = 0; i < 3; ++i) {
    TResearchDef& def = AddDef("Counted " + std::to_string(i), true, 0, 0);
    def.FactionTagMustBe = {"ARD"};
    // 100 a level, counting from level 2 up. The middle definition caps the sum at 100, which is
    // one point; the cap of the others lies far above the 100 at which progress ends.
    def.ModByStrucLevel.Add("*City*", 100, i == 1 ? 100 : 100000, 2);
    def.ModByMaxStruc.Add(100, "*City*");
    def.ModBySUFamilyNb.Add(family, 100);
    defs.push_back(&def);
  }
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, *defs[0]), std::min<int64_t>(levelsFrom2 + top + familyCount, 100));
  EXPECT_EQ(ProgressOf(*Ardenia, *defs[1]), std::min<int64_t>(1 + top + familyCount, 100)) << "the sum capped at y";
  EXPECT_EQ(LastResearchStepFigureWalks(), 1) << "one faction asked, three items: one walk";
}

// The combat modifiers take the hits the faction's history counts under an attribute and for a model family; a
// name or family the history does not hold adds nothing, and another faction's history is not read.
TEST_F(ResearchStepTest, CombatModifiersCountTheHitsInTheFactionsHistory) {
  ASSERT_NE(Ardenia->History, nullptr);
  ASSERT_NE(Volskia->History, nullptr);
  // Hits are also entered under a name and a family that no definition asks for, and for Volskia.
  // If any of them were read, the results of 10 and 7 would come out higher.
  Ardenia->History->AddNameTotal("*Artillery*", 5);
  Ardenia->History->AddNameTotal("*Cavalry*", 40);
  Ardenia->History->AddFamilyTotal(12, 7);
  Ardenia->History->AddFamilyTotal(13, 30);
  Volskia->History->AddNameTotal("*Artillery*", 90);
  Volskia->History->AddFamilyTotal(12, 90);

  TResearchDef& byName = AddDef("Gunnery", true, 0, 0);
  byName.FactionTagMustBe = {"ARD"};
  byName.ModBySUAttribCbt.Add(200, "*Artillery*");  // 2 points a hit
  byName.ModBySUAttribCbt.Add(100, "*Engineers*");  // no hits under this name
  TResearchDef& byFamily = AddDef("Drill", true, 0, 0);
  byFamily.FactionTagMustBe = {"ARD"};
  byFamily.ModBySUFamilyCbt.Add(12, 100);  // 1 point a hit
  byFamily.ModBySUFamilyCbt.Add(14, 100);  // a family without hits
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, byName), 10);
  EXPECT_EQ(ProgressOf(*Ardenia, byFamily), 7);
}

TEST_F(ResearchStepTest, TheDiceAreDrawnInTheRulesOrder) {
  // For each of Ardenia's items in turn: the base roll, one roll per
  // attribute in range, the education roll, the least-gain roll, then (an
  // invention) the spread roll. Every term has a fraction, so that a roll
  // taken out of its place changes the result.
  TResearchDef& tech = AddDef("Steam engines", true, 0, 250);
  TResearchDef& invention = AddDef("Percussion cap", false, 10, 250);
  for (TResearchDef* def : {&tech, &invention}) {
    // Only Ardenia may pursue these two, so no other faction draws from the generator and the
    // mirrored sequence stays in step.
    def->FactionTagMustBe = {"ARD"};
    def->MinProg = 1550;
    for (int32_t order = 0; order < TResearchFacAttMod::AttributeCount; ++order)
      for (int32_t v = 0; v < TResearchFacAttMod::ValueCount(order); ++v) def->ModByFacAttribute.SetMod(order, v, 50);
  }
  // The number of rolls depends on the faction: an attribute whose value lies outside the range
  // draws none.
  int attributeRolls = 0;
  for (int32_t order = 0; order < TResearchFacAttMod::AttributeCount; ++order) {
    const int32_t value = Ardenia->Attributes->GetAttribute(TResearchFacAttMod::CodeOf(order));
    attributeRolls += value >= 0 && value < TResearchFacAttMod::ValueCount(order);
  }
  ASSERT_GT(attributeRolls, 0);
  // The step has to draw from the seeded generator here, not from fixed dice.
  ClearPreRolledDice();
  int mastered = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Ardenia->Research->Clear();
    // A second generator with the same seed, drawn in the expected order, predicts the step's
    // results.
    TRandomGenerator mirror;
    mirror.Seed = seed * 2654435761u;
    SetRandSeed(mirror.Seed);
    const auto roll = [&mirror] { return mirror.Next(100) + 1; };
    const auto turnGain = [&] {
      // 250 hundredths are 2 points plus one more on a roll of 50 or less. Even where the least
      // gain wins in the end, these rolls matter, because each moves the generator on.
      int32_t gain = 2 + (roll() <= 50);
      for (int i = 0; i < attributeRolls; ++i) gain += roll() <= 50;
      // Adds nothing here, but the step draws it all the same; leaving it out would shift every
      // later roll.
      roll();  // education
      const int32_t least = 15 + (roll() <= 50);
      return std::max(gain, least);
    };
    // Separate statements fix the order of the draws: first the whole gain of the technology, then
    // that of the invention, then the spread roll, which only the invention has.
    const int32_t techProgress = turnGain();
    const int32_t inventionProgress = 10 + turnGain();
    const int32_t spread = roll();
    ASSERT_TRUE(Step());
    EXPECT_EQ(ProgressOf(*Ardenia, tech), techProgress);
    EXPECT_EQ(Ardenia->Research->IsMastered(invention.UID), inventionProgress >= spread);
    EXPECT_EQ(Ardenia->Research->IsKnown(invention.UID), inventionProgress >= spread);
    mastered += inventionProgress >= spread;
  }
  // The least gain of 15 puts the invention at 25 or more before its spread roll, so both outcomes
  // have to turn up among the 60 seeds.
  EXPECT_GT(mastered, 2);
  EXPECT_LT(mastered, 40);
}

TEST_F(ResearchStepTest, WithoutResearchTheStepChangesNothing) {
  TResearchDef& def = AddDef("Steam engines", true, 10, 500);
  rulResearches = false;
  // With the rule off the step still reports success, but adds no items and does not even log its
  // start.
  ASSERT_TRUE(Step());
  for (TFaction* faction : Factions()) EXPECT_EQ(faction->Research->Count(), 0);
  EXPECT_EQ(CountLogLines("Starting CheckResearch"), 0);
  rulResearches = true;
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, def), 15);
  EXPECT_EQ(CountLogLines("Starting CheckResearch"), 1);
  EXPECT_EQ(CountLogLines("Ending CheckResearch"), 1);
}

// Steam is already mastered, so the canals' condition no longer holds. The item is neither dropped
// nor advanced: pursued, it would have gone from 40 to 45.
TEST_F(ResearchStepTest, AKnownItemWhoseRequirementsLapsedStaysAsItIs) {
  TResearchDef& steam = AddDef("Steam engines", true, 0, 0);
  TResearchDef& canal = AddDef("Canals", true, 5, 500);
  canal.RIMustNotMaster.Add(steam.UID);
  canal.FactionTagMustBe = {"ARD"};
  Give(*Ardenia, canal, 40, 0);
  Give(*Ardenia, steam, 100, 0);
  FixDice(50);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Ardenia, canal), 40);
}

TEST_F(ResearchStepTest, GrantingResearchSetsItsProgressAndLeavesAMasteredItemAlone) {
  const TResearchDef& rifles = AddDef("Rifled Muskets", true, 30, 0);
  const TResearchDef& rails = AddDef("Railways", true, 0, 0);
  Sim->ResearchDefs->Get(rifles.UID)->Kind = 1;
  // A new item gets the definition's base progress and its message.
  Ardenia->GrantResearch(rifles.UID, false, -1, 0);
  EXPECT_EQ(ProgressOf(*Ardenia, rifles), 30);
  EXPECT_EQ(CountMessages(*Ardenia, ResearchTextMessage, "strTechTechnologyMastered"), 1);
  // With true the amount is added to the present progress, 30 + 50 = 80; with false, as in the
  // next grant, it replaces it.
  Ardenia->GrantResearch(rifles.UID, true, 50, 0);
  EXPECT_EQ(ProgressOf(*Ardenia, rifles), 80);
  Ardenia->GrantResearch(rifles.UID, false, 100, 0);
  EXPECT_EQ(ProgressOf(*Ardenia, rifles), 100);
  EXPECT_EQ(CountMessages(*Ardenia, 142), 1);
  // Granting a mastered item again changes nothing and posts nothing.
  const int32_t messages = Ardenia->Events->Count();
  Ardenia->GrantResearch(rifles.UID, false, 10, 1);
  EXPECT_EQ(ProgressOf(*Ardenia, rifles), 100);
  EXPECT_EQ(Ardenia->Events->Count(), messages);
  // The console's grants are made to the player faction at the end of the step.
  ConsoleResearchQueue.Add(rails.UID);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ProgressOf(*Sim->PlayerFaction, rails), 100);
  EXPECT_EQ(ConsoleResearchQueue.Count(), 0);
}

}  // namespace
}  // namespace tolk
