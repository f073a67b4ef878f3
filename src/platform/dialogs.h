// The dialog service: message boxes and questions, replaceable by tests and host mode.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tolk::platform {

enum class DialogKind { Warning, Error, Information, Confirmation, Custom };

// Button set of a question, as bit flags.
enum DialogButton : unsigned {
  dbYes = 1u << 0,
  dbNo = 1u << 1,
  dbOK = 1u << 2,
  dbCancel = 1u << 3,
  dbAbort = 1u << 4,
  dbRetry = 1u << 5,
  dbIgnore = 1u << 6,
  dbAll = 1u << 7,
  dbNoToAll = 1u << 8,
  dbYesToAll = 1u << 9,
  dbHelp = 1u << 10,
};

enum class DialogResult { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll, Help };

// The caption of the button that gives Result, shown in place of the standard one.
struct ButtonCaption {
  DialogResult Result;
  std::string Caption;
  bool operator==(const ButtonCaption&) const = default;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // A plain message box with an OK button. Text is Windows-1252.
  virtual void ShowMessage(const std::string& text) = 0;
  // A question with a caption and a set of DialogButton flags; returns the button chosen.
  virtual DialogResult Ask(const std::string& text, DialogKind kind, unsigned buttons,
                           const std::string& caption) = 0;
  // The same question with captions for some of its buttons. A service that
  // cannot relabel buttons asks the plain question.
  virtual DialogResult AskWithCaptions(const std::string& text, DialogKind kind, unsigned buttons,
                                       const std::string& caption, const std::vector<ButtonCaption>&) {
    return Ask(text, kind, buttons, caption);
  }
  // False for a service that never shows button captions: its
  // AskWithCaptions is its Ask, so that a caller may ask the plain question
  // without building the captions.
  virtual bool ShowsButtonCaptions() const { return true; }
};

// Where a question that nobody could be asked is recorded, with the answer taken for it.
using UnaskedQuestionLog = std::function<void(const std::string& text, DialogResult answer)>;

// The service for a program without a window: never blocks. Messages go to
// standard error (as UTF-8) when echo is on; a question is answered with the
// most cautious button offered: No, then Cancel, then OK, then the first one.
// With a question log, a question is not put to the console at all (nobody
// is there to read it, and a console full of questions hides what went
// wrong): it goes to the log with its answer.
class HeadlessDialogs final : public DialogService {
 public:
  explicit HeadlessDialogs(bool echo = true, UnaskedQuestionLog questionLog = nullptr)
      : echo_(echo), questionLog_(std::move(questionLog)) {}
  void ShowMessage(const std::string& text) override;
  DialogResult Ask(const std::string& text, DialogKind kind, unsigned buttons,
                   const std::string& caption) override;
  // Nobody sees a button here: a question is answered by the buttons it offers.
  bool ShowsButtonCaptions() const override { return false; }
  static DialogResult CautiousAnswer(unsigned buttons);
  // The name of an answer as a log line shows it ("No", "Cancel" ...).
  static const char* AnswerName(DialogResult result);

 private:
  // Logs or echoes a question nobody was asked, with the answer taken.
  void TellUnasked(const std::string& question, DialogResult answer);

  bool echo_;
  UnaskedQuestionLog questionLog_;
  // A captioned question is built in a text kept from one question to the
  // next (a burst of errors asks one after every few lines). In use while its
  // question is logged; a question asked meanwhile builds its own.
  std::string captioned_;
  bool captionedInUse_ = false;
};

// The service in use; a headless one unless another was installed.
DialogService& Dialogs();
// Installs a service (not owned); nullptr restores the headless default.
void SetDialogService(DialogService* service);

}  // namespace tolk::platform
