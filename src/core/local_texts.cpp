// The localized texts the core services show; filled from the LocalStrings files.
#include "core/local_texts.h"

namespace tolk {

std::string strCriticalErrorPart1, strCriticalErrorPart2, strCriticalErrorPart3;
std::string strCriticalErrorFDBPart1, strCriticalErrorFDBPart2, strCriticalErrorFDBPart3,
    strCriticalErrorFDBPart4;
std::string strStallingErrorPart1, strStallingErrorPart2;
std::string strAccessErrorPart1, strAccessErrorPart2;

}  // namespace tolk
