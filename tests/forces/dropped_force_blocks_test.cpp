// Tests of the memory of stacks, units and elements kept while a game is dropped, and taken by those made next.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/dropped_force_blocks.h"
#include "forces/force_fixture.h"

namespace tolk {
namespace {

class DroppedForceBlocksTest : public testing::ForceTablesTest {
 protected:
  ~DroppedForceBlocksTest() override { GameFactions().Clear(); }

  // The blocks each list keeps: stacks, units, elements.
  static std::array<size_t, 3> Kept() {
    return {DroppedStackBlocks().KeptCount(), DroppedUnitBlocks().KeptCount(), DroppedElementBlocks().KeptCount()};
  }

  // A stack of one brigade (five elements).
  static std::unique_ptr<TGroup> Brigade(int32_t faction, const std::string& name) {
    auto stack = MakeStack(faction, LandRegion, name);
    AddUnitOf(*stack, BrigadeDef, name);
    return stack;
  }
};

// How the stack made by the case is freed.
enum class Freed {
  GameListCleared,     // its faction in the game's list, which is cleared
  CopiesListCleared,   // its faction in a list of copies (as the orders'), which is cleared
  DuringADrop,         // on its own while a drop is open
  WithNoDropOpen,      // on its own
  InOuterDropOnly,     // on its own, in the outer of two drops once the inner one closed
  AfterBothDropsClose  // on its own, once both of two drops closed
};

struct DropCase {
  const char* Name;
  Freed How;
  bool Kept;
};

constexpr DropCase DropCases[] = {
    {"the game's list cleared", Freed::GameListCleared, true},
    {"a list of copies cleared", Freed::CopiesListCleared, false},
    {"freed during a drop", Freed::DuringADrop, true},
    {"freed with no drop open", Freed::WithNoDropOpen, false},
    {"freed in the outer drop after the inner one closed", Freed::InOuterDropOnly, true},
    {"freed once both drops closed", Freed::AfterBothDropsClose, false},
};

TEST_F(DroppedForceBlocksTest, OnlyObjectsFreedWhileAGameIsDroppedKeepTheirMemoryForTheNextMade) {
  for (const DropCase& c : DropCases) {
    SCOPED_TRACE(c.Name);
    const std::array<size_t, 3> before = Kept();
    std::unique_ptr<TGroup> stack = Brigade(FactionA, "Kept");
    ASSERT_EQ(stack->Count(), 1);
    ASSERT_EQ(stack->GetUnit(0)->Count(), 5);
    const void* stackBlock = stack.get();
    switch (c.How) {
      case Freed::GameListCleared: {
        TFaction* faction = AddGameFaction(FactionA);
        faction->AddGroup(std::move(stack));
        GameFactions().Clear();
        break;
      }
      case Freed::CopiesListCleared: {
        TFactions copies(nullptr);
        std::unique_ptr<TFaction> copy = TFaction::CreateWithUID(&copies, FactionA);
        copy->AddGroup(std::move(stack));
        copies.AddFaction(std::move(copy));
        copies.Clear();
        break;
      }
      case Freed::DuringADrop: {
        TDroppingGame dropping;
        stack.reset();
        break;
      }
      case Freed::WithNoDropOpen:
        stack.reset();
        break;
      case Freed::InOuterDropOnly: {
        TDroppingGame outer;
        { TDroppingGame inner; }
        stack.reset();
        break;
      }
      case Freed::AfterBothDropsClose: {
        {
          TDroppingGame outer;
          TDroppingGame inner;
        }
        stack.reset();
        break;
      }
    }
    ASSERT_EQ(stack, nullptr);
    const bool kept = c.Kept && DroppedForceBlocksKept();
    const std::array<size_t, 3> keptNow = Kept();
    EXPECT_EQ(keptNow[0], before[0] + (kept ? 1 : 0));
    EXPECT_EQ(keptNow[1], before[1] + (kept ? 1 : 0));
    EXPECT_EQ(keptNow[2], before[2] + (kept ? 5 : 0));
    // The stack made next takes the block freed last, and is made whole in it.
    std::unique_ptr<TGroup> next = Brigade(FactionB, "Next");
    if (kept) {
      EXPECT_EQ(static_cast<const void*>(next.get()), stackBlock);
      EXPECT_EQ(Kept(), before);
    }
    EXPECT_EQ(next->GetName(), "Next");
    EXPECT_EQ(next->FactionUID, FactionB);
    ASSERT_EQ(next->Count(), 1);
    EXPECT_EQ(next->GetUnit(0)->Count(), 5);
    EXPECT_EQ(TForceIndex::FindGroup(next->UID), next.get());
    // Freed with no drop open, it keeps nothing.
    next.reset();
    EXPECT_EQ(Kept(), before);
  }
}

TEST_F(DroppedForceBlocksTest, AStackOfAClassOfItsOwnSizeKeepsNoMemory) {
  class LargerStack : public TGroup {
   public:
    int64_t Extra[8] = {};
  };
  const std::array<size_t, 3> before = Kept();
  std::unique_ptr<TGroup> larger = std::make_unique<LargerStack>();
  {
    TDroppingGame dropping;
    larger.reset();
  }
  EXPECT_EQ(Kept(), before);
}

}  // namespace
}  // namespace tolk
