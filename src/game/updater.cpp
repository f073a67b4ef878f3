// The "Update" command: the versions feed, the choice of a newer version, the signed download and the start of the updater program.
#include "game/updater.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/global_paths.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "core/message_dialog.h"
#include "game/game_sim.h"
#include "platform/dialogs.h"
#include "platform/download.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/termination.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* UpdaterSource = "TGameSim.LaunchUpdater";
constexpr const char* GameEntryName = "Tolk";
constexpr const char* UpdaterFolderName = "Updater";
// Programs of this system carry no extension.
constexpr const char* UpdaterProgramName = "Updater";
// The verified package, written where the updater runs.
constexpr const char* UpdatePackageName = "Update.pkg";
constexpr std::size_t MaxFeedBytes = 1u << 20;
constexpr std::size_t MaxPackageBytes = 512u << 20;
// A feed nests three levels; far deeper nesting is no feed of ours.
constexpr int MaxFeedDepth = 32;
constexpr std::size_t MaxVersionParts = 8;

// ---- A small reader of the feed's XML: elements and their texts ----

struct FeedNode {
  std::string Name;  // empty for a text node
  std::string Text;
  std::vector<FeedNode> Children;
};

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

std::string DecodeEntities(std::string_view text) {
  static constexpr struct {
    std::string_view Entity;
    char Byte;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& entity : kEntities) {
        if (StartsWith(text, i, entity.Entity)) {
          out += entity.Byte;
          i += entity.Entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Reads the document into its node's children; false when it is not a
// well-formed document of elements, texts, comments and declarations.
bool ReadFeedDocument(std::string_view xml, FeedNode& document) {
  std::vector<FeedNode*> open{&document};
  size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] != '<') {
      const size_t end = std::min(xml.find('<', i), xml.size());
      const std::string_view text = xml.substr(i, end - i);
      // Blank text between elements is layout, not content.
      if (!IsBlank(text)) {
        if (open.size() == 1) return false;  // text outside the root element
        open.back()->Children.push_back({"", DecodeEntities(text), {}});
      }
      i = end;
      continue;
    }
    if (StartsWith(xml, i, "<!--")) {
      const size_t end = xml.find("-->", i + 4);
      if (end == std::string_view::npos) return false;
      i = end + 3;
    } else if (StartsWith(xml, i, "<![CDATA[")) {
      const size_t end = xml.find("]]>", i + 9);
      if (end == std::string_view::npos || open.size() == 1) return false;
      open.back()->Children.push_back({"", std::string(xml.substr(i + 9, end - i - 9)), {}});
      i = end + 3;
    } else if (StartsWith(xml, i, "<?") || StartsWith(xml, i, "<!")) {
      const size_t end = xml.find('>', i);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else {
      const size_t end = xml.find('>', i);
      if (end == std::string_view::npos) return false;
      std::string_view tag = xml.substr(i + 1, end - i - 1);
      i = end + 1;
      const bool closing = !tag.empty() && tag.front() == '/';
      const bool empty = !tag.empty() && tag.back() == '/';
      if (closing) tag.remove_prefix(1);
      if (empty) tag.remove_suffix(1);
      size_t nameEnd = 0;
      while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
      const std::string name(tag.substr(0, nameEnd));
      if (name.empty()) return false;
      if (closing) {
        if (open.size() == 1 || open.back()->Name != name) return false;
        open.pop_back();
        continue;
      }
      if (open.size() == 1 && !document.Children.empty()) return false;  // a second root
      if (static_cast<int>(open.size()) > MaxFeedDepth) return false;
      open.back()->Children.push_back({name, "", {}});
      if (!empty) open.push_back(&open.back()->Children.back());
    }
  }
  return open.size() == 1 && !document.Children.empty();
}

// The text of an element's first child; false when it has none or it is an element.
bool FirstChildText(const FeedNode& element, std::string& text) {
  if (element.Children.empty() || !element.Children.front().Name.empty()) return false;
  text = element.Children.front().Text;
  return true;
}

bool ParseVersionPart(std::string_view part, uint64_t& value) {
  if (part.empty() || part.size() > 18) return false;
  value = 0;
  for (char c : part) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool SplitVersion(std::string_view text, std::vector<uint64_t>& parts) {
  parts.clear();
  while (true) {
    const size_t dot = text.find('.');
    uint64_t value = 0;
    if (!ParseVersionPart(text.substr(0, dot), value)) return false;
    parts.push_back(value);
    if (parts.size() > MaxVersionParts) return false;
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

bool HexToBytes(std::string_view hex, unsigned char* out, size_t size) {
  if (hex.size() != size * 2) return false;
  size_t written = 0;
  return sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 && written == size;
}

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Nobody can answer a question in the window-less mode: it is logged, not
// asked, and taken as no.
bool AskYesNo(const std::string& text) {
  if (BackgroundHosting) {
    WriteLog({UpdaterSource, "Not asked without a window:", text});
    return false;
  }
  return LocalMessageDlg(text, platform::DialogKind::Information, platform::dbYes | platform::dbNo) ==
         platform::DialogResult::Yes;
}

void Inform(const std::string& text, platform::DialogKind kind) {
  if (BackgroundHosting) {
    WriteLog({UpdaterSource, text});
    return;
  }
  LocalMessageDlg(text, kind, platform::dbOK);
}

UpdateOutcome Refuse(const std::string& reason) {
  WriteLog({UpdaterSource, "Update refused:", reason}, LogError);
  Inform(strUpdateCanNotCheck, platform::DialogKind::Error);
  return UpdateOutcome::Refused;
}

bool OpenInBrowser(const std::string& address) { return platform::StartProcess("xdg-open", {address}); }

}  // namespace

bool ParseVersionsFeed(std::string_view xml, std::vector<TVersion>& versions) {
  FeedNode document;
  if (!ReadFeedDocument(xml, document)) return false;
  const FeedNode* list = &document;
  for (const FeedNode& child : document.Children) {
    if (child.Name == "Studio") {
      list = &child;
      break;
    }
  }
  for (const FeedNode& program : list->Children) {
    if (program.Name.empty()) continue;
    TVersion entry;
    entry.Name = program.Name;
    for (const FeedNode& field : program.Children) {
      std::string* target = field.Name == "version" ? &entry.Version
                            : field.Name == "url"   ? &entry.Url
                            : field.Name == "signature" ? &entry.Signature
                                                      : nullptr;
      if (target && !FirstChildText(field, *target)) return false;
    }
    versions.push_back(std::move(entry));
  }
  return true;
}

bool CompareVersions(std::string_view a, std::string_view b, int& order) {
  std::vector<uint64_t> left, right;
  if (!SplitVersion(a, left) || !SplitVersion(b, right)) return false;
  const size_t parts = std::max(left.size(), right.size());
  left.resize(parts, 0);
  right.resize(parts, 0);
  order = left < right ? -1 : (left == right ? 0 : 1);
  return true;
}

const TVersion* FindNewerVersion(const std::vector<TVersion>& versions, std::string_view current) {
  for (const TVersion& entry : versions) {
    int order = 0;
    // A downgrade, the same version or a text that is no version is never offered.
    if (entry.Name == GameEntryName && CompareVersions(entry.Version, current, order) && order > 0) return &entry;
  }
  return nullptr;
}

bool VerifyPackageSignature(std::string_view bytes, std::string_view signatureHex, std::string_view publicKeyHex) {
  if (!SodiumReady()) return false;
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  unsigned char signature[crypto_sign_BYTES];
  if (!HexToBytes(publicKeyHex, key, sizeof key) || !HexToBytes(signatureHex, signature, sizeof signature))
    return false;
  return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                     key) == 0;
}

TUpdaterLaunch BuildUpdaterLaunch(const std::string& programFolder, const std::string& packageFile,
                                  const std::string& programPath, long processId) {
  std::string folder = programFolder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const std::string updaterFolder = folder + "\\" + UpdaterFolderName;
  const std::string working = platform::FolderExists(updaterFolder) ? updaterFolder : folder;
  TUpdaterLaunch launch;
  launch.WorkingFolder = platform::NativePath(working);
  launch.Program = platform::NativePath(working + "\\" + UpdaterProgramName);
  // Each value is one argument of its own: a folder or path with blanks or
  // quotes stays whole, and nothing in them is read by a shell.
  launch.Arguments = {platform::NativePath(packageFile), platform::NativePath(folder), "/exec",
                      platform::NativePath(programPath), "/wait", std::to_string(processId)};
  return launch;
}

UpdateOutcome LaunchUpdater(const TUpdaterHooks* hooks) {
  if (sysSimpleUpdate) {
    std::string address = sysPatchURL;
    std::replace(address.begin(), address.end(), '\\', '/');
    const bool opened = hooks && hooks->OpenAddress ? hooks->OpenAddress(address) : OpenInBrowser(address);
    if (!opened) WriteLog({UpdaterSource, "Unable to open", address}, LogError);
    return UpdateOutcome::PatchPageOpened;
  }

  std::vector<TVersion> versions;
  std::string feed, error;
  if (!platform::IsHttpsAddress(sysUpdateFeedURL) ||
      !platform::Downloads().Fetch(sysUpdateFeedURL, MaxFeedBytes, feed, error) ||
      !ParseVersionsFeed(feed, versions)) {
    WriteLog({UpdaterSource, "Versions feed not read:", sysUpdateFeedURL, error}, LogWarning);
    Inform(strUpdateCanNotCheck, platform::DialogKind::Error);
    return UpdateOutcome::CannotCheck;
  }
  const TVersion* newer = FindNewerVersion(versions, strVersionUpd);
  if (!newer) {
    Inform(strUpdateVersionNotAv, platform::DialogKind::Information);
    return UpdateOutcome::NoNewerVersion;
  }
  if (!AskYesNo(strUpdateVersionAvail + "\n\r" + newer->Version)) return UpdateOutcome::Declined;

  // Only a package that came over HTTPS and carries the maker's signature is
  // handed to the updater, which runs it: a feed or a server taken over
  // could otherwise run anything on the player's machine.
  if (!platform::IsHttpsAddress(newer->Url)) return Refuse("not an https address: " + newer->Url);
  std::string package;
  if (!platform::Downloads().Fetch(newer->Url, MaxPackageBytes, package, error))
    return Refuse("download failed: " + error);
  if (!VerifyPackageSignature(package, newer->Signature, sysUpdatePublicKey))
    return Refuse("the signature does not match the package: " + newer->Url);

  std::string folder = ProgramFolder;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const std::string updaterFolder = folder + "\\" + UpdaterFolderName;
  const std::string packageFile =
      (platform::FolderExists(updaterFolder) ? updaterFolder : folder) + "\\" + UpdatePackageName;
  if (!platform::WriteFileAtomic(packageFile, package)) {
    WriteLog({UpdaterSource, "Unable to write", packageFile}, LogError);
    return UpdateOutcome::StartFailed;
  }
  const TUpdaterLaunch launch = BuildUpdaterLaunch(
      ProgramFolder, packageFile, platform::GamePath(platform::ExecutablePath()), platform::CurrentProcessId());
  // An updater that did not start leaves the program running: ending it
  // would lose the game for no update.
  if (!platform::StartProcessIn(launch.Program, launch.Arguments, launch.WorkingFolder)) {
    WriteLog({UpdaterSource, "Unable to start", launch.Program}, LogError);
    return UpdateOutcome::StartFailed;
  }
  platform::Termination().RequestTermination(0);
  return UpdateOutcome::Started;
}

}  // namespace tolk
