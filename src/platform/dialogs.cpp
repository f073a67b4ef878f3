// The headless dialog service and the installed dialog service.
#include "platform/dialogs.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/text_encoding.h"

namespace tolk::platform {

namespace {

HeadlessDialogs& DefaultDialogs() {
  static HeadlessDialogs dialogs(true);
  return dialogs;
}

std::atomic<DialogService*> installedDialogs{nullptr};

const char* NameOf(DialogResult result) {
  switch (result) {
    case DialogResult::None: return "None";
    case DialogResult::Ok: return "OK";
    case DialogResult::Cancel: return "Cancel";
    case DialogResult::Abort: return "Abort";
    case DialogResult::Retry: return "Retry";
    case DialogResult::Ignore: return "Ignore";
    case DialogResult::Yes: return "Yes";
    case DialogResult::No: return "No";
    case DialogResult::All: return "All";
    case DialogResult::NoToAll: return "No to all";
    case DialogResult::YesToAll: return "Yes to all";
    case DialogResult::Help: return "Help";
  }
  return "None";
}

// The line is built in a text kept from one message to the next (a burst of
// error lines echoes every one of them here) and written in one piece.
// Writing calls nothing that writes here again. Never destroyed, so that a
// message shown while the program's objects are destroyed still has it.
void WriteToStandardError(const std::string& cp1252Text) {
  static auto* kept = new std::string;
  std::string& line = *kept;
  line.clear();
  AppendCp1252AsUtf8(line, cp1252Text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void HeadlessDialogs::ShowMessage(const std::string& text) {
  if (echo_) WriteToStandardError(text);
}

DialogResult HeadlessDialogs::Ask(const std::string& text, DialogKind, unsigned buttons,
                                  const std::string& caption) {
  DialogResult answer = CautiousAnswer(buttons);
  std::string captioned;
  if (!caption.empty()) {
    captioned.reserve(caption.size() + 2 + text.size());
    captioned.append(caption).append(": ").append(text);
  }
  const std::string& question = caption.empty() ? text : captioned;
  if (questionLog_) {
    questionLog_(question, answer);
  } else if (echo_) {
    WriteToStandardError(question);
    WriteToStandardError(std::string("Answered: ") + NameOf(answer));
  }
  return answer;
}

const char* HeadlessDialogs::AnswerName(DialogResult result) { return NameOf(result); }

DialogResult HeadlessDialogs::CautiousAnswer(unsigned buttons) {
  // Nobody is there to answer, so take the choice that changes least.
  if (buttons & dbNo) return DialogResult::No;
  if (buttons & dbCancel) return DialogResult::Cancel;
  if (buttons & dbOK) return DialogResult::Ok;
  static constexpr struct {
    unsigned Button;
    DialogResult Result;
  } kInOrder[] = {
      {dbYes, DialogResult::Yes},         {dbAbort, DialogResult::Abort},
      {dbRetry, DialogResult::Retry},     {dbIgnore, DialogResult::Ignore},
      {dbAll, DialogResult::All},         {dbNoToAll, DialogResult::NoToAll},
      {dbYesToAll, DialogResult::YesToAll}, {dbHelp, DialogResult::Help},
  };
  for (const auto& entry : kInOrder)
    if (buttons & entry.Button) return entry.Result;
  return DialogResult::None;
}

DialogService& Dialogs() {
  DialogService* service = installedDialogs.load(std::memory_order_acquire);
  return service ? *service : DefaultDialogs();
}

void SetDialogService(DialogService* service) { installedDialogs.store(service, std::memory_order_release); }

}  // namespace tolk::platform
