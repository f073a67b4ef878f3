// Tests of the demo mod's diplomacy: its options, the starting relations and items of its factions, and its message texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/local_strings.h"
#include "core/strings.h"
#include "core/sym_matrix.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy_fixture.h"
#include "factions/factions.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DiplomacyTest;

// The one line of a file of the demo scenario, without its line end.
std::string ScenarioLine(const std::string& file) {
  // A failed read is recorded with EXPECT, because the ASSERT macros return without a value and so
  // cannot be used in a function returning a string. The caller then goes on with whatever bytes
  // were read.
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(std::string(TOLK_DEMO_MOD_DIR) + "/Scens/Demo/" + file, bytes)) << file;
  const std::vector<std::string> lines = SplitTextLines(bytes);
  // Text after the first line is ignored, and a file without lines gives an empty string instead
  // of reading past the end of the vector.
  return lines.empty() ? std::string() : lines.front();
}

// Runs on the option table of the demo mod itself, so a change to the mod's data can fail these
// tests without any change to the code.
class DemoDiplomacyTest : public DiplomacyTest {
 protected:
  DemoDiplomacyTest() {
    rulDiplomacyMode = 2;
    auto defs = std::make_unique<TDiplomacyDefList>();
    defs->LoadFromFile(std::string(TOLK_DEMO_MOD_DIR) + "/GameData/Diplomacy");
    // Ownership passes to the game here and the local pointer is left null. The tests reach the
    // table through GameDiplomacyDefs().
    SetGameDiplomacyDefs(std::move(defs));
    // Made in the order of the scenario, the factions get its game UIDs.
    Ard = AddFaction("ARD");
    Vol = AddFaction("VOL");
    Mar = AddFaction("MAR");
    Cmn = AddFaction("CMN");
  }
  TFaction* Ard = nullptr;
  TFaction* Vol = nullptr;
  TFaction* Mar = nullptr;
  TFaction* Cmn = nullptr;
};

