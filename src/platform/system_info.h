// Facts about this machine, this user and this process.
#pragma once
#include <cstdint>
#include <string>

namespace tolk::platform {

std::string UserName();      // the login name; empty when the system gives none
std::string ComputerName();  // the host name; empty when the system gives none
// The operating system's name and version, as name, " (version ", version, ")".
std::string OsVersionText();

struct MemoryStatus {
  uint64_t TotalPhysical = 0, FreePhysical = 0;
  uint64_t TotalVirtual = 0, FreeVirtual = 0;
};
MemoryStatus GetMemoryStatus();
// The resident size of this process in bytes; -1 when unknown.
int64_t ProcessWorkingSet();
// Gives the pages of freed memory back to the system, so that a large part
// of the game freed (the host-side copies of the factions) leaves room for
// what comes next instead of staying counted in this process's size.
void ReturnFreeMemory();
// True when a debugger (any tracer) is attached to this process.
bool DebuggerAttached();

// Native paths, without a trailing '/'.
std::string ExecutablePath();   // the running program file
std::string HomeFolder();
std::string DocumentsFolder();  // XDG_DOCUMENTS_DIR, else ~/Documents
std::string StateFolder();      // XDG_STATE_HOME, else ~/.local/state
std::string DataHomeFolder();   // XDG_DATA_HOME, else ~/.local/share
std::string ConfigFolder();     // XDG_CONFIG_HOME, else ~/.config

}  // namespace tolk::platform
