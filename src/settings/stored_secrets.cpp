// The player's password and the online account's login as they are kept in "General.opt": never in clear.
#include "settings/stored_secrets.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Turns the two kinds of password into prefixed hex text for General.opt and reads them back. The
// player's password becomes a one-way hash that can only be checked, while the account's password
// is encrypted with a key file so that it can be recovered. The prefix decides how a stored text
// is read, and one without it is taken as clear text. SetPlayerPassword and RememberAccountLogin
// update the setting variables first and then write the same values to the file.
constexpr std::string_view HashPrefix = "hash:";
constexpr std::string_view SealPrefix = "sealed:";

bool SodiumReady() {
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure. The static keeps the first outcome, good or bad, for the whole run.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string ToHex(const unsigned char* data, size_t size) {
  // sodium_bin2hex also writes a closing zero: 3 bytes need a buffer of 7, and pop_back leaves the
  // 6 digits.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
  // The extra byte keeps the buffer non-empty even for an empty text.
  out.assign(hex.size() / 2 + 1, 0);
  size_t length = 0;
  // The length test makes sure every character was used in a pair: "abc" yields at most 1 byte,
  // and 2 is not 3.
  if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length * 2 != hex.size())
    return false;
  out.resize(length);
  return true;
}

std::string GeneralOptions() { return SettingsFolder + "\\General.opt"; }

// This user's sealing key, made on first use; empty when it cannot be had.
std::vector<unsigned char> AccountKey() {
  const std::string folder = platform::GamePath(platform::ConfigFolder()) + "\\Tolk";
  const std::string file = folder + "\\account.key";
  std::string bytes;
  // Only a file of exactly the key's size is accepted; otherwise a new key is made, and texts
  // sealed with another key do not open with it.
  if (platform::ReadWholeFile(file, bytes, 1024) && bytes.size() == crypto_secretbox_KEYBYTES)
    return {bytes.begin(), bytes.end()};
  std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
  crypto_secretbox_keygen(key.data());
  if (!platform::ForceFolders(folder) ||
      !platform::WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()))) {
    WriteLog({"SealAccountPassword", "Cannot keep the account key in", file}, LogError);
    return {};
  }
  chmod(platform::NativePath(file).c_str(), S_IRUSR | S_IWUSR);
  return key;
}

}  // namespace

std::string HashPlayerPassword(std::string_view clearText) {
  if (clearText.empty() || !SodiumReady()) return "";
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, clearText.data(), clearText.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    WriteLog({"HashPlayerPassword", "Out of memory while hashing the password"}, LogError);
    return "";
  }
  // strlen leaves out the unused tail of the buffer. The salt is random, so hashing one password
  // twice gives different texts; compare through PlayerPasswordMatches.
  return std::string(HashPrefix) + ToHex(reinterpret_cast<const unsigned char*>(hash), std::strlen(hash));
}

bool PlayerPasswordMatches(std::string_view stored, std::string_view clearText) {
  if (stored.empty()) return clearText.empty();
  if (stored.substr(0, HashPrefix.size()) != HashPrefix) return stored == clearText;
  std::vector<unsigned char> hash;
  if (!SodiumReady() || !FromHex(stored.substr(HashPrefix.size()), hash)) return false;
  const std::string text(hash.begin(), hash.end());
  // The hash text carries its own salt and cost limits, so hashes already stored still verify if
  // the limits used for new ones change. c_str supplies the closing zero the call needs.
  return crypto_pwhash_str_verify(text.c_str(), clearText.data(), clearText.size()) == 0;
}

void SetPlayerPassword(std::string_view clearText) {
  Password = HashPlayerPassword(clearText);
  TFileParser::WriteValue(GeneralOptions(), "Password", false, Password);
}

std::string SealAccountPassword(std::string_view clearText) {
  if (clearText.empty() || !SodiumReady()) return "";
  const std::vector<unsigned char> key = AccountKey();
  if (key.empty()) return "";
  // Laid out as nonce (24 bytes), authentication tag (16), then the encrypted text: 8 characters
  // make 48 bytes, or 96 hex digits after the prefix.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clearText.size());
  // Each sealing needs a fresh nonce, since reusing one under the same key would expose the texts.
  // It is not secret and is stored in front for opening.
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clearText.data()), clearText.size(), box.data(),
                        key.data());
  return std::string(SealPrefix) + ToHex(box.data(), box.size());
}

std::string UnsealAccountPassword(std::string_view stored) {
  if (stored.substr(0, SealPrefix.size()) != SealPrefix) return std::string(stored);
  std::vector<unsigned char> box;
  // The size check must precede the subtraction below, which would wrap around for a box under 40
  // bytes.
  if (!SodiumReady() || !FromHex(stored.substr(SealPrefix.size()), box) ||
      box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return "";
  const std::vector<unsigned char> key = AccountKey();
  if (key.empty()) return "";
  std::vector<unsigned char> clear(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
  // The tag is verified here, so a different key or an altered text gives an empty result instead
  // of garbage.
  if (crypto_secretbox_open_easy(clear.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                 box.size() - crypto_secretbox_NONCEBYTES, box.data(), key.data()) != 0)
    return "";
  return {clear.begin(), clear.end()};
}

void RememberAccountLogin(std::string_view login, std::string_view clearPassword) {
  MultiplayerLogin = std::string(login);
  // The variable holds the sealed text, not the password, so it must go through
  // UnsealAccountPassword before use.
  MultiplayerPass = SealAccountPassword(clearPassword);
  TFileParser::WriteValue(GeneralOptions(), "MultiplayerLogin", false, MultiplayerLogin);
  TFileParser::WriteValue(GeneralOptions(), "MultiplayerPass", false, MultiplayerPass);
}

}  // namespace tolk
