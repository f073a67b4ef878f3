// The clock service: the system's monotonic clock, local time, and the installed clock.
#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace tolk::platform {

namespace {

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

SystemClock& DefaultClock() {
  static SystemClock clock;
  return clock;
}

// Timer threads may read the clock while the main thread installs one.
std::atomic<Clock*> installedClock{nullptr};

}  // namespace

uint32_t SystemClock::TickCount() {
  // Truncated to 32 bits on purpose: callers expect the counter to wrap
  // (after about 49.7 days) and compare ticks by unsigned difference.
  return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicNanoseconds() / 1000000));
}

int64_t SystemClock::Counter() { return MonotonicNanoseconds(); }

int64_t SystemClock::CounterFrequency() { return 1000000000; }

LocalTime SystemClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The local time of the last second asked for: the logger asks once per
  // line, many times a second. The zone's rules are read once per process
  // (localtime_r never reads them again), so a second converts the same way
  // every time and its parts can be kept.
  thread_local time_t lastSeconds = 0;
  thread_local std::tm lastParts{};
  thread_local bool known = false;
  const time_t seconds = now.tv_sec;
  if (!known || seconds != lastSeconds) {
    std::tm fresh{};
    localtime_r(&seconds, &fresh);
    lastParts = fresh;
    lastSeconds = seconds;
    known = true;
  }
  const std::tm& parts = lastParts;
  LocalTime result;
  result.Year = parts.tm_year + 1900;
  result.Month = parts.tm_mon + 1;
  result.Day = parts.tm_mday;
  result.Hour = parts.tm_hour;
  result.Minute = parts.tm_min;
  // A leap second shows as 60; the game's dates know only 0 to 59.
  result.Second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  result.Millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return result;
}

Clock& GetClock() {
  Clock* clock = installedClock.load(std::memory_order_acquire);
  return clock ? *clock : DefaultClock();
}

void SetClock(Clock* clock) { installedClock.store(clock, std::memory_order_release); }

}  // namespace tolk::platform
