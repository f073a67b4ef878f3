// Tests of the logger's line layout, buffering, burst rule, critical lines and the profiler.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/local_texts.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using platform::DialogResult;
using testing::ServiceScope;
using testing::TempFolder;

// A logger whose six channels write into a scratch Logs folder.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogsFolder = Temp.Root + "Logs";
    Temp.Write("Logs/.made", "");
    OpenLogChannels();
    ErrorBoxLevel = 3;  // no message boxes unless a test asks for them
  }
  void TearDown() override { LogsFolder.clear(); }
  std::string File(int channel) { return Temp.Read("Logs/!Profiler" + std::to_string(channel) + ".txt"); }

  ServiceScope Services;
  TempFolder Temp;
};

std::string Padded(const std::string& text) { return text + std::string(PaddedSourceWidth - text.size(), ' '); }

TEST_F(LogTest, LineLayout) {
  const std::string source40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  struct Case {
    std::vector<LogValue> values;
    int level;
    bool pad;
    std::string expected;
  } cases[] = {
      {{"TGameSim.Serialize", "saved", 5}, 0, true, "13:04:05  " + Padded("(Reporting)  TGameSim.Serialize") + " saved 5"},
      {{"Topic"}, 1, true, "13:04:05  " + Padded("[Warning  ]  Topic")},
      {{source40, 7}, 2, true, "13:04:05  [Error    ]  " + source40.substr(0, 37) + " 7"},
      {{"Topic", "x"}, 3, false, "13:04:05  [Critical ]  Topic x"},
      {{"Real", 1.5, -0.25, 1e20, 1.5e-5}, 0, false, "13:04:05  (Reporting)  Real 1.5 -0.25 1E20 1.5E-5"},
      {{"Flag", true, int64_t{-2147483648LL}}, 0, false, "13:04:05  (Reporting)  Flag True -2147483648"},
  };
  std::string expected;
  for (const Case& c : cases) {
    TerminateOnCritical = false;
    WriteLog(std::span<const LogValue>(c.values), c.level, ChannelMain, false, c.pad);
    expected += c.expected + "\r\n";
  }
  EXPECT_EQ(File(0), expected);
}

// A line joined by its caller is the line its values give unpadded, at every level, written at once or held in a
// batch, and an error's box holds the same text.
TEST_F(LogTest, AJoinedLineIsTheLineOfItsValues) {
  ErrorBoxLevel = 1;
  TerminateOnCritical = false;
  Services.Clock.Tick = 50000;
  const std::vector<LogValue> values = {"Population migration from", 24, "Ombrasca \xA4", "", -7, "count:", 5991};
  const std::string joined = "Population migration from 24 Ombrasca \xA4  -7 count: 5991";
  for (int batch : {1, 3}) {
    LogBatch = batch;
    for (int level = LogReporting; level <= LogCritical; ++level) {
      SCOPED_TRACE("batch " + std::to_string(batch) + ", level " + std::to_string(level));
      Services.Clock.Tick += 10001;  // far apart: no burst question
      WriteLog(std::span<const LogValue>(values), level, ChannelBattle, false, false);
      WriteLogText(joined, level, ChannelAI, false);
      EXPECT_EQ(LogBuffers[ChannelBattle], LogBuffers[ChannelAI]);
      EXPECT_EQ(File(ChannelBattle), File(ChannelAI));
    }
  }
  LogBatch = 1;
  WriteLogText("", LogReporting, ChannelAI, false);
  EXPECT_EQ(File(ChannelBattle).rfind("13:04:05  (Reporting)  " + joined + "\r\n", 0), 0u) << File(ChannelBattle);
  EXPECT_EQ(File(ChannelAI), File(ChannelBattle) + "13:04:05  (Reporting)  \r\n");
  // Each error and critical line showed its box, the same for both forms.
  ASSERT_EQ(Services.Dialogs.Messages.size(), 8u);
  for (size_t i = 0; i < Services.Dialogs.Messages.size(); ++i)
    EXPECT_EQ(Services.Dialogs.Messages[i], " " + joined) << "box " << i;
}

