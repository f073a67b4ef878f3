// The memory of the stacks, units and elements freed while a game is dropped, kept for those of the game read next.
#pragma once

#include <cstddef>
#include <new>

#include "core/freed_blocks.h"

namespace tolk {

// A game is dropped to read the next one: a hosted turn reads its host file
// twice, the second reading making as many stacks, units and elements as the
// first game freed. While the game's list of factions is cleared (a
// TDroppingGame is alive), the memory of each of these objects freed is kept
// on its class's list, and the objects made next take it, last freed first,
// before the system allocator is asked: the allocator would join each freed
// block to its neighbours and split it off again when asked, for every object
// of the game. A block not taken again stays on its list for the next object
// of its class (a turn file read after the host's game takes a part of them).
// An object freed at any other time (a stack killed, the orders' copies of
// the factions once read) goes back to the system allocator, which reuses its
// memory for blocks of any size: kept, the memory of the copies alone would
// stay beside everything a large turn makes after them. A block of another
// size (a class derived with members of its own) is never kept. Used from
// the main thread only.
class TDroppedForceBlocks {
 public:
  // As every list of freed blocks: none kept under the address sanitizer.
  static constexpr bool Keeps = TFreedBlocks::Keeps;

  explicit constexpr TDroppedForceBlocks(std::size_t size) : blocks_(size), size_(size) {}

  void* Take(std::size_t size) {
    if (size != size_ || !blocks_.HasBlocks()) return ::operator new(size);
    --kept_;
    return blocks_.Take(size);
  }

  void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!Keeps || droppingGames_ == 0 || size != size_) {
      ::operator delete(block, size);
      return;
    }
    blocks_.Give(block, size);
    ++kept_;
  }

  // The blocks kept and not yet taken again (for tests).
  std::size_t KeptCount() const { return kept_; }

 private:
  friend class TDroppingGame;
  static inline int droppingGames_ = 0;
  TFreedBlocks blocks_;
  std::size_t size_;
  std::size_t kept_ = 0;
};

// Each class's list: the stacks', the units' and the elements' (for tests).
const TDroppedForceBlocks& DroppedStackBlocks();
const TDroppedForceBlocks& DroppedUnitBlocks();
const TDroppedForceBlocks& DroppedElementBlocks();
// Whether the engine keeps blocks (TDroppedForceBlocks::Keeps as the engine
// was compiled): code compiled without the sanitizer that the engine was
// compiled with would read its own Keeps otherwise.
bool DroppedForceBlocksKept();

// Alive while a game's objects are freed for the next game to be read.
class TDroppingGame {
 public:
  TDroppingGame() { ++TDroppedForceBlocks::droppingGames_; }
  ~TDroppingGame() { --TDroppedForceBlocks::droppingGames_; }
  TDroppingGame(const TDroppingGame&) = delete;
  TDroppingGame& operator=(const TDroppingGame&) = delete;
};

}  // namespace tolk
