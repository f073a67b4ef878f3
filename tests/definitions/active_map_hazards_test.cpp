// Tests of the active map hazards: the list, its save text, and their strikes on a small fake world.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/random.h"
#include "definitions/active_map_hazards.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "definitions/map_hazards.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// ---- A small world of regions, stacks, units and sub-units ----

struct FakeSubUnit {
  int32_t Cohesion = 0;
  // RunCheckDamages drops a sub-unit from its unit once this is 0 or less.
  int32_t Hits = 0;
  int32_t MaxHits = 0;
  int32_t Supplies = 0;
  // Leaders matter twice: a stack made up only of leaders is left out of CountRegionSubUnits, and
  // a hazard leaves a leader at least 1 hit.
  bool Leader = false;
  // Values by tag, such as "*MapAlea1*". A tag that is absent reads as 0.
  std::map<std::string, int32_t> Attributes;
};

struct FakeUnit {
  std::string Name;
  // The lock is held by the unit, so its sub-units share one value and a change made through one
  // of them shows for the others.
  int32_t Lock = 0;
  // Indexes into FakeWorld::SubUnits, not the sub-units themselves.
  std::vector<size_t> SubUnits;
};

struct FakeStack {
  int32_t UID = 0;
  std::string Name;
  std::string StartRegion;
  size_t Faction = 0;
  int32_t Region = 0;
  // Indexes into FakeWorld::Units. RemoveUnit takes an index out of this list but leaves the unit
  // in the world.
  std::vector<size_t> Units;
  std::map<std::string, int32_t> Attributes;
  // Set by KillGroup, which keeps the entry in place so that other indexes stay valid. Live uses
  // the flag to fail a test that still reads a killed stack.
  bool Killed = false;
};

struct FakeFaction {
  int32_t AILevel = 0;
  // Kept as a history instead of a last value, so tests can check that a cause of 0 comes first
  // and 6 after it.
  std::vector<int32_t> LossCauses;  // every value set, in order
  int Reports = 0;
};

struct FakeEvent {
  size_t Faction;
  std::string Title;
  int32_t Region, Category;
  std::string Text1, Text2, Text3, Text4;
};

// Stands in for the game behind the MapHazardWorld interface. Stacks, units and sub-units lie in
// flat vectors linked by index, and a handle is that index cast to the handle's type. Removing
// something only takes its index out of the list that links to it, so handles and the indexes kept
// by a test stay valid after losses. What the hazard does through the interface is recorded for
// the test to inspect.
class FakeWorld final : public MapHazardWorld {
 public:
  const TMapAleaDefs* Defs = nullptr;
  std::vector<std::vector<int32_t>> Areas;
  std::vector<int32_t> Weather;                  // one per region
  std::vector<std::vector<size_t>> RegionLists;  // the stacks of each region
  std::vector<FakeStack> Stacks;
  std::vector<FakeUnit> Units;
  std::vector<FakeSubUnit> SubUnits;
  // Two factions exist from the start, so a stack may belong to faction 0 or 1 without further
  // setup.
  std::vector<FakeFaction> Factions{FakeFaction{}, FakeFaction{}};
  std::vector<FakeEvent> Events;
  std::vector<size_t> RemovedUnits;
  bool ThrowOnRemoveUnit = false;
  // Mutable because RegionWeather is const in the interface but must still record the read.
  mutable std::vector<int32_t> RegionsRead;  // every region whose weather was read

  // Weather and RegionLists grow together, so the returned index is good for both.
  int32_t AddRegion(int32_t weather = 0) {
    Weather.push_back(weather);
    RegionLists.emplace_back();
    return static_cast<int32_t>(Weather.size()) - 1;
  }
  size_t AddStack(int32_t region, size_t faction = 0, const std::string& name = "Stack") {
    FakeStack stack;
    // UIDs start at 100 to keep them apart from indexes: the first stack, index 0, appears in log
    // lines as group 100.
    stack.UID = 100 + static_cast<int32_t>(Stacks.size());
    stack.Name = name;
    stack.StartRegion = "Start of " + name;
    stack.Faction = faction;
    stack.Region = region;
    Stacks.push_back(stack);
    RegionLists[static_cast<size_t>(region)].push_back(Stacks.size() - 1);
    return Stacks.size() - 1;
  }
  size_t AddUnit(size_t stack, const std::string& name = "Unit", int32_t lock = 0) {
    Units.push_back(FakeUnit{name, lock, {}});
    Stacks[stack].Units.push_back(Units.size() - 1);
    return Units.size() - 1;
  }
  size_t AddSubUnit(size_t unit, const FakeSubUnit& subUnit) {
    SubUnits.push_back(subUnit);
    Units[unit].SubUnits.push_back(SubUnits.size() - 1);
    return SubUnits.size() - 1;
  }
  // A stack of one unit of one sub-unit.
  size_t AddSingleStack(int32_t region, const FakeSubUnit& subUnit, size_t faction = 0) {
    const size_t stack = AddStack(region, faction);
    AddSubUnit(AddUnit(stack), subUnit);
    return stack;
  }
  FakeSubUnit& Sub(size_t index) { return SubUnits[index]; }
  // Searches the units for the one that lists the sub-unit. A sub-unit that has been dropped from
  // its unit belongs to none and gives -999.
  int32_t LockOf(size_t subUnit) const {
    for (const FakeUnit& unit : Units)
      for (size_t s : unit.SubUnits)
        if (s == subUnit) return unit.Lock;
    return -999;
  }

