// Fuzz target of the {SubUnit}, {Unit} and {Group} block readers: arbitrary lines, and a stable second round trip.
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
#include "core/uids.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "platform/dialogs.h"
#include "platform/termination.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;

using fuzzing::Shown;

std::string Join(const Lines& lines) { return fuzzing::ShownLines(lines); }

// A few models and definitions, so that the readers meet known and unknown ones.
void MakeTables() {
  Models = std::make_unique<TModels>();
  for (int32_t uid = 0; uid < 4; ++uid) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    model->Name = "Model " + std::to_string(uid);
    model->Family = uid == 2 ? 0 : 21;
    model->LeaderRank = uid == 2 ? 1 : 0;
    model->LandLeader = uid == 2;
    model->Hits = 5;
    Models->Add(std::move(model));
  }
  Models->Checked = true;
  UnitDefs = std::make_unique<TListUnitDefs>();
  for (int32_t uid = 0; uid < 3; ++uid) {
    auto def = std::make_unique<TUnitDef>();
    def->UID = uid;
    def->Name = "Definition " + std::to_string(uid);
    def->ModelTypes.Add(uid + 1, 2);
    if (uid == 2) def->Reserved1 = 1;
    UnitDefs->Add(std::move(def));
  }
}

// Reads the lines with one of the three readers and writes what it read.
bool ReadAndWrite(int kind, const Lines& lines, Lines& out) {
  switch (kind) {
    case 0: {
      auto subUnit = TSubUnit::Create(1, 1000001, lines);
      return subUnit && subUnit->Serialize(out);
    }
    case 1: {
      auto unit = TUnit::CreateFromBlock(lines);
      return unit && unit->Serialize(out);
    }
    default: {
      auto group = TGroup::Create(lines);
      return group && group->Serialize(out);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static platform::HeadlessDialogs silent(false);
  platform::SetDialogService(&silent);
  static fuzzing::KeptTermination kept;
  platform::SetTerminationService(&kept);
  MakeTables();
  return 0;
}

// The first byte picks the reader and whether the block's own tags are put
// around the lines (so that the fuzzer spends its time inside the blocks).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 3;
  const bool wrap = (data[0] & 4) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  ResetLogger();
  ResetUIDCounters();
  TForceIndex::Reset();
  platform::Termination().AtSafePoint();
  Lines lines = SplitTextLines(input);
  if (wrap) {
    static const char* const tags[] = {"SubUnit", "Unit", "Group"};
    lines.insert(lines.begin(), std::string("{") + tags[kind] + "}");
    lines.push_back(std::string("{/") + tags[kind] + "}");
  }
  Lines first, second;
  if (ReadAndWrite(kind, lines, first)) {
    // The copy read back holds the same UIDs: it starts from an empty index.
    TForceIndex::Reset();
    if (!ReadAndWrite(kind, first, second) || first != second) {
      std::fprintf(stderr, "block %d: second round trip differs\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n",
                   kind, Shown(input).c_str(), Join(first).c_str(), Join(second).c_str());
      std::abort();
    }
  }
  TForceIndex::Reset();
  ResetLogger();
  return 0;
}
