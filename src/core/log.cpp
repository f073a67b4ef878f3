// The logger: six channels of timed, levelled lines, and the microsecond profiler.
#include "core/log.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "core/global_paths.h"
#include "core/local_texts.h"
#include "core/message_dialog.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/termination.h"

namespace tolk {

std::array<std::string, LogChannelCount> LogFileNames;
std::array<std::vector<std::string>, LogChannelCount> LogBuffers;
int32_t LogBatch = 1;
uint64_t LogLinesAdded = 0;
int32_t ErrorBoxLevel = 1;
bool TerminateOnCritical = false;
int32_t ErrorBurstCount = 0;
uint32_t ErrorBurstStart = 0;

std::array<int64_t, TimerSlotCount> TimerStarts{};
int64_t TimerFrequency = 1;
int64_t TimerOverhead = 0;

namespace {

constexpr const char* LevelTags[4] = {"(Reporting)", "[Warning  ]", "[Error    ]", "[Critical ]"};
constexpr const char* CRLF = "\r\n";
constexpr int ExitOnCritical = 3;
constexpr uint32_t ErrorBurstWindowMs = 10000;

// Once a log file could not be written, the player has been told and the
// program is ending; further failures stay silent.
bool AccessFailureReported = false;

// Each channel's file stays open between writes: opening it for every
// warning or error line cost a path resolution and an open per line. Never
// destroyed, so that a line logged while the program's other objects are
// destroyed still has its file; the system closes the files at exit, and
// nothing waits in them, as every write goes straight to the system.
std::array<platform::AppendingFile, LogChannelCount>& ChannelFiles() {
  static auto* files = new std::array<platform::AppendingFile, LogChannelCount>;
  return *files;
}

void CloseChannelFiles() {
  for (platform::AppendingFile& file : ChannelFiles()) file.Close();
}

int ValidChannel(int channel) { return channel >= 0 && channel < LogChannelCount ? channel : ChannelMain; }
int ValidLevel(int level) { return level >= LogReporting && level <= LogCritical ? level : LogReporting; }

// Two digits of a clock field, as "%02d" writes a value of 0 to 99.
void AppendTwoDigits(std::string& out, int value) {
  value %= 100;
  if (value < 0) {
    // Never met on a real clock; written as the formatted conversion would.
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    out += text;
    return;
  }
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

// "hh:mm:ss" at the end of out. Every line starts with it: a formatted
// print per line cost more than the rest of the line, and the fields of a
// real clock (0 to 59) are written in one append.
void AppendTimeOfDay(std::string& out) {
  const platform::LocalTime now = platform::GetClock().Now();
  const int fields[3] = {now.Hour, now.Minute, now.Second};
  if (std::all_of(std::begin(fields), std::end(fields), [](int v) { return v >= 0 && v < 100; })) {
    char text[8];
    for (size_t i = 0; i < 3; ++i) {
      text[i * 3] = static_cast<char>('0' + fields[i] / 10);
      text[i * 3 + 1] = static_cast<char>('0' + fields[i] % 10);
      if (i < 2) text[i * 3 + 2] = ':';
    }
    out.append(text, sizeof text);
    return;
  }
  AppendTwoDigits(out, now.Hour);
  out += ':';
  AppendTwoDigits(out, now.Minute);
  out += ':';
  AppendTwoDigits(out, now.Second);
}

void ReportAccessFailure() {
  if (AccessFailureReported) return;
  AccessFailureReported = true;
  platform::Dialogs().ShowMessage(strAccessErrorPart1 + CRLF + CRLF + CRLF + strAccessErrorPart2);
  platform::Termination().RequestTermination(ExitOnCritical);
}

// The text of an error's message box: every value after a blank.
void AppendForBox(std::string& text, std::span<const LogValue> values) {
  size_t length = text.size();
  for (const LogValue& value : values) length += value.Text().size() + 1;
  text.reserve(length);
  for (const LogValue& value : values) {
    text += ' ';
    text += value.Text();
  }
}

// The text of an error's message box is built in a text kept from one line
// to the next, so that an error line costs no allocation for it. The text is
// in use while its message is shown; a line logged meanwhile (by a dialog
// service that logs) builds its own. Never destroyed, like the files.
std::string& BoxText() {
  static auto* text = new std::string;
  return *text;
}
bool BoxTextInUse = false;

void ShowErrorBox(std::span<const LogValue> values) {
  if (BoxTextInUse) {
    std::string text;
    AppendForBox(text, values);
    platform::Dialogs().ShowMessage(text);
    return;
  }
  BoxTextInUse = true;
  std::string& text = BoxText();
  text.clear();
  AppendForBox(text, values);
  platform::Dialogs().ShowMessage(text);
  BoxTextInUse = false;
}

}  // namespace

LogValue::LogValue(double value) : text_(FloatToText(value)) {}

std::string FloatToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  const size_t e = text.find('E');
  if (e == std::string::npos) return text;
  // "1.5E-05" becomes "1.5E-5", "1E+20" becomes "1E20".
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  const size_t firstDigit = exponent.find_first_not_of('0');
  exponent = firstDigit == std::string::npos ? "0" : exponent.substr(firstDigit);
  return mantissa + "E" + sign + exponent;
}

namespace {

// The text of a line after its time of day: the prefix, the values joined by
// blanks, the first one padded to the source column when asked.
void AppendLineBody(std::string& line, std::string_view prefix, std::span<const LogValue> values, bool padSource) {
  line += "  ";
  if (values.empty()) return;
  const size_t columnStart = line.size();
  line += prefix;
  line += values[0].Text();
  if (padSource) line.resize(columnStart + PaddedSourceWidth, ' ');
  for (size_t i = 1; i < values.size(); ++i) {
    line += ' ';
    line += values[i].Text();
  }
}

size_t LineLength(std::string_view prefix, std::span<const LogValue> values) {
  size_t length = 10 + PaddedSourceWidth + prefix.size();
  for (const LogValue& value : values) length += value.Text().size() + 1;
  return length;
}

// The text a line due at once is built in, with its line end: kept from line
// to line, so that a line costs no allocation of its own. In use while a
// line is built and written; a line logged meanwhile (by a hook of the
// system layer) takes the buffered way. Never destroyed, like the files.
std::string& DirectLine() {
  static auto* line = new std::string;
  return *line;
}
bool DirectLineInUse = false;

// AddLogLine with a prefix put before the first value's text, as if it were
// part of it (the level tag of WriteLog): the values are not copied for it.
void AddPrefixedLine(std::string_view prefix, std::span<const LogValue> values, int level, int channel,
                     bool forceFlush, bool padSource) {
  channel = ValidChannel(channel);
  level = ValidLevel(level);
  auto& buffer = LogBuffers[channel];
  // A negative or zero batch size (a bad setting) simply writes every line.
  const bool due = level > LogReporting || forceFlush || static_cast<int64_t>(buffer.size()) + 1 >= LogBatch;
  if (due && buffer.empty() && !LogFileNames[channel].empty() && !DirectLineInUse) {
    // The usual case: nothing waits before this line and it goes out at
    // once, as the one line of its batch.
    DirectLineInUse = true;
    std::string& line = DirectLine();
    line.clear();
    line.reserve(LineLength(prefix, values) + 2);
    AppendTimeOfDay(line);
    AppendLineBody(line, prefix, values, padSource);
    line += CRLF;
    ++LogLinesAdded;
    const bool written = ChannelFiles()[channel].Append(LogFileNames[channel], line);
    DirectLineInUse = false;
    if (!written) ReportAccessFailure();
    return;
  }
  std::string line;
  line.reserve(LineLength(prefix, values));
  AppendTimeOfDay(line);
  AppendLineBody(line, prefix, values, padSource);
  buffer.push_back(std::move(line));
  ++LogLinesAdded;
  if (due) FlushLogChannel(channel);
}

}  // namespace

void AddLogLine(std::span<const LogValue> values, int level, int channel, bool forceFlush, bool padSource) {
  AddPrefixedLine({}, values, level, channel, forceFlush, padSource);
}

void WriteLog(std::span<const LogValue> values, int level, int channel, bool forceFlush, bool padSource) {
  channel = ValidChannel(channel);
  level = ValidLevel(level);
  if (values.empty()) return;
  if (ErrorBoxLevel == 1 && level >= LogError) ShowErrorBox(values);

  // The level's tag and two blanks lead the first value.
  char tag[16];
  const size_t tagLength = std::strlen(LevelTags[level]);
  std::memcpy(tag, LevelTags[level], tagLength);
  tag[tagLength] = ' ';
  tag[tagLength + 1] = ' ';
  AddPrefixedLine(std::string_view(tag, tagLength + 2), values, level, channel, forceFlush, padSource);

  if (level >= LogError) ++ErrorBurstCount;
  if (level == LogCritical) {
    const std::string& file = LogFileNames[channel];
    if (TerminateOnCritical) {
      platform::Dialogs().ShowMessage(strCriticalErrorPart1 + CRLF + CRLF + strCriticalErrorPart2 + CRLF + file +
                                      CRLF + strCriticalErrorPart3);
      platform::Termination().RequestTermination(ExitOnCritical);
    } else if (ErrorBurstCount > 1) {
      const std::string question = std::string("FULLDEBUG:") + "\n\r" + strCriticalErrorFDBPart1 + CRLF +
                                   strCriticalErrorFDBPart2 + "\n\r" + file + CRLF + strCriticalErrorFDBPart3 +
                                   "\n\r\n\r" + strCriticalErrorFDBPart4;
      const auto answer = LocalMessageDlg(question, platform::DialogKind::Confirmation,
                                          platform::dbYes | platform::dbNo | platform::dbCancel);
      if (answer == platform::DialogResult::Yes) platform::Termination().RequestTermination(ExitOnCritical);
    }
  }

  // The line that opens a new burst window does not count itself.
  const uint32_t now = platform::TickCount();
  if (static_cast<uint32_t>(now - ErrorBurstStart) > ErrorBurstWindowMs) {
    ErrorBurstStart = now;
    ErrorBurstCount = 0;
  }
  if (ErrorBurstCount > 3) {
    const auto answer = LocalMessageDlg(strStallingErrorPart1 + CRLF + strStallingErrorPart2,
                                        platform::DialogKind::Confirmation,
                                        platform::dbYes | platform::dbNo | platform::dbCancel);
    if (answer == platform::DialogResult::Yes)
      platform::Termination().RequestTermination(ExitOnCritical);
    else
      ErrorBurstCount = 0;
  }
}

void FlushLogChannel(int channel) {
  channel = ValidChannel(channel);
  auto& buffer = LogBuffers[channel];
  // Lines logged before the channels are named wait for their file.
  if (buffer.empty() || LogFileNames[channel].empty()) return;
  std::string text;
  if (buffer.size() == 1) {
    // The usual case (a batch of one line): the line itself is sent.
    text = std::move(buffer.front());
    text += CRLF;
  } else {
    size_t length = 0;
    for (const std::string& line : buffer) length += line.size() + 2;
    text.reserve(length);
    for (const std::string& line : buffer) {
      text += line;
      text += CRLF;
    }
  }
  buffer.clear();
  // Written straight through to the system: a crash right after loses no line.
  if (!ChannelFiles()[channel].Append(LogFileNames[channel], text)) ReportAccessFailure();
}

void DeleteLogFiles(int channel) {
  // Any other number names no channel: taking it as the main one would
  // delete the main log of this run.
  if (channel != -1 && (channel < 0 || channel >= LogChannelCount)) return;
  const int first = channel == -1 ? 0 : channel;
  const int last = channel == -1 ? LogChannelCount - 1 : first;
  for (int c = first; c <= last; ++c) {
    ChannelFiles()[c].Close();
    const std::string& file = LogFileNames[c];
    if (file.empty() || !platform::FileExists(file)) continue;
    if (!platform::DeleteFileAt(file)) ReportAccessFailure();
  }
}

void OpenLogChannels() {
  for (int c = 0; c < LogChannelCount; ++c)
    LogFileNames[c] = LogsFolder + "\\!Profiler" + std::to_string(c) + ".txt";
  DeleteLogFiles(-1);
  // What was logged while building the paths goes out now.
  for (int c = 0; c < LogChannelCount; ++c) FlushLogChannel(c);
}

void RenameLogChannel(int channel, const std::string& fileName) {
  channel = ValidChannel(channel);
  std::string& current = LogFileNames[channel];
  if (current == fileName) return;
  ChannelFiles()[channel].Close();
  std::string written;
  if (!current.empty() && platform::ReadWholeFile(current, written)) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < written.size()) {
      size_t end = written.find("\r\n", start);
      if (end == std::string::npos) end = written.size();
      lines.push_back(written.substr(start, end - start));
      start = end + 2;
    }
    auto& buffer = LogBuffers[channel];
    buffer.insert(buffer.begin(), lines.begin(), lines.end());
    platform::DeleteFileAt(current);
  }
  current = fileName;
}

