// Fuzz target of the region block readers: arbitrary lines as a {Region}, a {StrucList} or a {GlobalRegionData} block, and a stable second round trip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/dialogs.h"
#include "platform/termination.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;

constexpr int32_t RegionCount = 4;

using fuzzing::Shown;

std::string Join(const Lines& lines) { return fuzzing::ShownLines(lines); }

// What our writer made from a read block must read back to the same lines.
void Check(std::string_view what, const Lines& input, const Lines& first, const Lines& second) {
  if (first == second) return;
  std::fprintf(stderr, "%.*s: second round trip differs\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n",
               static_cast<int>(what.size()), what.data(), Join(input).c_str(), Join(first).c_str(),
               Join(second).c_str());
  std::abort();
}

// A small map (land 0..2, sea 3, region 2 closed for ever) and the structure
// definitions of every kind, so that the readers meet known and unknown UIDs.
void BuildTables() {
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-folder"));
  for (int32_t uid = 0; uid <= 1; ++uid) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Kind = uid;
    TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  }
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid < RegionCount; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    def->Kind = uid == 2 ? 1 : 0;
    def->TerrainType = uid == 3 ? 1 : 0;
    def->PolyWidth = 80;
    def->PolyHeight = 60;
    RegionDefs->Add(std::move(def));
  }
  StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-folder"));
  for (int32_t kind = 0; kind <= 5; ++kind) {
    TStrucDefStruc rec;
    rec.UID = kind;
    rec.Kind = kind;
    rec.Name = "Structure " + std::to_string(kind);
    rec.IsExclusive = kind >= 4 ? 0 : 1;
    rec.CanDuplicate = kind >= 4 ? 1 : 0;
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  }
}

TRegionCmns* Commons = nullptr;

void RoundTripRegion(const Lines& input) {
  Lines first, second;
  {
    const std::unique_ptr<TRegion> region = TRegion::Create(input, nullptr);
    if (!region) return;
    region->Serialize(first);
  }
  const std::unique_ptr<TRegion> region = TRegion::Create(first, nullptr);
  if (!region) {
    std::fprintf(stderr, "TRegion: its own block is refused\n  input: [%s]\n", Join(input).c_str());
    std::abort();
  }
  region->Serialize(second);
  Check("TRegion", input, first, second);
}

void RoundTripStructures(const Lines& input) {
  Lines first, second;
  {
    TStructures list(1);
    if (!list.UnSerialize(input)) return;
    list.Serialize(first);
  }
  TStructures list(1);
  list.UnSerialize(first);
  list.Serialize(second);
  Check("TStructures", input, first, second);
}

void RoundTripCommon(const Lines& input) {
  Lines first, second;
  const int32_t uid = Commons->GetUIDFromSerializedRegion(input);
  if (uid < 0) return;
  {
    TRegionCmn common(uid, Commons);
    if (!common.UnSerialize(input)) return;
    common.Serialize(first);
  }
  TRegionCmn common(uid, Commons);
  common.UnSerialize(first);
  common.Serialize(second);
  Check("TRegionCmn", input, first, second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static platform::HeadlessDialogs silent(false);
  platform::SetDialogService(&silent);
  static fuzzing::KeptTermination kept;
  platform::SetTerminationService(&kept);
  BuildTables();
  static TRegionCmns commons(nullptr, nullptr);
  Commons = &commons;
  static map_links::TMapLinkOverrides links;
  links.GameRegionCommons = [] { return Commons; };
  map_links::SetMapLinkOverrides(&links);
  return 0;
}

// The first byte chooses the block; the rest is its lines between its tags,
// so that most inputs get past the frame check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  ResetLogger();
  platform::Termination().AtSafePoint();
  static const char* const tags[] = {"Region", "StrucList", "GlobalRegionData"};
  const std::string tag = tags[data[0] % 3];
  Lines lines = SplitTextLines(input);
  // Inputs holding their own frame are read as they are.
  if (lines.empty() || Trim(lines.front()) != "{" + tag + "}") {
    lines.insert(lines.begin(), "{" + tag + "}");
    lines.push_back("{/" + tag + "}");
  }
  switch (data[0] % 3) {
    case 0: RoundTripRegion(lines); break;
    case 1: RoundTripStructures(lines); break;
    default: RoundTripCommon(lines); break;
  }
  ResetLogger();
  return 0;
}
