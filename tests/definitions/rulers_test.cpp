// Tests of the ruler table: the load condition, keys, defaults and bad values, tag words, log texts and the demo mod.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/rulers.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Stands for "no usable value" in a loaded record: the tests below expect it in Position,
// IsActive, the political attributes and UID after a typo. It also serves as the most extreme
// input for the clamping setters.
constexpr int32_t RulersLowest = std::numeric_limits<int32_t>::min();

// The values after a log line's source column (which the logger pads), as they appear on the line.
std::string RulersTail(const std::string& rest) { return " " + rest; }

// Copies the list into a vector, so that a whole group list can be compared with an expected one
// in a single check.
std::vector<int32_t> RulersValues(const TIntList& list) { return std::vector<int32_t>(list.begin(), list.end()); }

// Every key a ruler needs, so that a test adds only what it looks at.
std::string Complete(int32_t uid, const std::string& more = "") {
  // The ratings of 5 lie inside the range 1 to 9 and each date has ten characters, so this text
  // alone logs no error and a test can count exactly the errors it causes. The twelve political
  // attributes are left out on purpose, since their absence is not logged. Text in more goes last,
  // and the first line of a key wins, so more cannot override a key that is already here.
  return "UID = " + std::to_string(uid) +
         "\r\nFactionTag = ARD\r\nImperialism = 5\r\nDiplomacy = 5\r\nAdministration = 5\r\n"
         "StartDate = 1840/01/01\r\nEndDate = 1860/01/01\r\nAbsEndDate = 1870/01/01\r\nSeniority = 1\r\n"
         "Position = 0\r\nIsActive = 1\r\n" +
         more;
}

// The text without the line of that key.
std::string WithoutKey(std::string text, const std::string& key) {
  // The search takes the first place where the key is followed by " =", not the start of a line,
  // so a key that is the tail of an earlier one would hit the wrong line.
  const size_t start = text.find(key + " =");
  // The line must end in a line break, as each line of Complete does; the 2 removes the break as
  // well. In "UID = 0\r\nSeniority = 1\r\n" the key Seniority starts at 9 and its break is at 22,
  // so 22 + 2 - 9 = 15 characters go and no blank line stays behind.
  if (start != std::string::npos) text.erase(start, text.find("\r\n", start) + 2 - start);
  return text;
}

// The text with the first occurrence of before replaced.
std::string Replaced(std::string text, const std::string& before, const std::string& after) {
  const size_t start = text.find(before);
  // When before is not found the text comes back unchanged, so a test must pass a piece that
  // Complete really writes.
  if (start != std::string::npos) text.replace(start, before.size(), after);
  return text;
}

// Points the global ruler settings at a temporary folder for one test and puts them back
// afterwards. Each test writes its files first and then creates a TRulerDefList, because the
// constructor is what loads the folder.
class RulerDefListTest : public ::testing::Test {
 protected:
  // The globals are saved in the initializer list, before the body overwrites them; saving them
  // later would keep the test's own values.
  RulerDefListTest() : savedFolder_(RulersFolder), savedMode_(rulDiplomacyMode), savedDebug_(FullDebug) {
    ResetLogger();
    // The parser is reset through a static call, so its state is shared between tests; it is reset
    // here and again in the destructor.
    TFileParser::Reset();
    RulersFolder = temp_.Root + "Rulers102";
    // Mode 2 is the lowest of the tested modes in which the table loads; with 0 or 1 it would stay
    // empty.
    rulDiplomacyMode = 2;
    // With FullDebug on, a bad UID is logged as an error, which would change the "[Error" counts
    // of the tests.
    FullDebug = false;
  }
  ~RulerDefListTest() override {
    RulersFolder = savedFolder_;
    rulDiplomacyMode = savedMode_;
    FullDebug = savedDebug_;
    TFileParser::Reset();
  }
  // The file name is given without its extension and may contain a subfolder, as in "Sub/king".
  void Write(const std::string& file, const std::string& text) { temp_.Write("Rulers102/" + file + ".rul", text); }

  testing::ServiceScope Services;

 private:
  testing::TempFolder temp_;
  std::string savedFolder_;
  int32_t savedMode_;
  bool savedDebug_;
};

