// Tests of the demo mod's stacks: each faction's {Group} blocks of the demo scenario read and written back byte for
// byte, and the commands, orders and moves the stacks are built with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// A faction of the demo: its tag and UID, where its definitions start (each
// nation has twelve in the same order), and the regions of its field army,
// its garrison and its fleet.
struct DemoFaction {
  const char* tag;
  int32_t uid;
  int32_t firstDef;
  int32_t armyRegion, garrisonRegion, fleetRegion;
};
const DemoFaction DemoFactions[] = {
    {"ARD", 1000001, 0, 1, 8, 7},
    {"VOL", 1000002, 12, 12, 11, 0},
    {"MAR", 1000003, 24, 25, 32, 32},
};
// Regions of the demo's movement orders.
constexpr int32_t GulfOfVaux = 0, Ombrasca = 24, Montecalvo = 25, Portovessa = 31, Serenza = 32, Calvena = 33, SantaVesta = 41;
// Where the Volskian garrison is redeployed by rail, and the experience of Ardenia's seasoned regiment.
constexpr int32_t Gorelitsa = 10;
constexpr int32_t SeasonedExperience = 60;
constexpr int32_t FirstDemoForceUID = 1001001;
// Offsets of the definitions within a nation's twelve.
constexpr int32_t ArmyLeader = 0, CorpsLeader = 1, Admiral = 2, Staff = 3, LineBrigade = 4, LightBattalion = 5,
                  Cavalry = 6, Artillery = 7, SupplyColumn = 8, SailSquadron = 9, Transport = 11;
// Ardenia's second corps commander, defined after the nations' twelve.
constexpr int32_t SecondCorpsLeaderDef = 36;
// Ardenia's field army: a headquarters over two corps.
const char* const ArdArmyName = "Army of the Marches";
constexpr int32_t ArdStackCount = 5;
// The unit of Ardenia's garrison brigade in its capital, and the hits left to its worn regiment.
constexpr int32_t ArdGarrisonBrigade = 1001034;
constexpr int32_t ArdWornRegimentHits = 4;
// The stacks of the border war each faction has after its own: Ardenia's
// six, Volskaya's two, none for Marisca; then those of the first turn's
// battles, three each for Ardenia and Volskaya.
size_t BorderStackCount(const std::string& tag) { return tag == "ARD" ? 6u : tag == "VOL" ? 2u : 0u; }
size_t BattleStackCount(const std::string& tag) { return tag == "MAR" ? 0u : 3u; }

// The text with the number of every stored combat power ("#CbtPower#n#CbtPower#") left out.
std::string WithoutPowerValues(const std::string& text) {
  static const std::string tag = "#CbtPower#";
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find(tag, from)) != std::string::npos;) {
    const size_t close = text.find(tag, at + tag.size());
    if (close == std::string::npos) break;
    out += text.substr(from, at - from) + tag + tag;
    from = close + tag.size();
  }
  return out + text.substr(from);
}

// The faction's stacks in the demo scenario file, as their own lines: the {Group} blocks inside the faction's
// block, taken out of its indentation. Empty when the file or the faction is missing.
std::string ScenarioStacks(const DemoFaction& faction) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\Scens\\Demo.scn", bytes)) return {};
  const std::vector<std::string> lines = SplitTextLines(bytes);
  constexpr size_t FactionIndent = 2, StackIndent = 4;
  const std::string factionStart = std::string(FactionIndent, ' ') + "{Faction}";
  const std::string factionEnd = std::string(FactionIndent, ' ') + "{/Faction}";
  const std::string blanks(StackIndent, ' ');
  std::string stacks;
  bool inFaction = false, inStack = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == factionStart) inFaction = i + 1 < lines.size() && TrimmedView(lines[i + 1]) == std::to_string(faction.uid);
    if (line == factionEnd) inFaction = false;
    if (!inFaction) continue;
    if (line == blanks + "{Group}") inStack = true;
    if (inStack) stacks += line.substr(StackIndent) + "\r\n";
    if (line == blanks + "{/Group}") inStack = false;
  }
  return stacks;
}

