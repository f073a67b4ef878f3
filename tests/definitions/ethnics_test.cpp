// Tests of the ethnic group and religion tables: keys, defaults, their own log texts, lookups and the demo mod.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/colours.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/ethnics.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Runs the same tests over the ethnic group and religion tables, which share a record type but
// differ in folder, extension and log texts. Each Twin row holds those differences; a test calls
// Fresh to point the folder global at a temporary folder, Write to fill it, then Load to build the
// table. The table constructors read the folder globals, so that order matters, and the fixture
// saves and restores both globals. The constant is the UID given to a record whose number cannot
// be read.
constexpr int32_t EthnicsNoInteger = -2147483647 - 1;

// What tells the twin tables apart, so that each case runs on both.
struct Twin {
  const char* name;
  // Points at the global itself, so that Fresh can redirect it. Load also compares this address to
  // tell which table to build.
  std::string* folderGlobal;
  const char* folder;
  const char* extension;
  const char* countPhrases;  // "<n> <loaded> <files>" with n = 2 loaded and 3 listed
  const char* numberingLine;
  const char* caption;
  // The lookup's line goes on with the index asked for and the highest position, as in "... 5 1"
  // for index 5 in a table of two.
  const char* outOfRange;
};

const Twin Twins[] = {
    {"ethnics", &EthnicsFolder, "Ethnics", "eth", "2  Ethnics loaded, from  3  Ethnics files.",
     "TEthnics.LoadFromFile", "Ethnics Definitions", "Ethnics Index out of range (Index/MaxIndex):"},
    {"religions", &ReligionsFolder, "Religions", "rel", "2  Religions loaded, from  3  Religions files.",
     "TReligions.LoadFromFile", "Religions Definitions", "Religion Index out of range (Index/MaxIndex):"},
};

// One table of either kind, seen through what both offer.
struct Loaded {
  // Owns the table. Its Get, called through the base list, goes by position, whereas the get
  // function below goes by UID.
  std::unique_ptr<TUIDObjectList> table;
  std::string caption;
  // Holds a plain pointer to the table, so it must not be called after the table is gone.
  std::function<TPopulationGroupDef*(int32_t)> get;
};

// Builds the table of the twin's kind, which loads its files in the constructor. Files and folder
// global must therefore be ready before the call.
Loaded Load(const Twin& twin) {
  Loaded loaded;
  if (twin.folderGlobal == &EthnicsFolder) {
    auto table = std::make_unique<TEthnics>();
    loaded.caption = table->Caption;
    // Taken before the unique_ptr is moved. The move hands over ownership but leaves the table at
    // the same address, so the pointer in the lambda stays valid.
    TEthnics* raw = table.get();
    // The return type is spelled out to turn the table's own record type into the shared base, so
    // both twins fit one function type.
    loaded.get = [raw](int32_t i) -> TPopulationGroupDef* { return raw->Get(i); };
    loaded.table = std::move(table);
  } else {
    auto table = std::make_unique<TReligions>();
    loaded.caption = table->Caption;
    TReligions* raw = table.get();
    loaded.get = [raw](int32_t i) -> TPopulationGroupDef* { return raw->Get(i); };
    loaded.table = std::move(table);
  }
  return loaded;
}

class PopulationGroupsTest : public ::testing::Test {
 protected:
  // The folder globals are copied before a test can change them, and the destructor puts them back
  // even when an ASSERT ends the test early.
  PopulationGroupsTest() : savedEthnics_(EthnicsFolder), savedReligions_(ReligionsFolder) { TFileParser::Reset(); }
  ~PopulationGroupsTest() override {
    EthnicsFolder = savedEthnics_;
    ReligionsFolder = savedReligions_;
    TFileParser::Reset();
  }
  // A fresh folder for the twin, pointed at by its folder global.
  void Fresh(const Twin& twin, testing::TempFolder& temp) {
    // Clears earlier log lines, so that the counts after a load belong to the current twin alone.
    ResetLogger();
    TFileParser::Reset();
    *twin.folderGlobal = temp.Root + twin.folder;
  }
  // Takes the file name without its extension: "Sub/full" becomes Ethnics/Sub/full.eth or
  // Religions/Sub/full.rel.
  void Write(const Twin& twin, testing::TempFolder& temp, const std::string& file, const std::string& text) {
    temp.Write(std::string(twin.folder) + "/" + file + "." + twin.extension, text);
  }

