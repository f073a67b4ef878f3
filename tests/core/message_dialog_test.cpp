// Tests of the message dialog: localized window and button captions reach the dialog service.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "core/message_dialog.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using platform::ButtonCaption;
using platform::DialogKind;
using platform::DialogResult;
using testing::ServiceScope;

// Every caption global holds a distinct text, as after loading.
class MessageDialogTest : public ::testing::Test {
 protected:
  // The captions are globals shared by the whole test program, so they are reset before being
  // filled: one not assigned here, such as a text for Retry, can't carry over a value from an
  // earlier test.
  MessageDialogTest() {
    ResetLocalStrings();
    strDlgWarningCaption = "Avertissement";
    strDlgErrorCaption = "Erreur";
    strDlgInformationCaption = "Information";
    strDlgConfirmationCaption = "Confirmation";
    strDlgMessageCaption = "Message";
    strBtnYesCaption = "Oui";
    strBtnNoCaption = "Non";
    strBtnOkCaption = "D'accord";
    strBtnCancelCaption = "Annuler";
    strBtnAbortCaption = "Abandonner";
    strBtnIgnoreCaption = "Ignorer";
    strBtnAllCaption = "Tout";
    // \xE0 is one byte, "à" in Latin-1; the space after it ends the hex escape, so the letters
    // that follow are not read as part of it.
    strBtnNoToAllCaption = "Non \xE0 tout";
    strBtnYesToAllCaption = "Oui \xE0 tout";
    strBtnHelpCaption = "Aide";
  }
  // The globals outlive the fixture, so the French texts are cleared for whichever test runs next.
  ~MessageDialogTest() override { ResetLocalStrings(); }

  // Its Dialogs member notes each captioned question in Asked and takes replies from Answers in
  // order. Tests that install another service put this one back themselves.
  ServiceScope Services;
};

TEST_F(MessageDialogTest, WindowCaptionFollowsTheDialogKind) {
  // The value 9 covers a kind without a caption of its own: it falls back to the Custom caption
  // "Message", yet must reach the service still as 9.
  const struct {
    DialogKind Kind;
    const char* Caption;
  } cases[] = {
      {DialogKind::Warning, "Avertissement"},      {DialogKind::Error, "Erreur"},
      {DialogKind::Information, "Information"},    {DialogKind::Confirmation, "Confirmation"},
      {DialogKind::Custom, "Message"},             {static_cast<DialogKind>(9), "Message"},
  };
  for (const auto& c : cases) {
    // Asked grows with every question, so without clearing it index 0 would stay the first case's
    // entry.
    Services.Dialogs.Asked.clear();
    LocalMessageDlg("Text", c.Kind, platform::dbOK);
    // ASSERT leaves the test at once on a wrong count, so Asked[0] below is not read from an empty
    // list.
    ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Services.Dialogs.Asked[0].Caption, c.Caption);
    EXPECT_EQ(Services.Dialogs.Asked[0].Kind, c.Kind);
    EXPECT_EQ(Services.Dialogs.Asked[0].Text, "Text");
  }
}

TEST_F(MessageDialogTest, YesNoCancelQuestionCarriesItsCaptionsAndGivesTheAnswer) {
  const unsigned buttons = platform::dbYes | platform::dbNo | platform::dbCancel;
  // One answer is used per call, so the three identical questions below give three different
  // results.
  Services.Dialogs.Answers = {DialogResult::Yes, DialogResult::No, DialogResult::Cancel};
  std::vector<int> results;
  for (int i = 0; i < 3; ++i)
    results.push_back(static_cast<int>(LocalMessageDlg("Quit?", DialogKind::Confirmation, buttons)));
  // The numeric values are pinned as well as the names: 6, 7 and 2 equal IDYES, IDNO and IDCANCEL
  // of the Windows API.
  EXPECT_EQ(results, (std::vector<int>{6, 7, 2}));
  ASSERT_EQ(Services.Dialogs.Asked.size(), 3u);
  const auto& asked = Services.Dialogs.Asked[0];
  EXPECT_EQ(asked.Caption, "Confirmation");
  EXPECT_EQ(asked.Buttons, buttons);
  // Vectors compare in order, and an OR-ed mask carries none, so this also fixes the sequence in
  // which LocalMessageDlg lists the captions.
  EXPECT_EQ(asked.ButtonCaptions, (std::vector<ButtonCaption>{{DialogResult::Yes, "Oui"},
                                                                {DialogResult::No, "Non"},
                                                                {DialogResult::Cancel, "Annuler"}}));
}

