// Tests of replays: the binary layout read back plain and zipped, what a day's shot records, the bounded reading of damaged files, and each faction's own shots and battles.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/keyed_lists.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/uids.h"
#include "definitions/structures.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/stack_links.h"
#include "forces/detection_links.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/replay.h"
#include "hosting/game_folders.h"
#include "hosting/weather.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Little-endian bytes of the layout, written out by hand for the layout check.
std::string ReplayLe32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return out;
}

std::string ReplayTextBytes(const std::string& text) { return ReplayLe32(static_cast<int32_t>(text.size())) + text; }

std::string ReplayZeros(int32_t ints) { return std::string(static_cast<size_t>(ints) * 4, '\0'); }

void ReplayPut32(std::string& bytes, size_t offset, int32_t value) {
  const std::string le = ReplayLe32(value);
  bytes.replace(offset, 4, le);
}

int32_t ReplayGet32(const std::string& bytes, size_t offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)])) << (8 * i);
  return static_cast<int32_t>(bits);
}

// A battle summary's text for a region, as the daily battle step leaves it.
std::string ReplayBattleText(int32_t regionUID, int32_t result) {
  TBattleSummary summary;
  summary.RegionUID = regionUID;
  summary.Result = result;
  std::string text;
  summary.Serialize(text);
  return text;
}

// The demo scenario with every program table loaded; the three nations are
// played by persons, so all three are recorded.
class ReplayTest : public DemoGameTest {
 protected:
  ReplayTest() : game_(CreateGameSim()) {
    ResetRecordedReplays();
    loaded_ = LoadDemoScenario(game_, Mod);
    ard_ = game_.FindFactionByTag("ARD");
    vol_ = game_.FindFactionByTag("VOL");
    if (!loaded_ || !ard_ || !vol_) return;
    game_.BindSysObjects();
    game_.PlayerFaction = ard_;
    game_.GameFile = Temp.Root + "Demo~ARD.trn";
    // As in the demo game, every nation is played by a person.
    vol_->AILevel = 0;
    UseZip = false;
  }
  ~ReplayTest() override {
    ResetRecordedReplays();
    UseZip = false;
  }

  // The recorded replay of a faction; nullptr when it is not recorded.
  TReplay* RecordedOf(const TFaction* faction) const {
    for (const auto& replay : RecordedReplays())
      if (replay->FactionUID == faction->UID) return replay.get();
    return nullptr;
  }

  // A whole turn recorded: the base shot and one shot a day.
  void RecordTurn() {
    StartReplayRecording(game_, 46000.5);
    for (int32_t day = 1; day <= DaysPerTurn; ++day) TakeReplayDayShots(game_, day);
  }

  // The first region of the demo map the test is after; -1 when none.
  int32_t FindRegion(const std::function<bool(int32_t, TRegionCmn&)>& wanted) const {
    for (int32_t r = 0; r < game_.RegionCmns->Count(); ++r)
      if (TRegionCmn* common = game_.RegionCmns->Get(r); common && wanted(r, *common)) return r;
    return -1;
  }

