// Tests of the system facts (names, folders, memory) and of starting other programs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "support/test_services.h"

namespace tolk::platform {
namespace {

using testing::TempFolder;

using testing::ScopedEnv;

// ---- Facts about the system ---------------------------------------------

TEST(SystemInfoTest, NamesComeFromTheSystem) {
  if (const passwd* own = getpwuid(geteuid()))
    EXPECT_EQ(UserName(), own->pw_name);
  else
    EXPECT_FALSE(UserName().empty());
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  EXPECT_EQ(ComputerName(), host);

  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  std::string text = OsVersionText();
  std::string tail = std::string(" (version ") + names.release + ")";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.find('"'), std::string::npos) << "quotes of os-release are removed: " << text;
}

TEST(SystemInfoTest, MemoryAndProcessFacts) {
  MemoryStatus memory = GetMemoryStatus();
  EXPECT_GT(memory.TotalPhysical, 0u);
  EXPECT_LE(memory.FreePhysical, memory.TotalPhysical);
  EXPECT_GE(memory.TotalVirtual, memory.TotalPhysical);
  EXPECT_LE(memory.FreeVirtual, memory.TotalVirtual);

  int64_t before = ProcessWorkingSet();
  EXPECT_GT(before, 0);
  EXPECT_EQ(before % sysconf(_SC_PAGESIZE), 0);
  // Touching 64 MB makes the resident size grow by about as much.
  std::vector<char> block(64 << 20, 1);
  int64_t after = ProcessWorkingSet();
  EXPECT_GT(after, before + (32 << 20)) << static_cast<int>(block[12345]);

  std::string exe = ExecutablePath();
  EXPECT_EQ(exe.front(), '/');
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "tolk_platform_tests");
  EXPECT_TRUE(FileExists(exe));
}

// Set only in a program linked with the address checker, whose allocator then
// stands in for the system's (this file itself is built without it).
extern "C" __attribute__((weak)) void __asan_init();

bool AddressCheckerLinked() { return &__asan_init != nullptr; }

