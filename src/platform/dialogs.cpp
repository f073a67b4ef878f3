// The headless dialog service and the installed dialog service.
#include "platform/dialogs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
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

// Hands the bytes to the system's standard error at once, again after an
// interrupted or partial write. The stream's own buffer is passed by: the
// standard error stream buffers nothing (nothing here gives it a buffer), so
// what was written through it before has already gone out, in order.
void PutToStandardError(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

constexpr uint64_t HighBitOfEachByte = 0x8080808080808080ULL;

// Copies the text to out (room for its size) and tells whether every byte of
// it is below 0x80, which UTF-8 writes as Windows-1252 does. Eight bytes are
// copied and looked at in one step; the last eight of a text of eight or
// more are taken again from its end for the bytes the steps left over.
bool CopyIfAllAscii(char* out, std::string_view text) {
  const size_t size = text.size();
  const char* const in = text.data();
  uint64_t seen = 0;
  if (size >= sizeof(uint64_t)) {
    uint64_t word;
    for (size_t at = 0; at + sizeof word <= size; at += sizeof word) {
      std::memcpy(&word, in + at, sizeof word);
      std::memcpy(out + at, &word, sizeof word);
      seen |= word;
    }
    std::memcpy(&word, in + size - sizeof word, sizeof word);
    std::memcpy(out + size - sizeof word, &word, sizeof word);
    seen |= word;
    return (seen & HighBitOfEachByte) == 0;
  }
  unsigned char bytes = 0;
  for (size_t at = 0; at < size; ++at) {
    out[at] = in[at];
    bytes |= static_cast<unsigned char>(in[at]);
  }
  return bytes < 0x80;
}

// The line is built in a text kept from one message to the next (a burst of
// error lines echoes every one of them here) and written in one piece.
// Writing calls nothing that writes here again. Never destroyed, so that a
// message shown while the program's objects are destroyed still has it.
void WriteToStandardError(const std::string& cp1252Text) {
  static auto* kept = new std::string;
  std::string& line = *kept;
  // A text of plain ASCII (every error box of a burst, as a rule) is the
  // same in UTF-8: it is copied as it is, before its line end, into the
  // kept text, which is only grown for it and sent by its length.
  const size_t size = cp1252Text.size();
  if (line.size() < size + 1) line.resize(std::max<size_t>(size + 1, 256));
  if (CopyIfAllAscii(line.data(), cp1252Text)) {
    line[size] = '\n';
    PutToStandardError(line.data(), size + 1);
    return;
  }
  line.clear();
  AppendCp1252AsUtf8(line, cp1252Text);
  line += '\n';
  PutToStandardError(line.data(), line.size());
}

// A question with its caption: "Caption: text", over whatever the text held.
void SetCaptioned(std::string& out, const std::string& caption, const std::string& text) {
  out.assign(caption).append(": ").append(text);
}

}  // namespace

void HeadlessDialogs::ShowMessage(const std::string& text) {
  if (echo_) WriteToStandardError(text);
}

DialogResult HeadlessDialogs::Ask(const std::string& text, DialogKind, unsigned buttons,
                                  const std::string& caption) {
  DialogResult answer = CautiousAnswer(buttons);
  if (caption.empty()) {
    TellUnasked(text, answer);
    return answer;
  }
  if (captionedInUse_) {
    std::string captioned;
    SetCaptioned(captioned, caption, text);
    TellUnasked(captioned, answer);
    return answer;
  }
  captionedInUse_ = true;
  SetCaptioned(captioned_, caption, text);
  TellUnasked(captioned_, answer);
  captionedInUse_ = false;
  return answer;
}

void HeadlessDialogs::TellUnasked(const std::string& question, DialogResult answer) {
  if (questionLog_) {
    questionLog_(question, answer);
  } else if (echo_) {
    WriteToStandardError(question);
    WriteToStandardError(std::string("Answered: ") + NameOf(answer));
  }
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
