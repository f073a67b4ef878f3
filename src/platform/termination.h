// The termination service: a request to end the program, honoured only at safe points.
#pragma once
#include <functional>

namespace tolk::platform {

// A fault may ask the program to end at any moment (a critical log line, for
// instance), but the program only ends where no file is half written: at the
// safe points that the main program and the turn processor pass through.
class TerminationService {
 public:
  virtual ~TerminationService() = default;
  // Asks the program to end with a non-zero exit code; the first request's code is kept.
  virtual void RequestTermination(int exitCode) = 0;
  virtual bool TerminationRequested() const = 0;
  virtual int RequestedExitCode() const = 0;
  // Ends the program here if an end was requested: runs the program-end steps, then exits.
  virtual void AtSafePoint() = 0;
};

// The program's own service: AtSafePoint runs the program-end steps and exits the process.
class ProcessTermination final : public TerminationService {
 public:
  void RequestTermination(int exitCode) override;
  bool TerminationRequested() const override { return requested_; }
  int RequestedExitCode() const override { return exitCode_; }
  void AtSafePoint() override;

 private:
  bool requested_ = false;
  int exitCode_ = 0;
};

TerminationService& Termination();
// Installs a service (not owned); nullptr restores the process's own.
void SetTerminationService(TerminationService* service);

// The program-end steps (closing the logs, for one), run in reverse order of
// registration when the program ends at a safe point or returns from main.
void AddProgramEndStep(std::function<void()> step);
void RunProgramEndSteps();

}  // namespace tolk::platform
