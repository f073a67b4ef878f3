// The sound index a "$snd" alias stands for, from the alias table.
#include "shell/sound_aliases.h"

#include <string>

#include "core/file_parser.h"
#include "core/fields.h"

namespace tolk {

int32_t GetSoundIndex(std::string_view alias) {
  std::string text(alias);
  TFileParser::ReplaceAliases(text, "$");
  return StrToIntSafe(text, true, 0);
}

}  // namespace tolk