  testing::ServiceScope Services;

 private:
  std::string savedEthnics_, savedReligions_;
};

TEST_F(PopulationGroupsTest, ReadsEveryKey) {
  for (const Twin& twin : Twins) {
    SCOPED_TRACE(twin.name);
    testing::TempFolder temp;
    Fresh(twin, temp);
    Write(twin, temp, "Sub/full",
          "UID = 0\r\nName = Hill folk\r\nText = They live in the hills.\r\nColor = 10|20|30|40\r\n"
          "ImageSmall = hill_s.png\r\nImageMedium = hill_m.png\r\nAttributes = *Rural*\r\n");
    Loaded loaded = Load(twin);
    const TPopulationGroupDef* def = loaded.get(0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Name, "Hill folk");
    // The Text key goes into Description, and the record's Text field stays empty, as the next
    // check shows.
    EXPECT_EQ(def->Description, "They live in the hills.");
    EXPECT_EQ(def->Text, "");
    // The four parts of the key are packed in the order in which they are written.
    EXPECT_EQ(def->Color, PackColor(10, 20, 30, 40));
    EXPECT_EQ(def->ImageSmall, "hill_s.png");
    EXPECT_EQ(def->ImageMedium, "hill_m.png");
    EXPECT_EQ(def->Attributes, "*Rural*");
    EXPECT_EQ(loaded.caption, twin.caption);
    EXPECT_EQ(CountLogLines("[Error"), 0);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
  }
}

TEST_F(PopulationGroupsTest, NameAndTextOnlyLeaveTheRestEmpty) {
  for (const Twin& twin : Twins) {
    SCOPED_TRACE(twin.name);
    testing::TempFolder temp;
    Fresh(twin, temp);
    Write(twin, temp, "plain", "UID = 0\r\nName = Plainsfolk\r\nText = Farmers.\r\n");
    Loaded loaded = Load(twin);
    const TPopulationGroupDef* def = loaded.get(0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Description, "Farmers.");
    EXPECT_EQ(def->Color, 0u);  // a fully transparent black
    EXPECT_EQ(def->ImageSmall, "");
    EXPECT_EQ(def->ImageMedium, "");
    EXPECT_EQ(def->Attributes, "");
  }
}

TEST_F(PopulationGroupsTest, CountLineAndLookups) {
  for (const Twin& twin : Twins) {
    SCOPED_TRACE(twin.name);
    testing::TempFolder temp;
    Fresh(twin, temp);
    Write(twin, temp, "a", "UID = 1\r\nName = B\r\n");
    Write(twin, temp, "b", "UID = 0\r\nName = A\r\n");
    // Repeats the UID of the first file and so is dropped, which makes 2 loaded from 3 listed.
    Write(twin, temp, "c", "UID = 1\r\nName = Duplicate\r\n");
    Loaded loaded = Load(twin);
    EXPECT_EQ(CountLogLines(twin.countPhrases), 1);
    ASSERT_EQ(loaded.table->Count(), 2);
    // File b.* holds UID 0 but is listed second, so finding A here and B at 1 shows that the
    // records were sorted.
    EXPECT_EQ(loaded.get(0)->Name, "A");
    EXPECT_EQ(loaded.get(1)->Name, "B");
    // Outside the table: nothing, with the table's own line.
    ResetLogger();
    EXPECT_EQ(loaded.get(5), nullptr);
    EXPECT_EQ(loaded.get(-1), nullptr);
    // The highest position is the count less one, here 1.
    EXPECT_EQ(CountLogLines(std::string(twin.outOfRange) + " 5 1"), 1);
    EXPECT_EQ(CountLogLines(std::string(twin.outOfRange) + " -1 1"), 1);
    EXPECT_EQ(CountLogLines("[Error"), 2);
  }
}