// The political attributes get twelve different numbers, 2 and 11 to 21, so a key read into a
// neighbouring field makes a check fail.
TEST_F(RulerDefListTest, ReadsEveryKey) {
  // The file lies in a subfolder, so the count of 1 below also shows that loading goes down into
  // subfolders.
  Write("Sub/king",
        "UID = 0\r\nFactionTag = VOL\r\nName = Dmitran the Second\r\nShortName = Dmitran II\r\n"
        "Government = Autocracy\r\nPoliticalParty = Court Party\r\nTitle = Emperor\r\nText = Stern and pious.\r\n"
        "ImageSmall = dm_s.png\r\nImageMedium = dm_m.png\r\nImageLarge = dm_l.png\r\nImperialism = 7\r\n"
        "Diplomacy = 3\r\nAdministration = 6\r\nAttributes = *GenericRulerMajor*|*Pious* 2\r\n"
        "ElectionAttributes = *eaTaxes* 20\r\nStartDate = 1838/04/12\r\nEndDate = 1858/01/01\r\n"
        "RemChanceEndDate = 15\r\nAbsEndDate = 1866/12/31\r\nSeniority = 3\r\nPosition = 1\r\nIsActive = 1\r\n"
        "FactionSwitch = MAR\r\nFactionOrganization = 2\r\nTechnologicalApproach = 11\r\nTradeAttitude = 12\r\n"
        "GovernmentType = 13\r\nSocialOverture = 14\r\nReligiousAttitude = 15\r\nEconomicModel = 16\r\n"
        "MilitarySystem = 17\r\nPowerProjection = 18\r\nEducationLevel = 19\r\nNationalidentity = 20\r\n"
        "Bureaucracy = 21\r\nFacModAdd = 4|7|\r\n");
  TRulerDefList defs(nullptr);
  EXPECT_EQ(defs.Caption, "Ruler Definitions");
  ASSERT_EQ(defs.Count(), 1);
  const TRulerDef* def = defs.Get(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->UID, 0);
  // The file has no key for Kind, so it keeps its zero.
  EXPECT_EQ(def->Kind, 0);
  EXPECT_EQ(def->FactionTag, "VOL");
  EXPECT_EQ(def->Name, "Dmitran the Second");
  EXPECT_EQ(def->ShortName, "Dmitran II");
  EXPECT_EQ(def->Government, "Autocracy");
  EXPECT_EQ(def->PoliticalParty, "Court Party");
  EXPECT_EQ(def->Title, "Emperor");
  EXPECT_EQ(def->Text, "Stern and pious.");
  EXPECT_EQ(def->ImageSmall, "dm_s.png");
  EXPECT_EQ(def->ImageMedium, "dm_m.png");
  EXPECT_EQ(def->ImageLarge, "dm_l.png");
  EXPECT_EQ(def->Imperialism, 7);
  EXPECT_EQ(def->Diplomacy, 3);
  EXPECT_EQ(def->Administration, 6);
  EXPECT_EQ(def->Attributes, "*GenericRulerMajor*|*Pious* 2");
  EXPECT_EQ(def->ElectionAttributes, "*eaTaxes* 20");
  EXPECT_EQ(def->StartDate, "1838/04/12");
  EXPECT_EQ(def->EndDate, "1858/01/01");
  EXPECT_EQ(def->RemChanceEndDate, 15);
  EXPECT_EQ(def->AbsEndDate, "1866/12/31");
  EXPECT_EQ(def->Seniority, 3);
  EXPECT_EQ(def->Position, 1);
  EXPECT_EQ(def->IsActive, 1);
  EXPECT_EQ(def->FactionSwitch, "MAR");
  EXPECT_EQ(def->FactionOrganization, 2);
  EXPECT_EQ(def->TechnologicalApproach, 11);
  EXPECT_EQ(def->TradeAttitude, 12);
  EXPECT_EQ(def->GovernmentType, 13);
  EXPECT_EQ(def->SocialOverture, 14);
  EXPECT_EQ(def->ReligiousAttitude, 15);
  EXPECT_EQ(def->EconomicModel, 16);
  EXPECT_EQ(def->MilitarySystem, 17);
  EXPECT_EQ(def->PowerProjection, 18);
  EXPECT_EQ(def->EducationLevel, 19);
  EXPECT_EQ(def->Nationalidentity, 20);
  EXPECT_EQ(def->Bureaucracy, 21);
  // The text is "4|7|": the separator at the end adds no third group.
  EXPECT_EQ(RulersValues(def->FacModAdd), (std::vector<int32_t>{4, 7}));
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// A record made in code differs from one loaded without its keys: here the ratings and political
// attributes are 0, while loading gives 1 for a missing rating and -1 for a missing political
// attribute.
TEST_F(RulerDefListTest, NewRecordIsZeroAndEmpty) {
  const TRulerDef def;
  EXPECT_EQ(def.UID, 0);
  EXPECT_EQ(def.Name, "");
  EXPECT_EQ(def.Imperialism, 0);
  EXPECT_EQ(def.Seniority, 0);
  EXPECT_EQ(def.FactionOrganization, 0);
  EXPECT_EQ(def.Bureaucracy, 0);
  EXPECT_EQ(def.FacModAdd.Count(), 0);
}

// The table is for games with the advanced diplomacy only, decided when it is created.
TEST_F(RulerDefListTest, DiplomacyModeDecidesAtCreation) {
  Write("r", Complete(0));
  // The test needs nothing but an address to compare with Owner, so a plain int takes the place of
  // a game.
  int ownerStandIn = 0;
  TGameSim* owner = reinterpret_cast<TGameSim*>(&ownerStandIn);
  // In these modes the constructor leaves the caption empty and the owner null as well, and logs
  // no count line, although a good file is waiting in the folder.
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ResetLogger();
    rulDiplomacyMode = mode;
    TRulerDefList defs(owner);
    EXPECT_EQ(defs.Count(), 0);
    EXPECT_EQ(defs.Caption, "");
    EXPECT_EQ(defs.Owner, nullptr);
    EXPECT_EQ(CountLogLines("Rulers loaded from"), 0);
    EXPECT_FALSE(defs.Exists(0));
    EXPECT_FALSE(defs.Exists(-1));
    // A later change of the mode does not fill the table.
    rulDiplomacyMode = 2;
    EXPECT_FALSE(defs.Exists(0));
  }
  // Mode 3 loads like mode 2, so the condition is a lower bound and not a comparison with one
  // value.
  for (int32_t mode : {2, 3}) {
    SCOPED_TRACE(mode);
    ResetLogger();
    rulDiplomacyMode = mode;
    TRulerDefList defs(owner);
    EXPECT_EQ(defs.Count(), 1);
    EXPECT_EQ(defs.Caption, "Ruler Definitions");
    EXPECT_EQ(defs.Owner, owner);
    EXPECT_EQ(CountLogLines("Rulers loaded from"), 1);
    EXPECT_TRUE(defs.Exists(0));
    EXPECT_FALSE(defs.Exists(1));
    // The reverse of the check above: switching the mode off after loading does not empty the
    // table.
    rulDiplomacyMode = 0;
    EXPECT_TRUE(defs.Exists(0));
  }
}