// Values given as texts make the line and the box their LogValues make: padded or not, at every
// level, written at once or held in a batch, with a source longer than its column, empty texts and no value at all.
TEST_F(LogTest, ValuesGivenAsTextsMakeTheLineOfTheirLogValues) {
  ErrorBoxLevel = 1;
  TerminateOnCritical = false;
  Services.Clock.Tick = 50000;
  const std::string source60(60, 'S');
  const std::vector<std::vector<std::string>> cases = {
      {"TTerrainDef.GetSupply", "Erroneous Weather:", "-1"},
      {"Short"},
      {source60, "tail", "7"},
      {std::string(37, 'x'), "exactly the column"},
      {"", "", "after two empty texts", ""},
      {"Cost \xA4", "12", "of a much longer line than the ones before it, to outgrow the kept line text and more"},
      {},
  };
  size_t boxes = 0;
  for (int batch : {1, 3}) {
    LogBatch = batch;
    for (const bool pad : {true, false}) {
      for (int level = LogReporting; level <= LogCritical; ++level) {
        for (size_t i = 0; i < cases.size(); ++i) {
          SCOPED_TRACE("batch " + std::to_string(batch) + ", pad " + std::to_string(pad) + ", level " +
                       std::to_string(level) + ", case " + std::to_string(i));
          std::vector<LogValue> values(cases[i].begin(), cases[i].end());
          std::vector<std::string_view> texts(cases[i].begin(), cases[i].end());
          Services.Clock.Tick += 10001;  // far apart: no burst question
          WriteLog(std::span<const LogValue>(values), level, ChannelBattle, false, pad);
          WriteLogTexts(texts, level, ChannelAI, false, pad);
          EXPECT_EQ(LogBuffers[ChannelBattle], LogBuffers[ChannelAI]);
          EXPECT_EQ(File(ChannelBattle), File(ChannelAI));
          if (level >= LogError && !cases[i].empty()) {
            boxes += 2;
            ASSERT_EQ(Services.Dialogs.Messages.size(), boxes);
            EXPECT_EQ(Services.Dialogs.Messages[boxes - 1], Services.Dialogs.Messages[boxes - 2]);
          }
        }
      }
    }
  }
  LogBatch = 1;
  WriteLogTexts(std::span<const std::string_view>(), LogReporting, ChannelAI, true, true);
  WriteLog(std::span<const LogValue>(), LogReporting, ChannelBattle, true, true);
  FlushLogChannel(ChannelBattle);
  FlushLogChannel(ChannelAI);
  EXPECT_EQ(File(ChannelBattle), File(ChannelAI));
  EXPECT_NE(File(ChannelAI).find("13:04:05  " + Padded("[Error    ]  TTerrainDef.GetSupply") + " Erroneous Weather: -1\r\n"),
            std::string::npos);
  EXPECT_NE(File(ChannelAI).find("13:04:05  [Warning  ]  " + source60.substr(0, 37) + " tail 7\r\n"), std::string::npos);
}

// Texts of every length a line copies in pieces (none, one to three bytes, four to seven, eight to sixteen, longer)
// reach the line, the padded column and the box whole and in place, each beside texts of other lengths.
TEST_F(LogTest, TextsOfEveryShortLengthAreCopiedWhole) {
  ErrorBoxLevel = 1;
  Services.Clock.Tick = 50000;
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string expected;
  size_t boxes = 0;
  for (size_t size = 0; size <= 40; ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string text = letters.substr(size % 7, size);
    const std::string other = letters.substr(40 - size % 17, (size * 5) % 19);
    Services.Clock.Tick += 10001;  // far apart: no burst question
    WriteLog({text, other, text}, LogError, ChannelMain, false, false);
    expected += "13:04:05  [Error    ]  " + text + " " + other + " " + text + "\r\n";
    Services.Clock.Tick += 10001;
    WriteLog({text, text, other}, LogWarning, ChannelMain, false, true);
    const std::string column = ("[Warning  ]  " + text).substr(0, PaddedSourceWidth);
    expected += "13:04:05  " + Padded(column) + " " + text + " " + other + "\r\n";
    Services.Clock.Tick += 10001;
    const std::string_view texts[] = {other, text};
    WriteLogTexts(texts, LogError);
    expected += "13:04:05  " + Padded(("[Error    ]  " + other).substr(0, PaddedSourceWidth)) + " " + text + "\r\n";
    WriteLogText(text, LogReporting, ChannelMain, false);
    expected += "13:04:05  (Reporting)  " + text + "\r\n";
    ASSERT_EQ(Services.Dialogs.Messages.size(), boxes + 2);
    EXPECT_EQ(Services.Dialogs.Messages[boxes], " " + text + " " + other + " " + text);
    EXPECT_EQ(Services.Dialogs.Messages[boxes + 1], " " + other + " " + text);
    boxes += 2;
  }
  EXPECT_EQ(File(0), expected);
}

