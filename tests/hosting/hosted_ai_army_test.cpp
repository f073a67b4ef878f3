// A hosted turn of the demo game with the computer opponent playing Volskaya, whose Army of the Steppe gathers at
// Chernovod: the marshal's stack becomes an army with a corps attached, the colonels made for scouting and raiding
// leave the vanguard and an officer of a staff of two is sent to a stack that needs a commander, as the AI log, the
// orders file and the next turn's host file show. The check rests on the demo's army event (DemoAIArmy.inc), the
// empire's army designations (VOL.fac) and the leaders' ranks and roles (their models).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_ai_fixture.h"
#include "map/region.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

constexpr const char* ArmyOrdersBackup = "Demo\\Backup1\\Demo~VOL.ord";
constexpr int32_t ArmyChernovod = 13;
// Volskayan unit definitions of the demo.
constexpr int32_t ArmyLineBrigade = 16;
constexpr int32_t ArmyArtillery = 19;
constexpr int32_t ArmyVoronin = 39;  // rank 3
constexpr int32_t ArmyOrlov = 40;    // rank 2
constexpr int32_t ArmyRuzhin = 41;   // rank 1, raider role 100
constexpr int32_t ArmyLesnoy = 42;   // rank 1, skirmisher role 100
constexpr int32_t ArmyStaffColonel = 43;

using ArmyUnits = std::vector<std::pair<int32_t, const char*>>;

class HostedAIArmyTest : public testing::HostedAIDemoTest {
 protected:
  // A new Volskayan land stack at Chernovod of units of the definitions and names given.
  static TGroup* AddStack(TFaction& faction, const char* name, int32_t posture, const ArmyUnits& units) {
    TGroup* stack = faction.CreateGroup(faction.Regions->Fetch(ArmyChernovod, true), -2, posture, false, 0, 0, name);
    EXPECT_NE(stack, nullptr);
    if (!stack) return nullptr;
    for (const auto& [definition, unitName] : units) {
      TUnit* unit = stack->CreateUnit(definition, -2, 4, unitName);
      EXPECT_NE(unit, nullptr);
      if (unit) {
        EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0));
      }
    }
    stack->Update(3);
    stack->SetName(name);
    return stack;
  }

  // The UIDs of the {Group} blocks of an orders text, in their order.
  static std::vector<std::string> GroupUIDs(const std::string& orders) {
    std::vector<std::string> uids;
    std::istringstream lines(orders);
    bool next = false;
    for (std::string line; std::getline(lines, line);) {
      const size_t first = line.find_first_not_of(" \r");
      const std::string text =
          first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(" \r") - first + 1);
      if (next) uids.push_back(text);
      next = text == "{Group}";
    }
    return uids;
  }

  // The copy of the demo game with what the demo's army event brings at the end of the first turn already in its
  // host file, the empire's larger command for armies and the stacks at Chernovod, so that they meet the computer
  // opponent on the one turn it plays Volskaya.
  void CopyDemoGameWithTheSteppeArmy() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      ASSERT_NE(volskaya, nullptr);
      volskaya->TextSlots[TFaction::TextCommandLimits] = "24|12";
      AddStack(*volskaya, "VOL Steppe Army", 0,
               {{ArmyVoronin, "Marshal Arkady Voronin"},
                {ArmyOrlov, "General Fyodor Orlov"},
                {ArmyLineBrigade, "Volsk Line Brigade"},
                {ArmyLineBrigade, "Volsk Line Brigade"},
                {ArmyLineBrigade, "Volsk Line Brigade"}});
      TGroup* vanguard = AddStack(*volskaya, "VOL Steppe Vanguard", 0,
               {{ArmyRuzhin, "Colonel Stepan Ruzhin"},
                {ArmyLesnoy, "Colonel Dmitri Lesnoy"},
                {ArmyLineBrigade, "Volsk Line Brigade"},
                {ArmyArtillery, "Volsk Field Artillery"}});
      TGroup* staff = AddStack(*volskaya, "VOL Steppe Staff", 0,
                               {{ArmyStaffColonel, "Volsk Staff Colonel"}, {ArmyStaffColonel, "Volsk Staff Colonel"}});
      ASSERT_NE(vanguard, nullptr);
      ASSERT_NE(staff, nullptr);
      vanguardUID_ = vanguard->UID;
      staffUID_ = std::to_string(staff->UID);
      AddStack(*volskaya, "VOL Steppe Brigade", 0,
               {{ArmyLineBrigade, "Volsk Line Brigade"}, {ArmyLineBrigade, "Volsk Line Brigade"}});
    });
  }

  int32_t vanguardUID_ = -1;
  std::string staffUID_;
};

