// The thread timer (TThreadTimer): ticks timed by a worker thread and run on the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tolk {

struct TTimerThread;

// A timer whose rhythm comes from a worker thread, so that it keeps time
// while the main thread is busy drawing; each tick is handed to the main
// thread, which runs OnTimer when it calls RunThreadTimerTicks. Time is
// read through the clock service (platform/clock.h).
class TThreadTimer {
 public:
  TThreadTimer() = default;
  // Stops the worker without waiting for it: a worker asleep or waiting for
  // its tick to be run ends without touching this object again.
  ~TThreadTimer();
  TThreadTimer(const TThreadTimer&) = delete;
  TThreadTimer& operator=(const TThreadTimer&) = delete;

  // True starts a worker unless one runs; false asks it to stop. Each worker
  // has its own stop request, so a worker still asleep after a stop never
  // resumes beside the one started after it.
  void SetEnabled(bool enabled);
  bool Enabled() const { return running_; }

  // The period in milliseconds; 0 until set.
  int32_t Interval() const { return interval_.load(); }
  void SetInterval(int32_t milliseconds) { interval_.store(milliseconds); }

  // Kept with the timer and handed to each worker it starts; 0 is the idle
  // priority a timer made in code keeps. The system's scheduler is not asked
  // to change anything for it.
  int32_t ThreadPriority = 0;

  // The tick handler, called on the main thread with the timer as sender.
  std::function<void(TThreadTimer& sender)> OnTimer;

 private:
  void Start();
  void Stop();

  std::atomic<int32_t> interval_{0};  // read by the worker between ticks
  bool running_ = false;
  std::shared_ptr<TTimerThread> worker_;  // the current worker; nullptr when none was started
};

// Runs, on the calling (main) thread, every tick that workers are waiting
// to have run, in the order they came; returns how many handlers ran. A tick
// of a timer freed or stopped meanwhile is dropped.
int32_t RunThreadTimerTicks();
// Makes every sleeping worker read the clock again; a clock that is moved
// by hand (tests) calls it after each move.
void WakeThreadTimers();
// The workers that have not ended yet, stopped ones included.
int32_t LiveThreadTimerWorkers();

}  // namespace tolk
