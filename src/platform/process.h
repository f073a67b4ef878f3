// Starting other programs with an argument list, never through a shell.
#pragma once
#include <string>
#include <vector>

namespace tolk::platform {

struct ProcessResult {
  bool Started = false;
  int ExitCode = -1;  // the exit status, or -1 when the program did not end normally
};

// Starts a program (a native path, or a name looked up on PATH) with its
// arguments and waits for it to end.
ProcessResult RunProcessAndWait(const std::string& program, const std::vector<std::string>& args);
// Starts a program and returns at once; false when it could not be started.
bool StartProcess(const std::string& program, const std::vector<std::string>& args);

// ---- The updater's start: a working folder of its own, and this program's id ----
// Starts a program in the working folder and returns at once; false when it
// could not be started.
bool StartProcessIn(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingFolder);
// The id of this process, as another program finds it.
long CurrentProcessId();

}  // namespace tolk::platform
