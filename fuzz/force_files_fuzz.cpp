// Fuzz target of the model and unit-definition files: arbitrary bytes as the files of a folder, read with and without the cache.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/file_parser.h"
#include "core/log.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;
using Lines = std::vector<std::string>;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("forces");
  return folder;
}

// Three models for the unit definitions to be made of: a line regiment, a
// leader and a ship.
void LoadBaseModels(const fuzzing::ScratchFolder& scratch) {
  scratch.Empty("BaseModels");
  scratch.Write("BaseModels/0.mdl", "UID = 0\r\nName = Unknown\r\nFamily = 23\r\nHits = 0\r\n");
  scratch.Write("BaseModels/1.mdl",
                "UID = 1\r\nName = Line\r\nFamily = 23\r\nHits = 10\r\nMoney = 60\r\nAbility0 = 1\r\n"
                "ImageID = Inf_Line.png\r\nPortrait = Port_Line\r\nOffFire = 3\r\n");
  scratch.Write("BaseModels/2.mdl",
                "UID = 2\r\nName = Frigate\r\nFamily = 80\r\nHits = 4\r\nLeaderRank = 0\r\nTemplateUID = 1\r\n");
  Models = std::make_unique<TModels>(scratch.Game("BaseModels"));
  Check(Models->Count() == 3);
}

void Report(std::string_view what, const Lines& first, const Lines& second) {
  std::fprintf(stderr, "%.*s: the table read back from its cache differs\n", static_cast<int>(what.size()),
               what.data());
  for (const std::string& line : first) std::fprintf(stderr, "  files: [%s]\n", fuzzing::Shown(line).c_str());
  for (const std::string& line : second) std::fprintf(stderr, "  cache: [%s]\n", fuzzing::Shown(line).c_str());
  std::abort();
}

// A table read from its files writes its cache; read back from that cache,
// it is the same table. Texts that hold a "$" are resolved as aliases on
// each read, so only inputs without one are bound to it.
template <typename Table>
void CheckCacheReadsBack(std::string_view what, const std::string& folder, Table& fromFiles, bool bound) {
  Table fromCache(folder);
  Lines first, second;
  fromFiles.Serialize(first);
  fromCache.Serialize(second);
  if (bound && first != second) Report(what, first, second);
}

void WalkModels(TModels& models) {
  models.CheckDatas();
  for (int32_t uid = -1; uid <= models.Count(); ++uid) {
    TModel* model = models.Get(uid);
    if (!model) continue;
    Check(model->UID == uid);
    models.GetLastTechModel(model);
    model->GetPowerValue();
    model->GetLeaderValue();
    model->GetTerrainCost(0, 0);
    Check(model->Hits <= ModelMaxHits && model->Weight >= -999);
  }
}

void WalkUnitDefs(const TListUnitDefs& defs) {
  for (int32_t uid = -1; uid <= defs.Count(); ++uid) {
    const TUnitDef* def = defs.Get(uid);
    if (!def) continue;
    Check(def->UID == uid);
    TAssetsRec cost;
    def->GetCost(10, cost);
    def->GetPowerValue();
    def->GetElementCount();
    def->GetFamilyTotal();
    def->IsSupportOnly();
    def->GetStackBitmap();
    def->GetGameActorClass();
    defs.FindSingleModelDef(1);
  }
  defs.CountFittingUnits(TDoubleList(), 0, 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Empty("Models/sub");
  scratch.Empty("Units/sub");
  fuzzing::LoadSmallAbilityTable(scratch);
  sysCachedModels = false;
  LoadBaseModels(scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte: its lowest bit chooses the unit definitions (else the
  // models), the next one the cache. The rest is a first file, and after a
  // NUL byte a second one, in a subfolder.
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto [first, second] = fuzzing::CutAt(bytes, std::string_view("\0", 1));
  const bool units = (mode & 1) != 0;
  const bool cached = (mode & 2) != 0;
  const bool bound = bytes.find('$') == std::string_view::npos;

  fuzzing::StartInput();
  TFileParser::Reset();
  const fuzzing::ScratchFolder& scratch = Folder();
  const std::string folder = units ? "Units" : "Models";
  const std::string extension = units ? ".uni" : ".mdl";
  scratch.Write(folder + "/a" + extension, first);
  if (second.empty())
    scratch.Remove(folder + "/sub/b" + extension);
  else
    scratch.Write(folder + "/sub/b" + extension, second);
  scratch.Remove(folder + (units ? "/Units.Cached" : "/Models.Cached"));
  sysCachedModels = cached;

  if (units) {
    TListUnitDefs defs(scratch.Game(folder));
    WalkUnitDefs(defs);
    if (cached) CheckCacheReadsBack("TListUnitDefs", scratch.Game(folder), defs, bound);
  } else {
    TModels models(scratch.Game(folder));
    WalkModels(models);
    if (cached) CheckCacheReadsBack("TModels", scratch.Game(folder), models, bound);
  }

  sysCachedModels = false;
  TFileParser::Reset();
  ResetLogger();
  return 0;
}
