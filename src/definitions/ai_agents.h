// AI agent definitions: the templates of the tasks the computer opponent gives its stacks.
#pragma once
#include <cstdint>
#include <string>

#include "core/uid_objects.h"

namespace tolk {

// One agent template. UID, Kind and Name are the base fields; a new record
// has every field zero or empty except Kind and HostKind, which are -1.
class TAIAgentDef : public TUIDObject {
 public:
  TAIAgentDef();
  // Checks a loaded record and derives HostKind; called once after its last key.
  void PostRead();

  int32_t HostKind = -1;  // 0 for an agent hosted by a leader's stack, -1 otherwise
  std::string Attributes;
  int32_t ObjectiveRule = -1;  // 1 random pick, 2 first in first out, 3 following a track
  bool DormantOnAllDone = false;
  bool RemObjOnAchieve = false;
  // The agents test this flag when they clear achieved objectives; the agent
  // file has no key for it, so it stays off.
  bool RemAllControlObj = false;
  int32_t SkipHealth = 0;    // above 0: sit out while this is at least the stack's health
  int32_t SkipCohesion = 0;  // above 0: sit out while this is at least the stack's cohesion
  int32_t Priority = 0;
  int32_t LowHits = 0;   // host hits at or below which it looks for a stack to join it
  int32_t HighHits = 0;  // bound of the combined hits of host and joiner; below 1: no bound
};

// The agent templates of a game, numbered 0, 1, 2 ... by UID.
class TAIAgentDefs : public TUIDObjectList {
 public:
  // Loads AIAgentsFolder.
  TAIAgentDefs();
  // Loads every "aia" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The template of that UID; nothing, with a log line, when there is none.
  TAIAgentDef* Get(int32_t index) const;

  std::string Caption;  // "TAIAgentDefs Definitions" once loaded
};

}  // namespace tolk
