// Facts about this machine, this user and this process, from the system's own sources.
#include "platform/system_info.h"

#include <malloc.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace tolk::platform {

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string SystemInfoWithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A folder below another; the root is not doubled.
std::string BelowFolder(const std::string& folder, const std::string& relative) {
  return (folder == "/" ? "" : folder) + "/" + relative;
}

// The password database entry of the effective user, or null.
const passwd* OwnEntry(passwd& entry, std::vector<char>& buffer) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  buffer.assign(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd* result = nullptr;
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  return result;
}

// The home folder as the system spells it (UTF-8).
std::string NativeHome() {
  std::string home = EnvironmentValue("HOME");
  if (home.empty()) {
    passwd entry{};
    std::vector<char> buffer;
    if (const passwd* own = OwnEntry(entry, buffer); own && own->pw_dir) home = own->pw_dir;
  }
  return SystemInfoWithoutTrailingSlashes(home);
}

// An XDG base folder: the variable when it holds an absolute path (the
// standard says relative ones are to be ignored), else the default below home.
std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
  std::string value = EnvironmentValue(variable);
  if (!value.empty() && value.front() == '/') return SystemInfoWithoutTrailingSlashes(value);
  return BelowFolder(NativeHome(), defaultBelowHome);
}

// The documents folder named in user-dirs.dirs, a line such as
// XDG_DOCUMENTS_DIR="$HOME/Documents"; empty when there is none.
std::string DocumentsFromUserDirs() {
  std::ifstream in(BelowFolder(XdgFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
  std::string line;
  const std::string_view key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
      value = value.size() == 5 ? NativeHome() : BelowFolder(NativeHome(), value.substr(6));
    if (!value.empty() && value.front() == '/') return SystemInfoWithoutTrailingSlashes(value);
  }
  return {};
}

// A value of /etc/os-release without its quotes and shell escapes.
std::string OsReleaseValue(std::string value) {
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

}  // namespace

std::string UserName() {
  passwd entry{};
  std::vector<char> buffer;
  std::string name;
  if (const passwd* own = OwnEntry(entry, buffer); own && own->pw_name) name = own->pw_name;
  if (name.empty()) name = EnvironmentValue("USER");
  if (name.empty()) name = EnvironmentValue("LOGNAME");
  return Utf8ToCp1252(name);
}

std::string ComputerName() {
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  return Utf8ToCp1252(name);
}

std::string OsVersionText() {
  std::string product;
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    std::string line;
    while (product.empty() && std::getline(in, line))
      if (line.rfind("PRETTY_NAME=", 0) == 0) product = OsReleaseValue(line.substr(12));
    if (!product.empty()) break;
  }
  utsname names{};
  bool haveNames = uname(&names) == 0;
  if (product.empty() && haveNames) product = names.sysname;
  std::string release = haveNames ? names.release : "";
  return Utf8ToCp1252(product + " (version " + release + ")");
}

MemoryStatus GetMemoryStatus() {
  MemoryStatus status;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return status;
  uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status.TotalPhysical = static_cast<uint64_t>(info.totalram) * unit;
  status.FreePhysical = static_cast<uint64_t>(info.freeram) * unit;
  // What the system can hand out in all: memory plus swap.
  status.TotalVirtual = (static_cast<uint64_t>(info.totalram) + info.totalswap) * unit;
  status.FreeVirtual = (static_cast<uint64_t>(info.freeram) + info.freeswap) * unit;
  return status;
}

int64_t ProcessWorkingSet() {
  std::ifstream in("/proc/self/statm");
  int64_t totalPages = 0, residentPages = 0;
  if (!(in >> totalPages >> residentPages)) return -1;
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0 || residentPages < 0) return -1;
  return residentPages * pageSize;
}

namespace {
// Where the heap began: its end at the program's start.
const uintptr_t HeapStart = reinterpret_cast<uintptr_t>(sbrk(0));
}  // namespace

void ReturnFreeMemory() {
  // The small blocks of freed objects stay in the allocator's heap, where a
  // later large block (a file's text) cannot reuse them; trimming hands the
  // whole free pages among them back.
  // Each run of free pages handed back costs the system a flush of this
  // process's address translations (up to a few hundred microseconds on a
  // virtual machine), and a small game's heap holds a hundred such runs for
  // well under a megabyte: below a few megabytes free, what would come back
  // cannot matter to the size of the process, and nothing is handed back.
  constexpr size_t MinFreeBytesWorthReturning = size_t{4} << 20;
  // Counting the free bytes walks every free block of the heap: a few
  // milliseconds, mostly cache misses, on the heap of a large game, which
  // holds far more than that free once a phase's objects are gone. A heap
  // grown that large is trimmed without counting.
  constexpr uintptr_t HeapTrimmedWithoutCounting = uintptr_t{64} << 20;
  const auto heapEnd = reinterpret_cast<uintptr_t>(sbrk(0));
  const bool large = heapEnd > HeapStart && heapEnd - HeapStart >= HeapTrimmedWithoutCounting;
  // The free space at the heap's top is not counted: the heap grows by tens
  // of megabytes at a time, never touched until used, and it is handed back
  // on its own as blocks are freed.
  if (!large) {
    const struct mallinfo2 info = mallinfo2();
    if (info.fordblks - info.keepcost < MinFreeBytesWorthReturning) return;
  }
  malloc_trim(0);
}

void FreeSmallBlocksAtOnce() { mallopt(M_MXFAST, 0); }

void KeepBlocksInLargeHeap() {
  // The allocator accepts no larger bound for blocks taken from its heap.
  constexpr int LargestHeapBlock = 32 << 20;
  constexpr int HeapGrowth = 64 << 20;
  mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
  mallopt(M_TOP_PAD, HeapGrowth);
}

bool DebuggerAttached() {
  // The kernel names the tracing process in the "TracerPid:" line; 0 means none.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("TracerPid:", 0) != 0) continue;
    long tracer = 0;
    return std::sscanf(line.c_str() + 10, "%ld", &tracer) == 1 && tracer != 0;
  }
  return false;
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(length));
    if (buffer.size() >= (1u << 16)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string HomeFolder() { return NativeHome(); }

std::string DocumentsFolder() {
  std::string value = EnvironmentValue("XDG_DOCUMENTS_DIR");
  if (value.empty() || value.front() != '/') value = DocumentsFromUserDirs();
  if (value.empty()) value = BelowFolder(NativeHome(), "Documents");
  return SystemInfoWithoutTrailingSlashes(value);
}

std::string StateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string DataHomeFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace tolk::platform
