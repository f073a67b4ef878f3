// The message dialog: the dialog service's question with localized window and button captions.
#include "core/message_dialog.h"

#include <iterator>
#include <vector>

#include "core/local_string_keys.h"

namespace tolk {

namespace {

using platform::DialogKind;
using platform::DialogResult;

const std::string& WindowCaption(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning: return strDlgWarningCaption;
    case DialogKind::Error: return strDlgErrorCaption;
    case DialogKind::Information: return strDlgInformationCaption;
    case DialogKind::Confirmation: return strDlgConfirmationCaption;
    default: return strDlgMessageCaption;
  }
}

// The buttons in the order the dialog shows them, with the result each gives.
constexpr struct {
  unsigned Button;
  DialogResult Result;
} DialogButtons[] = {
    {platform::dbYes, DialogResult::Yes},        {platform::dbNo, DialogResult::No},
    {platform::dbOK, DialogResult::Ok},          {platform::dbCancel, DialogResult::Cancel},
    {platform::dbAbort, DialogResult::Abort},    {platform::dbRetry, DialogResult::Retry},
    {platform::dbIgnore, DialogResult::Ignore},  {platform::dbAll, DialogResult::All},
    {platform::dbNoToAll, DialogResult::NoToAll}, {platform::dbYesToAll, DialogResult::YesToAll},
    {platform::dbHelp, DialogResult::Help},
};

// The localized caption of a button by its result; nullptr for the buttons
// that keep the standard caption.
const std::string* ButtonCaptionFor(DialogResult result) {
  switch (result) {
    case DialogResult::Ok: return &strBtnOkCaption;
    case DialogResult::Cancel: return &strBtnCancelCaption;
    case DialogResult::Abort: return &strBtnAbortCaption;
    case DialogResult::Ignore: return &strBtnIgnoreCaption;
    case DialogResult::Yes: return &strBtnYesCaption;
    case DialogResult::No: return &strBtnNoCaption;
    case DialogResult::All: return &strBtnAllCaption;
    case DialogResult::NoToAll: return &strBtnNoToAllCaption;
    case DialogResult::YesToAll: return &strBtnYesToAllCaption;
    default: return nullptr;
  }
}

}  // namespace

DialogResult LocalMessageDlg(const std::string& text, DialogKind kind, unsigned buttons) {
  std::vector<platform::ButtonCaption> captions;
  captions.reserve(std::size(DialogButtons));
  for (const auto& entry : DialogButtons) {
    if (!(buttons & entry.Button)) continue;
    if (const std::string* caption = ButtonCaptionFor(entry.Result)) captions.push_back({entry.Result, *caption});
  }
  return platform::Dialogs().AskWithCaptions(text, kind, buttons, WindowCaption(kind), captions);
}

DialogResult LocalShowMessage(const std::string& text) {
  return LocalMessageDlg(text, DialogKind::Custom, platform::dbOK);
}

}  // namespace tolk
