// Starting other programs with an argument list (never through a shell), waiting or not.
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

namespace tolk::platform {

namespace {

// Starts the program with its own name as the first argument; the child gets
// default signal handling and an empty signal mask, whatever the game set up
// for itself. Returns the child's id, or -1 when it could not be started.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::string& workingFolder = std::string()) {
  if (program.empty()) return -1;
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  sigset_t allSignals, noSignals;
  sigfillset(&allSignals);
  sigemptyset(&noSignals);
  posix_spawnattr_setsigdefault(&attributes, &allSignals);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return -1;
  }
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t child = -1;
  int error = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? child : -1;
}

// Waits for the child to end; its exit status, or -1 when a signal ended it
// or the wait failed.
int WaitForChild(pid_t child) {
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult RunProcessAndWait(const std::string& program, const std::vector<std::string>& args) {
  ProcessResult result;
  pid_t child = Spawn(program, args);
  if (child < 0) return result;
  result.Started = true;
  result.ExitCode = WaitForChild(child);
  return result;
}

bool StartProcess(const std::string& program, const std::vector<std::string>& args) {
  return StartProcessIn(program, args, std::string());
}

bool StartProcessIn(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingFolder) {
  pid_t child = Spawn(program, args, workingFolder);
  if (child < 0) return false;
  // Nobody waits for the program, so a small thread of its own collects its
  // end, and no finished child is left behind as a zombie.
  try {
    std::thread([child] { WaitForChild(child); }).detach();
  } catch (...) {
    // Without a thread the child is collected when this process ends; it
    // has been started all the same.
  }
  return true;
}

long CurrentProcessId() { return static_cast<long>(getpid()); }

}  // namespace tolk::platform
