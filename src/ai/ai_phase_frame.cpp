// The frame of the computer opponent's phases: their opening and closing lines on the AI log, their timing and
// the guard that keeps a failing phase from stopping the faction's pass.
#include <charconv>
#include <cmath>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "core/log.h"
#include "forces/group.h"

namespace tolk {

namespace {
constexpr int PhaseTimerSlot = 5;
}

void TAIEngine::NameStackInContext(const TGroup& stack, std::string_view prefix) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, stack.UID);
  const std::string& name = stack.ShownName();
  PhaseContext.clear();
  PhaseContext.reserve(prefix.size() + static_cast<size_t>(written.ptr - digits) + 1 + name.size());
  PhaseContext.append(prefix);
  PhaseContext.append(digits, written.ptr);
  PhaseContext.push_back(' ');
  PhaseContext.append(name);
}

bool TAIEngine::RunPhase(std::string_view name, std::string_view tag, bool closeOnError,
                         const std::function<bool()>& body) {
  const std::string method = "TAIEngine." + std::string(name);
  const std::string opening = "Entering " + std::string(name) + " (" + std::string(tag) + ")";
  const std::string closing = "Ended " + std::string(name);
  return RunPhase(TPhaseLines{method, opening, closing, closeOnError, false}, body);
}

bool TAIEngine::RunPhase(const TPhaseLines& lines, const std::function<bool()>& body) {
  AILog({std::string(lines.Opening)});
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
    if (lines.ContextAfterMessage)
      WriteLog({std::string(lines.Method), "Exception caught:", e.what(), PhaseContext}, LogError);
    else
      WriteLog({std::string(lines.Method), "Exception caught:", PhaseContext, e.what()}, LogError);
  }
  const int64_t micros = StopTimer(PhaseTimerSlot, "", false);
  if ((!failed || lines.CloseOnError) && !PhaseEndsSilently) {
    std::vector<LogValue> closing{LogValue(std::string(lines.Closing) + PhaseClosingNote)};
    for (const std::string& value : PhaseClosingValues) closing.emplace_back(value);
    closing.emplace_back(static_cast<int64_t>(std::nearbyint(micros / 1000.0)));
    closing.emplace_back("ms");
    AILog(std::span<const LogValue>(closing));
  }
  return failed ? false : result;
}

}  // namespace tolk