  bool SeesRegion(TFaction* faction, int32_t r) const {
    return game_.RegionCmns->GetDetectionLevel(r, faction, DetectLand) > 0 ||
           game_.RegionCmns->GetDetectionLevel(r, faction, DetectSea) > 0;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ard_ = nullptr;
  TFaction* vol_ = nullptr;
  TempFolder Temp;
};

// The header and the frame of the items are the bytes of the layout, in
// order and little-endian, an empty text its count alone.
// A turn's replays are dated by the turn's first game day, not the clock, so
// that hosting a turn twice writes the same replay files.
TEST(ReplayRecordDateTest, IsTheTurnsFirstDayCountedFrom1899_12_30) {
  const int32_t savedTurns = TurnsPerYear;
  SetCalendar(12);
  struct Case {
    const char* date;
    double days;
  };
  for (const Case& c : {Case{"1852/03/16", -17455}, Case{"1899/12/15", -15}, Case{"1900/02/15", 47},
                        Case{"2000/01/16", 36541}}) {
    SCOPED_TRACE(c.date);
    const int32_t turn = DateToTurn(c.date);
    EXPECT_EQ(TurnToDate(turn), c.date) << "not the first day of its turn";
    EXPECT_EQ(ReplayRecordDate(turn), c.days);
  }
  SetCalendar(savedTurns);
}

TEST_F(ReplayTest, TheLayoutIsWrittenByteForByte) {
  TReplay replay(nullptr);
  replay.Infos->RecordDate = 1.5;
  replay.Infos->Turn = 7;
  replay.Infos->ScenarioName = "Ab";
  replay.Infos->FactionDefUID = 3;
  replay.Infos->ScrollX = -1000;
  replay.Infos->ScrollY = 258;
  replay.BaseItem = std::make_unique<TReplayItem>(&replay);
  replay.BaseItem->Day = -1;
  replay.Items.push_back(std::make_unique<TReplayItem>(&replay));
  replay.Items.back()->Day = 1;
  auto stack = std::make_unique<TRpGroup>();
  stack->GroupUID = 0x01020304;
  stack->Name = "";
  stack->HQStatus = 2;
  replay.Items.back()->Groups.Items.push_back(std::move(stack));

  double date = 1.5;
  std::string dateBytes(8, '\0');
  std::memcpy(dateBytes.data(), &date, 8);  // the build machines are little-endian
  const std::string emptyItemFrame = ReplayZeros(10) + ReplayZeros(10);
  std::string expected = std::string("\x03RPL", 4) + ReplayLe32(2) + dateBytes + ReplayLe32(7) + ReplayTextBytes("Ab") +
                         ReplayLe32(3) + ReplayLe32(-1000) + ReplayLe32(258) + ReplayZeros(10) + ReplayZeros(10) +
                         ReplayLe32(1);
  expected += ReplayLe32(-1) + emptyItemFrame + ReplayLe32(0) + ReplayLe32(0) + ReplayLe32(0);
  expected += ReplayLe32(1) + emptyItemFrame + ReplayLe32(0) + ReplayLe32(1);
  expected += ReplayLe32(0x01020304) + ReplayTextBytes("") + ReplayLe32(0) + ReplayLe32(0) + ReplayLe32(-1) +
              ReplayTextBytes("") + ReplayLe32(1) + ReplayLe32(0) + ReplayLe32(-1) + ReplayLe32(0);
  for (int32_t value : {0, 0, 0, 0, 0, -1, 0, 0, 0, 2}) expected += ReplayLe32(value);
  expected += ReplayZeros(10);
  expected += ReplayLe32(0);
  EXPECT_EQ(replay.SaveToBytes(), expected);
}

// A region's structures are the lines of their block, each ended by CR LF,
// behind their byte count (none at all: an empty text); spare integers and
// texts set among zeros and empty texts are written each in its place.
TEST_F(ReplayTest, StructuresAndSpareFieldsAreWrittenInTheirPlaces) {
  ASSERT_TRUE(loaded_);
  const int32_t r = FindRegion([&](int32_t, TRegionCmn& c) { return c.Structures.Count() > 1; });
  ASSERT_GE(r, 0) << "the demo map has regions with several structures";
  TReplay replay(game_.Weather.get());
  TReplayItem item(&replay);
  item.TakeShot(2, *ard_, *game_.RegionCmns);
  TRpRegion& rp = *item.Regions.Get(r);
  ASSERT_EQ(rp.Structures->Count(), game_.RegionCmns->Get(r)->Structures.Count());

  TextLines lines;
  rp.Structures->Serialize(lines);
  std::string block;
  for (const std::string& line : lines) block += line + "\r\n";
  struct Case {
    std::array<int32_t, 2> ints;
    std::array<int32_t, 10> setTexts;  // 1: the text is "t" and its index
    bool withStructures;
    bool textsAsked = true;  // false: the shot's texts, never asked for, are written as they are
  };
  const Case cases[] = {
      {{0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, false},
      {{0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false},
      {{0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {{-1, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {{0, 70000}, {0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, false},
      {{3, 4}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    rp.IntSpare = c.ints;
    // The cases that never ask come first: the shot's record holds no texts until one is asked for.
    if (!c.textsAsked) {
      EXPECT_FALSE(rp.StrSpare.Held());
    }
    if (c.textsAsked)
      for (size_t i = 0; i < rp.StrSpare.size(); ++i)
        rp.StrSpare[i] = c.setTexts[i] ? "t" + std::to_string(i) : std::string();
    std::unique_ptr<TStructures> kept;
    if (!c.withStructures) std::swap(kept, rp.Structures);
    TReplayWriter w;
    rp.SaveToStream(&w);
    std::string expected = ReplayLe32(rp.RegionUID) + ReplayLe32(rp.OwnerDefUID) + ReplayLe32(rp.RegionWeather) +
                           ReplayTextBytes(rp.Structures ? block : "") + ReplayTextBytes(rp.ShownName) +
                           ReplayLe32(rp.VPRegion) + ReplayLe32(rp.OwnObjective) + ReplayLe32(rp.Capital);
    for (int32_t value : {rp.Known, rp.Development, rp.CityStyle, rp.SpriteFacing, rp.WSUProd, rp.SupplyStock,
                          rp.AmmoStock, rp.ConsProd})
      expected += ReplayLe32(value);
    for (int32_t value : c.ints) expected += ReplayLe32(value);
    for (size_t i = 0; i < c.setTexts.size(); ++i) expected += ReplayTextBytes(c.setTexts[i] ? "t" + std::to_string(i) : "");
    EXPECT_EQ(w.Bytes, expected);

    TReplayReader reader(w.Bytes);
    TRpRegion read;
    read.LoadFromStream(&reader);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(read.IntSpare, rp.IntSpare);
    EXPECT_EQ(read.StrSpare, rp.StrSpare);
    EXPECT_EQ(read.Structures->Count(), rp.Structures ? rp.Structures->Count() : 0);
    if (!c.withStructures) std::swap(kept, rp.Structures);
  }
}

// A day's regions and stacks are written as each record alone writes them, one after the other behind their count,
// wherever a record's fields fall against the room the day's records are gathered in before they reach the bytes: the
// first record's name is made longer a byte at a time, by more than a record's size, so that every field of a later
// record comes to lie across the end of that room; and names longer than the room come in the middle of the day.
TEST_F(ReplayTest, ADaysRecordsWriteWhatEachRecordWritesAlone) {
  ASSERT_TRUE(loaded_);
  TReplay replay(game_.Weather.get());
  TReplayItem item(&replay);
  item.TakeShot(1, *ard_, *game_.RegionCmns);
  ASSERT_GT(item.Groups.Count(), 0) << "ARD sees stacks on the demo map";
  // The demo's own stacks again and again, so that a day's stacks fill the room several times over as its regions do.
  const int32_t seen = item.Groups.Count();
  for (int32_t copy = 0; copy < 40; ++copy)
    for (int32_t k = 0; k < seen; ++k) item.Groups.Items.push_back(std::make_unique<TRpGroup>(*item.Groups.Get(k)));
  // Written once, the stacks stand in their order, which writing them again keeps.
  TReplayWriter sorting;
  item.Groups.SaveToStream(&sorting);
  const int32_t middleRegion = item.Regions.Count() / 2, middleStack = item.Groups.Count() / 2;
  const std::string firstName = item.Regions.Get(0)->ShownName, middleName = item.Regions.Get(middleRegion)->ShownName;
  const std::string firstStack = item.Groups.Get(0)->Name, middleStackName = item.Groups.Get(middleStack)->Name;
  struct Case {
    size_t firstLonger;   // bytes added to the first record's name
    size_t middleLength;  // the length of a name in the middle of the day; 0: its own
  };
  std::vector<Case> cases;
  for (size_t more = 0; more <= 300; ++more) cases.push_back({more, 0});
  for (size_t length : {4095, 4096, 4097, 10000}) cases.push_back({0, length});
  for (const Case& c : cases) {
    SCOPED_TRACE("first name longer by " + std::to_string(c.firstLonger) + ", middle name of " +
                 std::to_string(c.middleLength));
    item.Regions.Get(0)->ShownName = firstName + std::string(c.firstLonger, 'r');
    item.Groups.Get(0)->Name = firstStack + std::string(c.firstLonger, 's');
    item.Regions.Get(middleRegion)->ShownName = c.middleLength ? std::string(c.middleLength, 'm') : middleName;
    item.Groups.Get(middleStack)->Name = c.middleLength ? std::string(c.middleLength, 'n') : middleStackName;
    TReplayWriter day;
    item.Regions.SaveToStream(&day);
    const size_t regionBytes = day.Bytes.size();
    item.Groups.SaveToStream(&day);
    // Each list fills the room its records are gathered in (4 KB) more than twice.
    ASSERT_GT(regionBytes, size_t{2} << 12);
    ASSERT_GT(day.Bytes.size() - regionBytes, size_t{2} << 12);
    std::string expected = ReplayLe32(item.Regions.Count());
    for (const auto& region : item.Regions.Items) {
      TReplayWriter alone;
      region->SaveToStream(&alone);
      expected += alone.Bytes;
    }
    expected += ReplayLe32(item.Groups.Count());
    for (const auto& stack : item.Groups.Items) {
      TReplayWriter alone;
      stack->SaveToStream(&alone);
      expected += alone.Bytes;
    }
    ASSERT_EQ(day.Bytes, expected);
  }
}

// One writer takes each region's empty structure list again on later days: every day's regions are written as
// each record alone writes them through a writer of its own, whether the list stayed empty, gained structures,
// lost them, or carries another region's number or one outside the day's regions.
TEST_F(ReplayTest, EmptyStructureListsTakenAgainWriteWhatEachListWrites) {
  ASSERT_TRUE(loaded_);
  const int32_t built = FindRegion([&](int32_t, TRegionCmn& c) { return c.Structures.Count() > 0; });
  const int32_t bare = FindRegion([&](int32_t, TRegionCmn& c) { return c.Structures.Count() == 0; });
  const int32_t otherBare =
      FindRegion([&](int32_t r, TRegionCmn& c) { return r != bare && c.Structures.Count() == 0; });
  ASSERT_GE(built, 0);
  ASSERT_GE(bare, 0);
  ASSERT_GE(otherBare, 0);
  TReplay replay(game_.Weather.get());
  std::vector<std::unique_ptr<TReplayItem>> days;
  for (int32_t day = 1; day <= 4; ++day) {
    days.push_back(std::make_unique<TReplayItem>(&replay));
    days.back()->TakeShot(day, *ard_, *game_.RegionCmns);
  }
  const int32_t count = days[0]->Regions.Count();
  // Day 2: the bare region's record holds the built region's list and the other way round.
  std::swap(days[1]->Regions.Get(bare)->Structures, days[1]->Regions.Get(built)->Structures);
  // Day 3: an empty list with another region's number, and one with a number past the day's regions.
  days[2]->Regions.Get(otherBare)->Structures->RegionUID = bare;
  days[2]->Regions.Get(bare)->Structures->RegionUID = count + 5;
  // Day 4: as recorded, after the changes above.

  TReplayWriter shared;
  std::string expected;
  for (const auto& day : days) {
    day->Regions.SaveToStream(&shared);
    expected += ReplayLe32(count);
    for (int32_t r = 0; r < count; ++r) {
      TReplayWriter alone;
      day->Regions.Get(r)->SaveToStream(&alone);
      expected += alone.Bytes;
    }
  }
  EXPECT_EQ(shared.Bytes, expected);
  ASSERT_GT(shared.EmptyStructureTexts.size(), static_cast<size_t>(bare));
  EXPECT_FALSE(shared.EmptyStructureTexts[static_cast<size_t>(bare)].empty()) << "the bare region's text was kept";
  EXPECT_TRUE(shared.EmptyStructureTexts[static_cast<size_t>(built)].empty()) << "no empty list of that number";
}

// One writer takes a region's structure list again on later days while its structures stand: every day's regions
// are written as each record alone writes them, whichever saved field of a structure changed since the day before,
// and whether the list lost a structure or got it back.
TEST_F(ReplayTest, StructureListsTakenAgainWriteWhatEachListWrites) {
  ASSERT_TRUE(loaded_);
  const int32_t built = FindRegion([&](int32_t, TRegionCmn& c) { return c.Structures.Count() > 1; });
  ASSERT_GE(built, 0) << "the demo map has regions with several structures";
  const std::vector<std::function<void(TStructure&)>> changes = {
      [](TStructure& s) { s.UID += 1000; },         [](TStructure& s) { s.DefUID += 1; },
      [](TStructure& s) { s.Level += 1; },          [](TStructure& s) { s.RemainingCost += 7; },
      [](TStructure& s) { s.FactionUID += 1; },     [](TStructure& s) { s.Damage += 3; },
      [](TStructure& s) { s.Active = 1 - s.Active; }, [](TStructure& s) { s.InputsPaid = 1 - s.InputsPaid; },
      [](TStructure& s) { s.Style += 1; },          [](TStructure& s) { s.FactionDefUID += 1; },
      [](TStructure& s) { s.UpgradeOrder += 1; },   [](TStructure& s) { s.DestroyOrder += 1; },
      [](TStructure& s) { s.Name += "x"; },         [](TStructure& s) { s.CustomName += "Mine"; },
  };
  TReplay replay(game_.Weather.get());
  std::vector<std::unique_ptr<TReplayItem>> days;
  const auto takeDay = [&]() -> TStructures& {
    days.push_back(std::make_unique<TReplayItem>(&replay));
    days.back()->TakeShot(static_cast<int32_t>(days.size()), *ard_, *game_.RegionCmns);
    return *days.back()->Regions.Get(built)->Structures;
  };
  const auto alone = [](const TRpRegion& rp) {
    TReplayWriter w;
    rp.SaveToStream(&w);
    return w.Bytes;
  };
  takeDay();
  const std::string standing = alone(*days.back()->Regions.Get(built));
  // Each change on a day of its own, between days as recorded.
  for (const auto& change : changes) {
    change(*takeDay().Get(1));
    EXPECT_NE(alone(*days.back()->Regions.Get(built)), standing) << "change " << days.size() << " is written";
    takeDay();
  }
  // A day without the last structure, then the list as recorded again.
  TStructures& fewer = takeDay();
  ASSERT_TRUE(fewer.Remove(fewer.Get(fewer.Count() - 1)));
  takeDay();

  TReplayWriter shared;
  std::string expected;
  for (const auto& day : days) {
    day->Regions.SaveToStream(&shared);
    expected += ReplayLe32(day->Regions.Count());
    for (int32_t r = 0; r < day->Regions.Count(); ++r) expected += alone(*day->Regions.Get(r));
  }
  EXPECT_EQ(shared.Bytes, expected);
  ASSERT_GT(shared.StructureTexts.size(), static_cast<size_t>(built));
  TextLines lines;
  days.back()->Regions.Get(built)->Structures->Serialize(lines);
  std::string block;
  for (const std::string& line : lines) block += line + "\r\n";
  EXPECT_EQ(shared.StructureTexts[static_cast<size_t>(built)].Text, block) << "the list as recorded is kept last";
}

// A stack's texts are written each in its place behind its byte count, whether a text fits beside the fields
// around it or is longer than a whole record; empty spare texts between set ones are their counts of 0 alone, and
// spare texts never asked for (as in every shot) are seven counts of 0, read back as texts that take no room.
TEST_F(ReplayTest, AStacksTextsOfAnyLengthAreWrittenInTheirPlaces) {
  const std::array<std::string, 7> set = {"", std::string(520, 'x'), "", "", "y", "", std::string(90, 'z')};
  for (const bool textsAsked : {true, false}) {
    SCOPED_TRACE(textsAsked);
    TRpGroup stack;
    stack.GroupUID = 77;
    stack.Name = std::string(700, 'n');
    stack.X = -5;
    stack.Y = 6;
    stack.RegionUID = 12;
    stack.Bitmap = std::string(300, 'b');
    stack.Power = 40;
    stack.HQStatus = 1;
    stack.SideText = "1";
    stack.SizeText = std::string(480, 's');
    stack.StrengthText = "";
    if (textsAsked) stack.StrSpare = set;
    EXPECT_EQ(stack.StrSpare.Held(), textsAsked);
    TReplayWriter w;
    w.Int(9);  // a record is written behind what the stream already holds
    stack.SaveToStream(&w);

    std::string expected = ReplayLe32(9) + ReplayLe32(77) + ReplayTextBytes(stack.Name) + ReplayLe32(-5) +
                           ReplayLe32(6) + ReplayLe32(12) + ReplayTextBytes(stack.Bitmap);
    for (int32_t value : {1, 0, -1, 0, 40, 0, 0, 0, 0, -1, 0, 0, 0, 1}) expected += ReplayLe32(value);
    for (const std::string& text : {stack.SideText, stack.SizeText, stack.StrengthText})
      expected += ReplayTextBytes(text);
    for (const std::string& text : set) expected += ReplayTextBytes(textsAsked ? text : "");
    EXPECT_EQ(w.Bytes, expected);

    TReplayReader reader(w.Bytes);
    EXPECT_EQ(reader.Int(), 9);
    TRpGroup read;
    read.LoadFromStream(&reader);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(read.Name, stack.Name);
    EXPECT_EQ(read.Bitmap, stack.Bitmap);
    EXPECT_EQ(read.SizeText, stack.SizeText);
    EXPECT_EQ(read.StrSpare, stack.StrSpare);
    const std::array<std::string, 7> none{};
    EXPECT_EQ(read.StrSpare.Texts(), textsAsked ? set : none);
    EXPECT_EQ(read.StrSpare.Held(), textsAsked);
  }
}

// A stack of a day's shot: its UID, power and headquarters status.
struct ShotStack {
  int32_t uid, power, hq;
};

void AddShotStacks(TReplayItem& item, std::span<const ShotStack> stacks) {
  for (const ShotStack& c : stacks) {
    auto stack = std::make_unique<TRpGroup>();
    stack->GroupUID = c.uid;
    stack->Power = c.power;
    stack->HQStatus = c.hq;
    item.Groups.Items.push_back(std::move(stack));
  }
}

// Stacks are written plain first, then attached to a headquarters, then
// headquarters, each by increasing power.
TEST_F(ReplayTest, StacksAreWrittenByKindThenPower) {
  TReplayItem item(nullptr);
  const ShotStack cases[] = {{1, 5, 2}, {2, 9999, 0}, {3, 1, 1}, {4, 3, 0}, {5, 0, 2}, {6, 10000, 0}};
  AddShotStacks(item, cases);
  TReplayWriter w;
  item.SaveToStream(&w);
  std::vector<int32_t> order;
  for (int32_t i = 0; i < item.Groups.Count(); ++i) order.push_back(item.Groups.Get(i)->GroupUID);
  // Power 10000 of a plain stack equals the key of an attached stack of power
  // 0, and stays before the attached stack of power 1.
  EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 6, 3, 5, 1}));
}

// The keys at the ends of a power's range order as the keys themselves: the lowest and highest powers of every kind
// of stack, beside powers just above and below 0, and stacks of one extreme key keep their order.
TEST_F(ReplayTest, StacksOfExtremePowersAreWrittenByTheirKeys) {
  TReplayItem item(nullptr);
  const ShotStack cases[] = {{1, INT32_MAX, 2}, {2, INT32_MIN, 0}, {3, -1, 1},       {4, INT32_MAX, 0},
                        {5, 0, 2},         {6, INT32_MIN, 2}, {7, INT32_MAX, 1}, {8, 1, 0},
                        {9, INT32_MIN, 0}, {10, -100000, 2},  {11, INT32_MAX, 2}, {12, -10000, 1}};
  AddShotStacks(item, cases);
  std::vector<std::pair<int64_t, int32_t>> expected;
  for (const auto& stack : item.Groups.Items) expected.emplace_back(stack->SortKey(), stack->GroupUID);
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  TReplayWriter w;
  item.SaveToStream(&w);
  std::vector<std::pair<int64_t, int32_t>> order;
  for (int32_t i = 0; i < item.Groups.Count(); ++i)
    order.emplace_back(item.Groups.Get(i)->SortKey(), item.Groups.Get(i)->GroupUID);
  EXPECT_EQ(order, expected);
  // The ends of the range: the lowest plain stacks first, the highest headquarters last, each in the order taken.
  ASSERT_EQ(order.size(), std::size(cases));
  EXPECT_EQ(order.front().second, 2);
  EXPECT_EQ(order[1].second, 9);
  EXPECT_EQ(order[order.size() - 2].second, 1);
  EXPECT_EQ(order.back().second, 11);
}

// Stacks of one key keep the order they were taken in, however many stacks a day holds.
TEST_F(ReplayTest, StacksOfOneKeyKeepTheirOrder) {
  TReplayItem item(nullptr);
  for (int32_t uid = 1; uid <= 60; ++uid) {
    auto stack = std::make_unique<TRpGroup>();
    stack->GroupUID = uid;
    stack->Power = (uid * 7) % 5;
    stack->HQStatus = uid % 3;
    item.Groups.Items.push_back(std::move(stack));
  }
  std::map<int64_t, std::vector<int32_t>> byKey;
  for (const auto& stack : item.Groups.Items) byKey[stack->SortKey()].push_back(stack->GroupUID);
  std::vector<int32_t> expected;
  for (const auto& [key, uids] : byKey) expected.insert(expected.end(), uids.begin(), uids.end());
  TReplayWriter w;
  item.SaveToStream(&w);
  std::vector<int32_t> order;
  for (int32_t i = 0; i < item.Groups.Count(); ++i) order.push_back(item.Groups.Get(i)->GroupUID);
  EXPECT_EQ(order, expected);
}

// A recorded turn read back from its file, plain and zipped, holds what was
// written; the base shot carries day -1 and the last the turn's day count;
// a load leaves nothing beside the file.
TEST_F(ReplayTest, ARecordedTurnReadsBackEqualPlainAndZipped) {
  ASSERT_TRUE(loaded_);
  RecordTurn();
  TReplay* recorded = RecordedOf(ard_);
  ASSERT_NE(recorded, nullptr);
  ASSERT_EQ(recorded->Count(), DaysPerTurn);
  EXPECT_EQ(recorded->BaseItem->Day, -1);
  EXPECT_EQ(recorded->Get(recorded->Count() - 1)->Day, DaysPerTurn);
  EXPECT_EQ(recorded->BaseItem->Regions.Count(), game_.RegionCmns->Count());
  const std::string written = recorded->SaveToBytes();
  for (bool zipped : {false, true}) {
    SCOPED_TRACE(zipped);
    UseZip = zipped;
    const std::string file = Temp.Root + "Replay_ARD.rpl";
    ASSERT_TRUE(recorded->Save(file));
    EXPECT_EQ(Temp.Read("Replay_ARD.rpl").substr(0, 4), zipped ? std::string("PK\x03\x04", 4) : std::string("\x03RPL", 4));
    UseZip = false;
    TReplay loaded(nullptr);
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_TRUE(loaded.Infos->Valid);
    EXPECT_EQ(loaded.Infos->Turn, game_.CurrentTurn);
    EXPECT_EQ(loaded.Infos->FactionDefUID, ard_->DefUID);
    EXPECT_EQ(loaded.Infos->RecordDate, 46000.5);
    EXPECT_EQ(loaded.BaseItem->Day, -1);
    EXPECT_EQ(loaded.Get(loaded.Count() - 1)->Day, DaysPerTurn);
    EXPECT_EQ(ReplayLastDay, DaysPerTurn - 1);
    EXPECT_EQ(loaded.SaveToBytes(), written);
    TReplay header(nullptr);
    ASSERT_TRUE(header.LoadInfos(file));
    EXPECT_TRUE(header.Infos->Valid);
    EXPECT_EQ(header.Count(), 0);
    EXPECT_EQ(platform::ListFolder(Temp.Root, "*"), std::vector<std::string>{"Replay_ARD.rpl"});
  }
}

// A packed replay keeps its file's bytes and frees its shots: it saves the same bytes, takes no more shots, and
// clearing it or reading a file into it ends the packing.
TEST_F(ReplayTest, APackedReplayWritesTheSameBytesWithoutItsShots) {
  ASSERT_TRUE(loaded_);
  RecordTurn();
  TReplay* recorded = RecordedOf(ard_);
  ASSERT_NE(recorded, nullptr);
  ASSERT_EQ(recorded->Count(), DaysPerTurn);
  const std::string written = recorded->SaveToBytes();
  PackRecordedReplays();
  EXPECT_TRUE(recorded->IsPacked());
  EXPECT_EQ(recorded->Count(), 0);
  EXPECT_EQ(recorded->BaseItem, nullptr);
  EXPECT_EQ(recorded->SaveToBytes(), written);
  TakeReplayDayShots(game_, DaysPerTurn);
  EXPECT_EQ(recorded->Count(), 0);
  EXPECT_EQ(recorded->SaveToBytes(), written);
  const std::string file = Temp.Root + "Replay_ARD.rpl";
  ASSERT_TRUE(recorded->Save(file));
  EXPECT_EQ(Temp.Read("Replay_ARD.rpl"), written);

  TReplay again(nullptr);
  ASSERT_TRUE(again.Load(file));
  again.Pack();
  ASSERT_TRUE(again.Load(file));
  EXPECT_FALSE(again.IsPacked());
  EXPECT_EQ(again.Count(), DaysPerTurn);
  EXPECT_EQ(again.SaveToBytes(), written);
  again.Pack();
  again.Clear();
  EXPECT_FALSE(again.IsPacked());
  EXPECT_NE(again.SaveToBytes(), written);
}

// A record made as the shots' records are, of a size of its own, every byte of it stamped.
template <size_t N>
struct TStampedShotRecord : TReplayShotRecordAllocation {
  std::array<unsigned char, N> Bytes;
};

// Records of every size, made and freed in any order, each keep their own bytes: none lies over another or over
// the address its run keeps before it, and each starts where operator new's alignment asks.
TEST(ReplayShotRecordTest, RecordsMadeAndFreedInAnyOrderKeepTheirOwnBytes) {
  struct Live {
    std::function<void()> free;
    const unsigned char* bytes;
    size_t size;
    unsigned char stamp;
  };
  struct Case {
    const char* name;
    int32_t rounds;      // records made of each size per round
    size_t freedEvery;   // after each round every n-th live record is freed (0: none until the end)
    bool freeBackwards;  // the last ones freed from the end of the list, not its start
  };
  for (const Case& c : {Case{"one of each", 1, 0, false}, Case{"runs filled", 400, 0, false},
                        Case{"runs filled, freed backwards", 400, 0, true}, Case{"every other freed", 300, 2, false},
                        Case{"two in three freed", 300, 3, true}, Case{"all but the last freed", 50, 1, false}}) {
    SCOPED_TRACE(c.name);
    std::vector<Live> live;
    unsigned char stamp = 1;
    const auto add = [&live, &stamp](auto record) {
      auto* raw = record.release();
      raw->Bytes.fill(stamp);
      live.push_back({[raw] { delete raw; }, raw->Bytes.data(), raw->Bytes.size(), stamp});
      stamp = static_cast<unsigned char>(stamp % 250 + 1);
    };
    const auto check = [&live] {
      std::vector<std::pair<uintptr_t, uintptr_t>> spans;
      for (const Live& record : live) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record.bytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
        EXPECT_EQ(std::count(record.bytes, record.bytes + record.size, record.stamp),
                  static_cast<std::ptrdiff_t>(record.size));
        spans.emplace_back(reinterpret_cast<uintptr_t>(record.bytes),
                           reinterpret_cast<uintptr_t>(record.bytes) + record.size);
      }
      std::sort(spans.begin(), spans.end());
      for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
    };
    for (int32_t round = 0; round < 3; ++round) {
      for (int32_t i = 0; i < c.rounds; ++i) {
        add(std::make_unique<TStampedShotRecord<8>>());
        add(std::make_unique<TStampedShotRecord<sizeof(TRpRegion)>>());
        add(std::make_unique<TStampedShotRecord<sizeof(TRpGroup) + 3>>());
        if (i == 0) add(std::make_unique<TStampedShotRecord<(size_t{1} << 17) + 5>>());
      }
      check();
      if (c.freedEvery == 0) continue;
      std::vector<Live> kept;
      for (size_t i = 0; i < live.size(); ++i) {
        if (i % c.freedEvery == 0 && !(c.freedEvery == 1 && i + 1 == live.size()))
          live[i].free();
        else
          kept.push_back(live[i]);
      }
      live.swap(kept);
      check();
    }
    // The real records too, their fields set after others were made beside them.
    auto region = std::make_unique<TRpRegion>();
    auto group = std::make_unique<TRpGroup>();
    region->ShownName = "A region of a name longer than a short text";
    group->Name = "A stack of a name longer than a short text";
    add(std::make_unique<TStampedShotRecord<sizeof(TRpRegion)>>());
    check();
    EXPECT_EQ(region->ShownName, "A region of a name longer than a short text");
    EXPECT_EQ(group->Name, "A stack of a name longer than a short text");
    EXPECT_EQ(region->Structures->Count(), 0);
    region.reset();
    group.reset();
    while (!live.empty()) {
      if (c.freeBackwards) {
        live.back().free();
        live.pop_back();
      } else {
        live.front().free();
        live.erase(live.begin());
      }
      if (live.size() % 97 == 0) check();
    }
  }
}

// A day's shot copies the structures as they stand, UIDs and names kept,
// without drawing a UID from the game; a region's record carries its owner.
TEST_F(ReplayTest, TheShotCopiesStructuresDirectly) {
  ASSERT_TRUE(loaded_);
  const int32_t r = FindRegion([&](int32_t, TRegionCmn& c) { return c.Structures.Count() > 0 && c.Owner; });
  ASSERT_GE(r, 0) << "the demo map has owned regions with structures";
  const int32_t uidsBefore = GameUIDCounter;
  TReplay replay(game_.Weather.get());
  TReplayItem item(&replay);
  item.TakeShot(3, *ard_, *game_.RegionCmns);
  EXPECT_EQ(GameUIDCounter, uidsBefore);
  EXPECT_EQ(item.Day, 3);
  const TRegionCmn& common = *game_.RegionCmns->Get(r);
  const TRpRegion& rp = *item.Regions.Get(r);
  EXPECT_EQ(rp.RegionUID, r);
  EXPECT_EQ(rp.OwnerDefUID, common.Owner->DefUID);
  EXPECT_EQ(rp.Structures->RegionUID, r);
  ASSERT_EQ(rp.Structures->Count(), common.Structures.Count());
  for (int32_t k = 0; k < common.Structures.Count(); ++k) {
    EXPECT_EQ(rp.Structures->Get(k)->UID, common.Structures.Get(k)->UID);
    EXPECT_EQ(rp.Structures->Get(k)->Name, common.Structures.Get(k)->Name);
    EXPECT_EQ(rp.Structures->Get(k)->DefUID, common.Structures.Get(k)->DefUID);
    // The copy is the snapshot's own, not the game's structure.
    EXPECT_NE(rp.Structures->Get(k), common.Structures.Get(k));
  }
  EXPECT_EQ(rp.IsKnown(), ard_->IsRegionKnown(r));
}

// A region the faction cannot see keeps its owner and structures but shows
// none of its stacks nor its battles; a region it sees shows the stacks it
// sees there and its battles.
TEST_F(ReplayTest, AHiddenRegionKeepsOwnerAndStructuresButNoStacks) {
  ASSERT_TRUE(loaded_);
  TFaction* viewer = nullptr;
  int32_t hidden = -1;
  for (TFaction* faction : {ard_, vol_}) {
    hidden = FindRegion([&](int32_t r, TRegionCmn& c) {
      return !SeesRegion(faction, r) && c.Groups->Count() > 0 && c.Structures.Count() > 0 && c.Owner;
    });
    if (hidden >= 0) {
      viewer = faction;
      break;
    }
  }
  ASSERT_GE(hidden, 0) << "the demo map has an owned region with stacks and structures that a nation cannot see";
  const int32_t seen = FindRegion([&](int32_t r, TRegionCmn& c) {
    for (int32_t k = 0; k < c.Groups->Count(); ++k)
      if (c.Groups->Get(k)->IsSeenBy(viewer, game_.Weather ? game_.Weather->GetWeather(r) : 0)) return SeesRegion(viewer, r);
    return false;
  });
  ASSERT_GE(seen, 0) << "the nation sees a stack somewhere";
  for (int32_t r : {hidden, seen}) game_.RegionCmns->Get(r)->Battles = {{viewer->UID, ReplayBattleText(r, 1)}};
  TReplay replay(game_.Weather.get());
  TReplayItem item(&replay);
  item.TakeShot(1, *viewer, *game_.RegionCmns);
  const TRpRegion& rp = *item.Regions.Get(hidden);
  EXPECT_TRUE(rp.Hidden);
  EXPECT_EQ(rp.OwnerDefUID, game_.RegionCmns->Get(hidden)->Owner->DefUID);
  EXPECT_EQ(rp.Structures->Count(), game_.RegionCmns->Get(hidden)->Structures.Count());
  EXPECT_TRUE(item.Groups.GetUIDsInRegion(hidden).empty());
  EXPECT_FALSE(item.Regions.Get(seen)->Hidden);
  EXPECT_FALSE(item.Groups.GetUIDsInRegion(seen).empty());
  EXPECT_EQ(item.BattleSummaries.BattleTexts, std::vector<std::string>{ReplayBattleText(seen, 1)});
  // Read back, the hidden region is written whole but for its stacks; the flag itself is not kept.
  TReplayWriter w;
  item.SaveToStream(&w);
  TReplayReader r(w.Bytes);
  TReplayItem back(nullptr);
  back.LoadFromStream(&r);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(back.Regions.Get(hidden)->Hidden);
  EXPECT_EQ(back.Regions.Get(hidden)->OwnerDefUID, rp.OwnerDefUID);
  EXPECT_EQ(back.Regions.Get(hidden)->Structures->Count(), rp.Structures->Count());
  ASSERT_NE(back.BattleSummaries.FindByRegion(seen), nullptr);
  EXPECT_EQ(back.BattleSummaries.FindByRegion(hidden), nullptr);
}

// A region that land detection leaves unseen is shown once the sea detection reaches it: the nation's own standing
// there seeing the sea at the edge (a level of 0 after the record's air reconnaissance) hides it, one more shows it.
TEST_F(ReplayTest, ARegionSeenFromTheSeaAloneIsShown) {
  ASSERT_TRUE(loaded_);
  TFaction* viewer = nullptr;
  int32_t region = -1;
  for (TFaction* faction : {ard_, vol_}) {
    region = FindRegion([&](int32_t r, TRegionCmn&) {
      return !SeesRegion(faction, r) && game_.RegionCmns->GetRegionInfos(r, faction) != nullptr;
    });
    if (region >= 0) {
      viewer = faction;
      break;
    }
  }
  ASSERT_GE(region, 0) << "the demo map has a region a nation has standing in but does not see";
  TRegionInfos& standing = *game_.RegionCmns->GetRegionInfos(region, viewer);
  const int32_t air = game_.RegionCmns->GetAirReconMod(region, viewer);
  ASSERT_LE(air, 0) << "an unseen region's air reconnaissance adds nothing";
  const struct {
    int32_t sea;
    bool shown;
  } cases[] = {{-air, false}, {1 - air, true}, {3 - air, true}};
  for (const auto& c : cases) {
    standing.DetectSeaCache = c.sea;
    TReplay replay(game_.Weather.get());
    TReplayItem item(&replay);
    item.TakeShot(1, *viewer, *game_.RegionCmns);
    EXPECT_LE(game_.RegionCmns->GetDetectionLevel(region, viewer, DetectLand), 0) << c.sea;
    EXPECT_EQ(SeesRegion(viewer, region), c.shown) << c.sea;
    EXPECT_EQ(item.Regions.Get(region)->Hidden, !c.shown) << c.sea;
  }
}

// A shot's region shows the name of its city, fort or depot, the first of them renamed from its definition's, and
// otherwise the faction's record's name of the region, or the shared name where the faction keeps no record; a
// stack shows the name it shows in the game, and its side and strength as decimal texts.
TEST_F(ReplayTest, AShotsRegionsAndStacksShowTheGamesNamesAndFigures) {
  ASSERT_TRUE(loaded_);
  const int32_t renamed = FindRegion([&](int32_t, TRegionCmn& c) { return c.Structures.GetCity() != nullptr; });
  ASSERT_GE(renamed, 0);
  TStructure* city = game_.RegionCmns->Get(renamed)->Structures.GetCity();
  const std::string before = city->Name;
  city->Name = "A Town Renamed Past Fifteen Letters";
  // The shared names set apart from the records' names, which tells which of the two a region shows.
  std::vector<std::string> sharedNames;
  for (int32_t r = 0; r < game_.RegionCmns->Count(); ++r) {
    sharedNames.push_back(game_.RegionCmns->Get(r)->Name);
    game_.RegionCmns->Get(r)->Name += " (shared)";
  }
  TReplay replay(game_.Weather.get());
  TReplayItem item(&replay);
  item.TakeShot(1, *ard_, *game_.RegionCmns);
  city->Name = before;

  int32_t byStructure = 0, byRecord = 0, shared = 0;
  for (int32_t r = 0; r < item.Regions.Count(); ++r) {
    const TRpRegion& rp = *item.Regions.Get(r);
    const TRegionCmn& common = *game_.RegionCmns->Get(r);
    std::string expected;
    for (const TStructure* s : {common.Structures.GetCity(), common.Structures.GetFort(), common.Structures.GetDepot()}) {
      const std::string name = s == city ? std::string("A Town Renamed Past Fifteen Letters") : s ? s->Name : "";
      if (expected.empty() && !name.empty() && !(s->GetDef() && name == s->GetDef()->Name)) expected = name;
    }
    if (!expected.empty()) {
      ++byStructure;
    } else if (const TRegion* record = ard_->Regions ? ard_->Regions->Fetch(r, false) : nullptr) {
      expected = record->GetName();
      ++byRecord;
    } else {
      expected = common.Name;
      ++shared;
    }
    EXPECT_EQ(rp.ShownName, expected) << "region " << r;
  }
  for (int32_t r = 0; r < game_.RegionCmns->Count(); ++r) game_.RegionCmns->Get(r)->Name = sharedNames[static_cast<size_t>(r)];
  EXPECT_EQ(item.Regions.Get(renamed)->ShownName, "A Town Renamed Past Fifteen Letters");
  EXPECT_GT(byRecord, 0) << "the faction keeps records of the demo map's regions";
  ASSERT_GT(item.Groups.Count(), 0);
  for (const auto& rp : item.Groups.Items) {
    const TGroup* stack = nullptr;
    const TRegionCmn& common = *game_.RegionCmns->Get(rp->RegionUID);
    for (int32_t k = 0; k < common.Groups->Count(); ++k)
      if (common.Groups->Get(k)->UID == rp->GroupUID) stack = common.Groups->Get(k);
    ASSERT_NE(stack, nullptr) << rp->GroupUID;
    EXPECT_EQ(rp->Name, stack->GetName()) << rp->GroupUID;
    const TFaction* owner = stack->GetFaction();
    EXPECT_EQ(rp->SideText, std::to_string(owner ? owner->Side : 0)) << rp->GroupUID;
    EXPECT_EQ(rp->StrengthText, std::to_string(stack->GetAvgStrengthPct(false))) << rp->GroupUID;
  }
}

// A stack's side is written as std::to_string writes its owner's side, of one, two or three digits, or more, or below
// zero alike.
TEST_F(ReplayTest, AShotsStackSideTextIsItsOwnersSideInDecimal) {
  ASSERT_TRUE(loaded_);
  TFactions& factions = GameFactions();
  std::vector<int32_t> saved;
  for (int32_t f = 0; f < factions.Count(); ++f) saved.push_back(factions.GetFaction(f)->Side);
  for (const int32_t side : {0, 1, 9, 10, 42, 99, 100, 999, 1000, 123456, INT32_MAX, -1, -10, INT32_MIN}) {
    SCOPED_TRACE(side);
    for (int32_t f = 0; f < factions.Count(); ++f) factions.GetFaction(f)->Side = side;
    TReplay replay(game_.Weather.get());
    TReplayItem item(&replay);
    item.TakeShot(1, *ard_, *game_.RegionCmns);
    ASSERT_GT(item.Groups.Count(), 0);
    for (const auto& rp : item.Groups.Items) EXPECT_EQ(rp->SideText, std::to_string(side)) << rp->GroupUID;
  }
  for (int32_t f = 0; f < factions.Count(); ++f) factions.GetFaction(f)->Side = saved[static_cast<size_t>(f)];
}

// A day's shot works every stack's cohesion out through one scope of the maximum for all the stacks it shows, of
// whichever nation: each stack's recorded cohesion is the one the stack gives asked alone, with the elements' cohesion
// set apart from stack to stack and from element to element.
TEST_F(ReplayTest, AShotsStackCohesionIsEachStacksOwn) {
  ASSERT_TRUE(loaded_);
  struct Kept {
    TSubUnit* element;
    int32_t cohesion;
  };
  std::vector<Kept> kept;
  int32_t step = 0;
  for (int32_t r = 0; r < game_.RegionCmns->Count(); ++r) {
    const TRegionCmn* common = game_.RegionCmns->Get(r);
    if (!common || !common->Groups) continue;
    for (int32_t k = 0; k < common->Groups->Count(); ++k) {
      TGroup* stack = common->Groups->Get(k);
      for (int32_t u = 0; u < stack->Count(); ++u)
        for (int32_t e = 0; e < stack->GetUnit(u)->Count(); ++e) {
          TSubUnit* element = stack->GetUnit(u)->GetSubUnit(e);
          kept.push_back({element, element->GetCohesion()});
          element->SetCohesion(element->GetCohesion() * (10 + (step++ % 7)) / 16);
        }
    }
  }
  for (TFaction* viewer : {ard_, vol_}) {
    SCOPED_TRACE(viewer->GetFactionName());
    TReplay replay(game_.Weather.get());
    TReplayItem item(&replay);
    item.TakeShot(1, *viewer, *game_.RegionCmns);
    std::set<int32_t> cohesions, owners;
    for (const auto& rp : item.Groups.Items) {
      const TGroup* stack = nullptr;
      const TRegionCmn& common = *game_.RegionCmns->Get(rp->RegionUID);
      for (int32_t k = 0; k < common.Groups->Count(); ++k)
        if (common.Groups->Get(k)->UID == rp->GroupUID) stack = common.Groups->Get(k);
      ASSERT_NE(stack, nullptr) << rp->GroupUID;
      EXPECT_EQ(rp->CohesionPct, stack->GetAvgCohesionPct()) << rp->GroupUID;
      cohesions.insert(rp->CohesionPct);
      owners.insert(stack->FactionUID);
    }
    EXPECT_GT(cohesions.size(), 2u) << "the stacks shown differ in cohesion";
    EXPECT_GT(owners.size(), 1u) << "the shot shows stacks of more than one nation";
  }
  for (const Kept& k : kept) k.element->SetCohesion(k.cohesion);
}

// A recorded stack's size is its combat and support units together, each by its command cost, in fifths rounded:
// every stack every nation sees in a day's shot has the size the two counts of its own stack give.
TEST_F(ReplayTest, AShotsStackSizeCountsCombatAndSupportUnitsByCommandCost) {
  ASSERT_TRUE(loaded_);
  StartReplayRecording(game_, 0);
  TakeReplayDayShots(game_, 1);
  const auto fifths = [](int32_t count) { return std::to_string(static_cast<int64_t>(std::nearbyint(count / 5.0))); };
  int32_t checked = 0, withSupport = 0, weighted = 0;
  for (TFaction* faction : {ard_, vol_}) {
    ASSERT_NE(RecordedOf(faction), nullptr);
    const TReplayItem& item = *RecordedOf(faction)->Get(0);
    for (int32_t i = 0; i < item.Groups.Count(); ++i) {
      const TRpGroup& rp = *item.Groups.Get(i);
      const TRegionCmn* common = game_.RegionCmns->Get(rp.RegionUID);
      ASSERT_NE(common, nullptr);
      const TGroup* stack = nullptr;
      for (int32_t k = 0; k < common->Groups->Count(); ++k)
        if (common->Groups->Get(k)->UID == rp.GroupUID) stack = common->Groups->Get(k);
      ASSERT_NE(stack, nullptr) << rp.GroupUID;
      const int32_t combat = stack->CountCombatUnits(true);
      const int32_t support = stack->CountSupportUnits(true);
      EXPECT_EQ(rp.SizeText, fifths(combat + support)) << rp.GroupUID;
      ++checked;
      if (fifths(combat + support) != fifths(combat)) ++withSupport;
      if (fifths(combat + support) != fifths(stack->CountCombatUnits(false) + stack->CountSupportUnits(false)))
        ++weighted;
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(withSupport, 0) << "some stack's support units change its size";
  EXPECT_GT(weighted, 0) << "some stack's command costs change its size";
}

// A recorded stack shows the stack bitmap of its unit definition: of its first unit's when that unit is a formed
// command under a leader, of its leader's when leaders go on top of land stacks, else of its most numerous one.
// Every stack of a day's shot shows its own, however many stacks of the shot share a definition; and a definition
// whose bitmap writes a log line writes it for each stack that shows it.
TEST_F(ReplayTest, AShotsStacksShowTheBitmapsOfTheirOwnUnitDefinitions) {
  ASSERT_TRUE(loaded_);
  const auto definitionOf = [](const TGroup& stack) -> TUnitDef* {
    const TUnit* first = stack.Count() > 0 ? stack.GetUnit(0) : nullptr;
    const TUnit* leader = stack.GetLeaderUnit();
    if (first && first->GetCombiCount() > 0 && leader) return first->GetUnitDef();
    if (LeaderOnTop && stack.GetKind() == LandKind && leader) return leader->GetUnitDef();
    return UnitDefs->Get(stack.GetMostNumerousUnitDef(stack.GetKind()));
  };
  const auto stackOf = [&](const TRpGroup& rp) -> TGroup* {
    const TRegionCmn* common = game_.RegionCmns->Get(rp.RegionUID);
    for (int32_t k = 0; common && k < common->Groups->Count(); ++k)
      if (common->Groups->Get(k)->UID == rp.GroupUID) return common->Groups->Get(k);
    return nullptr;
  };
  TReplay replay(game_.Weather.get());
  TReplayItem item(&replay);
  item.TakeShot(1, *ard_, *game_.RegionCmns);
  std::map<TUnitDef*, int32_t> shown;
  std::set<std::string> bitmaps;
  for (int32_t i = 0; i < item.Groups.Count(); ++i) {
    const TRpGroup& rp = *item.Groups.Get(i);
    const TGroup* stack = stackOf(rp);
    ASSERT_NE(stack, nullptr) << rp.GroupUID;
    TUnitDef* def = definitionOf(*stack);
    ASSERT_NE(def, nullptr) << rp.GroupUID;
    EXPECT_EQ(rp.Bitmap, def->GetStackBitmap()) << rp.GroupUID;
    ++shown[def];
    bitmaps.insert(rp.Bitmap);
  }
  EXPECT_GT(bitmaps.size(), 1u) << "the stacks ARD sees show several bitmaps";
  TUnitDef* shared = nullptr;
  for (const auto& [def, count] : shown)
    if (count > 1) shared = def;
  ASSERT_NE(shared, nullptr) << "several stacks ARD sees show one definition";

  // Without models, the definition's bitmap reports them missing each time it is made.
  const TDoubleList models = shared->ModelTypes;
  shared->ModelTypes.Clear();
  const std::initializer_list<std::string_view> missing = {"TUnitDef.GetFirstModel", "has no models registered"};
  const int before = CountLogLinesWith(missing);
  const std::string alone = shared->GetStackBitmap();
  const int perBitmap = CountLogLinesWith(missing) - before;
  ASSERT_GT(perBitmap, 0);
  TReplayItem again(&replay);
  again.TakeShot(1, *ard_, *game_.RegionCmns);
  const int written = CountLogLinesWith(missing) - before - perBitmap;
  shared->ModelTypes = models;
  int32_t showing = 0;
  for (int32_t i = 0; i < again.Groups.Count(); ++i) {
    const TRpGroup& rp = *again.Groups.Get(i);
    if (const TGroup* stack = stackOf(rp); stack && definitionOf(*stack) == shared) {
      EXPECT_EQ(rp.Bitmap, alone) << rp.GroupUID;
      ++showing;
    }
  }
  EXPECT_EQ(showing, shown[shared]);
  EXPECT_GE(written, showing * perBitmap) << "each stack that shows the definition made its bitmap";
}

// A pass that asks whether a faction sees many stacks keeps the regions' records and standings in one memo: every
// stack of the demo game, asked by every nation in turn through one memo (which then drops the nation before), gets
// the plain question's answer, seen and unseen alike. While the region detection is answered by another source, the
// memo is left aside and that source answers.
TEST_F(ReplayTest, StackSightingsThroughAKeptMemoAnswerAsThePlainQuestion) {
  ASSERT_TRUE(loaded_);
  std::vector<TGroup*> stacks;
  for (int32_t r = 0; r < game_.RegionCmns->Count(); ++r)
    if (TRegionCmn* common = game_.RegionCmns->Get(r); common && common->Groups)
      for (int32_t k = 0; k < common->Groups->Count(); ++k) stacks.push_back(common->Groups->Get(k));
  ASSERT_FALSE(stacks.empty());
  TDetectionMemo memo;
  int32_t seen = 0;
  int32_t unseen = 0;
  for (int32_t round = 0; round < 2; ++round) {  // the second round finds every region kept
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* viewer = game_.Factions->GetFaction(f);
      for (TGroup* stack : stacks) {
        for (const int32_t weather : {-1, 0, 2}) {
          const bool plain = stack->IsSeenBy(viewer, weather);
          EXPECT_EQ(stack->IsSeenBy(viewer, weather, &memo), plain)
              << viewer->GetFactionName() << " " << stack->UID << " " << weather << " " << round;
          (plain ? seen : unseen) += 1;
        }
        EXPECT_EQ(StackSeenBy(*stack, viewer, memo), stack->IsSeenBy(viewer, -1))
            << viewer->GetFactionName() << " " << stack->UID;
      }
    }
  }
  EXPECT_GT(seen, 0);
  EXPECT_GT(unseen, 0) << "the demo game hides some stack from some nation";

  // Another source of the region detection: the memo is not asked.
  detection_links::TDetectionLinkOverrides overrides;
  overrides.RegionDetectionLevel = [](int32_t, TFaction*, int32_t) { return 1000; };
  detection_links::SetDetectionLinkOverrides(&overrides);
  for (int32_t f = 0; f < game_.Factions->Count(); ++f)
    for (TGroup* stack : stacks)
      EXPECT_TRUE(stack->IsSeenBy(game_.Factions->GetFaction(f), -1, &memo)) << stack->UID;
  detection_links::SetDetectionLinkOverrides(nullptr);
}

// The faction blocks of one nation's file share one memo of what that nation sees: each block, written with the
// file's memo, is the block written alone, for every nation as viewer and every faction's block. The blocks are
// written alone once before, so that the records of the viewer which looking into regions makes are there for both.
TEST_F(ReplayTest, FactionBlocksOfOneFileSharingTheViewersMemoAreTheBlocksWrittenAlone) {
  ASSERT_TRUE(loaded_);
  const auto blocks = [&](TFaction* viewer, TDetectionMemo* memo) {
    TFactionBlockContext context = TFactionBlockContext::FromGame();
    context.Hosting = viewer != nullptr;
    context.TurnFileFactionUID = viewer ? viewer->UID : -1;
    context.ViewerDetection = memo;
    std::vector<TextLines> texts;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      texts.emplace_back();
      TBlockWriter writer(texts.back());
      game_.Factions->GetFaction(f)->Serialize(writer, context);
    }
    return texts;
  };
  bool someHidden = false;
  for (int32_t v = 0; v < game_.Factions->Count(); ++v) {
    TFaction* viewer = game_.Factions->GetFaction(v);
    blocks(viewer, nullptr);
    const std::vector<TextLines> alone = blocks(viewer, nullptr);
    TDetectionMemo memo;
    const std::vector<TextLines> shared = blocks(viewer, &memo);
    EXPECT_EQ(memo.Faction, viewer) << "the file's memo was asked";
    ASSERT_EQ(shared.size(), alone.size());
    for (size_t f = 0; f < alone.size(); ++f) EXPECT_EQ(shared[f], alone[f]) << viewer->GetFactionName() << " " << f;
    const std::vector<TextLines> all = blocks(nullptr, nullptr);
    for (size_t f = 0; f < alone.size(); ++f) someHidden = someHidden || all[f].size() > alone[f].size();
  }
  EXPECT_TRUE(someHidden) << "some nation's file leaves out a stack it does not see";
}

// Every recorded faction keeps the battles of the day it saw, not only the
// first faction recorded; the battles are emptied once all have taken them.
TEST_F(ReplayTest, EveryRecordedFactionKeepsTheBattlesItSaw) {
  ASSERT_TRUE(loaded_);
  const int32_t r = FindRegion([&](int32_t region, TRegionCmn&) { return SeesRegion(ard_, region) && SeesRegion(vol_, region); });
  ASSERT_GE(r, 0) << "ARD and VOL both see some region of the demo map";
  StartReplayRecording(game_, 0);
  ASSERT_NE(RecordedOf(ard_), nullptr);
  ASSERT_NE(RecordedOf(vol_), nullptr);
  const std::vector<std::string> battles = {ReplayBattleText(r, 1), ReplayBattleText(r, 2)};
  game_.RegionCmns->Get(r)->Battles = {{ard_->UID, battles[0]}, {vol_->UID, battles[1]}};
  TakeReplayDayShots(game_, 1);
  for (TFaction* faction : {ard_, vol_}) {
    TReplay* replay = RecordedOf(faction);
    ASSERT_EQ(replay->Count(), 1);
    EXPECT_EQ(replay->Get(0)->BattleSummaries.BattleTexts, battles) << faction->GetFactionName();
  }
  EXPECT_TRUE(game_.RegionCmns->Get(r)->Battles.empty());
  // The next day starts without them.
  TakeReplayDayShots(game_, 2);
  EXPECT_TRUE(RecordedOf(vol_)->Get(1)->BattleSummaries.BattleTexts.empty());
}

// Each day's shot goes to its own faction's replay: a faction that leaves
// the recording takes no shot, and the others' views stay in their own files.
TEST_F(ReplayTest, EachDaysShotGoesToItsOwnFactionsReplay) {
  ASSERT_TRUE(loaded_);
  StartReplayRecording(game_, 0);
  ASSERT_NE(RecordedOf(ard_), nullptr);
  ASSERT_NE(RecordedOf(vol_), nullptr);
  ASSERT_LT(RecordedReplays().front()->FactionUID == ard_->UID ? 0 : 1, 1) << "ARD is recorded first";
  // The nations see different parts of the map: what a shot hides tells whose view it is.
  std::vector<bool> volHides, ardHides;
  for (int32_t r = 0; r < game_.RegionCmns->Count(); ++r) {
    volHides.push_back(!SeesRegion(vol_, r));
    ardHides.push_back(!SeesRegion(ard_, r));
  }
  ASSERT_NE(volHides, ardHides) << "ARD and VOL see different parts of the demo map";
  ard_->AILevel = 1;  // handed to the computer opponent during the turn
  TakeReplayDayShots(game_, 1);
  EXPECT_EQ(RecordedOf(ard_)->Count(), 0);
  ASSERT_EQ(RecordedOf(vol_)->Count(), 1);
  const TReplayItem& item = *RecordedOf(vol_)->Get(0);
  std::vector<bool> recorded;
  for (int32_t r = 0; r < item.Regions.Count(); ++r) recorded.push_back(item.Regions.Get(r)->Hidden);
  EXPECT_EQ(recorded, volHides);
  EXPECT_NE(recorded, ardHides);
  ard_->AILevel = 0;
}

// A recorded faction is in the game and played by a person; without the
// computer opponent, the player's own or one whose orders file is there.
TEST_F(ReplayTest, TheRecordingFilterTakesPersonsPlayers) {
  ASSERT_TRUE(loaded_);
  struct Case {
    const char* name;
    int32_t aiLevel;
    bool aiActivated, player, ordersFile, recorded;
  };
  const Case cases[] = {
      {"a person's faction", 0, true, false, false, true},
      {"a computer-played faction", 1, true, true, true, false},
      {"without the opponent, the player", 0, false, true, false, true},
      {"without the opponent, orders sent", 0, false, false, true, true},
      {"without the opponent, nothing sent", 0, false, false, false, false},
  };
  const std::string orders = OrderFileName(game_.GameFile, vol_->GetFactionFileID());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vol_->AILevel = c.aiLevel;
    AIActivated = c.aiActivated;
    game_.PlayerFaction = c.player ? vol_ : ard_;
    if (c.ordersFile) Temp.Write(orders, "x"); else platform::DeleteFileAt(Temp.Root + orders);
    EXPECT_EQ(IsReplayRecorded(game_, *vol_), c.recorded);
  }
  vol_->AILevel = 0;
  AIActivated = true;
  EXPECT_EQ(ReplayFileName(game_, *vol_), Temp.Root + "Replay_" + vol_->GetFactionFileID() + ".rpl");
}

// ---- Damaged files ----

// A small real replay: the demo's base shot and two days of ARD.
class ReplayDamageTest : public ReplayTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    StartReplayRecording(game_, 1);
    TakeReplayDayShots(game_, 1);
    TakeReplayDayShots(game_, 2);
    TReplay* replay = RecordedOf(ard_);
    ASSERT_NE(replay, nullptr);
    replay->Infos->ScenarioName = "Demo";
    good_ = replay->SaveToBytes();
    ResetRecordedReplays();
  }
  // Offsets in the file: the scenario name is 4 bytes long.
  static constexpr size_t ScenarioLengthAt = 20;
  static constexpr size_t DayCountAt = 24 + 4 + 12 + 40 + 40;
  static constexpr size_t BaseDayAt = DayCountAt + 4;
  static constexpr size_t BaseRegionCountAt = BaseDayAt + 4 + 80;
  static constexpr size_t FirstStructuresLengthAt = BaseRegionCountAt + 4 + 12;
  std::string good_;
};

// Every count and length read is bounded by what the file holds: a damaged
// file fails to load with an error line, never a crash nor a critical exit.
TEST_F(ReplayDamageTest, DamagedFilesFailWithAnErrorLine) {
  ASSERT_EQ(ReplayGet32(good_, DayCountAt), 2);
  ASSERT_EQ(ReplayGet32(good_, BaseDayAt), -1);
  ASSERT_EQ(ReplayGet32(good_, BaseRegionCountAt), game_.RegionCmns->Count());
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* line;
  };
  const Case cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }, "Incorrect replay file"},
      {"wrong magic", [](std::string& b) { b[1] = 'X'; }, "Incorrect replay file"},
      {"version 1", [](std::string& b) { ReplayPut32(b, 4, 1); }, "Incorrect replay file version"},
      {"version 3", [](std::string& b) { ReplayPut32(b, 4, 3); }, "Incorrect replay file version"},
      {"cut inside the header", [](std::string& b) { b.resize(ScenarioLengthAt + 2); }, "Exception caught"},
      {"cut inside the day count", [](std::string& b) { b.resize(DayCountAt + 3); }, "Exception caught"},
      {"cut inside the base region count", [](std::string& b) { b.resize(BaseRegionCountAt + 2); }, "Exception caught"},
      {"cut one byte short", [](std::string& b) { b.pop_back(); }, "Exception caught"},
      {"scenario name longer than the file", [](std::string& b) { ReplayPut32(b, ScenarioLengthAt, 0x7FFFFFFF); },
       "Exception caught"},
      {"scenario name one byte past the end",
       [](std::string& b) { ReplayPut32(b, ScenarioLengthAt, static_cast<int32_t>(b.size() - ScenarioLengthAt - 4 + 1)); },
       "Exception caught"},
      {"negative scenario length", [](std::string& b) { ReplayPut32(b, ScenarioLengthAt, -1); }, "Exception caught"},
      {"structures text of huge length", [](std::string& b) { ReplayPut32(b, FirstStructuresLengthAt, 0x40000000); },
       "Exception caught"},
      {"negative day count", [](std::string& b) { ReplayPut32(b, DayCountAt, -1); }, "Exception caught"},
      {"smallest day count", [](std::string& b) { ReplayPut32(b, DayCountAt, INT32_MIN); }, "Exception caught"},
      {"huge day count", [](std::string& b) { ReplayPut32(b, DayCountAt, 0x7FFFFFFF); }, "Exception caught"},
      {"one day more than written", [](std::string& b) { ReplayPut32(b, DayCountAt, 3); }, "Exception caught"},
      {"negative region count", [](std::string& b) { ReplayPut32(b, BaseRegionCountAt, -5); }, "Exception caught"},
      {"huge region count", [](std::string& b) { ReplayPut32(b, BaseRegionCountAt, 0x10000000); }, "Exception caught"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good_;
    c.damage(bytes);
    Temp.Write("Replay_ARD.rpl", bytes);
    ResetLogger();
    TReplay replay(nullptr);
    EXPECT_FALSE(replay.Load(Temp.Root + "Replay_ARD.rpl"));
    EXPECT_EQ(CountLogLines(c.line), 1);
    EXPECT_EQ(Services.Termination.Requests, 0);
  }
  // The good file itself loads.
  Temp.Write("Replay_ARD.rpl", good_);
  TReplay replay(nullptr);
  EXPECT_TRUE(replay.Load(Temp.Root + "Replay_ARD.rpl"));
  EXPECT_EQ(replay.Count(), 2);
}

