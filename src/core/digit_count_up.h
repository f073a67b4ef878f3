// A whole number written in decimal digits counted up by one in place.
#pragma once
#include <cstddef>

namespace tolk {

// Adds one to the number of `size` decimal digits at `digits` (most
// significant first, no sign): trailing nines roll over to zeros. Returns
// false when every digit was a nine, so that a "1" belongs in front of the
// zeros: putting it there is the caller's, which knows its room.
inline bool CountUpDigits(char* digits, size_t size) {
  size_t digit = size;
  while (digit > 0 && digits[digit - 1] == '9') digits[--digit] = '0';
  if (digit == 0) return false;
  ++digits[digit - 1];
  return true;
}

}  // namespace tolk
