// The player's password and the online account's login as they are kept in "General.opt": never in clear.
#pragma once
#include <string>
#include <string_view>

namespace tolk {

// The player's own code for protected game files is kept as a salted hash
// ("hash:" and the hex of a libsodium password hash; hex, because a "$" in
// an option file would be taken for an alias). An empty password stays empty.
std::string HashPlayerPassword(std::string_view clearText);
// True when the clear text is the password of the stored form (a stored form
// that is not a hash is an old clear one and is compared as it is).
bool PlayerPasswordMatches(std::string_view stored, std::string_view clearText);
// Sets the Password setting to the hash of the clear text and writes it to
// the Settings folder's "General.opt".
void SetPlayerPassword(std::string_view clearText);

// The online account's password is kept sealed ("sealed:" and hex) with a
// key of this user's own, in a file that only the user can read, under the
// XDG configuration folder; the login name stays readable.
std::string SealAccountPassword(std::string_view clearText);
// The clear password of a sealed form; empty when it cannot be opened (another
// user's key, a damaged text). A form that is not sealed is an old clear one.
std::string UnsealAccountPassword(std::string_view stored);
// Sets MultiplayerLogin and MultiplayerPass (sealed) and writes both to "General.opt".
void RememberAccountLogin(std::string_view login, std::string_view clearPassword);

}  // namespace tolk
