// Garrisons and holding positions on the demo world at war with fixed dice: which stacks garrison their region,
// which leave a detachment or their weakened units, where distant garrisons go, which stacks hold, how the garrisons
// of a region are gathered, and that every split or merge leaves the lists and the UID indexes right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_enemy_presence.h"
#include "ai/ai_engine.h"
#include "ai/ai_garrisons_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {
constexpr int32_t GarrisonKresnograd = 11;
constexpr int32_t GarrisonVolLineBrigade = 1001068;
constexpr int32_t GarrisonVolJaegers = 1001073;
constexpr int32_t GarrisonFieldGuns = 1001062;
constexpr int32_t GarrisonCorpsLine = 1001166;
constexpr int32_t GarrisonCorpsGuns = 1001171;
constexpr int32_t GarrisonPassivePosture = 2;
}  // namespace

// A theatre without land power of its own in its core regions gets no garrison, holding or gathering line at all;
// the distant garrisons still run while the theatre has land power or the faction is a major one.
TEST_F(GarrisonsTest, ATheatreWithoutOwnCoreValueGetsNoGarrisonHoldingOrGatheringLine) {
  WantsGarrison(GarrisonKresnograd);
  for (const int32_t core : {0, 1}) {
    SCOPED_TRACE(core);
    Theatre->OwnLandCoreValue = core;
    TAIEngine::AgendasOf(Stack(GarrisonVolGarrison)).Clear();
    ForgetLines();
    EXPECT_TRUE(Engine->GarrisonObjectives(*Vol, *Theatre));
    EXPECT_TRUE(Engine->KeepPosition(*Vol, *Theatre));
    EXPECT_EQ(Engine->GatherGarrisons(*Vol, *Theatre), core != 0);
    EXPECT_EQ(AILines({"Entering GarrisonObjectives (_GAO_)"}).size(), core != 0 ? 1u : 0u);
    EXPECT_EQ(AILines({"Entering KeepPosition (_KPP_)"}).size(), core != 0 ? 1u : 0u);
    EXPECT_EQ(AILines({"Entering GatherGarrisons (_GTG_)"}).size(), core != 0 ? 1u : 0u);
    EXPECT_EQ(AILines({"_GAO_"}).size(), core != 0 ? 2u : 0u);  // the opening line and one garrison
    EXPECT_EQ(AILines({"Agenda: Garrison"}).size(), core != 0 ? 1u : 0u);
    EXPECT_EQ(CountKind(Stack(GarrisonVolGarrison), agGarrison), core != 0 ? 1 : 0);
    EXPECT_EQ(CountKind(Stack(GarrisonVolGarrison), agKeepPosition), core != 0 ? 1 : 0);
  }
  // The distant garrisons: land power in the theatre, or a major faction, lets them run.
  Theatre->OwnLandCoreValue = 0;
  struct Case {
    int32_t power, kind;
    bool runs;
  };
  for (const Case& c : std::vector<Case>{{0, 0, true}, {1, 0, true}, {1, 1, true}, {0, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.power) + " kind " + std::to_string(c.kind));
    Theatre->OwnPowLand = c.power;
    Vol->SetFactionKind(c.kind);
    ASSERT_EQ(Vol->GetFactionKind(), c.kind);
    ForgetLines();
    EXPECT_TRUE(Engine->DistantGarrison(*Vol, *Theatre));
    EXPECT_EQ(AILines({"DistantGarrison"}).size(), c.runs ? 2u : 0u);  // its opening and closing lines
  }
  Vol->SetFactionKind(0);
}

