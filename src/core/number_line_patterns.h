// The sixteen-byte patterns that the game-file reader and the orders intake
// match short number lines against.
#pragma once
#include <cstddef>

namespace tolk {

// Taken on by the classes that match the lines.
struct TNumberLinePatterns {
  // A pattern is read from Room less the line's blanks on, so that its first
  // bytes are the blanks.
  static constexpr size_t Room = 16;
  // The blanks, the line with a 0 for its digit (a line of one digit), or "-0"
  // for its two characters (a line of two), its end, and bytes of no matter.
  static constexpr char PlainBytes[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                          ' ', ' ', ' ', ' ', ' ', '0', '\r', '\n'};
  static constexpr char PairBytes[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', '-', '0', '\r', '\n'};
  // How far each byte of the line may be above its pattern's byte: a digit up
  // to 9, the first of two characters up to 12 above the "-" (a "-" or a digit,
  // or a "." or "/" that no number holds), the bytes after the line anything.
  static constexpr unsigned char PlainMost[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  9, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  static constexpr unsigned char PairMost[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 '9' - '-', 9, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};

}  // namespace tolk
