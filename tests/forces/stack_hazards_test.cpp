// The walk of the active map hazards that strike a stack's region.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "definitions/active_map_hazards.h"
#include "forces/group_hazards.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

struct HazardSpec {
  int32_t area;
  bool active;
};

// Walks hazards of the given areas over a map of four areas where only
// areas 0 and 2 hold the stack's region; answers the areas applied.
std::vector<int32_t> AppliedAreas(const std::vector<HazardSpec>& specs) {
  TMapAleas hazards(nullptr);
  for (const HazardSpec& spec : specs)
    hazards.Add(std::make_unique<TMapAlea>(&hazards, -1, spec.area, spec.active));
  std::vector<int32_t> applied;
  const int32_t count = ApplyRegionHazards(
      hazards, 4, [](int32_t area) { return area == 0 || area == 2; },
      [&applied](TMapAlea& hazard) { applied.push_back(hazard.AreaUID); });
  EXPECT_EQ(count, static_cast<int32_t>(applied.size()));
  return applied;
}

TEST(StackHazardsTest, ActiveHazardsOfTheRegionsAreasApply) {
  ServiceScope services;
  struct Case {
    std::vector<HazardSpec> hazards;
    std::vector<int32_t> applied;
  };
  const Case cases[] = {
      {{{0, true}, {2, true}}, {0, 2}},             // area 0 applies like any other
      {{{1, true}, {2, false}, {0, true}}, {0}},    // other areas and switched-off hazards do not
      {{{2, true}, {4, true}, {0, true}}, {2}},     // an area past the last ends the walk
      {{{-1, true}, {0, true}}, {}},                // so does a negative one
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AppliedAreas(c.hazards), c.applied);
}

}  // namespace
}  // namespace tolk::testing
