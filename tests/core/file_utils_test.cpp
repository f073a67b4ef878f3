// Tests of the path and file routines, the archive sniffer and the file-name sanitizer.
#include "core/file_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_services.h"

namespace tolk {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(PathTest, SplitsPathsAtEitherSeparator) {
  const struct {
    // The folder part keeps its closing separator and the extension keeps its dot, so folder plus
    // name gives back the path. An extension starts at the last dot of the name: turn.12.sav
    // yields .sav and base turn.12, the dot in dir.d\file is ignored, and .hidden is all extension
    // with an empty base. lastFolder includes the separator before it when there is one, so
    // C:\Game\Saves\turn.12.sav gives \Saves but Saves\x.sav gives plain Saves.
    std::string path, name, folder, ext, base, lastFolder;
  } cases[] = {
      {"C:\\Game\\Saves\\turn.12.sav", "turn.12.sav", "C:\\Game\\Saves\\", ".sav", "turn.12", "\\Saves"},
      {"/home/u/Saves/x.txt", "x.txt", "/home/u/Saves/", ".txt", "x", "/Saves"},
      {"Saves\\x.sav", "x.sav", "Saves\\", ".sav", "x", "Saves"},
      {"a\\x", "x", "a\\", "", "x", ""},  // a folder part of one character
      {"\\x.sav", "x.sav", "\\", ".sav", "x", ""},
      {"x.sav", "x.sav", "", ".sav", "x", ""},
      {"dir.d\\file", "file", "dir.d\\", "", "file", "dir.d"},
      {"Game\\Saves\\", "", "Game\\Saves\\", "", "", "\\Saves"},
      {".hidden", ".hidden", "", ".hidden", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ExtractBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(ExtractLastFolder(c.path), c.lastFolder) << c.path;
  }
}

TEST(PathTest, TrailingBackslashes) {
  const struct {
    std::string text, stripped, with, included;
  } cases[] = {
      {"a\\b\\\\", "a\\b", "a\\b\\", "a\\b\\\\"},
      {"a/b/", "a/b", "a/b\\", "a/b/"},
      {"a", "a", "a\\", "a\\"},
      {"\\", "", "\\", "\\"},
      {"", "", "\\", "\\"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    StripTrailingBackslashes(text);
    EXPECT_EQ(text, c.stripped) << c.text;
    // Both routines edit their argument in place, so a fresh copy is needed here; otherwise the
    // second would see text that is already stripped.
    text = c.text;
    WithTrailingBackslash(text);
    EXPECT_EQ(text, c.with) << c.text;
    EXPECT_EQ(IncludeTrailingBackslash(c.text), c.included) << c.text;
  }
}

// A small tree: files at the top, in a subfolder with its own subfolder, and
// in a second subfolder whose name differs only in case from the sort order.
void WriteTree(const testing::TempFolder& folder) {
  folder.Write("b.txt", "b");
  folder.Write("A.txt", "a");
  folder.Write("c.dat", "c");
  folder.Write("sub/x.txt", "x");
  folder.Write("sub/deeper/z.txt", "z");
  // The upper-case extension shows that *.txt matches without regard to case.
  folder.Write("Sub2/y.TXT", "y");
}

TEST(FindFilesTest, ListsSortedWithSubfoldersInPlace) {
  testing::TempFolder folder;
  WriteTree(folder);
  const std::string& root = folder.Root;
  const struct {
    std::string pattern;
    bool recurse;
    // Order matters, because whole vectors are compared. Sorting ignores case, which puts sub
    // before Sub2 although a capital S comes first in byte order. A subfolder's matches appear
    // where its name sorts, so sub\deeper\z.txt precedes sub\x.txt. Folders themselves are not
    // listed, even for *.
    Strings expected;
  } cases[] = {
      {root + "*.txt", false, {root + "A.txt", root + "b.txt"}},
      {root + "*.txt", true,
       {root + "A.txt", root + "b.txt", root + "sub\\deeper\\z.txt", root + "sub\\x.txt", root + "Sub2\\y.TXT"}},
      {root + "?.dat", true, {root + "c.dat"}},
      {root + "*", false, {root + "A.txt", root + "b.txt", root + "c.dat"}},
      {root + "*.*", false, {root + "A.txt", root + "b.txt", root + "c.dat"}},
      {root + "sub\\*.txt", false, {root + "sub\\x.txt"}},
      {root + "*.none", true, {}},
      {root + "missing\\*.txt", true, {}},
      {root, false, {}},  // no name part
  };
  for (const auto& c : cases) EXPECT_EQ(FindFiles(c.pattern, c.recurse), c.expected) << c.pattern;
}

TEST(DeleteFilesTest, DeletesTheMatchesOfOneFolderOnly) {
  testing::TempFolder folder;
  WriteTree(folder);
  EXPECT_TRUE(DeleteFiles(folder.Root + "*.txt"));
  EXPECT_FALSE(folder.Exists("A.txt"));
  EXPECT_FALSE(folder.Exists("b.txt"));
  EXPECT_TRUE(folder.Exists("c.dat"));
  EXPECT_TRUE(folder.Exists("sub/x.txt"));
  // No match counts as success: nothing was left undeleted.
  EXPECT_TRUE(DeleteFiles(folder.Root + "*.none"));
}

TEST(DeleteFolderTest, RemovesTheFolderOnlyWhenNothingIsLeft) {
  testing::TempFolder folder;
  WriteTree(folder);
  // sub keeps its subfolder, so it stays; its own files go.
  EXPECT_TRUE(DeleteFolder(folder.Root + "sub", false));
  EXPECT_FALSE(folder.Exists("sub/x.txt"));
  EXPECT_TRUE(folder.Exists("sub/deeper/z.txt"));
  // Sub2 holds only a file: the folder goes with it.
  EXPECT_TRUE(DeleteFolder(folder.Root + "Sub2\\", false));
  EXPECT_FALSE(folder.Exists("Sub2"));
  // A missing folder is success as well, while an empty path or a lone separator names no folder
  // and is refused.
  EXPECT_TRUE(DeleteFolder(folder.Root + "missing", false));
  EXPECT_FALSE(DeleteFolder("", false));
  EXPECT_FALSE(DeleteFolder("\\", false));
}

// Points the trash at a folder of the test for its lifetime.
class TrashScope {
 public:
  explicit TrashScope(const std::string& dataHome) {
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive a change to the environment.
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  }
  ~TrashScope() {
    if (old_)
      setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

 private:
  // Empty means the variable was not set at all, which differs from being set to an empty string;
  // the destructor unsets it in the first case and writes the value back in the second.
  std::optional<std::string> old_;
};

TEST(DeleteFolderTest, SendsFilesToTheTrashWhenAsked) {
  testing::TempFolder folder;
  // Declared after the folder, so it is destroyed first and the variable is restored before the
  // folder object goes.
  TrashScope trash(folder.NativeRoot + "/data");
  folder.Write("Old/one.sav", "1");
  EXPECT_TRUE(DeleteFolder(folder.Root + "Old", true));
  EXPECT_FALSE(folder.Exists("Old"));
  EXPECT_EQ(folder.Read("data/Trash/files/one.sav"), "1");

  folder.Write("two.sav", "2");
  EXPECT_TRUE(RecycleFile(folder.Root + "two.sav"));
  EXPECT_FALSE(folder.Exists("two.sav"));
  EXPECT_TRUE(folder.Exists("data/Trash/files/two.sav"));
  // The file already went to the trash, so a second call has no source and fails.
  EXPECT_FALSE(RecycleFile(folder.Root + "two.sav"));
}

TEST(DeleteTreeTest, DeletesEverythingBelowIncludingReadOnlyFiles) {
  testing::TempFolder folder;
  WriteTree(folder);
  // By default fs::permissions replaces the whole mode, so the file is left with owner read and
  // nothing else.
  fs::permissions(fs::path(folder.NativeRoot) / "sub/deeper/z.txt", fs::perms::owner_read);
  EXPECT_TRUE(DeleteTree(folder.Root + "sub"));
  EXPECT_FALSE(folder.Exists("sub"));
  EXPECT_TRUE(folder.Exists("Sub2/y.TXT"));
  EXPECT_TRUE(DeleteTree(folder.Root + "missing"));
  EXPECT_FALSE(DeleteTree(""));
  EXPECT_FALSE(DeleteTree("\\\\"));
}

TEST(FileMoveTest, MovesCopiesAndRenames) {
  testing::TempFolder folder;
  folder.Write("a.txt", "A");
  folder.Write("Target/keep.txt", "K");
  EXPECT_TRUE(MoveFileTo(folder.Root + "a.txt", folder.Root + "Target"));
  EXPECT_EQ(folder.Read("Target/a.txt"), "A");
  EXPECT_FALSE(folder.Exists("a.txt"));
  // The first move took the source away, so repeating it must fail.
  EXPECT_FALSE(MoveFileTo(folder.Root + "a.txt", folder.Root + "Target"));

  EXPECT_TRUE(CopyFileTo(folder.Root + "Target\\a.txt", folder.Root + "copy.txt", false));
  EXPECT_EQ(folder.Read("copy.txt"), "A");
  // The last argument allows overwriting. The letters A and K tell which source the copy holds:
  // without it the target stays A, with it the target becomes K.
  EXPECT_FALSE(CopyFileTo(folder.Root + "Target\\keep.txt", folder.Root + "copy.txt", false));
  EXPECT_EQ(folder.Read("copy.txt"), "A");
  EXPECT_TRUE(CopyFileTo(folder.Root + "Target\\keep.txt", folder.Root + "copy.txt", true));
  EXPECT_EQ(folder.Read("copy.txt"), "K");

  EXPECT_TRUE(ShellRenameFile(folder.Root + "copy.txt", folder.Root + "renamed.txt"));
  EXPECT_EQ(folder.Read("renamed.txt"), "K");
  EXPECT_FALSE(folder.Exists("copy.txt"));
  EXPECT_FALSE(ShellRenameFile(folder.Root + "copy.txt", folder.Root + "again.txt"));
  EXPECT_FALSE(ShellRenameFile(folder.Root + "Target", folder.Root + "Moved"));  // files only
  EXPECT_TRUE(folder.Exists("Target"));
}

TEST(ShellExecuteWaitTest, RunsAndWaitsOrReportsInAMessageBox) {
  testing::ServiceScope services;
  testing::TempFolder folder;
  // The native form of the path is used because it is handed to an outside program as an argument.
  const std::string made = folder.NativeRoot + "/made.txt";
  ShellExecuteWait("touch", {made});
  EXPECT_TRUE(fs::exists(made));  // it was waited for
  EXPECT_TRUE(services.Dialogs.Messages.empty());

  ShellExecuteWait(folder.Root + "no-such-program", {});
  // ASSERT rather than EXPECT: the next line indexes the first message and must not run on an
  // empty list.
  ASSERT_EQ(services.Dialogs.Messages.size(), 1u);
  EXPECT_NE(services.Dialogs.Messages[0].find("no-such-program"), std::string::npos);
  ShellExecuteWait("tolk-no-such-program-on-the-path", {});
  // Messages accumulate over the test, so this second failure brings the count to two.
  EXPECT_EQ(services.Dialogs.Messages.size(), 2u);
}

TEST(ArchiveKindTest, ComparesTheRealSignatures) {
  testing::TempFolder folder;
  const struct {
    // Contents holding zero bytes are built with an explicit length, as a plain literal would end
    // at the first zero. The ACE mark is expected after seven leading bytes, so 14 bytes are just
    // enough. The sum cases add up like the real marks, for example 80 + 75 + 4 + 3 = 162 for PK
    // with its last two bytes swapped, and must still give 0.
    std::string name, content;
    int32_t expected;
  } cases[] = {
      {"notes.txt", "Some plain text of a readme file.", 0},
      {"a.zip", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10), 1},
      {"a.rar", std::string("Rar!\x1A\x07\x00", 7), 2},
      {"a.ace", std::string("\x00\x00\x00\x00\x00\x00\x00**ACE**\x14\x14", 16), 3},
      {"exact.ace", std::string("1234567**ACE**", 14), 3},
      // The byte sums of the signatures, without the signatures.
      {"sum162.bin", std::string("PK\x04\x03", 4), 0},
      {"sum162b.bin", std::string("\xA2\x00\x00\x00", 4), 0},
      {"sum326.bin", "raR!", 0},
      {"sum369.bin", std::string("1234567**ECA**", 14), 0},
      {"short.bin", "PK", 0},
      {"shortace.bin", "1234567**AC", 0},
      {"empty.bin", "", 0},
  };
  for (const auto& c : cases) {
    folder.Write(c.name, c.content);
    EXPECT_EQ(ArchiveKind(folder.Root + c.name), c.expected) << c.name;
  }
  // 99 means that no file could be read, as with a missing file, a folder or an empty path; a
  // readable file of unknown kind, even an empty one, gives 0.
  EXPECT_EQ(ArchiveKind(folder.Root + "missing.zip"), 99);
  folder.Write("dir/inner.txt", "x");
  EXPECT_EQ(ArchiveKind(folder.Root + "dir"), 99);
  EXPECT_EQ(ArchiveKind(""), 99);
}

TEST(SanitizeFileNameTest, MakesOneSafeComponent) {
  const struct {
    // Separators, colons and control characters become underscores, while dots and spaces are
    // dropped from the ends only. Thus ../../etc/passwd loses its leading dots and becomes
    // _.._etc_passwd, with the inner dots kept. Bytes above ASCII pass unchanged; that literal is
    // split because c and e would otherwise be read as more hex digits.
    std::string name, expected;
  } cases[] = {
      {"..", ""},
      {".", ""},
      {"...", ""},
      {"", ""},
      {"   ", ""},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"C:evil", "C_evil"},
      {" Demo ", "Demo"},
      {"Demo\x01", "Demo_"},
      {"Tab\tName\x7F", "Tab_Name_"},
      {"a..b", "a..b"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {". .hidden. .", "hidden"},
      {"Gr\xE9" "ce", "Gr\xE9" "ce"},
      {"My Game 2", "My Game 2"},
  };
  for (const auto& c : cases) {
    const std::string sanitized = SanitizeFileName(c.name);
    EXPECT_EQ(sanitized, c.expected) << '"' << c.name << '"';
    // A name is safe exactly when it is not empty and sanitizing leaves it as it was, so the two
    // functions must be changed together.
    EXPECT_EQ(IsSafeFileName(c.name), !c.name.empty() && c.expected == c.name) << '"' << c.name << '"';
    // A sanitized name is safe, or empty.
    EXPECT_TRUE(sanitized.empty() || IsSafeFileName(sanitized)) << '"' << sanitized << '"';
  }
}

}  // namespace
}  // namespace tolk