// Options are looked up by their attribute words and then followed through the links between them,
// so the test does not depend on their positions in the table. Only the total of 25 has to be
// adjusted when an option is added.
TEST_F(DemoDiplomacyTest, OptionsCoverWarPeaceAllianceAccessAndCasusBelli) {
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  ASSERT_EQ(defs.Count(), 25);
  // The log is checked before the options, since a complaint from loading the table would explain
  // the failures that follow.
  EXPECT_EQ(CountLogLines("discrepancies"), 0);
  EXPECT_EQ(CountLogLines("Incorrect"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);

  const TDiplomacyDef* dow = defs.FindByAttrib("*DOW*");
  ASSERT_NE(dow, nullptr);
  EXPECT_TRUE(dow->Unilateral);
  EXPECT_FALSE(dow->HasAttrib("*War*")) << "the war an item adds must not be the declaration itself";
  // Follows the link as data: the attribute words the declaration adds by are themselves the
  // search key for the war option.
  const TDiplomacyDef* war = defs.FindByAttrib(dow->AddByAttribs);
  ASSERT_NE(war, nullptr);
  EXPECT_TRUE(war->HasAttrib("*War*"));
  EXPECT_GT(war->DIDuration, 0) << "a war lasts until a peace ends it";

  const TDiplomacyDef* peace = defs.FindByAttrib("*Peace*");
  ASSERT_NE(peace, nullptr);
  EXPECT_FALSE(peace->Unilateral);
  // The same link as for the war: the proposal leads to the item in effect, and it is that item,
  // not the proposal, which must carry the removal of the war.
  const TDiplomacyDef* peaceInEffect = defs.FindByAttrib(peace->AddByAttribs);
  ASSERT_NE(peaceInEffect, nullptr);
  EXPECT_TRUE(peaceInEffect->HasAttrib("*PeaceIE*"));
  EXPECT_EQ(peaceInEffect->RemByAttribs, "*War*");
  // IsAbortedBy holds a position in the table, so it is resolved with Get and compared by address.
  // The war must point at the proposal, not at the peace in effect.
  EXPECT_EQ(defs.Get(war->IsAbortedBy), peace);
  // The peace in effect receives the accepted proposal's terms and carries them out: it takes the same kinds.
  for (const char* term : {"*AskReparations*", "*GiveReparations*", "*AskClaim*", "*GiveClaim*"}) {
    EXPECT_TRUE(peace->HasSubProposal(term)) << term;
    EXPECT_TRUE(peaceInEffect->HasSubProposal(term)) << term;
  }

  const TDiplomacyDef* alliance = defs.FindByAttrib("*Military* 2");
  ASSERT_NE(alliance, nullptr);
  // Checked before the next line dereferences it: an alliance without an aborting option would
  // otherwise crash the test instead of failing it.
  ASSERT_NE(defs.Get(alliance->IsAbortedBy), nullptr);
  EXPECT_EQ(defs.Get(alliance->IsAbortedBy)->RemByAttribs, "*Military*");
  EXPECT_NE(defs.FindByAttrib("*GivePassageRight*"), nullptr);
  EXPECT_NE(defs.FindByAttrib("*GiveSupplyRight*"), nullptr);

  for (const char* cause : {"*AutoCB*", "*AutoCBPen*"}) {
    const TDiplomacyDef* cb = defs.FindByAttrib(cause);
    ASSERT_NE(cb, nullptr) << cause;
    EXPECT_TRUE(cb->HasAttrib("*CB*"));
    EXPECT_GT(cb->DIDuration, 0);
    EXPECT_GT(cb->MinDiplomacy, 9) << "above every rating: no nation can propose it";
  }
}

// The crisis machinery finds its three options by their words; the steps the nations plan from cover the styles a
// plan is drawn by, and a third party can back either side or mediate.
TEST_F(DemoDiplomacyTest, CrisisOptionsCoverTheWordsTheStylesAndTheThirdPartiesSides) {
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  for (const char* word : {"*CrisisMain*", "*CrisisPlan*", "*CrisisPH*"}) {
    const TDiplomacyDef* def = defs.FindByAttrib(word);
    ASSERT_NE(def, nullptr) << word;
    EXPECT_EQ(def->Kind, 3) << word << ": no nation proposes it, nor plans it as a step";
  }
  // Sets keep each value once, so the comparisons below ask which styles and sides occur, not how
  // many steps share one.
  std::set<int32_t> styles, sides;
  int32_t mainSteps = 0;
  for (int32_t i = 0; i < defs.Count(); ++i) {
    const TDiplomacyDef* def = defs.Get(i);
    if (def->Kind == 0) {
      ++mainSteps;
      styles.insert(def->CrisisType);
      // Each step of kind 0 needs a crisis text of its own; the name in the message tells which
      // option lacks it.
      EXPECT_FALSE(def->GetCrisisText().empty()) << def->Name;
    }
    if (def->Kind == 4) sides.insert(def->Crisis3PSide);
  }
  EXPECT_GE(mainSteps, 6) << "a nation with every step open plans six different ones";
  // Equality works both ways: a style from 0 to 5 that no step has fails, and so does a step with
  // a style outside that range.
  EXPECT_EQ(styles, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(sides, (std::set<int32_t>{-1, 0, 1}));
  // A peace may cede regions either way.
  const TDiplomacyDef* peace = defs.FindByAttrib("*Peace*");
  ASSERT_NE(peace, nullptr);
  EXPECT_TRUE(peace->HasSubProposal("*AskClaim*"));
  EXPECT_TRUE(peace->HasSubProposal("*GiveClaim*"));
}

// The diplomacy steps' messages read as sentences in both languages: each text has a place for every value the
// step gives it, and no key is left unread.
TEST_F(DemoDiplomacyTest, MessagesOfTheDiplomacyStepsAndCrisesReadAsSentences) {
  // One message key with the values for its four places. A value left empty is not searched for in
  // the finished text.
  struct Case {
    std::string Title;
    std::vector<std::string> Values;  // the step's four texts; the empty ones take no place
  };
  std::vector<Case> cases = {
      {"strOurDiploObjCantPayCost", {"", "", "Peace Proposal", "VOLNAME"}},
      {"strOurDiploObjThisTurnFailChance", {"", "", "Peace Proposal", ""}},
      {"strOtherDiploObjGenericAnswerNo", {"", "", "Peace Proposal", "VOLNAME"}},
      {"strOtherDiploObjGenericNoAnswer", {"", "", "Peace Proposal", "VOLNAME"}},
      {"strDiploObjIEDeprecated", {"", "", "Peace Treaty", "VOLNAME"}},
      {"strDiploGainReparationsPostpone", {"", "1851/12/31", "Peace Treaty", "VOLNAME"}},
      {"strDiploReceiveReparations", {"", "12", "100", "VOLNAME"}},
      {"strDiploRegionChangesOwner", {"", "ARDNAME", "VOLNAME", "REGIONNAME"}},
      {"strBroadCastGetAutoCB", {"ARDNAME", "VOLNAME", "REGIONNAME", ""}},
      {"strCrisisBroadcast", {"", "REGIONNAME", "VOLNAME", "ARDNAME"}},
  };
  // Keys numbered 0 to 10, eleven in all, are built from the number, so a gap in the mod's texts
  // shows up as an unread key.
  for (int32_t matter = 0; matter <= 10; ++matter)
    cases.push_back({"strContentiousMatter" + IntToText(matter), {"", "", "Peace Proposal", "VOLNAME"}});
  for (int32_t stake = 1; stake <= 6; ++stake)
    cases.push_back({"strCrisisBroadcastPP" + IntToText(stake), {"", "", "VOLNAME", "ARDNAME"}});
  // The texts are loaded anew for each language before any event is turned into a sentence.
  for (int32_t language : {0, 1}) {
    testing::LoadDemoModTexts(language);
    for (const Case& c : cases) {
      TGameEvent* event = Mar->Events->AddTextEvent(c.Title, -1, 7, c.Values[0], c.Values[1], c.Values[2], c.Values[3]);
      ASSERT_NE(event, nullptr) << c.Title;
      const std::string text = GetEventText(*event);
      // Searching backwards from position 0 can match only at the very start, so this asks whether
      // the text still begins with the key's prefix.
      EXPECT_NE(text.rfind("str", 0), 0u) << c.Title << ": the key unread: " << text;
      // The byte A4 marks a place in the message text. One that survives means the text has a
      // place which this step's values did not fill.
      EXPECT_EQ(text.find('\xA4'), std::string::npos) << c.Title << ": a place left empty: " << text;
      // The opposite check to the one above: a value missing from the sentence means the text has
      // no place for it.
      for (const std::string& value : c.Values) {
        if (!value.empty()) {
          EXPECT_NE(text.find(value), std::string::npos) << c.Title << ": " << value << " in " << text;
        }
      }
    }
    // The news of a crisis over the sixth generic stake, to both sides.
    Ard->Events->MakeCrisisInitiatorPlanningPPEvent(Vol->UID, 6);
    Vol->Events->MakeCrisisTargetPlanningPPEvent(Ard->UID, 6);
    for (TFaction* side : {Ard, Vol}) {
      // Takes the newest event, because the lists are not cleared between languages and the second
      // pass still holds the event of the first.
      const std::string text = GetEventText(*side->Events->GetEvent(side->Events->Count() - 1));
      EXPECT_NE(text.rfind("str", 0), 0u) << text;
      EXPECT_NE(text.find((side == Ard ? Vol : Ard)->GetFactionName()), std::string::npos) << text;
    }
  }
}

TEST_F(DemoDiplomacyTest, StartingRelationsAndItemsOfTheScenario) {
  // The scenario's files refer to factions by UID. If the order of creation changed, the relations
  // and items read below would belong to the wrong nations, so the test stops here.
  ASSERT_EQ(Ard->UID, 1000001);
  ASSERT_EQ(Cmn->UID, 1000004);
  const std::string relations = ScenarioLine("Relations.txt");
  GameRelations().Unserialize(relations);
  // Writing the relations out again must give the same line, which shows that reading lost or
  // reordered nothing.
  EXPECT_EQ(GameRelations().Serialize(), relations);
  const std::string items = ScenarioLine("DiploObjects.txt");
  ASSERT_TRUE(GameDiploObjects().UnSerialize(items));
  EXPECT_EQ(GameDiploObjects().Serialize(), items) << "the scenario's items read back byte for byte";
  // The items are addressed by position below, so the count has to hold before positions 2 and 3
  // are read.
  ASSERT_EQ(GameDiploObjects().Count(), 4);
  // The League lets Ardenia's forces pass and draw supply in its lands.
  for (int32_t i : {2, 3}) {
    const TDiploObject* item = GameDiploObjects().Get(i);
    EXPECT_EQ(item->SenderUID, Mar->UID);
    EXPECT_EQ(item->ReceiverUID, Ard->UID);
  }
  EXPECT_TRUE(GameDiplomacyDefs().Get(GameDiploObjects().Get(2)->DefIndex)->HasAttrib("*GivePassageRight*"));
  EXPECT_TRUE(GameDiplomacyDefs().Get(GameDiploObjects().Get(3)->DefIndex)->HasAttrib("*GiveSupplyRight*"));

  EXPECT_EQ(Ard->GetRelationship(Vol, true), -60);
  EXPECT_TRUE(Vol->IsAtWarWith(Ard));
  EXPECT_TRUE(Ard->IsEnemyOf(Vol));
  EXPECT_EQ(Ard->FindStrongestEnemy(-1), Vol);
  EXPECT_TRUE(Ard->IsAlliedWith(Mar));
  EXPECT_TRUE(Mar->IsMilitaryAllyOf(Ard));
  EXPECT_TRUE(Vol->IsNeutralTo(Mar));
  // Marisca is allied with Ardenia, which is at war with Volskaya, yet the alliance alone must not
  // count as being at war.
  EXPECT_FALSE(Mar->IsAtWar());
  for (TFaction* other : {Ard, Vol, Mar}) {
    EXPECT_TRUE(Cmn->IsNeutralTo(other));
    EXPECT_FALSE(Cmn->IsAtWarWith(other));
  }
  std::vector<TFaction*> opponents;
  EXPECT_EQ(Vol->GetWarOpponents(opponents, true, false, 1), 1);
  EXPECT_EQ(opponents.front(), Ard);
}

TEST_F(DemoDiplomacyTest, MessagesOfAnItemInForceReadAsSentences) {
  testing::LoadDemoModTexts(0);
  const TDiplomacyDef* dow = GameDiplomacyDefs().FindByAttrib("*DOW*");
  // The declaration waits in the sender's own list as a new item; processing it through the game's
  // list is what puts it in force and sends the messages.
  TDiploObject* declaration = Vol->DiploObjects->AddNew(Record(Vol, Mar, dow->UID, DiploNew));
  TDiploObjectStruc record;
  GameDiploObjects().ProcessDiploRequest(*declaration, record);
  ASSERT_EQ(Mar->Events->Count(), 1);
  EXPECT_EQ(GetEventText(*Mar->Events->GetEvent(0)), "A Declaration of War from Empire of Volskaya is now in force.");
  // Ardenia is neither sender nor receiver, so it gets the wording for onlookers, which names both
  // sides, while Marisca's names only the sender.
  ASSERT_EQ(Ard->Events->Count(), 1);
  EXPECT_EQ(GetEventText(*Ard->Events->GetEvent(0)),
            "Empire of Volskaya has put in force a Declaration of War towards Republic of Marisca.");
}

}  // namespace
}  // namespace tolk
