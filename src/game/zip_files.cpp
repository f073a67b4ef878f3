// Zipped game files: adding a file to a password archive, extracting it, and the reading and writing of game files that may be zipped.
#include "game/zip_files.h"

#include "core/file_utils.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "platform/files.h"
#include "platform/zip_archive.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr std::string_view TempExtension = ".tmp";

// Whatever an archive holds beside its one file is reported, never taken:
// an archive written here holds exactly one entry.
void ReportStrayEntries(std::string_view source, const platform::ZipEntryRead& read, std::string_view archive) {
  const int32_t strays = read.FileEntries - (read.Status == platform::ZipReadStatus::Ok ? 1 : 0) + read.OtherEntries;
  if (read.Status == platform::ZipReadStatus::Ok && strays > 0)
    WriteLog({source, "Archive holds entries beside its file, ignored:", strays, archive}, LogError);
}

// The archive's ".tmp" file, or an error line and false.
bool ReadArchiveEntry(std::string_view source, std::string_view archiveName, const platform::ZipEntryRead& read) {
  ReportStrayEntries(source, read, archiveName);
  if (read.Status == platform::ZipReadStatus::Ok) return true;
  if (read.Status == platform::ZipReadStatus::NoEntry)
    WriteLog({source, "None or more than one extracted file", archiveName}, LogError);
  else
    WriteLog({source, "Unable to extract archive:", platform::ZipReadStatusText(read.Status), archiveName}, LogError);
  return false;
}

// The game file's text: the bytes themselves, or what the archive they are holds.
bool GameFileTextFromBytes(std::string bytes, std::string_view name, std::string& text) {
  // The zip signature "PK\3\4" (what ArchiveKind answers 1 for).
  if (bytes.size() >= 4 && std::string_view(bytes).substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    platform::ZipEntryRead read = platform::ReadZipEntry(bytes, sysZipPassword, MaxZipEntryBytes, TempExtension);
    if (!ReadArchiveEntry("UTlkZip.LoadGameFile", name, read)) return false;
    text = std::move(read.Content);
    return true;
  }
  text = std::move(bytes);
  return true;
}

bool ReadGameFileBytes(std::string_view path, std::string& bytes) {
  // An archive may be a little larger than what it holds (a stored entry and its headers).
  if (platform::ReadWholeFile(path, bytes, MaxZipEntryBytes + (uint64_t{1} << 20))) return true;
  WriteLog({"UTlkZip.LoadGameFile", "Unable to read file", path}, LogError);
  return false;
}

