// Hosted turns of the demo game with its event script: the demo's events folder, includes and aliases, and the
// script's report and parse files in the test's own folder, all put back afterwards.
#pragma once
#include <cstdint>
#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "hosted_demo_fixture.h"
#include "platform/files.h"

namespace tolk::testing {

class HostedScriptTest : public HostedDemoGameTest {
 protected:
  HostedScriptTest()
      : savedEvents_(EventsFolder), savedIncludes_(IncludesFolder), savedReport_(ScriptReportBase),
        savedPre_(ScriptPreParseFile), savedPost_(ScriptPostParseFile) {
    EventsFolder = Mod + "Events";
    IncludesFolder = Mod + "Includes";
    ScriptReportBase = Temp.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = Temp.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = Temp.Root + "Scripts\\ScriptPostParse.txt";
    // The demo's aliases, as the program reads them at its start.
    TFileParser::MakeAliases(Mod + "Aliases", TFileParser::AliasMarker);
  }
  ~HostedScriptTest() override {
    EventsFolder = savedEvents_;
    IncludesFolder = savedIncludes_;
    ScriptReportBase = savedReport_;
    ScriptPreParseFile = savedPre_;
    ScriptPostParseFile = savedPost_;
    TFileParser::ClearAliases();
  }

  // The script's report of the turn.
  std::string Report(int32_t turn) const {
    std::string text;
    platform::ReadWholeFile(platform::NativePath(ScriptReportBase + std::to_string(turn) + ".txt"), text);
    return text;
  }

 private:
  std::string savedEvents_, savedIncludes_, savedReport_, savedPre_, savedPost_;
};

}  // namespace tolk::testing
