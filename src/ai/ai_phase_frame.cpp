// The frame of the computer opponent's phases: their opening and closing lines on the AI log, their timing and
// the guard that keeps a failing phase from stopping the faction's pass.
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "core/log.h"
#include "core/strings.h"
#include "forces/group.h"

namespace tolk {

namespace {
constexpr int PhaseTimerSlot = 5;
}

void TAIEngine::TPhaseContext::NameStacks(std::string_view prefix, int32_t uid, std::string_view name,
                                          std::string_view infix, int32_t secondUID, std::string_view secondName) {
  named_ = true;
  prefix_ = prefix;
  uid_ = uid;
  name_.assign(name);
  infix_ = infix;
  secondUID_ = secondUID;
  if (infix.empty())
    secondName_.clear();
  else
    secondName_.assign(secondName);
}

std::string TAIEngine::TPhaseContext::Text() const {
  if (!named_) return text_;
  std::string text(prefix_);
  AppendNumber(text, uid_);
  text.push_back(' ');
  text.append(name_);
  if (!infix_.empty()) {
    text.append(infix_);
    AppendNumber(text, secondUID_);
    text.push_back(' ');
    text.append(secondName_);
  }
  return text;
}

void TAIEngine::NameStackInContext(const TGroup& stack, std::string_view prefix) {
  PhaseContext.NameStacks(prefix, stack.UID, stack.ShownName());
}

bool TAIEngine::RunPhase(std::string_view name, std::string_view tag, bool closeOnError,
                         const std::function<bool()>& body) {
  // The method's full name is wanted only on an exception line: the frame makes it from the name there.
  std::string opening;
  opening.reserve(9 + name.size() + 2 + tag.size() + 1);
  opening.append("Entering ").append(name).append(" (").append(tag).append(")");
  std::string closing;
  closing.reserve(6 + name.size());
  closing.append("Ended ").append(name);
  return RunFramedPhase(TPhaseLines{name, opening, closing, closeOnError, false}, true, body);
}

bool TAIEngine::RunPhase(const TPhaseLines& lines, const std::function<bool()>& body) {
  return RunFramedPhase(lines, false, body);
}

bool TAIEngine::RunFramedPhase(const TPhaseLines& lines, bool shortMethod, const std::function<bool()>& body) {
  // Each line is one text, written as the values it joins would be: the AI channel's lines are not padded.
  WriteLogText(lines.Opening, LogReporting, ChannelAI, false);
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
    const std::string method = (shortMethod ? "TAIEngine." : "") + std::string(lines.Method);
    if (lines.ContextAfterMessage)
      WriteLog({method, "Exception caught:", e.what(), PhaseContext.Text()}, LogError);
    else
      WriteLog({method, "Exception caught:", PhaseContext.Text(), e.what()}, LogError);
  }
  const int64_t micros = StopTimer(PhaseTimerSlot, "", false);
  if ((!failed || lines.CloseOnError) && !PhaseEndsSilently) {
    size_t length = lines.Closing.size() + PhaseClosingNote.size() + MaxDecimalLength + 4;
    for (const std::string& value : PhaseClosingValues) length += 1 + value.size();
    std::string closing;
    closing.reserve(length);
    closing.append(lines.Closing).append(PhaseClosingNote);
    for (const std::string& value : PhaseClosingValues) closing.append(" ").append(value);
    closing.append(" ");
    AppendNumber(closing, static_cast<int64_t>(std::nearbyint(micros / 1000.0)));
    closing.append(" ms");
    WriteLogText(closing, LogReporting, ChannelAI, false);
  }
  return failed ? false : result;
}

}  // namespace tolk