// Step 1 takes a stack below aiCMN_CbtPwrBigLine only: a power at the line never garrisons there (75 against the
// default 75, here the capital's garrison of 14 against a line of 14), one below it does; a stack at the line with
// two combat units loses one line unit to step 2 instead.
TEST_F(GarrisonsTest, StepOneTakesOnlyStacksBelowTheBigLine) {
  ASSERT_EQ(aiCMN_CbtPwrBigLine, 75);
  TGroup& garrison = Stack(GarrisonVolGarrison);
  ASSERT_EQ(garrison.GetPower(), 14);
  struct Case {
    int32_t line;
    bool wholeStack;
  };
  for (const Case& c : std::vector<Case>{{75, true}, {15, true}, {14, false}}) {
    SCOPED_TRACE(c.line);
    aiCMN_CbtPwrBigLine = c.line;
    WantsGarrison(GarrisonKresnograd);
    TAIEngine::AgendasOf(garrison).Clear();
    const int32_t stacks = Vol->GroupCount();
    ForgetLines();
    ASSERT_TRUE(Engine->GarrisonObjectives(*Vol, *Theatre));
    EXPECT_EQ(AILines({"_GAO_ Step 1", std::to_string(garrison.UID) + " "}).size(), c.wholeStack ? 1u : 0u);
    EXPECT_EQ(CountKind(garrison, agGarrison), c.wholeStack ? 1 : 0);
    // At the line the stack keeps one of its two combat units and the other garrisons as a detachment.
    ASSERT_EQ(Vol->GroupCount(), stacks + (c.wholeStack ? 0 : 1));
    if (c.wholeStack) {
      EXPECT_EQ(Region(GarrisonKresnograd).AssignedPower, 14);
      EXPECT_EQ(Region(GarrisonKresnograd).AINeed, 1000 - 14);
      const TAIAgenda* agenda = garrison.Agendas->GetBest(agGarrison);
      ASSERT_NE(agenda, nullptr);
      EXPECT_EQ(agenda->TargetRegionUID, GarrisonKresnograd);
      EXPECT_EQ(agenda->BaseValue, 40);
      EXPECT_GE(agenda->Fitness, TAIEngine::GarrisonMinFitness);
      EXPECT_EQ(agenda->Lock, 100);  // the theatre's land ratio is 1.0, not above it
      continue;
    }
    TGroup* detachment = Vol->GetGroup(stacks);
    EXPECT_EQ(garrison.CountCombatUnits(false), 1);
    EXPECT_EQ(detachment->Count(), 1);
    EXPECT_EQ(CountKind(*detachment, agGarrison), 1);
    EXPECT_EQ(AILines({"_GAO_ Step 2", std::to_string(detachment->UID) + " ", "is garrisoning region"}).size(), 1u);
    ExpectListedRightly(garrison);
    ExpectListedRightly(*detachment);
    // Back together for the next case.
    TGroup* back = detachment;
    garrison.AddGroup(back, true, false);
  }
}

// A disloyal objective takes in the first pass only stacks with a regular unit; the others come in the second pass,
// so the order of the garrisons shows the rule. From loyalty 51 the region is loyal and list order decides.
TEST_F(GarrisonsTest, ADisloyalObjectiveTakesRegularsFirst) {
  // The capital's garrison gives its line brigade to a stack of its own and takes the field army's guns: the first
  // stack of the list then holds no regular (and is not all light troops), the second one does.
  TGroup& mixed = Stack(GarrisonVolGarrison);
  TGroup& line = SplitOff(mixed, {GarrisonVolLineBrigade});
  TGroup& army = Stack(VolFieldArmy);
  MoveTo(army, GarrisonKresnograd);
  ASSERT_TRUE(mixed.AddUnit(army.GetUnitByUID(GarrisonFieldGuns, false), 4));
  MoveTo(army, GarrisonOstrakov);
  ASSERT_FALSE(mixed.IsScoutStack());
  ASSERT_TRUE(Game.RegionCmns->IsObjectiveRegion(Vol, GarrisonKresnograd));
  ASSERT_LT(mixed.UID, line.UID);
  struct Case {
    int32_t loyalty;
    bool regularsFirst;
  };
  for (const Case& c : std::vector<Case>{{50, true}, {51, false}}) {
    SCOPED_TRACE(c.loyalty);
    WantsGarrison(GarrisonKresnograd);
    Region(GarrisonKresnograd).SetLoyalty(c.loyalty);
    ASSERT_EQ(Region(GarrisonKresnograd).GetLoyalty(), c.loyalty);
    TAIEngine::AgendasOf(mixed).Clear();
    TAIEngine::AgendasOf(line).Clear();
    ForgetLines();
    ASSERT_TRUE(Engine->GarrisonObjectives(*Vol, *Theatre));
    const std::vector<std::string> garrisons = AILines({"_GAO_ Step 1", "is garrisoning region"});
    ASSERT_EQ(garrisons.size(), 2u);
    const std::string first = std::to_string((c.regularsFirst ? line : mixed).UID) + " ";
    EXPECT_NE(garrisons[0].find(first), std::string::npos) << garrisons[0];
    EXPECT_EQ(CountKind(mixed, agGarrison), 1);
    EXPECT_EQ(CountKind(line, agGarrison), 1);
  }
}