TEST_F(HostedAIArmyTest, TheSteppeArmyFormsWithACorpsAndSendsOutItsColonelsAndStaff) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithTheSteppeArmy());
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  for (const char* phase : {"TAIEngine.ManageGHQ", "TAIEngine.ManageHQStacks", "TAIEngine.DeclareNewHQStacks",
                            "TAIEngine.PrivilegedCombine", "TAIEngine.ReconAndRaids", "TAIEngine.CheckLeaders"})
    EXPECT_EQ(testing::CountLogLines(phase), 0) << phase;
  EXPECT_EQ(testing::CountLogLines("Erroneous Logic"), 0);

  // The marshal's stack becomes the Army of the Steppe, the designation of the empire nearest to Chernovod, by the
  // headquarters phase or, when a higher lock kept it from that one, by the combining phase after it.
  std::string armyUID;
  for (const std::string& line : LogBuffers[ChannelAI]) {
    if (line.find("Army of the Steppe has been formed up into an army") == std::string::npos) continue;
    const size_t tag = line.find("_GHQ_ ") != std::string::npos ? line.find("_GHQ_ ") + 6
                                                                 : line.find("_PCO_ (after Dismissal phase) ") + 30;
    ASSERT_TRUE(armyUID.empty()) << line;
    armyUID = line.substr(tag, line.find(' ', tag) - tag);
  }
  ASSERT_FALSE(armyUID.empty());
  // A corps is attached to it: formed around General Orlov out of the army, or an independent stack of a
  // two-star leader near by declared its corps.
  EXPECT_GE(testing::CountLogLinesWith({"_MHS_ (Reform HQStack)", "will form a stack from " + armyUID}) +
                testing::CountLogLinesWith({"_DNH_", "is attached to GHQ " + armyUID + " Army of the Steppe"}),
            1);

  // The colonels made for scouting and raiding leave the vanguard, whatever the roll: their roles are 100.
  for (const char* colonel : {"Colonel Dmitri Lesnoy", "Colonel Stepan Ruzhin"})
    EXPECT_EQ(testing::CountLogLinesWith({"_RAR_", colonel, "13 Chernovod", "leader detached in region"}), 1)
        << colonel;

  // The staff of two officers only keeps one: the other is detached, and each is then sent to a stack, near by,
  // in the theatre or in another one, or merged into the strongest stack where he stands.
  EXPECT_EQ(testing::CountLogLinesWith({"_CLD_ Leader (Split Segment I)", "Volsk Staff Colonel in Chernovod",
                                        "has been detached from group " + staffUID_}),
            1);
  int reassigned = 0;
  for (const std::string& line : LogBuffers[ChannelAI])
    if (line.find("Volsk Staff Colonel") != std::string::npos &&
        (line.find("_CLD_ Find Phase") != std::string::npos || line.find("_CLD_ Idle Leader") != std::string::npos ||
         (line.find("_CLD_ Leader") != std::string::npos && line.find("redeploy") != std::string::npos)))
      ++reassigned;
  EXPECT_GE(reassigned, 2);

  // The orders file carries the army under its designation and, in another stack's block, a leader attached to it.
  std::string orders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(ArmyOrdersBackup), orders));
  const std::vector<std::string> army = GroupBlock(orders, armyUID);
  ASSERT_FALSE(army.empty()) << orders;
  EXPECT_NE(std::find(army.begin(), army.end(), "Army of the Steppe"), army.end());
  int attachedBlocks = 0;
  for (const std::string& uid : GroupUIDs(orders)) {
    if (uid == armyUID) continue;
    const std::vector<std::string> block = GroupBlock(orders, uid);
    if (std::find(block.begin(), block.end(), "Army of the Steppe") != block.end()) ++attachedBlocks;
  }
  EXPECT_GE(attachedBlocks, 1);

  // The next turn's game holds the army under its designation and the jaegers' colonel out of the vanguard (where
  // its corps stand then depends on the turn's marches and battles), and the stacks of the demo's own event, raised
  // without a script error at the end of the turn with the empire's larger command for armies.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    TGroup* formed = volskaya->GetGroupByUID(std::stoi(armyUID), true);
    ASSERT_NE(formed, nullptr);
    EXPECT_TRUE(formed->IsHQStack());
    bool designated = false;
    for (int32_t i = 0; i < formed->Count(); ++i)
      designated = designated || formed->GetUnit(i)->HQTag == "Army of the Steppe";
    EXPECT_TRUE(designated);
    int raised = 0;
    const TUnit* lesnoy = nullptr;
    for (const TGroup* stack : volskaya->Groups()) {
      if (stack->GetName() == "VOL Steppe Army" && stack->StartSubSpace == ArmyChernovod) ++raised;
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (stack->GetUnit(i)->GetName() == "Colonel Dmitri Lesnoy" && stack->UID != vanguardUID_)
          lesnoy = stack->GetUnit(i);
    }
    EXPECT_EQ(raised, 1);
    EXPECT_NE(lesnoy, nullptr);
    EXPECT_EQ(volskaya->TextSlots[TFaction::TextCommandLimits], "24|12");
  });
}

}  // namespace
}  // namespace tolk