TEST_F(MessageDialogTest, RetryAndHelpKeepTheServiceCaptions) {
  // (1 << 11) - 1 is 2047, the eleven lowest bits set, which asks for every button at once.
  const unsigned every = (1u << 11) - 1;
  LocalMessageDlg("All", DialogKind::Warning, every);
  ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Asked[0].Buttons, every);
  // Nine entries for eleven buttons: Retry and Help are left out. Help is missing although the
  // fixture gave it the text "Aide", so its absence does not come from an empty caption.
  EXPECT_EQ(Services.Dialogs.Asked[0].ButtonCaptions,
            (std::vector<ButtonCaption>{{DialogResult::Yes, "Oui"},
                                        {DialogResult::No, "Non"},
                                        {DialogResult::Ok, "D'accord"},
                                        {DialogResult::Cancel, "Annuler"},
                                        {DialogResult::Abort, "Abandonner"},
                                        {DialogResult::Ignore, "Ignorer"},
                                        {DialogResult::All, "Tout"},
                                        {DialogResult::NoToAll, "Non \xE0 tout"},
                                        {DialogResult::YesToAll, "Oui \xE0 tout"}}));
}

TEST_F(MessageDialogTest, ShowMessageIsACustomDialogWithOneOkButton) {
  Services.Dialogs.Answers = {DialogResult::Ok};
  EXPECT_EQ(static_cast<int>(LocalShowMessage("Saved.")), 1);
  ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
  const auto& asked = Services.Dialogs.Asked[0];
  EXPECT_EQ(asked.Text, "Saved.");
  EXPECT_EQ(asked.Kind, DialogKind::Custom);
  EXPECT_EQ(asked.Caption, "Message");
  EXPECT_EQ(asked.Buttons, static_cast<unsigned>(platform::dbOK));
  EXPECT_EQ(asked.ButtonCaptions, (std::vector<ButtonCaption>{{DialogResult::Ok, "D'accord"}}));
}

TEST_F(MessageDialogTest, BeforeLoadingTheCaptionsAreEmpty) {
  // Undoes the texts the fixture's constructor has just set, giving the state before loading.
  ResetLocalStrings();
  LocalMessageDlg("Early", DialogKind::Error, platform::dbYes | platform::dbNo);
  ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Asked[0].Caption, "");
  // The mask decides which entries exist, not the texts: Yes and No are still listed, each with an
  // empty caption.
  EXPECT_EQ(Services.Dialogs.Asked[0].ButtonCaptions,
            (std::vector<ButtonCaption>{{DialogResult::Yes, ""}, {DialogResult::No, ""}}));
}

// A dialog service that asks a question of its own (with other buttons)
// while it is asked one, and notes the captions of each as they stand once
// its own question is answered.
class AskingAgainDialogs final : public platform::DialogService {
 public:
  // Filled after any inner question has returned, so the inner question's captions stand before
  // the outer's.
  std::vector<std::vector<ButtonCaption>> Captions;
  void ShowMessage(const std::string&) override {}
  // Notes nothing, so a question sent this way would be missed by the test's count of two.
  DialogResult Ask(const std::string&, DialogKind, unsigned, const std::string&) override { return DialogResult::No; }
  DialogResult AskWithCaptions(const std::string&, DialogKind, unsigned, const std::string&,
                               const std::vector<ButtonCaption>& captions) override {
    // Only the outermost call asks again; without the depth test each question would raise another
    // without end. The outer call sees 0 and raises it to 1, the inner sees 1 and skips this, and
    // each lowers it again on the way out.
    if (depth_++ == 0) LocalMessageDlg("Inner", DialogKind::Warning, platform::dbOK | platform::dbAbort);
    // The reference is copied only now, after the inner question: a caption list shared between
    // calls would show the inner buttons here.
    Captions.push_back(captions);
    --depth_;
    return DialogResult::No;
  }

 private:
  int depth_ = 0;
};

TEST_F(MessageDialogTest, EachQuestionCarriesOnlyItsOwnButtonCaptions) {
  // One question after another: a question with fewer buttons leaves none of the one before.
  const struct {
    // The cases go from three captions to one, then none, then two, so entries left from a longer
    // list would show up in the next case.
    unsigned Buttons;
    std::vector<ButtonCaption> Captions;
  } cases[] = {
      {platform::dbYes | platform::dbNo | platform::dbCancel,
       {{DialogResult::Yes, "Oui"}, {DialogResult::No, "Non"}, {DialogResult::Cancel, "Annuler"}}},
      {platform::dbOK, {{DialogResult::Ok, "D'accord"}}},
      {platform::dbRetry | platform::dbHelp, {}},
      {platform::dbNo | platform::dbAll, {{DialogResult::No, "Non"}, {DialogResult::All, "Tout"}}},
  };
  for (const auto& c : cases) {
    Services.Dialogs.Asked.clear();
    LocalMessageDlg("Which?", DialogKind::Confirmation, c.Buttons);
    ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Services.Dialogs.Asked[0].ButtonCaptions, c.Captions) << "buttons " << c.Buttons;
  }
  // A question asked while another is shown has its own captions, and leaves the other's as they were.
  AskingAgainDialogs dialogs;
  platform::SetDialogService(&dialogs);
  LocalMessageDlg("Outer", DialogKind::Confirmation, platform::dbYes | platform::dbNo);
  // Put back before the ASSERT below, which may leave the test early and would otherwise keep a
  // pointer to the destroyed local service.
  platform::SetDialogService(&Services.Dialogs);
  ASSERT_EQ(dialogs.Captions.size(), 2u);
  EXPECT_EQ(dialogs.Captions[0], (std::vector<ButtonCaption>{{DialogResult::Ok, "D'accord"},
                                                             {DialogResult::Abort, "Abandonner"}}));
  EXPECT_EQ(dialogs.Captions[1],
            (std::vector<ButtonCaption>{{DialogResult::Yes, "Oui"}, {DialogResult::No, "Non"}}));
}