// A loyal, unthreatened region of strategic value 1 is garrisoned in step 1 only by a single militia unit; a
// threat above 25 / LandRatio makes it wanted by any small stack.
TEST_F(GarrisonsTest, ALoyalQuietRegionOfLittleValueIsLeftUngarrisoned) {
  // Gorelitsa's iron works: a Volskian structure in a region of strategic value 1.
  constexpr int32_t gorelitsa = 10;
  ASSERT_EQ(Game.RegionCmns->GetRegionAIValue(Vol, gorelitsa, false), 1);
  TGroup& garrison = Stack(GarrisonVolGarrison);
  MoveTo(garrison, gorelitsa);
  struct Case {
    int32_t threat;
    double ratio;
    bool garrisoned;
  };
  // 25 / 0.5 = 50: a threat of 50 is not above it, 51 is.
  for (const Case& c : std::vector<Case>{{0, 1.0, false}, {25, 1.0, false}, {26, 1.0, true}, {50, 0.5, false},
                                         {51, 0.5, true}}) {
    SCOPED_TRACE(c.threat);
    WantsGarrison(gorelitsa);
    Region(gorelitsa).AIThreat = c.threat;
    Theatre->LandRatio = c.ratio;
    TAIEngine::AgendasOf(garrison).Clear();
    ForgetLines();
    ASSERT_TRUE(Engine->GarrisonObjectives(*Vol, *Theatre));
    EXPECT_EQ(CountKind(garrison, agGarrison), c.garrisoned ? 1 : 0);
  }
}

// A region garrisoned above its need is skipped by every garrison step; one garrisoned exactly to its need is not.
TEST_F(GarrisonsTest, ARegionGarrisonedAboveItsNeedIsSkipped) {
  TGroup& garrison = Stack(GarrisonVolGarrison);
  TGroup& corps = Stack(GarrisonVolRaidingCorps);
  MoveTo(corps, GarrisonLessovka);
  struct Case {
    int32_t assigned, need;
    bool garrisoned;
  };
  for (const Case& c : std::vector<Case>{{30, 30, true}, {31, 30, false}}) {
    SCOPED_TRACE(c.assigned);
    // Step 1 and step 2 at the capital, the garrison being at the line so that step 2 has to detach.
    aiCMN_CbtPwrBigLine = 14;
    WantsGarrison(GarrisonKresnograd, c.need);
    Region(GarrisonKresnograd).AssignedPower = c.assigned;
    TAIEngine::AgendasOf(garrison).Clear();
    const int32_t stacks = Vol->GroupCount();
    ForgetLines();
    ASSERT_TRUE(Engine->GarrisonObjectives(*Vol, *Theatre));
    EXPECT_EQ(Vol->GroupCount(), stacks + (c.garrisoned ? 1 : 0));
    EXPECT_EQ(AILines({"_GAO_ Step 2"}).size(), c.garrisoned ? 1u : 0u);
    if (Vol->GroupCount() > stacks) {
      TGroup* back = Vol->GetGroup(stacks);
      garrison.AddGroup(back, true, false);
    }
    // The distant garrisons, toward a threatened Lessovka.
    aiCMN_CbtPwrBigLine = 75;
    for (int32_t r = 0; r < Theatre->Count(); ++r) Region(Theatre->Get(r)).AINeed = 0;
    WantsGarrison(GarrisonLessovka, c.need);
    Region(GarrisonLessovka).AIThreat = 40;
    Region(GarrisonLessovka).AssignedPower = c.assigned;
    TAIEngine::AgendasOf(corps).Clear();
    TAIEngine::AgendasOf(garrison).Clear();
    ForgetLines();
    ASSERT_TRUE(Engine->DistantGarrison(*Vol, *Theatre));
    EXPECT_EQ(AILines({"_DGA_", "will garrison region", std::to_string(GarrisonLessovka)}).size(),
              c.garrisoned ? 1u : 0u);
  }
}

