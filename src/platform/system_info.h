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
// Asks the system for large pages for the memory allocator's heap, where the
// system gives them only to memory that asks for them: a page fault then maps
// 2 MB instead of 4 KB, and a turn of a large game took tens of thousands of
// faults. Called before the allocator's first block (the libraries' start-up
// included), once the heap's start is on a large page
// (AlignHeapStartToLargePages): the heap is made then, 64 MB at once
// (KeepBlocksInLargeHeap), its pages asked for before they are written, and
// SystemBlock asks for what it grows by later. False when nothing was asked
// (no such system, or the pages given to all memory or to none).
bool AskLargeHeapPages();
// True when the text of the system's large-page switch says the pages are
// given only to memory that asks for them ("always [madvise] never").
bool LargePagesOnRequest(std::string_view switchText);
// Moves the program's break up to the next boundary of the system's large
// pages. Called before the memory allocator first takes heap: its heap then
// starts on such a boundary, and all of it can be given large pages. A heap
// starting within one (where the system puts it at random) has its first
// pages mapped 4 KB at a time: hundreds of page faults, each of them costly
// on a virtual machine, for the first few hundred blocks of every turn.
void AlignHeapStartToLargePages();
// Tells the memory allocator to grow its heap by 64 MB at a time and to take
// blocks of up to 32 MB from it: the heap's large pages then serve a turn's
// file texts and tables too, which would otherwise each be mapped on their
// own, fault page by page, and be handed back when freed.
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
