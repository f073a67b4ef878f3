// AI agent definitions: reading the agent files and checking each template.
#include "definitions/ai_agents.h"

#include <memory>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"

namespace tolk {

namespace {

constexpr const char* AiAgentsLoaderName = "TAIAgentDefs.LoadFromFile";
constexpr int32_t AiAgentsNoInteger = -2147483647 - 1;

const DefinitionTableSpec AgentSpec = [] {
  DefinitionTableSpec spec;
  spec.LoaderName = AiAgentsLoaderName;
  spec.Extension = "aia";
  spec.BadUid = BadUidStyle::Keep;
  spec.LoadedPhrase = "AIAgentDefs loaded, from ";
  spec.FilesPhrase = " aia files.";
  spec.Numbering = NumberingCheck::Standard;
  spec.NumberingMessage =
      "Definitions structure has some discrepancies, make sure that 1 - the UID are numbered in sequence, 2 - "
      "Start from zero";
  return spec;
}();

// An integer key: absent or empty, it is the fallback. A written text that is
// not a number is a typo the author must hear of; it also takes the fallback,
// which is what the agent does without the key (none of these keys is a cost).
int32_t AiAgentsReadInt(const std::string& file, const char* key, int32_t fallback) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  if (Trim(text).empty()) return fallback;
  int32_t parsed = 0;
  if (StrToIntChecked(text, parsed, AiAgentsNoInteger)) return parsed;
  WriteLog({AiAgentsLoaderName, "AIAgentDef value is not a numeric in file", file, key, text}, LogError);
  return fallback;
}

void ReadAgent(TAIAgentDef& def, const std::string& file) {
  def.Name = TFileParser::ReadValue(file, "Name", "", false);
  def.Kind = AiAgentsReadInt(file, "Kind", -1);
  def.ObjectiveRule = AiAgentsReadInt(file, "ObjectiveRule", -1);
  def.DormantOnAllDone = StrToFlag(TFileParser::ReadValue(file, "DormantOnAllDone", "0", false));
  def.RemObjOnAchieve = StrToFlag(TFileParser::ReadValue(file, "RemObjOnAchieve", "1", false));
  def.SkipHealth = AiAgentsReadInt(file, "SkipHealth", 0);
  def.SkipCohesion = AiAgentsReadInt(file, "SkipCohesion", 0);
  def.Priority = AiAgentsReadInt(file, "Priority", 300);
  def.LowHits = AiAgentsReadInt(file, "LowHits", 0);
  def.HighHits = AiAgentsReadInt(file, "HighHits", 99999);
  def.Attributes = TFileParser::ReadValue(file, "Attributes", "", false);
  if (def.Attributes == "NULL") def.Attributes.clear();
  def.PostRead();
}

}  // namespace

TAIAgentDef::TAIAgentDef() { Kind = -1; }

void TAIAgentDef::PostRead() {
  // The first template is the computer opponent's fallback and is taken as it is.
  if (UID == 0) return;
  if (Kind == 0)
    HostKind = 0;
  else
    WriteLog({"TAIAgentDef.PostRead", UID, Name, " Kind not handled"}, LogError);
  if (ObjectiveRule < 1 || ObjectiveRule > 3)
    WriteLog({"TAIAgentDef.PostRead", UID, Name, "Objective Rule not handled"}, LogError);
}

TAIAgentDefs::TAIAgentDefs() {
  LoadFromFile(AIAgentsFolder);
  Caption = "TAIAgentDefs Definitions";
}

void TAIAgentDefs::LoadFromFile(const std::string& folder) {
  LoadDefinitionFolder(
      *this, folder, AgentSpec, [] { return std::make_unique<TAIAgentDef>(); },
      [](TUIDObject& record, const std::string& file) { ReadAgent(static_cast<TAIAgentDef&>(record), file); });
}

TAIAgentDef* TAIAgentDefs::Get(int32_t index) const {
  return GetDefinitionAs<TAIAgentDef>(*this, index, "TAIAgentDefs.Get",
                                      "AIAgentDef Index out of range (Index/MaxIndex):");
}

}  // namespace tolk