// Step 3 leaves the weakened units of an over-commanded stack in a city as a garrison of their own: regulars,
// cavalry and guns at 35 or below; the last unit always stays.
TEST_F(GarrisonsTest, WeakenedUnitsStayBehindButNeverAll) {
  TGroup& corps = Stack(GarrisonVolRaidingCorps);
  MoveTo(corps, GarrisonKresnograd);
  ASSERT_GT(corps.GetCmdPenalty(), 0);
  // The garrisons of steps 1 and 2 are kept out: the capital is fully garrisoned.
  struct Case {
    int32_t line, guns;
    int32_t moved;
    int32_t movedUID;
  };
  // The guns' two companies cannot stand at 35 exactly: their edge is taken at 30 and 40.
  for (const Case& c : std::vector<Case>{{35, 30, 1, GarrisonCorpsLine},
                                         {36, 30, 1, GarrisonCorpsGuns},
                                         {35, 40, 1, GarrisonCorpsLine},
                                         {36, 40, 0, -1}}) {
    SCOPED_TRACE(std::to_string(c.line) + "/" + std::to_string(c.guns));
    WantsGarrison(GarrisonKresnograd, 0);
    Region(GarrisonKresnograd).AssignedPower = 1;
    SetCondition(*corps.GetUnitByUID(GarrisonCorpsLine, false), c.line);
    SetCondition(*corps.GetUnitByUID(GarrisonCorpsGuns, false), c.guns);
    TAIEngine::AgendasOf(corps).Clear();
    const int32_t stacks = Vol->GroupCount();
    ForgetLines();
    ASSERT_TRUE(Engine->GarrisonObjectives(*Vol, *Theatre));
    ASSERT_EQ(Vol->GroupCount(), stacks + (c.moved > 0 ? 1 : 0));
    EXPECT_EQ(corps.Count(), 2 - c.moved);
    EXPECT_EQ(AILines({"Adding"}).size(), static_cast<size_t>(c.moved));
    if (c.moved == 0) continue;
    TGroup& weak = *Vol->GetGroup(stacks);
    ASSERT_EQ(weak.Count(), 1);
    EXPECT_EQ(weak.GetUnit(0)->UID, c.movedUID);
    EXPECT_EQ(weak.Posture, 2);
    ASSERT_EQ(CountKind(weak, agGarrison), 1);
    const TAIAgenda* agenda = weak.Agendas->GetBest(agGarrison);
    EXPECT_EQ(agenda->Fitness, 100);
    EXPECT_EQ(agenda->Lock, 50);
    EXPECT_EQ(agenda->Posture, 2);
    // No booking: the capital's values are as they were.
    EXPECT_EQ(Region(GarrisonKresnograd).AssignedPower, 1);
    EXPECT_EQ(AILines({"_GAO_ Step 3", std::to_string(weak.UID), "will garrison weakened units in region",
                       "% Health", "% Cohesion"})
                  .size(),
              1u);
    ExpectListedRightly(corps);
    ExpectListedRightly(weak);
    TGroup* back = &weak;
    corps.AddGroup(back, true, false);
  }
}

// A stack holds where the ground defends it: not when the local ratio is above 2.0, not in open ground when it is
// below 0.4 and the stack is little entrenched, but in a fortified region even then.
TEST_F(GarrisonsTest, AFortifiedRegionKeepsItsStackBelowTheLowRatio) {
  TGroup& corps = Stack(GarrisonVolRaidingCorps);
  struct Case {
    int32_t region;
    double ratio;
    bool holds;
    int32_t fitness;
  };
  const std::vector<Case> cases = {
      {GarrisonOstrakov, 0.39, false, 0},   {GarrisonOstrakov, 0.40, true, 40},
      {GarrisonOstrakov, 2.0, true, 100},   {GarrisonOstrakov, 2.01, false, 0},
      {GarrisonKamenskoy, 0.39, true, 39},  {GarrisonKamenskoy, 0.0, true, 0},
      {GarrisonKamenskoy, 2.01, false, 0},
  };
  ASSERT_EQ(Region(GarrisonOstrakov).GetFort(), nullptr);
  ASSERT_NE(Region(GarrisonKamenskoy).GetFort(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.region) + " at " + std::to_string(c.ratio));
    MoveTo(corps, c.region);
    Region(c.region).LocalRatio = c.ratio;
    TAIEngine::AgendasOf(corps).Clear();
    ForgetLines();
    ASSERT_TRUE(Engine->KeepPosition(*Vol, *Theatre));
    ASSERT_EQ(CountKind(corps, agKeepPosition), c.holds ? 1 : 0);
    if (!c.holds) continue;
    const TAIAgenda* agenda = corps.Agendas->GetBest(agKeepPosition);
    if (c.fitness == 0) {
      // A fitness of 0 gives a goal value of 0, which GetBest does not answer.
      std::vector<TAIAgenda*> list;
      corps.Agendas->ListKinds({agKeepPosition}, list);
      agenda = list.front();
    }
    ASSERT_NE(agenda, nullptr);
    EXPECT_EQ(agenda->Fitness, c.fitness);
    EXPECT_EQ(agenda->TargetRegionUID, c.region);
    EXPECT_EQ(agenda->Lock, 50);
    EXPECT_EQ(agenda->Posture, 1);
    EXPECT_GT(agenda->BaseValue, 0);
  }
  // Without the full library the phase writes nothing.
  AIFullLib = false;
  TAIEngine::AgendasOf(corps).Clear();
  ForgetLines();
  EXPECT_TRUE(Engine->KeepPosition(*Vol, *Theatre));
  EXPECT_EQ(CountKind(corps, agKeepPosition), 0);
  EXPECT_TRUE(AILines({"KeepPosition"}).empty());
}

