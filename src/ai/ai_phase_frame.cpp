// The frame of the computer opponent's phases: their opening and closing lines on the AI log, their timing and
// the guard that keeps a failing phase from stopping the faction's pass.
#include <cmath>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "core/log.h"

namespace tolk {

namespace {
constexpr int PhaseTimerSlot = 5;
}

bool TAIEngine::RunPhase(std::string_view name, std::string_view tag, bool closeOnError,
                         const std::function<bool()>& body) {
  AILog({"Entering " + std::string(name) + " (" + std::string(tag) + ")"});
  StartTimer(PhaseTimerSlot);
  PhaseContext.clear();
  PhaseEndsSilently = false;
  PhaseClosingNote.clear();
  PhaseClosingValues.clear();
  bool result = false;
  bool failed = false;
  try {
    result = body();
  } catch (const std::exception& e) {
    failed = true;
    WriteLog({"TAIEngine." + std::string(name), "Exception caught:", PhaseContext, e.what()}, LogError);
  }
  const int64_t micros = StopTimer(PhaseTimerSlot, "", false);
  if ((!failed || closeOnError) && !PhaseEndsSilently) {
    std::vector<LogValue> closing{LogValue("Ended " + std::string(name) + PhaseClosingNote)};
    for (const std::string& value : PhaseClosingValues) closing.emplace_back(value);
    closing.emplace_back(static_cast<int64_t>(std::nearbyint(micros / 1000.0)));
    closing.emplace_back("ms");
    AILog(std::span<const LogValue>(closing));
  }
  return failed ? false : result;
}

}  // namespace tolk