  const TMapAleaDefs* MapAleaDefs() const override { return Defs; }
  int32_t AreaCount() const override { return static_cast<int32_t>(Areas.size()); }
  std::vector<int32_t> AreaRegions(int32_t area) const override { return Areas.at(static_cast<size_t>(area)); }
  int32_t RegionCount() const override { return static_cast<int32_t>(Weather.size()); }
  int32_t RegionWeather(int32_t region) const override {
    RegionsRead.push_back(region);
    return Weather.at(CheckedRegion(region));
  }
  // Leaders count only in a stack that also has others: three soldiers and a leader add 4, three
  // leaders alone add 0. An empty stack adds 0 as well.
  int32_t CountRegionSubUnits(int32_t region) const override {
    int32_t count = 0;
    for (size_t s : RegionLists.at(CheckedRegion(region))) {
      int32_t all = 0, leaders = 0;
      for (size_t u : Stacks[s].Units)
        for (size_t su : Units[u].SubUnits) {
          ++all;
          if (SubUnits[su].Leader) ++leaders;
        }
      if (all != leaders) count += all;
    }
    return count;
  }
  // Returns a copy of the region's list, so KillGroup can shorten the real one while the hazard is
  // still walking its stacks.
  std::vector<HazardStack> RegionStacks(int32_t region) const override {
    std::vector<HazardStack> stacks;
    for (size_t s : RegionLists.at(CheckedRegion(region))) stacks.push_back(HazardStack{s});
    return stacks;
  }
  int32_t StackUID(HazardStack s) const override { return Live(s).UID; }
  std::string StackName(HazardStack s) const override { return Live(s).Name; }
  std::string StackStartRegionName(HazardStack s) const override { return Live(s).StartRegion; }
  int32_t StackAttributeValue(HazardStack s, std::string_view tag) const override {
    const auto& attributes = Live(s).Attributes;
    const auto found = attributes.find(std::string(tag));
    return found == attributes.end() ? 0 : found->second;
  }
  // Flattens the stack in the order of its units and, within each, of its sub-units. MaxOccurs
  // tests depend on this order, since it decides who is struck before the count runs out.
  std::vector<HazardSubUnit> BuildSubUnitList(HazardStack s) override {
    std::vector<HazardSubUnit> list;
    for (size_t u : Live(s).Units)
      for (size_t su : Units[u].SubUnits) list.push_back(HazardSubUnit{su});
    return list;
  }
  std::vector<HazardUnit> StackUnits(HazardStack s) const override {
    std::vector<HazardUnit> units;
    for (size_t u : Live(s).Units) units.push_back(HazardUnit{u});
    return units;
  }
  HazardFaction StackFaction(HazardStack s) const override { return HazardFaction{Live(s).Faction}; }
  void RemoveUnit(HazardStack s, HazardUnit unit) override {
    // Throws before anything changes, so the stack keeps its units and only the effects applied
    // earlier remain.
    if (ThrowOnRemoveUnit) throw std::runtime_error("boom");
    auto& units = Stacks[Index(s)].Units;
    std::erase(units, Index(unit));
    RemovedUnits.push_back(Index(unit));
  }
  std::string UnitName(HazardUnit unit) const override { return Units[Index(unit)].Name; }
  // Drops the sub-units without hits, then returns 1 when none is left in the unit and 0
  // otherwise.
  int32_t RunCheckDamages(HazardUnit unit) override {
    auto& list = Units[Index(unit)].SubUnits;
    std::erase_if(list, [this](size_t su) { return SubUnits[su].Hits <= 0; });
    return list.empty() ? 1 : 0;
  }
  int32_t SubUnitAttributeValue(HazardSubUnit su, std::string_view tag) const override {
    const auto& attributes = SubUnits[Index(su)].Attributes;
    const auto found = attributes.find(std::string(tag));
    return found == attributes.end() ? 0 : found->second;
  }
  int32_t Cohesion(HazardSubUnit su) const override { return SubUnits[Index(su)].Cohesion; }
  // Cohesion and hits are held at 0 or above here. SetSupplies stores the value as given, so
  // SuppliesNeverGoBelowZero really tests the hazard's own limit and not this fake's.
  void SetCohesion(HazardSubUnit su, int32_t value) override { SubUnits[Index(su)].Cohesion = std::max(0, value); }
  int32_t Hits(HazardSubUnit su) const override { return SubUnits[Index(su)].Hits; }
  void SetHits(HazardSubUnit su, int32_t value) override { SubUnits[Index(su)].Hits = std::max(0, value); }
  int32_t MaxHits(HazardSubUnit su) const override { return SubUnits[Index(su)].MaxHits; }
  int32_t Supplies(HazardSubUnit su) const override { return SubUnits[Index(su)].Supplies; }
  void SetSupplies(HazardSubUnit su, int32_t value) override { SubUnits[Index(su)].Supplies = value; }
  bool IsLeader(HazardSubUnit su) const override { return SubUnits[Index(su)].Leader; }
  int32_t UnitLock(HazardSubUnit su) const override { return LockOf(Index(su)); }
  // The handle names a sub-unit but the lock is written to the unit that contains it.
  void SetUnitLock(HazardSubUnit su, int32_t value) override {
    for (FakeUnit& unit : Units)
      for (size_t s : unit.SubUnits)
        if (s == Index(su)) unit.Lock = value;
  }
  int32_t AILevel(HazardFaction f) const override { return Factions[Index(f)].AILevel; }
  void SetLossCause(HazardFaction f, int32_t cause) override { Factions[Index(f)].LossCauses.push_back(cause); }
  void KillGroup(HazardFaction, HazardStack s) override {
    FakeStack& stack = Stacks[Index(s)];
    // Catches a hazard that kills a stack before removing its units; the region's list is updated
    // all the same, so the test runs on and reports the failure.
    EXPECT_TRUE(stack.Units.empty()) << "only an empty stack is killed";
    std::erase(RegionLists[static_cast<size_t>(stack.Region)], Index(s));
    stack.Killed = true;
  }
  void ReportLosses(HazardFaction f) override { ++Factions[Index(f)].Reports; }
  void AddTextEvent(HazardFaction f, const std::string& title, int32_t region, int32_t category,
                    const std::string& text1, const std::string& text2, const std::string& text3,
                    const std::string& text4) override {
    Events.push_back({Index(f), title, region, category, text1, text2, text3, text4});
  }

 private:
  template <typename Handle>
  static size_t Index(Handle handle) {
    return static_cast<size_t>(handle);
  }
  // The real region tables have no range check: reading outside them is a fault of the caller.
  size_t CheckedRegion(int32_t region) const {
    // EXPECT records the failure and goes on, since ASSERT cannot be used in a function that
    // returns a value. The callers then use at(), which throws for a bad index; a negative region
    // becomes a very large size_t and is caught in the same way.
    EXPECT_TRUE(region >= 0 && region < RegionCount()) << "region " << region << " read outside the map";
    return static_cast<size_t>(region);
  }
  // The read accessors of a stack pass through here, so touching a stack after KillGroup fails the
  // test even though its data is still in the vector.
  const FakeStack& Live(HazardStack s) const {
    const FakeStack& stack = Stacks[Index(s)];
    EXPECT_FALSE(stack.Killed) << "a killed stack was used";
    return stack;
  }
};

// How an error line reads after its time: the tagged source padded to its column, then the values.
std::string ErrorLine(const std::string& source, const std::string& values) {
  // The tag and the source together are padded with spaces to PaddedSourceWidth, and one more
  // space separates them from the values. Matching the full text also checks the column layout.
  std::string column = "[Error    ]  " + source;
  column.resize(PaddedSourceWidth, ' ');
  return column + " " + values;
}

// The roll the next Dice(100) will give.
int32_t NextHundredRoll() {
  // Works on a copy seeded with the current state, so looking ahead does not use up the roll.
  // Next(100) gives 0 to 99, and adding 1 gives the 1 to 100 of the die. The result holds only if
  // nothing else rolls between this call and the strike.
  TRandomGenerator copy{GetRandSeed()};
  return copy.Next(100) + 1;
}

// Cohesion, hits, supplies and lock of a sub-unit that a hazard may hit.
FakeSubUnit Soldier(int32_t cohesion = 100, int32_t hits = 20, int32_t supplies = 100) {
  FakeSubUnit su;
  su.Cohesion = cohesion;
  su.Hits = hits;
  // Maximum equals current hits, so the sub-unit starts at full strength.
  su.MaxHits = hits;
  su.Supplies = supplies;
  return su;
}

