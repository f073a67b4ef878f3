// Fuzz target of the diplomacy definitions (GameData\Diplomacy\*.dpl): arbitrary bytes as two option files; the table is numbered, and every option's lists and attributes can be walked.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/log.h"
#include "diplomacy/diplomacy_defs.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("diplomacy");
  return folder;
}

void WalkOption(const TDiplomacyDef& def) {
  def.GetMainAttrib();
  def.HasAttrib("War");
  def.HasAnyAttrib("*War*|*Military*");
  def.GetAttribLevel("War");
  for (int32_t i = -1; i <= def.SubProposalCount() && i < 64; ++i) {
    const std::string word = def.GetSubProposal(i);
    def.GetSubProposalKey(i);
    if (i >= 0 && i < def.SubProposalCount()) Check(def.IndexOfSubProposal(word) <= i);
  }
  for (int32_t i = -1; i <= def.MustHaveCount() && i < 64; ++i) {
    def.GetMustHave(i);
    def.GetMustHaveLevel(i);
  }
  for (int32_t i = -1; i <= def.MustNotHaveCount() && i < 64; ++i) {
    def.GetMustNotHave(i);
    def.GetMustNotHaveLevel(i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  rulDiplomacyMode = 2;
  Folder().Empty("Diplomacy/Sub");
  return 0;
}

// The input is an option file, then after a NUL byte a second one in a
// subfolder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto [first, second] = fuzzing::CutAt(bytes, std::string_view("\0", 1));
  fuzzing::StartInput();
  TFileParser::Reset();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Write("Diplomacy/a.dpl", first);
  if (second.empty())
    scratch.Remove("Diplomacy/Sub/b.dpl");
  else
    scratch.Write("Diplomacy/Sub/b.dpl", second);
  {
    TDiplomacyDefList table;
    const int32_t loaded = table.LoadFromFile(scratch.Game("Diplomacy"));
    Check(loaded >= 0 && loaded <= 2);
    for (int32_t index = -1; index <= table.Count(); ++index) {
      const TDiplomacyDef* def = table.Get(index);
      Check(def == nullptr || def->UID == index);
      if (def) WalkOption(*def);
    }
    table.FindByAttrib("War");
  }
  TFileParser::Reset();
  ResetLogger();
  return 0;
}