// The small stacks' walk asks whether an enemy stands in a stack's region through a memo of the regions found clear:
// over asks of a region with enemies, one without and regions past the map, again and again, the memo gives the
// pick's answers with the same dice drawn and the same lines written as asking the pick every time.
TEST_F(GarrisonsTest, TheEnemyMemoAnswersAndDrawsAsThePickAskedEveryTime) {
  const TRegionCmns& commons = *Game.RegionCmns;
  const int32_t pastTheMap = RegionDefs->Count() + 5;
  const std::vector<int32_t> asks = {GarrisonLessovka, GarrisonOstrakov, GarrisonLessovka, GarrisonOstrakov, -1,
                                     pastTheMap, GarrisonOstrakov, GarrisonLessovka, -1, pastTheMap};
  SetRandSeed(777);
  uint64_t lines = LogLinesAdded;
  std::vector<bool> direct;
  for (const int32_t uid : asks) direct.push_back(commons.PickEnemyGroup(Vol->UID, uid, LandKind) != nullptr);
  const uint32_t directSeed = GetRandSeed();
  const uint64_t directLines = LogLinesAdded - lines;
  ASSERT_TRUE(direct[0]);   // the Ardenian raiders in Lessovka
  ASSERT_FALSE(direct[1]);  // nobody in Ostrakov
  ASSERT_NE(directSeed, 777u);
  ASSERT_GT(directLines, 0u);  // each ask of a region past the map is reported

  SetRandSeed(777);
  lines = LogLinesAdded;
  TEnemyPresence memo(&commons, RegionDefs->Count(), LandKind);
  std::vector<bool> kept;
  for (const int32_t uid : asks) kept.push_back(memo.In(Vol->UID, uid));
  EXPECT_EQ(kept, direct);
  EXPECT_EQ(GetRandSeed(), directSeed);
  EXPECT_EQ(LogLinesAdded - lines, directLines);
}

// The pressure an enemy puts on a held position grows its value; an entrenched enemy counts at its power over its
// protection, and with no protection per level (a factor of 0) at its plain power instead of a division by zero.
TEST_F(GarrisonsTest, EntrenchedEnemyPressureNeverDividesByZero) {
  TGroup& raiders = *Ard->GetGroupByUID(GarrisonArdRaiders, false);
  ASSERT_EQ(raiders.StartSubSpace, GarrisonLessovka);
  // Passive stacks put no pressure on a position; the raiders stand on the defensive.
  raiders.SetPosture(1);
  raiders.SetEntrenchment(2);
  const int32_t power = raiders.GetPower();
  ASSERT_GT(power, 0);
  struct Case {
    int32_t protection, pressure;
  };
  // 50 per level twice leaves 25 percent: 4 times the power.
  for (const Case& c : std::vector<Case>{{0, power}, {50, power * 4}, {100, power}}) {
    SCOPED_TRACE(c.protection);
    cbtProtCoef = c.protection;
    EXPECT_EQ(Engine->KeepPositionPressure(*Vol, Region(GarrisonLessovka)), c.pressure);
  }
  // The value of holding Lessovka grows with the pressure the stack faces there, up to its own power.
  TGroup& corps = Stack(GarrisonVolRaidingCorps);
  MoveTo(corps, GarrisonLessovka);
  Region(GarrisonLessovka).LocalRatio = 1.0;
  std::vector<int32_t> values;
  cbtProtCoef = 0;
  for (const int32_t posture : {GarrisonPassivePosture, 1}) {
    raiders.SetPosture(posture);
    TAIEngine::AgendasOf(corps).Clear();
    ASSERT_TRUE(Engine->KeepPosition(*Vol, *Theatre));
    ASSERT_EQ(CountKind(corps, agKeepPosition), 1);
    values.push_back(corps.Agendas->GetBest(agKeepPosition)->BaseValue);
  }
  EXPECT_LT(values[0], values[1]);
}