// Holds one fake world, one list tied to it and an initially empty set of hazard kinds. A typical
// test calls Kind1 to create the kind and its hazard, sets only the effects it is about, fills the
// world and applies the hazard. The definition can still be changed afterwards, because the hazard
// takes its settings from it at each strike.
class ActiveMapHazardsTest : public ::testing::Test {
 protected:
  ActiveMapHazardsTest() : savedFolder_(MapAleasFolder) {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    ClearPreRolledDice();
    // A fixed seed makes each run roll the same numbers. Clearing the prepared dice first keeps a
    // roll queued by another test from being used instead.
    SetRandSeed(20240611);
    // Nothing is ever written to this folder, so the definitions start empty and UIDs 0 and 1 are
    // free for the kinds the tests add.
    MapAleasFolder = temp_.Root + "NoHazards";
    defs_ = std::make_unique<TMapAleaDefs>();
    World.Defs = defs_.get();
    // Last, so that whatever building the empty definitions and the list has logged does not enter
    // the tests' counts.
    ResetLogger();
  }
  ~ActiveMapHazardsTest() override {
    MapAleasFolder = savedFolder_;
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  // A hazard kind that strikes every stack in any weather and takes nothing
  // until a test says what it takes.
  TMapAleaDef& AddDef(int32_t uid) {
    // The reference is taken before the move and stays good after it: moving the unique_ptr hands
    // over ownership but leaves the definition at the same address.
    auto def = std::make_unique<TMapAleaDef>();
    def->UID = uid;
    def->Name = "Hazard " + std::to_string(uid);
    def->RegionProba = 100;
    def->Effect_UnitDesc = "Struck by hazard " + std::to_string(uid);
    TMapAleaDef& ref = *def;
    defs_->Add(std::move(def));
    return ref;
  }
  // Hazard kinds 0 and 1, and the hazard of kind 1 in the area.
  TMapAleaDef& Kind1(int32_t area = -2) {
    // Kind 0 comes first so that kind 1 sits at the position equal to its UID. It also gives the
    // tests a second kind, whose attributes must have no influence on a hazard of kind 1.
    AddDef(0);
    TMapAleaDef& def = AddDef(1);
    // The hazard gets List as its owner, through which it reaches the world, but is not added to
    // it, so the list's count stays 0. The default area of -2 stands for the whole map.
    hazard_ = std::make_unique<TMapAlea>(&List, 1, area, true);
    return def;
  }
  TMapAlea& Hazard() { return *hazard_; }
  // An empty world that still knows the test's hazard kinds.
  void ResetWorld() {
    // Assigned in place, because List holds the address of World and must see the new one. The
    // fresh world has no definitions, hence the line below.
    World = FakeWorld();
    World.Defs = defs_.get();
  }
  // A region of -1 leaves the choice of regions to the hazard's AreaUID, and no stack given means
  // all the stacks found there.
  bool ApplyAll() { return hazard_->ApplyEffects(-1, std::nullopt); }

  testing::ServiceScope Services;
  FakeWorld World;
  // Declared after World because its constructor takes the address of it.
  TMapAleas List{&World};

 private:
  testing::TempFolder temp_;
  std::string savedFolder_;
  std::unique_ptr<TMapAleaDefs> defs_;
  std::unique_ptr<TMapAlea> hazard_;
};

// ---- The list and its save text ----

std::string SavedForm(const std::string& area, const std::string& type, const std::string& active) {
  // Ten fields, each closed by a bar: area, type, the active flag as 1 or 0, and seven
  // placeholders. The loader checks for exactly this count.
  return area + "|" + type + "|" + active +
         "|MAPlaceholder1|MAPlaceholder2|MAPlaceholder3|MAPlaceholder4|MAPlaceholder5|MAPlaceholder6|"
         "MAPlaceholder7|";
}

TEST_F(ActiveMapHazardsTest, SaveTextRoundTripsWithTheDemoDefinitions) {
  MapAleasFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\MapAleas";
  TMapAleaDefs demo;
  GameMapHazardWorld game(&demo);
  TMapAleas list(&game);
  list.Add(std::make_unique<TMapAlea>(&list, 1, 5, true));
  list.Add(std::make_unique<TMapAlea>(&list, 0, -3, false));
  list.Add(std::make_unique<TMapAlea>(&list, 1, -1, true));  // the whole map, written as -1
  EXPECT_EQ(list.Get(0)->Name, "Spring floods");
  const std::string saved = list.Serialize();
  // The byte 0xA7 closes each entry, the last one included, so three hazards give three
  // separators.
  EXPECT_EQ(saved, SavedForm("5", "1", "1") + "\xA7" + SavedForm("-3", "0", "0") + "\xA7" +
                       SavedForm("-1", "1", "1") + "\xA7");

  TMapAleas loaded(&game);
  loaded.Add(std::make_unique<TMapAlea>(&loaded, 0, 9, false));  // replaced by the load
  loaded.UnSerialize(saved);
  ASSERT_EQ(loaded.Count(), 3);
  struct Expected {
    int32_t area, type;
    bool active;
    const char* name;
  } expected[] = {{5, 1, true, "Spring floods"}, {-3, 0, false, "Cholera outbreak"}, {-1, 1, true, "Spring floods"}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TMapAlea* hazard = loaded.Get(i);
    ASSERT_NE(hazard, nullptr);
    EXPECT_EQ(hazard->AreaUID, expected[i].area);
    EXPECT_EQ(hazard->TypeUID, expected[i].type);
    EXPECT_EQ(hazard->Active, expected[i].active);
    EXPECT_EQ(hazard->Name, expected[i].name);
    EXPECT_EQ(hazard->Owner, &loaded);
    // The save text holds no UID, so each loaded hazard keeps the default of 0.
    EXPECT_EQ(hazard->UID, 0);
  }
  EXPECT_EQ(loaded.Serialize(), saved);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(ActiveMapHazardsTest, EmptyListsAndEmptyTexts) {
  EXPECT_EQ(List.Serialize(), "NULL");
  // Both texts must empty a list that already holds a hazard, not merely add nothing to it.
  for (const char* text : {"NULL", ""}) {
    SCOPED_TRACE(text);
    List.Add(std::make_unique<TMapAlea>(&List, 1, 2, true));
    ResetLogger();  // the hazard's kind is unknown here, which its creation logged
    List.UnSerialize(text);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.Serialize(), "NULL");
    // An empty search text matches any line, so a count of 0 means the log is completely empty.
    EXPECT_EQ(CountLogLines(""), 0);
  }
}

TEST_F(ActiveMapHazardsTest, BadEntriesAreDroppedAndTheOthersLoad) {
  AddDef(0);
  AddDef(1);
  // One field short, one too many and one area that is no number: three ways to damage an entry,
  // placed between two good ones to show that reading goes on after each.
  const std::string nine = "7|1|1|MAPlaceholder1|MAPlaceholder2|MAPlaceholder3|MAPlaceholder4|MAPlaceholder5|"
                           "MAPlaceholder6|";
  const std::string eleven = SavedForm("7", "1", "1") + "extra|";
  const std::string damaged = SavedForm("x7", "1", "1");
  List.UnSerialize(SavedForm("2", "0", "1") + "\xA7" + nine + "\xA7" + eleven + "\xA7" + damaged + "\xA7" +
                   SavedForm("4", "1", "0") + "\xA7");
  ASSERT_EQ(List.Count(), 2);
  EXPECT_EQ(List.Get(0)->AreaUID, 2);
  EXPECT_EQ(List.Get(0)->Name, "Hazard 0");
  EXPECT_EQ(List.Get(1)->AreaUID, 4);
  EXPECT_FALSE(List.Get(1)->Active);
  EXPECT_EQ(CountLogLines(" Expected count is 10 found 9 in " + nine), 1);
  EXPECT_EQ(CountLogLines(" Expected count is 10 found 11 in " + eleven), 1);
  EXPECT_EQ(CountLogLines(" Expected numbers in the first three fields of " + damaged), 1);
  // One error per bad entry, with the damaged text quoted in it.
  EXPECT_EQ(CountLogLines("TMapAlea.UnSerialize"), 3);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(ActiveMapHazardsTest, AHazardOfNoTypeSavesAsAnEmptyEntryThatLoadsAsNothing) {
  AddDef(0);
  List.Add(std::make_unique<TMapAlea>(&List, 0, 3, true));
  List.Add(std::make_unique<TMapAlea>(&List, -1, 3, true));
  const std::string saved = List.Serialize();
  // The hazard of type -1 writes an empty text but still gets its separator, which gives two in a
  // row. On loading, the empty text between them counts as an entry with 0 fields and is dropped.
  EXPECT_EQ(saved, SavedForm("3", "0", "1") + "\xA7\xA7");
  EXPECT_EQ(CountLogLines(" TypeUID is not initialized."), 1);
  TMapAleas loaded(&World);
  loaded.UnSerialize(saved);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Get(0)->AreaUID, 3);
  EXPECT_EQ(CountLogLines(" Expected count is 10 found 0 in"), 1);
}

TEST_F(ActiveMapHazardsTest, AnEntryOfNoTypeIsDroppedSoThatTheListSavesAsItLoaded) {
  AddDef(0);
  const std::string kept = SavedForm("4", "0", "1") + "\xA7";
  // Ten well-formed fields, so it passes the count and number checks; only the type of -1 makes
  // the loader drop it. Kept, it would be saved as an empty entry and the text would change with
  // each round.
  const std::string noType = SavedForm("2", "-1", "1");
  List.UnSerialize(noType + "\xA7" + kept);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Get(0)->AreaUID, 4);
  EXPECT_EQ(CountLogLines(" TypeUID is not initialized in " + noType), 1);
  // What is written reads back to the same text, with nothing to report.
  const std::string saved = List.Serialize();
  EXPECT_EQ(saved, kept);
  ResetLogger();
  TMapAleas loaded(&World);
  loaded.UnSerialize(saved);
  EXPECT_EQ(loaded.Serialize(), saved);
  EXPECT_EQ(CountLogLines(""), 0);
}

