// The shared state of a region: its dynamic graphics, images that events and the turn processor draw in the region.
#include <algorithm>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/save_blocks.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"

namespace tolk {

namespace {

// Position codes of a graphic's x and y: the region's centre, and points a
// quarter and three quarters across its outline's box.
constexpr int32_t AtCentre = -999;
constexpr int32_t AtQuarter = -1;
constexpr int32_t AtThreeQuarters = -998;

int32_t IntField(std::string_view field) {
  int32_t value = 0;
  return TryParseInteger(field, value) ? value : 0;
}

void ResolvePosition(const TRegionDef* def, int32_t& x, int32_t& y) {
  if (!def) return;
  const int32_t quarterX = def->X + def->PolyWidth / 4;
  const int32_t quarterY = def->Y + def->PolyHeight / 4;
  if (x == AtCentre && y == AtCentre) {
    x = def->CenterX;
    y = def->CenterY;
  } else if (x == AtQuarter && y == AtCentre) {
    x = quarterX;
    y = def->CenterY;
  } else if (x == AtCentre && y == AtQuarter) {
    x = def->CenterX;
    y = quarterY;
  } else if (x == AtQuarter && y == AtThreeQuarters) {
    x = quarterX + def->PolyWidth / 2;
    y = def->CenterY;
  } else if (x == AtThreeQuarters && y == AtQuarter) {
    x = def->CenterX;
    y = quarterY + def->PolyHeight / 2;
  }
}

}  // namespace

// The texts are escaped as fields, so that a "|" or "§" in an image name or
// a tooltip never shifts the later fields of the entry or splits the saved list.
void TRegionCmn::AddDynGraphic(const std::string& image, const std::string& altImage, int32_t terrainUID, int32_t x,
                               int32_t y, const std::string& tooltip, int32_t layer) {
  std::string entry = EncodeFieldText(image) + "|" + EncodeFieldText(altImage) + "|" + std::to_string(terrainUID) +
                      "|" + std::to_string(x) + "|" + std::to_string(y) + "|" + EncodeFieldText(tooltip) + "|" +
                      std::to_string(layer) + "|PH1|PH2|PH3|PH4|PH5";
  if (std::find(DynGraphics.begin(), DynGraphics.end(), entry) != DynGraphics.end()) return;
  DynGraphics.push_back(std::move(entry));
  BuildDynGraphics();
}

void TRegionCmn::RemDynGraphic(std::string_view text) {
  const std::string escaped = EncodeFieldText(text);
  for (auto it = DynGraphics.end(); it != DynGraphics.begin();) {
    --it;
    if (it->find(text) != std::string::npos || it->find(escaped) != std::string::npos) it = DynGraphics.erase(it);
  }
  BuildDynGraphics();
}

void TRegionCmn::BuildDynGraphics() {
  DynImage.clear();
  DynAltImage.clear();
  DynTerrain.clear();
  DynX.clear();
  DynY.clear();
  DynTooltip.clear();
  DynLayer.clear();
  TRegionDef* def = GetDef();
  for (const std::string& entry : DynGraphics) {
    std::vector<std::string_view> fields = ExactFields(entry, '|');
    fields.resize(std::max<size_t>(fields.size(), 7));
    int32_t x = IntField(fields[3]);
    int32_t y = IntField(fields[4]);
    ResolvePosition(def, x, y);
    DynImage.push_back(DecodeSaveText(fields[0]));
    DynAltImage.push_back(DecodeSaveText(fields[1]));
    DynTerrain.push_back(IntField(fields[2]));
    DynX.push_back(x);
    DynY.push_back(y);
    DynTooltip.push_back(DecodeSaveText(fields[5]));
    DynLayer.push_back(IntField(fields[6]));
  }
  if (!def) return;
  // The display box takes in every graphic drawn; it never shrinks.
  for (size_t i = 0; i < DynImage.size(); ++i) {
    const int32_t w = map_links::MediaImageWidth(DynImage[i]);
    const int32_t h = map_links::MediaImageHeight(DynImage[i]);
    def->DisplayMinX = std::min(def->DisplayMinX, DynX[i]);
    def->DisplayMinY = std::min(def->DisplayMinY, DynY[i]);
    def->DisplayMaxX = std::max(def->DisplayMaxX, DynX[i] + w);
    def->DisplayMaxY = std::max(def->DisplayMaxY, DynY[i] + h);
  }
}

}  // namespace tolk
