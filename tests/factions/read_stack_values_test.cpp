// Tests of the command points, command need and power a faction's stacks hold once the faction is read, for the
// game and as the host-side copy an orders file gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region_table.h"
#include "military_fixture.h"

namespace tolk::testing {
namespace {

// A stack of Ardenia led by a Volskayan general, with Volskayan grenadiers beside Ardenian brigades. While the
// faction is read, the command need counts the grenadiers as foreign (the general's nation is counted only once
// the read is over), which leaves the stack short of command points; once read, they are of a commanded nation.
class ReadStackValuesTest : public MilitaryTest {
 protected:
  static constexpr int32_t VolGeneral = 7;
  static constexpr int32_t VolGeneralDef = 6;

  ReadStackValuesTest() {
    NamedRegionDefs();
    AddModel(VolGeneral, "General Orlov", FamilyLeader, 1, 2, LandKind, "VOL");
    AddDef(VolGeneralDef, "General Orlov", VolGeneral, 1);
    UnitDefs->Get(GrenadierDef)->CmdCost = 2;
    UnitDefs->Get(BrigadeDef)->CmdCost = 1;
    ard_ = AddFaction(0);
    Stack(*ard_, HomeRegion, "Mixed", {VolGeneralDef, GrenadierDef, GrenadierDef, GrenadierDef, BrigadeDef});
    Stack(*ard_, HillsRegion, "Plain", {BrigadeDef, BrigadeDef});
  }
  ~ReadStackValuesTest() override {
    ResetGameFactions();
    ResetRegionDefs();
  }

  // The faction's block, written for a save or as the orders file of the turn.
  TextLines Block(bool orders) {
    TFactionBlockContext context;
    context.CurrentTurn = Turn;
    ard_->RequestMode = orders;
    TextLines lines;
    EXPECT_TRUE(ard_->Serialize(lines, context));
    ard_->RequestMode = false;
    return lines;
  }

  static constexpr int32_t Turn = 4;
  TFaction* ard_ = nullptr;
};

// The stack's command need and penalty as a refresh during the read works them out, and as they are once it is over.
struct CommandState {
  int32_t need;
  int32_t penalty;
};

CommandState CommandsWhile(TGroup& stack, bool loading) {
  const uint8_t was = stack.Loading;
  stack.Loading = loading ? 1 : 0;
  stack.CalcCommands();
  const CommandState state{stack.CommandNeed, stack.GetCmdPenalty()};
  stack.Loading = was;
  return state;
}

TEST_F(ReadStackValuesTest, TheMixedStackIsShortOfCommandOnlyWhileItsFactionIsRead) {
  TGroup* mixed = ard_->GetGroup(0);
  ASSERT_EQ(mixed->GetName(), "Mixed");
  const CommandState during = CommandsWhile(*mixed, true);
  const CommandState after = CommandsWhile(*mixed, false);
  EXPECT_GT(during.need, after.need);
  EXPECT_GT(during.penalty, after.penalty);
}

// Read for the game, each stack holds the command points, need and power that asking every element gives once the
// read is over; read as an orders copy, each stack holds the same command points and need (the label of a stack the
// player made is taken from them), and the power of the refresh made during the read, which nothing asks of a copy.
TEST_F(ReadStackValuesTest, EachStackHoldsTheValuesWorkedOutOnceTheReadIsOverButACopysPower) {
  struct Case {
    const char* read;
    bool orders;
  };
  for (const Case& c : {Case{"for the game", false}, Case{"as orders", true}}) {
    SCOPED_TRACE(c.read);
    const TextLines lines = Block(c.orders);
    GameUIDFreeze frozen;  // as the host reads: the game's own objects keep their UIDs
    TFactions host(nullptr);
    TFactionBlockContext hosting;
    hosting.Hosting = true;
    hosting.CurrentTurn = Turn;
    TFaction* read = c.orders ? host.ReadOrdersBlock(BlockLines(lines), ard_->UID, Turn, hosting)
                              : host.ReadFaction(BlockLines(lines), hosting);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GroupCount(), 2);
    for (int32_t g = 0; g < read->GroupCount(); ++g) {
      TGroup* stack = read->GetGroup(g);
      SCOPED_TRACE(stack->GetName());
      const int32_t points = stack->CommandPoints;
      const int32_t need = stack->CommandNeed;
      const int32_t power = stack->PowerCache;
      const std::string label = read->GetGroupLabel(*stack, false);
      stack->CalcCommands();
      EXPECT_EQ(points, stack->CommandPoints);
      EXPECT_EQ(need, stack->CommandNeed);
      EXPECT_EQ(label, read->GetGroupLabel(*stack, false));
      // The power once the read is over, and the power of a refresh during the read.
      stack->CalcPower();
      const int32_t over = stack->PowerCache;
      stack->Loading = 1;
      stack->CalcCommands();
      stack->CalcPower();
      const int32_t during = stack->PowerCache;
      stack->Loading = 0;
      stack->CalcCommands();
      if (stack->GetName() == "Mixed") {
        ASSERT_LT(during, over);
      }
      EXPECT_EQ(power, c.orders ? during : over);
    }
  }
}

}  // namespace
}  // namespace tolk::testing
