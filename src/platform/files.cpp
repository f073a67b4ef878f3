// File and folder access for game paths: '\' separators, names found case-insensitively.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "platform/clock.h"
#include "platform/text_encoding.h"

namespace tolk::platform {

namespace fs = std::filesystem;

namespace {

// ---- Names --------------------------------------------------------------

unsigned char UpperAscii(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 32) : b;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// The order of every listing: upper-case bytes first, then the bytes
// themselves, so that names differing only in case still come in one order.
bool ComesBefore(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char ua = UpperAscii(a[i]), ub = UpperAscii(b[i]);
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) {
                                        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                      });
}

std::string WithSlashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// A name inside a folder; an empty folder means the current one.
std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out = folder;
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder to open for a native path; the current folder for an empty one.
std::string FolderToOpen(const std::string& native) { return native.empty() ? std::string(".") : native; }

std::string ParentOf(const std::string& native) {
  std::string path = WithoutTrailingSlashes(native);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastComponent(const std::string& native) {
  std::string path = WithoutTrailingSlashes(native);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The entries of a folder, read straight from the system in the pieces
// the system gives (as readdir reads them): opendir would first ask for the
// folder's status, which no listing here needs. "." and ".." are passed over.
class FolderReader {
 public:
  explicit FolderReader(const std::string& native)
      : fd_(open(FolderToOpen(native).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECTORY)) {}
  ~FolderReader() {
    if (fd_ >= 0) close(fd_);
  }
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  bool Opened() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // The next entry; nullptr at the end of the folder, or when it cannot be
  // read further (as readdir ends then).
  const dirent64* Next() {
    for (;;) {
      if (at_ >= filled_) {
        if (fd_ < 0) return nullptr;
        const ssize_t got = getdents64(fd_, buffer_, sizeof buffer_);
        if (got <= 0) return nullptr;
        filled_ = static_cast<size_t>(got);
        at_ = 0;
      }
      const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + at_);
      at_ += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      return entry;
    }
  }

 private:
  int fd_;
  size_t filled_ = 0;
  size_t at_ = 0;
  // As large as the piece readdir asks for, so that a folder takes as many calls.
  alignas(dirent64) char buffer_[32768];
};

// The entry of the folder whose name equals the given one without regard to
// ASCII case, the first in listing order; empty when there is none. opened
// tells whether the folder could be read at all, exact whether an entry of
// exactly that name was listed.
std::string FindIgnoringCase(const std::string& folder, std::string_view name, bool& opened, bool& exact) {
  FolderReader reader(folder);
  opened = reader.Opened();
  exact = false;
  std::string best;
  while (const dirent64* entry = reader.Next()) {
    const std::string_view candidate = entry->d_name;
    if (!SameNameIgnoringCase(candidate, name)) continue;
    exact = exact || candidate == name;
    if (best.empty() || ComesBefore(candidate, best)) best = candidate;
  }
  return best;
}

// ---- Resolving paths ----------------------------------------------------

// A path resolved component by component, as NativePath describes.
struct Resolution {
  std::string path;
  // Every component so far exists; once one is missing, the rest is kept as written.
  bool exists = true;
  // The last component was looked up in a folder that could not be read.
  bool folderUnreadable = false;
  // The last component's own status (links not followed), when its look-up
  // asked the system for it: a caller that wants the entry's kind then needs
  // to ask again only for a link.
  bool haveInfo = false;
  struct stat info {};
  // A native path the caller has just found nothing at, following links
  // (a status call or an opening that said ENOENT): the look-up of that
  // path as written is not asked again, only the folder's listing.
  std::string_view writtenMissing;
};

void AppendComponent(Resolution& resolution, std::string_view component) {
  std::string exact = Join(resolution.path, component);
  resolution.folderUnreadable = false;
  resolution.haveInfo = false;
  if (component == "." || component == ".." || !resolution.exists) {
    resolution.path = std::move(exact);
    return;
  }
  // Nothing found there through links leaves only a broken link of that
  // exact name, which the listing shows.
  const bool askWritten = exact != resolution.writtenMissing;
  if (askWritten && lstat(exact.c_str(), &resolution.info) == 0) {
    resolution.haveInfo = true;
    resolution.path = std::move(exact);
    return;
  }
  bool opened = false, exactListed = false;
  std::string match = FindIgnoringCase(resolution.path, component, opened, exactListed);
  if (!askWritten && (exactListed || !opened)) {
    // The name as written is there after all (a broken link), or the
    // folder may be searched though it cannot be listed: what the status
    // call as written answers decides, as it does without the hint.
    if (exactListed || lstat(exact.c_str(), &resolution.info) == 0) {
      resolution.haveInfo = !exactListed;
      resolution.path = std::move(exact);
      return;
    }
  }
  resolution.folderUnreadable = !opened;
  if (match.empty()) {
    resolution.exists = false;
    resolution.path = std::move(exact);
  } else {
    resolution.path = Join(resolution.path, match);
  }
}

// The folders of absolute paths resolved before, by their text as given
// (slashes, UTF-8): a data file then costs one look-up of its own name
// instead of one per component of its path, several times per file.
// Only folders that were all there are kept, and never a file's own name,
// so that a file or folder created since is found as before. A kept folder
// that has gone away (its last component is looked up in a folder that
// cannot be read) is resolved afresh; the program's own removals and moves
// empty the table.
class ResolvedFolders {
 public:
  std::optional<std::string> Find(const std::string& written) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = folders_.find(written);
    if (found == folders_.end()) return std::nullopt;
    return found->second;
  }

  // The native path of a name inside a kept folder, made without copying
  // the folder's path first; false when the folder is not kept.
  bool JoinInFolder(const std::string& written, std::string_view name, std::string& joined) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = folders_.find(written);
    if (found == folders_.end()) return false;
    joined = Join(found->second, name);
    return true;
  }

  void Keep(const std::string& written, const std::string& native) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A program reads from a few dozen folders: a table this full holds
    // folders of long ago, and starts again.
    if (folders_.size() >= MaxFolders) folders_.clear();
    folders_[written] = native;
  }

  void Forget(const std::string& written) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.erase(written);
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.clear();
  }

 private:
  static constexpr size_t MaxFolders = 4096;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> folders_;
};

// Never destroyed: files are still reached while the program's other
// objects are destroyed at exit (a last log line, say).
ResolvedFolders& KnownFolders() {
  static auto* folders = new ResolvedFolders;
  return *folders;
}

// ---- Kinds of entries ---------------------------------------------------

