// Fuzz target of the faction guide's "#Aifg#" text and its landing operations: arbitrary bytes read as a guide and
// as a landing text, with a stable second round trip and every landing region on the map.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ai/ai_faction_guide.h"
#include "ai/ai_landing_ops.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "map/region_defs.h"
#include "map/region_table.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Shown;

constexpr int32_t RegionCount = 40;

void ClearLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

bool AnythingLogged() {
  for (const auto& buffer : LogBuffers)
    if (!buffer.empty()) return true;
  return false;
}

// A list names only regions of the map.
void CheckOnMap(const TIntList& list) {
  for (const int32_t uid : list) fuzzing::Check(uid >= 0 && uid < RegionCount);
}

void CheckLanding(const TAILandingOps& ops) {
  CheckOnMap(ops.TargetRegions);
  CheckOnMap(ops.AltTargetRegions);
  CheckOnMap(ops.StoredRegions);
}

void Fail(const char* what, std::string_view input, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "%s\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n", what, Shown(input).c_str(),
               Shown(first).c_str(), Shown(second).c_str());
  std::abort();
}

// A guide without a faction: the reader and the writer never ask for it. Its one line on the log is dropped.
std::string ReadGuide(std::string_view text) {
  TAIFactionGuide guide(nullptr);
  ClearLog();
  guide.UnSerialize(text);
  CheckLanding(guide.LandingOps);
  return guide.Serialize();
}

std::string ReadLanding(std::string_view text) {
  TAILandingOps ops(nullptr);
  ClearLog();
  ops.UnSerialize(text);
  CheckLanding(ops);
  return ops.Serialize();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid < RegionCount; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    RegionDefs->Add(std::move(def));
  }
  return 0;
}

// Whatever the input, what the writer made of it must read back to the same text, and that text reads without a
// line on the log: write(read(write(read(x)))) == write(read(x)).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::StartInput();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string guide = ReadGuide(input);
  const std::string guideAgain = ReadGuide(guide);
  if (guideAgain != guide) Fail("guide: second round trip differs", input, guide, guideAgain);
  if (AnythingLogged()) Fail("guide: a written text logged when read back", input, guide, guideAgain);

  const std::string landing = ReadLanding(input);
  const std::string landingAgain = ReadLanding(landing);
  if (landingAgain != landing) Fail("landing: second round trip differs", input, landing, landingAgain);
  if (AnythingLogged()) Fail("landing: a written text logged when read back", input, landing, landingAgain);

  ResetLogger();
  return 0;
}
