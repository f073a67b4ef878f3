// Tests of the thread timer on a clock moved by hand: the rhythm of the ticks, stopping, one worker per timer, freeing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "game/thread_timer.h"
#include "platform/clock.h"

namespace tolk {
namespace {

// A clock that moves only when told, safe to read from the workers.
class ThreadTimerTestClock final : public platform::Clock {
 public:
  std::atomic<uint32_t> Tick{0};
  uint32_t TickCount() override { return Tick.load(); }
  int64_t Counter() override { return Tick.load(); }
  int64_t CounterFrequency() override { return 1000; }
  platform::LocalTime Now() override { return {}; }
  // Moves the clock on and lets the sleeping workers look at it.
  void Advance(uint32_t ms) {
    Tick.fetch_add(ms);
    WakeThreadTimers();
  }
};

class ThreadTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock); }
  void TearDown() override {
    // Every worker ends before the clock it reads goes.
    EXPECT_TRUE(WaitUntil([] { return LiveThreadTimerWorkers() == 0; }));
    platform::SetClock(nullptr);
  }

  // Polls the condition on real time; false when it did not hold within 5 s.
  template <typename Condition>
  static bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Runs ticks on this (the main) thread until one ran; false after 5 s without.
  static bool RunOneTick() {
    return WaitUntil([] { return RunThreadTimerTicks() > 0; });
  }
  // Runs ticks for a while of real time; how many ran.
  static int32_t TicksWithin(int milliseconds) {
    int32_t ran = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      ran += RunThreadTimerTicks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ran + RunThreadTimerTicks();
  }

  ThreadTimerTestClock clock;
};

TEST_F(ThreadTimerTest, ATimerMadeInCodeStartsStoppedWithNoIntervalAndIdlePriority) {
  TThreadTimer timer;
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 0);
  EXPECT_EQ(timer.ThreadPriority, 0);
  EXPECT_EQ(TicksWithin(10), 0);
}

TEST_F(ThreadTimerTest, TheNextTickComesAnIntervalAfterTheLastOneStartedAndNoSoonerThanTwoMsAfterItEnded) {
  struct Case {
    uint32_t start;       // the clock when the timer is enabled
    int32_t interval;
    uint32_t handlerMs;   // how long each handler takes on the clock
    uint32_t gap;         // from one tick's start to the next
  };
  const Case cases[] = {
      {1000, 60000, 5, 60000},
      // The tick counter wraps during the handler and during the sleep.
      {0xFFFFFFFEu, 60000, 5, 60000},
      {0xFFFF0000u, 60000, 5, 60000},
      {1000, 3, 1, 3},
      // A wait of 1 ms, 0 or below becomes 2 ms after the handler's end.
      {1000, 2, 1, 3},
      {1000, 0, 5, 7},
      {1000, 10, 30, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "interval " << c.interval << " handler " << c.handlerMs << " start "
                                    << c.start);
    clock.Tick = c.start;
    std::vector<uint32_t> tickStarts;
    TThreadTimer timer;
    timer.SetInterval(c.interval);
    timer.OnTimer = [&](TThreadTimer& sender) {
      EXPECT_EQ(&sender, &timer);
      tickStarts.push_back(clock.Tick.load());
      clock.Tick.fetch_add(c.handlerMs);  // the handler's own work
    };
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    ASSERT_TRUE(RunOneTick());
    for (int round = 0; round < 2; ++round) {
      // One ms short of the gap nothing ticks; at the gap one tick comes.
      clock.Advance(c.gap - c.handlerMs - 1);
      EXPECT_EQ(TicksWithin(30), 0);
      clock.Advance(1);
      ASSERT_TRUE(RunOneTick());
    }
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    ASSERT_EQ(tickStarts.size(), 3u);
    EXPECT_EQ(tickStarts[0], c.start);
    EXPECT_EQ(static_cast<uint32_t>(tickStarts[1] - tickStarts[0]), c.gap);
    EXPECT_EQ(static_cast<uint32_t>(tickStarts[2] - tickStarts[1]), c.gap);
    ASSERT_TRUE(WaitUntil([] { return LiveThreadTimerWorkers() == 0; }));
  }
}

TEST_F(ThreadTimerTest, DisablingFromTheHandlerEndsTheWorkerWithNoFurtherTick) {
  int32_t ticks = 0;
  TThreadTimer timer;
  timer.SetInterval(100);
  timer.OnTimer = [&](TThreadTimer& sender) {
    ++ticks;
    sender.SetEnabled(false);
  };
  timer.SetEnabled(true);
  ASSERT_TRUE(RunOneTick());
  EXPECT_FALSE(timer.Enabled());
  clock.Advance(1000);
  EXPECT_EQ(TicksWithin(30), 0);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(WaitUntil([] { return LiveThreadTimerWorkers() == 0; }));
}

TEST_F(ThreadTimerTest, EnablingAgainAfterAStopKeepsOneWorkerAndOneTickPerInterval) {
  int32_t ticks = 0;
  TThreadTimer timer;
  timer.SetInterval(100);
  timer.OnTimer = [&](TThreadTimer&) { ++ticks; };
  timer.SetEnabled(true);
  ASSERT_TRUE(RunOneTick());
  // Stopped while its worker sleeps, started again at once.
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  timer.SetEnabled(true);  // a second start while running starts nothing
  ASSERT_TRUE(RunOneTick());
  EXPECT_TRUE(WaitUntil([] { return LiveThreadTimerWorkers() == 1; }));
  for (int round = 0; round < 3; ++round) {
    clock.Advance(100);
    EXPECT_TRUE(RunOneTick()) << round;
    EXPECT_EQ(TicksWithin(20), 0) << round;
  }
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(LiveThreadTimerWorkers(), 1);
  timer.SetEnabled(false);
}

TEST_F(ThreadTimerTest, AFreedTimersWorkerEndsWithoutTouchingIt) {
  enum class FreeWhen { Asleep, TickWaiting, InItsHandler };
  for (FreeWhen when : {FreeWhen::Asleep, FreeWhen::TickWaiting, FreeWhen::InItsHandler}) {
    SCOPED_TRACE(static_cast<int>(when));
    int32_t ticks = 0;
    auto timer = std::make_unique<TThreadTimer>();
    timer->SetInterval(100);
    timer->OnTimer = [&](TThreadTimer&) {
      ++ticks;
      if (when == FreeWhen::InItsHandler && ticks == 2) timer.reset();
    };
    timer->SetEnabled(true);
    ASSERT_TRUE(RunOneTick());
    if (when == FreeWhen::Asleep) {
      timer.reset();
      clock.Advance(100);
    } else if (when == FreeWhen::TickWaiting) {
      clock.Advance(100);
      // The worker hands its tick over; the timer goes before it is run.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      timer.reset();
    } else {
      clock.Advance(100);
      ASSERT_TRUE(RunOneTick());
    }
    clock.Advance(1000);
    EXPECT_EQ(TicksWithin(20), 0);
    EXPECT_FALSE(timer);
    EXPECT_EQ(ticks, when == FreeWhen::InItsHandler ? 2 : 1);
    ASSERT_TRUE(WaitUntil([] { return LiveThreadTimerWorkers() == 0; }));
  }
}

}  // namespace
}  // namespace tolk
