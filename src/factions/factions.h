// The list of the factions of a game, its look-ups by UID and tag, its rankings, and the program-wide game list.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "factions/faction.h"

namespace tolk {

class BlockLines;
class TBlockWriter;
class TDoubleList;
class TFactionDef;
struct TFactionBlockBounds;
class TGameSim;
class TGroup;
class TMerchandises;

// The factions of a game, in list order; owns them. The look-ups by UID and
// by tag answer the first faction in list order without scanning: the list
// keeps its index right when factions are added, removed or read.
class TFactions {
 public:
  // The owner must be the game root; the game's own list is made before the
  // root exists (see GameFactions).
  explicit TFactions(TGameSim* owner);
  // Frees the kind lists, then the factions.
  ~TFactions();
  TFactions(const TFactions&) = delete;
  TFactions& operator=(const TFactions&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Appends; returns the index (-1 for nothing).
  int32_t AddFaction(std::unique_ptr<TFaction> faction);
  // The faction at index; nullptr outside the list. Made inline: walks over
  // the factions ask it for each.
  TFaction* GetFaction(int32_t index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
  }
  // Takes the faction out of the list and frees it.
  void RemoveFaction(TFaction* faction);
  void Clear();

  // The first faction of that UID; with logMiss a miss is logged. The table's
  // answer is inline: every element's power asks it for each modifier, tens
  // of millions of times a turn.
  TFaction* GetFactionByUID(int32_t uid, bool logMiss) const {
    if (!byUIDTable_.empty()) {
      const int64_t offset = static_cast<int64_t>(uid) - uidTableBase_;
      if (offset >= 0 && offset < static_cast<int64_t>(byUIDTable_.size()))
        if (TFaction* faction = byUIDTable_[static_cast<size_t>(offset)]) return faction;
    }
    return GetFactionByUIDOutsideTable(uid, logMiss);
  }
  // The first faction whose definition carries exactly that tag (case counts).
  TFaction* GetFactionByFactionTag(std::string_view tag, bool logMiss) const;
  // The first faction of the definition; never logged.
  TFaction* GetFactionByDef(const TFactionDef* def) const;
  // The stack of that UID among the factions' stacks.
  TGroup* GetGroupByUID(int32_t uid) const;
  // "REB", else "SLV", else "NON", else nullptr.
  TFaction* GetRebelFaction() const;

  // Every faction's first four power totals from the text it last saved.
  void RestorePowerValues();
  // Adds the rivals of faction (list index to power) to target, at most
  // maxCount new ones in list order, then sorts target by power, descending.
  // relation: 3 enemies, 1 allies, 2 neutrals, any other all; domain: -1
  // all, 0 land, 1 domain 1, 2 naval.
  void FindStrongests(TDoubleList& target, int32_t relation, bool clearFirst, const TFaction* faction,
                      int32_t domain, int32_t maxCount) const;
  // The tradeable merchandise with the smallest positive total stock over
  // the factions not of kind 3; -1 when none.
  int32_t GetScarcestTradedAsset() const;
  int32_t GetScarcestTradedAsset(const TMerchandises& merchandises) const;
  // The mark in a merchandise's Attributes that lets it count new businessmen.
  static constexpr const char* BusinessmenTag = "*Businessmen*";
  // The merchandise new businessmen are counted in: among those whose
  // Attributes hold BusinessmenTag, the one with the largest total stock over
  // the factions not of kind 3 (the first on a tie); -1 when none is marked.
  int32_t GetBusinessMerchandise() const;
  int32_t GetBusinessMerchandise(const TMerchandises& merchandises) const;

  // Reads a block into a new faction of this list, which it keeps only when
  // the read succeeded; nullptr (and the list as it was) otherwise. A block
  // of a UID the list already holds is refused.
  TFaction* ReadFaction(const BlockLines& lines, const TFactionBlockContext& context);
  // Reads a faction's orders into a host-side copy (request mode, UIDs
  // frozen) that replaces any copy of that faction. The block counts as no
  // orders, and no copy is kept, when it was written at another turn than
  // currentTurn, when it is not the block of factionUID, or when it cannot
  // be read. bounds, when given, is what the check of the lines' shape found
  // (see TFactionBlockBounds): the reader takes the nested blocks from it.
  TFaction* ReadOrdersBlock(const BlockLines& lines, int32_t factionUID, int32_t currentTurn,
                            const TFactionBlockContext& context, const TFactionBlockBounds* bounds = nullptr);

  // Empties every faction's turn messages: once a turn, after the orders
  // are read, in every mode of the program.
  void ClearTurnMessages();
  // Refills the four kind lists (kind 0 and any kind other than 1, 2, 3;
  // kind 1; kind 2; kind 3).
  void RefillKindLists();
  // Brings the look-ups up to date after a faction's UID or definition changed.
  void Reindex();
  // True for the game's own list: its stacks are registered in the game's
  // index of force objects.
  bool IndexesForces() const { return indexesForces_; }

  TGameSim* Owner;
  std::array<std::vector<TFaction*>, 4> KindLists;  // not owned

 private:
  friend TFactions& MakeGameFactions();
  friend void ResetGameFactions(TGameSim* owner);
  struct GameListTag {};
  TFactions(TGameSim* owner, GameListTag);
  void IndexFaction(TFaction* faction);
  void RebuildUIDTable();
  // GetFactionByUID where the table has no answer: the hash map when the list
  // keeps no table, else a miss.
  TFaction* GetFactionByUIDOutsideTable(int32_t uid, bool logMiss) const;

  std::vector<std::unique_ptr<TFaction>> items_;
  // Hash maps serve look-ups only; nothing iterates them.
  std::unordered_map<int32_t, TFaction*> byUID_;
  // The look-up by UID asked most (every element's power asks it for each
  // modifier): the factions by UID - uidTableBase_, first in list order,
  // nullptr for a UID no faction holds. The factions of a game take their
  // UIDs one after another, so the table is small; it is left empty (and
  // byUID_ answers) when the list's UIDs lie too far apart for a table.
  // Rebuilt from the list wherever byUID_ is, so both always agree.
  std::vector<TFaction*> byUIDTable_;
  int32_t uidTableBase_ = 0;
  std::unordered_map<std::string, TFaction*> byTag_;
  bool indexesForces_ = false;
};

namespace factions_detail {
// The game list once made, for GameFactions' every call (tens of millions a
// turn): a plain pointer, set wherever the list is made and cleared when it
// is freed, also at the program's end, so it never points at a freed list.
extern TFactions* GameListFast;
}  // namespace factions_detail

// Makes the game's list on first use; GameFactions' path until then.
TFactions& MakeGameFactions();

// The game's faction list, program-wide so that the stacks, the region
// records and the scripts reach it. Made empty on first use.
inline TFactions& GameFactions() {
  return factions_detail::GameListFast ? *factions_detail::GameListFast : MakeGameFactions();
}
// Frees every faction of the game list and starts it anew, owned by owner
// (the game root when a game is made; nothing in tests and tools).
void ResetGameFactions(TGameSim* owner = nullptr);

}  // namespace tolk