TEST_F(PopulationGroupsTest, NumberingMessages) {
  struct Case {
    const Twin& twin;
    const char* message;
  } cases[] = {
      {Twins[0], "Index: 0 Ethnics definitions structure has some discrepancies, make sure that 1 - the UID are "
                 "numbered in sequence, 2 - Start from zero"},
      // The religion table's message names no table.
      {Twins[1], "Index: 0 Definitions structure has some discrepancies, make sure that 1 - the UID are "
                 "numbered in sequence, 2 - Start from zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twin.name);
    testing::TempFolder temp;
    Fresh(c.twin, temp);
    for (int uid = 0; uid < 3; ++uid)
      Write(c.twin, temp, "r" + std::to_string(uid), "UID = " + std::to_string(uid) + "\r\nName = R\r\n");
    // Cannot be read as a number, but the record is kept, which makes four records from the four
    // files.
    Write(c.twin, temp, "x", "UID = x\r\nName = Unnumbered\r\n");
    Loaded loaded = Load(c.twin);
    ASSERT_EQ(loaded.table->Count(), 4);
    // The record kept with the lowest integer sorts first and fails the check at position 0.
    EXPECT_EQ(loaded.table->Get(0)->UID, EthnicsNoInteger);
    EXPECT_EQ(loaded.table->Get(0)->Name, "Unnumbered");
    EXPECT_EQ(CountLogLines(c.message), 1);
    // The bad record shifts the others by one place, so every later position is off as well. One
    // critical line shows that the check stops at the first mismatch.
    EXPECT_EQ(CountLogLines("[Critical"), 1);
    EXPECT_EQ(CountLogLines("Incorrect Value for database object in file"), 1);
    // The numbered records are still found by their UID.
    ASSERT_NE(loaded.get(2), nullptr);
    // Position 2 holds UID 1 here, so a lookup by position alone would return the wrong record.
    EXPECT_EQ(loaded.get(2)->UID, 2);
  }
}

TEST_F(PopulationGroupsTest, EmptyFolder) {
  testing::TempFolder temp;
  Fresh(Twins[0], temp);
  // Both folders are prepared before either table loads. A Fresh between the loads would reset the
  // log and lose the first count line.
  Fresh(Twins[1], temp);
  TEthnics ethnics;
  TReligions religions;
  EXPECT_EQ(ethnics.Count(), 0);
  EXPECT_EQ(religions.Count(), 0);
  EXPECT_EQ(CountLogLines("0  Ethnics loaded, from  0  Ethnics files."), 1);
  EXPECT_EQ(CountLogLines("0  Religions loaded, from  0  Religions files."), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(PopulationGroupsTest, DemoMod) {
  const std::string gameData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\";
  // Set directly, without Fresh, because the files already exist; the destructor restores the
  // paths.
  EthnicsFolder = gameData + "Ethnics";
  ReligionsFolder = gameData + "Religions";
  TEthnics ethnics;
  TReligions religions;
  EXPECT_EQ(CountLogLines("3  Ethnics loaded, from  3  Ethnics files."), 1);
  EXPECT_EQ(CountLogLines("2  Religions loaded, from  2  Religions files."), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  const char* ethnicNames[] = {"Ardenian", "Volsk", "Marisc"};
  // The names are listed in UID order, so the loop index serves as both UID and array position.
  for (int32_t uid = 0; uid < 3; ++uid) {
    const TEthnic* ethnic = ethnics.Get(uid);
    ASSERT_NE(ethnic, nullptr);
    EXPECT_EQ(ethnic->Name, ethnicNames[uid]);
    // The top byte of the packed colour is its opacity; 255 is fully opaque, while a record
    // without a Color key would give 0.
    EXPECT_EQ(ethnic->Color >> 24, 255u) << "opaque, to colour the map";
  }
  const char* religionNames[] = {"Church of the Dawn", "Old Faith"};
  for (int32_t uid = 0; uid < 2; ++uid) {
    const TReligion* religion = religions.Get(uid);
    ASSERT_NE(religion, nullptr);
    EXPECT_EQ(religion->Name, religionNames[uid]);
    EXPECT_EQ(religion->Color >> 24, 255u);
  }
  EXPECT_NE(ethnics.Get(0)->Color, ethnics.Get(1)->Color);
}

}  // namespace
}  // namespace tolk
