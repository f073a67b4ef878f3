// Fuzz target of the research definitions (GameData\Research\*.res) and of a faction's research list text: arbitrary bytes as two res files and a list text; the table is numbered, and a list read back writes the same text again.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/log.h"
#include "definitions/merchandise.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("research");
  return folder;
}

void WalkDefinition(const TResearchDefs& table, const TResearchDef& def) {
  for (int32_t order = -1; order <= TResearchFacAttMod::AttributeCount; ++order)
    for (int32_t value = -2; value <= 4; ++value) def.ModByFacAttribute.GetMod(order, value);
  def.ModByFacAttribute.getModFatTrade(3);
  table.GetDependants(def.UID);
  def.GetPrerequisites();
  for (int32_t i = 0; i < def.FactionKindMustBe.Count(); ++i) Check(def.FactionKindMustBe.Get(i) != -1);
  Check(def.ModByEducation >= 0);
  Check(def.ModByStrucLevel.A().Count() == def.ModByStrucLevel.Count());
}

// The list read from the text, written and read again: the second reading
// must give back the same items, so that a save never changes them.
void CheckListText(std::string_view text) {
  TResearchList list(nullptr);
  list.UnSerialize(text);
  for (int32_t i = 0; i < list.Count(); ++i) {
    TResearchItem* item = list.Get(i);
    Check(item != nullptr && item->List == &list);
    Check(!(item->IsMastered() && item->Boost));
  }
  const std::string written = list.Serialize();
  TResearchList again(nullptr);
  Check(again.UnSerialize(written));
  Check(again.Count() == list.Count());
  Check(again.Serialize() == written);
  for (int32_t i = 0; i < list.Count(); ++i) {
    Check(again.Get(i)->Name == list.Get(i)->Name);
    TResearchItem* item = again.Get(i);
    item->AddProgress(item->Progress);
    Check(item->Progress >= 0 && item->Progress <= 100);
    item->AddProgressCapped(item->TurnKnown);
    Check(item->Progress >= 0 && item->Progress <= 100);
  }
  list.Get(list.Count());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  rulResearches = true;
  MoneyAssetUID = 0;
  CapitalAssetUID = 1;
  Folder().Empty("Research/Sub");
  return 0;
}

// The input is a res file, then after a NUL byte a second one in a
// subfolder, then after another NUL byte a research list text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view nul("\0", 1);
  const auto [first, rest] = fuzzing::CutAt(bytes, nul);
  const auto [second, listText] = fuzzing::CutAt(rest, nul);
  fuzzing::StartInput();
  TFileParser::Reset();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Write("Research/a.res", first);
  if (second.empty())
    scratch.Remove("Research/Sub/b.res");
  else
    scratch.Write("Research/Sub/b.res", second);
  {
    TResearchDefs table;
    const int32_t loaded = table.LoadFromFile(scratch.Game("Research"));
    Check(loaded >= 0 && loaded <= 2 && table.Count() == loaded);
    for (int32_t index = -1; index <= table.Count(); ++index) {
      const TResearchDef* def = table.Get(index);
      Check(def == nullptr || def->UID == index);
      if (def) WalkDefinition(table, *def);
    }
    table.GetByUID(-1);
    table.Last();
  }
  CheckListText(listText);
  CheckListText(first);
  TFileParser::Reset();
  ResetLogger();
  return 0;
}