TEST_F(LogTest, TimeOfDayHasTwoDigitsPerFieldAndAnUntaggedLineItsOwnColumn) {
  struct Case {
    int hour, minute, second;
    std::string time;
  } cases[] = {{0, 0, 0, "00:00:00"}, {9, 5, 7, "09:05:07"}, {23, 59, 59, "23:59:59"}, {10, 10, 10, "10:10:10"}};
  std::string expected;
  for (const Case& c : cases) {
    Services.Clock.Time.Hour = c.hour;
    Services.Clock.Time.Minute = c.minute;
    Services.Clock.Time.Second = c.second;
    WriteLog({"At", c.second}, LogReporting, ChannelMain, false, false);
    expected += c.time + "  (Reporting)  At " + std::to_string(c.second) + "\r\n";
  }
  // Without a level tag the whole padded column is the source's, cut at its width.
  const std::string source60(60, 'S');
  AddLogLine({source60, "tail"}, LogReporting, ChannelMain, true, true);
  AddLogLine({"Short", 1}, LogReporting, ChannelMain, true, true);
  AddLogLine(std::span<const LogValue>(), LogReporting, ChannelMain, true, true);
  expected += "10:10:10  " + source60.substr(0, PaddedSourceWidth) + " tail\r\n";
  expected += "10:10:10  " + Padded("Short") + " 1\r\n";
  expected += "10:10:10  \r\n";
  EXPECT_EQ(File(0), expected);
}

// The time text is taken again only while the clock gives the same hour, minute and second: a change of any one
// field, or a field a real clock never gives, is written afresh.
TEST_F(LogTest, TimeOfDayFollowsEveryChangeOfItsFields) {
  struct Case {
    int hour, minute, second;
    std::string time;
  } cases[] = {{13, 4, 5, "13:04:05"},  {13, 4, 5, "13:04:05"},  {13, 4, 6, "13:04:06"},  {13, 5, 6, "13:05:06"},
               {14, 5, 6, "14:05:06"},  {14, 5, 6, "14:05:06"},  {-3, 7, 105, "-3:07:05"}, {-3, 7, 5, "-3:07:05"},
               {-3, -17, 5, "-3:-17:05"}, {13, 4, 5, "13:04:05"}};
  std::string expected;
  for (const Case& c : cases) {
    Services.Clock.Time.Hour = c.hour;
    Services.Clock.Time.Minute = c.minute;
    Services.Clock.Time.Second = c.second;
    WriteLog({"At"}, LogReporting, ChannelMain, false, false);
    expected += c.time + "  (Reporting)  At\r\n";
  }
  EXPECT_EQ(File(0), expected);
}

TEST_F(LogTest, BatchHoldsReportingLinesUntilFullOrAFaultArrives) {
  LogBatch = 5;
  for (int i = 1; i <= 4; ++i) WriteLog({"Line", i}, LogReporting, ChannelMain, false, false);
  EXPECT_EQ(File(0), "");
  EXPECT_EQ(LogBuffers[0].size(), 4u);
  WriteLog({"Line", 5}, LogReporting, ChannelMain, false, false);
  EXPECT_EQ(LogBuffers[0].size(), 0u);
  EXPECT_NE(File(0).find("Line 5"), std::string::npos);

  WriteLog({"Pending", 1}, LogReporting, ChannelMain, false, false);
  WriteLog({"Pending", 2}, LogReporting, ChannelMain, false, false);
  WriteLog({"Warned"}, LogWarning);
  const std::string text = File(0);
  EXPECT_NE(text.find("Pending 2"), std::string::npos);
  EXPECT_NE(text.find("Warned"), std::string::npos);
  EXPECT_TRUE(LogBuffers[0].empty());

  WriteLog({"Forced"}, LogReporting, ChannelMain, true);
  EXPECT_TRUE(LogBuffers[0].empty());
}

