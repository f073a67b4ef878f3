// The clock service: monotonic ticks, the high-resolution counter and local time.
#pragma once
#include <cstdint>

namespace tolk::platform {

struct LocalTime {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Everything that reads the time goes through this interface, so that tests
// can stop or move the clock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps around like a 32-bit counter.
  virtual uint32_t TickCount() = 0;
  // The high-resolution counter and its counts per second.
  virtual int64_t Counter() = 0;
  virtual int64_t CounterFrequency() = 0;
  virtual LocalTime Now() = 0;
};

// The system's monotonic clock and local time.
class SystemClock final : public Clock {
 public:
  uint32_t TickCount() override;
  int64_t Counter() override;
  int64_t CounterFrequency() override;
  LocalTime Now() override;
};

// The clock in use; the system clock unless one was installed.
Clock& GetClock();
// Installs a clock (not owned); nullptr restores the system clock.
void SetClock(Clock* clock);

inline uint32_t TickCount() { return GetClock().TickCount(); }

}  // namespace tolk::platform