std::string JoinLines(const TextLines& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

std::string ZipTempName(std::string_view file) {
  const std::string ext = ExtractFileExt(file);
  std::string name(file.substr(0, file.size() - ext.size()));
  return name + std::string(TempExtension);
}

bool AddToZip(std::string_view sourceFile, std::string_view archiveFile, std::string_view password,
              bool keepSource) {
  std::string content;
  if (!platform::ReadWholeFile(sourceFile, content, MaxZipEntryBytes)) {
    WriteLog({"UTlkZip.AddToZip", "Unable to read file", sourceFile}, LogError);
    return false;
  }
  std::string archive;
  if (!platform::BuildZipArchive(ExtractFileName(sourceFile), content, password, archive) ||
      !platform::WriteFileAtomic(archiveFile, archive)) {
    WriteLog({"UTlkZip.AddToZip", "Unable to write archive", archiveFile}, LogError);
    return false;
  }
  if (!keepSource && !platform::DeleteFileAt(sourceFile))
    WriteLog({"UTlkZip.AddToZip", "Unable to delete file", sourceFile}, LogError);
  return true;
}

bool ExtractFromZip(std::string_view archiveFile, std::string_view password) {
  const std::string target = ZipTempName(archiveFile);
  if (SameText(target, archiveFile)) {
    // The archive's own name would be both what is read and what is written.
    WriteLog({"UTlkZip.ExtractFromZip", "Unable to rename file", target}, LogError);
    return false;
  }
  // A ".tmp" file left by an earlier run must never pass for this archive's content.
  if (platform::FileExists(target)) platform::DeleteFileAt(target);
  const platform::ZipEntryRead read =
      platform::ReadZipEntryFromFile(archiveFile, password, MaxZipEntryBytes, TempExtension);
  if (!ReadArchiveEntry("UTlkZip.ExtractFromZip", archiveFile, read)) return false;
  if (!platform::WriteFileAtomic(target, read.Content)) {
    WriteLog({"UTlkZip.ExtractFromZip", "Unable to rename file", target}, LogError);
    return false;
  }
  return true;
}

bool GameFileLinesFromBytes(std::string_view bytes, std::string_view name, TextLines& lines) {
  lines.clear();
  std::string text;
  if (!GameFileTextFromBytes(std::string(bytes), name, text)) return false;
  lines = SplitTextLines(text);
  return true;
}

bool LoadGameFileLines(std::string_view path, TextLines& lines) {
  lines.clear();
  std::string bytes;
  if (!ReadGameFileBytes(path, bytes) || !GameFileTextFromBytes(std::move(bytes), path, bytes)) return false;
  lines = SplitTextLines(bytes);
  return true;
}

bool LoadGameFileHead(std::string_view path, size_t count, TextLines& lines) {
  lines.clear();
  // A header is a few hundred bytes; the whole file may be tens of megabytes.
  constexpr size_t HeadBytes = 64 * 1024;
  constexpr uint64_t LargestFile = MaxZipEntryBytes + (uint64_t{1} << 20);
  std::string head, probe;
  const bool plain = platform::ReadFileBytes(path, 0, HeadBytes, head) &&
                     !(head.size() >= 4 && std::string_view(head).substr(0, 4) == std::string_view("PK\x03\x04", 4)) &&
                     platform::ReadFileBytes(path, LargestFile, 1, probe) && probe.empty();
  if (plain) {
    std::string_view text = head;
    // Only lines that end within the head are whole (unless the head is the whole file).
    if (head.size() == HeadBytes) text = text.substr(0, text.rfind('\n') + 1);
    // Lines past the count-th line end are never taken: they are not split at all.
    size_t wantedEnd = 0, ends = 0;
    for (; ends < count; ++ends) {
      const size_t lineEnd = text.find('\n', wantedEnd);
      if (lineEnd == std::string_view::npos) break;
      wantedEnd = lineEnd + 1;
    }
    if (ends == count) text = text.substr(0, wantedEnd);
    ForEachTextLine(text, [&](std::string_view line) {
      if (lines.size() < count) lines.emplace_back(line);
    });
    if (lines.size() == count || head.size() < HeadBytes) return true;
    lines.clear();
  }
  if (!LoadGameFileLines(path, lines)) return false;
  if (lines.size() > count) lines.resize(count);
  return true;
}

bool LoadGameFileText(std::string_view path, TFileText& file) {
  file.Clear();
  std::string bytes;
  if (!ReadGameFileBytes(path, bytes) || !GameFileTextFromBytes(std::move(bytes), path, bytes)) return false;
  file.Assign(std::move(bytes));
  return true;
}

bool SaveGameFileLines(std::string_view path, const TextLines& lines, bool zipped) {
  return SaveGameFileText(path, JoinLines(lines), zipped);
}

bool SaveGameFileText(std::string_view path, std::string_view text, bool zipped) {
  bool ok = true;
  if (zipped) {
    std::string archive;
    ok = platform::BuildZipArchive(ExtractFileName(ZipTempName(path)), text, sysZipPassword, archive) &&
         platform::WriteFileAtomic(path, archive);
  } else {
    ok = platform::WriteFileAtomic(path, text);
  }
  if (!ok) WriteLog({"UTlkZip.SaveGameFile", "Unable to write file", path}, LogError);
  return ok;
}

bool SaveGameFilePieces(std::string_view path, std::span<const std::string_view> pieces) {
  const bool ok = platform::WritePiecesAtomic(path, pieces);
  if (!ok) WriteLog({"UTlkZip.SaveGameFile", "Unable to write file", path}, LogError);
  return ok;
}

}  // namespace tolk
