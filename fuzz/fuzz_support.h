// What the fuzz targets share: a termination service that keeps the process running.
#pragma once
#include "platform/termination.h"

namespace tolk::fuzzing {

// A critical line asks the program to end; here the request is only kept,
// so that the next input still runs in this process.
class KeptTermination final : public platform::TerminationService {
 public:
  void RequestTermination(int exitCode) override {
    if (!requested_) exitCode_ = exitCode;
    requested_ = true;
  }
  bool TerminationRequested() const override { return requested_; }
  int RequestedExitCode() const override { return exitCode_; }
  void AtSafePoint() override { requested_ = false; }

 private:
  bool requested_ = false;
  int exitCode_ = 0;
};

}  // namespace tolk::fuzzing
