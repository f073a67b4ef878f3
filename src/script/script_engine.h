// The event-script engine: what the rest of the game calls to run one event of a script file.
#pragma once
#include <string>
#include <vector>

namespace tolk {

class TGameSim;
class TFaction;
class TRegion;

// One engine runs the events it is given for the faction and region selected
// in it. A decision's script gets an engine of its own, for one event only.
class TScriptEngine {
 public:
  explicit TScriptEngine(TGameSim* owner);

  // Makes the region (a faction's view of it) the one the event's lines act on.
  void SetCurrentRegion(TRegion* region);
  // Loads the event of that name from the script file (looked up in the
  // Events folder), puts each tag's replacement in its lines and runs them,
  // writing the report to reportName + ".txt". The two lists go in step.
  void TriggerEvent(const std::string& scriptFile, const std::string& eventName,
                    const std::vector<std::string>& tagList, const std::vector<std::string>& replaceList,
                    const std::string& reportName);
  // Refreshes what the scripts run since the last parse may have changed.
  void FinalizeParsing();

  // ---- Region selection for the turn processor and the factions ----
  // Picks a region of the area (params: the area UID, then filter words)
  // by weighted chance for the selected faction; the pick becomes the
  // current region (nullptr when none). The number of errors reported.
  int32_t SelectRegInArea(const std::vector<std::string>& params, bool checkLoyalty, bool checkControl);

  TGameSim* Owner = nullptr;            // not owned
  TFaction* SelectedFaction = nullptr;  // not owned
  TRegion* CurrentRegion = nullptr;     // not owned
  // While set, parsing writes no pre-parse and post-parse dumps and leaves the
  // main engine's finishing steps out.
  bool SpecificScript = false;
};

// The events the console forced for the next end of turn, by name in upper
// case; the turn processor empties the list once their turn's events ran.
extern std::vector<std::string> ForcedEvents;

}  // namespace tolk
