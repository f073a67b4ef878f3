// The "Update" command: the versions feed, the choice of a newer version, the signed download and the start of the updater program.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

// One program of the versions feed.
struct TVersion {
  std::string Name;     // the program's element name ("Tolk" for the game)
  std::string Version;  // dotted numbers, "0.7.5.0"
  std::string Url;      // where the update package is downloaded from
  // The hex of the package's Ed25519 signature (the feed's "signature"
  // child); a package without one is never run.
  std::string Signature;
};

// Reads the feed's XML text: the entries of the root element "Studio" (or,
// under another root, the root itself as the one entry). False when the text
// is no document, or a "version", "url" or "signature" element has no text;
// the entries read before stay in versions.
bool ParseVersionsFeed(std::string_view xml, std::vector<TVersion>& versions);

// Compares two dotted version numbers part by part as numbers ("0.10" is
// newer than "0.9"; missing parts count 0). False when either is not made of
// numbers and dots.
bool CompareVersions(std::string_view a, std::string_view b, int& order);

// The first entry of the game whose version is newer than current; nullptr when none.
const TVersion* FindNewerVersion(const std::vector<TVersion>& versions, std::string_view current);

// True when the signature (hex) is the Ed25519 signature of the bytes by the
// public key (hex); false for any malformed key or signature.
bool VerifyPackageSignature(std::string_view bytes, std::string_view signatureHex, std::string_view publicKeyHex);

// How the updater program is started.
struct TUpdaterLaunch {
  std::string Program;        // native path
  std::string WorkingFolder;  // native path
  std::vector<std::string> Arguments;
};

// The updater in the program folder's "Updater" folder when there is one,
// else beside the program; its arguments: the verified package, the program
// folder, "/exec", the program's path, "/wait" and the process id to wait for.
TUpdaterLaunch BuildUpdaterLaunch(const std::string& programFolder, const std::string& packageFile,
                                  const std::string& programPath, long processId);

// What the command ended with.
enum class UpdateOutcome {
  PatchPageOpened,  // the simple update: the patch page was handed to the browser
  CannotCheck,      // the feed could not be read
  NoNewerVersion,
  Declined,         // the player said no, or nobody could be asked
  Refused,          // the package was not an https download with a valid signature
  StartFailed,      // the updater program could not be started
  Started,          // the updater runs and the program ends
};

// Stand-ins for what cannot run in a test: the browser.
struct TUpdaterHooks {
  std::function<bool(const std::string& address)> OpenAddress;
};

// The "Update" command (TGameSim.LaunchUpdater).
UpdateOutcome LaunchUpdater(const TUpdaterHooks* hooks = nullptr);

}  // namespace tolk