TEST_F(ActiveMapHazardsTest, LookupsAndRemoval) {
  AddDef(0);
  AddDef(1);
  List.Add(std::make_unique<TMapAlea>(&List, 1, 4, false));
  List.Add(std::make_unique<TMapAlea>(&List, 0, 4, false));
  List.Add(std::make_unique<TMapAlea>(&List, 1, 4, true));
  EXPECT_TRUE(List.Exists(4, 0));
  // The arguments are area first, then type; swapped, they name a hazard that is not there.
  EXPECT_FALSE(List.Exists(0, 4));
  // Two hazards share area 4 and type 1, and the lookup gives the earlier one.
  EXPECT_EQ(List.Find(4, 1), List.Get(0));
  EXPECT_EQ(List.Find(5, 1), nullptr);
  ResetLogger();
  for (int32_t index : {3, -1}) {
    EXPECT_EQ(List.Get(index), nullptr);
    // The second number is the highest valid index, 2 for three hazards, not the count.
    EXPECT_EQ(CountLogLines(" MapAleas Index out of range (Index/MaxIndex): " + std::to_string(index) + " 2"), 1);
  }
  EXPECT_EQ(CountLogLines("[Error    ]  TMapAleas.Get"), 2);

  EXPECT_TRUE(List.Remove(4, 1));  // the first of the two
  ASSERT_EQ(List.Count(), 2);
  EXPECT_EQ(List.Get(0)->TypeUID, 0);
  // The remaining hazard of that area and type is the active one, which proves that the inactive
  // first one was removed.
  EXPECT_TRUE(List.Get(1)->Active);
  EXPECT_TRUE(List.Remove(4, 1));
  EXPECT_FALSE(List.Remove(4, 1));
  EXPECT_EQ(List.Count(), 1);
  List.Get(0)->SetActive(true);
  EXPECT_TRUE(List.Get(0)->Active);
}

TEST_F(ActiveMapHazardsTest, WithoutAWorldTheListIsLoggedAndStillSavesAndLoads) {
  // A null world is reported once when the list is made, yet the list can still be used. Loading
  // and saving need no definitions; only the hazard's name stays empty, and applying it is refused
  // with an error.
  TMapAleas orphan(nullptr);
  EXPECT_EQ(CountLogLines("[Error    ]  TMapAleas.Create"), 1);
  EXPECT_EQ(CountLogLines(" Owner is not TGameSim"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  orphan.UnSerialize(SavedForm("2", "1", "1") + "\xA7");
  ASSERT_EQ(orphan.Count(), 1);
  EXPECT_EQ(orphan.Get(0)->Name, "");
  EXPECT_EQ(orphan.Serialize(), SavedForm("2", "1", "1") + "\xA7");
  ResetLogger();
  EXPECT_FALSE(orphan.Get(0)->ApplyEffects(-1, std::nullopt));
  EXPECT_EQ(CountLogLines("[Error    ]  TMapAlea.ApplyEffects"), 1);
}

TEST(TextEventTypeTest, CategoriesOneToSevenHaveTheirOwnTypes) {
  // Categories 1 to 7 map to 191 plus the category, so 2 gives 193 and 7 gives 198. Anything
  // outside that range, 0 and negatives included, gives plain 191.
  const struct {
    int32_t category, type;
  } cases[] = {{1, 192}, {2, 193}, {7, 198}, {0, 191}, {8, 191}, {-1, 191}, {1000, 191}};
  for (const auto& c : cases) EXPECT_EQ(TextEventType(c.category), c.type) << c.category;
}

// Without a root game object the running game's world has maps but no
// stacks: a hazard applies to nothing and nothing is reported missing.
TEST_F(ActiveMapHazardsTest, TheGameWorldWithoutAGameStrikesNothing) {
  // Cleared so that the counts of "is not built yet" lines below do not depend on what was already
  // reported before this test.
  ResetNotBuiltReports();
  AddDef(0);
  GameMapHazardWorld game(World.Defs);
  TMapAleas list(&game);
  TMapAlea wholeMap(&list, 0, -2, true);
  EXPECT_EQ(wholeMap.Name, "Hazard 0");
  // Without the map's tables the whole map has no region and no area exists.
  EXPECT_FALSE(wholeMap.ApplyEffects(-1, std::nullopt));
  EXPECT_EQ(CountLogLines("is not built yet"), 0);
  TMapAlea inArea(&list, 0, 3, true);
  EXPECT_FALSE(inArea.ApplyEffects(-1, std::nullopt));
  EXPECT_EQ(CountLogLines(" Erroneous Area UID 3"), 1);

  // With the map's tables the hazard reaches the regions its area lists, and
  // stops at what the game does not have yet.
  RegionDefs = std::make_unique<TRegionDefs>();
  // Three regions with UIDs 0 to 2, and below them one area that lists only region 2. The hazard
  // in that area gets as far as region 2 and returns false because no stack is there.
  for (int32_t uid = 0; uid < 3; ++uid) {
    auto region = std::make_unique<TRegionDef>();
    region->UID = uid;
    RegionDefs->Add(std::move(region));
  }
  Areas = std::make_unique<TAreas>();
  auto area = std::make_unique<TArea>();
  area->UID = 0;
  area->Add(2);
  Areas->Add(std::move(area));
  EXPECT_EQ(game.AreaCount(), 1);
  EXPECT_EQ(game.RegionCount(), 3);
  EXPECT_EQ(game.AreaRegions(0), std::vector<int32_t>{2});
  TMapAlea inFirstArea(&list, 0, 0, true);
  EXPECT_FALSE(inFirstArea.ApplyEffects(-1, std::nullopt));
  // Without a game weather the region is clear, and without the game's
  // shared region state the region holds no stack and no sub-unit.
  EXPECT_EQ(CountLogLines("TWeather.GetWeather"), 0);
  EXPECT_EQ(game.CountRegionSubUnits(2), 0);
  EXPECT_TRUE(game.RegionStacks(2).empty());
  EXPECT_EQ(CountLogLines("is not built yet"), 0);
  // The region and area tables are globals that the fixture does not restore, so the test clears
  // them itself. Left in place, they would give later tests a map they do not expect.
  RegionDefs.reset();
  Areas.reset();
  ResetNotBuiltReports();
}

// ---- What a hazard does ----

TEST_F(ActiveMapHazardsTest, WeatherGate) {
  // Both limits are inclusive, and -1 leaves its side open: weather 3 passes -1..3 and 4 does not,
  // while -1..-1 lets 4 and 0 through.
  const struct {
    int32_t minWeather, maxWeather, weather;
    bool acts;
  } cases[] = {{2, 99, 0, false}, {2, 99, 1, false}, {2, 99, 2, true}, {2, 99, 3, true}, {2, 99, 4, true},
               {-1, 3, 4, false}, {-1, 3, 3, true},  {-1, -1, 4, true}, {-1, -1, 0, true}, {1, 3, 0, false}};
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.minWeather << ".." << c.maxWeather << " in " << c.weather);
    def.MinWeather = c.minWeather;
    def.MaxWeather = c.maxWeather;
    // Strikes change the sub-units for good, so each case builds its world anew. The hazard and
    // its definition are kept and only adjusted.
    ResetWorld();
    const int32_t region = World.AddRegion(c.weather);
    World.AddSingleStack(region, Soldier(100));
    EXPECT_EQ(Hazard().ApplyEffects(region, std::nullopt), c.acts);
    EXPECT_EQ(World.Sub(0).Cohesion, c.acts ? 50 : 100);
  }
}