TEST_F(RulerDefListTest, RatingsAreClampedAndMissingOnesLogged) {
  // A number outside 1 to 9 is moved to the nearest bound without a message. An absent key, an
  // empty value and a typo also end at 1, but each is logged.
  struct Case {
    const char* text;  // nullptr: the key is absent
    int32_t expected;
    bool logged;
  } cases[] = {
      {"12", 9, false}, {"0", 1, false},  {"-4", 1, false}, {"9", 9, false},
      {"1", 1, false},  {nullptr, 1, true}, {"5x", 1, true}, {"", 1, true},
  };
  const char* keys[] = {"Imperialism", "Diplomacy", "Administration"};
  // The UID doubles as the index of the case and the number in the file name, so the second loop
  // must walk the cases in the same order as the first.
  int32_t uid = 0;
  for (const Case& c : cases) {
    std::string text = Complete(uid);
    // The complete file's ratings are replaced by the case's.
    for (const char* key : keys) text = WithoutKey(text, key);
    // A null text leaves all three keys out, while an empty text writes the keys with nothing
    // behind them; both must be logged.
    if (c.text)
      for (const char* key : keys) text += std::string(key) + " = " + c.text + "\r\n";
    Write("r" + std::to_string(uid), text);
    ++uid;
  }
  TRulerDefList defs(nullptr);
  ASSERT_EQ(defs.Count(), static_cast<int32_t>(std::size(cases)));
  uid = 0;
  int expectedLines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "absent");
    const TRulerDef* def = defs.Get(uid);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Imperialism, c.expected);
    EXPECT_EQ(def->Diplomacy, c.expected);
    EXPECT_EQ(def->Administration, c.expected);
    const std::string file = "r" + std::to_string(uid) + ".rul";
    for (const char* key : keys) {
      // The expected line is the message, the full path and then the key. For UID 5 it ends in
      // "\r5.rul Imperialism", so an error in another file or for another rating cannot satisfy
      // the check.
      const std::string line =
          std::string("Incorrect Value for database object (") + key + ") in file " + RulersFolder;
      EXPECT_EQ(CountLogLines(line + "\\" + file + " " + key), c.logged ? 1 : 0) << key;
    }
    if (c.logged) expectedLines += 3;
    ++uid;
  }
  // Three cases are logged with three ratings each, so 9 errors are expected. A message for a
  // merely clamped value such as 12 would raise the total.
  EXPECT_EQ(CountLogLines("[Error"), expectedLines);
  // The typo is named on its line, after its key (the folder's random name may hold the same two letters).
  EXPECT_EQ(CountLogLines(" 5x"), 3);

  // The setters clamp by themselves, without a file, even at both ends of the integer range.
  TRulerDef def;
  def.SetImperialism(RulersLowest);
  def.SetDiplomacy(std::numeric_limits<int32_t>::max());
  def.SetAdministration(4);
  EXPECT_EQ(def.Imperialism, 1);
  EXPECT_EQ(def.Diplomacy, 9);
  EXPECT_EQ(def.Administration, 4);
}