TEST(SystemInfoTest, ReturnFreeMemoryHandsBackLargeFreedParts) {
  // The address checker keeps freed blocks aside and serves them from its own
  // heap, which the system allocator's hand-back does not reach.
  if (AddressCheckerLinked()) GTEST_SKIP() << "the address checker's heap is not the system allocator's";
  // 64 MB freed in heap blocks, every other block of a run kept, so that the
  // freed ones cannot join one another or the top of the heap and are handed
  // back only page run by page run.
  constexpr size_t BlockSize = 64 * 1024;
  std::vector<void*> blocks;
  for (int i = 0; i < 2048; ++i) {
    blocks.push_back(std::malloc(BlockSize));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 1, BlockSize);
  }
  for (size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
  const int64_t before = ProcessWorkingSet();
  ReturnFreeMemory();
  const int64_t after = ProcessWorkingSet();
  for (size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
  EXPECT_LT(after, before - (32 << 20)) << "before " << before << ", after " << after;
}

TEST(SystemInfoTest, SmallBlocksFreedAreJoinedAtOnce) {
  if (AddressCheckerLinked()) GTEST_SKIP() << "the address checker's heap is not the system allocator's";
  // More small blocks of one size than the allocator keeps aside for each
  // thread, every other one kept so that the freed ones have a used neighbour:
  // before the call those past the thread's own few wait in the quick lists,
  // after it none does.
  const auto quickBlocksAfterFreeing = [] {
    std::vector<void*> blocks;
    for (int i = 0; i < 400; ++i) blocks.push_back(std::malloc(40));
    for (size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
    const size_t quick = mallinfo2().smblks;
    for (size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
    return quick;
  };
  EXPECT_GT(quickBlocksAfterFreeing(), 0u);
  FreeSmallBlocksAtOnce();
  EXPECT_EQ(quickBlocksAfterFreeing(), 0u);
}

TEST(SystemInfoTest, HeapKeepsLargeBlocks) {
  if (AddressCheckerLinked()) GTEST_SKIP() << "the address checker's heap is not the system allocator's";
  // In a process of its own: the allocator's settings would stay for the
  // tests after this one.
  EXPECT_EXIT(
      {
        int faults = 0;
        // Mapped on its own, a block lies far above the break; kept in the heap, below it.
        KeepBlocksInLargeHeap();
        for (const size_t bytes : {size_t{1} << 20, size_t{24} << 20}) {
          void* block = std::malloc(bytes);
          if (!block || reinterpret_cast<uintptr_t>(block) >= reinterpret_cast<uintptr_t>(sbrk(0))) {
            std::fprintf(stderr, "a block of %zu bytes is not in the heap\n", bytes);
            ++faults;
          }
          std::free(block);
        }
        std::exit(faults);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SystemInfoTest, FoldersFollowTheirEnvironmentVariables) {
  TempFolder temp;
  ScopedEnv home("HOME", "/home/jos\xC3\xA9/");  // UTF-8 from the system, with a trailing slash
  ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", temp.NativeRoot + "/config");
  ScopedEnv state("XDG_STATE_HOME", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);

  // Folders are native paths: UTF-8, as the system gives them (GamePath converts).
  EXPECT_EQ(HomeFolder(), "/home/jos\xC3\xA9");
  EXPECT_EQ(DocumentsFolder(), "/home/jos\xC3\xA9/Documents");
  EXPECT_EQ(StateFolder(), "/home/jos\xC3\xA9/.local/state");
  EXPECT_EQ(DataHomeFolder(), "/home/jos\xC3\xA9/.local/share");

  temp.Write("config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
  EXPECT_EQ(DocumentsFolder(), "/home/jos\xC3\xA9/Papiere");
  temp.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
  EXPECT_EQ(DocumentsFolder(), "/srv/docs");

  struct Case {
    const char* variable;
    const char* value;
    std::string (*folder)();
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"XDG_DOCUMENTS_DIR", "/data/My Docs/", DocumentsFolder, "/data/My Docs"},
      {"XDG_DOCUMENTS_DIR", "relative/docs", DocumentsFolder, "/srv/docs"},  // ignored: not absolute
      {"XDG_STATE_HOME", "/var/state", StateFolder, "/var/state"},
      {"XDG_STATE_HOME", "state", StateFolder, "/home/jos\xC3\xA9/.local/state"},
      {"XDG_DATA_HOME", "/d/share//", DataHomeFolder, "/d/share"},
      {"XDG_DATA_HOME", "", DataHomeFolder, "/home/jos\xC3\xA9/.local/share"},
  };
  for (const Case& c : cases) {
    ScopedEnv variable(c.variable, std::string(c.value));
    EXPECT_EQ(c.folder(), c.expected) << c.variable << "=" << c.value;
  }
}

// ---- Starting programs --------------------------------------------------

TEST(ProcessTest, RunAndWaitGivesTheExitStatus) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int exitCode;
  };
  const std::string awkward = "a b'c;\"d $HOME *";
  const std::vector<Case> cases = {
      {"/bin/true", {}, 0},
      {"false", {}, 1},  // found on PATH
      {"sh", {"-c", "exit 3"}, 3},
      // Arguments arrive one by one, unchanged: no shell splits or expands them.
      {"sh", {"-c", "test \"$1\" = \"$2\" && test $# = 2", "sh", awkward, "a b'c;\"d $HOME *"}, 0},
      {"sh", {"-c", "test $# = 1", "sh", awkward}, 0},
      {"sh", {"-c", "test -z \"$1\"", "sh", ""}, 0},
      {"sh", {"-c", "kill -9 $$"}, -1},  // ended by a signal
  };
  for (const Case& c : cases) {
    ProcessResult result = RunProcessAndWait(c.program, c.args);
    EXPECT_TRUE(result.Started) << c.program;
    EXPECT_EQ(result.ExitCode, c.exitCode) << c.program << " " << (c.args.empty() ? "" : c.args.back());
  }
}

TEST(ProcessTest, MissingProgramsDoNotStart) {
  TempFolder temp;
  temp.Write("not-a-program.sh", "exit 0\n");  // not executable
  for (const std::string& program :
       {std::string("/nonexistent/tolk-program"), std::string("tolk-no-such-program"), std::string(""),
        temp.NativeRoot + "/not-a-program.sh"}) {
    if (program.find("not-a-program") != std::string::npos && geteuid() == 0) continue;
    ProcessResult result = RunProcessAndWait(program, {"x"});
    EXPECT_FALSE(result.Started) << program;
    EXPECT_EQ(result.ExitCode, -1) << program;
    EXPECT_FALSE(StartProcess(program, {})) << program;
  }
}

// The children of this process that have ended but were not collected.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == getpid() &&
        state == 'Z')
      ++zombies;
  }
  closedir(proc);
  return zombies;
}

TEST(ProcessTest, StartedProgramsRunAndLeaveNoZombies) {
  TempFolder temp;
  const std::string marker = temp.NativeRoot + "/started";
  ASSERT_TRUE(StartProcess("sh", {"-c", "printf ran > \"$1\"", "sh", marker}));
  ASSERT_TRUE(StartProcess("/bin/true", {}));
  bool ran = false;
  int zombies = -1;
  for (int wait = 0; wait < 500; ++wait) {
    ran = temp.Exists("started");
    zombies = ZombieChildren();
    if (ran && zombies == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(zombies, 0);
}

}  // namespace
}  // namespace tolk::platform
