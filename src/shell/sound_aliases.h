// The sound index a "$snd" alias stands for.
#pragma once
#include <cstdint>
#include <string_view>

namespace tolk {

// The number the alias is replaced by; 0 when it is not a number (an alias
// the table does not know stays a name).
int32_t GetSoundIndex(std::string_view alias);

}  // namespace tolk