void CloseLogChannels() {
  for (int c = 0; c < LogChannelCount; ++c)
    if (!LogBuffers[c].empty()) AddLogLine({"--- End of Log --- "}, LogReporting, c, true, true);
  CloseChannelFiles();
}

void ResetLogger() {
  CloseChannelFiles();
  for (auto& name : LogFileNames) name.clear();
  for (auto& buffer : LogBuffers) buffer.clear();
  LogBatch = 1;
  ErrorBoxLevel = 1;
  TerminateOnCritical = false;
  ErrorBurstCount = 0;
  ErrorBurstStart = 0;
  AccessFailureReported = false;
  TimerStarts.fill(0);
  TimerFrequency = 1;
  TimerOverhead = 0;
}

void InitProfiler() {
  TimerFrequency = platform::GetClock().CounterFrequency();
  if (TimerFrequency <= 0) TimerFrequency = 1;
  StartTimer(0);
  TimerOverhead = platform::GetClock().Counter() - TimerStarts[0];
}

void StartTimer(int slot) {
  if (slot < 0 || slot >= TimerSlotCount) return;
  TimerStarts[slot] = platform::GetClock().Counter();
}

int64_t StopTimer(int slot, std::string_view name, bool log) {
  const int64_t now = platform::GetClock().Counter();
  int64_t micro = 0;
  if (slot >= 0 && slot < TimerSlotCount) {
    // Long double keeps the product exact enough and free of 64-bit overflow
    // for any span a process can live.
    const long double counts = static_cast<long double>(now) - TimerStarts[slot] - TimerOverhead;
    micro = static_cast<int64_t>(std::nearbyint(counts * 1000000.0L / TimerFrequency));
  }
  if (log) AddLogLine({LogValue(name), std::to_string(micro) + ".0", "\xB5s"}, LogReporting, ChannelMain, false, false);
  return micro;
}

}  // namespace tolk
