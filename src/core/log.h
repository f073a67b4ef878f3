// The logger: six channels of timed, levelled lines, and the microsecond profiler.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tolk {

// One value of a log line: a text, an integer or a real, kept as its text.
class LogValue {
 public:
  LogValue(const char* text) : text_(text ? text : "") {}
  LogValue(std::string_view text) : text_(text) {}
  LogValue(const std::string& text) : text_(text) {}
  LogValue(std::string&& text) : text_(std::move(text)) {}
  LogValue(bool value) : text_(value ? "True" : "False") {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                             !std::is_same_v<T, char>, int> = 0>
  LogValue(T value) : text_(std::to_string(value)) {}
  LogValue(double value);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A real as text: up to 15 significant digits, '.' as decimal separator, no
// trailing zeros, an exponent written as "E20" or "E-5".
std::string FloatToText(double value);

enum LogLevel : int { LogReporting = 0, LogWarning = 1, LogError = 2, LogCritical = 3 };
enum LogChannel : int { ChannelMain = 0, ChannelHost = 1, ChannelBattle = 2, ChannelAI = 3 };
constexpr int LogChannelCount = 6;
constexpr int PaddedSourceWidth = 50;

// The logging entry point. The first value names the reporting method or
// topic; the line starts with the time and the level's 11-character tag.
// Levels outside 0..3 count as 0, channels outside 0..5 as 0.
void WriteLog(std::span<const LogValue> values, int level = LogReporting, int channel = ChannelMain,
              bool forceFlush = false, bool padSource = true);
inline void WriteLog(std::initializer_list<LogValue> values, int level = LogReporting,
                     int channel = ChannelMain, bool forceFlush = false, bool padSource = true) {
  WriteLog(std::span<const LogValue>(values.begin(), values.size()), level, channel, forceFlush, padSource);
}
// WriteLog of a line whose values the caller has already joined, a blank
// between two, into one text: the same line as those values give unpadded
// (padSource false), without the text being copied into a LogValue first.
void WriteLogText(std::string_view line, int level, int channel, bool forceFlush);
// WriteLog of values its caller holds as texts already (a fixed text, a
// number it wrote itself): the same line, box and checks as LogValues of the
// same texts give, without each text being copied into a LogValue first.
void WriteLogTexts(std::span<const std::string_view> values, int level = LogReporting, int channel = ChannelMain,
                   bool forceFlush = false, bool padSource = true);
// Builds a line without a level tag, appends it to the channel's buffer and
// writes the channel when due. Counts no error and shows nothing.
void AddLogLine(std::span<const LogValue> values, int level = LogReporting, int channel = ChannelMain,
                bool forceFlush = false, bool padSource = true);
inline void AddLogLine(std::initializer_list<LogValue> values, int level = LogReporting,
                       int channel = ChannelMain, bool forceFlush = false, bool padSource = true) {
  AddLogLine(std::span<const LogValue>(values.begin(), values.size()), level, channel, forceFlush, padSource);
}
// Appends the channel's pending lines to its file (CR LF after each) and
// empties the buffer. Lines wait while the channel has no file name yet.
// The file stays open for the next lines; what is appended reaches the
// system at once, so a crash loses no line written.
void FlushLogChannel(int channel);
// Deletes the channel's file if it exists; -1 deletes all six, any other
// number outside 0..5 nothing.
void DeleteLogFiles(int channel);
// Names the six files "!Profiler" + channel + ".txt" in the Logs folder,
// deletes them, and writes out what was logged before the channels opened.
void OpenLogChannels();
// Gives a channel a new file. What the channel already wrote to its old file
// in this run is taken back into its pending lines (and the old file
// deleted), so that the new file holds the whole run.
void RenameLogChannel(int channel, const std::string& fileName);
// Adds "--- End of Log --- " to every channel with pending lines, writing
// them, and closes the channels' files.
void CloseLogChannels();
// Back to the state of a fresh process (for tests): no file names, no file
// open, empty buffers, the module values at their start values.
void ResetLogger();

extern std::array<std::string, LogChannelCount> LogFileNames;
extern std::array<std::vector<std::string>, LogChannelCount> LogBuffers;
extern int32_t LogBatch;
// Every line added to any channel since the start: a value worked out once and taken again later may be taken only
// when working it out wrote no line, or the line would be written once less.
extern uint64_t LogLinesAdded;
extern int32_t ErrorBoxLevel;
extern bool TerminateOnCritical;
extern int32_t ErrorBurstCount;
extern uint32_t ErrorBurstStart;

// The profiler: numbered stopwatches of microseconds.
constexpr int TimerSlotCount = 1000;
extern std::array<int64_t, TimerSlotCount> TimerStarts;
extern int64_t TimerFrequency;
extern int64_t TimerOverhead;
void InitProfiler();
// Slots outside 0..999 are ignored (StopTimer then measures nothing and gives 0).
void StartTimer(int slot);
// Microseconds since the slot's StartTimer; with log set, also a line
// "Name 1234.0 µs" on the main channel.
int64_t StopTimer(int slot, std::string_view name, bool log);

}  // namespace tolk
