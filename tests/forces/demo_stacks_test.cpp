// Tests of the demo mod's stacks: each faction's {Group} blocks read and written back byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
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
// Regions of the border war between Ardenia and Volskaya.
constexpr int32_t Valmeuse = 1, AldricRoads = 7, Lisseau = 9, PortAldric = 15, Lessovka = 18, Aubrecourt = 23;
// Regions of the first turn's battles: the pass fort of Montbrume, the Volskayan fort of Kamenskoy next to it where
// Volskaya's airships stand, and the bight of Corlay at sea; Ardenia's airships stand with its army at Valmeuse.
constexpr int32_t Montbrume = 3, Kamenskoy = 4, CorlayBight = 14;
// Where the Volskian garrison is redeployed by rail, and the experience of Ardenia's seasoned regiment.
constexpr int32_t Gorelitsa = 10;
constexpr int32_t SeasonedExperience = 60;
constexpr int32_t FirstDemoForceUID = 1001001;
// Offsets of the definitions within a nation's twelve.
constexpr int32_t ArmyLeader = 0, CorpsLeader = 1, Admiral = 2, Staff = 3, LineBrigade = 4, LightBattalion = 5,
                  Cavalry = 6, Artillery = 7, SupplyColumn = 8, SailSquadron = 9, Transport = 11;
// Ardenia's second corps commander, defined after the nations' twelve, and the two nations' airships.
constexpr int32_t SecondCorpsLeaderDef = 36, ArdAirshipsDef = 37, VolAirshipsDef = 38;
constexpr int32_t SteamSquadron = 10;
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