TEST_F(ActiveMapHazardsTest, MinSUTriggerCountsTheRegionsSubUnitsBeforeAnyRoll) {
  TMapAleaDef& def = Kind1();
  def.MinSUTrigger = 10;
  def.Effect_CohLossPerc = 50;
  // The trigger is inclusive: with MinSUTrigger at 10, nine sub-units are too few and ten are
  // enough. The three generals in a stack of their own must not lift nine to twelve.
  for (int32_t soldiers : {9, 10}) {
    SCOPED_TRACE(soldiers);
    ResetWorld();
    const int32_t region = World.AddRegion();
    const size_t troops = World.AddStack(region);
    for (int32_t i = 0; i < soldiers; ++i) World.AddSubUnit(World.AddUnit(troops), Soldier());
    // A stack of leaders alone does not count towards the trigger.
    const size_t staff = World.AddStack(region);
    FakeSubUnit general = Soldier();
    general.Leader = true;
    for (int i = 0; i < 3; ++i) World.AddSubUnit(World.AddUnit(staff), general);
    // Kept to compare after the call: an unchanged seed proves that no random number was drawn.
    // With rolls made first, later random results would shift even when the hazard does nothing.
    const uint32_t seed = GetRandSeed();
    EXPECT_EQ(Hazard().ApplyEffects(region, std::nullopt), soldiers >= 10);
    EXPECT_EQ(World.Sub(0).Cohesion, soldiers >= 10 ? 50 : 100);
    if (soldiers < 10) {
      EXPECT_EQ(GetRandSeed(), seed) << "no die is rolled below the trigger";
    }
  }
}

TEST_F(ActiveMapHazardsTest, RegionProbaHundredStrikesEveryStackAndZeroNone) {
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  // The roll runs from 1 to 100 and strikes when it is not above the chance, so 100 catches any
  // roll and 0 none. No seed needs to be prepared for these two values.
  for (int32_t proba : {100, 0}) {
    SCOPED_TRACE(proba);
    def.RegionProba = proba;
    ResetWorld();
    const int32_t region = World.AddRegion();
    for (int i = 0; i < 5; ++i) World.AddSingleStack(region, Soldier(100));
    EXPECT_EQ(Hazard().ApplyEffects(region, std::nullopt), proba == 100);
    for (size_t su = 0; su < 5; ++su) EXPECT_EQ(World.Sub(su).Cohesion, proba == 100 ? 50 : 100) << su;
  }
}

// The chance is RegionProba + round(RgnProbaChgPerSU x sub-units / 100) -
// protection, rounded half to even; the roll strikes when it is not above it.
TEST_F(ActiveMapHazardsTest, ChanceGrowsWithTheSubUnitsRoundedHalfToEven) {
  // With 250 per hundred, 7 sub-units add 17.5, rounded to 18; 5 add 12.5, rounded to 12; and 4
  // add exactly 10. Each count appears twice: with the right rise the chance equals the roll and
  // strikes, with a rise one higher the chance falls one short and misses.
  const struct {
    int32_t soldiers, rise;
    bool struck;
  } cases[] = {{7, 18, true}, {7, 19, false}, {5, 12, true}, {5, 13, false}, {4, 10, true}, {4, 11, false}};
  TMapAleaDef& def = Kind1();
  def.RgnProbaChgPerSU = 250;
  def.Effect_CohLossPerc = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.soldiers << " sub-units, rise " << c.rise);
    ResetWorld();
    const int32_t region = World.AddRegion();
    const size_t stack = World.AddStack(region);
    for (int32_t i = 0; i < c.soldiers; ++i) World.AddSubUnit(World.AddUnit(stack), Soldier(100));
    // With the expected rise, the chance equals the roll exactly.
    def.RegionProba = NextHundredRoll() - c.rise;
    EXPECT_EQ(Hazard().ApplyEffects(region, std::nullopt), c.struck);
  }
}

TEST_F(ActiveMapHazardsTest, ProtectionOfTheHazardsOwnTypeLowersTheChance) {
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  for (int32_t margin : {0, 1}) {
    SCOPED_TRACE(margin);
    ResetWorld();
    const int32_t region = World.AddRegion();
    const size_t stack = World.AddSingleStack(region, Soldier(100));
    // Protection against another kind of hazard does not count.
    World.Stacks[stack].Attributes["*ProtectMapAlea0*"] = 1000;
    // RegionProba is 100, so this protection leaves a chance equal to the coming roll less the
    // margin. If the roll is 37, protection is 63 and the chance 37, which strikes; a margin of 1
    // makes it 36, which misses.
    World.Stacks[stack].Attributes["*ProtectMapAlea1*"] = 100 - NextHundredRoll() + margin;
    EXPECT_EQ(Hazard().ApplyEffects(region, std::nullopt), margin == 0);
  }
}

