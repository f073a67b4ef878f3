// The bounds of the blocks nested in a faction block, as a check of the block's whole shape found them, for its reader.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/save_blocks.h"

namespace tolk {

// What a check of a faction block's whole shape (an orders file's, before it is read) found on its way through the
// lines: every tag line between the faction's own start and end lines, and the regions, stacks and messages the
// faction's block holds. The reader of the same lines would otherwise search them again for both. It stands for the
// lines it was made from only, as they are held in their text, and only once the check has passed. Made on the stack
// around the check and the read, like the tag lines it keeps.
struct TFactionBlockBounds {
  // The kinds of block nested in a faction's, in the order its reader takes them.
  enum Kind : uint8_t { RegionBlock, GroupBlock, EventBlock, KindCount };
  struct Block {
    Kind kind;
    size_t start;  // its start tag line
    size_t end;    // its end tag line
  };

  // The text and the offsets of the lines checked.
  const char* text = nullptr;
  const uint32_t* starts = nullptr;
  // The first line after the faction's number and text lines, and the faction's end tag line.
  size_t firstNested = 0;
  size_t endLine = 0;
  // Every tag line from firstNested to before endLine, in order, with its text trimmed, as a search of the lines for
  // the faction's nested blocks keeps them: the current kept tag lines from the bounds' making on.
  TKeptTagLines tagLines;
  // The blocks nested in the faction's own, in order, and how many there are of each kind.
  std::vector<Block> blocks;
  std::array<size_t, KindCount> counts{};
};

}  // namespace tolk
