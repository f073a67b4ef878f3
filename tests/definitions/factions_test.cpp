// Tests of the faction definitions: keys and their fallbacks, GHQ entries, images, look-ups and the demo factions.
#include <gtest/gtest.h>

#include <string>

#include "core/colours.h"
#include "core/file_parser.h"
#include "core/geometry.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/factions.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// The keys every loadable faction file carries.
std::string Required(int uid) {
  // Holds the integers that have no silent default: a file lacking one of them logs an error.
  // Tests start from this text and append their own lines, so that a check for zero errors speaks
  // only of those lines.
  return "UID = " + std::to_string(uid) + "\r\nKind = 0\r\nGroupNumbering = 1\r\nUnitNumbering = 1\r\n";
}

// Gives each test its own folder and clears parser aliases and settings around it. Most tests load
// through a constructor that takes the folder, so the global FactionsFolder matters only where
// CreateFactionDefs is called.
class FactionDefsTest : public ::testing::Test {
 protected:
  FactionDefsTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
  }
  // Tests here change Language and inoFactionAutocalcImgName without putting them back, which is
  // why the settings are reset again. ResetFactionDefs drops the program-wide table even when a
  // failed assertion left its test early.
  ~FactionDefsTest() override {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    ResetFactionDefs();
  }

  // Unlike the UID, the file name has no part in the look-ups. It is given with its extension.
  void Faction(const std::string& file, const std::string& text) { Temp.Write("Factions/" + file, text); }
  TFactionDefs Load() { return TFactionDefs(Temp.Root + "Factions"); }
  // One file with the required keys and the lines given; its definition.
  std::unique_ptr<TFactionDefs> LoadOne(const std::string& lines) {
    // The definition always has UID 0, so callers fetch it with Get(0). The table is returned by
    // pointer and must be kept alive for as long as that definition is used.
    Faction("One.fac", Required(0) + lines);
    return std::make_unique<TFactionDefs>(Temp.Root + "Factions");
  }

  // Declared before Temp, so it is built first and outlives the folder.
  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

