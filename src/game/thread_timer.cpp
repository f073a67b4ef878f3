// The thread timer: its workers, their sleep on the clock service and the ticks handed to the main thread.
#include "game/thread_timer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace tolk {

// One worker's state, shared by the worker thread, the timer that started
// it and the queue of ticks; guarded by the hub's lock.
struct TTimerThread {
  TThreadTimer* Timer = nullptr;  // nullptr once the timer stopped it or was freed
  bool StopRequested = false;
  bool TickPending = false;  // a tick waits in the queue for the main thread
  uint32_t TickEnded = 0;    // the clock when the main thread finished the last tick
};

namespace {

// What all timers share: one lock, one condition for sleeping and waiting
// workers, the queue of ticks. Never destroyed: a worker that is still
// winding down when the program ends may use it.
struct ThreadTimerHub {
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<std::shared_ptr<TTimerThread>> Pending;
  int32_t Live = 0;
};

ThreadTimerHub& TimerHub() {
  static ThreadTimerHub* hub = new ThreadTimerHub();
  return *hub;
}

// The shortest pause between two ticks, also after a handler that took
// longer than the interval.
constexpr int64_t MinimumTimerWait = 2;

void RunTimerWorker(std::shared_ptr<TTimerThread> self) {
  ThreadTimerHub& hub = TimerHub();
  std::unique_lock<std::mutex> lock(hub.Lock);
  while (!self->StopRequested) {
    // The clock is read under the lock, so that a wake sent after the clock
    // moved is never lost between the reading and the wait.
    const uint32_t t0 = platform::TickCount();
    self->TickPending = true;
    hub.Pending.push_back(self);
    hub.Changed.wait(lock, [&] { return !self->TickPending || self->StopRequested; });
    if (self->StopRequested) break;
    // Unsigned difference: a wrap of the 32-bit tick counter still gives the
    // time that really passed.
    const int64_t handlerTime = static_cast<uint32_t>(self->TickEnded - t0);
    int64_t wait = int64_t{self->Timer->Interval()} - handlerTime;
    if (wait < MinimumTimerWait) wait = MinimumTimerWait;
    const uint32_t sleepStart = self->TickEnded;
    while (!self->StopRequested) {
      const int64_t slept = static_cast<uint32_t>(platform::TickCount() - sleepStart);
      if (slept >= wait) break;
      hub.Changed.wait_for(lock, std::chrono::milliseconds(wait - slept));
    }
  }
  --hub.Live;
}

}  // namespace

TThreadTimer::~TThreadTimer() { Stop(); }

void TThreadTimer::SetEnabled(bool enabled) {
  if (enabled) {
    if (!running_) Start();
  } else {
    Stop();
  }
}

void TThreadTimer::Start() {
  auto worker = std::make_shared<TTimerThread>();
  worker->Timer = this;
  {
    std::lock_guard<std::mutex> lock(TimerHub().Lock);
    ++TimerHub().Live;
  }
  try {
    std::thread(RunTimerWorker, worker).detach();
  } catch (...) {
    std::lock_guard<std::mutex> lock(TimerHub().Lock);
    --TimerHub().Live;
    throw;
  }
  worker_ = std::move(worker);
  running_ = true;
}

void TThreadTimer::Stop() {
  ThreadTimerHub& hub = TimerHub();
  {
    std::lock_guard<std::mutex> lock(hub.Lock);
    if (worker_) {
      worker_->StopRequested = true;
      worker_->Timer = nullptr;
    }
  }
  hub.Changed.notify_all();
  worker_.reset();
  running_ = false;
}

int32_t RunThreadTimerTicks() {
  ThreadTimerHub& hub = TimerHub();
  int32_t ran = 0;
  std::unique_lock<std::mutex> lock(hub.Lock);
  while (!hub.Pending.empty()) {
    std::shared_ptr<TTimerThread> worker = std::move(hub.Pending.front());
    hub.Pending.pop_front();
    if (worker->StopRequested || !worker->Timer) continue;
    TThreadTimer* timer = worker->Timer;
    // A copy: the handler may free its own timer, and with it OnTimer.
    const std::function<void(TThreadTimer&)> handler = timer->OnTimer;
    lock.unlock();
    // The worker is released also when the handler throws.
    struct ReleaseWorker {
      ThreadTimerHub& Hub;
      TTimerThread& Worker;
      std::unique_lock<std::mutex>& Held;
      ~ReleaseWorker() {
        const uint32_t ended = platform::TickCount();
        if (!Held.owns_lock()) Held.lock();
        Worker.TickEnded = ended;
        Worker.TickPending = false;
        Hub.Changed.notify_all();
      }
    } release{hub, *worker, lock};
    if (handler) {
      handler(*timer);
      ++ran;
    }
  }
  return ran;
}

void WakeThreadTimers() {
  ThreadTimerHub& hub = TimerHub();
  { std::lock_guard<std::mutex> lock(hub.Lock); }
  hub.Changed.notify_all();
}

int32_t LiveThreadTimerWorkers() {
  std::lock_guard<std::mutex> lock(TimerHub().Lock);
  return TimerHub().Live;
}

}  // namespace tolk
