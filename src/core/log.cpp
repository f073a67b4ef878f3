// The logger: six channels of timed, levelled lines, and the microsecond profiler.
#include "core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/global_paths.h"
#include "core/local_texts.h"
#include "core/message_dialog.h"
#include "core/strings.h"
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

// Each level's tag with the two blanks that follow it.
constexpr std::string_view LevelPrefixes[4] = {"(Reporting)  ", "[Warning  ]  ", "[Error    ]  ", "[Critical ]  "};
// All four are as long, so that a line copies its tag as a block of a known size.
constexpr size_t LevelPrefixLength = 13;
static_assert(LevelPrefixes[0].size() == LevelPrefixLength && LevelPrefixes[1].size() == LevelPrefixLength &&
              LevelPrefixes[2].size() == LevelPrefixLength && LevelPrefixes[3].size() == LevelPrefixLength);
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

// The "hh:mm:ss" that starts a line, at most 11 characters (three fields of
// up to three and two colons).
struct TimeOfDayText {
  char Text[16];
  size_t Length;
};

// The text of a clock's hour, minute and second. Made about once a second,
// and kept out of line, so that the look at the clock every line makes
// needs no frame for it.
[[gnu::noinline]] TimeOfDayText MakeTimeOfDay(int hour, int minute, int second) {
  std::string text;
  AppendTwoDigits(text, hour);
  text += ':';
  AppendTwoDigits(text, minute);
  text += ':';
  AppendTwoDigits(text, second);
  TimeOfDayText result{};
  result.Length = std::min(text.size(), sizeof result.Text);
  std::memcpy(result.Text, text.data(), result.Length);
  return result;
}

// The time of day of a line. Its text is a function of the hour, minute and
// second alone, and most lines of a run share their second with the line
// before: the text of the last fields asked is kept and taken again while
// the clock gives the same three fields. The kept text itself is given, to
// be copied into the line at once.
const TimeOfDayText& TimeOfDay() {
  static bool known = false;
  static int lastHour = 0, lastMinute = 0, lastSecond = 0;
  static TimeOfDayText lastText{};
  const platform::LocalTime now = platform::GetClock().Now();
  if (!known || now.Hour != lastHour || now.Minute != lastMinute || now.Second != lastSecond) {
    lastText = MakeTimeOfDay(now.Hour, now.Minute, now.Second);
    lastHour = now.Hour;
    lastMinute = now.Minute;
    lastSecond = now.Second;
    known = true;
  }
  return lastText;
}

void ReportAccessFailure() {
  if (AccessFailureReported) return;
  AccessFailureReported = true;
  platform::Dialogs().ShowMessage(strAccessErrorPart1 + CRLF + CRLF + CRLF + strAccessErrorPart2);
  platform::Termination().RequestTermination(ExitOnCritical);
}

// Copies a text of a line to out and gives the byte after it: most are a
// word, a method's name or a number, copied without a call.
inline char* Put(char* out, std::string_view text) { return PutShortBytes(out, text.data(), text.size()); }

// A whole line its caller joined itself (see WriteLogText): a type of its
// own, so that the line code made for it is fitted to its one unpadded text,
// apart from the code for texts given as values (WriteLogTexts).
struct JoinedLine {
  std::string_view Text;
};

// The text of one value of a line: a LogValue's, a text's, or a joined line's.
std::string_view TextOf(const LogValue& value) { return value.Text(); }
std::string_view TextOf(std::string_view text) { return text; }
std::string_view TextOf(const JoinedLine& line) { return line.Text; }

