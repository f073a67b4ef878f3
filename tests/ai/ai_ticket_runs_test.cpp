// A bag held as runs of equal tickets draws as the bag filled by the same adds: the same values in the same order, the
// same tickets left after each draw and removal, and the generator moved on alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_ticket_runs.h"
#include "core/random.h"
#include "core/random_bag.h"

namespace tolk::testing {

namespace {

// One step done to both bags: a draw (with or without removal, of one ticket or all of its value) or a removal.
struct Step {
  enum Kind { PickOnly, PickOne, PickAll, RemoveOne, RemoveAll, AddTickets } kind;
  int32_t value = 0;     // the value a removal takes or an add puts in
  double weight = 1.0;  // the weight an add puts in
};

}  // namespace

TEST(AITicketRuns, DrawsAndRemovesAsTheBag) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, double>> adds;  // value and weight, in order
    bool uncapped;
    std::vector<Step> steps;
    uint32_t seed;
  };
  using S = Step;
  std::vector<Case> cases = {
      {"empty bag draws nothing", {}, false, {{S::PickAll}, {S::PickOne}, {S::RemoveOne, 5}}, 7},
      {"single ticket", {{9, 1}}, false, {{S::PickOnly}, {S::PickOne}, {S::PickOne}}, 3},
      {"weights drawn out one value at a time, uncapped",
       {{10, 5}, {11, 1}, {12, 300}, {13, 2}},
       true,
       {{S::PickAll}, {S::PickAll}, {S::PickAll}, {S::PickAll}, {S::PickAll}},
       12345},
      {"a weight past the cap is cut to it",
       {{10, 5}, {11, 1}, {12, 300}, {13, 256}, {14, 257}},
       false,
       {{S::PickAll}, {S::PickAll}, {S::PickAll}, {S::PickAll}, {S::PickAll}, {S::PickAll}},
       31},
      {"one ticket at a time, first run of a value loses it",
       {{1, 3}, {2, 2}, {1, 2}, {3, 1}},
       true,
       {{S::PickOne}, {S::PickOne}, {S::PickOne}, {S::PickOne}, {S::PickOne}, {S::PickOne}, {S::PickOne},
        {S::PickOne}, {S::PickOne}},
       99},
      {"a value added twice in a row draws as one run",
       {{6, 2}, {6, 3}, {2, 1}},
       false,
       {{S::PickOne}, {S::PickOne}, {S::RemoveOne, 6}, {S::PickOne}, {S::PickAll}, {S::PickAll}},
       8},
      {"a value in runs apart is removed whole",
       {{4, 2}, {5, 3}, {4, 4}, {6, 1}},
       true,
       {{S::RemoveAll, 4}, {S::PickOnly}, {S::PickOne}, {S::RemoveOne, 5}, {S::PickAll}, {S::PickAll}},
       1},
      {"removals of absent values and of runs emptied one by one",
       {{7, 2}, {8, 2}},
       false,
       {{S::RemoveOne, 42}, {S::RemoveAll, 42}, {S::RemoveOne, 7}, {S::RemoveOne, 7}, {S::RemoveOne, 7},
        {S::PickOnly}, {S::PickOne}, {S::PickOne}, {S::PickOne}},
       2024},
      {"runs that meet once the value between them is gone",
       {{1, 2}, {2, 1}, {1, 3}, {0, 0}, {3, 2}},
       true,
       {{S::RemoveAll, 2}, {S::PickOne}, {S::PickOne}, {S::PickAll}, {S::PickOne}, {S::PickOne}},
       77},
      {"weights rounded half to even and left out at zero or below",
       {{1, 2.5}, {2, 0.4}, {3, 3.5}, {4, -1}},
       false,
       {{S::PickOnly}, {S::PickOne}, {S::PickAll}, {S::PickAll}, {S::PickAll}},
       5},
      {"adds after draws and removals, next to an emptied run and into a run still holding tickets",
       {{1, 2}, {2, 1}},
       false,
       {{S::RemoveAll, 2}, {S::AddTickets, 1, 2}, {S::PickOne}, {S::AddTickets, 2, 1}, {S::AddTickets, 2, 3},
        {S::PickOne}, {S::RemoveOne, 2}, {S::RemoveOne, 1}, {S::AddTickets, 1, 1}, {S::PickAll}, {S::PickOne},
        {S::PickAll}, {S::PickAll}, {S::AddTickets, 3, 2}, {S::PickOne}, {S::PickOne}, {S::PickOne}},
       4242},
      {"a value added again right after its last run was emptied",
       {{3, 1}, {5, 2}},
       false,
       {{S::RemoveAll, 5}, {S::AddTickets, 5, 3}, {S::RemoveOne, 5}, {S::PickOne}, {S::RemoveOne, 5},
        {S::AddTickets, 5, 1}, {S::PickAll}, {S::PickAll}, {S::PickOne}},
       17},
  };
  // Many runs, some values in several runs apart: the draws find their runs through every level of the counts'
  // tree, one ticket or all of a value at a time, with removals and adds between them.
  {
    Case many{"many runs drawn out", {}, true, {}, 606};
    for (int32_t i = 0; i < 300; ++i) many.adds.push_back({i % 250, static_cast<double>(i % 7 + 1)});
    for (int32_t i = 0; i < 700; ++i) {
      if (i % 97 == 5) many.steps.push_back({S::AddTickets, i % 13, static_cast<double>(i % 5)});
      else if (i % 31 == 7) many.steps.push_back({S::RemoveAll, i % 250});
      else if (i % 17 == 3) many.steps.push_back({S::RemoveOne, (i * 7) % 250});
      else if (i % 3 == 0) many.steps.push_back({S::PickOnly});
      else many.steps.push_back({i % 2 == 0 ? S::PickAll : S::PickOne});
    }
    cases.push_back(many);
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRandomBag bag;
    TTicketRuns runs;
    for (const auto& [value, weight] : c.adds) {
      bag.Add(value, c.uncapped, weight);
      runs.Add(value, c.uncapped, weight);
    }
    ASSERT_EQ(runs.Count(), bag.Count());
    ASSERT_EQ(runs.Items(), bag.Items());
    for (size_t s = 0; s < c.steps.size(); ++s) {
      SCOPED_TRACE("step " + std::to_string(s));
      const Step& step = c.steps[s];
      // The step taken on either kind of bag, from the same seed: the value drawn (0 for a removal).
      const auto take = [&](auto& tickets) {
        SetRandSeed(c.seed + static_cast<uint32_t>(s));
        switch (step.kind) {
          case Step::PickOnly: return tickets.Pick(false, false);
          case Step::PickOne: return tickets.Pick(true, false);
          case Step::PickAll: return tickets.Pick(true, true);
          case Step::RemoveOne: tickets.Remove(step.value, false); break;
          case Step::RemoveAll: tickets.Remove(step.value, true); break;
          case Step::AddTickets: tickets.Add(step.value, c.uncapped, step.weight); break;
        }
        return int32_t{0};
      };
      const int32_t fromBag = take(bag);
      const uint32_t seedAfterBag = GetRandSeed();
      const int32_t fromRuns = take(runs);
      EXPECT_EQ(fromRuns, fromBag);
      EXPECT_EQ(GetRandSeed(), seedAfterBag);
      EXPECT_EQ(runs.Count(), bag.Count());
      EXPECT_EQ(runs.Items(), bag.Items());
    }
  }
}

}  // namespace tolk::testing