bool StatFollowing(const std::string& native, struct stat& info) {
  return !native.empty() && stat(native.c_str(), &info) == 0;
}

bool StatEntry(const std::string& native, struct stat& info) {
  return !native.empty() && lstat(WithoutTrailingSlashes(native).c_str(), &info) == 0;
}

bool IsFolder(const std::string& native) {
  struct stat info {};
  return StatFollowing(native, info) && S_ISDIR(info.st_mode);
}

struct FolderEntry {
  std::string Name;      // as on disk (UTF-8)
  std::string GameName;  // as the game writes it (Windows-1252)
  bool IsFile = false;
  bool IsFolder = false;
  bool IsLink = false;  // the entry itself is a symbolic link
};

// The entries of a folder (links followed to see what they are), in listing
// order. Entries that are neither a regular file nor a folder (a broken link,
// a device, a pipe) are left out: no game file can be one.
std::vector<FolderEntry> ReadFolder(FolderReader& reader) {
  std::vector<FolderEntry> entries;
  const int dirFd = reader.Fd();
  while (const dirent64* entry = reader.Next()) {
    std::string name = entry->d_name;
    bool isLink = entry->d_type == DT_LNK;
    bool isFile = entry->d_type == DT_REG;
    bool isFolder = entry->d_type == DT_DIR;
    // A regular file or a folder that is no link is what the listing says it
    // is; only links (followed) and entries of an unknown kind are asked about.
    if (!isFile && !isFolder) {
      struct stat info {};
      if (entry->d_type == DT_UNKNOWN && fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        isLink = S_ISLNK(info.st_mode);
      if (fstatat(dirFd, name.c_str(), &info, 0) != 0) continue;
      isFile = S_ISREG(info.st_mode);
      isFolder = S_ISDIR(info.st_mode);
    }
    std::string gameName = Utf8ToCp1252(name);
    FolderEntry item{std::move(name), std::move(gameName), isFile, isFolder, isLink};
    if (item.IsFile || item.IsFolder) entries.push_back(std::move(item));
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return ComesBefore(a.GameName, b.GameName); });
  return entries;
}

// A folder just listed, by the game text that the paths of its entries
// start with (the separator after it may be left out) and its native path,
// kept as resolved, as NativePath keeps the folder of a file it looks up:
// opening the entries then costs no look-up of the folder again. Only an
// absolute text is kept, as NativePath keeps only those.
void KeepListedFolder(std::string_view gameFolder, const std::string& native) {
  if (native.empty() || gameFolder.empty()) return;
  std::string written = WithSlashes(Cp1252ToUtf8(gameFolder));
  if (written.back() != '/') written += '/';
  if (written.front() != '/' || written.find_first_not_of('/') >= written.size() - 1) return;
  KnownFolders().Keep(written, WithoutTrailingSlashes(native));
}

// Whether a listed name, taken back from its game text, is the name on disk
// and holds no backslash (which a game path reads as a separator): only
// then does a path built from the game text lead to the entry.
bool NameRoundTrips(const FolderEntry& entry) {
  return entry.GameName.find('\\') == std::string::npos && Cp1252ToUtf8(entry.GameName) == entry.Name;
}

// ---- Failures injected by tests -------------------------------------------

std::atomic<const FileChangeHook*> changeHook{nullptr};

bool ChangeAllowed(FileChange change, const std::string& native) {
  const FileChangeHook* hook = changeHook.load(std::memory_order_acquire);
  return !hook || !*hook || (*hook)(change, native);
}

// Removes a temporary file left by a write that failed.
void RemoveTemporary(const std::string& temp) {
  if (!temp.empty() && ChangeAllowed(FileChange::Delete, temp)) unlink(temp.c_str());
}

// ---- Low-level file writing ---------------------------------------------

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Copies as CopyContents does, a piece (a megabyte) at a time, each piece
// read back from the copy (open for reading as back) as soon as it is
// written and compared with the piece read from the source: false when a
// piece cannot be read, written or read back, or reads back other bytes. The
// source is read once: a copy compared with its source once made reads the
// source a second time.
bool CopyContentsChecked(int from, int to, int back) {
  constexpr size_t Piece = size_t{1} << 20;
  // The pieces are read straight into buffers that nothing fills first:
  // only the bytes read are ever compared.
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(2 * Piece);
  char* const piece = buffer.get();
  char* const readBack = piece + Piece;
  uint64_t offset = 0;
  for (;;) {
    size_t have = 0;
    while (have < Piece) {
      const ssize_t got = read(from, piece + have, Piece - have);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) break;
      have += static_cast<size_t>(got);
    }
    if (!WriteAll(to, piece, have)) return false;
    size_t again = 0;
    while (again < have) {
      const ssize_t got = pread(back, readBack + again, have - again, static_cast<off_t>(offset + again));
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) return false;  // the copy holds fewer bytes than written
      again += static_cast<size_t>(got);
    }
    if (std::memcmp(piece, readBack, have) != 0) return false;
    offset += have;
    // A short piece is the end of the source; the copy holds no byte more.
    if (have < Piece) {
      struct stat copied {};
      return fstat(back, &copied) == 0 && static_cast<uint64_t>(copied.st_size) == offset;
    }
  }
}

bool CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof(buffer));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<size_t>(got))) return false;
  }
}

// Creates a new file with a name of its own beside the target, for writing
// the target's new content; -1 when none can be created.
int CreateFileBeside(const std::string& target, mode_t mode, std::string& created) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = target + "." + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    int fd = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  created.clear();
  return -1;
}

// Copies a file to a new file beside the target and renames that over the
// target, so that the target is either the old file or the whole copy. A
// checked copy is read back as it is written (see CopyContentsChecked).
bool CopyBesideThenRename(const std::string& source, const std::string& target, bool checked = false) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info {};
  bool ok = fstat(in, &info) == 0 && S_ISREG(info.st_mode);
  std::string temp;
  int out = ok ? CreateFileBeside(target, 0600, temp) : -1;
  ok = out >= 0 && ChangeAllowed(FileChange::Write, target);
  const int back = ok && checked ? open(temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  ok = ok && (checked ? back >= 0 && CopyContentsChecked(in, out, back) : CopyContents(in, out));
  ok = ok && fchmod(out, info.st_mode & 07777) == 0;
  ok = ok && fsync(out) == 0;
  if (back >= 0) close(back);
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  ok = ok && ChangeAllowed(FileChange::Rename, target) && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) RemoveTemporary(temp);
  return ok;
}

