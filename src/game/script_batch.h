// The script files a scenario is built from: the batch list of the Scripts folder.
#pragma once
#include <string>
#include <vector>

namespace tolk {

// The script files to run: the lines of scriptbatch.ini that name an
// existing ".ini" file of the Scripts folder, else Script.ini alone.
std::vector<std::string> ScriptBatchFiles();

}  // namespace tolk