// The chance is clamped to 0 to 100. Unlike a rating, it may be absent or empty without a message,
// so the typo is the single logged case.
TEST_F(RulerDefListTest, ChanceToLeaveOffice) {
  struct Case {
    const char* text;
    int32_t expected;
    bool logged;
  } cases[] = {
      {"150", 100, false}, {"-5", 0, false}, {"40", 40, false}, {nullptr, 0, false}, {"", 0, false},
      // A typo is named, and the ruler keeps the chance of one without the key.
      {"3O", 0, true},
  };
  int32_t uid = 0;
  for (const Case& c : cases) {
    Write("r" + std::to_string(uid),
          Complete(uid, c.text ? std::string("RemChanceEndDate = ") + c.text + "\r\n" : std::string()));
    ++uid;
  }
  TRulerDefList defs(nullptr);
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "absent");
    const TRulerDef* def = defs.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->RemChanceEndDate, c.expected);
  }
  EXPECT_EQ(CountLogLines("Incorrect Value for database object (RemChanceEndDate) in file"), 1);
  // The typo is the sixth case and therefore in r5.rul; its value is the digit 3 followed by the
  // letter O.
  EXPECT_EQ(CountLogLines("r5.rul RemChanceEndDate 3O"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 1);

  TRulerDef def;
  def.SetRemChanceEndDate(101);
  EXPECT_EQ(def.RemChanceEndDate, 100);
  def.SetRemChanceEndDate(RulersLowest);
  EXPECT_EQ(def.RemChanceEndDate, 0);
}

// Seniority, Position and IsActive must be given; a ruler without them is
// kept, logged, and never picked: no position matches, he is not active, and
// he never comes first in a succession.
TEST_F(RulerDefListTest, SuccessionKeysMissingOrMistyped) {
  struct Case {
    const char* key;
    const char* message;
    // A pointer to member lets one loop check a different field of the record for each case.
    int32_t TRulerDef::*field;
    int32_t expected;
  } cases[] = {
      {"Seniority", "Incorrect Value for database object (Seniority) in file", &TRulerDef::Seniority,
       std::numeric_limits<int32_t>::max()},
      {"Position", "Incorrect Value for database object (Position) in file", &TRulerDef::Position, RulersLowest},
      {"IsActive", "Incorrect Value for database object (IsActive) in file", &TRulerDef::IsActive, RulersLowest},
  };
  int32_t uid = 0;
  for (const Case& c : cases) {
    // Each key takes two UIDs, the even one for the missing line and the odd one for the typo: 0
    // and 1 for Seniority, 2 and 3 for Position, 4 and 5 for IsActive.
    Write(std::string("missing_") + c.key, WithoutKey(Complete(uid), c.key));
    ++uid;
    // The first line of a key wins, so the typo goes in front of the good one.
    std::string typo = Complete(uid);
    // The insertion point is just behind the UID line: "UID = 1" has 7 characters, plus 2 for the
    // break, which gives 9. The value is the letter l, not the digit 1.
    typo.insert(typo.find("\r\n") + 2, std::string(c.key) + " = l\r\n");
    Write(std::string("typo_") + c.key, typo);
    ++uid;
  }
  TRulerDefList defs(nullptr);
  ASSERT_EQ(defs.Count(), 6);
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The two lookups must stay in this order, because the files were numbered with the missing
    // one first.
    const TRulerDef* missing = defs.Get(uid++);
    const TRulerDef* typo = defs.Get(uid++);
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(typo, nullptr);
    EXPECT_EQ(missing->*c.field, c.expected);
    EXPECT_EQ(typo->*c.field, c.expected);
    // One message comes from the missing key and one from the typo, which makes 6 errors for the
    // three keys.
    EXPECT_EQ(CountLogLines(c.message), 2);
    EXPECT_EQ(CountLogLines(std::string("missing_") + c.key + ".rul " + c.key), 1);
    EXPECT_EQ(CountLogLines(std::string("typo_") + c.key + ".rul " + c.key + " l"), 1);
  }
  EXPECT_EQ(CountLogLines("[Error"), 6);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(RulerDefListTest, PoliticalAttributes) {
  // The name in the message is not always the key, for example "(Tech)" for TechnologicalApproach,
  // so both are listed and checked separately.
  struct Case {
    const char* key;
    const char* message;
    int32_t TRulerDef::*field;
  } cases[] = {
      {"FactionOrganization", "(Organization)", &TRulerDef::FactionOrganization},
      {"TechnologicalApproach", "(Tech)", &TRulerDef::TechnologicalApproach},
      {"TradeAttitude", "(Trade)", &TRulerDef::TradeAttitude},
      {"GovernmentType", "(Government)", &TRulerDef::GovernmentType},
      {"SocialOverture", "(Social)", &TRulerDef::SocialOverture},
      {"ReligiousAttitude", "(Religion)", &TRulerDef::ReligiousAttitude},
      {"EconomicModel", "(Economy)", &TRulerDef::EconomicModel},
      {"MilitarySystem", "(Military)", &TRulerDef::MilitarySystem},
      {"PowerProjection", "(Projection)", &TRulerDef::PowerProjection},
      {"EducationLevel", "(Education)", &TRulerDef::EducationLevel},
      {"Nationalidentity", "(NationIdent)", &TRulerDef::Nationalidentity},
      {"Bureaucracy", "(Bureaucracy)", &TRulerDef::Bureaucracy},
  };
  // UID 0 gives none of them; each later ruler mistypes one and sets the others.
  Write("none", Complete(0));
  int32_t uid = 1;
  for (const Case& c : cases) {
    std::string more;
    // Both loops run over the same array, so comparing addresses finds the case itself. That key
    // gets "two", and the other eleven get a written -1.
    for (const Case& other : cases) more += std::string(other.key) + " = " + (&other == &c ? "two" : "-1") + "\r\n";
    Write(std::string("typo_") + c.key, Complete(uid++, more));
  }
  TRulerDefList defs(nullptr);
  ASSERT_EQ(defs.Count(), 13);
  const TRulerDef* none = defs.Get(0);
  ASSERT_NE(none, nullptr);
  uid = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(none->*c.field, -1);
    const TRulerDef* typo = defs.Get(uid++);
    ASSERT_NE(typo, nullptr);
    // A typo can be told from an absent key: it leaves the lowest integer, while absence leaves
    // -1.
    EXPECT_EQ(typo->*c.field, RulersLowest);
    for (const Case& other : cases) {
      if (&other != &c) {
        EXPECT_EQ(typo->*other.field, -1) << other.key;
      }
    }
    EXPECT_EQ(CountLogLines(std::string("Incorrect Value for database object ") + c.message + " in file"), 1);
    EXPECT_EQ(CountLogLines(std::string("typo_") + c.key + ".rul " + c.key + " two"), 1);
  }
  // There is one error for each mistyped key. The ruler with none of the twelve keys adds nothing,
  // and neither does a written -1.
  EXPECT_EQ(CountLogLines("[Error"), 12);
}

