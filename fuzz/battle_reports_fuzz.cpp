// Fuzz target of the battle summary reader (with its battle log) and of the faction history reader: arbitrary texts read, written, and a stable second round trip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/log.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction_history.h"
#include "forces/models.h"

#include "fuzz_support.h"
#include "fuzz_world.h"

namespace {

using namespace tolk;

void ClearLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

bool Logged() {
  for (const auto& buffer : LogBuffers)
    if (!buffer.empty()) return true;
  return false;
}

[[noreturn]] void Fail(const char* what, std::string_view input, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "%s\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n", what, fuzzing::Shown(input).c_str(),
               fuzzing::Shown(first).c_str(), fuzzing::Shown(second).c_str());
  std::abort();
}

// Whatever a text held, what the summary makes of it is a whole text: it
// reads back as whole, without a line logged, and writes the same again.
void SummaryRoundTrip(std::string_view input) {
  TBattleSummary summary;
  summary.UnSerialize(input);
  std::string first;
  summary.Serialize(first);
  ClearLog();
  TBattleSummary again;
  const bool whole = again.UnSerialize(first);
  std::string second;
  again.Serialize(second);
  if (!whole || Logged()) Fail("a written summary does not read back whole and clean", input, first, second);
  if (first != second) Fail("the summary's second round trip differs", input, first, second);
}

void HistoryRoundTrip(std::string_view input) {
  TFactionHistory history(nullptr);
  history.UnSerialize(input);
  const std::string first = history.Serialize();
  ClearLog();
  TFactionHistory again(nullptr);
  again.UnSerialize(first);
  const std::string second = again.Serialize();
  if (Logged()) Fail("a written history logs when read back", input, first, second);
  if (first != second) Fail("the history's second round trip differs", input, first, second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  fuzzing::BuildForceTables();
  return 0;
}

// The first byte chooses the reader: even the battle summary, odd the history.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::StartInput();
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0)
    SummaryRoundTrip(input);
  else
    HistoryRoundTrip(input);
  return 0;
}
