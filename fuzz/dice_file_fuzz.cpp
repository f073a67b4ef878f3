// Fuzz target of the pre-rolled dice file (GameData\PRDices.ini): arbitrary bytes as the file; the list keeps only the values of whole lines, and the draws stay in range.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/random.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("dice");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  Folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::StartInput();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Write("PRDices.ini", bytes);
  LoadPreRolledDice(scratch.Game("PRDices.ini"));
  // At most one value a line; a list read starts at its first value, and no
  // list leaves the index at -1.
  size_t lines = 1;
  for (const char c : bytes) lines += c == '\n' ? 1 : 0;
  Check(PreRolledDice.size() <= lines);
  Check(PreRolledDice.empty() ? PreRolledIndex == -1 : PreRolledIndex == 0);
  for (int32_t range : {1, 6, 100}) {
    for (size_t draw = 0; draw < PreRolledDice.size() + 1 && draw < 64; ++draw) {
      const int32_t value = Random(range);
      Check(value >= 0 && value < range);
    }
  }
  ClearPreRolledDice();
  return 0;
}