// What one sub-unit loses for each value of the hazard's own TagSU attribute.
TEST_F(ActiveMapHazardsTest, TagSUExposure) {
  // The attribute is the percentage of shelter: at 40, a loss of 50% shrinks to 30%, so 100
  // cohesion ends at 70, 20 hits at 14, and a lock of 5 becomes 3. From 100 upwards nothing is
  // lost, and 150 does not turn into a gain. With onlyIfAttrib set, a sub-unit without the
  // attribute is left alone instead of taking the full loss.
  const struct {
    bool onlyIfAttrib;
    int32_t tag;  // -1: absent
    int32_t cohesion, hits, supplies, lock;
  } cases[] = {
      {false, -1, 50, 10, 50, 5}, {false, 40, 70, 14, 70, 3},    {false, 100, 100, 20, 100, 0},
      {false, 150, 100, 20, 100, 0}, {true, -1, 100, 20, 100, 0}, {true, 40, 70, 14, 70, 3},
  };
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  def.Effect_HitLossPerc = 50;
  def.Effect_SupLossPerc = 50;
  def.Effect_LockDuration = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tag " << c.tag << " only if attribute " << c.onlyIfAttrib);
    def.Effect_OnlyIfAttrib = c.onlyIfAttrib;
    ResetWorld();
    const int32_t region = World.AddRegion();
    FakeSubUnit soldier = Soldier(100, 20, 100);
    // For -1 the attribute is not set at all, which is the case onlyIfAttrib distinguishes.
    if (c.tag >= 0) soldier.Attributes["*MapAlea1*"] = c.tag;
    soldier.Attributes["*MapAlea0*"] = 100;  // another kind's attribute gives no shelter
    World.AddSingleStack(region, soldier);
    Hazard().ApplyEffects(region, std::nullopt);
    EXPECT_EQ(World.Sub(0).Cohesion, c.cohesion);
    EXPECT_EQ(World.Sub(0).Hits, c.hits);
    EXPECT_EQ(World.Sub(0).Supplies, c.supplies);
    EXPECT_EQ(World.LockOf(0), c.lock);
  }
}

TEST_F(ActiveMapHazardsTest, ComputerPlayersLoseLessButAreLockedAlike) {
  // The full losses are 50% of 80 cohesion, 40, and 50% of 40 hits or supplies, 20. Level 2 keeps
  // half of that, level 3 30% (12 and 6) and level 4 15% (6 and 3). Levels 0, 1 and 5 take the
  // losses in full.
  const struct {
    int32_t level, cohesionLoss, otherLoss;
  } cases[] = {{0, 40, 20}, {1, 40, 20}, {2, 20, 10}, {3, 12, 6}, {4, 6, 3}, {5, 40, 20}};
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  def.Effect_HitLossPerc = 50;
  def.Effect_SupLossPerc = 50;
  def.Effect_LockDuration = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ResetWorld();
    // Only faction 1 gets the level, and the stack below is placed in it, so the reduction must
    // come from the stack's own faction.
    World.Factions[1].AILevel = c.level;
    const int32_t region = World.AddRegion();
    FakeSubUnit soldier = Soldier(80, 40, 40);
    World.AddSingleStack(region, soldier, 1);
    EXPECT_TRUE(Hazard().ApplyEffects(region, std::nullopt));
    EXPECT_EQ(World.Sub(0).Cohesion, 80 - c.cohesionLoss);
    EXPECT_EQ(World.Sub(0).Hits, 40 - c.otherLoss);
    EXPECT_EQ(World.Sub(0).Supplies, 40 - c.otherLoss);
    EXPECT_EQ(World.LockOf(0), 4);
  }
}

TEST_F(ActiveMapHazardsTest, LocksOnlyGrowAndNegativeLocksStay) {
  // The result is the larger of the old lock and the 3 the hazard sets, so 2 rises to 3 and 5
  // stays. A negative lock is not touched. With the lock as the only effect, the return value is
  // true exactly when the lock changed.
  const struct {
    int32_t before, after;
  } cases[] = {{0, 3}, {2, 3}, {5, 5}, {-1, -1}};
  TMapAleaDef& def = Kind1();
  def.Effect_LockDuration = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    ResetWorld();
    const int32_t region = World.AddRegion();
    const size_t stack = World.AddStack(region);
    World.AddSubUnit(World.AddUnit(stack, "Unit", c.before), Soldier());
    EXPECT_EQ(Hazard().ApplyEffects(region, std::nullopt), c.after != c.before);
    EXPECT_EQ(World.LockOf(0), c.after);
  }
}

TEST_F(ActiveMapHazardsTest, CanKillDecidesWhetherSubUnitsStacksAndUnitsAreRemoved) {
  TMapAleaDef& def = Kind1();
  def.Effect_HitLossPerc = 100;
  for (bool canKill : {false, true}) {
    SCOPED_TRACE(canKill);
    def.Effect_CanKill = canKill;
    ResetWorld();
    const int32_t region = World.AddRegion();
    // A stack of one doomed soldier, and one whose soldier dies beside a general.
    const size_t lone = World.AddSingleStack(region, Soldier(100, 5));
    // Faction 1 owns this stack and faction 0 the lone one, so the loss records below can be
    // checked separately. Sub-unit 0 is the lone soldier, 1 the infantry soldier and 2 the
    // general.
    const size_t mixed = World.AddStack(region, 1, "Mixed");
    const size_t infantry = World.AddUnit(mixed, "Infantry");
    World.AddSubUnit(infantry, Soldier(100, 5));
    FakeSubUnit general = Soldier(100, 5);
    general.Leader = true;
    const size_t staff = World.AddUnit(mixed, "Staff");
    World.AddSubUnit(staff, general);

    EXPECT_TRUE(Hazard().ApplyEffects(region, std::nullopt));
    EXPECT_EQ(World.Sub(2).Hits, 1) << "a leader never falls below 1 hit";
    if (!canKill) {
      EXPECT_EQ(World.Sub(0).Hits, 1);
      EXPECT_EQ(World.Sub(1).Hits, 1);
      EXPECT_TRUE(World.RemovedUnits.empty());
      EXPECT_EQ(World.RegionLists[0].size(), 2u);
    } else {
      EXPECT_EQ(World.Sub(0).Hits, 0);
      EXPECT_EQ(World.Sub(1).Hits, 0);
      EXPECT_TRUE(World.Stacks[lone].Killed);
      EXPECT_FALSE(World.Stacks[mixed].Killed);
      // The infantry unit lost its only sub-unit and is removed, while the general's unit keeps
      // the stack alive.
      EXPECT_EQ(World.Stacks[mixed].Units, std::vector<size_t>{staff});
      EXPECT_EQ(World.RegionLists[0], std::vector<size_t>{mixed});
    }
    // Each struck stack's faction records its losses as the hazard's, then reports them.
    for (size_t faction : {0u, 1u}) {
      // Both values are expected with and without killing: the cause is first set to 0 and then to
      // 6, once for each struck stack.
      EXPECT_EQ(World.Factions[faction].LossCauses, (std::vector<int32_t>{0, 6})) << faction;
      EXPECT_EQ(World.Factions[faction].Reports, 1) << faction;
    }
  }
}

