// Fuzz target of the event-script parser: arbitrary bytes as a script, an include file and an events file; the report is always framed and no file outside the Events and Includes folders is ever read in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/strings.h"
#include "script/script_engine.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

constexpr std::string_view OutsideText = "OutsideTheFolders";

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("script-parser");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Empty("Events/Sub");
  scratch.Empty("Includes");
  scratch.Empty("Scripts");
  // Files a script must never pull in, beside and above the two folders.
  for (const char* name : {"outside.inc", "outside.sct", "Scripts/outside.inc", "Events/Sub/../../up.inc"})
    scratch.Write(name, std::string(OutsideText) + " = 1\r\n");
  EventsFolder = scratch.Game("Events");
  IncludesFolder = scratch.Game("Includes");
  ScriptReportBase = scratch.Game("Scripts\\ScriptReport");
  ScriptPreParseFile = scratch.Game("Scripts\\ScriptPreParse.txt");
  ScriptPostParseFile = scratch.Game("Scripts\\ScriptPostParse.txt");
  // Aliases that name each other, and one with a blank in its name.
  TFileParser::AddAlias("Loop", "$Pool");
  TFileParser::AddAlias("Pool", "$Loop");
  TFileParser::AddAlias("Two Words", "StartEvent");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::StartInput();
  // The input: the script, then an include file, then an events file.
  const auto [script, files] = fuzzing::CutAt(bytes, "\n@@\n");
  const auto [include, events] = fuzzing::CutAt(files, "\n@@\n");
  Folder().Write("Includes/a.inc", include);
  Folder().Write("Events/Sub/b.sct", events);
  TScriptEngine engine(nullptr);
  engine.ScriptLines = SplitTextLines(script);
  const int32_t errors = engine.Parse(ScriptReportBase);
  Check(errors >= 0);
  Check(!engine.Parsing);
  const std::vector<std::string>& report = engine.Report;
  Check(report.size() >= 6);
  Check(report[1] == "--------------START OF SCRIPT----------------");
  Check(report[report.size() - 4] == "------------------------------");
  Check(report[report.size() - 3] == "Error(s) found: " + std::to_string(errors));
  Check(report.back() == "--------------END OF SCRIPT----------------");
  // The text of the files outside the folders may only come from the input itself.
  if (bytes.find(OutsideText) == std::string_view::npos)
    for (const std::string& line : engine.ScriptLines) Check(line.find(OutsideText) == std::string::npos);
  return 0;
}
