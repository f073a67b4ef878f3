// Tests of the message dialog: localized window and button captions reach the dialog service.
#include <gtest/gtest.h>

#include <string>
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
    strBtnNoToAllCaption = "Non \xE0 tout";
    strBtnYesToAllCaption = "Oui \xE0 tout";
    strBtnHelpCaption = "Aide";
  }
  ~MessageDialogTest() override { ResetLocalStrings(); }

  ServiceScope Services;
};

TEST_F(MessageDialogTest, WindowCaptionFollowsTheDialogKind) {
  const struct {
    DialogKind Kind;
    const char* Caption;
  } cases[] = {
      {DialogKind::Warning, "Avertissement"},      {DialogKind::Error, "Erreur"},
      {DialogKind::Information, "Information"},    {DialogKind::Confirmation, "Confirmation"},
      {DialogKind::Custom, "Message"},             {static_cast<DialogKind>(9), "Message"},
  };
  for (const auto& c : cases) {
    Services.Dialogs.Asked.clear();
    LocalMessageDlg("Text", c.Kind, platform::dbOK);
    ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Services.Dialogs.Asked[0].Caption, c.Caption);
    EXPECT_EQ(Services.Dialogs.Asked[0].Kind, c.Kind);
    EXPECT_EQ(Services.Dialogs.Asked[0].Text, "Text");
  }
}

TEST_F(MessageDialogTest, YesNoCancelQuestionCarriesItsCaptionsAndGivesTheAnswer) {
  const unsigned buttons = platform::dbYes | platform::dbNo | platform::dbCancel;
  Services.Dialogs.Answers = {DialogResult::Yes, DialogResult::No, DialogResult::Cancel};
  std::vector<int> results;
  for (int i = 0; i < 3; ++i)
    results.push_back(static_cast<int>(LocalMessageDlg("Quit?", DialogKind::Confirmation, buttons)));
  EXPECT_EQ(results, (std::vector<int>{6, 7, 2}));
  ASSERT_EQ(Services.Dialogs.Asked.size(), 3u);
  const auto& asked = Services.Dialogs.Asked[0];
  EXPECT_EQ(asked.Caption, "Confirmation");
  EXPECT_EQ(asked.Buttons, buttons);
  EXPECT_EQ(asked.ButtonCaptions, (std::vector<ButtonCaption>{{DialogResult::Yes, "Oui"},
                                                                {DialogResult::No, "Non"},
                                                                {DialogResult::Cancel, "Annuler"}}));
}

TEST_F(MessageDialogTest, RetryAndHelpKeepTheServiceCaptions) {
  const unsigned every = (1u << 11) - 1;
  LocalMessageDlg("All", DialogKind::Warning, every);
  ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Asked[0].Buttons, every);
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
  ResetLocalStrings();
  LocalMessageDlg("Early", DialogKind::Error, platform::dbYes | platform::dbNo);
  ASSERT_EQ(Services.Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Asked[0].Caption, "");
  EXPECT_EQ(Services.Dialogs.Asked[0].ButtonCaptions,
            (std::vector<ButtonCaption>{{DialogResult::Yes, ""}, {DialogResult::No, ""}}));
}

TEST_F(MessageDialogTest, AHeadlessServiceAnswersWithoutTheCaptions) {
  platform::HeadlessDialogs quiet(false);
  platform::SetDialogService(&quiet);
  EXPECT_EQ(LocalMessageDlg("Quit?", DialogKind::Confirmation, platform::dbYes | platform::dbNo), DialogResult::No);
  EXPECT_EQ(LocalShowMessage("Done."), DialogResult::Ok);
  platform::SetDialogService(&Services.Dialogs);
}

}  // namespace
}  // namespace tolk