TEST_F(RulerDefListTest, TagAndDates) {
  // Complete writes this date in StartDate alone, so one date becomes nine characters long. The
  // text is kept as written and merely logged.
  Write("a_short", Replaced(Complete(0), "1840/01/01", "1840/1/01"));
  std::string bare = "UID = 1\r\nImperialism = 5\r\nDiplomacy = 5\r\nAdministration = 5\r\nSeniority = 1\r\n"
                     "Position = 0\r\nIsActive = 1\r\n";
  Write("b_bare", bare);
  // A tag written with nothing behind it is there: no message.
  Write("c_emptytag", Replaced(Complete(2), "FactionTag = ARD", "FactionTag ="));
  TRulerDefList defs(nullptr);
  ASSERT_EQ(defs.Count(), 3);

  EXPECT_EQ(defs.Get(0)->StartDate, "1840/1/01");
  // One message comes from the short date and one from the bare file, whose missing date counts as
  // a text of the wrong length.
  EXPECT_EQ(CountLogLines("Incorrect entry for database object (StartDate): Length <> 10 (yyyy/mm/dd)"), 2);
  EXPECT_EQ(CountLogLines("a_short.rul 1840/1/01"), 1);

  const TRulerDef* b = defs.Get(1);
  EXPECT_EQ(b->FactionTag, "");
  EXPECT_EQ(b->StartDate, "");
  EXPECT_EQ(b->EndDate, "");
  EXPECT_EQ(b->AbsEndDate, "");
  EXPECT_EQ(CountLogLines("Incorrect Value for database object (FactionTag) in file"), 1);
  EXPECT_EQ(CountLogLines("Incorrect Value for database object (FactionTag) in file " + RulersFolder + "\\b_bare.rul"),
            1);
  EXPECT_EQ(CountLogLines("Incorrect entry for database object (EndDate): Length <> 10 (yyyy/mm/dd)"), 1);
  EXPECT_EQ(CountLogLines("Incorrect entry for database object (AbsEndDate): Length <> 10 (yyyy/mm/dd)"), 1);

  EXPECT_EQ(defs.Get(2)->FactionTag, "");
  // One error comes from a_short and four from b_bare, for its tag and three dates; the empty tag
  // adds none.
  EXPECT_EQ(CountLogLines("[Error"), 5);
}

