// Filling an engine with a script: a whole script file, or one event taken out of an event file with its placeholder
// tags replaced and its faction lines repeated for each native tag, then run for the selected faction.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "platform/files.h"
#include "script/script_engine.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace script_loading {

constexpr const char* EventFileExtension = "sct";
constexpr size_t StartEventPieces = 7;
constexpr int32_t TriggerStepChecks = 10;
constexpr int32_t TriggerStepRun = 20;

bool ScriptFileExists(const std::string& path) {
  return !path.empty() && platform::FileExists(platform::NativePath(path));
}

bool ReadScriptFile(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::NativePath(path), bytes)) return false;
  lines = SplitTextLines(bytes);
  return true;
}

// The pieces of a value cut at every ";" and "|", empty pieces dropped.
std::vector<std::string> StartEventFields(std::string_view value) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] != ';' && value[i] != '|') continue;
    if (i > start) pieces.emplace_back(value.substr(start, i - start));
    start = i + 1;
  }
  return pieces;
}

// True for a line whose text before its first "=" is StartEvent; value gets
// the trimmed text after it.
bool IsStartEventLine(const std::string& line, std::string& value) {
  const size_t equal = line.find('=');
  if (equal == std::string::npos) return false;
  if (!SameText(Trim(std::string_view(line).substr(0, equal)), "StartEvent")) return false;
  value = Trim(std::string_view(line).substr(equal + 1));
  return true;
}

// An event file named in data or a save names a file of the Events folder or
// of one of its subfolders: every component must be one safe name, or the
// name could reach any file of the disk ("..\..\", a drive, a leading "\").
bool IsEventsRelativeName(std::string_view name) {
  if (name.empty()) return false;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
    if (!IsSafeFileName(name.substr(start, i - start))) return false;
    start = i + 1;
  }
  return true;
}

// The event file of the name: the Events folder's file of its base name, else
// the name itself below the Events folder; empty when neither exists.
std::string FindEventFile(const std::string& eventFile) {
  // Without a mod's Events folder the names below would start at the root.
  if (EventsFolder.empty()) return {};
  const std::string baseName = SanitizeFileName(ExtractBaseName(eventFile));
  if (!baseName.empty()) {
    const std::string byBaseName = EventsFolder + "\\" + baseName + "." + EventFileExtension;
    if (ScriptFileExists(byBaseName)) return byBaseName;
  }
  if (!IsEventsRelativeName(eventFile)) return {};
  const std::string asGiven = EventsFolder + "\\" + eventFile + "." + EventFileExtension;
  return ScriptFileExists(asGiven) ? asGiven : std::string();
}

// The native tags of the text, runs of "|" counting as one.
std::vector<std::string> NativeTags(std::string_view text) {
  std::vector<std::string> tags;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '|') continue;
    if (i > start) tags.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  return tags;
}

// Every line naming the faction's marker "_<tag>_" is followed by a copy for
// each other native tag of the faction.
void RepeatLinesForNativeTags(std::vector<std::string>& scriptLines, const TFaction* faction) {
  if (!faction) return;
  const std::string factionTag = faction->GetFactionTag();
  const std::string marker = "_" + factionTag + "_";
  const std::vector<std::string> natives = NativeTags(faction->GetNativeTag());
  std::vector<std::string> lines;
  lines.reserve(scriptLines.size());
  for (const std::string& line : scriptLines) {
    lines.push_back(line);
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    // Each copy goes directly after the examined line, so the copies stand
    // in the reverse order of the native tags.
    for (auto tag = natives.rbegin(); tag != natives.rend(); ++tag) {
      if (*tag == factionTag) continue;
      std::string copy = line;
      copy.replace(at, marker.size(), "_" + *tag + "_");
      lines.push_back(std::move(copy));
    }
  }
  scriptLines = std::move(lines);
}

}  // namespace script_loading

