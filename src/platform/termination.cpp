// The process's termination service and the program-end steps.
#include "platform/termination.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace tolk::platform {

namespace {

ProcessTermination& DefaultTermination() {
  static ProcessTermination termination;
  return termination;
}

std::atomic<TerminationService*> installedTermination{nullptr};

std::mutex& EndStepsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::function<void()>>& EndSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

}  // namespace

void ProcessTermination::RequestTermination(int exitCode) {
  if (requested_) return;
  requested_ = true;
  // A requested end is always a failure, so it never reports success.
  exitCode_ = exitCode == 0 ? 1 : exitCode;
}

void ProcessTermination::AtSafePoint() {
  if (!requested_) return;
  RunProgramEndSteps();
  // The system keeps only the low 8 bits of the status: a code such as 256
  // would read as success, so such a code ends with 1 instead.
  int status = (exitCode_ & 0xFF) == 0 ? 1 : exitCode_;
  std::exit(status);
}

TerminationService& Termination() {
  TerminationService* service = installedTermination.load(std::memory_order_acquire);
  return service ? *service : DefaultTermination();
}

void SetTerminationService(TerminationService* service) {
  installedTermination.store(service, std::memory_order_release);
}

void AddProgramEndStep(std::function<void()> step) {
  if (!step) return;
  std::lock_guard<std::mutex> lock(EndStepsMutex());
  EndSteps().push_back(std::move(step));
}

void RunProgramEndSteps() {
  // Each step is taken off the list before it runs, so that a step runs at
  // most once even when this is reached again (from a step, or at the end of
  // main after a safe point), and steps added meanwhile still run.
  for (;;) {
    std::function<void()> step;
    {
      std::lock_guard<std::mutex> lock(EndStepsMutex());
      if (EndSteps().empty()) return;
      step = std::move(EndSteps().back());
      EndSteps().pop_back();
    }
    try {
      step();
    } catch (...) {
      // The program is ending; one failing step must not keep the others
      // (closing the logs, for one) from running.
    }
  }
}

}  // namespace tolk::platform
