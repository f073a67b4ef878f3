// What the fuzz targets share: quiet platform services, a scratch folder for the readers of files, and checks.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/log.h"
#include "definitions/abilities.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/termination.h"

namespace tolk::fuzzing {

// A critical line asks the program to end; here the request is only kept,
// so that the next input still runs in this process.
class KeptTermination final : public platform::TerminationService {
 public:
  void RequestTermination(int exitCode) override {
    if (!requested_) exitCode_ = exitCode;
    requested_ = true;
  }
  bool TerminationRequested() const override { return requested_; }
  int RequestedExitCode() const override { return exitCode_; }
  void AtSafePoint() override { requested_ = false; }

 private:
  bool requested_ = false;
  int exitCode_ = 0;
};

// No message box and no echo of the log lines, and a process that does not
// end on a critical line. Installed once, from LLVMFuzzerInitialize.
inline void InstallQuietServices() {
  static platform::HeadlessDialogs silent(false);
  static KeptTermination kept;
  platform::SetDialogService(&silent);
  platform::SetTerminationService(&kept);
}

// The start of every input: nothing logged or asked by the one before, and
// the message boxes of the logger off as outside full-debug mode, so that
// an input that logs many errors does not build a box text for each.
inline void StartInput() {
  ResetLogger();
  ErrorBoxLevel = 3;
  platform::Termination().AtSafePoint();
}

// One input from its start to its end, whatever return ends it: the lines
// it logged are freed when it ends rather than when the next one starts.
// Lines kept past an input count as memory it took and did not give back,
// and libFuzzer then runs that input a second time to look for a leak: a
// fifth of all runs of the order targets were such second runs.
class InputScope {
 public:
  InputScope() { StartInput(); }
  ~InputScope() { ResetLogger(); }
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;
};

// A fault the sanitizers cannot see: the fuzzer keeps the input that broke it.
inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The bytes made printable: control and non-ASCII bytes, and the backslash, as \xNN.
inline std::string Shown(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127 && c != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      text += escaped;
    }
  }
  return text;
}

// Every line made printable, each followed by "\\n", for a report of the
// lines a reader wrote.
inline std::string ShownLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += Shown(line) + "\\n";
  return text;
}

// The input cut in two at its first occurrence of the mark, for targets that
// write two files; the second part is empty when the mark is absent.
inline std::pair<std::string_view, std::string_view> CutAt(std::string_view bytes, std::string_view mark) {
  const size_t at = bytes.find(mark);
  if (at == std::string_view::npos) return {bytes, std::string_view()};
  return {bytes.substr(0, at), bytes.substr(at + mark.size())};
}

// A folder of one fuzzing process for the readers that take only files, on a
// memory file system when there is one, removed at the end of the run.
// Relative names use '/'; Game gives the path the engine takes ('\').
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name) {
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    native_ = (base / ("tolk-" + std::string(name) + "-" + std::to_string(getpid()))).string();
    fs::remove_all(native_);
    fs::create_directories(native_);
    game_ = platform::GamePath(native_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(native_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Native(std::string_view relative) const { return native_ + "/" + std::string(relative); }
  std::string Game(std::string_view relative) const {
    std::string path = game_ + "\\" + std::string(relative);
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  // Writes the bytes as the file, over what it held.
  void Write(std::string_view relative, std::string_view bytes) const {
    std::ofstream out(Native(relative), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(std::string_view relative) const {
    std::error_code ignored;
    std::filesystem::remove(Native(relative), ignored);
  }
  // The folder, made empty (or made).
  void Empty(std::string_view relative) const {
    std::error_code ignored;
    std::filesystem::remove_all(Native(relative), ignored);
    std::filesystem::create_directories(Native(relative));
  }

 private:
  std::string native_;  // with '/'
  std::string game_;    // the same with '\'
};

// A small program-wide ability table (UIDs 0 to 2) read from files of our
// own, so that the abilities that models name find their definitions.
inline void LoadSmallAbilityTable(const ScratchFolder& scratch) {
  scratch.Empty("Abilities");
  scratch.Write("Abilities/Dig.abi", "UID = 0\r\nKind = 3\r\nName = Dig\r\nLevel = 2\r\nProgRate = 5\r\nMaxUse = 1\r\n");
  scratch.Write("Abilities/March.abi", "UID = 1\r\nKind = 9\r\nName = March\r\nAppliance = GROUP\r\nParam0 = 2\r\n");
  scratch.Write("Abilities/Scout.abi", "UID = 2\r\nKind = 0\r\nName = Scout\r\nLevel = 1\r\nMaxUse = 3\r\n");
  AbiDefs = std::make_unique<TAbiDefs>(scratch.Game("Abilities"));
  Check(AbiDefs->Count() == 3);
}

}  // namespace tolk::fuzzing