// A wrong version leaves the header invalid: the header read succeeds, so
// that the picker can leave the file out, while a load fails.
TEST_F(ReplayDamageTest, AWrongVersionLeavesTheHeaderInvalid) {
  std::string bytes = good_;
  ReplayPut32(bytes, 4, 1);
  Temp.Write("Replay_ARD.rpl", bytes);
  TReplay header(nullptr);
  EXPECT_TRUE(header.LoadInfos(Temp.Root + "Replay_ARD.rpl"));
  EXPECT_FALSE(header.Infos->Valid);
  TReplay good(nullptr);
  Temp.Write("Replay_ARD.rpl", good_);
  EXPECT_TRUE(good.LoadInfos(Temp.Root + "Replay_ARD.rpl"));
  EXPECT_TRUE(good.Infos->Valid);
  EXPECT_EQ(good.Infos->ScenarioName, "Demo");
}

// A damaged archive fails the same way, and leaves no ".tmp" file.
TEST_F(ReplayDamageTest, ADamagedArchiveFailsAndLeavesNothing) {
  TReplay replay(nullptr);
  ASSERT_TRUE(replay.LoadFromBytes(good_, "good"));
  UseZip = true;
  ASSERT_TRUE(replay.Save(Temp.Root + "Replay_ARD.rpl"));
  UseZip = false;
  std::string archive = Temp.Read("Replay_ARD.rpl");
  archive.resize(archive.size() / 2);
  Temp.Write("Replay_ARD.rpl", archive);
  ResetLogger();
  TReplay damaged(nullptr);
  EXPECT_FALSE(damaged.Load(Temp.Root + "Replay_ARD.rpl"));
  EXPECT_EQ(CountLogLines("TReplay.Load"), 1);
  EXPECT_EQ(Services.Termination.Requests, 0);
  EXPECT_EQ(platform::ListFolder(Temp.Root, "*"), std::vector<std::string>{"Replay_ARD.rpl"});
}

}  // namespace
}  // namespace tolk::testing