// Lines that wait in a batch go out before the line that makes it due, in
// the order they came, each counted once; after the batch every line is
// written at once again, each whole, whatever the length of the line before.
TEST_F(LogTest, WaitingLinesGoOutInOrderBeforeTheLineThatFlushesThem) {
  const uint64_t before = LogLinesAdded;
  WriteLog({"First", std::string(120, 'x')}, LogReporting, ChannelMain, false, false);
  LogBatch = 3;
  WriteLog({"Waits", 1}, LogReporting, ChannelMain, false, false);
  WriteLog({"Waits", 2}, LogReporting, ChannelMain, false, false);
  WriteLog({"Flushes"}, LogError, ChannelMain, false, false);
  LogBatch = 1;
  WriteLog({"Short"}, LogReporting, ChannelMain, false, false);
  AddLogLine({"Bare"}, LogReporting, ChannelMain, false, false);
  EXPECT_EQ(LogLinesAdded - before, 6u);
  EXPECT_EQ(File(0), "13:04:05  (Reporting)  First " + std::string(120, 'x') +
                         "\r\n"
                         "13:04:05  (Reporting)  Waits 1\r\n"
                         "13:04:05  (Reporting)  Waits 2\r\n"
                         "13:04:05  [Error    ]  Flushes\r\n"
                         "13:04:05  (Reporting)  Short\r\n"
                         "13:04:05  Bare\r\n");
  EXPECT_TRUE(LogBuffers[0].empty());
}

TEST_F(LogTest, ChannelsWriteTheirOwnFiles) {
  for (int channel = 0; channel < LogChannelCount; ++channel) WriteLog({"On channel", channel}, 0, channel, false, false);
  for (int channel = 0; channel < LogChannelCount; ++channel)
    EXPECT_NE(File(channel).find("On channel " + std::to_string(channel)), std::string::npos) << channel;
  // Out-of-range channels and levels are taken as the main channel and reporting.
  WriteLog({"Stray"}, 9, 17);
  EXPECT_NE(File(0).find("(Reporting)  Stray"), std::string::npos);
}

TEST_F(LogTest, LinesBeforeTheChannelsOpenAreKept) {
  ResetLogger();
  WriteLog({"Early line"}, LogWarning);
  EXPECT_EQ(LogBuffers[0].size(), 1u);
  OpenLogChannels();
  EXPECT_NE(File(0).find("Early line"), std::string::npos);
}

TEST_F(LogTest, OpeningDeletesTheSixFilesOfTheLastRun) {
  WriteLog({"Old run"}, 0, 4);
  ResetLogger();
  OpenLogChannels();
  EXPECT_FALSE(Temp.Exists("Logs/!Profiler4.txt"));
}

TEST_F(LogTest, RenamedChannelKeepsWhatItWrote) {
  WriteLog({"Before rename"});
  RenameLogChannel(0, LogsFolder + "\\!Main log.txt");
  EXPECT_FALSE(Temp.Exists("Logs/!Profiler0.txt"));
  WriteLog({"After rename"});
  const std::string text = Temp.Read("Logs/!Main log.txt");
  EXPECT_LT(text.find("Before rename"), text.find("After rename"));
}

TEST_F(LogTest, DeletingLogFilesTouchesOnlyTheChannelsNamed) {
  auto writeAll = [] {
    for (int channel = 0; channel < LogChannelCount; ++channel) WriteLog({"Line"}, LogReporting, channel);
  };
  auto existing = [this] {
    std::string mask;
    for (int channel = 0; channel < LogChannelCount; ++channel)
      mask += Temp.Exists("Logs/!Profiler" + std::to_string(channel) + ".txt") ? '1' : '0';
    return mask;
  };
  writeAll();
  ASSERT_EQ(existing(), "111111");
  // A number that names no channel deletes nothing, the main log least of all.
  for (int channel : {-2, 6, 17, -1000}) {
    DeleteLogFiles(channel);
    EXPECT_EQ(existing(), "111111") << channel;
  }
  DeleteLogFiles(2);
  EXPECT_EQ(existing(), "110111");
  DeleteLogFiles(-1);
  EXPECT_EQ(existing(), "000000");
  EXPECT_FALSE(Services.Termination.TerminationRequested());

  // The next lines start new files.
  WriteLog({"After deleting"}, LogReporting, 2);
  EXPECT_EQ(File(2), "13:04:05  " + Padded("(Reporting)  After deleting") + "\r\n");
}