TEST_F(RulerDefListTest, ModifierGroups) {
  struct Case {
    const char* text;  // nullptr: the key is absent
    std::vector<int32_t> expected;
    int logged;
  } cases[] = {
      {"3|5", {3, 5}, 0},
      {"3|5|", {3, 5}, 0},
      {"", {}, 0},
      {nullptr, {}, 0},
      // A doubled separator adds no group of its own.
      {"3||5", {3, 5}, 0},
      {"3| |5", {3, 5}, 0},
      {"|2", {2}, 0},
      {" 4 | 6 ", {4, 6}, 0},
      // Not a number: named in the log and left out, never read as group 0.
      {"3|x|5", {3, 5}, 1},
      {"3|$A|1.5|-2", {3, -2}, 2},
  };
  // Each case has its own file, so the messages can be counted for each text and then in total,
  // which is 3 here.
  int32_t uid = 0;
  for (const Case& c : cases) {
    Write("r" + std::to_string(uid),
          Complete(uid, c.text ? std::string("FacModAdd = ") + c.text + "\r\n" : std::string()));
    ++uid;
  }
  TRulerDefList defs(nullptr);
  uid = 0;
  int total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "absent");
    const TRulerDef* def = defs.Get(uid);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(RulersValues(def->FacModAdd), c.expected);
    EXPECT_EQ(CountLogLines("r" + std::to_string(uid) + ".rul FacModAdd"), c.logged);
    total += c.logged;
    ++uid;
  }
  EXPECT_EQ(CountLogLines("Incorrect Value for database object (FacModAdd) in file"), total);
  // The message ends with the refused part alone, not with the whole list.
  EXPECT_EQ(CountLogLines(".rul FacModAdd x"), 1);
  EXPECT_EQ(CountLogLines("[Error"), total);
}

// This test needs no fixture, since it fills the two texts of a record directly and reads no
// files. Words are compared whole and without regard to case.
TEST(RulerDefTest, TagWords) {
  TRulerDef def;
  def.Attributes = "*GenericRulerMajor*|*Reformer* 4";
  for (const char* word : {"*GenericRulerMajor*", "*genericrulermajor*", "*GENERICRULERMAJOR*", "*reformer*"})
    EXPECT_TRUE(def.HasAttribute(word)) << word;
  // A prefix or a longer word is another word; the number is not a word.
  for (const char* word : {"*GenericRuler", "*GenericRulerMajor", "*GenericRulerMajor**", "4", "", "*GenericPMVMajor*"})
    EXPECT_FALSE(def.HasAttribute(word)) << word;
  // The two attribute texts are separate: a word in one is not found through the other.
  EXPECT_FALSE(def.HasElectionAttribute("*GenericRulerMajor*"));

  // The entries cover the ways a number can be written: a word alone counts as 1, a negative
  // number or one that cannot be read gives 0, and spaces around an entry or before its number are
  // ignored.
  def.ElectionAttributes = "*eaTaxes* 20|*eaMilitarism*|*eaFreeTrade* -5|*eaColonialism* many|  *eaMinorities*   7 ";
  struct Case {
    const char* word;
    // A value of 0 is ambiguous, because *eaFreeTrade* is listed with -5 and *eaAntiSlavery* is
    // not listed, yet both give 0. HasElectionAttribute tells them apart.
    bool listed;
    int32_t value;
  } cases[] = {
      {"*eaTaxes*", true, 20},        {"*EATAXES*", true, 20},    {"*eaMilitarism*", true, 1},
      {"*eaFreeTrade*", true, 0},     {"*eaColonialism*", true, 0}, {"*eaMinorities*", true, 7},
      {"*eaAntiSlavery*", false, 0},  {"*eaTax", false, 0},       {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(def.HasElectionAttribute(c.word), c.listed);
    EXPECT_EQ(def.ElectionAttributeValue(c.word), c.value);
    EXPECT_FALSE(def.HasAttribute(c.word));
  }
  // The first entry of a word decides.
  def.ElectionAttributes = "*eaTaxes* 30|*eaTaxes* 50";
  EXPECT_EQ(def.ElectionAttributeValue("*eaTaxes*"), 30);
  def.ElectionAttributes.clear();
  EXPECT_FALSE(def.HasElectionAttribute("*eaTaxes*"));
  EXPECT_EQ(def.ElectionAttributeValue("*eaTaxes*"), 0);
}

// Three files give two rulers, because a and c share UID 1. The one from a is kept, and the
// duplicate is logged below error level.
TEST_F(RulerDefListTest, CountLineDuplicatesNumberingAndLookups) {
  Write("a", Complete(1, "Name = Second\r\n"));
  Write("b", Complete(0, "Name = First\r\n"));
  Write("c", Complete(1, "Name = Duplicate\r\n"));
  TRulerDefList defs(nullptr);
  EXPECT_EQ(CountLogLines(RulersTail("2  Rulers loaded from  3  Ruler Definition files in 0 ms")), 1);
  EXPECT_EQ(CountLogLines("TUIDObjectList.IsRedundant on UID"), 1);
  ASSERT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs.Get(0)->Name, "First");
  EXPECT_EQ(defs.Get(1)->Name, "Second");
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_TRUE(defs.Exists(1));
  EXPECT_FALSE(defs.Exists(2));

  // Out of range gives nothing, never another ruler.
  for (int32_t index : {2, -1}) {
    SCOPED_TRACE(index);
    ResetLogger();
    EXPECT_EQ(defs.Get(index), nullptr);
    EXPECT_EQ(CountLogLines(RulersTail("Index out of range (Index/MaxIndex): " + std::to_string(index) + " 1")), 1);
    EXPECT_EQ(CountLogLines("[Error"), 1);
  }
}

