// Fuzz target of the model and unit-definition cache readers: arbitrary lines, and a stable second round trip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/strings.h"
#include "forces/models.h"
#include "forces/unit_defs.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;

// The lines shown one after another, each ended by a written "\n".
std::string Join(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += fuzzing::Shown(line) + "\\n";
  return text;
}

// Whatever the input (without aliases), the lines our writer made from it must read back to
// the same lines: write(read(write(read(x)))) == write(read(x)).
void Check(std::string_view what, std::string_view input, const Lines& first, const Lines& second) {
  if (first == second) return;
  std::fprintf(stderr, "%.*s: second round trip differs\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n",
               static_cast<int>(what.size()), what.data(), fuzzing::Shown(input).c_str(),
               Join(first).c_str(), Join(second).c_str());
  std::abort();
}

template <typename Table>
void RoundTrip(std::string_view what, std::string_view input, const Lines& lines) {
  Lines first, second;
  {
    Table table;
    table.Unserialize(lines);
    table.Serialize(first);
  }
  {
    Table table;
    table.Unserialize(first);
    table.Serialize(second);
  }
  // Reading resolves the "$" aliases of the texts, and a text that still
  // holds a "$" afterwards resolves once more on the next read: only inputs
  // without one are bound to a stable second trip.
  if (input.find('$') == std::string_view::npos) Check(what, input, first, second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  // The ability entries of a model line (UIDs 0 to 2) find their definitions.
  static const fuzzing::ScratchFolder folder("force-caches");
  fuzzing::LoadSmallAbilityTable(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the table (even: the models, odd: the unit
  // definitions); the rest is the cache text.
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::StartInput();
  const Lines lines = SplitTextLines(input);
  if ((data[0] & 1) == 0)
    RoundTrip<TModels>("TModels", input, lines);
  else
    RoundTrip<TListUnitDefs>("TListUnitDefs", input, lines);
  ResetLogger();
  return 0;
}