TEST_F(LogTest, LinesReachTheFileAtOnceEvenWhenItWasDeletedMeanwhile) {
  WriteLog({"First"}, LogWarning);
  EXPECT_NE(File(0).find("First"), std::string::npos);
  WriteLog({"Second"}, LogError);
  EXPECT_NE(File(0).find("Second"), std::string::npos);
  // The Logs folder emptied by another routine: the next line makes a new file.
  ASSERT_TRUE(platform::DeleteFileAt(LogFileNames[0]));
  WriteLog({"Third"}, LogWarning);
  EXPECT_EQ(File(0), "13:04:05  " + Padded("[Warning  ]  Third") + "\r\n");
  // Another name put in the table directly is written from the next line on.
  LogFileNames[0] = LogsFolder + "\\Other.txt";
  WriteLog({"Fourth"});
  EXPECT_EQ(Temp.Read("Logs/Other.txt"), "13:04:05  " + Padded("(Reporting)  Fourth") + "\r\n");
  EXPECT_EQ(File(0).find("Fourth"), std::string::npos);
}

TEST_F(LogTest, AFileDeletedByAnotherProgramIsMadeAgainWithTheLinesInOrder) {
  for (int i = 1; i <= 3; ++i) WriteLog({"Before", i}, LogReporting, ChannelHost);
  const std::string native = Temp.NativeRoot + "/Logs/!Profiler1.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(unlink(native.c_str()) == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string expected;
  for (int i = 1; i <= 3; ++i) {
    WriteLog({"After", i}, LogReporting, ChannelHost);
    expected += "13:04:05  " + Padded("(Reporting)  After") + " " + std::to_string(i) + "\r\n";
    // Each line is in the new file as soon as it is written.
    EXPECT_EQ(File(1), expected);
  }
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

// The descriptors of this process open on the file (for checks only).
int OpenDescriptorsOn(const std::string& nativeFile) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target == nativeFile) ++count;
  }
  return count;
}

TEST_F(LogTest, ClosingAndResettingCloseTheFiles) {
  const std::string main = Temp.NativeRoot + "/Logs/!Profiler0.txt";
  const std::string host = Temp.NativeRoot + "/Logs/!Profiler1.txt";
  WriteLog({"Main line"});
  WriteLog({"Host line"}, LogReporting, 1);
  EXPECT_EQ(OpenDescriptorsOn(main), 1);
  EXPECT_EQ(OpenDescriptorsOn(host), 1);
  CloseLogChannels();
  EXPECT_EQ(OpenDescriptorsOn(main), 0);
  EXPECT_EQ(OpenDescriptorsOn(host), 0);
  WriteLog({"After closing"});
  EXPECT_NE(File(0).find("After closing"), std::string::npos);
  EXPECT_EQ(OpenDescriptorsOn(main), 1);
  ResetLogger();
  EXPECT_EQ(OpenDescriptorsOn(main), 0);
}

TEST_F(LogTest, CloseWritesEndLineOnlyWhereLinesArePending) {
  LogBatch = 10;
  WriteLog({"Pending"}, 0, 1);
  CloseLogChannels();
  EXPECT_EQ(File(1).substr(File(1).size() - 62), "13:04:05  " + Padded("--- End of Log --- ") + "\r\n");
  EXPECT_FALSE(Temp.Exists("Logs/!Profiler0.txt"));
}

TEST_F(LogTest, ErrorsShowTheirBoxOnlyInBoxLevelOne) {
  ErrorBoxLevel = 1;
  WriteLog({"Box", "shown"}, LogError);
  WriteLog({"Warning", "not shown"}, LogWarning);
  ErrorBoxLevel = 3;
  WriteLog({"Box", "hidden"}, LogError);
  ASSERT_EQ(Services.Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Messages[0], " Box shown");
}

// Each error's box holds its own values only, whatever the boxes before it held.
TEST_F(LogTest, EachErrorBoxHoldsItsOwnValues) {
  ErrorBoxLevel = 1;
  Services.Clock.Tick = 50000;
  struct Case {
    std::vector<LogValue> values;
    std::string box;
  };
  const std::vector<Case> cases = {
      {{"TTerrainDef.GetSupply", "Erroneous Weather:", -1}, " TTerrainDef.GetSupply Erroneous Weather: -1"},
      {{"Short"}, " Short"},
      {{"A", "", "B"}, " A  B"},
      {{"Cost \xA4", 12, "of", "a much longer line than the ones before it, to outgrow them"},
       " Cost \xA4 12 of a much longer line than the ones before it, to outgrow them"},
      {{"X"}, " X"},
  };
  for (const Case& c : cases) {
    Services.Clock.Tick += 10001;  // far apart: no burst question
    WriteLog(c.values, LogError);
  }
  ASSERT_EQ(Services.Dialogs.Messages.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Services.Dialogs.Messages[i], cases[i].box) << "case " << i;
  EXPECT_TRUE(Services.Dialogs.Questions.empty());
}