std::string StacksFile(const DemoFaction& faction) {
  return platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\Scens\\Demo\\Stacks_" + faction.tag + ".txt";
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

  // The border war, made after every faction's own stacks so that theirs
  // keep their UIDs: a Volskayan corps besieges the battery of Port-Aldric
  // and its garrison, and Ardenia's raiders hold Lessovka with its
  // magazine; pioneers build a depot at Lisseau, a militia disbands at
  // Aubrecourt, a flotilla on the Aldric Roads lands its battalion at
  // Valmeuse and a squadron there watches for enemy fleets; a Volskayan
  // squadron shells the coast of the Gulf of Vaux.
  static std::vector<std::unique_ptr<TGroup>> BuildBorderStacks(const DemoFaction& f) {
    std::vector<std::unique_ptr<TGroup>> stacks;
    const auto with = [&stacks](std::unique_ptr<TGroup> stack, std::initializer_list<int32_t> orders) -> TGroup& {
      for (int32_t order : orders) stack->Orders.Add(order);
      stacks.push_back(std::move(stack));
      return *stacks.back();
    };
    const std::string tag = f.tag;
    if (tag == "ARD") {
      with(BuildStack(f, PortAldric, "ARD Port Garrison", psDefensive, {LineBrigade, Artillery}), {}).InStructure = 1;
      with(BuildStack(f, Lessovka, "ARD Raiders", psOffensive, {LightBattalion, Cavalry}), {});
      with(BuildStack(f, Lisseau, "ARD Pioneers", psDefensive, {LightBattalion, SupplyColumn}), {soBuildDepot});
      with(BuildStack(f, Aubrecourt, "ARD Militia", psDefensive, {LightBattalion, LightBattalion}), {soSelfDestruct});
      with(BuildStack(f, AldricRoads, "ARD Landing Flotilla", psDefensive, {SailSquadron, Transport, LightBattalion}),
           {soDistantUnload})
          .LandingTarget = Valmeuse;
      with(BuildStack(f, AldricRoads, "ARD Channel Squadron", psOffensive, {SailSquadron, SailSquadron}),
           {soNavalIntercept});
    } else if (tag == "VOL") {
      with(BuildStack(f, PortAldric, "VOL Raiding Corps", psOffensive, {LineBrigade, Artillery}), {});
      with(BuildStack(f, GulfOfVaux, "VOL Gulf Squadron", psOffensive, {SailSquadron, SailSquadron}), {soBombard});
    }
    return stacks;
  }

  // The battles of the first turn, made after the border war so that every
  // stack before keeps its UID: a Volskayan corps storms the pass fort of
  // Montbrume, held by an Ardenian garrison inside it; Volskaya's airships
  // stand by their fort of Kamenskoy next door and Ardenia's with its army
  // at Valmeuse, two regions away, so that both sides' reach that battle,
  // and Volskaya's scouts over the Ardenian army meet Ardenia's fighters;
  // two squadrons engage in the bight of Corlay. Airships fly only from a
  // region where their nation holds a structure, and once moored
  // (entrenched).
  static std::vector<std::unique_ptr<TGroup>> BuildBattleStacks(const DemoFaction& f) {
    std::vector<std::unique_ptr<TGroup>> stacks;
    const std::string tag = f.tag;
    if (tag == "ARD") {
      stacks.push_back(BuildStack(f, Montbrume, "ARD Pass Garrison", psDefensive, {LineBrigade, Artillery}));
      stacks.back()->InStructure = 1;
      stacks.push_back(BuildStack(f, f.armyRegion, "ARD Aerostat Section", psDefensive, {ArdAirshipsDef}));
      stacks.back()->Entrenchment = 1;
      stacks.push_back(BuildStack(f, CorlayBight, "ARD Coast Squadron", psOffensive, {SailSquadron, SteamSquadron}));
    } else if (tag == "VOL") {
      stacks.push_back(
          BuildStack(f, Montbrume, "VOL Mountain Corps", psOffensive, {LineBrigade, LightBattalion, Cavalry}));
      stacks.back()->Orders.Add(soAssault);
      stacks.push_back(BuildStack(f, Kamenskoy, "VOL Airship Detachment", psDefensive, {VolAirshipsDef}));
      stacks.back()->Entrenchment = 1;
      stacks.push_back(BuildStack(f, CorlayBight, "VOL Raiding Squadron", psOffensive, {SailSquadron, SteamSquadron}));
    }
    return stacks;
  }

  // Every faction's stacks as its file holds them: its own, then its part
  // of the border war, then its part of the first turn's battles, each made
  // in that order for all factions.
  static std::vector<std::vector<std::unique_ptr<TGroup>>> BuildAllStacks() {
    std::vector<std::vector<std::unique_ptr<TGroup>>> all;
    for (const DemoFaction& faction : DemoFactions) all.push_back(BuildFactionStacks(faction));
    for (size_t i = 0; i < all.size(); ++i)
      for (auto& stack : BuildBorderStacks(DemoFactions[i])) all[i].push_back(std::move(stack));
    for (size_t i = 0; i < all.size(); ++i)
      for (auto& stack : BuildBattleStacks(DemoFactions[i])) all[i].push_back(std::move(stack));
    return all;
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

// Writes the files the mod ships; run by hand after a change of the demo's
// definitions, with --gtest_also_run_disabled_tests.
TEST_F(DemoStacksTest, DISABLED_WriteStackFiles) {
  ASSERT_NE(UnitDefs, nullptr);
  ASSERT_TRUE(platform::ForceFolders(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\Scens\\Demo"));
  const auto all = BuildAllStacks();
  for (size_t f = 0; f < all.size(); ++f) {
    std::string text;
    TextLines block;
    for (const auto& stack : all[f]) {
      ASSERT_TRUE(stack->Serialize(block));
      text += Join(block);
    }
    ASSERT_TRUE(platform::WriteFileAtomic(StacksFile(DemoFactions[f]), text));
  }
}

TEST_F(DemoStacksTest, EachFactionsStacksReadAndWriteBackByteForByte) {
  ASSERT_NE(UnitDefs, nullptr);
  ASSERT_NE(Models, nullptr);
  for (const DemoFaction& faction : DemoFactions) {
    SCOPED_TRACE(faction.tag);
    std::string original;
    ASSERT_TRUE(platform::ReadWholeFile(StacksFile(faction), original));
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
    EXPECT_EQ(written, original);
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
  army.GHQStackIndex = ardDef->IndexOfGHQ(ArdArmyName);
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

// The files hold what the demo's definitions build today.
TEST_F(DemoStacksTest, FilesMatchTheStacksTheDefinitionsBuild) {
  ASSERT_NE(UnitDefs, nullptr);
  const auto all = BuildAllStacks();
  for (size_t f = 0; f < all.size(); ++f) {
    const DemoFaction& faction = DemoFactions[f];
    SCOPED_TRACE(faction.tag);
    std::string expected;
    TextLines block;
    for (const auto& stack : all[f]) {
      ASSERT_TRUE(stack->Serialize(block));
      expected += Join(block);
    }
    std::string original;
    ASSERT_TRUE(platform::ReadWholeFile(StacksFile(faction), original));
    EXPECT_EQ(original, expected);
  }
}

}  // namespace
}  // namespace tolk
