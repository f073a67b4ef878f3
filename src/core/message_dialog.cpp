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

// The captions of the buttons a question offers, over whatever the list held.
void SetCaptions(std::vector<platform::ButtonCaption>& captions, unsigned buttons) {
  captions.clear();
  for (const auto& entry : DialogButtons) {
    if (!(buttons & entry.Button)) continue;
    if (const std::string* caption = ButtonCaptionFor(entry.Result)) captions.push_back({entry.Result, *caption});
  }
}

// The caption list is kept from one question to the next (the logger asks
// one after every few errors of a burst), so that a question costs no list
// of its own. In use while its question is asked; a question asked meanwhile
// (by a dialog service that asks again) makes its own. Never destroyed, so
// that a question asked while the program's objects are destroyed has it.
std::vector<platform::ButtonCaption>& KeptCaptions() {
  static auto* captions = [] {
    auto* list = new std::vector<platform::ButtonCaption>;
    list->reserve(std::size(DialogButtons));
    return list;
  }();
  return *captions;
}
bool KeptCaptionsInUse = false;

}  // namespace

DialogResult LocalMessageDlg(const std::string& text, DialogKind kind, unsigned buttons) {
  // A service that shows no button (the window-less host's, asked after
  // every few errors of a burst) is asked the plain question, as its
  // AskWithCaptions would: the captions would be built for nothing.
  platform::DialogService& service = platform::Dialogs();
  if (!service.ShowsButtonCaptions()) return service.Ask(text, kind, buttons, WindowCaption(kind));
  if (KeptCaptionsInUse) {
    std::vector<platform::ButtonCaption> captions;
    captions.reserve(std::size(DialogButtons));
    SetCaptions(captions, buttons);
    return service.AskWithCaptions(text, kind, buttons, WindowCaption(kind), captions);
  }
  KeptCaptionsInUse = true;
  std::vector<platform::ButtonCaption>& captions = KeptCaptions();
  SetCaptions(captions, buttons);
  const DialogResult answer = service.AskWithCaptions(text, kind, buttons, WindowCaption(kind), captions);
  KeptCaptionsInUse = false;
  return answer;
}

DialogResult LocalShowMessage(const std::string& text) {
  return LocalMessageDlg(text, DialogKind::Custom, platform::dbOK);
}

}  // namespace tolk
