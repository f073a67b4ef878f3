// Fuzz target of the ruler list text: arbitrary text read into a faction's ruler list, then written and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diplomacy/ruler_list.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Shown;

void Fail(const char* what, std::string_view input, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "%s\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n", what, Shown(input).c_str(),
               Shown(first).c_str(), Shown(second).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  rulDiplomacyMode = 2;
  return 0;
}

// Whatever the input, the items the reader kept must be written so that they
// read back whole, item for item, and write the same text again; an index
// outside the list gives nothing, and every rating stays within its bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::StartInput();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TRulerList list(nullptr);
  list.UnSerialize(input);
  fuzzing::Check(list.Get(list.Count()) == nullptr);
  fuzzing::Check(list.Get(-1) == nullptr);
  for (const int32_t rating : {list.SumImperialism(), list.SumDiplomacy(), list.SumAdministration()})
    fuzzing::Check(rating >= rulerMinValue && rating <= rulerMaxValue);

  const std::string first = list.Serialize();
  TRulerList copy(nullptr);
  if (!copy.UnSerialize(first)) Fail("the written list does not read back", input, first, "");
  if (copy.Count() != list.Count()) Fail("the written list reads back another number of items", input, first, "");
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TRulerItem& a = *list.Get(i);
    const TRulerItem& b = *copy.Get(i);
    if (a.UID != b.UID || a.Kind != b.Kind || a.Name != b.Name || a.Imperialism != b.Imperialism ||
        a.Diplomacy != b.Diplomacy || a.Administration != b.Administration || a.Position != b.Position)
      Fail("an item reads back changed", input, first, copy.Serialize());
  }
  const std::string second = copy.Serialize();
  if (second != first) Fail("second round trip differs", input, first, second);
  return 0;
}
