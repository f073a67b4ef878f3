// The answers of one question about the factions of a region's stacks, kept by faction for one scan over them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/log.h"

namespace tolk {

// A scan over the stacks of a region (or of the regions around one) asks the
// same question (is its faction an enemy of ours, say) for every stack, while
// the stacks belong to a few factions: the answer for a faction is worked out
// for its first stack and kept for the others. Nothing a scan does changes the
// factions' relations. An answer whose working out wrote a log line is not
// kept, so that each stack asking writes its line as before; past the first
// few factions answers are no longer kept.
class TKeptFactionAnswers {
 public:
  // ask(factionUID) works the answer out.
  template <typename Ask>
  bool Get(int32_t factionUID, Ask&& ask) {
    for (size_t i = 0; i < count_; ++i)
      if (entries_[i].FactionUID == factionUID) return entries_[i].Answer;
    const uint64_t lines = LogLinesAdded;
    const bool answer = ask(factionUID);
    if (LogLinesAdded == lines && count_ < entries_.size()) entries_[count_++] = {factionUID, answer};
    return answer;
  }

 private:
  struct Entry {
    int32_t FactionUID;
    bool Answer;
  };
  std::array<Entry, 16> entries_;
  size_t count_ = 0;
};

}  // namespace tolk
