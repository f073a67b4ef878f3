// Tests of the text conversions, the clock, the headless dialogs and the termination service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/termination.h"
#include "platform/text_encoding.h"
#include "support/test_services.h"

namespace tolk::platform {
namespace {

// ---- Windows-1252 and UTF-8 ---------------------------------------------

TEST(TextEncodingTest, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::string utf8 = Cp1252ToUtf8(one);
    if (b < 0x80)
      EXPECT_EQ(utf8, one);
    else
      EXPECT_GE(utf8.size(), 2u) << "byte " << b;
    EXPECT_EQ(Utf8ToCp1252(utf8), one) << "byte " << b;
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// The ASCII bytes that lead a text are passed over eight at a time: a byte of
// 0x80 or more anywhere in a word, or in the bytes after the last whole word,
// still converts, and each text converts as its bytes do one by one, both
// ways.
TEST(TextEncodingTest, HighBytesConvertWhereverTheyStandInTheAsciiLead) {
  const std::string ascii = "Erroneous Weather: -1 and more";
  const char highBytes[] = {'\x80', '\xA4', '\xFF', '\x9F'};
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (char high : highBytes) {
        std::string text = ascii.substr(0, length);
        if (at < length) text[at] = high;
        std::string byByte;
        for (char ch : text) byByte += Cp1252ToUtf8(std::string(1, ch));
        EXPECT_EQ(Cp1252ToUtf8(text), byByte) << "length " << length << ", high byte at " << at;
        std::string appended = "kept ";
        AppendCp1252AsUtf8(appended, text);
        EXPECT_EQ(appended, "kept " + byByte) << "length " << length << ", high byte at " << at;
        EXPECT_EQ(Utf8ToCp1252(byByte), text) << "length " << length << ", high byte at " << at;
      }
    }
  }
}

TEST(TextEncodingTest, KnownCharacters) {
  struct Case {
    std::string cp1252, utf8;
  };
  const std::vector<Case> cases = {
      {"\x80", "\xE2\x82\xAC"},   // euro sign
      {"\x83", "\xC6\x92"},       // f with hook
      {"\x8A", "\xC5\xA0"},       // S with caron
      {"\x99", "\xE2\x84\xA2"},   // trade mark
      {"\x9F", "\xC5\xB8"},       // Y with diaeresis
      {"\x81", "\xC2\x81"},       // undefined: kept as its control character
      {"\x9D", "\xC2\x9D"},       // undefined
      {"\xA4", "\xC2\xA4"},       // currency sign
      {"\xA7", "\xC2\xA7"},       // section sign
      {"\xFF", "\xC3\xBF"},       // y with diaeresis
      {"Tolk \xE4\xF6", "Tolk \xC3\xA4\xC3\xB6"},
      {"Saves\\Caf\xE9\\Turn 1.trn", "Saves\\Caf\xC3\xA9\\Turn 1.trn"},  // ASCII before and after
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {"Plain\\path.txt", "Plain\\path.txt"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
  }
}

TEST(TextEncodingTest, WhatHasNoFormBecomesAQuestionMark) {
  struct Case {
    std::string utf8, cp1252;
  };
  const std::vector<Case> cases = {
      {"\xE6\x97\xA5", "?"},          // a CJK character
      {"\xF0\x9F\x98\x80!", "?!"},    // an emoji, then text
      {"\xC2\x80", "?"},              // a C1 control that Windows-1252 has no byte for
      {"a\x80z", "a?z"},              // a stray continuation byte
      {"\xE2\x82z", "?z"},            // a sequence cut short keeps what follows
      {"\xE2\x82", "?"},              // cut short at the end
      {"\xC0\xAF", "??"},             // an overlong form
      {"\xE0\x80\xAF", "?"},          // an overlong three-byte form
      {"\xED\xA0\x80", "?"},          // a surrogate
      {"\xF4\x90\x80\x80", "?"},      // beyond U+10FFFF
      {"\xFF\xFE", "??"},             // bytes no UTF-8 text contains
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << "input size " << c.utf8.size();
}

// ---- Clock --------------------------------------------------------------

TEST(ClockTest, SystemClockCountsNanosecondsAndMilliseconds) {
  SystemClock clock;
  EXPECT_EQ(clock.CounterFrequency(), 1000000000);
  int64_t before = clock.Counter();
  uint32_t tick = clock.TickCount();
  int64_t after = clock.Counter();
  EXPECT_LE(before, after);
  // The tick is the counter in milliseconds, cut to 32 bits.
  auto low = static_cast<uint32_t>(static_cast<uint64_t>(before / 1000000));
  auto high = static_cast<uint32_t>(static_cast<uint64_t>(after / 1000000));
  EXPECT_LE(static_cast<uint32_t>(tick - low), static_cast<uint32_t>(high - low));
}

TEST(ClockTest, NowIsTheLocalTime) {
  SystemClock clock;
  LocalTime now = clock.Now();
  EXPECT_GE(now.Month, 1);
  EXPECT_LE(now.Month, 12);
  EXPECT_GE(now.Millisecond, 0);
  EXPECT_LE(now.Millisecond, 999);
  std::tm parts{};
  parts.tm_year = now.Year - 1900;
  parts.tm_mon = now.Month - 1;
  parts.tm_mday = now.Day;
  parts.tm_hour = now.Hour;
  parts.tm_min = now.Minute;
  parts.tm_sec = now.Second;
  parts.tm_isdst = -1;
  time_t asSeconds = mktime(&parts);
  EXPECT_LE(std::abs(static_cast<long long>(asSeconds - time(nullptr))), 2);
}

// The local time of a second is kept for the next call in the same second:
// a call that is served from it answers what a fresh conversion answers, and
// each new second is converted afresh.
TEST(ClockTest, RepeatedNowMatchesAFreshConversion) {
  SystemClock clock;
  int compared = 0;
  for (int attempt = 0; attempt < 400 && compared < 3; ++attempt) {
    const time_t before = time(nullptr);
    const LocalTime first = clock.Now();
    const LocalTime second = clock.Now();
    if (time(nullptr) != before) continue;  // a second ended in between: try again
    std::tm fresh{};
    localtime_r(&before, &fresh);
    for (const LocalTime& now : {first, second}) {
      EXPECT_EQ(now.Year, fresh.tm_year + 1900);
      EXPECT_EQ(now.Month, fresh.tm_mon + 1);
      EXPECT_EQ(now.Day, fresh.tm_mday);
      EXPECT_EQ(now.Hour, fresh.tm_hour);
      EXPECT_EQ(now.Minute, fresh.tm_min);
      EXPECT_EQ(now.Second, fresh.tm_sec > 59 ? 59 : fresh.tm_sec);
    }
    ++compared;
    // The next round begins in a new second, so the kept one is replaced.
    while (time(nullptr) == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(compared, 3);
}

TEST(ClockTest, InstalledClockIsUsedUntilRemoved) {
  testing::ManualClock manual;
  manual.Tick = 4000000000u;
  SetClock(&manual);
  EXPECT_EQ(&GetClock(), &manual);
  EXPECT_EQ(TickCount(), 4000000000u);
  SetClock(nullptr);
  EXPECT_NE(&GetClock(), &manual);
  EXPECT_EQ(GetClock().CounterFrequency(), 1000000000);
}

// ---- Dialogs ------------------------------------------------------------

TEST(DialogsTest, CautiousAnswer) {
  struct Case {
    unsigned buttons;
    DialogResult expected;
  };
  const std::vector<Case> cases = {
      {dbYes | dbNo, DialogResult::No},
      {dbYes | dbNo | dbCancel, DialogResult::No},
      {dbYesToAll | dbNoToAll | dbNo, DialogResult::No},
      {dbOK | dbCancel, DialogResult::Cancel},
      {dbYes | dbCancel, DialogResult::Cancel},
      {dbAbort | dbRetry | dbIgnore | dbCancel, DialogResult::Cancel},
      {dbOK, DialogResult::Ok},
      {dbOK | dbHelp, DialogResult::Ok},
      {dbYes, DialogResult::Yes},
      {dbAbort | dbRetry | dbIgnore, DialogResult::Abort},
      {dbRetry | dbIgnore, DialogResult::Retry},
      {dbIgnore | dbHelp, DialogResult::Ignore},
      {dbHelp | dbYesToAll | dbAll, DialogResult::All},
      {dbNoToAll | dbYesToAll, DialogResult::NoToAll},
      {dbYesToAll, DialogResult::YesToAll},
      {dbHelp, DialogResult::Help},
      {0, DialogResult::None},
      {1u << 20, DialogResult::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeadlessDialogs::CautiousAnswer(c.buttons), c.expected) << "buttons " << c.buttons;
}

TEST(DialogsTest, HeadlessDialogsEchoAsUtf8OnlyWhenAsked) {
  HeadlessDialogs loud(true), quiet(false);
  ::testing::internal::CaptureStderr();
  loud.ShowMessage("Cost: 5 \xA4");
  DialogResult answer = loud.Ask("Quit \x80 now?", DialogKind::Confirmation, dbYes | dbNo, "Tolk");
  std::string echoed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, DialogResult::No);
  EXPECT_NE(echoed.find("Cost: 5 \xC2\xA4"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("Quit \xE2\x82\xAC now?"), std::string::npos) << echoed;
  size_t question = echoed.find("now?");
  ASSERT_NE(question, std::string::npos);
  EXPECT_NE(echoed.find("No", question + 4), std::string::npos) << "the answer follows the question";

  ::testing::internal::CaptureStderr();
  quiet.ShowMessage("silent");
  EXPECT_EQ(quiet.Ask("Retry?", DialogKind::Warning, dbRetry | dbCancel, ""), DialogResult::Cancel);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Each echoed message is its own line, whatever the messages before it held; a question without a caption is
// put as it is, one with a caption after it.
TEST(DialogsTest, HeadlessEchoWritesEachMessageWhole) {
  HeadlessDialogs loud(true);
  struct Case {
    std::string message, echoed;
  };
  const std::vector<Case> cases = {
      {"A rather long first message that the next ones are much shorter than", 
       "A rather long first message that the next ones are much shorter than\n"},
      {"\xA4 5 \x80", "\xC2\xA4 5 \xE2\x82\xAC\n"},
      {"short", "short\n"},
      {"", "\n"},
      {"tail \xE9", "tail \xC3\xA9\n"},
      {"ok", "ok\n"},
  };
  std::string expected;
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    loud.ShowMessage(c.message);
    expected += c.echoed;
  }
  EXPECT_EQ(loud.Ask("Go on?", DialogKind::Confirmation, dbYes | dbNo, ""), DialogResult::No);
  EXPECT_EQ(loud.Ask("Go on?", DialogKind::Confirmation, dbOK | dbCancel, "Tolk"), DialogResult::Cancel);
  expected += "Go on?\nAnswered: No\nTolk: Go on?\nAnswered: Cancel\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
}

// A message of plain ASCII is written as it is, one of any other byte
// converted: the sizes around the eight-byte steps, and a byte from 0x80
// first, last, at a step's edge and in the bytes taken again from the end.
TEST(DialogsTest, HeadlessEchoCopiesPlainTextAndConvertsTheRest) {
  HeadlessDialogs loud(true);
  const std::string seventeen = "0123456789abcdefg";
  const struct {
    std::string Message, Echoed;
  } cases[] = {
      {"a", "a\n"},
      {"\x80", "\xE2\x82\xAC\n"},
      {"seven..", "seven..\n"},
      {"seven.\xE9", "seven.\xC3\xA9\n"},
      {"eight...", "eight...\n"},
      {"\xA4ight...", "\xC2\xA4ight...\n"},
      {"eight..\x7F", "eight..\x7F\n"},
      {"eight..\xFF", "eight..\xC3\xBF\n"},
      {"nine.....", "nine.....\n"},
      {"nine....\xA7", "nine....\xC2\xA7\n"},
      {"nine...\xA7.", "nine...\xC2\xA7.\n"},
      {seventeen, seventeen + "\n"},
      {seventeen.substr(0, 16) + "\x80", seventeen.substr(0, 16) + "\xE2\x82\xAC\n"},
      {seventeen.substr(0, 9) + "\x81" + seventeen.substr(10), seventeen.substr(0, 9) + "\xC2\x81" +
                                                                   seventeen.substr(10) + "\n"},
      {std::string(300, 'x'), std::string(300, 'x') + "\n"},
      {std::string(299, 'y') + "\xE9", std::string(299, 'y') + "\xC3\xA9\n"},
      {"short", "short\n"},
      {"", "\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    loud.ShowMessage(c.Message);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Echoed) << c.Message;
  }
}

// Without a window nobody can answer: with a question log the question goes
// there with its answer, and nothing reaches the console.
TEST(DialogsTest, HeadlessQuestionsGoToTheQuestionLogNotTheConsole) {
  std::vector<std::pair<std::string, DialogResult>> logged;
  HeadlessDialogs headless(true, [&](const std::string& text, DialogResult answer) {
    logged.emplace_back(text, answer);
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(headless.Ask("Tolk may be stuck. Close?", DialogKind::Confirmation, dbYes | dbNo | dbCancel,
                         "Please confirm"),
            DialogResult::No);
  headless.ShowMessage("shown");
  const std::string echoed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(echoed.find("stuck"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("shown"), std::string::npos) << echoed;
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, "Please confirm: Tolk may be stuck. Close?");
  EXPECT_EQ(logged[0].second, DialogResult::No);
  EXPECT_STREQ(HeadlessDialogs::AnswerName(DialogResult::No), "No");
}

// A captioned question is built in a kept text: each question logged holds
// its own caption and text, a shorter one after a longer one included, and a
// question asked while the log takes another one keeps its text whole.
TEST(DialogsTest, EachCaptionedQuestionReachesTheLogWhole) {
  std::vector<std::string> logged;
  HeadlessDialogs* self = nullptr;
  HeadlessDialogs headless(false, [&](const std::string& text, DialogResult) {
    if (text == "Outer: nested") {
      self->Ask("inner question", DialogKind::Warning, dbOK, "Inner");
      self->Ask("uncaptioned", DialogKind::Warning, dbOK, "");
    }
    logged.push_back(text);
  });
  self = &headless;
  const struct {
    const char* Text;
    const char* Caption;
  } questions[] = {
      {"Tolk may be stuck. Close?", "Please confirm"}, {"Go on?", "Ok"}, {"plain", ""}, {"nested", "Outer"},
      {"Again?", "Please confirm"},
  };
  for (const auto& q : questions) headless.Ask(q.Text, DialogKind::Confirmation, dbYes | dbNo, q.Caption);
  EXPECT_EQ(logged, (std::vector<std::string>{"Please confirm: Tolk may be stuck. Close?", "Ok: Go on?", "plain",
                                              "Inner: inner question", "uncaptioned", "Outer: nested",
                                              "Please confirm: Again?"}));
}

TEST(DialogsTest, InstalledServiceIsUsedUntilRemoved) {
  EXPECT_NE(dynamic_cast<HeadlessDialogs*>(&Dialogs()), nullptr);
  testing::RecordingDialogs recording;
  SetDialogService(&recording);
  Dialogs().ShowMessage("hello");
  EXPECT_EQ(recording.Messages, std::vector<std::string>{"hello"});
  SetDialogService(nullptr);
  EXPECT_NE(dynamic_cast<HeadlessDialogs*>(&Dialogs()), nullptr);
}

// ---- Termination --------------------------------------------------------

TEST(TerminationTest, FirstRequestedCodeIsKeptAndZeroBecomesOne) {
  struct Case {
    std::vector<int> requests;
    int expected;
  };
  const std::vector<Case> cases = {
      {{7, 9}, 7},
      {{0, 5}, 1},
      {{-2}, -2},
      {{3, 0, 4}, 3},
  };
  for (const Case& c : cases) {
    ProcessTermination termination;
    EXPECT_FALSE(termination.TerminationRequested());
    for (int code : c.requests) termination.RequestTermination(code);
    EXPECT_TRUE(termination.TerminationRequested());
    EXPECT_EQ(termination.RequestedExitCode(), c.expected);
  }
}

TEST(TerminationTest, SafePointWithoutRequestGoesOn) {
  ProcessTermination termination;
  termination.AtSafePoint();
  EXPECT_FALSE(termination.TerminationRequested());
}

TEST(TerminationTest, InstalledServiceIsUsedUntilRemoved) {
  EXPECT_NE(dynamic_cast<ProcessTermination*>(&Termination()), nullptr);
  testing::RecordingTermination recording;
  SetTerminationService(&recording);
  Termination().RequestTermination(4);
  EXPECT_EQ(recording.ExitCode, 4);
  SetTerminationService(nullptr);
  EXPECT_NE(dynamic_cast<ProcessTermination*>(&Termination()), nullptr);
  EXPECT_FALSE(Termination().TerminationRequested());
}

TEST(TerminationTest, EndStepsRunInReverseOrderOnceEach) {
  RunProgramEndSteps();  // start from an empty list
  std::vector<int> ran;
  AddProgramEndStep([&] { ran.push_back(1); });
  AddProgramEndStep([&] {
    ran.push_back(2);
    throw std::runtime_error("a failing step");
  });
  AddProgramEndStep([&] {
    ran.push_back(3);
    // A step that asks for the steps again must not run anything twice.
    RunProgramEndSteps();
  });
  AddProgramEndStep(nullptr);
  RunProgramEndSteps();
  EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
  RunProgramEndSteps();
  EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
}

// The real service ends the process, so it is watched from a child process.
TEST(TerminationDeathTest, SafePointRunsEndStepsThenExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto endHere = [](int code) {
    RunProgramEndSteps();
    AddProgramEndStep([] { std::fputs("first step\n", stderr); });
    AddProgramEndStep([] { std::fputs("second step\n", stderr); });
    ProcessTermination termination;
    termination.RequestTermination(code);
    termination.AtSafePoint();
    std::fputs("went on\n", stderr);
  };
  EXPECT_EXIT(endHere(3), ::testing::ExitedWithCode(3), "second step\nfirst step\n");
  EXPECT_EXIT(endHere(0), ::testing::ExitedWithCode(1), "first step");
  // A code the system would cut to 0 must not end the program as a success.
  EXPECT_EXIT(endHere(256), ::testing::ExitedWithCode(1), "first step");
}

}  // namespace
}  // namespace tolk::platform