TEST_F(FactionDefsTest, AbsentKeysTakeTheirDefaultsAndFallbacks) {
  // Only four optional keys are written. Each other value checked below is therefore a default or
  // was copied from one of these four.
  auto table = LoadOne("FactionTag = ARD\r\nForceName = Corps\r\nFleetName = Squadron\r\n"
                       "FactionPickFlag = Pick.png\r\n");
  const TFactionDef& def = *table->Get(0);
  // Tags fall back to the faction tag; the native tag has no fallback.
  EXPECT_EQ(def.FactionFileID, "ARD");
  EXPECT_EQ(def.DisplayTag, "ARD");
  EXPECT_EQ(def.CoopTag, "ARD");
  // Left empty although FactionTag is set, so code that needs a native tag has to cope with an
  // empty one.
  EXPECT_EQ(def.NativeTag, "");
  // Force names fall back to the force's name, rank 1 colonial through the detachment.
  for (const std::string* name : {&def.DetachName, &def.HQStackName, &def.ColoName, &def.Leader3ColoForce,
                                  &def.Leader2ColoForce, &def.Leader1ColoForce, &def.LeaderForce,
                                  &def.Leader3Force, &def.Leader2Force, &def.Leader1Force})
    EXPECT_EQ(*name, "Corps");
  EXPECT_EQ(def.LeaderFleetName, "Squadron");
  EXPECT_EQ(def.FactionPickFlagHL, "Pick.png");
  for (const std::string* image : {&def.BackgroundBmp, &def.MiniFlagImg, &def.CSFlagImg, &def.RightFlagImg,
                                   &def.LeftFlagImg, &def.InspectorBmp, &def.ArmyBullet, &def.FleetBullet,
                                   &def.LedgerImage, &def.LedgerSigImg, &def.LedgerSigImgSmall,
                                   &def.LedgerFinancialsImg, &def.LedgerDraftsImg, &def.LedgerPoliticsImg,
                                   &def.EventBackImg})
    EXPECT_EQ(*image, "NothingBitmap.bmp");
  EXPECT_EQ(def.Cursor, "cursor_32.png");
  EXPECT_EQ(def.CapitalSymbol, "Star1.png");
  // The two flags default differently: a file that says nothing describes a major faction whose
  // leader name is not shown in the HQ flag LdrNameInHQ.
  EXPECT_TRUE(def.IsMajor);
  EXPECT_FALSE(def.LdrNameInHQ);
  EXPECT_EQ(def.RecoverRate, 100);
  EXPECT_EQ(def.MaxCapitalNb, 1);
  EXPECT_EQ(def.ForeignEntryKind, 0);
  EXPECT_EQ(def.NationResilience, 1);
  EXPECT_EQ(def.WarWeariness, 0);
  EXPECT_EQ(def.AreaUIFilter, 0);
  // The default is -1 because 0 is a real value: the demo faction with UID 0 has StateEthnic 0.
  EXPECT_EQ(def.StateEthnic, -1);
  EXPECT_EQ(def.CSFlagNb, 0);
  EXPECT_EQ(def.HQStackBadNb, 0);
  EXPECT_EQ(def.Color, 0u);
  EXPECT_EQ(def.SecondaryColor, 0u);
  EXPECT_EQ(def.GHQEntries.Count(), 0);
  // The list object exists even without a BlockadeCoo key, so callers get an empty list and not a
  // null pointer.
  EXPECT_EQ(def.BlockadeCoos->Count(), 0);
  // Falling back is not a fault: none of the absent optional keys is logged as an error.
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(FactionDefsTest, EmptyValuesAndOwnValues) {
  auto table = LoadOne(
      "FactionTag = VOL\r\nDisplayTag =\r\nFactionFileID =\r\nCoopTag = \r\nCapitalSymbol =\r\n"
      "ForceName = Corps\r\nDetachName = Column\r\nLeaderForce = Army\r\nLeader2Force = Wing\r\n"
      "MiniFlagImg =\r\n");
  const TFactionDef& def = *table->Get(0);
  // Written empty, the three tags and the capital symbol still take their fallbacks.
  EXPECT_EQ(def.DisplayTag, "VOL");
  EXPECT_EQ(def.FactionFileID, "VOL");
  EXPECT_EQ(def.CoopTag, "VOL");
  EXPECT_EQ(def.CapitalSymbol, "Star1.png");
  // An image written empty stays empty.
  EXPECT_EQ(def.MiniFlagImg, "");
  // The fallbacks form a chain. Rank 1 colonial takes DetachName, here "Column", while rank 2
  // colonial skips it and takes ForceName. Leader3Force takes LeaderForce, "Army", and
  // Leader2Force keeps its own "Wing".
  EXPECT_EQ(def.Leader1ColoForce, "Column");
  EXPECT_EQ(def.Leader2ColoForce, "Corps");
  EXPECT_EQ(def.Leader3Force, "Army");
  EXPECT_EQ(def.Leader2Force, "Wing");
}

TEST_F(FactionDefsTest, EveryKeyReachesItsField) {
  // Gives the keys values that differ from their defaults, so a key that is not read shows up as a
  // wrong field. The key "Secondary Color" contains a blank, and the two slashes in Text belong to
  // the value.
  auto table = LoadOne(
      "Name = Kingdom of Ardenia\r\nShortName = Ardenia\r\nAdjectiveM = Ardenian\r\nAdjectiveF = Ardenienne\r\n"
      "Text = A kingdom // not a comment\r\nPopName = Ardenians\r\nFactionTag = ARD\r\nFactionFileID = ARX\r\n"
      "DisplayTag = ARD2\r\nCoopTag = ALL\r\nNativeTag = NAT\r\nColor = 40|90|200|255\r\n"
      "Secondary Color = 1|2|3|4\r\nMinimapColor = 255|128|0|300\r\nCursor = hand.png\r\nCSFlagNb = 7\r\n"
      "HQStackBadge = Badge.png\r\nHQStackBadNb = 3\r\nLdrNameInHQ = 1\r\nBlockadeCoo = 1|2|3|4|5|6|\r\n"
      "RecoverRate = 80\r\nMaxCapitalNb = 2\r\nForeignEntryKind = 1\r\nNationResilience = 3\r\n"
      "WarWeariness = 4\r\nCapitalSymbol = Crown.png\r\nIsMajor = 0\r\nAreaUIFilter = 5\r\nInterfElt1 = A.png\r\n"
      "InterfElt2 = B.png\r\nInterfElt3 = C.png\r\nStateEthnic = 2\r\nArmyBullet = Army.png\r\n"
      "FleetBullet = Fleet.png\r\nLargeCombiName = Corps\r\nMedCombiName = Division\r\nSmallCombiName = Brigade\r\n"
      "LeaderRank1 = Colonel\r\nLeaderRank2 = General\r\nLeaderRank3 = Marshal\r\n");
  const TFactionDef& def = *table->Get(0);
  EXPECT_EQ(def.Name, "Kingdom of Ardenia");
  EXPECT_EQ(def.ShortName, "Ardenia");
  EXPECT_EQ(def.AdjectiveF, "Ardenienne");
  EXPECT_EQ(def.Text, "A kingdom // not a comment");
  EXPECT_EQ(def.FactionFileID, "ARX");
  EXPECT_EQ(def.DisplayTag, "ARD2");
  EXPECT_EQ(def.CoopTag, "ALL");
  EXPECT_EQ(def.NativeTag, "NAT");
  EXPECT_EQ(def.Color, PackColor(40, 90, 200, 255));
  EXPECT_EQ(def.SecondaryColor, PackColor(1, 2, 3, 4));
  // A channel above 255 wraps around and is not clamped: 300 - 256 = 44.
  EXPECT_EQ(def.MinimapColor, PackColor(255, 128, 0, 44));
  EXPECT_EQ(def.Cursor, "hand.png");
  EXPECT_EQ(def.CSFlagNb, 7);
  EXPECT_EQ(def.HQStackBadNb, 3);
  EXPECT_TRUE(def.LdrNameInHQ);
  // Coordinates are read in threes, so 1|2|3|4|5|6| gives two of them, and the trailing separator
  // adds none. The second is 4, 5, 6, hence Z is 6.
  ASSERT_EQ(def.BlockadeCoos->Count(), 2);
  EXPECT_EQ(def.BlockadeCoos->Get(1).Z, 6);
  EXPECT_EQ(def.RecoverRate, 80);
  EXPECT_EQ(def.MaxCapitalNb, 2);
  EXPECT_EQ(def.ForeignEntryKind, 1);
  EXPECT_EQ(def.NationResilience, 3);
  EXPECT_EQ(def.WarWeariness, 4);
  EXPECT_EQ(def.CapitalSymbol, "Crown.png");
  EXPECT_FALSE(def.IsMajor);
  EXPECT_EQ(def.AreaUIFilter, 5);
  EXPECT_EQ(def.InterfElt3, "C.png");
  EXPECT_EQ(def.StateEthnic, 2);
  EXPECT_EQ(def.ArmyBullet, "Army.png");
  EXPECT_EQ(def.FleetBullet, "Fleet.png");
  EXPECT_EQ(def.LargeCombiName, "Corps");
  EXPECT_EQ(def.LeaderRank3, "Marshal");
}

TEST_F(FactionDefsTest, RequiredIntegersAreLoggedAndReadZero) {
  // Each case spoils exactly one required integer and leaves the other two valid. Absent and
  // non-numeric text are covered under the same kind of message: Kind and UnitNumbering are
  // missing, GroupNumbering is "two".
  struct Case {
    const char* lines;
    const char* message;
    int32_t kind, group, unit;
  } cases[] = {
      {"GroupNumbering = 2\r\nUnitNumbering = 3\r\n", "FactionDef kind is not a numeric in file", 0, 2, 3},
      {"Kind = 1\r\nGroupNumbering = two\r\nUnitNumbering = 3\r\n", "Group numbering is not a numeric in file",
       1, 0, 3},
      {"Kind = 1\r\nGroupNumbering = 2\r\n", "Unit numbering is not a numeric in file", 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new folder for each case keeps the earlier files away, as they all claim UID 0. Clearing
    // the log lets the counts below apply to this case alone.
    testing::TempFolder fresh;
    ResetLogger();
    fresh.Write("Factions/Bad.fac", std::string("UID = 0\r\n") + c.lines);
    TFactionDefs table(fresh.Root + "Factions");
    // The error does not reject the file. The definition is loaded with 0 in the spoiled field and
    // the other two values intact.
    ASSERT_EQ(table.Count(), 1);
    const TFactionDef& def = *table.Get(0);
    EXPECT_EQ(CountLogLines(std::string(c.message) + " " + fresh.Root + "Factions\\Bad.fac"), 1);
    EXPECT_EQ(CountLogLines("[Error"), 1);
    EXPECT_EQ(def.Kind, c.kind);
    EXPECT_EQ(def.GroupNumbering, c.group);
    EXPECT_EQ(def.UnitNumbering, c.unit);
  }
}

// Numbers are accepted whole or not at all: "1x", "2.5" and "3b" are not cut to 1, 2 and 3. The
// field takes the same default as when the key is absent, so RecoverRate = 1x gives 100.
TEST_F(FactionDefsTest, TyposInNumbersAreLoggedAndReadAsAbsent) {
  struct Case {
    const char* key;
    const char* text;
    // A pointer to member lets one loop check a different field in each case. The type limits the
    // table to int32_t fields of TFactionDef.
    int32_t TFactionDef::*field;
    int32_t expected;
  } cases[] = {
      {"RecoverRate", "1x", &TFactionDef::RecoverRate, 100},
      {"MaxCapitalNb", "one", &TFactionDef::MaxCapitalNb, 1},
      {"NationResilience", "2.5", &TFactionDef::NationResilience, 1},
      {"StateEthnic", "Ardenian", &TFactionDef::StateEthnic, -1},
      {"CSFlagNb", "x", &TFactionDef::CSFlagNb, 0},
      {"HQStackBadNb", "3b", &TFactionDef::HQStackBadNb, 0},
      {"WarWeariness", "-", &TFactionDef::WarWeariness, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    testing::TempFolder fresh;
    ResetLogger();
    fresh.Write("Factions/Typo.fac", Required(0) + c.key + " = " + c.text + "\r\n");
    TFactionDefs table(fresh.Root + "Factions");
    // The dot binds tighter than ->*, so this reads the member that c.field points to in the
    // loaded definition.
    EXPECT_EQ(table.Get(0)->*c.field, c.expected);
    EXPECT_EQ(CountLogLines(std::string("Not an integer value for key ") + c.key + " " + c.text + " in file " +
                            fresh.Root + "Factions\\Typo.fac"),
              1);
  }
}

// GHQInfos is a flat list in which four fields make one entry: tag, name, image and number. Six
// fields therefore give one full entry and one partial entry, which still counts but logs a line.
TEST_F(FactionDefsTest, GHQEntriesComeInFours) {
  struct Case {
    const char* infos;
    int entries;
    int lines;
  } cases[] = {
      {"ARD|Army of the West|HQ_West.png|12|ARD|Army of the Coast|HQ_Coast.png|7|", 2, 0},
      {"ARD|Army of the West|HQ_West.png|12|ARD|Reserve|", 2, 1},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.infos);
    ResetLogger();
    TFactionDefStruc rec;
    // UID and Name are set because the log line identifies the faction by them.
    rec.UID = 4;
    rec.Name = "Ardenia";
    rec.GHQInfos = c.infos;
    TFactionDef def(rec);
    // An empty tag counts the entries of all tags.
    EXPECT_EQ(def.GetGHQCount(""), c.entries);
    EXPECT_EQ(CountLogLines("Erroneous FactionDef GHQ definitions : 4 Ardenia"), c.lines);
  }
  TFactionDefStruc rec;
  rec.GHQInfos = "ARD|Army of the West|HQ_West.png|12|ARD|Reserve|";
  TFactionDef def(rec);
  // The stale text and the 99 make sure that GetGHQ really writes its outputs. For the partial
  // entry 1 it stores an empty image and 0 and does not leave the caller's old values.
  std::string t1, t2, t3 = "stale";
  int32_t value = 99;
  def.GetGHQ(1, &t1, &t2, &t3, &value);
  EXPECT_EQ(t1 + "/" + t2 + "/" + t3, "ARD/Reserve/");
  EXPECT_EQ(value, 0);
  def.GetGHQ(0, &t1, &t2, &t3, &value);
  EXPECT_EQ(t3, "HQ_West.png");
  EXPECT_EQ(value, 12);
}

TEST_F(FactionDefsTest, GHQLookups) {
  TFactionDefStruc rec;
  rec.UID = 2;
  rec.Name = "Marisca";
  rec.GHQInfos = "MAR|ARMEE DU SUD|a.png|1|ARD|Army of the North|b.png|2|MAR|Fleet|c.png|3|";
  TFactionDef def(rec);
  // With a tag, only entries whose first field equals it are counted, here the first and the
  // third. The comparison respects case, unlike the search by name below.
  EXPECT_EQ(def.GetGHQCount("MAR"), 2);
  EXPECT_EQ(def.GetGHQCount("mar"), 0);
  // Accents and case do not matter when a stack looks for its headquarters.
  EXPECT_EQ(def.IndexOfGHQ("arm\xE9" "e du sud"), 0);
  EXPECT_EQ(def.IndexOfGHQ("fleet"), 2);
  EXPECT_EQ(def.IndexOfGHQ("Nowhere"), -1);

  // IndexOfGHQ returns -1 for an unknown name, so -1 is what a caller passes on when it does not
  // check the result. Index 3 is the first one past the three entries.
  for (int32_t index : {-1, -2, 3}) {
    SCOPED_TRACE(index);
    ResetLogger();
    std::string t1 = "a", t3 = "c";
    int32_t value = 77;
    // An output that is not wanted may be null, here the name.
    def.GetGHQ(index, &t1, nullptr, &t3, &value);
    EXPECT_EQ(t1 + t3, "");
    // For a bad index the texts are emptied but the number stays as it was. Callers cannot
    // recognise the failure by a 0, which is what a partial entry gives.
    EXPECT_EQ(value, 77);
    EXPECT_EQ(CountLogLines("Too Low/ Too high GHQ index for Faction (UID/Name) 2 Marisca Index: " +
                            std::to_string(index)),
              1);
  }
}

TEST_F(FactionDefsTest, GHQTextLosesItsAccentsInSomeLanguages) {
  TFactionDefStruc rec;
  rec.GHQInfos = "MAR|Arm\xE9" "e|a.png|1|";
  // Languages 4 and 6 turn \xE9 into a plain e, while 1 keeps it. The literal is split after \xE9
  // because the e that follows is itself a hex digit and would join the escape.
  for (int32_t language : {4, 6, 1}) {
    // Set before the definition is built, so the expectation holds whether the accents go at
    // construction or when the entry is read.
    Language = language;
    TFactionDef def(rec);
    std::string name;
    def.GetGHQ(0, nullptr, &name, nullptr, nullptr);
    EXPECT_EQ(name, language == 1 ? "Arm\xE9" "e" : "Armee") << language;
  }
}

// With the option off, the flag and the banner come from the record, the banner from InterfElt2.
// With it on, both are composed from a prefix and DisplayTag. The counter name is composed in
// either case.
TEST_F(FactionDefsTest, ImageNamesFollowTheAutocalcOption) {
  TFactionDefStruc rec;
  rec.DisplayTag = "ARD";
  rec.MiniFlagImg = "Flag.png";
  rec.InterfElt2 = "Banner.png";
  TFactionDef def(rec);
  EXPECT_EQ(def.GetMiniFlagImage(), "Flag.png");
  EXPECT_EQ(def.GetBannerImage(), "Banner.png");
  EXPECT_EQ(def.GetCounterImage(), "Counter_ARD");
  // The same definition answers differently from here on, so the option is read at each call and
  // its result is not stored at construction.
  inoFactionAutocalcImgName = true;
  EXPECT_EQ(def.GetMiniFlagImage(), "MiniFlag_ARD");
  EXPECT_EQ(def.GetBannerImage(), "BottomLeft_Banner_ARD");
  EXPECT_EQ(def.GetCounterImage(), "Counter_ARD");
}

// The files are set up to collide: UIDs 0 and 1 share the file ID ARD, the first only through the
// fallback to its tag, and UIDs 3 and 4 share OLD, which is the tag of neither.
TEST_F(FactionDefsTest, LookupsByUidTagAndFileID) {
  Faction("a.fac", Required(0) + "FactionTag = ARD\r\n");
  Faction("b.fac", Required(1) + "FactionTag = ARD2\r\nFactionFileID = ARD\r\n");
  Faction("c.fac", Required(2) + "FactionTag = CMN\r\n");
  Faction("d.fac", Required(3) + "FactionTag = VOL\r\nFactionFileID = OLD\r\n");
  Faction("e.fac", Required(4) + "FactionTag = NEW\r\nFactionFileID = OLD\r\n");
  TFactionDefs table = Load();
  ASSERT_EQ(table.Count(), 5);
  ASSERT_NE(table.CommonDef, nullptr);
  EXPECT_EQ(table.CommonDef->UID, 2);

  // The second argument only decides whether a miss is logged. The result is null either way, as
  // the two look-ups of UID 9 show.
  EXPECT_EQ(table.GetFactionByUID(3, true)->FactionTag, "VOL");
  EXPECT_EQ(table.GetFactionByUID(9, false), nullptr);
  EXPECT_EQ(CountLogLines("The faction of UID"), 0);
  EXPECT_EQ(table.GetFactionByUID(9, true), nullptr);
  EXPECT_EQ(CountLogLines("The faction of UID 9 was not found"), 1);
  // Definitions added by hand out of the numbering: each is found by its own UID, never by its position.
  const auto handMade = [](int32_t uid, const char* tag) {
    auto def = std::make_unique<TFactionDef>();
    def->UID = uid;
    def->FactionTag = tag;
    return def;
  };
  // Built empty and filled by Add, with UIDs 1, 7 and 0 at positions 0, 1 and 2. A look-up by
  // position would return the wrong definition for each of them.
  TFactionDefs shifted;
  shifted.Add(handMade(1, "ONE"));
  shifted.Add(handMade(7, "SEVEN"));
  shifted.Add(handMade(0, "ZERO"));
  for (const auto& [uid, tag] : std::vector<std::pair<int32_t, std::string>>{{0, "ZERO"}, {1, "ONE"}, {7, "SEVEN"}})
    EXPECT_EQ(shifted.GetFactionByUID(uid, false)->FactionTag, tag) << uid;
  // Position 2 is occupied, but no definition has UID 2, so nothing may be returned.
  EXPECT_EQ(shifted.GetFactionByUID(2, false), nullptr);

  EXPECT_EQ(table.GetFactionByTag("VOL")->UID, 3);
  EXPECT_EQ(table.GetFactionByTag("CMN")->UID, 2);
  // Tags are matched exactly, with case.
  EXPECT_EQ(table.GetFactionByTag("cmn"), nullptr);
  EXPECT_EQ(table.GetFactionByTag("Vol"), nullptr);
  EXPECT_EQ(table.GetFactionByTag("MAR"), nullptr);

  // The later definition wins; with ownOnly, only a file ID that is the definition's own tag counts.
  EXPECT_EQ(table.GetFactionByFileID("ARD", false)->UID, 1);
  // UIDs 0 and 1 both have the file ID ARD. Without ownOnly the later one, 1, is returned; with it
  // UID 1 drops out because its tag is ARD2, which leaves 0.
  EXPECT_EQ(table.GetFactionByFileID("ARD", true)->UID, 0);
  EXPECT_EQ(table.GetFactionByFileID("OLD", false)->UID, 4);
  // Definitions 3 and 4 carry this file ID, but their tags are VOL and NEW, so ownOnly leaves no
  // match.
  EXPECT_EQ(table.GetFactionByFileID("OLD", true), nullptr);
  EXPECT_EQ(table.GetFactionByFileID("ard", false), nullptr);

  EXPECT_EQ(table.Get(4)->FactionTag, "NEW");
  ResetLogger();
  EXPECT_EQ(table.Get(5), nullptr);
  EXPECT_EQ(table.Get(-1), nullptr);
  // The line gives the requested index and the highest valid one, 4 for five definitions. A bad
  // index is not logged as critical, as the next check shows.
  EXPECT_EQ(CountLogLines("FactionDefs Index out of range (Index/MaxIndex): 5 4"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// Two of the four files are not added: a.fac has no numeric UID and d.fac repeats UID 0. What
// remains is UID 0 at position 0 and UID 2 at position 1.
TEST_F(FactionDefsTest, BadFilesAndNumbering) {
  Faction("a.fac", "UID = abc\r\nFactionTag = XXX\r\n");
  Faction("b.fac", Required(0) + "FactionTag = ARD\r\n");
  Faction("c.fac", Required(2) + "FactionTag = CMN\r\n");
  Faction("d.fac", Required(0) + "FactionTag = DUP\r\n");
  TFactionDefs table = Load();
  EXPECT_EQ(CountLogLines("FactionDef UID is not a numeric in file " + Temp.Root + "Factions\\a.fac"), 1);
  EXPECT_EQ(CountLogLines("2  FactionDef loaded, out of  4  FactionDef files."), 1);
  // The first file to claim a UID keeps it; the hole at 1 is reported once and leaves no common definition.
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Get(0)->FactionTag, "ARD");
  EXPECT_EQ(CountLogLines("FactionDef definitions have some discrepancies"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  // CommonDef stays null although a CMN definition was loaded, so code that uses it must allow for
  // null after a load with broken numbering. The look-up by tag still finds that definition.
  EXPECT_EQ(table.CommonDef, nullptr);
  EXPECT_EQ(table.GetFactionByTag("CMN")->UID, 2);
}

TEST_F(FactionDefsTest, AliasNamesMayHoldBlanks) {
  // The alias is registered without a dollar sign, while the file refers to it with one. If the
  // name ended at its first blank, only "Royal" would be looked up.
  TFileParser::AddAlias("Royal Name", "Kingdom of Ardenia");
  // Even after a loader that ends alias names at blanks has left the switch off.
  TFileParser::BlanksInAliasNames = false;
  auto table = LoadOne("Name = $Royal Name\r\n");
  EXPECT_EQ(table->Get(0)->Name, "Kingdom of Ardenia");
}

TEST_F(FactionDefsTest, ProgramWideTableAndEmptyFolder) {
  // Nothing creates the program-wide table by itself: the pointer is null until CreateFactionDefs
  // runs and again after ResetFactionDefs.
  EXPECT_EQ(FactionDefs, nullptr);
  // CreateFactionDefs takes no path, so the global has to be set before the call. No faction file
  // is written here, and the result is an empty table, not a null pointer.
  FactionsFolder = Temp.Root + "Factions";
  CreateFactionDefs();
  ASSERT_NE(FactionDefs, nullptr);
  EXPECT_EQ(FactionDefs->Count(), 0);
  EXPECT_EQ(FactionDefs->CommonDef, nullptr);
  EXPECT_EQ(CountLogLines("0  FactionDef loaded, out of  0  FactionDef files."), 1);
  EXPECT_EQ(FactionDefs->Get(0), nullptr);
  ResetFactionDefs();
  EXPECT_EQ(FactionDefs, nullptr);
  // The fixture's destructor does not restore the folder globals, so the test that changed
  // FactionsFolder has to do it.
  ResetGlobalPaths();
}

TEST_F(FactionDefsTest, DemoFactions) {
  // The demo folder is handed straight to the constructor, which leaves the global FactionsFolder
  // alone.
  TFactionDefs table(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Factions");
  EXPECT_EQ(CountLogLines("5  FactionDef loaded, out of  5  FactionDef files."), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_EQ(table.Count(), 5);
  // The three nations, the common faction and the hill clans (a tribe, kind 3).
  const char* tags[] = {"ARD", "VOL", "MAR", "CMN", "HCL"};
  // The tags are listed in UID order, so the loop number is also the expected UID.
  for (int32_t uid = 0; uid < 5; ++uid) {
    SCOPED_TRACE(tags[uid]);
    const TFactionDef* def = table.GetFactionByTag(tags[uid]);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->UID, uid);
    // Comparing pointers proves that both look-ups reach the same definition. With ownOnly set, it
    // also proves that each demo faction's file ID equals its own tag.
    EXPECT_EQ(table.GetFactionByFileID(tags[uid], true), def);
    EXPECT_FALSE(def->Name.empty());
    EXPECT_NE(def->Color, 0u);
    EXPECT_EQ(def->IsMajor, uid < 3);
    // The three nations use their UID as StateEthnic, and the common faction and the clans have
    // -1.
    EXPECT_EQ(def->StateEthnic, uid < 3 ? uid : -1);
  }
  EXPECT_EQ(table.GetFactionByTag("CMN")->Kind, 2);
  EXPECT_EQ(table.GetFactionByTag("HCL")->Kind, 3);
  ASSERT_NE(table.CommonDef, nullptr);
  EXPECT_EQ(table.CommonDef->FactionTag, "CMN");
  EXPECT_EQ(table.Get(0)->Name, "Kingdom of Ardenia");
  EXPECT_EQ(table.Get(0)->Color, PackColor(40, 90, 200, 255));
}

}  // namespace
}  // namespace tolk