// A theatre whose land ratio is 0 counts no region as threatened, instead of dividing by it.
TEST_F(GarrisonsTest, ALandRatioOfZeroThreatensNothing) {
  TRegion& region = Region(GarrisonKresnograd);
  region.AIThreat = 1000000;
  for (const double ratio : {0.0, -1.0}) {
    Theatre->LandRatio = ratio;
    EXPECT_FALSE(TAIEngine::IsGarrisonThreatened(*Theatre, region));
  }
  Theatre->LandRatio = 1.0;
  EXPECT_TRUE(TAIEngine::IsGarrisonThreatened(*Theatre, region));
  // The phases run through with it.
  Theatre->LandRatio = 0.0;
  WantsGarrison(GarrisonKresnograd);
  ForgetLines();
  EXPECT_TRUE(Engine->GarrisonObjectives(*Vol, *Theatre));
  EXPECT_TRUE(Engine->DistantGarrison(*Vol, *Theatre));
  EXPECT_EQ(AILines({"Ended GarrisonObjectives"}).size(), 1u);
  EXPECT_EQ(AILines({"Ended DistantGarrison"}).size(), 1u);
}

// A distant garrison is picked near a threatened objective, sent whole when small, and a detachment that cannot
// make it (fitness 0) goes back into its stack: no stack is left without an agenda, none emptied.
TEST_F(GarrisonsTest, DistantGarrisonsGoOrRollBack) {
  TGroup& corps = Stack(GarrisonVolRaidingCorps);
  MoveTo(corps, GarrisonOstrakov);
  for (int32_t r = 0; r < Theatre->Count(); ++r) Region(Theatre->Get(r)).AINeed = 0;
  WantsGarrison(GarrisonLessovka, 20);
  Region(GarrisonLessovka).AIThreat = 40;
  ASSERT_TRUE(Engine->DistantGarrison(*Vol, *Theatre));
  const std::vector<std::string> sent = AILines({"_DGA_", "will garrison region", "Lessovka"});
  ASSERT_EQ(sent.size(), 1u);
  int32_t garrisons = 0;
  for (const TGroup* stack : Vol->Groups()) {
    if (CountKind(*stack, agGarrison) == 0) continue;
    ++garrisons;
    EXPECT_EQ(stack->Agendas->Get(0)->TargetRegionUID, GarrisonLessovka);
    EXPECT_NE(sent[0].find(std::to_string(stack->UID) + " "), std::string::npos);
  }
  EXPECT_EQ(garrisons, 1);
  EXPECT_LT(Region(GarrisonLessovka).AINeed, 20);

  // Nobody is fit: every detachment goes back, and the stacks are as they were.
  for (TGroup* stack : Vol->Groups()) TAIEngine::AgendasOf(*stack).Clear();
  aiGGF_FitDiscardDef = 101;
  aiCMN_CbtPwrBigLine = 10;
  WantsGarrison(GarrisonLessovka, 20);
  Region(GarrisonLessovka).AIThreat = 40;
  const int32_t stacks = Vol->GroupCount();
  const int32_t units = corps.Count();
  ForgetLines();
  ASSERT_TRUE(Engine->DistantGarrison(*Vol, *Theatre));
  EXPECT_FALSE(AILines({"DistantGarrison", "RollBack of", "Fitness 0 toward", "can be a PF problem"}).empty());
  EXPECT_TRUE(AILines({"_DGA_", "will garrison region"}).empty());
  EXPECT_EQ(Vol->GroupCount(), stacks);
  EXPECT_EQ(corps.Count(), units);
  EXPECT_EQ(Region(GarrisonLessovka).AINeed, 20);
  ExpectListedRightly(corps);
}