// A dialog service that logs an error of its own while it shows a message or asks (as one reporting its own
// trouble would) and keeps each text as it stands once its own line is logged.
class SelfLoggingDialogs final : public platform::DialogService {
 public:
  std::vector<std::string> Messages, Questions;
  void ShowMessage(const std::string& text) override {
    if (depth_++ == 0) WriteLog({"Inner", "message"}, LogError);
    Messages.push_back(text);
    --depth_;
  }
  DialogResult Ask(const std::string& text, platform::DialogKind, unsigned, const std::string&) override {
    if (depth_++ == 0) WriteLog({"Inner", "question"}, LogError);
    Questions.push_back(text);
    --depth_;
    return DialogResult::No;
  }

 private:
  int depth_ = 0;
};

TEST_F(LogTest, AnErrorLoggedWhileABoxIsShownLeavesThatBoxAsItWas) {
  SelfLoggingDialogs dialogs;
  platform::SetDialogService(&dialogs);
  ErrorBoxLevel = 1;
  strStallingErrorPart1 = "Errors keep coming.";
  strStallingErrorPart2 = "Stop?";
  Services.Clock.Tick = 50000;
  WriteLog({"Outer", "error"}, LogError);
  // The inner line's box comes first, then the outer box with its own text.
  EXPECT_EQ(dialogs.Messages, (std::vector<std::string>{" Inner message", " Outer error"}));
  // Without boxes, three more make a burst; the question's own inner error makes a second burst question
  // inside the first, and each has the whole text.
  ErrorBoxLevel = 3;
  for (int i = 2; i <= 4; ++i) WriteLog({"Outer", i}, LogError);
  ASSERT_EQ(dialogs.Questions.size(), 2u);
  for (const std::string& question : dialogs.Questions) EXPECT_EQ(question, "Errors keep coming.\r\nStop?");
  platform::SetDialogService(&Services.Dialogs);
  EXPECT_NE(File(0).find(Padded("[Error    ]  Inner") + " message"), std::string::npos) << File(0);
  EXPECT_NE(File(0).find(Padded("[Error    ]  Inner") + " question"), std::string::npos) << File(0);
}

TEST_F(LogTest, BurstOfErrorsAsksWhetherToStop) {
  strStallingErrorPart1 = "Errors keep coming.";
  strStallingErrorPart2 = "Stop?";
  Services.Clock.Tick = 50000;
  // The first error opens the window and does not count; the fifth asks.
  for (int i = 1; i <= 4; ++i) WriteLog({"Error", i}, LogError);
  EXPECT_TRUE(Services.Dialogs.Questions.empty());
  WriteLog({"Error", 5}, LogError);
  ASSERT_EQ(Services.Dialogs.Questions.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Questions[0], "Errors keep coming.\r\nStop?");
  // No starts the count again; with the window open, four more errors ask.
  EXPECT_EQ(ErrorBurstCount, 0);
  for (int i = 1; i <= 4; ++i) WriteLog({"Again", i}, LogError);
  EXPECT_EQ(Services.Dialogs.Questions.size(), 2u);
  EXPECT_FALSE(Services.Termination.TerminationRequested());
  // Yes asks the program to end.
  Services.Dialogs.Answers = {DialogResult::Yes};
  for (int i = 1; i <= 4; ++i) WriteLog({"Third", i}, LogError);
  EXPECT_TRUE(Services.Termination.TerminationRequested());
}

TEST_F(LogTest, ErrorsFarApartNeverMakeABurst) {
  for (int i = 1; i <= 8; ++i) {
    Services.Clock.Tick += 10001;
    WriteLog({"Slow error", i}, LogError);
  }
  EXPECT_TRUE(Services.Dialogs.Questions.empty());
  // The window test is done in unsigned 32-bit arithmetic: a wrapped tick counter still works.
  Services.Clock.Tick = 5;
  ErrorBurstStart = 0xFFFFFFF0u;
  ErrorBurstCount = 2;
  WriteLog({"Across the wrap"}, LogError);
  EXPECT_EQ(ErrorBurstCount, 3);
}