// A service that shows no button captions is asked the plain question: the
// window caption of the kind still leads the text it is given, and the
// answer is the one its plain question gives.
TEST_F(MessageDialogTest, AServiceWithoutButtonCaptionsGetsTheWindowCaptionAndGivesItsAnswer) {
  // Declared before the service whose callback holds a reference to it, so it is destroyed after
  // that service.
  std::vector<std::pair<std::string, DialogResult>> logged;
  platform::HeadlessDialogs headless(false, [&](const std::string& text, DialogResult answer) {
    logged.emplace_back(text, answer);
  });
  EXPECT_FALSE(headless.ShowsButtonCaptions());
  EXPECT_TRUE(Services.Dialogs.ShowsButtonCaptions());
  // With no user to ask, the service picks the answer from the mask: No is taken over Yes and
  // Cancel, Cancel over Ok, Abort over Retry and Ignore. A lone button is its own answer, and an
  // empty mask gives None.
  const struct {
    DialogKind Kind;
    unsigned Buttons;
    const char* Logged;
    DialogResult Answer;
  } cases[] = {
      {DialogKind::Confirmation, platform::dbYes | platform::dbNo | platform::dbCancel, "Confirmation: Which?",
       DialogResult::No},
      {DialogKind::Warning, platform::dbOK | platform::dbCancel, "Avertissement: Which?", DialogResult::Cancel},
      {DialogKind::Error, platform::dbOK, "Erreur: Which?", DialogResult::Ok},
      {DialogKind::Information, platform::dbAbort | platform::dbRetry | platform::dbIgnore, "Information: Which?",
       DialogResult::Abort},
      {DialogKind::Custom, platform::dbHelp, "Message: Which?", DialogResult::Help},
      {static_cast<DialogKind>(9), 0, "Message: Which?", DialogResult::None},
  };
  platform::SetDialogService(&headless);
  for (const auto& c : cases) {
    logged.clear();
    EXPECT_EQ(LocalMessageDlg("Which?", c.Kind, c.Buttons), c.Answer) << c.Logged;
    ASSERT_EQ(logged.size(), 1u) << c.Logged;
    EXPECT_EQ(logged[0].first, c.Logged);
    EXPECT_EQ(logged[0].second, c.Answer) << c.Logged;
  }
  // Before the captions are loaded the question goes as it is.
  ResetLocalStrings();
  logged.clear();
  // An empty caption adds no prefix at all: the text logged is "Early?", not ": Early?".
  EXPECT_EQ(LocalMessageDlg("Early?", DialogKind::Error, platform::dbYes | platform::dbNo), DialogResult::No);
  platform::SetDialogService(&Services.Dialogs);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, "Early?");
  // The service that shows captions is still given them.
  LocalMessageDlg("Shown", DialogKind::Confirmation, platform::dbYes);
  // A count of one also shows that none of the questions put to the headless service reached this
  // one.
  ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
  // The caption is empty because the texts were reset above; the entry for Yes is still passed.
  EXPECT_EQ(Services.Dialogs.Asked[0].ButtonCaptions, (std::vector<ButtonCaption>{{DialogResult::Yes, ""}}));
}

TEST_F(MessageDialogTest, AHeadlessServiceAnswersWithoutTheCaptions) {
  // Built without a callback, so only the returned answers can be checked.
  platform::HeadlessDialogs quiet(false);
  platform::SetDialogService(&quiet);
  EXPECT_EQ(LocalMessageDlg("Quit?", DialogKind::Confirmation, platform::dbYes | platform::dbNo), DialogResult::No);
  EXPECT_EQ(LocalShowMessage("Done."), DialogResult::Ok);
  // The checks above are EXPECTs, which carry on after a failure, so this line is reached and the
  // pointer to the local service does not outlive it.
  platform::SetDialogService(&Services.Dialogs);
}

}  // namespace
}  // namespace tolk