// The garrisons that end up in one region are gathered into the first, which takes the deepest entrenchment, and
// the gathering logs under its own name.
TEST_F(GarrisonsTest, GarrisonsOfARegionAreGatheredIntoTheFirst) {
  TGroup& keeper = Stack(GarrisonVolGarrison);
  TGroup& second = SplitOff(keeper, {GarrisonVolJaegers});
  TGroup& corps = Stack(GarrisonVolRaidingCorps);
  MoveTo(corps, GarrisonKresnograd);
  corps.SetEntrenchment(1);
  for (TGroup* stack : {&keeper, &second, &corps}) Engine->AddRegionAgenda(*stack, GarrisonKresnograd, agGarrison, 10, 50, 50);
  const int32_t secondUID = second.UID, corpsUID = corps.UID;
  const int32_t stacks = Vol->GroupCount();
  ForgetLines();
  ASSERT_TRUE(Engine->GatherGarrisons(*Vol, *Theatre));
  EXPECT_EQ(Vol->GroupCount(), stacks - 2);
  EXPECT_EQ(keeper.Count(), 4);
  EXPECT_EQ(keeper.Entrenchment, 1);
  ExpectGone(secondUID, GarrisonKresnograd);
  ExpectGone(corpsUID, GarrisonKresnograd);
  ExpectListedRightly(keeper);
  const std::vector<std::string> lines =
      AILines({"_GTG_", std::to_string(keeper.UID) + " ", "is garrisoning", "Kresnograd", "having agregated",
               "2 other(s) group(s)."});
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(AILines({"Entering GatherGarrisons (_GTG_)"}).size(), 1u);
  EXPECT_EQ(AILines({"Ended GatherGarrisons"}).size(), 1u);
  EXPECT_TRUE(AILines({"DefendCapitalRegion"}).empty());
  // One garrison alone in its region: nothing to gather, no line.
  ForgetLines();
  ASSERT_TRUE(Engine->GatherGarrisons(*Vol, *Theatre));
  EXPECT_TRUE(AILines({"_GTG_", "having agregated"}).empty());
}

// A garrison attached to a headquarters stays apart when the garrisons of its region are gathered, though the line
// still counts it; the independent one joins the keeper.
TEST_F(GarrisonsTest, AGarrisonAttachedToAHeadquartersIsNotGathered) {
  constexpr int32_t valmeuse = 1;
  constexpr int32_t westernTolkia = 11;
  TArea& west = AddTheatre(*Ard, westernTolkia);
  TRegion& region = Record(*Ard, valmeuse);
  std::vector<TGroup*> attached, independent;
  for (TGroup* stack : region.Groups)
    if (stack->GetKind() == LandKind && !stack->IsHQStack() && !TAIEngine::HasStaticUnit(*stack))
      (stack->IsIndependent() ? independent : attached).push_back(stack);
  ASSERT_FALSE(attached.empty());
  ASSERT_FALSE(independent.empty());
  TGroup& keeper = *attached.front();
  TGroup& fixedToHQ = *attached.back();
  ASSERT_NE(&keeper, &fixedToHQ);
  TGroup& free = *independent.front();
  // The keeper first in the region's list, then the attached one, then the independent one.
  ASSERT_LT(std::find(region.Groups.begin(), region.Groups.end(), &keeper) - region.Groups.begin(),
            std::find(region.Groups.begin(), region.Groups.end(), &free) - region.Groups.begin());
  for (TGroup* stack : {&keeper, &fixedToHQ, &free}) Engine->AddRegionAgenda(*stack, valmeuse, agGarrison, 10, 50, 50);
  const int32_t freeUID = free.UID;
  const int32_t units = keeper.Count() + free.Count();
  ForgetLines();
  ASSERT_TRUE(Engine->GatherGarrisons(*Ard, west));
  EXPECT_EQ(keeper.Count(), units);
  EXPECT_EQ(Ard->GetGroupByUID(fixedToHQ.UID, true), &fixedToHQ);
  EXPECT_EQ(TForceIndex::FindGroup(freeUID), nullptr);
  EXPECT_EQ(AILines({"_GTG_", std::to_string(keeper.UID) + " ", "having agregated", "2 other(s) group(s)."}).size(),
            1u);
}

}  // namespace tolk::testing
