// Doodads: map decorations, their program-wide table of definitions and their placements in a region.
#include "definitions/doodads.h"

#include <algorithm>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "platform/files.h"

namespace tolk {

// Loads the decoration definitions from their files into one table sorted by UID, and binds each
// placement on the map to its definition. A placement looks its definition up once, when it is
// constructed, and keeps a plain pointer into the table. The table therefore has to be created
// before the placements, and must live as long as their definitions are used.
std::unique_ptr<TDoodadDefs> DoodadDefs;

namespace {

constexpr const char* DoodadsLoaderName = "TDoodadDefs.Create ";
constexpr const char* InvalidImage = "InvalidBitmap.bmp";
constexpr int32_t DoodadsNoInteger = -2147483648;

// An absent value reads -1. A value that is written but is not a number is a
// typo: it is logged and reads -1 as well, which the checks then report.
int32_t ReadIntOrNone(const std::string& file, const char* key) {
  // A missing key and a written -1 come back alike; only a text that is present but not a number
  // gets its own line here.
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  int32_t value = DoodadsNoInteger;
  if (StrToIntChecked(text, value, DoodadsNoInteger)) return value;
  if (!text.empty()) WriteLog({DoodadsLoaderName, "Not an integer value for key", key, text, "in file", file}, LogError);
  return -1;
}

// The count line is written however the loading ends.
class DoodadCountLine {
 public:
  DoodadCountLine(const TDoodadDefs& table, size_t files) : table_(table), files_(files) {}
  // The count is read when the constructor's scope ends, not when this object is made. If loading
  // throws, this local is destroyed before the table's members, so the count can still be read.
  ~DoodadCountLine() {
    WriteLog({DoodadsLoaderName, table_.Count(), " doodads definitions loaded, out of ", static_cast<int64_t>(files_),
              " files."});
  }

 private:
  const TDoodadDefs& table_;
  size_t files_;
};

}  // namespace

// ---- TDoodadDefs ----

TDoodadDefs::TDoodadDefs(const std::string& folder) {
  const std::vector<std::string> files = platform::ListFilesRecursive(folder, "*.dod");
  DoodadCountLine countLine(*this, files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    auto def = std::make_unique<TDoodadDef>();
    def->UID = ReadIntOrNone(file, "UID");
    def->Layer = ReadIntOrNone(file, "z");
    // The fallback name uses the file's place in the listing: the third file without a name
    // becomes Doodad2.
    def->Name = TFileParser::ReadValue(file, "Name", "Doodad" + std::to_string(i), false);
    def->ImageID = TFileParser::ReadValue(file, "ImageID", InvalidImage, false);
    // ImageID has to be read first, because it is the fallback for the alternative image.
    def->AltImageID = TFileParser::ReadValue(file, "AltImageID", def->ImageID, false);
    // A faulty definition is kept: the map still places it, and the line tells the author.
    if (def->UID == -1) WriteLog({DoodadsLoaderName, "Invalid UID for DoodadDef ", def->Name}, LogError);
    if (def->Layer == -1) WriteLog({DoodadsLoaderName, "no layer specified for DoodadDef ", def->Name}, LogError);
    if (def->ImageID == InvalidImage) WriteLog({DoodadsLoaderName, "Invalid image for DoodadDef ", def->Name}, LogError);
    items_.push_back(std::move(def));
  }
  // The stable sort keeps definitions with equal UIDs in the order of the file listing.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return CompareUID(*a, *b) < 0; });
}

// The index is a position in the sorted table, not a UID; Fetch takes the UID.
TDoodadDef* TDoodadDefs::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

int32_t TDoodadDefs::Add(std::unique_ptr<TDoodadDef> def) {
  if (!def) return -1;
  // The definition goes last and the table is not sorted again, so the binary search in Fetch
  // counts on its UID being no lower than those before it.
  items_.push_back(std::move(def));
  return Count() - 1;
}

TDoodadDef* TDoodadDefs::Fetch(int32_t uid) const {
  // Negative UIDs are refused before the search, so a definition kept with UID -1 can be reached
  // through Get but not through Fetch.
  if (uid < 0) {
    WriteLog({"TDoodadDefs.Fetch", "Undefined doodad"}, LogError);
    return nullptr;
  }
  const int32_t index = FastFind(items_, uid);
  if (index < 0) {
    WriteLog({"TDoodadDefs.Fetch", "DoodadDef UID", uid, "not found"}, LogError);
    return nullptr;
  }
  return items_[static_cast<size_t>(index)].get();
}

// ---- TDoodad ----

TDoodad::TDoodad(int32_t defUID, int32_t x, int32_t y) : DefUID(defUID), X(x), Y(y) {
  // Without a table the placement still keeps its UID and position, and Def stays nullptr.
  if (!DoodadDefs) {
    if (!DoodadsLeftOut) WriteLog({"TDoodad.Create ", "DoodadDefs is not initialized"}, LogError);
    return;
  }
  Def = DoodadDefs->Fetch(defUID);
}

// ---- TDoodads ----

int32_t TDoodads::Add(std::unique_ptr<TDoodad> doodad) {
  if (!doodad) return -1;
  items_.push_back(std::move(doodad));
  return Count() - 1;
}

TDoodad* TDoodads::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

// The new table is fully loaded before it replaces an earlier one, which is then freed along with
// the definitions that placements point to.
void CreateDoodadDefs() { DoodadDefs = std::make_unique<TDoodadDefs>(DoodadsFolder); }

void ResetDoodadDefs() {
  DoodadDefs.reset();
  // With the flag cleared, a placement made without a table is logged again.
  DoodadsLeftOut = false;
}

bool DoodadsLeftOut = false;

}  // namespace tolk