TEST_F(RulerDefListTest, GapsAndUnnumberedFiles) {
  Write("a", Complete(0));
  Write("b", Complete(1));
  Write("c", Complete(3, "Name = Third\r\n"));
  // A file whose UID cannot be read still gives a record, stored under the lowest integer.
  Write("d", "UID = x\r\nName = Unnumbered\r\n");
  {
    // The block ends the first list before the folder is changed and loaded again.
    TRulerDefList defs(nullptr);
    ASSERT_EQ(defs.Count(), 4);
    // The record kept without a number sorts first and fails the check at position 0.
    EXPECT_EQ(CountLogLines(RulersTail("Index 0 Ruler definitions structure has some discrepancies, make sure that 1 - "
                                 "the UID are numbered in sequence, 2 - Start from zero")),
              1);
    // The UIDs in order are the lowest integer, 0, 1 and 3, so no position matches its UID except
    // the last. One message shows that the check stops at the first mismatch.
    EXPECT_EQ(CountLogLines("[Critical"), 1);
    EXPECT_EQ(CountLogLines("Incorrect Value for database object (UID) in file " + RulersFolder + "\\d.rul"), 1);
    EXPECT_TRUE(defs.Exists(RulersLowest));
    // Lookups go by UID, not by position.
    ASSERT_NE(defs.Get(0), nullptr);
    EXPECT_EQ(defs.Get(0)->UID, 0);
  }
  // With the unnumbered file gone, the check stops at the hole, and the ruler behind it is still found.
  ResetLogger();
  TFileParser::Reset();
  ASSERT_TRUE(platform::DeleteFileAt(RulersFolder + "\\d.rul"));
  TRulerDefList defs(nullptr);
  // The UIDs are now 0, 1 and 3, so position 2 holds UID 3 and is the first mismatch.
  EXPECT_EQ(CountLogLines(RulersTail("Index 2 Ruler definitions")), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  ASSERT_NE(defs.Get(3), nullptr);
  EXPECT_EQ(defs.Get(3)->Name, "Third");
  EXPECT_EQ(defs.Get(2), nullptr);
  EXPECT_TRUE(defs.Exists(3));
  EXPECT_FALSE(defs.Exists(2));
}

TEST_F(RulerDefListTest, BadUidLevelFollowsFullDebug) {
  // The other keys are good, so the error counts below depend on the UID alone.
  Write("d", Replaced(Complete(0), "UID = 0", "UID = 1.5"));
  {
    TRulerDefList defs(nullptr);
    EXPECT_EQ(CountLogLines("Incorrect Value for database object (UID) in file"), 1);
    EXPECT_EQ(CountLogLines("[Error"), 0);
  }
  ResetLogger();
  FullDebug = true;
  TRulerDefList defs(nullptr);
  // The level is padded inside its brackets, which is why the other checks search for "[Error"
  // without a closing bracket.
  EXPECT_EQ(CountLogLines("[Error    ]  TRulerDefList.LoadFromFile"), 1);
}

// No file is written, so the list is empty but still gets its caption and count line. The
// numbering check has nothing to complain about.
TEST_F(RulerDefListTest, EmptyFolder) {
  TRulerDefList defs(nullptr);
  EXPECT_EQ(defs.Count(), 0);
  EXPECT_EQ(defs.Caption, "Ruler Definitions");
  EXPECT_EQ(CountLogLines(RulersTail("0  Rulers loaded from  0  Ruler Definition files in 0 ms")), 1);
  EXPECT_EQ(defs.Get(0), nullptr);
  EXPECT_FALSE(defs.Exists(0));
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(RulerDefListTest, DemoMod) {
  // This replaces the temporary folder set by the fixture; the destructor still restores the saved
  // name.
  RulersFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Rulers102";
  TRulerDefList defs(nullptr);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_GT(defs.Count(), 0);
  // The same number on both sides means that each file gave a ruler of its own, with no duplicate
  // UID dropped.
  EXPECT_EQ(CountLogLines(RulersTail(std::to_string(defs.Count()) + "  Rulers loaded from  " +
                               std::to_string(defs.Count()) + "  Ruler Definition files in")),
            1);

  // Every vacant position of every faction class has a generic ruler; a
  // head of state's organisation is the class he is the generic ruler of.
  const char* rulerWords[] = {"*GenericRulerMajor*", "*GenericRulerMinor*", "*GenericRulerUnstable*",
                              "*GenericRulerTribal*"};
  // The first word is spelled with PMV and the others with PM. Words are matched whole, so the
  // spelling must agree with the data.
  const char* cabinetWords[] = {"*GenericPMVMajor*", "*GenericPMMinor*", "*GenericPMUnstable*", "*GenericPMTribal*"};
  for (int32_t kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    const TRulerDef* ruler = nullptr;
    const TRulerDef* cabinet = nullptr;
    // Walking from 0 to Count() - 1 relies on UIDs without gaps, which the missing "[Critical"
    // line above confirms; at a gap Get would return null.
    for (int32_t uid = 0; uid < defs.Count(); ++uid) {
      if (defs.Get(uid)->HasAttribute(rulerWords[kind])) ruler = defs.Get(uid);
      if (defs.Get(uid)->HasAttribute(cabinetWords[kind])) cabinet = defs.Get(uid);
    }
    ASSERT_NE(ruler, nullptr);
    ASSERT_NE(cabinet, nullptr);
    EXPECT_EQ(ruler->Position, 0);
    // The index into the word lists is also the number of the faction class, from 0 for major to 3
    // for tribal.
    EXPECT_EQ(ruler->FactionOrganization, kind);
    EXPECT_EQ(cabinet->Position, 1);
  }

  // Each nation has a head of state and a head of cabinet available at the
  // first turn, and a successor for each post; dates written as yyyy/mm/dd
  // compare as texts.
  for (const char* tag : {"ARD", "VOL", "MAR"}) {
    for (int32_t position = 0; position < 2; ++position) {
      SCOPED_TRACE(std::string(tag) + " position " + std::to_string(position));
      int available = 0;
      int candidates = 0;
      for (int32_t uid = 0; uid < defs.Count(); ++uid) {
        const TRulerDef* def = defs.Get(uid);
        // A mistyped IsActive is the lowest integer, so the test for less than 1 leaves such a
        // ruler out too.
        if (def->FactionTag != tag || def->Position != position || def->IsActive < 1) continue;
        ++candidates;
        // A missing or mistyped Seniority becomes the highest integer and would fail here.
        EXPECT_LT(def->Seniority, 999);
        if (position == 0) {
          EXPECT_EQ(def->FactionOrganization, 0) << "a major nation";
          // A head of state gives the nation every one of its political attributes.
          for (int32_t TRulerDef::*field :
               {&TRulerDef::TechnologicalApproach, &TRulerDef::TradeAttitude, &TRulerDef::GovernmentType,
                &TRulerDef::SocialOverture, &TRulerDef::ReligiousAttitude, &TRulerDef::EconomicModel,
                &TRulerDef::MilitarySystem, &TRulerDef::PowerProjection, &TRulerDef::EducationLevel,
                &TRulerDef::Nationalidentity, &TRulerDef::Bureaucracy})
            EXPECT_GE(def->*field, 0) << def->Name;
        }
        EXPECT_LE(def->StartDate, def->EndDate);
        EXPECT_LE(def->EndDate, def->AbsEndDate);
        // Both ends count, and the last possible day is AbsEndDate, not EndDate. A ruler from
        // 1840/01/01 with an AbsEndDate of 1870/01/01 is available on 1850/01/01.
        if (def->StartDate <= "1850/01/01" && def->AbsEndDate >= "1850/01/01") ++available;
      }
      EXPECT_GE(available, 1);
      // The candidates include those available at the start, so two are needed to have a successor
      // besides the first holder.
      EXPECT_GE(candidates, 2);
    }
  }
  // The republic elects its consul: its candidates carry election words.
  int withElectionWords = 0;
  // An absent word gives 0, so a ruler counts here when the word is listed with a positive weight.
  for (int32_t uid = 0; uid < defs.Count(); ++uid)
    if (defs.Get(uid)->FactionTag == "MAR" && defs.Get(uid)->ElectionAttributeValue("*eaFreeTrade*") > 0)
      ++withElectionWords;
  EXPECT_GE(withElectionWords, 2);
  // The hill clans' head of state keeps them a tribe: a ruler taking office gives the faction his organisation.
  int clanRulers = 0;
  for (int32_t uid = 0; uid < defs.Count(); ++uid) {
    const TRulerDef* def = defs.Get(uid);
    if (def->FactionTag != "HCL" || def->Position != 0 || def->IsActive < 1) continue;
    ++clanRulers;
    EXPECT_EQ(def->FactionOrganization, 3) << def->Name;
  }
  // Without this check the loop would pass even if no active ruler with that tag and position
  // existed.
  EXPECT_GE(clanRulers, 1);
  // The UIDs end at Count() - 1, so the count itself is the first free number.
  EXPECT_FALSE(defs.Exists(defs.Count()));
}

}  // namespace
}  // namespace tolk