// Moves a file, copying it when source and target lie on different file systems.
bool MoveNative(const std::string& source, const std::string& target) {
  if (!ChangeAllowed(FileChange::Rename, target)) return false;
  if (rename(source.c_str(), target.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  struct stat info {};
  if (lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (!CopyBesideThenRename(source, target)) return false;
  // The copy is complete; a source that cannot go means the move failed,
  // though nothing is lost.
  return ChangeAllowed(FileChange::Delete, source) && unlink(source.c_str()) == 0;
}

// Removes a folder with everything below it. Folders get their owner's
// rights back first: here a file's own write bit does not guard it, its
// folder's does. Links are removed, never followed.
bool RemoveTree(const std::string& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  chmod(folder.c_str(), (info.st_mode & 07777) | S_IRWXU);
  std::vector<std::string> names;
  {
    FolderReader reader(folder);
    while (const dirent64* entry = reader.Next()) names.emplace_back(entry->d_name);
  }
  for (const std::string& name : names) {
    std::string child = Join(folder, name);
    struct stat childInfo {};
    if (lstat(child.c_str(), &childInfo) != 0) continue;
    if (S_ISDIR(childInfo.st_mode))
      RemoveTree(child);
    else if (ChangeAllowed(FileChange::Delete, child))
      unlink(child.c_str());
  }
  return ChangeAllowed(FileChange::Delete, folder) && rmdir(folder.c_str()) == 0;
}

// ---- The trash ----------------------------------------------------------

// The data home as the system spells it. (DataHomeFolder gives it as game
// text, which may have lost characters that Windows-1252 lacks.)
std::string DataHomeNative() {
  const char* value = std::getenv("XDG_DATA_HOME");
  if (value && value[0] == '/') return WithoutTrailingSlashes(value);
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) {
    const passwd* own = getpwuid(geteuid());
    home = own ? own->pw_dir : nullptr;
  }
  if (!home || !home[0]) return {};
  return Join(WithoutTrailingSlashes(home), ".local/share");
}

bool MakeFolder(const std::string& folder, mode_t mode) {
  return mkdir(folder.c_str(), mode) == 0 || (errno == EEXIST && IsFolder(folder));
}

// A path written as a URI path: unreserved characters and '/' stay, every
// other byte becomes %XX.
std::string PercentEncoded(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    auto b = static_cast<unsigned char>(c);
    bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                b == '_' || b == '.' || b == '~' || b == '/';
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d", value);
  return text;
}

std::string DeletionDate() {
  LocalTime now = GetClock().Now();
  char year[16];
  std::snprintf(year, sizeof(year), "%04d", now.Year);
  return std::string(year) + "-" + TwoDigits(now.Month) + "-" + TwoDigits(now.Day) + "T" + TwoDigits(now.Hour) +
         ":" + TwoDigits(now.Minute) + ":" + TwoDigits(now.Second);
}

// The mask a walk asks of each file name. A mask of one leading "*" and no
// other wildcard ("*.mdl", the usual one) matches exactly the names that end
// with the rest, without regard to ASCII case, as MatchesMask finds: that
// ending alone is compared, with no matching that goes back and forth.
class FileMask {
 public:
  explicit FileMask(std::string_view mask)
      : mask_(mask),
        plainEnding_(!mask.empty() && mask.front() == '*' && mask.find_first_of("*?", 1) == std::string_view::npos),
        ending_(plainEnding_ ? mask.substr(1) : std::string_view()) {}

  bool Matches(std::string_view name) const {
    if (!plainEnding_) return MatchesMask(name, mask_);
    return name.size() >= ending_.size() && SameNameIgnoringCase(name.substr(name.size() - ending_.size()), ending_);
  }

 private:
  std::string_view mask_;
  bool plainEnding_;
  std::string_view ending_;
};

// keepFolders: the game prefix, taken as a path, leads to the folder (see
// KeepListedFolder), so the folders walked are kept as resolved.
void CollectFiles(const std::string& native, const std::string& gamePrefix, const FileMask& mask, bool keepFolders,
                  std::set<std::pair<dev_t, ino_t>>& seenFolders, std::vector<std::string>& out) {
  std::vector<FolderEntry> entries;
  {
    // Opened as a folder (links followed), or not walked at all; closed
    // before the walk goes below it.
    FolderReader reader(native);
    struct stat info {};
    if (!reader.Opened() || fstat(reader.Fd(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    // A folder reached a second time (a bind mount, a folder mounted twice)
    // is listed once.
    if (!seenFolders.insert({info.st_dev, info.st_ino}).second) return;
    if (keepFolders) KeepListedFolder(gamePrefix, native);
    entries = ReadFolder(reader);
  }
  for (const FolderEntry& entry : entries) {
    // A link to a folder is not followed: it could lead back up the tree, or
    // out of it to anywhere in the file system (/proc, /sys, the root), and
    // the walk has to stay below the folder it was given.
    if (entry.IsFolder) {
      if (!entry.IsLink)
        CollectFiles(Join(native, entry.Name), gamePrefix + entry.GameName + "\\", mask,
                     keepFolders && NameRoundTrips(entry), seenFolders, out);
    } else if (mask.Matches(entry.GameName)) {
      out.push_back(gamePrefix + entry.GameName);
    }
  }
}

}  // namespace

// ---- Paths --------------------------------------------------------------

namespace {

// A game path as NativePath reads it: with slashes, in UTF-8, cut into its
// components (empty ones dropped).
struct SplitGamePath {
  std::string path;
  bool absolute = false;
  bool trailing = false;
  std::vector<std::string_view> components;  // views of path
  std::vector<size_t> starts;                // where each component starts in path

  explicit SplitGamePath(std::string_view gamePath) : path(WithSlashes(Cp1252ToUtf8(gamePath))) {
    if (path.empty()) return;
    absolute = path.front() == '/';
    trailing = path.back() == '/';
    const size_t most = static_cast<size_t>(std::count(path.begin(), path.end(), '/')) + 1;
    components.reserve(most);
    starts.reserve(most);
    for (size_t start = 0; start < path.size();) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) {
        components.emplace_back(path.data() + start, end - start);
        starts.push_back(start);
      }
      start = end + 1;
    }
  }

  // Relative paths depend on the current folder: only the folders of
  // absolute ones are kept.
  bool KeepsFolder() const { return absolute && components.size() >= 2; }
  // The text of the folder that holds component i (i >= 1), as the table of
  // resolved folders knows it.
  std::string FolderText(size_t i) const { return path.substr(0, starts[i]); }
};

// The native path of a game path's name as written, inside the folder the
// table of resolved folders holds for it; empty when the folder is not
// there. NativePath gives this path whenever an entry of that name exists.
std::string NameInKnownFolder(std::string_view gamePath) {
  // As SplitGamePath cuts the path, without its lists of components: the
  // folder is the text before the last component, which follows the last
  // separator, and is kept only for an absolute path with a component
  // before the last.
  const std::string path = WithSlashes(Cp1252ToUtf8(gamePath));
  if (path.empty() || path.front() != '/' || path.back() == '/') return {};
  const size_t last = path.rfind('/');
  if (path.find_first_not_of('/') >= last) return {};
  std::string joined;
  KnownFolders().JoinInFolder(path.substr(0, last + 1), std::string_view(path).substr(last + 1), joined);
  return joined;
}

}  // namespace

namespace {

// NativePath's look-up, with what it learnt of the last component on the
// way (Resolution). writtenMissing is a native path the caller has just found
// nothing at (see Resolution). trailing tells that the game path ended with
// a separator, which the native path then keeps: the last component's
// status was asked without it.
struct ResolvedPath : Resolution {
  bool trailing = false;
  // The status of the entry at the path, links followed, as a status call
  // gives it (at the path as it stands, or without its trailing
  // separators), answered from the look-up when it can be.
  bool Followed(struct stat& out, bool withTrailing) const {
    if (path.empty()) return false;
    // A component that is not there: the call would find nothing.
    if (!exists) return false;
    if (haveInfo && !S_ISLNK(info.st_mode) && !(withTrailing && trailing)) {
      out = info;
      return true;
    }
    return stat(withTrailing ? path.c_str() : WithoutTrailingSlashes(path).c_str(), &out) == 0;
  }
  // Whether the entry, links followed, is of the kind (S_IFREG, S_IFDIR).
  bool IsKind(mode_t kind) const {
    struct stat followed {};
    return Followed(followed, true) && (followed.st_mode & S_IFMT) == kind;
  }
  // The entry's own status as StatEntry gives it (trailing separators left out).
  bool EntryStatus(struct stat& entry) const {
    if (path.empty()) return false;
    if (!exists) return false;
    if (haveInfo) {
      entry = info;
      return true;
    }
    return StatEntry(path, entry);
  }
};

ResolvedPath ResolvePath(std::string_view gamePath, std::string_view writtenMissing = {}) {
  ResolvedPath resolution;
  try {
    // Game text is Windows-1252; the file system speaks UTF-8.
    const SplitGamePath split(gamePath);
    if (split.path.empty()) return resolution;
    const std::vector<std::string_view>& components = split.components;
    const bool keepFolder = split.KeepsFolder();
    const std::string folderText = keepFolder ? split.FolderText(components.size() - 1) : std::string();
    resolution.path = split.absolute ? "/" : "";
    resolution.writtenMissing = writtenMissing;
    // The folder itself when it is known; else the nearest folder above it
    // that is, from which only the rest is looked up.
    std::optional<std::string> known;
    std::string knownText;
    size_t from = 0;
    if (keepFolder) {
      for (size_t i = components.size() - 1; i >= 1 && !known; --i) {
        knownText = i == components.size() - 1 ? folderText : split.FolderText(i);
        known = KnownFolders().Find(knownText);
        if (known) from = i;
      }
    }
    const bool fromKnown = known.has_value();
    if (fromKnown) resolution.path = std::move(*known);
    bool knownGone = false;
    for (size_t i = from; i + 1 < components.size(); ++i) {
      AppendComponent(resolution, components[i]);
      knownGone = knownGone || (fromKnown && resolution.folderUnreadable);
    }
    if (keepFolder && resolution.exists && from + 1 < components.size())
      KnownFolders().Keep(folderText, resolution.path);
    if (!components.empty()) AppendComponent(resolution, components.back());
    if (knownGone || (fromKnown && resolution.folderUnreadable)) {
      // A folder kept is gone (removed or renamed by another program), or
      // could not be read below it: resolve the path again without it.
      KnownFolders().Forget(knownText);
      return ResolvePath(gamePath);
    }
    resolution.writtenMissing = {};
    resolution.trailing = split.trailing;
    if (split.trailing && !resolution.path.empty() && resolution.path.back() != '/') resolution.path += '/';
    return resolution;
  } catch (...) {
    return ResolvedPath{};
  }
}

}  // namespace

std::string NativePath(std::string_view gamePath) { return std::move(ResolvePath(gamePath).path); }

std::string GamePath(std::string_view nativePath) {
  std::string out = Utf8ToCp1252(nativePath);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

namespace {

// Whether a game path names an entry of one of the kinds (S_IFREG, S_IFDIR;
// the second may be 0), links followed, as a status call at the path
// NativePath gives tells.
bool GamePathIsKind(std::string_view path, mode_t kind, mode_t otherKind = 0) {
  const auto either = [&](const struct stat& info) {
    const mode_t found = info.st_mode & S_IFMT;
    return found == kind || (otherKind != 0 && found == otherKind);
  };
  // In a folder resolved before, a name that is there as written is the
  // one NativePath would find (it tries the name as written first): one
  // look at the entry then spares the look-up of the name.
  const std::string candidate = NameInKnownFolder(path);
  struct stat info {};
  if (!candidate.empty()) {
    if (stat(candidate.c_str(), &info) == 0) return either(info);
    if (errno == ENOENT) return ResolvePath(path, candidate).Followed(info, true) && either(info);
  }
  return ResolvePath(path).Followed(info, true) && either(info);
}

}  // namespace

bool FileExists(std::string_view path) {
  try {
    return GamePathIsKind(path, S_IFREG);
  } catch (...) {
    return false;
  }
}

bool FolderExists(std::string_view path) {
  try {
    return GamePathIsKind(path, S_IFDIR);
  } catch (...) {
    return false;
  }
}

bool FileOrFolderExists(std::string_view path) {
  try {
    return GamePathIsKind(path, S_IFREG, S_IFDIR);
  } catch (...) {
    return false;
  }
}

bool ForceFolders(std::string_view path) {
  try {
    const ResolvedPath resolved = ResolvePath(path);
    const std::string& native = resolved.path;
    if (native.empty()) return false;
    if (resolved.IsKind(S_IFDIR)) return true;
    if (!ChangeAllowed(FileChange::CreateFolder, native)) return false;
    std::error_code error;
    fs::create_directories(native, error);
    return IsFolder(native);
  } catch (...) {
    return false;
  }
}

bool DeleteFileAt(std::string_view path) {
  const ResolvedPath resolved = ResolvePath(path);
  std::string native = WithoutTrailingSlashes(resolved.path);
  struct stat info {};
  if (!resolved.EntryStatus(info) || S_ISDIR(info.st_mode)) return false;
  return ChangeAllowed(FileChange::Delete, native) && unlink(native.c_str()) == 0;
}

bool RemoveEmptyFolder(std::string_view path) {
  std::string native = WithoutTrailingSlashes(NativePath(path));
  KnownFolders().Clear();
  return !native.empty() && ChangeAllowed(FileChange::Delete, native) && rmdir(native.c_str()) == 0;
}

bool DeleteTreeAt(std::string_view path) {
  try {
    const ResolvedPath resolved = ResolvePath(path);
    std::string native = WithoutTrailingSlashes(resolved.path);
    // Never the whole file system, whatever a caller built.
    if (native.empty() || native == "/") return false;
    struct stat info {};
    if (!resolved.EntryStatus(info)) return false;
    KnownFolders().Clear();
    // A link to a folder goes, not what it points to.
    if (S_ISLNK(info.st_mode))
      return IsFolder(native) && ChangeAllowed(FileChange::Delete, native) && unlink(native.c_str()) == 0;
    if (!S_ISDIR(info.st_mode)) return false;
    return RemoveTree(native);
  } catch (...) {
    return false;
  }
}

// ---- Listing ------------------------------------------------------------

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  // Greedy matching that goes back to the last '*' on a mismatch: linear
  // for the usual masks, never exponential.
  size_t n = 0, m = 0;
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] != '*' && (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<std::string> ListFolder(std::string_view folder, std::string_view mask, ListKind kind) {
  std::vector<std::string> names;
  try {
    const std::string native = NativePath(folder);
    FolderReader reader(native);
    if (reader.Opened()) KeepListedFolder(folder, native);
    for (FolderEntry& entry : ReadFolder(reader)) {
      bool wanted = kind == ListKind::Both || (kind == ListKind::Files ? entry.IsFile : entry.IsFolder);
      if (wanted && MatchesMask(entry.GameName, mask)) names.push_back(std::move(entry.GameName));
    }
  } catch (...) {
    names.clear();
  }
  return names;
}

std::vector<std::string> ListFilesRecursive(std::string_view folder, std::string_view mask) {
  std::vector<std::string> paths;
  try {
    // A folder setting left empty (or a path that came out empty or as the
    // root) would make the walk list the current folder or the whole file
    // system: it lists nothing.
    const std::string native = WithoutTrailingSlashes(NativePath(folder));
    if (native.empty() || native == "/") return paths;
    std::string prefix = GamePath(folder);
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
    std::set<std::pair<dev_t, ino_t>> seenFolders;
    // The prefix leads to the folder when it is the folder's text as given.
    std::string written(folder);
    std::replace(written.begin(), written.end(), '/', '\\');
    if (!written.empty() && written.back() != '\\') written += '\\';
    CollectFiles(native, prefix, FileMask(mask), written == prefix, seenFolders, paths);
  } catch (...) {
    paths.clear();
  }
  return paths;
}

// ---- Copying and moving -------------------------------------------------

namespace {

bool CopyFileWith(std::string_view source, std::string_view target, bool overwrite, bool checked) {
  try {
    const ResolvedPath from = ResolvePath(source);
    const ResolvedPath to = ResolvePath(target);
    const std::string targetPath = WithoutTrailingSlashes(to.path);
    struct stat sourceInfo {}, targetInfo {};
    if (!from.Followed(sourceInfo, true) || !S_ISREG(sourceInfo.st_mode) || targetPath.empty()) return false;
    if (to.Followed(targetInfo, false)) {
      if (!overwrite || !S_ISREG(targetInfo.st_mode)) return false;
      // A file is never copied over itself (the name found the source).
      if (sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino) return false;
    }
    // Written beside the target first: truncating the target and writing into
    // it would leave it empty or half written when the program is killed or
    // the disk fills.
    return CopyBesideThenRename(from.path, targetPath, checked);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool CopyFileTo(std::string_view source, std::string_view target, bool overwrite) {
  return CopyFileWith(source, target, overwrite, false);
}

bool CopyFileChecked(std::string_view source, std::string_view target) {
  return CopyFileWith(source, target, true, true);
}

bool MoveFileAt(std::string_view from, std::string_view to) {
  try {
    const ResolvedPath resolvedSource = ResolvePath(from);
    const ResolvedPath resolvedTarget = ResolvePath(to);
    std::string source = WithoutTrailingSlashes(resolvedSource.path);
    std::string target = WithoutTrailingSlashes(resolvedTarget.path);
    struct stat sourceInfo {}, targetInfo {};
    if (!resolvedSource.EntryStatus(sourceInfo) || target.empty()) return false;
    // A folder moved takes the folders below it along.
    if (S_ISDIR(sourceInfo.st_mode) || S_ISLNK(sourceInfo.st_mode)) KnownFolders().Clear();
    if (resolvedTarget.EntryStatus(targetInfo) && sourceInfo.st_dev == targetInfo.st_dev &&
        sourceInfo.st_ino == targetInfo.st_ino) {
      // The target name found the source itself: a change of case only.
      // Rename to the new spelling as written.
      std::string written = WithoutTrailingSlashes(WithSlashes(to));
      target = Join(ParentOf(target), LastComponent(written));
      if (target == source) return true;
    }
    return MoveNative(source, target);
  } catch (...) {
    return false;
  }
}

bool MoveToTrash(std::string_view path) {
  try {
    const ResolvedPath resolved = ResolvePath(path);
    std::string native = WithoutTrailingSlashes(resolved.path);
    struct stat info {};
    if (!resolved.EntryStatus(info) || S_ISDIR(info.st_mode)) return false;
    std::error_code error;
    std::string absolute = fs::absolute(native, error).lexically_normal().string();
    if (error || absolute.empty()) return false;

    std::string dataHome = DataHomeNative();
    if (dataHome.empty()) return false;
    fs::create_directories(dataHome, error);
    std::string trash = Join(dataHome, "Trash");
    std::string files = Join(trash, "files");
    std::string infoFolder = Join(trash, "info");
    if (!MakeFolder(trash, 0700) || !MakeFolder(files, 0700) || !MakeFolder(infoFolder, 0700)) return false;

    std::string record = "[Trash Info]\nPath=" + PercentEncoded(absolute) + "\nDeletionDate=" + DeletionDate() + "\n";
    std::string name = LastComponent(absolute);
    // The record is created first, exclusively, so that it claims the name:
    // two programs trashing files of the same name never share one.
    std::string trashedName, recordPath;
    for (int attempt = 1; attempt <= 10000 && trashedName.empty(); ++attempt) {
      std::string candidate = attempt == 1 ? name : name + "." + std::to_string(attempt);
      struct stat existing {};
      if (lstat(Join(files, candidate).c_str(), &existing) == 0) continue;
      std::string candidateRecord = Join(infoFolder, candidate + ".trashinfo");
      int fd = open(candidateRecord.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      bool written = WriteAll(fd, record.data(), record.size());
      if (close(fd) != 0) written = false;
      if (!written) {
        unlink(candidateRecord.c_str());
        return false;
      }
      trashedName = candidate;
      recordPath = candidateRecord;
    }
    if (trashedName.empty()) return false;
    if (!MoveNative(native, Join(files, trashedName))) {
      // A copy that reached the trash while its source stayed would be a
      // second file; take it back out.
      struct stat left {};
      if (lstat(native.c_str(), &left) == 0) unlink(Join(files, trashedName).c_str());
      unlink(recordPath.c_str());
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool CanWriteInFolder(std::string_view folder) {
  try {
    std::string native = NativePath(folder);
    if (!IsFolder(FolderToOpen(native))) return false;
    std::string probe = Join(native, "!");
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
      // A file of that name is already there and is not ours to remove:
      // probe under a name of our own instead.
      fd = CreateFileBeside(probe, 0600, probe);
    }
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
  } catch (...) {
    return false;
  }
}

// ---- Reading and writing whole files ------------------------------------

namespace {

// Opens the file a game path names (flags that create nothing), as an
// opening at the path NativePath gives would, and gives that path; -1 with
// errno set when it does not open.
int OpenGamePath(std::string_view path, int flags, std::string& native) {
  // In a folder resolved before, a name that opens as written is the one
  // NativePath would find (it tries the name as written first): one
  // opening then spares the look-up of the name.
  std::string candidate = NameInKnownFolder(path);
  std::string_view missing;
  if (!candidate.empty()) {
    const int fd = open(candidate.c_str(), flags);
    if (fd >= 0) {
      native = std::move(candidate);
      return fd;
    }
    if (errno == ENOENT) missing = candidate;
  }
  native = std::move(ResolvePath(path, missing).path);
  if (native.empty()) {
    errno = ENOENT;
    return -1;
  }
  return open(native.c_str(), flags);
}

// Only a regular file is read when asked (regularOnly): it is then opened
// without waiting (a pipe would wait for a writer) and refused by its kind.
bool ReadOpenedFile(int fd, std::string& out, uint64_t maxBytes, bool regularOnly);

// The text of a file being read, in a string whose room past its text is
// handed out to be read into. A string made as long as the file would first
// fill itself with zeros, and the read would then write every byte a second
// time: a large game file is tens of megabytes. The room is the string
// buffer's own put area, so the bytes written into it and counted in are
// what the string finally holds; past the room, bytes are put in as usual.
class TReadText : public std::stringbuf {
 public:
  explicit TReadText(size_t expected) : std::stringbuf(Reserved(expected), std::ios_base::out) {}
  char* Room() { return pptr(); }
  size_t RoomSize() const { return static_cast<size_t>(epptr() - pptr()); }
  // count bytes were written at Room(): at most RoomSize() and LargestTake.
  static constexpr size_t LargestTake = size_t{1} << 30;
  void Took(size_t count) { pbump(static_cast<int>(count)); }
  void Put(const char* bytes, size_t count) { sputn(bytes, static_cast<std::streamsize>(count)); }
  std::string Text() && { return std::move(*this).str(); }

 private:
  static std::string Reserved(size_t expected) {
    std::string text;
    text.reserve(expected);
    return text;
  }
};

// Reads a file opened for reading, and closes it.
bool ReadOpenedFile(int fd, std::string& out, uint64_t maxBytes, bool regularOnly) {
  out.clear();
  try {
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode) && (!regularOnly || S_ISREG(info.st_mode)) &&
              static_cast<uint64_t>(info.st_size) <= maxBytes;
    // The bytes are read straight into the text, as many as the file has;
    // a file that tells no size goes on through the buffer. A regular file
    // is read up to the size it had when it was opened, without one more
    // call to be told that nothing follows: the bytes a writer may append
    // meanwhile belong to a later state of the file than the one read.
    const uint64_t size = ok && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    const bool readToSize = S_ISREG(info.st_mode) && size > 0;
    TReadText text(static_cast<size_t>(size));
    uint64_t have = 0;
    char buffer[65536];
    while (ok && !(readToSize && have == size)) {
      const bool direct = text.RoomSize() > 0;
      char* into = direct ? text.Room() : buffer;
      ssize_t got = read(fd, into, direct ? std::min(text.RoomSize(), TReadText::LargestTake) : sizeof(buffer));
      if (got < 0) {
        if (errno == EINTR) continue;
        ok = false;
      } else if (got == 0) {
        break;
      } else if (have + static_cast<uint64_t>(got) > maxBytes) {
        ok = false;  // it grew past the limit while being read
      } else {
        if (direct)
          text.Took(static_cast<size_t>(got));
        else
          text.Put(buffer, static_cast<size_t>(got));
        have += static_cast<uint64_t>(got);
      }
    }
    close(fd);
    if (ok) out = std::move(text).Text();
    return ok;
  } catch (...) {
    out.clear();
    return false;
  }
}

}  // namespace

bool ReadWholeFile(std::string_view path, std::string& out, uint64_t maxBytes) {
  try {
    std::string native;
    const int fd = OpenGamePath(path, O_RDONLY | O_CLOEXEC, native);
    if (fd < 0) {
      out.clear();
      return false;
    }
    return ReadOpenedFile(fd, out, maxBytes, false);
  } catch (...) {
    out.clear();
    return false;
  }
}

bool ReadRegularFile(std::string_view path, std::string& out, uint64_t maxBytes, std::string& nativePath) {
  try {
    const int fd = OpenGamePath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, nativePath);
    if (fd < 0) {
      out.clear();
      return false;
    }
    return ReadOpenedFile(fd, out, maxBytes, true);
  } catch (...) {
    out.clear();
    nativePath.clear();
    return false;
  }
}

bool ReadFileBytes(std::string_view path, uint64_t offset, size_t count, std::string& out) {
  out.clear();
  try {
    std::string native;
    int fd = OpenGamePath(path, O_RDONLY | O_CLOEXEC, native);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    // Never reserve more than the file can give, whatever count was asked.
    uint64_t available = ok && static_cast<uint64_t>(info.st_size) > offset ? info.st_size - offset : 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, available));
    // Read straight into the room of the text, as a whole file is.
    TReadText text(wanted);
    size_t have = 0;
    while (ok && have < wanted && text.RoomSize() > 0) {
      const size_t ask = std::min({wanted - have, text.RoomSize(), TReadText::LargestTake});
      ssize_t got = pread(fd, text.Room(), ask, static_cast<off_t>(offset + have));
      if (got < 0) {
        if (errno == EINTR) continue;
        ok = false;
      } else if (got == 0) {
        break;
      } else {
        text.Took(static_cast<size_t>(got));
        have += static_cast<size_t>(got);
      }
    }
    close(fd);
    if (ok) out = std::move(text).Text();
    return ok;
  } catch (...) {
    out.clear();
    return false;
  }
}

namespace {

// An open file for the comparison of two files, with the size it had when opened.
struct ComparedFile {
  int Fd = -1;
  uint64_t Size = 0;
  ~ComparedFile() {
    if (Fd >= 0) close(Fd);
  }
  // False when the file is missing, cannot be opened or is a folder.
  bool Open(std::string_view path) {
    std::string native;
    Fd = OpenGamePath(path, O_RDONLY | O_CLOEXEC, native);
    if (Fd < 0) return false;
    struct stat info {};
    if (fstat(Fd, &info) != 0 || S_ISDIR(info.st_mode)) return false;
    Size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return true;
  }
  // Reads up to count bytes from the offset, no further than the size it
  // had: a file that tells no size (a device) gives nothing, and one that
  // grows meanwhile is compared as it was. Gives the bytes read, or -1.
  int64_t ReadPiece(uint64_t offset, size_t count, char* into) const {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count, Size > offset ? Size - offset : 0));
    size_t have = 0;
    while (have < want) {
      ssize_t got = pread(Fd, into + have, want - have, static_cast<off_t>(offset + have));
      if (got < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (got == 0) break;  // it shrank meanwhile
      have += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(have);
  }
};

}  // namespace

bool SameFileBytes(std::string_view a, std::string_view b) {
  try {
    ComparedFile first, second;
    if (!first.Open(a) || !second.Open(b)) return false;
    if (first.Size != second.Size) return false;
    // The pieces are read straight into buffers that nothing fills first:
    // only the bytes read are ever compared.
    constexpr size_t Piece = size_t{1} << 20;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(2 * Piece);
    char* const one = buffer.get();
    char* const two = one + Piece;
    for (uint64_t offset = 0;; offset += Piece) {
      const int64_t gotOne = first.ReadPiece(offset, Piece, one);
      const int64_t gotTwo = second.ReadPiece(offset, Piece, two);
      if (gotOne < 0 || gotTwo < 0 || gotOne != gotTwo) return false;
      if (std::memcmp(one, two, static_cast<size_t>(gotOne)) != 0) return false;
      // A short piece is the end of both files.
      if (static_cast<size_t>(gotOne) < Piece) return true;
    }
  } catch (...) {
    return false;
  }
}

namespace {

// Writes the pieces, one after the other, to a temporary file beside the target and renames it over
// the target, waiting first for the disk to hold them when asked.
bool WriteBesideAndRename(std::string_view path, std::span<const std::string_view> pieces, bool waitForDisk) {
  try {
    std::string native = NativePath(path);
    if (native.empty() || native.back() == '/') return false;
    std::string temp;
    int fd = CreateFileBeside(native, 0666, temp);
    if (fd < 0) return false;
    bool ok = ChangeAllowed(FileChange::Write, native);
    for (const std::string_view piece : pieces) ok = ok && WriteAll(fd, piece.data(), piece.size());
    ok = ok && (!waitForDisk || fsync(fd) == 0);
    if (close(fd) != 0) ok = false;
    ok = ok && ChangeAllowed(FileChange::Rename, native) && rename(temp.c_str(), native.c_str()) == 0;
    if (!ok) RemoveTemporary(temp);
    return ok;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool WriteFileAtomic(std::string_view path, std::string_view data) {
  return WriteBesideAndRename(path, std::span<const std::string_view>(&data, 1), true);
}

bool WritePiecesAtomic(std::string_view path, std::span<const std::string_view> pieces) {
  return WriteBesideAndRename(path, pieces, true);
}

bool WriteFileReplacing(std::string_view path, std::string_view data) {
  return WriteBesideAndRename(path, std::span<const std::string_view>(&data, 1), false);
}

namespace {

int OpenForAppending(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) return -1;
  return open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

}  // namespace

bool AppendToFile(std::string_view path, std::string_view data) {
  int fd = OpenForAppending(path);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  if (close(fd) != 0) ok = false;
  return ok;
}

LineAppend AppendOnNewLine(std::string_view path, std::string_view data) {
  std::string native;
  // Opened without blocking, so that a pipe of that name is refused at once.
  const int fd = OpenGamePath(path, O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK, native);
  if (fd < 0) return errno == ENOENT ? LineAppend::Missing : LineAppend::Refused;
  struct stat info {};
  char last = '\n';
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       (info.st_size == 0 || pread(fd, &last, 1, info.st_size - 1) == 1);
  if (!regular) {
    close(fd);
    return LineAppend::Refused;
  }
  if (info.st_size > 0 && last != '\n') {
    std::string text;
    text.reserve(data.size() + 2);
    text.append("\r\n").append(data);
    WriteAll(fd, text.data(), text.size());
  } else {
    WriteAll(fd, data.data(), data.size());
  }
  close(fd);
  return LineAppend::Appended;
}

// ---- Locks --------------------------------------------------------------

namespace {

// The files this program holds locked, by device and inode, with the open
// file that holds each lock and the number of FileLock objects that share it.
struct HeldLock {
  int Fd = -1;
  std::string Native;
  int Count = 0;
};

std::mutex heldLocksMutex;

std::map<std::pair<uint64_t, uint64_t>, HeldLock>& HeldLocks() {
  static auto* locks = new std::map<std::pair<uint64_t, uint64_t>, HeldLock>;
  return *locks;
}

std::pair<uint64_t, uint64_t> KeyOf(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

FileLock::~FileLock() { Unlock(); }

bool FileLock::TryLock(std::string_view path) {
  Unlock();
  try {
    const std::string native = WithoutTrailingSlashes(NativePath(path));
    if (native.empty()) return false;
    std::lock_guard<std::mutex> guard(heldLocksMutex);
    // A holder removes the file when it lets go: a file opened just before
    // that is locked in vain, so the lock counts only when the path still
    // names the file that was locked.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int fd = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) return false;
      struct stat opened {};
      if (fstat(fd, &opened) != 0) {
        close(fd);
        return false;
      }
      auto held = HeldLocks().find(KeyOf(opened));
      if (held != HeldLocks().end()) {
        // Locked already by this program: shared, not taken twice.
        close(fd);
        ++held->second.Count;
        key_ = held->first;
        return true;
      }
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
      }
      struct stat named {};
      if (stat(native.c_str(), &named) != 0 || KeyOf(named) != KeyOf(opened)) {
        close(fd);
        continue;
      }
      HeldLocks()[KeyOf(opened)] = HeldLock{fd, native, 1};
      key_ = KeyOf(opened);
      return true;
    }
  } catch (...) {
  }
  return false;
}

void FileLock::Unlock() {
  if (!Held()) return;
  std::lock_guard<std::mutex> guard(heldLocksMutex);
  auto held = HeldLocks().find(key_);
  key_ = {0, 0};
  if (held == HeldLocks().end() || --held->second.Count > 0) return;
  // Removed while still locked, so that nobody locks a file on its way out.
  struct stat named {};
  if (stat(held->second.Native.c_str(), &named) == 0 && KeyOf(named) == held->first &&
      ChangeAllowed(FileChange::Delete, held->second.Native))
    unlink(held->second.Native.c_str());
  close(held->second.Fd);
  HeldLocks().erase(held);
}

void SetFileChangeHook(const FileChangeHook* hook) { changeHook.store(hook, std::memory_order_release); }

namespace {

// An appending file stays open between writes, so a file deleted meanwhile
// would swallow every later line. Asking the system for the file's link
// count before each write cost a system call per line, as much as the write
// itself. Instead the system watches the open files (inotify) and signals
// this process when one of them loses a name or has its attributes changed;
// the signal's handler counts, and a file is looked at only when the count
// has moved since its last look. The signal arrives before the call that
// deleted the file returns (in this process) or at once (in another), so
// the next line finds the change as the per-line look did. Where the watch
// cannot be set up (no inotify, the signal taken by other code), every
// append looks at its file as before.
std::atomic<int> watchFd{-1};
std::atomic<uint32_t> watchedChanges{0};
constexpr uint32_t WatchedEvents = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

extern "C" void OnWatchedFileChanged(int) {
  const int savedErrno = errno;
  // Emptied, so that the queue never fills; what the events say is not
  // needed, as each file looks at itself.
  alignas(inotify_event) char events[4096];
  const int fd = watchFd.load(std::memory_order_relaxed);
  if (fd >= 0)
    while (read(fd, events, sizeof events) > 0) {
    }
  watchedChanges.fetch_add(1, std::memory_order_release);
  errno = savedErrno;
}

// The watch descriptor, set up on first use; -1 when it cannot be.
int FileWatch() {
  static const int fd = [] {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return -1;
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = OnWatchedFileChanged;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Only a signal nobody else handles is taken.
    if (sigaction(SIGIO, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
        (previous.sa_flags & SA_SIGINFO) != 0) {
      close(watch);
      return -1;
    }
    watchFd.store(watch, std::memory_order_relaxed);
    if (sigaction(SIGIO, &action, nullptr) != 0 || fcntl(watch, F_SETOWN, getpid()) != 0 ||
        fcntl(watch, F_SETFL, O_NONBLOCK | O_ASYNC) != 0) {
      watchFd.store(-1, std::memory_order_relaxed);
      close(watch);
      return -1;
    }
    return watch;
  }();
  return fd;
}

// Two appending files of one file share its watch: it ends with the last.
std::mutex watchUsersMutex;
std::map<int, int>& WatchUsers() {
  static auto* users = new std::map<int, int>;
  return *users;
}

int AddWatch(int fd) {
  const int watch = FileWatch();
  if (watch < 0) return -1;
  // Through the open file's own link, so that the watch is on this file even
  // when its name has changed since it was opened.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int wd = inotify_add_watch(watch, self.c_str(), WatchedEvents);
  if (wd < 0) return -1;
  std::lock_guard<std::mutex> lock(watchUsersMutex);
  ++WatchUsers()[wd];
  return wd;
}

void RemoveWatch(int wd) {
  if (wd < 0) return;
  std::lock_guard<std::mutex> lock(watchUsersMutex);
  auto& users = WatchUsers();
  auto it = users.find(wd);
  if (it == users.end() || --it->second > 0) return;
  users.erase(it);
  inotify_rm_watch(watchFd.load(std::memory_order_relaxed), wd);
}

bool StillNamed(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && info.st_nlink > 0;
}

}  // namespace

AppendingFile::~AppendingFile() { Close(); }

void AppendingFile::Close() {
  RemoveWatch(watch_);
  watch_ = -1;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  path_.clear();
}

bool AppendingFile::Append(std::string_view path, std::string_view data) {
  try {
    if (fd_ >= 0) {
      // Another path asked for, or the file deleted since it was opened
      // (what is written to it then reaches nobody): open the one at the path.
      if (path != path_) {
        Close();
      } else if (watch_ < 0 || watchedChanges.load(std::memory_order_acquire) != seenChanges_) {
        seenChanges_ = watchedChanges.load(std::memory_order_acquire);
        if (!StillNamed(fd_)) Close();
      }
    }
    if (fd_ < 0) {
      fd_ = OpenForAppending(path);
      if (fd_ < 0) return false;
      path_ = path;
      watch_ = AddWatch(fd_);
      // A deletion between the open and the watch is seen by the look that
      // follows the next change; this look sees it now.
      seenChanges_ = watchedChanges.load(std::memory_order_acquire);
      if (watch_ >= 0 && !StillNamed(fd_)) {
        Close();
        fd_ = OpenForAppending(path);
        if (fd_ < 0) return false;
        path_ = path;
        watch_ = AddWatch(fd_);
      }
    }
    if (WriteAll(fd_, data.data(), data.size())) return true;
    Close();
    return false;
  } catch (...) {
    Close();
    return false;
  }
}

}  // namespace tolk::platform
