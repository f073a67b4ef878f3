// The agenda definitions: per agenda kind, the lock and duration of a new agenda and the rules that drop it early.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/uid_objects.h"

namespace tolk {

class TGameSim;
struct TAIADesc;

// One definition; the definition with UID k describes agenda kind k. UID, Kind and Name come from the keys of
// the same names.
class TAgendaDef : public TUIDObject {
 public:
  std::string TypeInfoString;  // the name the computer opponent asks for it by
  std::string Description;
  int32_t Lock_F = 0;          // -1: a new agenda's lock is Lock_P
  std::string Lock_P;
  int32_t Duration_F = 0;      // -1: a new agenda lasts Duration_P turns
  std::string Duration_P;
  bool ClearIfHostile = false;  // dropped at the next pass when its region is besieged
  bool ClearOnArrival = false;  // dropped at the next pass when the stack stands in its region
};

// The definitions of a game, sorted by UID, one per agenda kind; read once and never changed.
class TAgendaDefs : public TUIDObjectList {
 public:
  // Loads AgendasFolder.
  explicit TAgendaDefs(TGameSim* owner);
  // Loads the folder given.
  TAgendaDefs(TGameSim* owner, const std::string& folder);
  // Every "tlk" file of the folder and its subfolders, in the sorted listing's order.
  void LoadFromFile(const std::string& folder);
  void Add(std::unique_ptr<TAgendaDef> def);
  // The definition of that UID; nullptr, with a critical line, when there is none.
  TAgendaDef* Get(int32_t index) const;
  // The first definition whose type name equals the text, ignoring case; nullptr (logged unless silent) when none.
  TAgendaDef* TypeInfoToDef(const std::string& typeInfo, bool silent) const;
  // Resets the record, then gives it the kind, lock and turns of the definition of that type name or index.
  void InitAIADesc(const std::string& typeInfo, TAIADesc& desc) const;
  void InitAIADesc(int32_t index, TAIADesc& desc) const;

  TGameSim* Owner = nullptr;
  std::string Caption;  // "Agendas Definitions and parameters"
};

}  // namespace tolk