// The struck count is shared by the region's stacks, checked before each
// sub-unit and raised after it; the walk starts from the last stack.
TEST_F(ActiveMapHazardsTest, MaxOccursBoundsTheSubUnitsStruckInARegion) {
  // The walk takes sub-units 2, 3, 0, 1, and a strike goes ahead while the count is not above the
  // limit. With 0, sub-unit 2 is struck at a count of 0, and the count of 1 stops the rest. With
  // 2, the counts 0, 1 and 2 let sub-units 2, 3 and 0 through, and 1 is spared. One more than the
  // limit is thus struck.
  const struct {
    int32_t maxOccurs;
    std::vector<bool> hit;  // sub-units 0, 1 of the first stack, 2, 3 of the second
  } cases[] = {{0, {false, false, true, false}},
               {1, {false, false, true, true}},
               {2, {true, false, true, true}},
               {9999, {true, true, true, true}}};
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxOccurs);
    def.Effect_MaxOccurs = c.maxOccurs;
    ResetWorld();
    const int32_t region = World.AddRegion();
    // Faction 1 gets the first stack, which is walked last, so its report count tells whether the
    // walk still struck anything there.
    for (size_t faction : {1u, 0u}) {
      const size_t unit = World.AddUnit(World.AddStack(region, faction));
      World.AddSubUnit(unit, Soldier(100));
      World.AddSubUnit(unit, Soldier(100));
    }
    EXPECT_TRUE(Hazard().ApplyEffects(region, std::nullopt));
    for (size_t su = 0; su < 4; ++su) EXPECT_EQ(World.Sub(su).Cohesion, c.hit[su] ? 50 : 100) << su;
    // Once the count is passed, the first stack is not even struck: no losses to report.
    EXPECT_EQ(World.Factions[1].Reports, c.hit[0] ? 1 : 0);
  }
}

TEST_F(ActiveMapHazardsTest, OneMessagePerStackAndOnlyWhenSomethingChanged) {
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  // Region 0 stays empty until the end of the test, where it receives a stack of immune sub-units
  // only.
  const int32_t quiet = World.AddRegion();
  const int32_t region = World.AddRegion();
  const size_t first = World.AddStack(region, 0, "First Army");
  for (int i = 0; i < 3; ++i) World.AddSubUnit(World.AddUnit(first), Soldier(100));
  World.AddSingleStack(region, Soldier(100), 1);
  World.Stacks[1].Name = "Second Army";
  FakeSubUnit immune = Soldier(100);
  // At 100 this shelters the sub-unit completely, so the hazard reaches its stack but takes
  // nothing from it.
  immune.Attributes["*MapAlea1*"] = 100;
  World.AddSingleStack(region, immune, 1);

  EXPECT_TRUE(Hazard().ApplyEffects(region, std::nullopt));
  // Three stacks stood in the region, but the immune one gets no message, and the three struck
  // sub-units of First Army share a single one.
  ASSERT_EQ(World.Events.size(), 2u);
  // The walk goes from the last stack; the immune one is struck but unchanged.
  const FakeEvent& second = World.Events[0];
  EXPECT_EQ(second.Faction, 1u);
  EXPECT_EQ(second.Text1, "Second Army");
  const FakeEvent& firstEvent = World.Events[1];
  EXPECT_EQ(firstEvent.Faction, 0u);
  EXPECT_EQ(firstEvent.Title, "Struck by hazard 1");
  EXPECT_EQ(firstEvent.Region, region);
  EXPECT_EQ(firstEvent.Category, 2);
  EXPECT_EQ(firstEvent.Text1, "First Army");
  EXPECT_EQ(firstEvent.Text2, "Start of First Army");
  EXPECT_EQ(firstEvent.Text3, "");
  EXPECT_EQ(firstEvent.Text4, "");

  // A stack of immune sub-units only: nothing changed, no message, false.
  World.Events.clear();
  World.AddSingleStack(quiet, immune);
  EXPECT_FALSE(Hazard().ApplyEffects(quiet, std::nullopt));
  EXPECT_TRUE(World.Events.empty());
}

// A strike whose cohesion loss equals the lock it adds still changed the sub-unit.
TEST_F(ActiveMapHazardsTest, ChangesThatCancelOutInASumStillCount) {
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 20;
  def.Effect_LockDuration = 2;
  const int32_t region = World.AddRegion();
  // 20% of 10 cohesion is a loss of 2, and the lock rises by 2. Summing cohesion and lock before
  // and after would give 10 both times, so the change must be detected value by value.
  World.AddSingleStack(region, Soldier(10));
  EXPECT_TRUE(Hazard().ApplyEffects(region, std::nullopt));
  EXPECT_EQ(World.Sub(0).Cohesion, 8);
  EXPECT_EQ(World.LockOf(0), 2);
  EXPECT_EQ(World.Events.size(), 1u);
}

TEST_F(ActiveMapHazardsTest, SuppliesNeverGoBelowZero) {
  // A loss of 150% of 10 would leave -5 and is stopped at 0; 100% reaches 0 exactly, and 50%
  // leaves 5.
  const struct {
    int32_t lossPerc, before, after;
  } cases[] = {{150, 10, 0}, {100, 10, 0}, {50, 10, 5}};
  TMapAleaDef& def = Kind1();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lossPerc << "% of " << c.before);
    def.Effect_SupLossPerc = c.lossPerc;
    ResetWorld();
    const int32_t region = World.AddRegion();
    World.AddSingleStack(region, Soldier(100, 20, c.before));
    Hazard().ApplyEffects(region, std::nullopt);
    EXPECT_EQ(World.Sub(0).Supplies, c.after);
  }
}

TEST_F(ActiveMapHazardsTest, AGivenStackIsTheOnlyOneStruck) {
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  const int32_t region = World.AddRegion();
  for (int i = 0; i < 3; ++i) World.AddSingleStack(region, Soldier(100));
  // The handle is the index of the second of three equal stacks, so a walk over the whole region,
  // or a start from either end, would show in the other two.
  EXPECT_TRUE(Hazard().ApplyEffects(region, HazardStack{1}));
  EXPECT_EQ(World.Sub(0).Cohesion, 100);
  EXPECT_EQ(World.Sub(1).Cohesion, 50);
  EXPECT_EQ(World.Sub(2).Cohesion, 100);
}

// A stack struck on its own is held by its caller: emptied, it loses its
// units but is left for that caller to remove.
TEST_F(ActiveMapHazardsTest, AGivenStackEmptiedIsLeftToItsCaller) {
  TMapAleaDef& def = Kind1();
  def.Effect_HitLossPerc = 100;
  def.Effect_CanKill = true;
  const int32_t region = World.AddRegion();
  const size_t lone = World.AddSingleStack(region, Soldier(100, 5));
  EXPECT_TRUE(Hazard().ApplyEffects(region, HazardStack{lone}));
  EXPECT_TRUE(World.Stacks[lone].Units.empty());
  // With the same losses but no stack named, the region walk kills an emptied stack, as the
  // CanKill test shows. The loss causes and the report are the same in both cases.
  EXPECT_FALSE(World.Stacks[lone].Killed);
  EXPECT_EQ(World.Factions[0].LossCauses, (std::vector<int32_t>{0, 6}));
  EXPECT_EQ(World.Factions[0].Reports, 1);
}

