// Test doubles of the platform services and a scratch folder for tests.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/termination.h"

namespace tolk::testing {

// The object a pointer names, for a call through a pointer to member: written
// as (Deref(Member).*pointer) rather than (Member->*pointer), which the
// sanitizer build of our compiler misreads inside a test's own methods.
template <typename T>
T& Deref(T* object) {
  return *object;
}


// A clock that only moves when told.
class ManualClock final : public platform::Clock {
 public:
  uint32_t Tick = 0;
  int64_t CounterValue = 0;
  int64_t Frequency = 1000000;
  platform::LocalTime Time{2026, 1, 2, 13, 4, 5, 0};
  uint32_t TickCount() override { return Tick; }
  int64_t Counter() override { return CounterValue; }
  int64_t CounterFrequency() override { return Frequency; }
  platform::LocalTime Now() override { return Time; }
};

// Records every message and question; answers questions from a queue, then
// with DefaultAnswer.
class RecordingDialogs final : public platform::DialogService {
 public:
  // Everything one question carried.
  struct AskedQuestion {
    std::string Text, Caption;
    platform::DialogKind Kind;
    unsigned Buttons;
    std::vector<platform::ButtonCaption> ButtonCaptions;
  };
  std::vector<std::string> Messages;
  std::vector<std::string> Questions;  // the texts of Asked
  std::vector<AskedQuestion> Asked;
  std::vector<platform::DialogResult> Answers;
  platform::DialogResult DefaultAnswer = platform::DialogResult::No;
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  platform::DialogResult Ask(const std::string& text, platform::DialogKind kind, unsigned buttons,
                             const std::string& caption) override {
    return Record({text, caption, kind, buttons, {}});
  }
  platform::DialogResult AskWithCaptions(const std::string& text, platform::DialogKind kind, unsigned buttons,
                                         const std::string& caption,
                                         const std::vector<platform::ButtonCaption>& buttonCaptions) override {
    return Record({text, caption, kind, buttons, buttonCaptions});
  }

 private:
  platform::DialogResult Record(AskedQuestion question) {
    Questions.push_back(question.Text);
    Asked.push_back(std::move(question));
    if (!Answers.empty()) {
      auto answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    }
    return DefaultAnswer;
  }
};

// Records termination requests; never ends the test program.
class RecordingTermination final : public platform::TerminationService {
 public:
  int Requests = 0;
  int SafePointsPassed = 0;
  int ExitCode = 0;
  void RequestTermination(int exitCode) override {
    if (Requests++ == 0) ExitCode = exitCode;
  }
  bool TerminationRequested() const override { return Requests > 0; }
  int RequestedExitCode() const override { return ExitCode; }
  void AtSafePoint() override { ++SafePointsPassed; }
};

// Installs the three recording services for its lifetime and resets the
// logger, so that a test starts from a fresh process's state.
class ServiceScope {
 public:
  ServiceScope();
  ~ServiceScope();
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;
  ManualClock Clock;
  RecordingDialogs Dialogs;
  RecordingTermination Termination;
};

// A fresh empty folder under the system's temporary folder, removed with
// everything in it at the end of the scope. NativeRoot is a native path;
// Root is the same as a game path ('\' separators, with a trailing '\').
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string NativeRoot;
  std::string Root;
  // Writes a file below the root (native relative path with '/'), creating folders.
  void Write(const std::string& relative, const std::string& content) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
};

// Sets an environment variable (or unsets it, for nullopt) for the scope and
// puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Reads the demo mod's aliases and LocalStrings files in a language, the
// way the start-up does (the caller resets the parser and the texts first).
void LoadDemoModTexts(int32_t language);

// The number of pending log lines, on any channel, that contain the text.
int CountLogLines(std::string_view text);
// The number of pending log lines that contain every one of the texts.
int CountLogLinesWith(std::initializer_list<std::string_view> texts);
// The number of pending log lines where the source is followed, after its
// padding, by the rest.
int CountLogLinesFrom(std::string_view source, std::string_view rest);

}  // namespace tolk::testing
