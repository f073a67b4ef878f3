// File and folder access for game paths: '\' separators, names found case-insensitively.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolk::platform {

// Game paths are written with '\' as in the data files and saves; an absolute
// one starts with '\'. NativePath turns one into a path of this system: every
// '\' becomes '/', and each component that does not exist under its own
// spelling is matched case-insensitively against its folder's entries (the
// first match in sorted order). Components that match nothing stay as given,
// so a path for a new file keeps its new name.
std::string NativePath(std::string_view gamePath);
// The reverse: every '/' becomes '\'.
std::string GamePath(std::string_view nativePath);

bool FileExists(std::string_view path);    // a regular file (or a link to one)
bool FolderExists(std::string_view path);  // a folder (or a link to one)
// Either of the two, as FileExists(path) || FolderExists(path) answers, with
// one look-up of the path.
bool FileOrFolderExists(std::string_view path);

// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceFolders(std::string_view path);
bool DeleteFileAt(std::string_view path);
// Removes a folder only when it is empty.
bool RemoveEmptyFolder(std::string_view path);
// Deletes a folder with everything below it, read-only entries included.
bool DeleteTreeAt(std::string_view path);

// Windows-style mask match: '*' any run, '?' one character, ASCII letters
// without regard to case; "*.*" and "*" match every name.
bool MatchesMask(std::string_view name, std::string_view mask);

enum class ListKind { Files, Folders, Both };
// Names (not paths) of the entries of a folder that match the mask, sorted
// case-insensitively (ties by byte order). "." and ".." are never listed.
std::vector<std::string> ListFolder(std::string_view folder, std::string_view mask,
                                    ListKind kind = ListKind::Files);
// Game paths of the matching files of a folder and all its subfolders: each
// folder's files in sorted order, a subfolder's matches inserted where the
// subfolder comes in the sorted listing.
std::vector<std::string> ListFilesRecursive(std::string_view folder, std::string_view mask);

// Copies a file; an existing target is replaced only when overwrite is set.
// The copy is written beside the target and renamed over it, so that a
// target is never left half written (or empty) by a crash or a full disk.
bool CopyFileTo(std::string_view source, std::string_view target, bool overwrite);
// Copies a file as CopyFileTo does with overwrite set, each piece of the copy
// read back as soon as it is written and compared with the piece read from
// the source; false when the copy cannot be made or reads back other bytes.
// The source is read once: a copy compared with SameFileBytes once made
// reads it a second time.
bool CopyFileChecked(std::string_view source, std::string_view target);
// Moves or renames a file; an existing target is replaced.
bool MoveFileAt(std::string_view from, std::string_view to);
// Moves a file into the user's trash (the freedesktop.org layout, under the
// data home), with its .trashinfo record; false when the file is missing or
// cannot be moved.
bool MoveToTrash(std::string_view path);
// True when a file can be created in the folder (writes and removes a probe named "!").
bool CanWriteInFolder(std::string_view folder);

// Reads a whole file; false when it is missing or cannot be read, or is larger than maxBytes.
bool ReadWholeFile(std::string_view path, std::string& out, uint64_t maxBytes = UINT64_MAX);
// The same for a regular file (or a link to one) only, as FileExists sees
// it, also giving the native path the file was looked for at, so that a
// caller that keeps it resolves the path once.
bool ReadRegularFile(std::string_view path, std::string& out, uint64_t maxBytes, std::string& nativePath);
// Reads up to count bytes from an offset; false when the file cannot be opened.
bool ReadFileBytes(std::string_view path, uint64_t offset, size_t count, std::string& out);
// Whether two files hold the same bytes; false when either is missing, cannot
// be read or is a folder. They are compared a piece (a megabyte) at a time,
// so that two large files are never held whole.
bool SameFileBytes(std::string_view a, std::string_view b);
// Writes to a temporary file in the same folder, flushes it, then renames it
// over the target, so that a crash never leaves half a file.
bool WriteFileAtomic(std::string_view path, std::string_view data);
// The same for a file made of pieces, written one after the other: a file
// put together from parts of texts held elsewhere is not first copied whole.
bool WritePiecesAtomic(std::string_view path, std::span<const std::string_view> pieces);
// Appends to a file, creating it when missing.
bool AppendToFile(std::string_view path, std::string_view data);
// Appends to a regular file that is there, first ending its last line with
// "\r\n" when it holds bytes and its last byte is not '\n'; only that last
// byte is read. Appended when the data went in (whether all of it could be
// written or not), Missing when there is no file (nothing written), and
// Refused when the file is there but is not a regular file that opens for
// reading and writing (nothing written).
enum class LineAppend { Appended, Missing, Refused };
LineAppend AppendOnNewLine(std::string_view path, std::string_view data);
// Writes to a temporary file in the same folder and renames it over the
// target, as WriteFileAtomic does, without waiting for the disk to hold the
// bytes first: for reports and dumps that only people read, where a crash of
// the program still never leaves half a file and a crash of the machine may
// at worst lose the last version.
bool WriteFileReplacing(std::string_view path, std::string_view data);

// A file kept open for appending, for files written a line at a time (the
// logs): the path is resolved and the file opened once, not for every line.
// Each Append hands its bytes to the system at once, with no buffer of ours,
// so that a crash of the program loses nothing appended. A file deleted
// meanwhile (its folder emptied, say) is created anew on the next Append.
// An exclusive lock on a file, held from TryLock until Unlock or the object's
// end (flock on the file, created when missing). Another program that asks for
// it is refused at once; inside this program the same file may be locked by
// several objects at a time, and the lock goes with the last of them. The
// file is removed when the lock goes, so that no file is left behind by a
// program that ended normally.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // False when another program holds the lock, or the file cannot be made.
  bool TryLock(std::string_view path);
  void Unlock();
  bool Held() const { return key_.first != 0 || key_.second != 0; }

 private:
  std::pair<uint64_t, uint64_t> key_{0, 0};  // the locked file's device and inode
};

// ---- Failures injected by tests --------------------------------------------

// The changes this layer makes to the disk: a file's content written, an
// entry renamed, an entry deleted, a folder made.
enum class FileChange { Write, Rename, Delete, CreateFolder };
// Asked before each change with its kind and the native path it changes; a
// false answer makes the change fail, as a full disk or a killed program
// would (a file being written is then left as its temporary file). For tests
// only: nothing is asked while no hook is installed.
using FileChangeHook = std::function<bool(FileChange, const std::string& nativePath)>;
// Installs the hook (not owned); nullptr removes it.
void SetFileChangeHook(const FileChangeHook* hook);

class AppendingFile {
 public:
  AppendingFile() = default;
  ~AppendingFile();
  AppendingFile(const AppendingFile&) = delete;
  AppendingFile& operator=(const AppendingFile&) = delete;

  // Appends to the file at the path, opening or creating it when it is not
  // the one open; false when it cannot be opened or written (it is then closed).
  // A file deleted since it was opened (by this program or another) is made
  // again at the path by the next Append.
  bool Append(std::string_view path, std::string_view data);
  // Closes the file; the next Append opens it again.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;  // the game path the open file was opened for
  int watch_ = -1;    // the system's watch on the open file, -1 when it has none
  uint32_t seenChanges_ = 0;  // the count of watched changes when the file was last checked
};

}  // namespace tolk::platform