TEST_F(ActiveMapHazardsTest, AreasAndTheWholeMap) {
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  for (int r = 0; r < 4; ++r) World.AddSingleStack(World.AddRegion(), Soldier(100));
  // Area 0 covers regions 0 and 1, and area 1 only region 3. Area 2 is one past the last and must
  // be refused with an error, while -2 reaches all four regions.
  World.Areas = {{0, 1}, {3}};
  const struct {
    int32_t area;
    std::vector<bool> hit;
    bool result;
  } cases[] = {{1, {false, false, false, true}, true},
               {0, {true, true, false, false}, true},
               {-2, {true, true, true, true}, true},
               {2, {false, false, false, false}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    // Only cohesion is restored between the cases; the regions and areas are the same for all of
    // them, so the world is not rebuilt.
    for (FakeSubUnit& su : World.SubUnits) su.Cohesion = 100;
    ResetLogger();
    Hazard().AreaUID = c.area;
    EXPECT_EQ(ApplyAll(), c.result);
    for (size_t su = 0; su < 4; ++su) EXPECT_EQ(World.Sub(su).Cohesion, c.hit[su] ? 50 : 100) << su;
    EXPECT_EQ(CountLogLines(ErrorLine("TMapAlea.ApplyEffects", "Erroneous Area UID 2")), c.area == 2 ? 1 : 0);
  }
}

// An area that lists a region the map does not have skips it, logged, and
// never reads the region tables there.
TEST_F(ActiveMapHazardsTest, AnAreaListingAMissingRegionSkipsIt) {
  TMapAleaDef& def = Kind1(0);
  def.Effect_CohLossPerc = 50;
  for (int r = 0; r < 2; ++r) World.AddSingleStack(World.AddRegion(), Soldier(100));
  // The one existing region stands between two that the map lacks, one too high and one negative,
  // so the walk must continue after the first bad entry to reach region 1.
  World.Areas = {{99, 1, -4}};
  EXPECT_TRUE(ApplyAll());
  EXPECT_EQ(World.Sub(0).Cohesion, 100);
  EXPECT_EQ(World.Sub(1).Cohesion, 50);
  // Weather is read for region 1 alone, so the range check comes before the first access to the
  // region's data.
  EXPECT_EQ(World.RegionsRead, std::vector<int32_t>{1});
  EXPECT_EQ(CountLogLines(" Erroneous Region UID 99"), 1);
  EXPECT_EQ(CountLogLines(" Erroneous Region UID -4"), 1);
}

TEST_F(ActiveMapHazardsTest, ErroneousRegionsAndTheErroneousZeroSetting) {
  TMapAleaDef& def = Kind1();
  def.Effect_CohLossPerc = 50;
  for (int r = 0; r < 3; ++r) World.AddSingleStack(World.AddRegion(), Soldier(100));
  // 3 is the first UID past a map of three regions. As a region argument, -2 is merely out of
  // range; it means the whole map only as an AreaUID.
  for (int32_t region : {3, -2, 100}) {
    SCOPED_TRACE(region);
    ResetLogger();
    EXPECT_FALSE(Hazard().ApplyEffects(region, std::nullopt));
    EXPECT_EQ(CountLogLines(" Erroneous Region UID " + std::to_string(region)), 1);
    EXPECT_EQ(CountLogLines(""), 1);
  }
  EXPECT_TRUE(World.RegionsRead.empty());

  // Region 0 is processed only while the setting is off.
  ResetLogger();
  // A global setting. The fixture's destructor restores the defaults, so the value does not reach
  // other tests even if this one stops early.
  sysErroneousZero = true;
  EXPECT_FALSE(Hazard().ApplyEffects(0, std::nullopt));
  EXPECT_EQ(CountLogLines(""), 1);
  EXPECT_EQ(CountLogLines(ErrorLine("TMapAlea.ApplyEffects", "Erroneous Region UID 0")), 1);
  EXPECT_EQ(World.Sub(0).Cohesion, 100);

  // Over the whole map the setting spares region 0, with a line naming the type.
  ResetLogger();
  // Unlike the direct call on region 0, the whole-map walk skips that region and carries on, so it
  // still returns true for regions 1 and 2.
  EXPECT_TRUE(ApplyAll());
  EXPECT_EQ(World.Sub(0).Cohesion, 100);
  EXPECT_EQ(World.Sub(1).Cohesion, 50);
  EXPECT_EQ(World.Sub(2).Cohesion, 50);
  EXPECT_EQ(CountLogLines(ErrorLine("TMapAlea.ApplyEffectsSingle", "Erroneous Type UID 1")), 1);

  sysErroneousZero = false;
  EXPECT_TRUE(Hazard().ApplyEffects(0, std::nullopt));
  EXPECT_EQ(World.Sub(0).Cohesion, 50);
}

TEST_F(ActiveMapHazardsTest, AnExceptionIsLoggedWithItsProgressAndKeepsWhatWasDone) {
  TMapAleaDef& def = Kind1();
  def.Effect_HitLossPerc = 100;
  def.Effect_CanKill = true;
  const int32_t region = World.AddRegion();
  const size_t stack = World.AddStack(region, 0, "Alpha");
  World.AddSubUnit(World.AddUnit(stack, "Sapper"), Soldier(100, 5));
  World.ThrowOnRemoveUnit = true;
  // The hits were taken before the removal of the unit threw, so the strike counts as having
  // changed something and the result is true. The exception does not leave ApplyEffects.
  EXPECT_TRUE(Hazard().ApplyEffects(region, std::nullopt));
  EXPECT_EQ(World.Sub(0).Hits, 0);
  // The line names the stack by UID and name, then the step that was running and the unit it had
  // reached, which is enough to find the place without a debugger.
  EXPECT_EQ(CountLogLines(" Exception caught: boom Group 100 Alpha Cleanup 0 Sapper"), 1);
  EXPECT_EQ(CountLogLines("[Error    ]  TMapAlea.ApplyEffectsSingle"), 1);
}

// A hazard whose kind the game does not have is skipped, logged, while the
// game's other hazards still act.
TEST_F(ActiveMapHazardsTest, AnUnknownKindSkipsOnlyThatHazard) {
  AddDef(0).Effect_CohLossPerc = 50;
  const int32_t region = World.AddRegion();
  World.AddSingleStack(region, Soldier(100));
  // Only kind 0 is defined, so type 5 lies outside the list of kinds; the error below gives 5 with
  // a highest index of 0.
  List.Add(std::make_unique<TMapAlea>(&List, 5, -2, true));
  List.Add(std::make_unique<TMapAlea>(&List, 0, -2, true));
  ResetLogger();
  const uint32_t seed = GetRandSeed();
  EXPECT_FALSE(List.Get(0)->ApplyEffects(-1, std::nullopt));
  // An unknown kind must be turned away before any roll or weather read, so that a bad hazard does
  // not shift the random results of the ones after it.
  EXPECT_EQ(GetRandSeed(), seed);
  EXPECT_TRUE(World.RegionsRead.empty());
  EXPECT_EQ(CountLogLines(" xxxx Index out of range (Index/MaxIndex): 5 0"), 1);
  EXPECT_TRUE(List.Get(1)->ApplyEffects(-1, std::nullopt));
  EXPECT_EQ(World.Sub(0).Cohesion, 50);

  // A game without hazard definitions is logged the same way.
  FakeWorld bare;
  // A world whose Defs is null, as opposed to one with an empty or short list of kinds. The hazard
  // is created all the same, the lack is logged, and applying it returns false.
  TMapAleas bareList(&bare);
  TMapAlea hazard(&bareList, 0, -2, true);
  EXPECT_EQ(CountLogLines(" No map hazard definitions for Type UID 0"), 1);
  EXPECT_FALSE(hazard.ApplyEffects(-1, std::nullopt));
}

}  // namespace
}  // namespace tolk
