// Facts about this machine, this user and this process.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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
// Does nothing while the heap holds less than a few megabytes free.
void ReturnFreeMemory();
// Tells the memory allocator to put a freed small block back among its free
// memory at once, joined to its free neighbours, instead of in a quick list
// of its size. The quick lists are gone through whole, all their blocks
// joined then, whenever a large block is freed or asked for, and a hosted
// turn frees a large block (a copy of a list of stacks, a file's text, a
// table) thousands of times after many small ones: joining each block when
// it is freed costs less than these passes.
void FreeSmallBlocksAtOnce();
// Tells the memory allocator to grow its heap by 64 MB at a time and to take
// blocks of up to 32 MB from it: the heap's reused memory then serves a
// turn's file texts and tables too, which would otherwise each be mapped on
// their own, be first written page by page, and be handed back when freed.
void KeepBlocksInLargeHeap();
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
