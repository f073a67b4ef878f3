// The message dialog: the dialog service's question with localized window and button captions.
#pragma once
#include <string>

#include "platform/dialogs.h"

namespace tolk {

// Asks through the dialog service with the window caption of the dialog kind
// and the localized caption of each offered button that has one (Retry and
// Help keep the service's own). The captions are read at each call, so they
// are empty before the localized strings are loaded. The values of
// DialogResult are the modal results the callers rely on (6 Yes, 7 No ...).
platform::DialogResult LocalMessageDlg(const std::string& text, platform::DialogKind kind, unsigned buttons);
// The same dialog of the custom kind with one OK button.
platform::DialogResult LocalShowMessage(const std::string& text);

}  // namespace tolk
