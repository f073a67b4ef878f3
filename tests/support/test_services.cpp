// Test doubles of the platform services and a scratch folder for tests.
#include "test_services.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/not_built.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace fs = std::filesystem;

// Puts test doubles in place of the platform's services and gives tests scratch files, temporary
// environment values and counts of log lines. The scope objects change process-wide state when
// built and undo it when destroyed, so they must be nested, not interleaved. The counting
// functions look through LogBuffers, which ServiceScope resets at both ends.
ServiceScope::ServiceScope() {
  platform::SetClock(&Clock);
  platform::SetDialogService(&Dialogs);
  platform::SetTerminationService(&Termination);
  ResetLogger();
  ResetNotBuiltReports();
}

ServiceScope::~ServiceScope() {
  // The logger is reset while the doubles are still installed; they are then withdrawn before the
  // members they point to are destroyed.
  ResetLogger();
  platform::SetClock(nullptr);
  platform::SetDialogService(nullptr);
  platform::SetTerminationService(nullptr);
}

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "tolk-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  NativeRoot = pattern;
  Root = NativeRoot;
  for (char& c : Root)
    if (c == '/') c = '\\';
  Root += '\\';
}

TempFolder::~TempFolder() {
  // The error code versions of these calls report failures through ec, so a failed clean-up does
  // not throw out of the destructor.
  std::error_code ec;
  // Restore write rights that a test may have taken away before removing.
  for (auto it = fs::recursive_directory_iterator(NativeRoot, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  // The iterator visits only what lies below the root, so the root needs its own call.
  fs::permissions(NativeRoot, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(NativeRoot, ec);
}

void TempFolder::Write(const std::string& relative, const std::string& content) const {
  fs::path p = fs::path(NativeRoot) / relative;
  fs::create_directories(p.parent_path());
  // Binary mode keeps "\r\n" as given, and an existing file is replaced.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

// A missing file reads as an empty text, just like an empty one; use Exists to tell them apart.
std::string TempFolder::Read(const std::string& relative) const {
  std::ifstream in(fs::path(NativeRoot) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempFolder::Exists(const std::string& relative) const {
  return fs::exists(fs::path(NativeRoot) / relative);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied, because the pointer from getenv may not outlive the change below. The
  // name is kept only as a pointer and must outlive this object.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_, old_->c_str(), 1);
  else
    unsetenv(name_);
}

void LoadDemoModTexts(int32_t language) {
  const std::string demo = TOLK_DEMO_MOD_DIR;
  LocalStringsMask = demo + "/Settings/LocalStrings*.csv";
  TFileParser::MakeAliases(demo + "/Aliases", TFileParser::AliasMarker);
  Language = language;
  // Comes last, since the mask, the aliases and the language have to be in place before the texts
  // are read.
  LoadLocalStrings();
}

int CountLogLines(std::string_view text) {
  int found = 0;
  for (const auto& buffer : LogBuffers)
    for (const auto& line : buffer)
      if (line.find(text) != std::string::npos) ++found;
  // A line counts once, however often it holds the text.
  return found;
}

int CountLogLinesWith(std::initializer_list<std::string_view> texts) {
  int found = 0;
  for (const auto& buffer : LogBuffers)
    for (const std::string& line : buffer) {
      // Starts as true, so an empty list of texts counts every line.
      bool all = true;
      for (std::string_view text : texts) all = all && line.find(text) != std::string::npos;
      if (all) ++found;
    }
  return found;
}

int CountLogLinesFrom(std::string_view source, std::string_view rest) {
  int found = 0;
  for (const auto& buffer : LogBuffers)
    for (const std::string& line : buffer) {
      const size_t at = line.find(source);
      if (at == std::string::npos) continue;
      // With the source "(Reporting)" at 0 in "(Reporting)  Loading general settings", the search
      // starts at 11 and finds 13, where the rest must begin. More text may follow the rest, and
      // only the first place where the source occurs is tried.
      const size_t after = line.find_first_not_of(' ', at + source.size());
      if (after != std::string::npos && line.compare(after, rest.size(), rest) == 0) ++found;
    }
  return found;
}

}  // namespace tolk::testing