TEST_F(LogTest, CriticalLineOutsideFullDebugAsksTheProgramToEnd) {
  strCriticalErrorPart1 = "A fatal fault.";
  strCriticalErrorPart2 = "See the log:";
  strCriticalErrorPart3 = "The game ends.";
  TerminateOnCritical = true;
  WriteLog({"Fatal", "fault"}, LogCritical, ChannelHost, false, false);
  ASSERT_EQ(Services.Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Messages[0],
            "A fatal fault.\r\n\r\nSee the log:\r\n" + LogFileNames[1] + "\r\nThe game ends.");
  EXPECT_TRUE(Services.Termination.TerminationRequested());
  EXPECT_NE(Services.Termination.RequestedExitCode(), 0);
  // The line is on disk before anything ends.
  EXPECT_NE(File(1).find("[Critical ]  Fatal fault"), std::string::npos);
}

TEST_F(LogTest, CriticalLinesInFullDebugAskOnlyFromTheSecondInABurst) {
  TerminateOnCritical = false;
  strCriticalErrorFDBPart1 = "P1";
  strCriticalErrorFDBPart2 = "P2";
  strCriticalErrorFDBPart3 = "P3";
  strCriticalErrorFDBPart4 = "P4";
  Services.Clock.Tick = 100;
  ErrorBurstStart = 100;  // a window is open
  WriteLog({"First critical"}, LogCritical);
  EXPECT_TRUE(Services.Dialogs.Questions.empty());
  WriteLog({"Second critical"}, LogCritical);
  ASSERT_EQ(Services.Dialogs.Questions.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Questions[0], "FULLDEBUG:\n\rP1\r\nP2\n\r" + LogFileNames[0] + "\r\nP3\n\r\n\rP4");
  EXPECT_FALSE(Services.Termination.TerminationRequested());
  Services.Dialogs.Answers = {DialogResult::Yes};
  WriteLog({"Third critical"}, LogCritical);
  EXPECT_TRUE(Services.Termination.TerminationRequested());
}

TEST_F(LogTest, UnwritableLogFileIsReportedOnceAndEndsTheProgram) {
  strAccessErrorPart1 = "Cannot write the log.";
  strAccessErrorPart2 = "Check the folder.";
  Temp.Write("NotAFolder", "");
  LogFileNames[0] = Temp.Root + "NotAFolder\\log.txt";
  WriteLog({"Lost line"});
  WriteLog({"Another lost line"});
  ASSERT_EQ(Services.Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Messages[0], "Cannot write the log.\r\n\r\n\r\nCheck the folder.");
  EXPECT_TRUE(Services.Termination.TerminationRequested());
  EXPECT_TRUE(LogBuffers[0].empty());
}

TEST_F(LogTest, ProfilerMeasuresMicrosecondsAndLogsThem) {
  Services.Clock.Frequency = 1000000;
  Services.Clock.CounterValue = 7000;
  InitProfiler();
  EXPECT_EQ(TimerOverhead, 0);
  StartTimer(12);
  Services.Clock.CounterValue += 2500;
  EXPECT_EQ(StopTimer(12, "Terrains", true), 2500);
  EXPECT_EQ(File(0), "13:04:05  Terrains 2500.0 \xB5s\r\n");

  // A nanosecond counter: counts are turned into rounded microseconds.
  Services.Clock.Frequency = 1000000000;
  InitProfiler();
  StartTimer(999);
  Services.Clock.CounterValue += 1500;
  EXPECT_EQ(StopTimer(999, "Short", false), 2);  // 1.5 rounds to the even 2
  Services.Clock.CounterValue += 2500;
  StartTimer(3);
  Services.Clock.CounterValue += 2500;
  EXPECT_EQ(StopTimer(3, "Short", false), 2);  // 2.5 rounds to the even 2
  // Slots outside the table are ignored rather than written out of bounds.
  StartTimer(-1);
  StartTimer(TimerSlotCount);
  EXPECT_EQ(StopTimer(TimerSlotCount, "Outside", false), 0);
}

}  // namespace
}  // namespace tolk