bool TScriptEngine::LoadScript(const std::string& fileName) {
  using namespace script_loading;
  std::vector<std::string> lines;
  if (!ScriptFileExists(fileName) || !ReadScriptFile(fileName, lines)) return false;
  ScriptLines = std::move(lines);
  return true;
}

bool TScriptEngine::LoadEventFromFile(const std::string& eventName, const std::string& fileName) {
  using namespace script_loading;
  ScriptLines.clear();
  std::vector<std::string> lines;
  if (!ScriptFileExists(fileName) || !ReadScriptFile(fileName, lines)) return false;
  const std::string wanted = UpperCase(eventName);
  for (size_t index = 0; index < lines.size(); ++index) {
    std::string value;
    if (!IsStartEventLine(lines[index], value)) continue;
    const std::vector<std::string> pieces = StartEventFields(value);
    if (pieces.size() != StartEventPieces) {
      WriteLog({"TScriptEngine.LoadEventFromFile: Start event command with erroneous number of params, found:",
                static_cast<int32_t>(pieces.size()), "File:", fileName, "Line:", static_cast<int32_t>(index)},
               LogWarning);
      continue;
    }
    if (UpperCase(pieces[0]) != wanted) continue;
    bool closed = false;
    for (size_t copy = index; copy < lines.size(); ++copy) {
      ScriptLines.push_back(lines[copy]);
      // Only a line that is exactly the end word closes the block: one
      // written with a blank before it is part of the event.
      if (SameText(lines[copy], "EndEvent")) {
        closed = true;
        break;
      }
    }
    if (closed) return true;
    ScriptLines.clear();
    WriteLog({"TScriptEngine.LoadEventFromFile: \"StartEvent\" was found but no \"EndEvent\"", "File:", fileName,
              "Event:", eventName},
             LogWarning);
  }
  return false;
}

void TScriptEngine::ReplaceTag(const std::string& tag, const std::string& value) {
  if (tag.empty()) return;
  for (std::string& line : ScriptLines) {
    std::string replaced;
    size_t from = 0;
    for (size_t at = line.find(tag); at != std::string::npos; at = line.find(tag, from)) {
      replaced.append(line, from, at - from);
      // The inserted value is never searched again, so a value that holds
      // the tag ends the pass.
      replaced += value;
      from = at + tag.size();
    }
    if (from == 0) continue;
    replaced.append(line, from, std::string::npos);
    line = std::move(replaced);
  }
}

void TScriptEngine::TriggerEvent(const std::string& eventFile, const std::string& eventName,
                                 const std::string& reportBase, const std::vector<std::string>& values,
                                 const std::vector<std::string>& tags) {
  using namespace script_loading;
  int32_t debugStep = TriggerStepChecks;
  try {
    // A script fault never ends the program: the mismatch is an error line.
    if (tags.size() != values.size())
      WriteLog({"TScriptEngine.TriggerEvent", "The TagList has a different length than the replace list!", eventFile},
               LogError);
    debugStep = TriggerStepRun;
    if (eventFile.empty() || eventName.empty()) return;
    const std::string file = FindEventFile(eventFile);
    if (file.empty()) {
      WriteLog({"TScriptEngine.TriggerEvent", "Cannot find event file:", eventFile});
      return;
    }
    if (!LoadEventFromFile(Trim(eventName), file)) {
      WriteLog({"TScriptEngine.TriggerEvent", "This event not found while triggering a specific script", file,
                eventName});
      return;
    }
    for (size_t i = 0; i < tags.size(); ++i) {
      if (i >= values.size()) throw std::out_of_range("no replacement for the tag " + tags[i]);
      ReplaceTag(tags[i], values[i]);
    }
    RepeatLinesForNativeTags(ScriptLines, SelFaction);
    Parse(reportBase + ".txt");
  } catch (const std::exception& e) {
    WriteLog({"TScriptEngine.TriggerEvent", "Exception caught:", e.what(), "DebugStep:", debugStep}, LogError);
  }
}

}  // namespace tolk
