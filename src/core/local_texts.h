// The localized texts the core services show; filled from the LocalStrings files.
#pragma once
#include <string>

namespace tolk {

// Each starts empty and takes its text from the chosen language column.
extern std::string strCriticalErrorPart1, strCriticalErrorPart2, strCriticalErrorPart3;
extern std::string strCriticalErrorFDBPart1, strCriticalErrorFDBPart2, strCriticalErrorFDBPart3,
    strCriticalErrorFDBPart4;
extern std::string strStallingErrorPart1, strStallingErrorPart2;
extern std::string strAccessErrorPart1, strAccessErrorPart2;

}  // namespace tolk