class DemoStacksTest : public ::testing::Test {
 protected:
  DemoStacksTest() {
    ResetSettingsToDefaults();
    ResetUIDCounters();
    // The demo scenario's factions hold the game UIDs 1000001 to 1000004 and
    // its structures 1000101 on; its stacks, units and sub-units come after.
    GameUIDCounter = FirstDemoForceUID;
    TForceIndex::Reset();
    const std::string demoData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\";
    sysCachedModels = false;
    MerchandisesFolder = demoData + "Merchandises";
    AbilitiesFolder = demoData + "Abilities";
    ModelsFolder = demoData + "Models";
    UnitsFolder = demoData + "Units";
    merchandises_ = std::make_unique<TMerchandises>();
    CreateAbiDefs();
    Areas = std::make_unique<TAreas>(demoData + "Areas.ini", demoData + "AreasExtInfos.ini");
    CreateModels();
    CreateUnitDefs();
    ResetLogger();
  }
  ~DemoStacksTest() override {
    TForceIndex::Reset();
    ResetUnitDefs();
    ResetModels();
    ResetAreasAndTheaters();
    ResetAbiDefs();
    ResetNamedAssetUIDs();
    merchandises_.reset();
    ResetUIDCounters();
    ResetSettingsToDefaults();
  }

  // A stack of the faction in the region with a unit of each definition.
  static std::unique_ptr<TGroup> BuildStack(const DemoFaction& faction, int32_t region, const std::string& name,
                                            int32_t posture, std::initializer_list<int32_t> defs) {
    TGroupStruc record;
    InitGroupStruc(record);
    record.StartGameSpace = record.EndGameSpace = MainMapUID;
    record.StartSubSpace = record.EndSubSpace = region;
    record.FactionUID = faction.uid;
    record.Posture = posture;
    record.Name = name;
    auto stack = TGroup::Create(record, -1);
    for (int32_t def : defs) {
      // Definitions past the nations' twelve are given by their own UID.
      const int32_t uid = def < 12 ? faction.firstDef + def : def;
      TUnit* unit = stack->CreateUnit(uid, -2, 2, "_genName");
      if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    return stack;
  }

  // Ardenia's army: its marshal's headquarters, which may force the march
  // (his Forced march ability), and two corps attached to it.
  static void BuildArdArmy(const DemoFaction& f, std::vector<std::unique_ptr<TGroup>>& stacks) {
    auto army = BuildStack(f, f.armyRegion, ArdArmyName, psOffensive, {ArmyLeader, Staff, Artillery});
    TUnit* marshal = army->GetUnit(0);
    marshal->Name = ArdArmyName;
    marshal->HQTag = ArdArmyName;
    army->SetOrder(soForcedMarch, true, false);
    stacks.push_back(std::move(army));
    stacks.push_back(BuildStack(f, f.armyRegion, "ARD I Corps", psOffensive,
                                {CorpsLeader, LineBrigade, Cavalry, SupplyColumn}));
    stacks.push_back(
        BuildStack(f, f.armyRegion, "ARD II Corps", psDefensive, {SecondCorpsLeaderDef, LineBrigade, LightBattalion}));
    for (size_t i = 1; i < stacks.size(); ++i) stacks[i]->GetUnit(0)->HQAttachTag = ArdArmyName;
    // The first regiment of I Corps' line brigade is seasoned enough to be retrained.
    stacks[1]->GetUnit(1)->GetSubUnit(0)->SetExperience(SeasonedExperience);
    // The brigade is the one the scenario's events find by its own internal name.
    stacks[1]->GetUnit(1)->UniqueTag = "Royal Line Brigade of the Marches";
  }

  // The faction's field army with its leader, its garrison and its fleet
  // with a transport, as a scenario holds them.
  static std::vector<std::unique_ptr<TGroup>> BuildFactionStacks(const DemoFaction& f) {
    std::vector<std::unique_ptr<TGroup>> stacks;
    if (std::string(f.tag) == "ARD")
      BuildArdArmy(f, stacks);
    else
      stacks.push_back(BuildStack(f, f.armyRegion, std::string(f.tag) + " Field Army", psOffensive,
                                  {CorpsLeader, LineBrigade, Cavalry, Artillery, SupplyColumn}));
    stacks.push_back(
        BuildStack(f, f.garrisonRegion, std::string(f.tag) + " Garrison", psDefensive, {LineBrigade, LightBattalion}));
    if (std::string(f.tag) == "ARD") {
      // Ardenia's garrison brigade came back worn from the field: a regiment lost, another at four hits of ten,
      // for the capital's structures to mend and the replacements to refill.
      TUnit* brigade = stacks.back()->GetUnit(0);
      brigade->ExtractSubUnit(brigade->GetSubUnit(2));
      brigade->GetSubUnit(0)->SetHits(ArdWornRegimentHits);
    }
    stacks.push_back(BuildStack(f, f.fleetRegion, std::string(f.tag) + " Home Fleet", psDefensive,
                                {Admiral, SailSquadron, Transport}));
    GiveMovementOrders(f, stacks);
    return stacks;
  }

  static void Order(TGroup& stack, int32_t destination, std::initializer_list<int32_t> path) {
    stack.PositionEditable = 1;
    stack.SetEndSubSpace(destination);
    stack.PositionEditable = 0;
    for (int32_t region : path) stack.Path.Add(region);
  }

  // The moves under way when the game starts: Marisca's field army marches
  // down the Vessa to its mouth (the route the faction's search takes on the
  // first day wins over the one written here), and its garrison sails from Serenza with
  // the home fleet, in port there, across the strait to Santa Vesta;
  // Volskaya's field army is sent out to the Gulf of Vaux, where no land
  // route leads.
  static void GiveMovementOrders(const DemoFaction& f, std::vector<std::unique_ptr<TGroup>>& stacks) {
    const std::string tag = f.tag;
    if (tag == "MAR") {
      Order(*stacks[0], Portovessa, {Montecalvo, Ombrasca, Portovessa});
      TGroup& garrison = *stacks[1];
      TGroup& fleet = *stacks[2];
      Order(garrison, SantaVesta, {Serenza, Calvena, SantaVesta});
      garrison.LinkGroupUID = fleet.UID;
      fleet.LinkGroupUID = garrison.UID;
    } else if (tag == "VOL") {
      Order(*stacks[0], GulfOfVaux, {});
      // The garrison of Kresnograd is redeployed by rail to Gorelitsa.
      stacks[1]->SetOrder(soStrategicRedeploy, true, false);
      stacks[1]->RedeployRegionUID = Gorelitsa;
    }
  }

  static std::string Join(const TextLines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  std::unique_ptr<TMerchandises> merchandises_;
  testing::ServiceScope services_;
};

// The demo scenario holds each faction's stacks as the game writes them: read and written back, the same bytes.
TEST_F(DemoStacksTest, EachFactionsStacksReadAndWriteBackByteForByte) {
  ASSERT_NE(UnitDefs, nullptr);
  ASSERT_NE(Models, nullptr);
  for (const DemoFaction& faction : DemoFactions) {
    SCOPED_TRACE(faction.tag);
    const std::string original = ScenarioStacks(faction);
    ASSERT_FALSE(original.empty());
    TextLines lines;
    size_t start = 0;
    for (size_t end; (end = original.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(original.substr(start, end - start));
    ASSERT_EQ(start, original.size()) << "every line ends with CR LF";
    // The blocks of the file, as the faction's block holds them.
    lines.insert(lines.begin(), "{Faction}");
    lines.push_back("{/Faction}");
    const std::vector<BlockLines> blocks = NestedBlocks(lines, "Group");
    const size_t ownCount = std::string(faction.tag) == "ARD" ? ArdStackCount : 3u;
    ASSERT_EQ(blocks.size(), ownCount + BorderStackCount(faction.tag) + BattleStackCount(faction.tag));

    std::string written;
    std::vector<std::unique_ptr<TGroup>> stacks;
    for (const BlockLines& block : blocks) {
      auto stack = TGroup::Create(block);
      ASSERT_NE(stack, nullptr);
      EXPECT_EQ(stack->FactionUID, faction.uid);
      // Every stack holds two units or more, but the airship sections, one each.
      EXPECT_GE(stack->Count(), stack->CountSubUnitsOfDomain(fdAir) > 0 ? 1 : 2);
      for (int32_t i = 0; i < stack->Count(); ++i) {
        const TUnit* unit = stack->GetUnit(i);
        ASSERT_NE(unit->GetUnitDef(), nullptr);
        EXPECT_EQ(unit->GetUnitDef()->NationTag, faction.tag);
        // Ardenia's garrison brigade in the capital lost a regiment in the field, for the replacements to refill.
        const int32_t lost = unit->UID == ArdGarrisonBrigade ? 1 : 0;
        EXPECT_EQ(unit->Count(), unit->GetUnitDef()->GetElementCount() - lost);
        EXPECT_EQ(unit->GetSubUnit(0)->GetUnit(), unit);
      }
      TextLines again;
      ASSERT_TRUE(stack->Serialize(again));
      written += Join(again);
      stacks.push_back(std::move(stack));
    }
    // A unit's stored combat power is worked out from its faction's morale and supply in the game it stands in,
    // which this world without factions lacks: the tag is compared apart from its number. The scenario loaded
    // whole in a game keeps every byte.
    EXPECT_EQ(WithoutPowerValues(written), WithoutPowerValues(original));
    // The fleet, last of the faction's own, carries a transport and is led by an admiral.
    const TGroup& fleet = *stacks[ownCount - 1];
    EXPECT_EQ(fleet.GetKind(), NavalKind);
    EXPECT_TRUE(fleet.GetUnit(0)->GetSubUnit(0)->IsNavalLeader());
    EXPECT_TRUE(stacks[0]->GetUnit(0)->HasLeader());
  }
  // No UID is shared between the factions' files.
  EXPECT_EQ(CountLogLines("already in use"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// Ardenia's marshal commands a headquarters over two corps, may force the
// march, and the chain holds once the stacks are in the kingdom's hands.
TEST_F(DemoStacksTest, ArdeniasMarshalCommandsTwoCorps) {
  const DemoFaction& ard = DemoFactions[0];
  std::vector<std::unique_ptr<TGroup>> stacks = BuildFactionStacks(ard);
  ASSERT_EQ(stacks.size(), static_cast<size_t>(ArdStackCount));
  TGroup& army = *stacks[0];
  army.FindLeader();
  ASSERT_NE(army.GetLeader(), nullptr);
  EXPECT_EQ(army.GetLeaderRank(), 3);
  EXPECT_EQ(army.GetLeaderUnit()->HQTag, ArdArmyName);
  EXPECT_TRUE(army.GetLeaderUnit()->IsCommandingHQ());
  EXPECT_TRUE(army.HasOrder(soForcedMarch));
  bool forcedMarch = false;
  for (const auto& ability : army.GetLeader()->Abilities)
    forcedMarch = forcedMarch || (ability && ability->Def && ability->Def->Name == "Forced march");
  EXPECT_TRUE(forcedMarch) << "the marshal's ability allows the order";
  // The kingdom's definition lists the army as its headquarters entry.
  TFactionDefs factionDefs(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Factions");
  const TFactionDef* ardDef = factionDefs.GetFactionByTag("ARD");
  ASSERT_NE(ardDef, nullptr);
  army.SetGHQStackIndex(ardDef->IndexOfGHQ(ArdArmyName));
  ASSERT_EQ(army.GHQStackIndex, 0);
  // These stacks belong to no faction yet: their refresh, which binds the
  // chain again from the faction's stacks, is held off so that the links
  // made here are the ones checked.
  for (const auto& stack : stacks) stack->UpdateSuspended = 1;
  for (int i = 1; i <= 2; ++i) {
    TGroup& corps = *stacks[static_cast<size_t>(i)];
    corps.FindLeader();
    ASSERT_NE(corps.GetLeader(), nullptr);
    EXPECT_EQ(corps.GetLeaderRank(), 2);
    EXPECT_EQ(corps.GetLeaderUnit()->HQAttachTag, ArdArmyName);
    EXPECT_TRUE(corps.GetLeaderUnit()->IsAttachedCommander());
    EXPECT_EQ(corps.CreateHQStack(&army, true, false), 0);
    EXPECT_EQ(corps.GetParentHQ(), &army);
  }
  EXPECT_EQ(army.ChildStacks.size(), 2u);
  EXPECT_NE(stacks[1]->GetLeader()->Name, stacks[2]->GetLeader()->Name);
  // Every stack's units carry their power as the rules compute it.
  EXPECT_GT(stacks[1]->GetUnit(1)->GetPower(), 0);
}

}  // namespace
}  // namespace tolk
