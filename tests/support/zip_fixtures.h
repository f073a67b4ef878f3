// Zip archives made the way other zip tools make them, for tests of what the game reads.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tolk::testing {

// A clear (unencrypted) zip archive of the files in order, each a name and
// its content; with folderFirst a folder entry "sub/" comes before them.
std::string ZipOfEntries(const std::vector<std::pair<std::string, std::string>>& files, bool folderFirst = false);

}  // namespace tolk::testing
