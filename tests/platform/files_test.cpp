// Tests of file and folder access through game paths: case-insensitive names, listings, copies, the trash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/test_services.h"

namespace tolk::platform {
namespace {

namespace fs = std::filesystem;
using testing::ServiceScope;
using testing::TempFolder;
using Names = std::vector<std::string>;

using testing::ScopedEnv;

// Every name in a native folder, as the system lists it (for checks only).
Names RawNames(const std::string& nativeFolder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(nativeFolder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MatchesMaskTest, WindowsStyleMasks) {
  struct Case {
    const char* name;
    const char* mask;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"a.txt", "*.*", true},          {"noext", "*.*", true},         {"noext", "*", true},
      {"", "*", true},                 {"a.txt", "*.txt", true},       {"A.TXT", "*.txt", true},
      {"a.txt", "*.TxT", true},        {"txt", "*.txt", false},        {"a.txt.bak", "*.txt", false},
      {"report.bak.txt", "*.txt", true}, {"a.txt", "?.txt", true},     {"ab.txt", "?.txt", false},
      {".txt", "?.txt", false},        {"abc", "a*c", true},           {"abc", "a*b", false},
      {"aXbXc", "a*b*c", true},        {"abc", "abc*", true},          {"abc", "abc**", true},
      {"ab", "abc", false},            {"abc", "ab", false},           {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*x", false}, {"Orders_GER.txt", "orders_*.TXT", true},
      {"a", "", false},                {"\xC4.txt", "\xE4.txt", false},  // only ASCII letters fold
      {"\xC4.txt", "\xC4.TXT", true},  {"abc", "?b?", true},           {"abc", "????", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.expected) << c.name << " ~ " << c.mask;
}

TEST(NativePathTest, FindsNamesWithoutRegardToCase) {
  TempFolder temp;
  temp.Write("Data/Maps/World.map", "w");
  temp.Write("Case/abc", "lower");
  temp.Write("Case/ABC", "upper");
  const std::string& n = temp.NativeRoot;
  struct Case {
    std::string game, native;
  };
  const std::vector<Case> cases = {
      {temp.Root + "Data\\Maps\\World.map", n + "/Data/Maps/World.map"},
      {temp.Root + "data\\MAPS\\world.MAP", n + "/Data/Maps/World.map"},
      {temp.Root + "data/maps/world.map", n + "/Data/Maps/World.map"},
      {temp.Root + "DATA\\newfile.txt", n + "/Data/newfile.txt"},        // missing last component
      {temp.Root + "data\\Missing\\maps\\x.txt", n + "/Data/Missing/maps/x.txt"},
      {temp.Root + "data\\\\maps//\\world.map", n + "/Data/Maps/World.map"},  // doubled separators
      {temp.Root + "data\\maps\\", n + "/Data/Maps/"},                   // trailing separator
      {temp.Root + "data\\maps\\\\", n + "/Data/Maps/"},
      {temp.Root + "data\\..\\data\\maps", n + "/Data/../Data/Maps"},    // "." and ".." kept
      {temp.Root + ".\\data", n + "/./Data"},
      {temp.Root + "case\\abc", n + "/Case/abc"},                        // the exact spelling first
      {temp.Root + "case\\ABC", n + "/Case/ABC"},
      {temp.Root + "case\\Abc", n + "/Case/ABC"},                        // else the first in sorted order
      {temp.Root + "data\\maps\\world.map\\x", n + "/Data/Maps/World.map/x"},
      {"", ""},
      {"\\", "/"},
      {"\\\\", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(NativePath(c.game), c.native) << c.game;
  EXPECT_EQ(GamePath(n + "/Data/x.txt"), temp.Root + "Data\\x.txt");
}

TEST(NativePathTest, RelativePathsStartInTheCurrentFolder) {
  TempFolder temp;
  temp.Write("Saves/Game1.sav", "g");
  std::string old = fs::current_path().string();
  ASSERT_EQ(chdir(temp.NativeRoot.c_str()), 0);
  std::string resolved = NativePath("saves\\game1.SAV");
  bool exists = FileExists("SAVES\\GAME1.SAV");
  Names listed = ListFolder("", "*", ListKind::Folders);
  ASSERT_EQ(chdir(old.c_str()), 0);
  EXPECT_EQ(resolved, "Saves/Game1.sav");
  EXPECT_TRUE(exists);
  EXPECT_EQ(listed, Names{"Saves"});
}

// A folder resolved once is kept; these are the changes after which the
// next look-up must still answer as a fresh resolution would.
TEST(NativePathTest, EntriesMadeAfterTheirFolderWasResolvedAreFound) {
  TempFolder temp;
  temp.Write("Data/Maps/World.map", "w");
  const std::string& n = temp.NativeRoot;
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\new.txt"), n + "/Data/Maps/new.txt");
  EXPECT_FALSE(FileExists(temp.Root + "DATA\\MAPS\\NEW.TXT"));

  // Made by another program, under another case.
  temp.Write("Data/Maps/New.TXT", "n");
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\new.txt"), n + "/Data/Maps/New.TXT");
  EXPECT_TRUE(FileExists(temp.Root + "DATA\\MAPS\\NEW.TXT"));
  // Made by the program itself.
  EXPECT_TRUE(WriteFileAtomic(temp.Root + "data\\maps\\Made.txt", "m"));
  EXPECT_EQ(NativePath(temp.Root + "DATA\\maps\\MADE.TXT"), n + "/Data/Maps/Made.txt");
  std::string text;
  EXPECT_TRUE(ReadWholeFile(temp.Root + "data\\MAPS\\made.TXT", text));
  EXPECT_EQ(text, "m");
  // A new folder below a resolved one, and a file in it.
  EXPECT_TRUE(ForceFolders(temp.Root + "data\\maps\\Deep"));
  EXPECT_TRUE(WriteFileAtomic(temp.Root + "DATA\\MAPS\\DEEP\\x.txt", "x"));
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\deep\\X.TXT"), n + "/Data/Maps/Deep/x.txt");
}

TEST(NativePathTest, FoldersReplacedAfterTheyWereResolvedAreFoundAgain) {
  TempFolder temp;
  temp.Write("Data/Maps/World.map", "w");
  const std::string& n = temp.NativeRoot;
  ASSERT_EQ(NativePath(temp.Root + "data\\maps\\world.map"), n + "/Data/Maps/World.map");

  // Another program removes the folder and makes it again under another case.
  fs::remove_all(n + "/Data");
  temp.Write("DATA/MAPS/World.map", "w2");
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\world.map"), n + "/DATA/MAPS/World.map");
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\other.map"), n + "/DATA/MAPS/other.map");
  std::string text;
  EXPECT_TRUE(ReadWholeFile(temp.Root + "Data\\Maps\\WORLD.MAP", text));
  EXPECT_EQ(text, "w2");

  // The program moves and removes folders itself.
  EXPECT_TRUE(MoveFileAt(temp.Root + "data", temp.Root + "Moved"));
  EXPECT_EQ(NativePath(temp.Root + "moved\\maps\\world.map"), n + "/Moved/MAPS/World.map");
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\world.map"), n + "/data/maps/world.map");
  EXPECT_FALSE(FileExists(temp.Root + "data\\maps\\world.map"));
  EXPECT_TRUE(DeleteTreeAt(temp.Root + "moved"));
  EXPECT_TRUE(ForceFolders(temp.Root + "Moved\\Maps"));
  EXPECT_EQ(NativePath(temp.Root + "moved\\maps\\world.map"), n + "/Moved/Maps/world.map");
  EXPECT_TRUE(RemoveEmptyFolder(temp.Root + "moved\\maps"));
  temp.Write("Moved/mAps/world.map", "w3");
  EXPECT_EQ(NativePath(temp.Root + "moved\\maps\\world.map"), n + "/Moved/mAps/world.map");
}

// A folder below a resolved one is looked up from it; the answers are those
// of a fresh resolution, also once the resolved folder is gone.
TEST(NativePathTest, FoldersBelowAResolvedOneAreFoundFromIt) {
  TempFolder temp;
  temp.Write("Data/Maps/World.map", "w");
  const std::string& n = temp.NativeRoot;
  ASSERT_EQ(NativePath(temp.Root + "data\\maps\\world.map"), n + "/Data/Maps/World.map");
  temp.Write("Data/Maps/Deep/Deeper/X.txt", "x");
  temp.Write("Data/Maps/deep/y.txt", "y");
  struct Case {
    std::string game, native;
  };
  const std::vector<Case> cases = {
      {temp.Root + "data\\maps\\DEEP\\deeper\\x.TXT", n + "/Data/Maps/Deep/Deeper/X.txt"},
      {temp.Root + "data\\maps\\deep\\y.txt", n + "/Data/Maps/deep/y.txt"},  // the exact spelling first
      {temp.Root + "data\\maps\\dEEp\\new.txt", n + "/Data/Maps/Deep/new.txt"},
      {temp.Root + "data\\maps\\missing\\deeper\\x.txt", n + "/Data/Maps/missing/deeper/x.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(NativePath(c.game), c.native) << c.game;

  // Another program replaces the resolved folder under another case.
  fs::remove_all(n + "/Data");
  temp.Write("DATA/MAPS/Sub/F.txt", "f");
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\sub\\f.txt"), n + "/DATA/MAPS/Sub/F.txt");
  EXPECT_EQ(NativePath(temp.Root + "data\\maps\\world.map"), n + "/DATA/MAPS/world.map");
}

// A data file is read through the name as written when that opens in a
// folder resolved before, and through the case-insensitive look-up otherwise;
// both give the path NativePath gives.
TEST(FilesTest, ReadRegularFileGivesTheFileAndThePathNativePathFinds) {
  TempFolder temp;
  temp.Write("Defs/Units/Foot.txt", "foot");
  temp.Write("Defs/Units/Case.txt", "upper");
  temp.Write("Defs/Units/case.txt", "lower");
  temp.Write("Defs/Units/Sub/Nested.txt", "nested");
  const std::string& n = temp.NativeRoot;
  struct Case {
    std::string game, native, text;
  };
  const std::vector<Case> cases = {
      {temp.Root + "defs\\units\\foot.txt", n + "/Defs/Units/Foot.txt", "foot"},  // folder resolved here
      {temp.Root + "defs\\units\\Foot.txt", n + "/Defs/Units/Foot.txt", "foot"},  // opens as written
      {temp.Root + "defs\\units\\FOOT.TXT", n + "/Defs/Units/Foot.txt", "foot"},
      {temp.Root + "defs\\units\\case.txt", n + "/Defs/Units/case.txt", "lower"},
      {temp.Root + "defs\\units\\Case.txt", n + "/Defs/Units/Case.txt", "upper"},
      {temp.Root + "defs\\units\\CASE.txt", n + "/Defs/Units/Case.txt", "upper"},
      {temp.Root + "defs\\units\\sub\\nested.txt", n + "/Defs/Units/Sub/Nested.txt", "nested"},
      {temp.Root + "defs\\\\units\\\\FOOT.TXT", n + "/Defs/Units/Foot.txt", "foot"},  // doubled separators
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      std::string text, native;
      EXPECT_TRUE(ReadRegularFile(c.game, text, 100, native)) << c.game;
      EXPECT_EQ(text, c.text) << c.game;
      EXPECT_EQ(native, c.native) << c.game;
      EXPECT_EQ(native, NativePath(c.game)) << c.game;
    }
  }
  std::string text = "stale", native;
  // A folder or a file above the limit is refused whichever way it was found.
  EXPECT_FALSE(ReadRegularFile(temp.Root + "defs\\units\\Sub", text, 100, native));
  EXPECT_FALSE(ReadRegularFile(temp.Root + "defs\\units\\Foot.txt", text, 3, native));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(ReadRegularFile(temp.Root + "defs\\units\\missing.txt", text, 100, native));
  EXPECT_EQ(native, n + "/Defs/Units/missing.txt");
  // The resolved folder replaced by another program under another case.
  fs::remove_all(n + "/Defs");
  temp.Write("DEFS/UNITS/Foot.txt", "again");
  EXPECT_TRUE(ReadRegularFile(temp.Root + "defs\\units\\Foot.txt", text, 100, native));
  EXPECT_EQ(text, "again");
  EXPECT_EQ(native, n + "/DEFS/UNITS/Foot.txt");
}

// FileExists and ReadWholeFile look at a name as written first when its
// folder was resolved before: what they answer must be what the
// case-insensitive look-up gives, for every kind of entry found that way.
TEST(FilesTest, FileExistsAndReadWholeFileAnswerAlikeInAResolvedFolder) {
  TempFolder temp;
  temp.Write("Data/Plain.txt", "plain");
  temp.Write("Data/upper.TXT", "upper");
  temp.Write("Data/Sub/x.txt", "x");
  const std::string& n = temp.NativeRoot;
  fs::create_symlink(n + "/nowhere", n + "/Data/broken.txt");
  fs::create_symlink(n + "/Data/Plain.txt", n + "/Data/link.txt");
  for (int round = 0; round < 2; ++round) {  // the folder unknown, then known
    std::string text = "stale";
    EXPECT_TRUE(FileExists(temp.Root + "data\\Plain.txt")) << round;
    EXPECT_TRUE(FileExists(temp.Root + "data\\UPPER.txt")) << round;
    EXPECT_TRUE(FileExists(temp.Root + "data\\link.txt")) << round;
    EXPECT_FALSE(FileExists(temp.Root + "data\\broken.txt")) << round;
    EXPECT_FALSE(FileExists(temp.Root + "data\\Sub")) << round;
    EXPECT_FALSE(FileExists(temp.Root + "data\\missing.txt")) << round;
    EXPECT_TRUE(ReadWholeFile(temp.Root + "data\\upper.TXT", text)) << round;
    EXPECT_EQ(text, "upper");
    EXPECT_TRUE(ReadWholeFile(temp.Root + "data\\UPPER.TXT", text)) << round;
    EXPECT_EQ(text, "upper");
    EXPECT_TRUE(ReadWholeFile(temp.Root + "data\\link.txt", text)) << round;
    EXPECT_EQ(text, "plain");
    EXPECT_FALSE(ReadWholeFile(temp.Root + "data\\Sub", text)) << round;
    EXPECT_FALSE(ReadWholeFile(temp.Root + "data\\broken.txt", text)) << round;
    EXPECT_FALSE(ReadWholeFile(temp.Root + "data\\missing.txt", text)) << round;
  }
  // The known folder removed and made again under another case by another program.
  fs::remove_all(n + "/Data");
  temp.Write("DATA/Plain.txt", "again");
  EXPECT_TRUE(FileExists(temp.Root + "data\\Plain.txt"));
  std::string text;
  EXPECT_TRUE(ReadWholeFile(temp.Root + "data\\Plain.txt", text));
  EXPECT_EQ(text, "again");
}

// A name that is not there as written in a resolved folder is looked for in
// the folder's listing alone: the answers must be those of the whole
// look-up, a broken link of that exact name (beside another spelling of it)
// included.
TEST(FilesTest, NamesMissingAsWrittenInAResolvedFolderAnswerAsTheWholeLookUp) {
  TempFolder temp;
  const std::string& n = temp.NativeRoot;
  temp.Write("Data/Plain.txt", "plain");
  temp.Write("Data/CASE.txt", "case");
  temp.Write("Data/BROKEN.TXT", "upper");
  temp.Write("Data/Folder/x.txt", "x");
  fs::create_symlink(n + "/nowhere", n + "/Data/broken.txt");
  fs::create_directory_symlink(n + "/Data/Folder", n + "/Data/LinkDir");
  struct Case {
    std::string name;  // as asked for, in the folder "data"
    bool file, folder;
    std::string native;  // below the root
    std::string text;    // what ReadWholeFile gives, empty when it fails
  };
  const std::vector<Case> cases = {
      {"Plain.txt", true, false, "/Data/Plain.txt", "plain"},
      {"case.txt", true, false, "/Data/CASE.txt", "case"},
      {"broken.txt", false, false, "/Data/broken.txt", ""},  // the link, not BROKEN.TXT
      {"Broken.txt", true, false, "/Data/BROKEN.TXT", "upper"},
      {"folder", false, true, "/Data/Folder", ""},
      {"linkdir", false, true, "/Data/LinkDir", ""},
      {"none.txt", false, false, "/Data/none.txt", ""},
      {"FOLDER\\X.TXT", true, false, "/Data/Folder/x.txt", "x"},
      {"none\\x.txt", false, false, "/Data/none/x.txt", ""},
  };
  for (int round = 0; round < 2; ++round) {  // the folder unknown at first, then known
    for (const Case& c : cases) {
      const std::string game = temp.Root + "data\\" + c.name;
      EXPECT_EQ(FileExists(game), c.file) << round << " " << c.name;
      EXPECT_EQ(FolderExists(game), c.folder) << round << " " << c.name;
      EXPECT_EQ(FileOrFolderExists(game), c.file || c.folder) << round << " " << c.name;
      std::string text = "stale", native;
      EXPECT_EQ(ReadWholeFile(game, text), !c.text.empty()) << round << " " << c.name;
      EXPECT_EQ(text, c.text) << round << " " << c.name;
      text = "stale";
      EXPECT_EQ(ReadRegularFile(game, text, 100, native), !c.text.empty()) << round << " " << c.name;
      EXPECT_EQ(native, n + c.native) << round << " " << c.name;
      EXPECT_EQ(NativePath(game), n + c.native) << round << " " << c.name;
      std::string head;
      EXPECT_EQ(ReadFileBytes(game, 0, 3, head), c.file) << round << " " << c.name;
      EXPECT_EQ(head, c.text.substr(0, 3)) << round << " " << c.name;
    }
  }
}

// A listing keeps the folders it walks as resolved, for the paths it gives:
// what those paths lead to afterwards must be what their look-up finds,
// also where the game text of a folder's name does not lead back to it.
TEST(FilesTest, FoldersKeptFromAListingLeadWhereTheirPathsLead) {
  TempFolder temp;
  const std::string& n = temp.NativeRoot;
  temp.Write("Data/top.txt", "top");
  temp.Write("Data/Sub/a.txt", "sub");
  temp.Write("Data/Sub/Deep/b.txt", "deep");
  temp.Write("Data/x/y/c.txt", "nested");
  temp.Write("Data/x\\y/c.txt", "backslash");  // its game path names the folder above
  temp.Write("Data/\xE6\x97\xA5/d.txt", "far");  // a name Windows-1252 cannot hold
  struct Case {
    std::string path;    // below the listed folder
    std::string native;  // below the root
    std::string text;    // empty when it cannot be read
  };
  const std::vector<Case> cases = {
      {"?\\d.txt", "/Data/?/d.txt", ""},
      {"Sub\\a.txt", "/Data/Sub/a.txt", "sub"},
      {"Sub\\Deep\\b.txt", "/Data/Sub/Deep/b.txt", "deep"},
      {"top.txt", "/Data/top.txt", "top"},
      {"x\\y\\c.txt", "/Data/x/y/c.txt", "nested"},
      {"x\\y\\c.txt", "/Data/x/y/c.txt", "nested"},
  };
  for (const std::string& folder : {temp.Root + "data", temp.Root + "DATA/", temp.Root + "data\\Sub"}) {
    const bool sub = folder.back() == 'b';
    const std::string prefix = sub ? temp.Root + "data\\Sub\\" : folder.substr(0, temp.Root.size() + 4) + "\\";
    Names expected;
    for (const Case& c : cases)
      if (!sub || c.path.rfind("Sub\\", 0) == 0) expected.push_back(prefix + (sub ? c.path.substr(4) : c.path));
    const Names listed = ListFilesRecursive(folder, "*.txt");
    ASSERT_EQ(listed, expected) << folder;
    for (size_t i = 0; i < listed.size(); ++i) {
      const Case& c = sub ? cases[i + 1] : cases[i];
      std::string text = "stale", native;
      EXPECT_EQ(ReadRegularFile(listed[i], text, 100, native), !c.text.empty()) << listed[i];
      EXPECT_EQ(text, c.text) << listed[i];
      EXPECT_EQ(native, n + c.native) << listed[i];
      EXPECT_EQ(FileExists(listed[i]), !c.text.empty()) << listed[i];
    }
  }
  // A plain listing keeps its folder as well.
  EXPECT_EQ(ListFolder(temp.Root + "data\\sub", "*.txt"), Names{"a.txt"});
  std::string text, native;
  EXPECT_TRUE(ReadRegularFile(temp.Root + "data\\sub\\A.TXT", text, 100, native));
  EXPECT_EQ(native, n + "/Data/Sub/a.txt");
  // A folder listed, then renamed by another program: found again.
  fs::rename(n + "/Data/Sub", n + "/Data/SUB");
  EXPECT_TRUE(ReadRegularFile(temp.Root + "data\\Sub\\a.txt", text, 100, native));
  EXPECT_EQ(native, n + "/Data/SUB/a.txt");
  EXPECT_TRUE(ReadRegularFile(temp.Root + "data\\sub\\A.TXT", text, 100, native));
  EXPECT_EQ(native, n + "/Data/SUB/a.txt");
}

TEST(FilesTest, KindsAndFolders) {
  TempFolder temp;
  temp.Write("Sub/File.txt", "x");
  EXPECT_TRUE(FileExists(temp.Root + "sub\\file.TXT"));
  EXPECT_FALSE(FileExists(temp.Root + "sub"));
  EXPECT_TRUE(FolderExists(temp.Root + "SUB"));
  EXPECT_TRUE(FolderExists(temp.Root + "SUB\\"));
  EXPECT_FALSE(FolderExists(temp.Root + "sub\\file.txt"));
  // A file named with a separator after it is no entry at all; a folder is.
  EXPECT_FALSE(FileExists(temp.Root + "Sub\\File.txt\\"));
  EXPECT_FALSE(FileOrFolderExists(temp.Root + "Sub\\File.txt\\"));
  EXPECT_FALSE(FileExists(temp.Root + "SUB\\file.txt\\"));
  EXPECT_TRUE(FileOrFolderExists(temp.Root + "sub\\file.TXT"));
  EXPECT_TRUE(FileOrFolderExists(temp.Root + "SUB\\"));
  EXPECT_FALSE(FileOrFolderExists(temp.Root + "none.txt"));
  EXPECT_FALSE(FileExists(temp.Root + "none.txt"));
  EXPECT_FALSE(FileExists(""));

  EXPECT_TRUE(ForceFolders(temp.Root + "sub\\New\\Deeper\\"));
  EXPECT_TRUE(temp.Exists("Sub/New/Deeper"));
  EXPECT_FALSE(temp.Exists("sub"));  // the existing folder was found, not made again
  EXPECT_TRUE(ForceFolders(temp.Root + "SUB"));
  EXPECT_FALSE(ForceFolders(temp.Root + "sub\\file.txt\\below"));
  EXPECT_FALSE(ForceFolders(""));
}

TEST(FilesTest, ListFolderSortsWithoutRegardToCaseAndFilters) {
  TempFolder temp;
  for (const char* name : {"b.txt", "a.txt", "A.txt", "_u.txt", "C.dat", "Sub/x", "alpha/x"})
    temp.Write(std::string("List/") + name, "x");
  fs::create_symlink(temp.NativeRoot + "/nowhere", temp.NativeRoot + "/List/broken.txt");
  fs::create_symlink(temp.NativeRoot + "/List/b.txt", temp.NativeRoot + "/List/link.txt");
  const std::string folder = temp.Root + "list";
  struct Case {
    const char* mask;
    ListKind kind;
    Names expected;
  };
  // In upper case '_' sorts after the letters; names equal but for case
  // come in byte order.
  const std::vector<Case> cases = {
      {"*.*", ListKind::Files, {"A.txt", "a.txt", "b.txt", "C.dat", "link.txt", "_u.txt"}},
      {"*.TXT", ListKind::Files, {"A.txt", "a.txt", "b.txt", "link.txt", "_u.txt"}},
      {"?.txt", ListKind::Files, {"A.txt", "a.txt", "b.txt"}},
      {"*", ListKind::Folders, {"alpha", "Sub"}},
      {"s*", ListKind::Folders, {"Sub"}},
      {"*", ListKind::Both, {"A.txt", "a.txt", "alpha", "b.txt", "C.dat", "link.txt", "Sub", "_u.txt"}},
      {"*.zip", ListKind::Both, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListFolder(folder, c.mask, c.kind), c.expected) << c.mask;
  EXPECT_EQ(ListFolder(folder + "\\", "c*"), Names{"C.dat"});
  EXPECT_TRUE(ListFolder(temp.Root + "missing", "*").empty());
  EXPECT_TRUE(ListFolder(folder + "\\b.txt", "*").empty());
}

TEST(FilesTest, ListFilesRecursiveInsertsSubfoldersWhereTheyCome) {
  TempFolder temp;
  for (const char* name : {"R/a.txt", "R/M/inner.txt", "R/M/Deep/x.txt", "R/m.dat", "R/n.txt", "R/Z/z.TXT"})
    temp.Write(name, "x");
  fs::create_directories(temp.NativeRoot + "/R/Empty");
  // A link back up the tree must not make the walk endless.
  fs::create_directory_symlink(temp.NativeRoot + "/R", temp.NativeRoot + "/R/M/loop");
  const std::string r = temp.Root + "r\\";
  Names expected = {r + "a.txt", r + "M\\Deep\\x.txt", r + "M\\inner.txt", r + "n.txt", r + "Z\\z.TXT"};
  EXPECT_EQ(ListFilesRecursive(temp.Root + "r", "*.txt"), expected);
  EXPECT_EQ(ListFilesRecursive(r, "*.txt"), expected);
  EXPECT_EQ(ListFilesRecursive(temp.Root + "r", "*.dat"), Names{r + "m.dat"});
  EXPECT_TRUE(ListFilesRecursive(temp.Root + "missing", "*").empty());
}

// A walk keeps the names its mask matches, as MatchesMask finds them: the
// ending after a leading "*" at and one beyond its length, in any case, and
// masks with further wildcards.
TEST(FilesTest, ListFilesRecursiveKeepsTheNamesItsMaskMatches) {
  TempFolder temp;
  const std::vector<std::string> names = {"x.mdl", "Y.MDL", "u.Mdl", "z.mdlx", "mdl", ".mdl", "w.md",
                                          "vmdl",  "dl",    "l",     "a.mdl",  "ab.mdl"};
  for (const std::string& name : names) temp.Write("M/" + name, "x");
  const std::string folder = temp.Root + "M";
  const std::string prefix = folder + "\\";
  const Names all = ListFolder(folder, "*", ListKind::Files);
  ASSERT_EQ(all.size(), names.size());
  for (const char* mask : {"*.mdl", "*.MDL", "*mdl", "*dl", "*l", "*", "*.*", "*.mdlx", "*x.mdl", "*ab.mdl",
                           "*.md?", "*.m*l", "a*.mdl", "x.mdl", "?.mdl", "**.mdl"}) {
    Names expected;
    for (const std::string& name : all)
      if (MatchesMask(name, mask)) expected.push_back(prefix + name);
    EXPECT_EQ(ListFilesRecursive(folder, mask), expected) << mask;
  }
  // The edges themselves: an ending as long as the name, and one longer.
  EXPECT_EQ(ListFilesRecursive(folder, "*mdl"),
            (Names{prefix + ".mdl", prefix + "a.mdl", prefix + "ab.mdl", prefix + "mdl", prefix + "u.Mdl",
                   prefix + "vmdl", prefix + "x.mdl", prefix + "Y.MDL"}));
  EXPECT_EQ(ListFilesRecursive(folder, "*.dl"), Names{});
}

TEST(FilesTest, ListFilesRecursiveStaysBelowItsFolderAndNeverWalksTheRoot) {
  TempFolder temp;
  for (const char* name : {"R/a.txt", "R/Sub/b.txt", "Outside/secret.txt", "Outside/Deep/more.txt"})
    temp.Write(name, "x");
  // Links to folders out of the tree, to a folder of the tree and to the root:
  // none is walked (the root would be the whole file system, /proc included).
  fs::create_directory_symlink(temp.NativeRoot + "/Outside", temp.NativeRoot + "/R/Away");
  fs::create_directory_symlink(temp.NativeRoot + "/R/Sub", temp.NativeRoot + "/R/Twice");
  fs::create_directory_symlink("/", temp.NativeRoot + "/R/Sub/Root");
  // A link to a file is a file of the folder.
  fs::create_symlink(temp.NativeRoot + "/Outside/secret.txt", temp.NativeRoot + "/R/c.txt");
  const std::string r = temp.Root + "R\\";
  EXPECT_EQ(ListFilesRecursive(temp.Root + "R", "*.txt"), (Names{r + "a.txt", r + "c.txt", r + "Sub\\b.txt"}));
  // The given folder may itself be a link: it is where the walk starts.
  const std::string away = r + "Away";
  EXPECT_EQ(ListFilesRecursive(away, "*.txt"), (Names{away + "\\Deep\\more.txt", away + "\\secret.txt"}));
  // A folder setting left empty, or one that came out as the root, lists
  // nothing rather than the current folder or the whole file system.
  for (const char* folder : {"", "\\", "/", "\\\\"}) EXPECT_TRUE(ListFilesRecursive(folder, "*.ini").empty()) << folder;
}

TEST(FilesTest, CopyFileRespectsOverwrite) {
  TempFolder temp;
  temp.Write("source.txt", "first");
  const std::string source = temp.Root + "SOURCE.txt";
  EXPECT_TRUE(CopyFileTo(source, temp.Root + "Copy.txt", false));
  EXPECT_EQ(temp.Read("Copy.txt"), "first");

  temp.Write("source.txt", "second");
  // The existing target is found under another spelling, and kept.
  EXPECT_FALSE(CopyFileTo(source, temp.Root + "COPY.TXT", false));
  EXPECT_EQ(temp.Read("Copy.txt"), "first");
  EXPECT_TRUE(CopyFileTo(source, temp.Root + "COPY.TXT", true));
  EXPECT_EQ(temp.Read("Copy.txt"), "second");
  EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Copy.txt", "source.txt"}));

  EXPECT_FALSE(CopyFileTo(source, source, false));
  EXPECT_FALSE(CopyFileTo(source, source, true));
  EXPECT_EQ(temp.Read("source.txt"), "second");
  EXPECT_FALSE(CopyFileTo(temp.Root + "missing.txt", temp.Root + "other.txt", true));
  EXPECT_FALSE(temp.Exists("other.txt"));
  EXPECT_FALSE(CopyFileTo(source, temp.Root + "no folder\\x.txt", true));
}

// A copy over a file that fails half way (a full disk, a kill) leaves the
// old file whole: the copy is written beside it and renamed over it.
TEST(FilesTest, ACopyThatFailsLeavesTheTargetAsItWas) {
  TempFolder temp;
  temp.Write("source.txt", "new content");
  temp.Write("target.txt", "old content");
  for (const FileChange refused : {FileChange::Write, FileChange::Rename}) {
    SCOPED_TRACE(static_cast<int>(refused));
    const FileChangeHook hook = [&](FileChange change, const std::string&) { return change != refused; };
    SetFileChangeHook(&hook);
    EXPECT_FALSE(CopyFileTo(temp.Root + "source.txt", temp.Root + "target.txt", true));
    SetFileChangeHook(nullptr);
    EXPECT_EQ(temp.Read("target.txt"), "old content");
    // The temporary file of the copy is removed.
    EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"source.txt", "target.txt"}));
  }
  // A kill also stops the removal: the temporary file stays beside the target.
  const FileChangeHook killed = [](FileChange change, const std::string&) { return change == FileChange::Rename; };
  SetFileChangeHook(&killed);
  EXPECT_FALSE(CopyFileTo(temp.Root + "source.txt", temp.Root + "target.txt", true));
  SetFileChangeHook(nullptr);
  EXPECT_EQ(temp.Read("target.txt"), "old content");
  EXPECT_EQ(RawNames(temp.NativeRoot).size(), 3u);
}

// A checked copy reads each piece of the copy back as it is written: a file
// of every size about a piece's comes out whole, over a target of another
// size as well as where there was none, with the source's rights; a copy
// refused leaves no temporary file and the target as it was.
TEST(FilesTest, ACheckedCopyHoldsTheSourceWhateverItsSize) {
  TempFolder temp;
  constexpr size_t Piece = size_t{1} << 20;
  const std::string copy = temp.Root + "Copy.bin";
  for (const size_t size : {size_t{0}, size_t{1}, Piece - 1, Piece, Piece + 1, 2 * Piece + 3, size_t{5}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + size) % 251);
    temp.Write("source.bin", bytes);
    const mode_t rights = size % 2 ? 0640 : 0604;
    ASSERT_EQ(chmod((temp.NativeRoot + "/source.bin").c_str(), rights), 0);
    EXPECT_TRUE(CopyFileChecked(temp.Root + "SOURCE.bin", copy));
    EXPECT_EQ(temp.Read("Copy.bin"), bytes);
    struct stat info {};
    ASSERT_EQ(stat((temp.NativeRoot + "/Copy.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, rights);
    EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Copy.bin", "source.bin"}));
  }
  const std::string kept = temp.Read("Copy.bin");
  temp.Write("source.bin", "new content");
  for (const FileChange refused : {FileChange::Write, FileChange::Rename}) {
    SCOPED_TRACE(static_cast<int>(refused));
    const FileChangeHook hook = [&](FileChange change, const std::string&) { return change != refused; };
    SetFileChangeHook(&hook);
    EXPECT_FALSE(CopyFileChecked(temp.Root + "source.bin", copy));
    SetFileChangeHook(nullptr);
    EXPECT_EQ(temp.Read("Copy.bin"), kept);
    EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Copy.bin", "source.bin"}));
  }
  EXPECT_FALSE(CopyFileChecked(temp.Root + "source.bin", temp.Root + "SOURCE.BIN"));
  EXPECT_EQ(temp.Read("source.bin"), "new content");
  EXPECT_FALSE(CopyFileChecked(temp.Root + "missing.bin", temp.Root + "other.bin"));
  EXPECT_FALSE(temp.Exists("other.bin"));
  fs::create_directories(temp.NativeRoot + "/Folder");
  EXPECT_FALSE(CopyFileChecked(temp.Root + "folder", temp.Root + "other.bin"));
  EXPECT_FALSE(CopyFileChecked(temp.Root + "source.bin", temp.Root + "folder"));
  EXPECT_FALSE(CopyFileChecked(temp.Root + "source.bin", temp.Root + "no folder\\x.bin"));
  EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Copy.bin", "Folder", "source.bin"}));
}

TEST(FilesTest, AFileLockIsRefusedToAnotherProgramAndSharedInsideThisOne) {
  TempFolder temp;
  const std::string lockFile = temp.Root + "Game\\!Hosting.lock";
  ASSERT_TRUE(ForceFolders(temp.Root + "Game"));
  {
    FileLock first, second;
    ASSERT_TRUE(first.TryLock(lockFile));
    EXPECT_TRUE(temp.Exists("Game/!Hosting.lock"));
    // Another program (here an open file of its own) cannot take it.
    const int other = open((temp.NativeRoot + "/Game/!Hosting.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    // This program's second holder shares it; it lasts until the last lets go.
    EXPECT_TRUE(second.TryLock(lockFile));
    first.Unlock();
    EXPECT_FALSE(first.Held());
    EXPECT_TRUE(second.Held());
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    second.Unlock();
    EXPECT_FALSE(temp.Exists("Game/!Hosting.lock"));
    close(other);
  }
  // Held by another program, it is refused to this one.
  const int other = open((temp.NativeRoot + "/Game/!Hosting.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  FileLock refused;
  EXPECT_FALSE(refused.TryLock(lockFile));
  EXPECT_FALSE(refused.Held());
  close(other);
  EXPECT_TRUE(refused.TryLock(lockFile));
  // A lock file left behind by a program that was killed is taken over.
  refused.Unlock();
  temp.Write("Game/!Hosting.lock", "");
  FileLock again;
  EXPECT_TRUE(again.TryLock(lockFile));
  EXPECT_FALSE(FileLock().TryLock(temp.Root + "Missing\\!Hosting.lock"));
}

TEST(FilesTest, MoveFileReplacesAndRenames) {
  TempFolder temp;
  temp.Write("from.txt", "moved");
  temp.Write("To.txt", "old");
  EXPECT_TRUE(MoveFileAt(temp.Root + "FROM.TXT", temp.Root + "to.txt"));
  EXPECT_EQ(RawNames(temp.NativeRoot), Names{"To.txt"});
  EXPECT_EQ(temp.Read("To.txt"), "moved");

  temp.Write("Sub/keep", "");
  EXPECT_TRUE(MoveFileAt(temp.Root + "to.txt", temp.Root + "sub\\Moved.txt"));
  EXPECT_EQ(temp.Read("Sub/Moved.txt"), "moved");
  EXPECT_FALSE(temp.Exists("To.txt"));

  // A change of case only.
  EXPECT_TRUE(MoveFileAt(temp.Root + "sub\\moved.txt", temp.Root + "sub\\MOVED.TXT"));
  EXPECT_EQ(RawNames(temp.NativeRoot + "/Sub"), (Names{"MOVED.TXT", "keep"}));
  EXPECT_EQ(temp.Read("Sub/MOVED.TXT"), "moved");

  EXPECT_FALSE(MoveFileAt(temp.Root + "missing.txt", temp.Root + "x.txt"));
  EXPECT_FALSE(MoveFileAt(temp.Root + "sub\\moved.txt", temp.Root + "missing folder\\x.txt"));
  EXPECT_EQ(temp.Read("Sub/MOVED.TXT"), "moved");
}

TEST(FilesTest, DeletingFilesAndFolders) {
  TempFolder temp;
  temp.Write("Gone.txt", "x");
  temp.Write("Full/keep.txt", "x");
  fs::create_directories(temp.NativeRoot + "/Empty");
  EXPECT_TRUE(DeleteFileAt(temp.Root + "gone.TXT"));
  EXPECT_FALSE(temp.Exists("Gone.txt"));
  EXPECT_FALSE(DeleteFileAt(temp.Root + "gone.txt"));
  EXPECT_FALSE(DeleteFileAt(temp.Root + "full"));
  EXPECT_FALSE(RemoveEmptyFolder(temp.Root + "full"));
  EXPECT_TRUE(temp.Exists("Full/keep.txt"));
  EXPECT_TRUE(RemoveEmptyFolder(temp.Root + "EMPTY\\"));
  EXPECT_FALSE(temp.Exists("Empty"));
  EXPECT_FALSE(RemoveEmptyFolder(temp.Root + "full\\keep.txt"));
}

TEST(FilesTest, DeleteTreeRemovesReadOnlyEntriesButNotWhatLinksPointTo) {
  TempFolder temp;
  temp.Write("Tree/a.txt", "a");
  temp.Write("Tree/Locked/b.txt", "b");
  temp.Write("Tree/Locked/Deeper/c.txt", "c");
  temp.Write("Outside/precious.txt", "keep");
  const std::string tree = temp.NativeRoot + "/Tree";
  fs::create_directory_symlink(temp.NativeRoot + "/Outside", tree + "/Locked/link");
  fs::permissions(tree + "/a.txt", fs::perms::owner_read);
  fs::permissions(tree + "/Locked/b.txt", fs::perms::owner_read);
  fs::permissions(tree + "/Locked/Deeper", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(tree + "/Locked", fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_TRUE(DeleteTreeAt(temp.Root + "TREE"));
  EXPECT_FALSE(temp.Exists("Tree"));
  EXPECT_EQ(temp.Read("Outside/precious.txt"), "keep");
  EXPECT_FALSE(DeleteTreeAt(temp.Root + "tree"));
  EXPECT_FALSE(DeleteTreeAt(temp.Root + "outside\\precious.txt"));
  EXPECT_FALSE(DeleteTreeAt(""));
  EXPECT_FALSE(DeleteTreeAt("\\"));
  EXPECT_TRUE(temp.Exists("Outside/precious.txt"));
}

TEST(FilesTest, MoveToTrashFollowsTheTrashLayout) {
  ServiceScope services;  // the manual clock: 2026-01-02 13:04:05
  TempFolder temp;
  ScopedEnv dataHome("XDG_DATA_HOME", temp.NativeRoot + "/share");
  // The expected record spells the folder as it is; it must need no escapes.
  ASSERT_EQ(temp.NativeRoot.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-_."),
            std::string::npos);
  temp.Write("Old Game%1.sav", "first");
  ASSERT_TRUE(MoveToTrash(temp.Root + "old game%1.SAV"));
  EXPECT_FALSE(temp.Exists("Old Game%1.sav"));
  EXPECT_EQ(temp.Read("share/Trash/files/Old Game%1.sav"), "first");
  EXPECT_EQ(temp.Read("share/Trash/info/Old Game%1.sav.trashinfo"),
            "[Trash Info]\nPath=" + temp.NativeRoot + "/Old%20Game%251.sav\nDeletionDate=2026-01-02T13:04:05\n");

  services.Clock.Time = {2027, 11, 30, 9, 8, 7, 6};
  temp.Write("Old Game%1.sav", "second");
  ASSERT_TRUE(MoveToTrash(temp.Root + "Old Game%1.sav"));
  EXPECT_EQ(temp.Read("share/Trash/files/Old Game%1.sav"), "first");
  EXPECT_EQ(temp.Read("share/Trash/files/Old Game%1.sav.2"), "second");
  EXPECT_EQ(temp.Read("share/Trash/info/Old Game%1.sav.2.trashinfo"),
            "[Trash Info]\nPath=" + temp.NativeRoot + "/Old%20Game%251.sav\nDeletionDate=2027-11-30T09:08:07\n");
  EXPECT_EQ(RawNames(temp.NativeRoot + "/share/Trash/files"), (Names{"Old Game%1.sav", "Old Game%1.sav.2"}));
  EXPECT_EQ(RawNames(temp.NativeRoot + "/share/Trash/info"),
            (Names{"Old Game%1.sav.2.trashinfo", "Old Game%1.sav.trashinfo"}));

  EXPECT_FALSE(MoveToTrash(temp.Root + "Old Game%1.sav"));
  fs::create_directories(temp.NativeRoot + "/Folder");
  EXPECT_FALSE(MoveToTrash(temp.Root + "folder"));
  EXPECT_EQ(RawNames(temp.NativeRoot + "/share/Trash/info").size(), 2u);
}

TEST(FilesTest, MovesCrossFileSystems) {
  TempFolder temp;
  std::string other = "/dev/shm/tolk-test-XXXXXX";
  struct stat tempInfo {}, otherInfo {};
  if (stat(temp.NativeRoot.c_str(), &tempInfo) != 0 || !mkdtemp(other.data()))
    GTEST_SKIP() << "no second file system to move to";
  stat(other.c_str(), &otherInfo);
  struct RemoveAfter {
    std::string folder;
    ~RemoveAfter() { fs::remove_all(folder); }
  } cleanup{other};
  if (tempInfo.st_dev == otherInfo.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";

  ServiceScope services;
  temp.Write("Save.sav", "across");
  fs::permissions(temp.NativeRoot + "/Save.sav", fs::perms::owner_read | fs::perms::owner_write);
  {
    std::ofstream(other + "/Save.sav") << "old";
  }
  EXPECT_TRUE(MoveFileAt(temp.Root + "save.SAV", GamePath(other) + "\\SAVE.SAV"));
  EXPECT_FALSE(temp.Exists("Save.sav"));
  EXPECT_EQ(RawNames(other), Names{"Save.sav"});
  EXPECT_EQ(fs::status(other + "/Save.sav").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  ScopedEnv dataHome("XDG_DATA_HOME", temp.NativeRoot + "/share");
  EXPECT_TRUE(MoveToTrash(GamePath(other) + "\\save.sav"));
  EXPECT_TRUE(RawNames(other).empty());
  EXPECT_EQ(temp.Read("share/Trash/files/Save.sav"), "across");
  EXPECT_EQ(RawNames(temp.NativeRoot + "/share/Trash/info"), Names{"Save.sav.trashinfo"});
}

TEST(FilesTest, MoveToTrashLeavesNoRecordWhenTheMoveFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root can move files out of a read-only folder";
  ServiceScope services;
  TempFolder temp;
  ScopedEnv dataHome("XDG_DATA_HOME", temp.NativeRoot + "/share");
  temp.Write("Locked/save.sav", "x");
  fs::permissions(temp.NativeRoot + "/Locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(MoveToTrash(temp.Root + "locked\\save.sav"));
  EXPECT_TRUE(temp.Exists("Locked/save.sav"));
  EXPECT_TRUE(RawNames(temp.NativeRoot + "/share/Trash/info").empty());
}

TEST(FilesTest, CanWriteInFolder) {
  TempFolder temp;
  fs::create_directories(temp.NativeRoot + "/Sub");
  EXPECT_TRUE(CanWriteInFolder(temp.Root + "sub"));
  EXPECT_TRUE(RawNames(temp.NativeRoot + "/Sub").empty()) << "the probe is removed";
  EXPECT_FALSE(CanWriteInFolder(temp.Root + "missing"));
  temp.Write("file.txt", "x");
  EXPECT_FALSE(CanWriteInFolder(temp.Root + "file.txt"));

  // A file that happens to carry the probe's name is not ours to delete.
  temp.Write("Sub/!", "someone's");
  EXPECT_TRUE(CanWriteInFolder(temp.Root + "sub\\"));
  EXPECT_EQ(RawNames(temp.NativeRoot + "/Sub"), Names{"!"});
  EXPECT_EQ(temp.Read("Sub/!"), "someone's");
}

TEST(FilesTest, CanWriteInFolderIsFalseWithoutWritePermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write in any folder, so there is nothing to refuse";
  TempFolder temp;
  fs::create_directories(temp.NativeRoot + "/ReadOnly");
  fs::permissions(temp.NativeRoot + "/ReadOnly", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(CanWriteInFolder(temp.Root + "readonly"));
}

TEST(FilesTest, WriteFileAtomicReplacesAndLeavesNothingElse) {
  TempFolder temp;
  const std::string file = temp.Root + "Orders.txt";
  EXPECT_TRUE(WriteFileAtomic(file, "first\r\n"));
  EXPECT_EQ(temp.Read("Orders.txt"), "first\r\n");
  temp.Write("Keep.txt", "k");
  EXPECT_TRUE(WriteFileAtomic(temp.Root + "ORDERS.TXT", std::string("sec\0ond", 7)));
  EXPECT_EQ(temp.Read("Orders.txt"), std::string("sec\0ond", 7));
  EXPECT_TRUE(WriteFileAtomic(file, ""));
  EXPECT_EQ(temp.Read("Orders.txt"), "");
  EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Keep.txt", "Orders.txt"}));

  EXPECT_FALSE(WriteFileAtomic(temp.Root + "missing\\x.txt", "x"));
  EXPECT_FALSE(WriteFileAtomic(temp.Root + "sub\\", "x"));
  fs::create_directories(temp.NativeRoot + "/Folder");
  EXPECT_FALSE(WriteFileAtomic(temp.Root + "folder", "x"));
  EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Folder", "Keep.txt", "Orders.txt"}));
}

// A file written from pieces holds them one after the other, empty ones
// included, and replaces its file as a whole text written at once does.
TEST(FilesTest, WritePiecesAtomicWritesThePiecesInOrder) {
  TempFolder temp;
  temp.Write("Keep.txt", "k");
  const std::string_view first[] = {"head\r\n", "", std::string_view("mid\0dle\r\n", 9), "tail\r\n"};
  EXPECT_TRUE(WritePiecesAtomic(temp.Root + "Turn.trn", first));
  EXPECT_EQ(temp.Read("Turn.trn"), std::string("head\r\nmid\0dle\r\ntail\r\n", 21));
  const std::string_view second[] = {"", "new\r\n"};
  EXPECT_TRUE(WritePiecesAtomic(temp.Root + "TURN.TRN", second));
  EXPECT_EQ(temp.Read("Turn.trn"), "new\r\n");
  EXPECT_TRUE(WritePiecesAtomic(temp.Root + "Turn.trn", std::span<const std::string_view>()));
  EXPECT_EQ(temp.Read("Turn.trn"), "");
  EXPECT_FALSE(WritePiecesAtomic(temp.Root + "missing\\x.txt", second));
  EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Keep.txt", "Turn.trn"}));
}

// A report written without waiting for the disk replaces its file as a
// flushed write does: the same bytes under the same name found without regard
// to case, no temporary file left, the same refusals; and a write or rename
// that fails leaves the old file whole.
TEST(FilesTest, WriteFileReplacingReplacesAsAFlushedWriteDoes) {
  using Writer = bool (*)(std::string_view, std::string_view);
  for (const Writer write : {Writer{&WriteFileAtomic}, Writer{&WriteFileReplacing}}) {
    SCOPED_TRACE(write == &WriteFileAtomic ? "flushed" : "unflushed");
    TempFolder temp;
    temp.Write("Keep.txt", "k");
    struct Case {
      std::string path;
      std::string data;
    } cases[] = {
        {"Report.txt", "first\r\n"},
        {"REPORT.TXT", std::string("sec\0ond", 7)},
        {"report.txt", ""},
    };
    for (const Case& c : cases) {
      EXPECT_TRUE(write(temp.Root + c.path, c.data));
      EXPECT_EQ(temp.Read("Report.txt"), c.data);
      EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Keep.txt", "Report.txt"}));
    }
    EXPECT_FALSE(write(temp.Root + "missing\\x.txt", "x"));
    EXPECT_FALSE(write(temp.Root + "sub\\", "x"));
    fs::create_directories(temp.NativeRoot + "/Folder");
    EXPECT_FALSE(write(temp.Root + "folder", "x"));
    for (const FileChange refused : {FileChange::Write, FileChange::Rename}) {
      const FileChangeHook hook = [&](FileChange change, const std::string&) { return change != refused; };
      SetFileChangeHook(&hook);
      EXPECT_FALSE(write(temp.Root + "Report.txt", "lost"));
      SetFileChangeHook(nullptr);
      EXPECT_EQ(temp.Read("Report.txt"), "");
    }
    EXPECT_EQ(RawNames(temp.NativeRoot), (Names{"Folder", "Keep.txt", "Report.txt"}));
  }
}

TEST(FilesTest, ReadingWholeFilesAndParts) {
  TempFolder temp;
  std::string native;
  temp.Write("Data.bin", std::string("0123456789\0ab", 13));
  const std::string file = temp.Root + "data.BIN";
  std::string out = "stale";
  EXPECT_TRUE(ReadWholeFile(file, out));
  EXPECT_EQ(out, std::string("0123456789\0ab", 13));
  EXPECT_TRUE(ReadWholeFile(file, out, 13));
  EXPECT_EQ(out.size(), 13u);
  EXPECT_FALSE(ReadWholeFile(file, out, 12));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ReadWholeFile(temp.Root + "missing", out));
  EXPECT_FALSE(ReadWholeFile(temp.Root, out));

  // A file of many reads' worth comes whole and in order, and its size is
  // held to the limit as a small one's is.
  std::string large(300000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 251);
  temp.Write("Large.bin", large);
  EXPECT_TRUE(ReadWholeFile(temp.Root + "LARGE.bin", out));
  EXPECT_EQ(out, large);
  EXPECT_TRUE(ReadWholeFile(temp.Root + "large.bin", out, large.size()));
  EXPECT_EQ(out.size(), large.size());
  EXPECT_FALSE(ReadWholeFile(temp.Root + "large.bin", out, large.size() - 1));
  EXPECT_TRUE(out.empty());
  // A part of it is as many bytes as asked, from where asked, up to its end.
  EXPECT_TRUE(ReadFileBytes(temp.Root + "large.bin", 1000, 200000, out));
  EXPECT_EQ(out, large.substr(1000, 200000));
  EXPECT_TRUE(ReadFileBytes(temp.Root + "large.bin", 250000, 200000, out));
  EXPECT_EQ(out, large.substr(250000));
  // A pipe tells no size: what comes through it is read to its end all the
  // same, past whatever room the text was first given.
  ASSERT_EQ(mkfifo((temp.NativeRoot + "/Pipe").c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(temp.NativeRoot + "/Pipe", std::ios::binary) << large; });
  const bool piped = ReadWholeFile(temp.Root + "pipe", out);
  if (!piped) {
    // Never opened: the writer still waits for a reader.
    std::ifstream drain(temp.NativeRoot + "/Pipe", std::ios::binary);
    drain.ignore(std::numeric_limits<std::streamsize>::max());
  }
  writer.join();
  EXPECT_TRUE(piped);
  EXPECT_EQ(out, large);
  // A regular file that tells no size (the system's own) is read to its end
  // as well, not to the size it tells.
  EXPECT_TRUE(ReadWholeFile("\\proc\\self\\status", out));
  EXPECT_NE(out.find("Name:"), std::string::npos);
  EXPECT_TRUE(ReadRegularFile("\\proc\\self\\status", out, 1 << 20, native));
  EXPECT_NE(out.find("Name:"), std::string::npos);

  struct Case {
    uint64_t offset;
    size_t count;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, 4, "0123"},
      {7, 3, "789"},
      {10, 100, std::string("\0ab", 3)},
      {13, 5, ""},
      {1000, 5, ""},
      {2, static_cast<size_t>(-1), std::string("23456789\0ab", 11)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ReadFileBytes(file, c.offset, c.count, out)) << c.offset;
    EXPECT_EQ(out, c.expected) << c.offset;
  }
  EXPECT_FALSE(ReadFileBytes(temp.Root + "missing", 0, 4, out));
  EXPECT_TRUE(out.empty());
}

// Two files are compared a megabyte at a time: a difference or a length that
// differs is found on either side of a piece's end, names are found without
// regard to case, and a folder or a missing file is never the same.
TEST(FilesTest, SameFileBytesComparesOnlyWhatTheFilesHold) {
  TempFolder temp;
  constexpr size_t Piece = size_t{1} << 20;
  std::string big(Piece + 5, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  std::string lastChanged = big;
  lastChanged.back() = 'x';
  struct Case {
    const char* label;
    std::string first, second;
    bool same;
  };
  const Case cases[] = {
      {"two empty files", "", "", true},
      {"an empty file and a byte", "", std::string(1, '\0'), false},
      {"bytes beyond a zero", std::string("a\0b", 3), std::string("a\0c", 3), false},
      {"one piece and a little", big, big, true},
      {"a change past the first piece", big, lastChanged, false},
      {"exactly one piece", big.substr(0, Piece), big.substr(0, Piece), true},
      {"one piece against one and a little", big.substr(0, Piece), big, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    temp.Write("One.bin", c.first);
    temp.Write("Two.bin", c.second);
    EXPECT_EQ(SameFileBytes(temp.Root + "one.BIN", temp.Root + "TWO.bin"), c.same);
    EXPECT_EQ(SameFileBytes(temp.Root + "two.bin", temp.Root + "one.bin"), c.same);
    EXPECT_TRUE(SameFileBytes(temp.Root + "one.bin", temp.Root + "one.bin"));
  }
  fs::create_directories(temp.NativeRoot + "/Folder");
  temp.Write("Empty.bin", "");
  EXPECT_FALSE(SameFileBytes(temp.Root + "folder", temp.Root + "folder"));
  EXPECT_FALSE(SameFileBytes(temp.Root + "empty.bin", temp.Root + "folder"));
  EXPECT_FALSE(SameFileBytes(temp.Root + "missing", temp.Root + "missing"));
  EXPECT_FALSE(SameFileBytes(temp.Root + "empty.bin", temp.Root + "missing"));
  EXPECT_FALSE(SameFileBytes(temp.Root + "missing", temp.Root + "empty.bin"));
}

TEST(FilesTest, AppendToFileCreatesThenAppends) {
  TempFolder temp;
  EXPECT_TRUE(AppendToFile(temp.Root + "Log.txt", "one\r\n"));
  EXPECT_TRUE(AppendToFile(temp.Root + "LOG.TXT", "two\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(RawNames(temp.NativeRoot), Names{"Log.txt"});
  EXPECT_FALSE(AppendToFile(temp.Root + "missing\\Log.txt", "x"));
}

// Appending on a new line reads only the file's last byte: a line end goes
// first exactly where the file holds bytes and its last is not '\n'; no file
// is made where there is none, and what is not a regular file is refused
// untouched.
TEST(FilesTest, AppendOnNewLineEndsTheLastLineFirstAndMakesNoFile) {
  TempFolder temp;
  struct Case {
    const char* before;  // nullptr: no file
    const char* after;   // nullptr: still no file
    LineAppend outcome;
  } cases[] = {
      {nullptr, nullptr, LineAppend::Missing},
      {"", "Ard\r\n", LineAppend::Appended},
      {"Mar\r\n", "Mar\r\nArd\r\n", LineAppend::Appended},
      {"Mar\n", "Mar\nArd\r\n", LineAppend::Appended},
      {"Mar", "Mar\r\nArd\r\n", LineAppend::Appended},
      {"Mar\r", "Mar\r\r\nArd\r\n", LineAppend::Appended},
      {"\n", "\nArd\r\n", LineAppend::Appended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(no file)");
    fs::remove(temp.NativeRoot + "/Table.csv");
    if (c.before) temp.Write("Table.csv", c.before);
    EXPECT_EQ(AppendOnNewLine(temp.Root + "TABLE.CSV", "Ard\r\n"), c.outcome);
    if (c.after)
      EXPECT_EQ(temp.Read("Table.csv"), c.after);
    else
      EXPECT_EQ(RawNames(temp.NativeRoot), Names{});
  }
  EXPECT_EQ(AppendOnNewLine(temp.Root + "missing\\Table.csv", "x"), LineAppend::Missing);

  // A folder and a pipe of that name are refused, without waiting on the pipe.
  fs::remove(temp.NativeRoot + "/Table.csv");
  fs::create_directory(temp.NativeRoot + "/Table.csv");
  EXPECT_EQ(AppendOnNewLine(temp.Root + "Table.csv", "x"), LineAppend::Refused);
  EXPECT_TRUE(fs::is_empty(temp.NativeRoot + "/Table.csv"));
  fs::remove(temp.NativeRoot + "/Table.csv");
  ASSERT_EQ(mkfifo((temp.NativeRoot + "/Table.csv").c_str(), 0600), 0);
  EXPECT_EQ(AppendOnNewLine(temp.Root + "Table.csv", "x"), LineAppend::Refused);
}

TEST(FilesTest, AppendingFileWritesThroughAndFollowsItsPath) {
  TempFolder temp;
  AppendingFile file;
  EXPECT_FALSE(file.IsOpen());
  // Each append is on disk at once, while the file stays open.
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "one\r\n"));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(temp.Read("Log.txt"), "one\r\n");
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "two\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "one\r\ntwo\r\n");

  // Deleted meanwhile: the next line starts a new file.
  EXPECT_TRUE(DeleteFileAt(temp.Root + "LOG.TXT"));
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "three\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "three\r\n");
  // What another writer appended stays; the next line comes after it.
  EXPECT_TRUE(AppendToFile(temp.Root + "Log.txt", "other\r\n"));
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "four\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "three\r\nother\r\nfour\r\n");

  // Another path: that file, the first one left as it is.
  EXPECT_TRUE(file.Append(temp.Root + "Second.txt", "a\r\n"));
  EXPECT_EQ(temp.Read("Second.txt"), "a\r\n");
  EXPECT_EQ(temp.Read("Log.txt"), "three\r\nother\r\nfour\r\n");

  // A path that cannot be a file: false, and nothing stays open.
  EXPECT_FALSE(file.Append(temp.Root + "Log.txt\\below.txt", "x"));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Append(temp.Root + "Second.txt", "b\r\n"));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(temp.Read("Second.txt"), "a\r\nb\r\n");
}

// Runs the step in a child process and waits for its end: a change made by
// another program while the file is open here.
template <typename Step>
void InAnotherProcess(Step step) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(step() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST(FilesTest, AppendingFileStartsAgainWhenAnotherProgramTakesItsName) {
  TempFolder temp;
  const std::string native = temp.NativeRoot + "/Log.txt";
  AppendingFile file;
  ASSERT_TRUE(file.Append(temp.Root + "Log.txt", "one\r\n"));
  ASSERT_TRUE(file.Append(temp.Root + "Log.txt", "two\r\n"));

  // Deleted by another program: the next line starts a new file, and the
  // lines after it follow in their order.
  InAnotherProcess([&] { return unlink(native.c_str()) == 0; });
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "three\r\n"));
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "four\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "three\r\nfour\r\n");

  // Another file put in its place: the lines go on in that one.
  temp.Write("New.txt", "new\r\n");
  const std::string replacement = temp.NativeRoot + "/New.txt";
  InAnotherProcess([&] { return rename(replacement.c_str(), native.c_str()) == 0; });
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "five\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "new\r\nfive\r\n");

  // Its rights changed but its name kept: the same file goes on.
  InAnotherProcess([&] { return chmod(native.c_str(), 0600) == 0; });
  EXPECT_TRUE(file.Append(temp.Root + "Log.txt", "six\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "new\r\nfive\r\nsix\r\n");

  // Deleted in this process right after a line, many times over.
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(unlink(native.c_str()), 0);
    const std::string line = "round " + std::to_string(round) + "\r\n";
    EXPECT_TRUE(file.Append(temp.Root + "Log.txt", line));
    EXPECT_EQ(temp.Read("Log.txt"), line);
  }
}

// Two appending files on one file: the one closed first leaves the other
// still told of a deletion.
TEST(FilesTest, AppendingFilesOnOneFileEachSeeItDeleted) {
  TempFolder temp;
  AppendingFile first;
  AppendingFile second;
  ASSERT_TRUE(first.Append(temp.Root + "Log.txt", "a\r\n"));
  ASSERT_TRUE(second.Append(temp.Root + "Log.txt", "b\r\n"));
  first.Close();
  const std::string native = temp.NativeRoot + "/Log.txt";
  InAnotherProcess([&] { return unlink(native.c_str()) == 0; });
  EXPECT_TRUE(second.Append(temp.Root + "Log.txt", "c\r\n"));
  EXPECT_EQ(temp.Read("Log.txt"), "c\r\n");
}

TEST(FilesTest, GameTextNamesMeetUtf8NamesOnDisk) {
  // A name on disk is UTF-8; the game writes the same name in Windows-1252.
  TempFolder temp;
  temp.Write("K\xC3\xB6nigsberg/Rgn.txt", "x");
  const std::string folder = temp.Root + "k\xF6nigsberg";  // other case, Windows-1252
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_TRUE(FileExists(folder + "\\rgn.TXT"));
  EXPECT_EQ(ListFolder(temp.Root, "*", ListKind::Folders), Names{"K\xF6nigsberg"});
  EXPECT_EQ(ListFilesRecursive(temp.Root, "*.txt"), Names{temp.Root + "K\xF6nigsberg\\Rgn.txt"});
  EXPECT_TRUE(WriteFileAtomic(temp.Root + "Caf\xE9.txt", "y"));
  EXPECT_EQ(temp.Read("Caf\xC3\xA9.txt"), "y");
  EXPECT_EQ(GamePath(temp.NativeRoot + "/Caf\xC3\xA9.txt"), temp.Root + "Caf\xE9.txt");
}

}  // namespace
}  // namespace tolk::platform
