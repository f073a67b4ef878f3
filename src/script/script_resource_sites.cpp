// Script actions on the resource sites of the current region: how many sites of each merchandise it holds, and how
// many of them are known.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/keyed_lists.h"
#include "definitions/merchandise.h"
#include "factions/game_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// The single value that makes every site of the region unknown again.
constexpr int32_t ForgetAllSites = -999;

// An unknown merchandise gives an empty name, so the report line is still written with a gap in
// place of the name.
std::string SiteMerchandiseName(int32_t uid) {
  const TMerchandise* merchandise = GameMerchandise(uid);
  return merchandise ? merchandise->Name : std::string();
}

// The shared state of the current region; nullptr without one.
TRegionCmn* CurrentRegionCommon(const TScriptEngine& engine) {
  // The site counts live in the shared record found by the region's UID, not in the selected
  // region object itself.
  if (!engine.SelRegion) return nullptr;
  TRegionCmns* commons = engine.RegionCommons();
  return commons ? commons->Get(engine.SelRegion->UID) : nullptr;
}

}  // namespace

// Adds each value to the region's count of that merchandise; a negative value takes sites away.
// The known counts are not touched here.
int32_t TScriptEngine::ChgResSites(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty()) {
    ReportLine({"=> ChgResSites: Syntax is ChgResSites = [;<Res_SiteAlias|Value>] .."});
    ++errors;
  }
  if (params.size() % 2 != 0) {
    ReportLine({"=> ChgResSites, Specify a list of paired values: Res_SiteAlias|Value"});
    ++errors;
  }
  // A null result stands both for no selected region and for a region without a shared record.
  // Three pieces without a region therefore give two errors: the odd count and this one.
  TRegionCmn* common = CurrentRegionCommon(*this);
  if (!common) {
    ReportLine({"=> ChgResSites command, no region selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  // A shared record was found only through SelRegion, so the pointer is known to be set from here
  // on.
  const std::string name = SelRegion->GetName();
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t merchandise = StrToIntSafe(params[i], true, 0);
    const int32_t value = StrToIntSafe(params[i + 1], true, 0);
    // The first true adds to the stored count. The cap in DiscoverResSites passes false there to
    // replace the count instead.
    common->ResSites.SetValue(merchandise, value, true, true);
    ReportLine({"ChgResSites", name, "Resource Site", SiteMerchandiseName(merchandise), "changed by:",
                IntToText(value)});
  }
  return 0;
}

// Has two forms: a single number acts on all merchandise of the region at once, while pairs change
// the known count of one merchandise each.
int32_t TScriptEngine::DiscoverResSites(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty()) {
    ReportLine({"=> DiscoverResSites: Syntax is DiscoverResSites = [;<Res_SiteAlias|Value>] .. OR DiscoverResSites "
                "= -999/999"});
    ++errors;
  }
  // One piece is odd but legal, so the pairing test starts at two pieces.
  if (params.size() > 1 && params.size() % 2 != 0) {
    ReportLine({"=> DiscoverResSites, Specify a list of paired values: Res_SiteAlias|Value"});
    ++errors;
  }
  TRegionCmn* common = CurrentRegionCommon(*this);
  if (!common) {
    ReportLine({"=> DiscoverResSites command, no region selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const std::string name = SelRegion->GetName();
  if (params.size() == 1) {
    // Only -999 forgets; any other single number makes the sites known.
    if (StrToIntSafe(params[0], true, 0) == ForgetAllSites) {
      common->ResDiscovered.Clear();
      ReportLine({"DiscoverResSites", name, "All Resources Sites unknown."});
    } else {
      // Works from the sites present at this moment. Sites added later by ChgResSites do not
      // become known by themselves, so a script should add sites before it reveals them.
      common->ResDiscovered.AddFrom(common->ResSites, true);
      ReportLine({"DiscoverResSites", name, "All Resources Sites defined so far known."});
    }
    return 0;
  }
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t merchandise = StrToIntSafe(params[i], true, 0);
    const int32_t value = StrToIntSafe(params[i + 1], true, 0);
    common->ResDiscovered.SetValue(merchandise, value, true, true);
    // No more sites can be known than the region has.
    const int32_t sites = common->ResSites.GetValue(merchandise);
    // Checked after the addition, because the change may overshoot. With 3 sites, 2 of them known
    // and a value of 4, the sum is 6 and is then put back to 3.
    if (common->ResDiscovered.GetValue(merchandise) > sites)
      common->ResDiscovered.SetValue(merchandise, sites, false, true);
    // The number shown is the change asked for, which can be larger than the change kept after the
    // cap.
    ReportLine({"DiscoverResSites", name, "# of known Resource Site", SiteMerchandiseName(merchandise), "changed by:",
                IntToText(value)});
  }
  return 0;
}

}  // namespace tolk
