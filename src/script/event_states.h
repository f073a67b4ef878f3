// Event states: how often each event of the scripts has run and may run, kept by the game and saved with it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/save_blocks.h"

namespace tolk {

// One event's counters.
class TEventState {
 public:
  // Empties lines and writes the {EventState} block.
  bool Serialize(TextLines& lines) const;
  bool Serialize(TBlockWriter& writer) const;
  // Reads a list holding one block; the values read so far stay on a failure.
  bool UnSerialize(const BlockLines& lines);

  std::string Name;  // the event's title
  int32_t Occurences = 0;
  int32_t MaxOccurs = 0;
};

// The game's event states in creation order; owns them. A state's name is
// set before it is added and not changed afterwards: the look-up by name
// goes through an index built as states are added.
class TEventStates {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Clear();
  void Add(std::unique_ptr<TEventState> state);
  // The state at index; nullptr outside the list.
  TEventState* Get(int32_t index) const;
  // The first state whose trimmed name equals the trimmed name in any case.
  TEventState* FindByName(std::string_view name) const;

 private:
  // Names equal in any case hash alike and are one key; a name is looked
  // up as it stands. The index is only ever asked for a name, never walked:
  // its order decides nothing.
  struct CaselessNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct CaselessNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::vector<std::unique_ptr<TEventState>> items_;
  // The first state of each trimmed name, in any case.
  std::unordered_map<std::string, TEventState*, CaselessNameHash, CaselessNameEqual> byName_;
};

}  // namespace tolk
