// The data-file parser shared by every data, option, save and text file.
#include "core/file_parser.h"

#include "core/not_built.h"

namespace tolk {

void TFileParser::Init() { TOLK_NOT_BUILT("TFileParser.Init"); }

}  // namespace tolk