// The text of an error's message box: every value after a blank, written
// over whatever the text held.
template <typename Value>
void SetBoxText(std::string& text, std::span<const Value> values) {
  size_t length = 0;
  for (const Value& value : values) length += TextOf(value).size() + 1;
  text.resize(length);
  char* out = text.data();
  for (const Value& value : values) {
    *out++ = ' ';
    out = Put(out, TextOf(value));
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

template <typename Value>
[[gnu::noinline]] void ShowErrorBox(std::span<const Value> values) {
  if (BoxTextInUse) {
    std::string text;
    SetBoxText(text, values);
    platform::Dialogs().ShowMessage(text);
    return;
  }
  BoxTextInUse = true;
  std::string& text = BoxText();
  SetBoxText(text, values);
  platform::Dialogs().ShowMessage(text);
  BoxTextInUse = false;
}

// The question put after a burst of errors, built in a text kept from one
// burst to the next (a long run of errors asks it after every fourth line)
// and built again each time, so that it always holds the current texts. A
// question asked while it is in use (by a dialog service that logs errors)
// builds its own.
std::string& StallingText() {
  static auto* text = new std::string;
  return *text;
}
bool StallingTextInUse = false;

void SetStallingText(std::string& text) {
  // The line end goes in by its length, known when compiled, not measured again for every question.
  text.assign(strStallingErrorPart1).append(std::string_view(CRLF)).append(strStallingErrorPart2);
}

platform::DialogResult AskStalling() {
  constexpr unsigned buttons = platform::dbYes | platform::dbNo | platform::dbCancel;
  if (StallingTextInUse) {
    std::string text;
    SetStallingText(text);
    return LocalMessageDlg(text, platform::DialogKind::Confirmation, buttons);
  }
  StallingTextInUse = true;
  std::string& text = StallingText();
  SetStallingText(text);
  const platform::DialogResult answer = LocalMessageDlg(text, platform::DialogKind::Confirmation, buttons);
  StallingTextInUse = false;
  return answer;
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

// The most a line can take: the time of day, its two blanks, the source
// column, the values with a blank each and the line end.
template <typename Value>
size_t LineBound(std::string_view prefix, std::span<const Value> values) {
  size_t length = sizeof(TimeOfDayText::Text) + 2 + PaddedSourceWidth + prefix.size() + 2;
  for (const Value& value : values) length += TextOf(value).size() + 1;
  return length;
}

// A level's tag (or any other prefix) at out: a tag is copied as a block of
// its known size, without a call.
char* PutPrefix(char* out, std::string_view prefix) {
  if (prefix.size() != LevelPrefixLength) return Put(out, prefix);
  std::memcpy(out, prefix.data(), LevelPrefixLength);
  return out + LevelPrefixLength;
}

// Writes a line at out, which has room for LineBound characters, and gives
// its length: the time of day, two blanks, the prefix and the values joined
// by blanks, the first one padded to the source column (or cut at its end)
// when asked, and CR LF when asked.
template <typename Value>
size_t WriteLineText(char* out, const TimeOfDayText& time, std::string_view prefix, std::span<const Value> values,
                     bool padSource, bool lineEnd) {
  char* const start = out;
  // The whole time text is copied, as a block of a known size (the bound
  // leaves room for it), and the line goes on after its characters.
  std::memcpy(out, time.Text, sizeof time.Text);
  out += time.Length;
  *out++ = ' ';
  *out++ = ' ';
  if (!values.empty()) {
    const std::string_view first = TextOf(values[0]);
    if (padSource) {
      // The column is as wide whatever it holds: it is blanked as a block of
      // its known size (the bound leaves room for it), and as much of the
      // prefix and the first value as fits is copied over its start. Each is
      // cut in place: a cut from the start needs none of substr's checks.
      constexpr size_t column = PaddedSourceWidth;
      std::memset(out, ' ', column);
      const size_t fromPrefix = std::min(prefix.size(), column);
      char* const afterPrefix = Put(out, std::string_view(prefix.data(), fromPrefix));
      Put(afterPrefix, std::string_view(first.data(), std::min(first.size(), column - fromPrefix)));
      out += column;
    } else {
      out = PutPrefix(out, prefix);
      out = Put(out, first);
    }
    for (size_t i = 1; i < values.size(); ++i) {
      *out++ = ' ';
      out = Put(out, TextOf(values[i]));
    }
  }
  if (lineEnd) {
    *out++ = '\r';
    *out++ = '\n';
  }
  return static_cast<size_t>(out - start);
}

// The characters a line due at once is written in, with its line end: kept
// from line to line, so that a line costs no allocation of its own. Only
// grown (to the longest line yet), never cleared: a line is written over its
// start and sent by its length. In use while a line is built and written; a
// line logged meanwhile (by a hook of the system layer) takes the buffered
// way. Never destroyed, like the files.
std::string& DirectLine() {
  static auto* line = new std::string;
  return *line;
}
bool DirectLineInUse = false;
constexpr size_t DirectLineStartSize = 512;

// A line that waits in its channel's buffer (or goes out after the lines
// waiting before it): built in a text of its own. Kept out of line, as the
// usual line, due at once, needs none of it.
template <typename Value>
[[gnu::noinline]] void AddBufferedLine(std::string_view prefix, std::span<const Value> values, int channel,
                                       bool due, bool padSource, size_t bound) {
  std::string line(bound, ' ');
  line.resize(WriteLineText(line.data(), TimeOfDay(), prefix, values, padSource, false));
  LogBuffers[channel].push_back(std::move(line));
  ++LogLinesAdded;
  if (due) FlushLogChannel(channel);
}

// AddLogLine with a prefix put before the first value's text, as if it were
// part of it (the level tag of WriteLog): the values are not copied for it.
template <typename Value>
void AddPrefixedLine(std::string_view prefix, std::span<const Value> values, int level, int channel,
                     bool forceFlush, bool padSource) {
  channel = ValidChannel(channel);
  level = ValidLevel(level);
  const auto& buffer = LogBuffers[channel];
  // A negative or zero batch size (a bad setting) simply writes every line.
  const bool due = level > LogReporting || forceFlush || static_cast<int64_t>(buffer.size()) + 1 >= LogBatch;
  const size_t bound = LineBound(prefix, values);
  if (due && buffer.empty() && !LogFileNames[channel].empty() && !DirectLineInUse) {
    // The usual case: nothing waits before this line and it goes out at
    // once, as the one line of its batch.
    DirectLineInUse = true;
    std::string& line = DirectLine();
    if (line.size() < bound) line.resize(std::max(bound, DirectLineStartSize));
    const size_t length = WriteLineText(line.data(), TimeOfDay(), prefix, values, padSource, true);
    ++LogLinesAdded;
    const bool written = ChannelFiles()[channel].Append(LogFileNames[channel], std::string_view(line.data(), length));
    DirectLineInUse = false;
    if (!written) ReportAccessFailure();
    return;
  }
  AddBufferedLine(prefix, values, channel, due, padSource, bound);
}

}  // namespace

void AddLogLine(std::span<const LogValue> values, int level, int channel, bool forceFlush, bool padSource) {
  AddPrefixedLine(std::string_view(), values, level, channel, forceFlush, padSource);
}

namespace {

// After a critical line: outside full-debug mode the player is told and the
// program asked to end; in it, from the second error of a burst on, the
// player is asked whether to end. Kept out of line, so that the usual line
// needs no frame for its texts.
[[gnu::noinline]] void HandleCriticalLine(int channel) {
  const std::string& file = LogFileNames[channel];
  if (TerminateOnCritical) {
    platform::Dialogs().ShowMessage(strCriticalErrorPart1 + CRLF + CRLF + strCriticalErrorPart2 + CRLF + file + CRLF +
                                    strCriticalErrorPart3);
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

// WriteLog of values of either kind: the level tag leads the first, an error
// shows its box, a critical line asks to end the program, a burst of errors
// asks whether to go on.
template <typename Value>
void WriteValues(std::span<const Value> values, int level, int channel, bool forceFlush, bool padSource) {
  channel = ValidChannel(channel);
  level = ValidLevel(level);
  if (values.empty()) return;
  if (ErrorBoxLevel == 1 && level >= LogError) ShowErrorBox(values);

  // The level's tag and two blanks lead the first value.
  AddPrefixedLine(LevelPrefixes[level], values, level, channel, forceFlush, padSource);

  if (level >= LogError) ++ErrorBurstCount;
  if (level == LogCritical) HandleCriticalLine(channel);

  // The line that opens a new burst window does not count itself.
  const uint32_t now = platform::TickCount();
  if (static_cast<uint32_t>(now - ErrorBurstStart) > ErrorBurstWindowMs) {
    ErrorBurstStart = now;
    ErrorBurstCount = 0;
  }
  if (ErrorBurstCount > 3) {
    const auto answer = AskStalling();
    if (answer == platform::DialogResult::Yes)
      platform::Termination().RequestTermination(ExitOnCritical);
    else
      ErrorBurstCount = 0;
  }
}

}  // namespace

void WriteLog(std::span<const LogValue> values, int level, int channel, bool forceFlush, bool padSource) {
  WriteValues(values, level, channel, forceFlush, padSource);
}

void WriteLogText(std::string_view line, int level, int channel, bool forceFlush) {
  const JoinedLine joined{line};
  WriteValues(std::span<const JoinedLine>(&joined, 1), level, channel, forceFlush, false);
}

void WriteLogTexts(std::span<const std::string_view> values, int level, int channel, bool forceFlush, bool padSource) {
  WriteValues(values, level, channel, forceFlush, padSource);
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
