// The computer opponent's stack agendas: candidate goals the phases propose for a stack, the weighted draw among
// them and the text form kept in the stack's save block.
#pragma once
#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

class TGroup;

// Agenda kinds; 7 and 10 have no name.
enum TAIAgendaKind : int32_t {
  agNoGoal = 0, agAttack = 1, agDefend = 2, agResupply = 3, agTransport = 4, agNavalSuperiority = 5,
  agInterceptMaster = 6, agMergeSlave = 8, agRecover = 9, agLanding = 11, agReserveArty = 12,
  agReserveSupply = 13, agGatherToGHQ = 14, agAllGoals = 15, agGarrison = 16, agKeepPosition = 17,
  agBreakSiege = 18, agWaitForHelp = 19, agAssaultStructure = 20, agNavalDocking = 21, agNavalCalling = 22,
  agReconRaid = 23, agBuildDepot = 24, agWaitForEmbarkment = 25, agNavalBlockade = 26, agSynchronize = 27,
  agPatrolConvoyBox = 28, agPatrolBlockadeBox = 29, agConvoyTransport = 30, agHuntConvoyFleet = 31,
  agBlockadeBoxRun = 32, agRepairRailroad = 33, agPrepAmphibious = 34, agAmphibOperation = 35,
  agConcentrate = 36
};
constexpr int32_t AgendaKindCount = 37;

// A set of kinds 0..255; a kind outside that range is never in a set.
class TAgendaKindSet {
 public:
  TAgendaKindSet() = default;
  TAgendaKindSet(std::initializer_list<int32_t> kinds) {
    for (int32_t kind : kinds) Include(kind);
  }
  void Include(int32_t kind) {
    if (kind >= 0 && kind < 256) bits_.set(static_cast<size_t>(kind));
  }
  bool Contains(int32_t kind) const { return kind >= 0 && kind < 256 && bits_.test(static_cast<size_t>(kind)); }

 private:
  std::bitset<256> bits_;
};

// The display text of a kind; "Unknown objective" for any other value.
const char* AgendaKindName(int32_t kind);

// Fields 1 to 16 of an agenda, as the phases fill them before proposing.
struct TAIADesc {
  int32_t OwnerGroupUID = -1;
  int32_t Spare = -1;
  int32_t Kind = agNoGoal;
  int32_t BaseValue = std::numeric_limits<int32_t>::min();
  int32_t TargetRegionUID = -1;
  int32_t Fitness = 0;
  int32_t Lock = 0;
  int32_t StartTurn = -1;
  int32_t EndTurn = -1;
  int32_t TargetFactionUID = -1;
  int32_t TargetUnitUID = -1;
  int32_t MasterGroupUID = -1;
  int32_t Posture = -1;
  int32_t Order1 = -1;
  int32_t Order2 = -1;
  int32_t Order3 = -1;
};
// The defaults, owner -1.
void ResetAIADesc(TAIADesc& desc);

class TAIAgenda : public TAIADesc {
 public:
  // A fresh agenda with the defaults; an unknown owner (-1) is logged in full-debug mode.
  explicit TAIAgenda(int32_t ownerGroupUID);
  void Reset(int32_t ownerGroupUID, int32_t spare);
  void Assign(const TAIAgenda& source);
  void AssignDesc(const TAIADesc& desc);
  void SetKind(int32_t kind) { Kind = kind; }
  // BaseValue x Fitness x Lock div 100, limited to the 32-bit range.
  int32_t GetGoalValue() const;
  std::string Describe() const;
  // The 27 "|"-separated fields of the save block.
  std::string Serialize() const;
  // Resets, then reads a text of exactly 27 fields; any other text leaves the defaults.
  void UnSerialize(std::string_view text);
};

// A stack's agendas, in insertion order; owns them.
class TAIAgendas {
 public:
  TAIAgendas() = default;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The agenda at the index; nullptr, with a log line, for a bad index.
  TAIAgenda* Get(int32_t index) const;
  TAIAgenda* Add(std::unique_ptr<TAIAgenda> agenda);
  // A new agenda owned by the record's owner, filled from it and appended.
  TAIAgenda* AddFromDesc(const TAIADesc& desc);
  // Frees the agenda at the index; a bad index is logged and changes nothing.
  void Delete(int32_t index);
  void Clear() { items_.clear(); }
  // Drops the agendas whose time is over at the turn; true when one was removed.
  bool ClearOutdated(TGroup& group, int32_t turn);
  // The weighted draw; nullptr for an empty list.
  TAIAgenda* PickRandom();
  // The highest goal value above -1, of one kind or of any (-1); the first wins a tie.
  TAIAgenda* GetBest(int32_t kind) const;
  // The highest positive goal value among the kinds of the set; the first wins a tie.
  TAIAgenda* GetBestOfKinds(const TAgendaKindSet& kinds) const;
  bool HasKinds(const TAgendaKindSet& kinds) const;
  void ListKinds(const TAgendaKindSet& kinds, std::vector<TAIAgenda*>& list) const;
  void DeleteKinds(const TAgendaKindSet& kinds);
  // Drops the kinds outside the set; with bestOnly, then keeps only the best of each kind.
  void KeepOnlyKinds(const TAgendaKindSet& kinds, bool bestOnly);
  // The highest lock; 0 for an empty list or negative locks only.
  int32_t GetMaxLock() const;
  int32_t CountLockAtLeast(int32_t value) const;
  // Each agenda's text followed by "&"; empty for an empty list.
  std::string Serialize() const;
  // Clears, then one agenda per "&"-separated field, owned by the stack given.
  void UnSerialize(int32_t ownerGroupUID, std::string_view text);
  // Every agenda of the source copied (stack copies).
  void CopyFrom(const TAIAgendas& source);

 private:
  std::vector<std::unique_ptr<TAIAgenda>> items_;
};

}  // namespace tolk
