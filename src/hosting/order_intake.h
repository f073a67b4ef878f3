// Order intake: reading each faction's orders file into a host-side faction, and the four start-of-turn steps that merge the host-side factions into the game.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tolk {

class BlockLines;
class TFaction;
class TFactions;
class TGroup;
class TGameSim;
class TRegion;
class TStructure;
class TSubUnit;
class TUnit;
struct TFactionBlockContext;

using TextLines = std::vector<std::string>;

// Reads the orders file of gameFaction into hostFactions (which keeps one
// host-side faction per game faction, replacing an earlier one). An orders
// file comes from another player's machine, so it is taken only when its
// name carries the faction's file ID (its file name ends as OrderFileName
// ends it) and the block inside holds the
// faction's own UID and the current turn. A missing, stale, truncated,
// unreadable or foreign file counts as absent (with a host-log line): the
// game faction's own state is then written and read back as its orders, so
// that the merge leaves it as it is. Returns the host-side faction; nullptr
// only when not even the faction's own state could be read.
TFaction* ReadFactionOrders(TGameSim& game, TFactions& hostFactions, TFaction& gameFaction,
                            const std::string& ordersPath);

// The host-side faction read into hostFactions from the lines of
// gameFaction's orders file; nullptr, with a host-log line, when they cannot
// be taken (not one whole faction block, another faction's UID, another
// turn, or a block that does not read).
TFaction* ReadOrdersLines(TFactions& hostFactions, const TFaction& gameFaction, const TextLines& lines,
                          int32_t currentTurn, const TFactionBlockContext& context);
// The same from the lines of a file's text (TFileText), read where they are.
TFaction* ReadOrdersLines(TFactions& hostFactions, const TFaction& gameFaction, const BlockLines& lines,
                          int32_t currentTurn, const TFactionBlockContext& context);

// Keeps every text and number of a host-side faction read from an orders
// file within what the game's interface can give: a value outside its range
// (a name too long, a posture, rule of engagement, wait mode, special order,
// combination kind, upgrade request, tax or percentage that no button sets)
// is refused with a host-log line naming the faction, the object and the
// value, and the game's own value (a new object's default) takes its place.
// A changed hit count, which the merge never takes, is logged the same way.
void BoundOrders(const TFaction& gameFaction, TFaction& orders);

// The four steps of the intake, run in this order once every orders file
// has been read. Each logs its first and last line on the host log, catches
// its exceptions (logged, then false) and never fails on a refused order.
class TOrderIntake {
 public:
  // anomalyLogLevel: the level of the host-log lines of refused or repaired
  // orders (the turn processor's AnomalyLogLevel).
  TOrderIntake(TGameSim& game, TFactions& hostFactions, int32_t anomalyLogLevel);
  ~TOrderIntake();
  TOrderIntake(const TOrderIntake&) = delete;
  TOrderIntake& operator=(const TOrderIntake&) = delete;

  bool CheckStructures();
  bool CheckRegions();
  bool CheckGroups();
  // Once every unit is placed, it frees the host-side factions' stacks, units and sub-units: the factions stay,
  // with their settings, diplomatic items and research, for the steps that read them later.
  bool CheckUnits();

  // The units between CheckGroups and CheckUnits: out of every stack, owned
  // here until CheckUnits places them. Units CheckUnits leaves out are freed
  // with the next CheckGroups or with this object.
  std::vector<std::unique_ptr<TUnit>> NewUnits;
  // The stack each unit of NewUnits came from, by position: a unit whose
  // orders cannot be carried out goes back there.
  std::vector<int32_t> NewUnitsOrigin;
  // The trace of CheckUnits' last stage (see CheckUnits). The stage of a stack is written into it only for the
  // line of a failure.
  std::string TraceText;
  // The UIDs of the factions the computer opponent played this turn. CheckUnits takes the faction guide's text
  // only from their orders: the guide is the computer opponent's own state, which a player's orders file must
  // never rewrite.
  std::vector<int32_t> AIPlayedFactions;

 private:
  // A game sub-unit that the orders may move, and the unit holding it now.
  struct SubUnitPlace {
    TUnit* Holder = nullptr;
    TSubUnit* SubUnit = nullptr;
    bool Taken = false;
  };
  // By sub-unit UID, in ascending order, one place for each UID.
  using SubUnitPlaces = std::vector<std::pair<int32_t, SubUnitPlace>>;

  void BuildStructure(TFaction& faction, TRegion& record, const TStructure& wanted);
  int32_t TakeSubUnits(TUnit& unit, const TUnit& orders, const std::string& name);
  void TakeUnitSettings(TUnit& unit, const TUnit& orders);
  void ReturnUnit(size_t index);
  void PlaceUnits();
  void CreatePlayerUnits();
  void CleanGroups();
  void ResetTurnFlags();
  // The trace: a stage's text, or the stack the stage works on, noted as it is (its UID and shown name, with the
  // stage before them and the words after them) and written out into TraceText only when a failure is logged.
  void SetTrace(std::string_view text);
  void NoteStack(std::string_view stage, const TGroup& group, std::string_view after);
  void WriteOutTrace();

  struct StackTrace {
    std::string_view stage;
    int32_t uid = 0;
    std::string name;
    std::string_view after;
    bool noted = false;
  };
  StackTrace stackTrace_;

  TGameSim& game_;
  TFactions& hostFactions_;
  int32_t anomalyLevel_;
  // By faction UID: the game's sub-units by UID (look-ups only, by halving).
  std::unordered_map<int32_t, SubUnitPlaces> places_;
};

}  // namespace tolk
