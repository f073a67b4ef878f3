// Supply stocks of units and stacks: adding, removing, balancing, paying, sharing, days left and decay.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "factions/faction.h"
#include "force_fixture.h"
#include "forces/settled_sharing.h"
#include "forces/unit_supply.h"

namespace tolk::testing {
namespace {

// Infantry: daily need 3, storage 10 of general supply; ammunition need 1, storage 4.
class SupplyStocksTest : public ForceTablesTest {
 protected:
  static constexpr int32_t TrioDef = 4;

  SupplyStocksTest() {
    SetRandSeed(777);
    TModel* infantry = Models->Get(Infantry);
    infantry->SupplyUsage = 3;
    infantry->SupplyStore = 10;
    infantry->AmmoUsage = 1;
    AddDef(TrioDef, "Trio", {{Infantry, 3}});
    stack_ = MakeStack(FactionA, LandRegion, "First Army");
  }

  // A unit of the definition whose sub-units' general supply starts at the given stocks.
  TUnit* UnitWithSupply(int32_t def, std::vector<int32_t> stocks) {
    TUnit* unit = AddUnitOf(*stack_, def);
    if (!unit) {
      ADD_FAILURE() << "no unit of definition " << def;
      return nullptr;
    }
    EXPECT_EQ(unit->Count(), static_cast<int32_t>(stocks.size()));
    for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->Supply = stocks[i];
    return unit;
  }

  static std::vector<int32_t> Stocks(const TUnit& unit, int32_t kind = 0) {
    std::vector<int32_t> stocks;
    for (int32_t i = 0; i < unit.Count(); ++i) {
      const TSubUnit& s = *unit.GetSubUnit(i);
      stocks.push_back(kind == 0 ? s.Supply : kind == 1 ? s.Ammo : s.Power);
    }
    return stocks;
  }

  std::unique_ptr<TGroup> stack_;
  // Numbers below a bound, drawn in a run that its seed repeats.
  struct TDraws {
    uint32_t draw;
    int32_t operator()(int32_t below) {
      draw = draw * 1103515245u + 12345u;
      return static_cast<int32_t>((draw >> 16) % static_cast<uint32_t>(below));
    }
  };
  // The guns' figures drawn: needs above their storage, needs of 0, and guns that keep what they hold or share it.
  static void DrawGunFigures(TModel& guns, TDraws& next) {
    guns.SupplyUsage = next(8);
    guns.SupplyStore = next(10);
    guns.AmmoUsage = next(3);
    guns.ShareSupply = next(2) == 0;
  }
  // Faction B, whose modifiers double the store of the infantry's family, and guns that need and store supply.
  void AddFactionDoublingInfantryStore() {
    constexpr int32_t StoreRow = 75;
    TFaction* other = AddGameFaction(FactionB);
    other->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
    other->FacModCells[static_cast<size_t>(StoreRow) * TFaction::FacModSlots +
                       static_cast<size_t>(Models->Get(Infantry)->Family)] = 100;
    Models->Get(Guns)->SupplyUsage = 5;
    Models->Get(Guns)->SupplyStore = 7;
  }
};

TEST_F(SupplyStocksTest, AddingAndRemovingGoOnePointPerSubUnitPerPass) {
  struct Case {
    bool add;
    std::vector<int32_t> start;
    int32_t count;
    std::vector<int32_t> end;
  };
  const Case cases[] = {
      {true, {0, 0, 0}, 5, {2, 2, 1}},
      {true, {10, 9, 0}, 4, {10, 10, 3}},
      {true, {10, 10, 10}, 3, {10, 10, 10}},  // no room: the points are dropped
      {false, {4, 0, 1}, 4, {1, 0, 0}},
      {false, {1, 0, 0}, 5, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    TUnit* unit = UnitWithSupply(TrioDef, c.start);
    if (c.add)
      unit->AddStock(0, c.count);
    else
      unit->RemoveStock(0, c.count);
    EXPECT_EQ(Stocks(*unit), c.end) << c.add << " " << c.count;
    unit->AddStock(7, 3);  // an unknown kind changes nothing
    EXPECT_EQ(Stocks(*unit), c.end);
  }
}

TEST_F(SupplyStocksTest, BalancingFillsNeedsThenStorageAndKeepsTheTotal) {
  struct Case {
    std::vector<int32_t> start, end;
  };
  const Case cases[] = {
      {{12, 0, 0}, {3, 3, 6}},     // 9 pooled: needs 3 and 3, then no storage gap of 7 fits the 3 left
      {{12, 0, 7}, {10, 3, 6}},    // 9 + 4 pooled: needs, then the first gap of 7 fits, 3 left over
      {{30, 0, 0}, {10, 10, 10}},  // enough for every storage
      {{35, 0, 0}, {10, 10, 15}},  // the rest lands on the last, beyond its storage
      {{2, 1, 0}, {2, 1, 0}},      // nothing above the needs: nothing moves
  };
  for (const Case& c : cases) {
    TUnit* unit = UnitWithSupply(TrioDef, c.start);
    unit->BalanceSupplies();
    EXPECT_EQ(Stocks(*unit), c.end);
  }
}

// A unit of more sub-units than are balanced on the stack: 40 infantry needing 3 of a storage of 10, the first
// holding 200.
TEST_F(SupplyStocksTest, BalancingALargeUnitFillsNeedsThenStorageInOrder) {
  constexpr int32_t LargeDef = 5;
  AddDef(LargeDef, "Large", {{Infantry, 40}});
  std::vector<int32_t> start(40, 0);
  start[0] = 200;
  TUnit* unit = UnitWithSupply(LargeDef, start);
  ASSERT_EQ(unit->Count(), 40);
  unit->BalanceSupplies();
  // 197 pooled: every other need of 3 (117), then gaps of 7 while they fit (77), the 3 left on the last.
  std::vector<int32_t> expected(40, 3);
  for (size_t i = 0; i <= 10; ++i) expected[i] = 10;
  expected[39] = 6;
  EXPECT_EQ(Stocks(*unit), expected);
}

// A unit of one sub-unit keeps its stocks whatever they are: below its need, between need and storage, beyond
// its storage, and when it makes supply (a need below 0); asked whole, kind by kind, or on figures read once.
TEST_F(SupplyStocksTest, BalancingALoneSubUnitLeavesItsStocksAsTheyAre) {
  Models->Get(Infantry)->AmmoStore = 6;
  Models->Get(Infantry)->PowerStore = 5;
  for (const int32_t usage : {3, -2}) {
    Models->Get(Infantry)->SupplyUsage = usage;
    for (const int32_t stock : {0, 2, 3, 7, 10, 16, 4000}) {
      SCOPED_TRACE(::testing::Message() << usage << " " << stock);
      TUnit* whole = UnitWithSupply(SmallDef, {stock});
      TUnit* byKind = UnitWithSupply(SmallDef, {stock});
      for (TUnit* unit : {whole, byKind}) {
        unit->GetSubUnit(0)->Ammo = stock;
        unit->GetSubUnit(0)->Power = stock + 1;
      }
      whole->BalanceSupplies();
      TUnitSupplyFigures figures;
      ReadSupplyFigures(*byKind, figures);
      for (int32_t kind = 0; kind <= 2; ++kind) BalanceSupplyKindWith(*byKind, figures, kind);
      for (const TUnit* unit : {whole, byKind}) {
        EXPECT_EQ(Stocks(*unit, 0), std::vector<int32_t>{stock});
        EXPECT_EQ(Stocks(*unit, 1), std::vector<int32_t>{stock});
        EXPECT_EQ(Stocks(*unit, 2), std::vector<int32_t>{stock + 1});
      }
      // Beside a second sub-unit the same stock does move where it is above the need.
      TUnit* pair = UnitWithSupply(TrioDef, {stock, 0, 0});
      pair->BalanceSupplies();
      if (usage > 0 && stock > usage) {
        EXPECT_NE(Stocks(*pair)[0], stock);
      }
    }
  }
}

// The figures read once for a stack's sharing answer as the unit's own questions do, balancing included.
TEST_F(SupplyStocksTest, ReadFiguresAnswerAsTheUnitDoes) {
  TModel* infantry = Models->Get(Infantry);
  infantry->AmmoUsage = 1;
  struct Case {
    std::vector<int32_t> supply, ammo;
  };
  const Case cases[] = {{{12, 0, 0}, {0, 5, 0}}, {{35, 0, 0}, {9, 0, 0}}, {{2, 1, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 0}}};
  for (const Case& c : cases) {
    for (int32_t kind = 0; kind <= 2; ++kind) {
      TUnit* slow = UnitWithSupply(TrioDef, c.supply);
      TUnit* fast = UnitWithSupply(TrioDef, c.supply);
      for (int32_t i = 0; i < 3; ++i) {
        slow->GetSubUnit(i)->Ammo = c.ammo[static_cast<size_t>(i)];
        fast->GetSubUnit(i)->Ammo = c.ammo[static_cast<size_t>(i)];
      }
      TUnitSupplyFigures figures;
      ReadSupplyFigures(*fast, figures);
      EXPECT_EQ(SupExcessWith(*fast, figures, kind, 100), slow->GetSupExcess(kind, true)) << kind;
      EXPECT_EQ(Stocks(*fast, 0), Stocks(*slow, 0));
      EXPECT_EQ(Stocks(*fast, 1), Stocks(*slow, 1));
      EXPECT_EQ(SupFreeStorageWith(*fast, figures, kind), slow->GetSupFreeStorage(kind)) << kind;
      EXPECT_EQ(Stocks(*fast, 0), Stocks(*slow, 0));
      EXPECT_EQ(Stocks(*fast, 1), Stocks(*slow, 1));
      SetRandSeed(31);
      const bool slowPaid = slow->ConsumeDailySupply(kind);
      SetRandSeed(31);
      EXPECT_EQ(ConsumeDailySupplyWith(*fast, figures, kind, StackSupplyUsageModifier(*fast)), slowPaid) << kind;
      EXPECT_EQ(Stocks(*fast, 0), Stocks(*slow, 0));
      EXPECT_EQ(Stocks(*fast, 1), Stocks(*slow, 1));
    }
  }
}

// Elements of one model, faction and stack need and store alike, so each such element takes the figures of the
// one before it; an element of another model or faction among them reads its own.
TEST_F(SupplyStocksTest, ReadFiguresAreEachElementsOwnWhereItsModelOrFactionDiffers) {
  AddFactionDoublingInfantryStore();
  struct Case {
    int32_t middleModel, middleFaction;
    std::vector<int32_t> needs, stores;
  };
  const Case cases[] = {
      {Infantry, FactionA, {3, 3, 3}, {10, 10, 10}},
      {Infantry, FactionB, {3, 3, 3}, {10, 20, 10}},  // its faction doubles the store of its model
      {Guns, FactionA, {3, 5, 3}, {10, 7, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.middleModel * 10 + c.middleFaction);
    TUnit* unit = UnitWithSupply(TrioDef, {0, 0, 0});
    unit->GetSubUnit(1)->ModelUID = c.middleModel;
    unit->GetSubUnit(1)->FactionUID = c.middleFaction;
    TUnitSupplyFigures figures;
    ReadSupplyFigures(*unit, figures);
    EXPECT_EQ(std::vector<int32_t>(figures.Needs[0].begin(), figures.Needs[0].end()), c.needs);
    EXPECT_EQ(std::vector<int32_t>(figures.Stores[0].begin(), figures.Stores[0].end()), c.stores);
    for (int32_t i = 0; i < unit->Count(); ++i) {
      EXPECT_EQ(figures.Needs[1][static_cast<size_t>(i)], unit->GetSubUnit(i)->GetAmmoUsage()) << i;
      EXPECT_EQ(figures.Stores[1][static_cast<size_t>(i)], unit->GetSubUnit(i)->GetAmmoStore()) << i;
    }
  }
}

// A unit's storage adds each element's own store: an element of the model and faction of the one before it stores
// as much, one of another model or faction its own, wherever it stands.
TEST_F(SupplyStocksTest, StorageAddsEachElementsOwnStoreWhereItsModelOrFactionDiffers) {
  AddFactionDoublingInfantryStore();
  struct Case {
    int32_t at, model, faction, storage;
  };
  const Case cases[] = {
      {1, Infantry, FactionA, 30}, {1, Infantry, FactionB, 40}, {2, Infantry, FactionB, 40},
      {0, Infantry, FactionB, 40}, {1, Guns, FactionA, 27},     {2, Guns, FactionA, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at * 100 + c.model * 10 + c.faction);
    TUnit* unit = UnitWithSupply(TrioDef, {0, 0, 0});
    unit->GetSubUnit(c.at)->ModelUID = c.model;
    unit->GetSubUnit(c.at)->FactionUID = c.faction;
    int32_t own = 0;
    for (int32_t i = 0; i < unit->Count(); ++i) own += unit->GetSubUnit(i)->GetSupplyStore();
    EXPECT_EQ(own, c.storage);
    EXPECT_EQ(unit->GetTotalSuppliesStorage(0), c.storage);
  }
}

// A unit's six lists of figures share one block: each list holds its own kind's figures for every element, the
// figures read again for a smaller or larger unit are sized anew, and moved figures (as a growing list of them
// moves them) still show the values read.
TEST_F(SupplyStocksTest, FiguresKeepEachListApartAndFollowTheirBlockWhenMoved) {
  constexpr int32_t LargeDef = 5;
  AddDef(LargeDef, "Large", {{Infantry, 40}});
  Models->Get(Infantry)->AmmoUsage = 2;
  Models->Get(Infantry)->AmmoStore = 6;
  Models->Get(Infantry)->PowerStore = 4;
  TUnit* trio = UnitWithSupply(TrioDef, {0, 0, 0});
  TUnit* large = UnitWithSupply(LargeDef, std::vector<int32_t>(40, 0));
  const auto expectFiguresOf = [](const TUnit& unit, const TUnitSupplyFigures& figures) {
    for (size_t kind = 0; kind < 3; ++kind) {
      ASSERT_EQ(figures.Needs[kind].size(), static_cast<size_t>(unit.Count())) << kind;
      ASSERT_EQ(figures.Stores[kind].size(), static_cast<size_t>(unit.Count())) << kind;
    }
    for (int32_t i = 0; i < unit.Count(); ++i) {
      const TSubUnit& element = *unit.GetSubUnit(i);
      const size_t at = static_cast<size_t>(i);
      EXPECT_EQ(figures.Needs[0][at], element.GetSupplyUsage()) << i;
      EXPECT_EQ(figures.Stores[0][at], element.GetSupplyStore()) << i;
      EXPECT_EQ(figures.Needs[1][at], element.GetAmmoUsage()) << i;
      EXPECT_EQ(figures.Stores[1][at], element.GetAmmoStore()) << i;
      EXPECT_EQ(figures.Stores[2][at], element.GetPowerStore()) << i;
    }
  };
  ASSERT_EQ(trio->GetSubUnit(0)->GetAmmoStore(), 6);
  ASSERT_EQ(trio->GetSubUnit(0)->GetPowerStore(), 4);
  TUnitSupplyFigures figures;
  for (const TUnit* unit : {trio, large, trio}) {
    SCOPED_TRACE(unit->Count());
    ReadSupplyFigures(*unit, figures);
    expectFiguresOf(*unit, figures);
  }
  std::vector<TUnitSupplyFigures> list(1);
  ReadSupplyFigures(*large, list[0]);
  list.resize(64);  // moves the first figures to a new place
  expectFiguresOf(*large, list[0]);
  TUnitSupplyFigures moved = std::move(list[0]);
  expectFiguresOf(*large, moved);
}

TEST_F(SupplyStocksTest, ExcessPaymentsAndThePercentage) {
  TUnit* unit = UnitWithSupply(TrioDef, {4, 4, 4});
  EXPECT_EQ(unit->GetSupExcess(0, false), 12 - 9);
  EXPECT_TRUE(unit->HasEnoughSupply());
  // Balancing put the 3 above the needs on the last sub-unit: 3, 3, 6.
  EXPECT_TRUE(unit->ConsumeSupply(0, 1));
  EXPECT_EQ(Stocks(*unit), (std::vector<int32_t>{2, 3, 6}));  // the first pays alone
  EXPECT_TRUE(unit->ConsumeSupply(0, 2));                     // the excess exactly
  EXPECT_EQ(unit->GetTotalCurrentSupplies(0), 9);
  EXPECT_EQ(unit->GetSupExcess(0, true), 0);
  EXPECT_FALSE(unit->ConsumeSupply(0, 1));
  EXPECT_EQ(unit->GetTotalCurrentSupplies(0), 9);
  EXPECT_EQ(unit->GetSupFreeStorage(0), 21);
  EXPECT_EQ(unit->GetTotalSuppliesStorage(0), 30);
  EXPECT_DOUBLE_EQ(unit->GetTotalSupUsage(0), 9.0);
  EXPECT_EQ(unit->GetSupplyPct(0), 30);
  EXPECT_EQ(unit->GetCachedSupplyPct(), 30);
  EXPECT_FALSE(unit->IsFullySupplied(0, false));
  EXPECT_TRUE(unit->NeedsResupply());

  for (int32_t kind : {-1, 3}) {
    EXPECT_EQ(unit->GetTotalCurrentSupplies(kind), 0);
    EXPECT_EQ(unit->GetSupFreeStorage(kind), 0);
    EXPECT_TRUE(unit->IsFullySupplied(kind, false));
  }
  Models->Get(Infantry)->SupplyStore = 0;
  EXPECT_EQ(unit->GetSupplyPct(0), 99);
}

TEST_F(SupplyStocksTest, DailyConsumptionRunsOutAtZero) {
  struct Case {
    int32_t kind;
    std::vector<int32_t> start, end;
    bool enough;
  };
  const Case cases[] = {
      {0, {3, 3, 3}, {0, 0, 0}, true},
      {0, {10, 0, 0}, {0, 0, 1}, true},  // balanced first: 3, 3, 4
      {0, {5, 2, 0}, {0, 0, 0}, false},  // balanced: 3, 3, 1 -> the third runs short
      {1, {0, 0, 0}, {0, 0, 0}, false},
      {2, {0, 0, 0}, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    TUnit* unit = UnitWithSupply(TrioDef, {0, 0, 0});
    for (int32_t i = 0; i < 3; ++i) {
      TSubUnit& s = *unit->GetSubUnit(i);
      (c.kind == 0 ? s.Supply : c.kind == 1 ? s.Ammo : s.Power) = c.start[i];
    }
    EXPECT_EQ(unit->ConsumeDailySupply(c.kind), c.enough) << c.kind;
    EXPECT_EQ(Stocks(*unit, c.kind), c.end) << c.kind;
  }
}

// A sub-unit that makes supply (negative need) divides its output by the
// stack's modifier; a modifier of 0 once divided by zero.
TEST_F(SupplyStocksTest, DailyDrawOfNeedsAndOutputs) {
  struct Case {
    int32_t need, modifier;
    double draw;
  };
  const Case cases[] = {{3, 100, 3.0}, {3, 50, 1.5}, {3, 0, 0.0}, {-2, 100, -2.0},
                        {-2, 200, -1.0}, {-2, 0, 0.0}, {0, 0, 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(DailySupplyDraw(c.need, c.modifier), c.draw) << c.need << " " << c.modifier;

  // A model's usage is never below 0, so a negative usage uses nothing.
  Models->Get(Infantry)->SupplyUsage = -2;
  TUnit* unit = UnitWithSupply(TrioDef, {1, 1, 1});
  EXPECT_TRUE(unit->ConsumeDailySupply(0));
  EXPECT_EQ(unit->GetTotalCurrentSupplies(0), 3);
}

TEST_F(SupplyStocksTest, StackSharingCoversShortagesThenStorage) {
  struct Case {
    std::vector<int32_t> start, end;
  };
  const Case cases[] = {
      {{10, 0}, {7, 3}},    // 7 pooled: the shortage of 3 is covered, the 4 left refill the first
      {{6, 0}, {6, 0}},     // 3 pooled, not more than the shortage: it goes back to the first's storage
      {{0, 6}, {3, 3}},     // the short unit comes first in the storage rounds
      {{15, 10}, {10, 15}}, // 19 pooled, 14 fill storage, 5 land on the last unit beyond its storage
      {{3, 3}, {3, 3}},     // an empty pool changes nothing
  };
  for (const Case& c : cases) {
    stack_ = MakeStack(FactionA, LandRegion, "First Army");
    TUnit* first = UnitWithSupply(SmallDef, {c.start[0]});
    TUnit* second = UnitWithSupply(SmallDef, {c.start[1]});
    stack_->ShareSupply();
    EXPECT_EQ(first->GetSubUnit(0)->Supply, c.end[0]) << c.start[0] << " " << c.start[1];
    EXPECT_EQ(second->GetSubUnit(0)->Supply, c.end[1]) << c.start[0] << " " << c.start[1];
  }
}

int32_t& StockOfKind(TSubUnit& subUnit, int32_t kind) {
  return kind == 0 ? subUnit.Supply : kind == 1 ? subUnit.Ammo : subUnit.Power;
}

int32_t NeedOfKind(const TSubUnit& subUnit, int32_t kind) {
  return kind == 0 ? subUnit.GetSupplyUsage() : kind == 1 ? subUnit.GetAmmoUsage() : subUnit.GetPowerUsage();
}

// The stack's sharing asked through each unit's own questions, every one of which balances the unit again:
// what the sharing must come to, whichever balancings it leaves out and wherever its figures come from.
void ShareByTheUnitsQuestions(TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i) stack.GetUnit(i)->BalanceSupplies();
  for (int32_t kind = 0; kind <= 2; ++kind) {
    int32_t pool = 0;
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k) {
        TSubUnit& subUnit = *stack.GetUnit(i)->GetSubUnit(k);
        if (subUnit.GetShareSupply() != 0) pool += TakeAboveNeed(StockOfKind(subUnit, kind), NeedOfKind(subUnit, kind));
      }
    bool covered = true;
    while (pool > 0 && covered) {
      covered = false;
      for (int32_t i = 0; i < stack.Count() && pool > 0; ++i) {
        TUnit& unit = *stack.GetUnit(i);
        const int32_t excess = unit.GetSupExcess(kind, true);
        if (excess < 0 && pool + excess > 0) {
          StockOfKind(*unit.GetSubUnit(0), kind) -= excess;
          unit.BalanceSupplies();
          pool += excess;
          covered = true;
        }
      }
    }
    for (int32_t pass = 0; pass <= 2 && pool > 0; ++pass) {
      bool placed = true;
      while (pool > 0 && placed) {
        placed = false;
        for (int32_t i = 0; i < stack.Count() && pool > 0; ++i) {
          TUnit& unit = *stack.GetUnit(i);
          const int32_t unitClass = unit.GetClass();
          if (pass == 0 && (unitClass == 5 || unitClass == 6)) continue;
          if (pass == 1 && unit.GetKind() == NavalKind) continue;
          const int32_t free = unit.GetSupFreeStorage(kind);
          if (free <= 0) continue;
          const int32_t given = std::min(free, pool);
          StockOfKind(*unit.GetSubUnit(0), kind) += given;
          pool -= given;
          unit.BalanceSupplies();
          placed = true;
        }
      }
    }
    if (pool > 0) StockOfKind(*stack.GetUnit(stack.Count() - 1)->GetSubUnit(0), kind) += pool;
  }
}

std::vector<int32_t> StackStocks(const TGroup& stack) {
  std::vector<int32_t> stocks;
  for (int32_t i = 0; i < stack.Count(); ++i)
    for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k) {
      const TSubUnit& subUnit = *stack.GetUnit(i)->GetSubUnit(k);
      stocks.insert(stocks.end(), {subUnit.Supply, subUnit.Ammo, subUnit.Power});
    }
  return stocks;
}

// Brigades whose guns need more general supply than they can store and keep what they hold, beside trios and a
// detachment, over many draws of stocks: balancing a balanced unit again leaves it as it is, so the sharing
// that leaves such balancings out, on figures read for it or kept in a book, ends as the rule asked through
// each unit's own questions does, and the unit's resupply question on figures answers as the unit's own.
TEST_F(SupplyStocksTest, SharingOnReadOrKeptFiguresEndsAsTheUnitsOwnQuestionsDo) {
  TModel* guns = Models->Get(Guns);
  guns->SupplyUsage = 6;
  guns->SupplyStore = 4;
  guns->AmmoUsage = 2;
  guns->ShareSupply = false;
  const int32_t defs[] = {BrigadeDef, TrioDef, SmallDef, BrigadeDef};
  std::unique_ptr<TGroup> stacks[3];
  for (int32_t s = 0; s < 3; ++s) {
    stacks[s] = MakeStack(FactionA, LandRegion, "Twin");
    for (const int32_t def : defs) ASSERT_NE(AddUnitOf(*stacks[s], def), nullptr);
  }
  TDraws next{12345u};
  int32_t moved = 0;
  for (int32_t round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    for (int32_t i = 0; i < stacks[0]->Count(); ++i)
      for (int32_t k = 0; k < stacks[0]->GetUnit(i)->Count(); ++k) {
        const int32_t stock[3] = {next(round % 3 == 0 ? 40 : 14), next(7), next(3)};
        for (auto& stack : stacks)
          for (int32_t kind = 0; kind <= 2; ++kind) StockOfKind(*stack->GetUnit(i)->GetSubUnit(k), kind) = stock[kind];
      }
    const std::vector<int32_t> before = StackStocks(*stacks[0]);
    for (int32_t i = 0; i < stacks[0]->Count(); ++i) {
      TUnitSupplyFigures figures;
      ReadSupplyFigures(*stacks[1]->GetUnit(i), figures);
      EXPECT_EQ(NeedsResupplyWith(*stacks[1]->GetUnit(i), figures), stacks[0]->GetUnit(i)->NeedsResupply()) << i;
      // Both balanced the unit once; once more changes nothing.
      const std::vector<int32_t> balanced = Stocks(*stacks[0]->GetUnit(i));
      stacks[0]->GetUnit(i)->BalanceSupplies();
      EXPECT_EQ(Stocks(*stacks[0]->GetUnit(i)), balanced) << i;
    }
    ASSERT_EQ(StackStocks(*stacks[0]), StackStocks(*stacks[1]));
    ShareByTheUnitsQuestions(*stacks[0]);
    stacks[1]->ShareSupply();
    TSupplyBook book;
    ShareSupplyWith(*stacks[2], book);
    EXPECT_EQ(StackStocks(*stacks[1]), StackStocks(*stacks[0]));
    EXPECT_EQ(StackStocks(*stacks[2]), StackStocks(*stacks[0]));
    if (StackStocks(*stacks[0]) != before) ++moved;
  }
  EXPECT_GT(moved, 100);  // the draws make the sharing move stocks, not only leave them
}

// Adding stock on figures read for the unit goes as adding it does, one point per element per round up to each
// element's store, whatever the stocks and the count (none, some, more than the room): over units of faction B's
// doubled stores and guns beside infantry. Figures read where an element's model is not at its place in the table
// are not quiet, and those of a unit whose models all are, are.
TEST_F(SupplyStocksTest, AddingStockOnReadFiguresGoesAsAddingItDoes) {
  AddFactionDoublingInfantryStore();
  Models->Get(Infantry)->AmmoStore = 6;
  Models->Get(Infantry)->PowerStore = 5;
  TDraws next{2024u};
  for (int32_t round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<int32_t> models;
    for (int32_t k = 0, n = 1 + next(4); k < n; ++k) models.push_back(next(2) == 0 ? Infantry : Guns);
    TUnit* byFigures = ElementsOfModels(*stack_, models);
    TUnit* byStores = ElementsOfModels(*stack_, models);
    for (int32_t k = 0; k < byFigures->Count(); ++k) {
      const int32_t faction = next(3) == 0 ? FactionB : FactionA;
      const int32_t stock[3] = {next(25), next(8), next(7)};
      for (TUnit* unit : {byFigures, byStores}) {
        unit->GetSubUnit(k)->FactionUID = faction;
        for (int32_t kind = 0; kind <= 2; ++kind) StockOfKind(*unit->GetSubUnit(k), kind) = stock[kind];
      }
    }
    TUnitSupplyFigures figures;
    ReadSupplyFigures(*byFigures, figures);
    ASSERT_TRUE(figures.Quiet);
    const int32_t kind = next(3);
    const int32_t count = next(40);
    AddStockWith(*byFigures, figures, kind, count);
    byStores->AddStock(kind, count);
    for (int32_t each = 0; each <= 2; ++each) EXPECT_EQ(Stocks(*byFigures, each), Stocks(*byStores, each)) << each;
  }
  TUnitSupplyFigures figures;
  ReadSupplyFigures(*ElementsOfModels(*stack_, {Infantry, ModelPastTheTable}), figures);
  EXPECT_FALSE(figures.Quiet);
}

// The kinds of each unit a sharing says it left balanced are balanced: balancing one of them again moves nothing.
// Handed to the next sharing of stocks it left as they were, they make it end as a sharing that balances every
// unit anew does; and a unit outside the stack, or a sharing that meets a unit without elements, hands on none.
// Over draws of stocks and of the guns' figures (needs above their storage, needs of 0, and guns that keep what
// they hold or share it).
TEST_F(SupplyStocksTest, KindsASharingLeavesBalancedAreBalancedAndSpareTheNextSharing) {
  TModel* guns = Models->Get(Guns);
  const int32_t defs[] = {BrigadeDef, TrioDef, SmallDef, BrigadeDef};
  TDraws next{4242u};
  int32_t carried = 0, balancedAgain = 0;
  for (int32_t round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    DrawGunFigures(*guns, next);
    std::unique_ptr<TGroup> kept = MakeStack(FactionA, LandRegion, "Kept");
    std::unique_ptr<TGroup> fresh = MakeStack(FactionA, LandRegion, "Fresh");
    for (const int32_t def : defs) {
      ASSERT_NE(AddUnitOf(*kept, def), nullptr);
      ASSERT_NE(AddUnitOf(*fresh, def), nullptr);
    }
    for (int32_t i = 0; i < kept->Count(); ++i)
      for (int32_t k = 0; k < kept->GetUnit(i)->Count(); ++k) {
        const int32_t stock[3] = {next(round % 3 == 0 ? 40 : 14), next(7), next(3)};
        for (TGroup* stack : {kept.get(), fresh.get()})
          for (int32_t kind = 0; kind <= 2; ++kind) StockOfKind(*stack->GetUnit(i)->GetSubUnit(k), kind) = stock[kind];
      }
    TSupplyBook book;
    std::vector<uint8_t> balanced(static_cast<size_t>(kept->Count()), 0);
    ShareSupplyWith(*kept, book, balanced);
    ShareSupplyWith(*fresh, book);
    ASSERT_EQ(StackStocks(*kept), StackStocks(*fresh));
    for (int32_t i = 0; i < kept->Count(); ++i) {
      TUnit& unit = *kept->GetUnit(i);
      for (int32_t kind = 0; kind <= 2; ++kind) {
        if (!(balanced[static_cast<size_t>(i)] & (1u << kind))) continue;
        ++carried;
        const std::vector<int32_t> before = Stocks(unit, kind);
        TUnitSupplyFigures figures;
        ReadSupplyFigures(unit, figures);
        BalanceSupplyKindWith(unit, figures, kind);
        EXPECT_EQ(Stocks(unit, kind), before) << i << " " << kind;
      }
      if (balanced[static_cast<size_t>(i)] != 7) ++balancedAgain;
    }
    ShareSupplyWith(*kept, book, balanced);
    ShareSupplyWith(*fresh, book);
    EXPECT_EQ(StackStocks(*kept), StackStocks(*fresh));
  }
  EXPECT_GT(carried, 1000);      // the sharings leave kinds balanced to hand on
  EXPECT_GT(balancedAgain, 50);  // and leave some unbalanced, which the next one balances

  // A unit that answers another stack as its own: nothing of it is handed on.
  std::unique_ptr<TGroup> other = MakeStack(FactionA, LandRegion, "Other");
  TUnit* stranger = UnitWithSupply(TrioDef, {12, 0, 0});
  ASSERT_NE(UnitWithSupply(TrioDef, {30, 0, 0}), nullptr);
  stranger->ParentGroup = other.get();
  std::vector<uint8_t> handed(2, 0);
  TSupplyBook book;
  ShareSupplyWith(*stack_, book, handed);
  stranger->ParentGroup = stack_.get();
  EXPECT_EQ(handed[0], 0);

  // A unit without elements: the sharing is not made, and hands on nothing.
  std::unique_ptr<TGroup> broken = MakeStack(FactionA, LandRegion, "Broken");
  ASSERT_NE(AddUnitOf(*broken, TrioDef), nullptr);
  TUnit* emptied = AddUnitOf(*broken, TrioDef);
  ASSERT_NE(emptied, nullptr);
  std::vector<std::unique_ptr<TSubUnit>> taken;
  while (emptied->Count() > 0) taken.push_back(emptied->ExtractSubUnit(emptied->GetSubUnit(0)));
  std::vector<uint8_t> none(2, 7);
  ShareSupplyWith(*broken, book, none);
  EXPECT_EQ(none, std::vector<uint8_t>(2, 0));
}

// A sharing is said to leave its stocks settled where its gatherings show it: a second sharing of the stocks it
// left would gather as it did. Stacks whose general supply and ammunition the table gives, of trios of infantry
// (need 3 and 1, storage 10 and 4, all sharing) and of brigades whose guns (need 3, no storage) keep what they hold:
// the answer, and a second sharing (handed the kinds the first left balanced, as the step hands them) leaves the
// stocks as they are wherever the answer is yes.
TEST_F(SupplyStocksTest, ASharingIsSaidSettledWhereItsGatheringsShowSharingAgainLeavesItsStocks) {
  TModel* guns = Models->Get(Guns);
  guns->SupplyUsage = 3;
  guns->SupplyStore = 0;
  guns->AmmoUsage = 0;
  guns->ShareSupply = false;
  struct Case {
    std::vector<int32_t> defs, supply, ammo;  // the stocks element by element, unit after unit
    bool settled;
  };
  const std::vector<int32_t> trios = {TrioDef, TrioDef};
  const Case cases[] = {
      // Every element at its need or above: gathered again as before.
      {trios, {3, 3, 3, 3, 3, 5}, {1, 1, 1, 1, 1, 1}, true},
      // One below its need, which the pool fills: it gathers otherwise.
      {trios, {2, 3, 3, 3, 3, 5}, {1, 1, 1, 1, 1, 1}, false},
      // The pool fills every storage to the last point.
      {trios, {10, 10, 10, 10, 10, 10}, {1, 1, 1, 1, 1, 1}, true},
      // One point more lands on the last unit, which it leaves unbalanced...
      {trios, {10, 10, 10, 10, 10, 11}, {1, 1, 1, 1, 1, 1}, false},
      // ...unless the ammunition handed out after it balances that unit again.
      {trios, {10, 10, 10, 10, 10, 11}, {2, 2, 2, 2, 2, 2}, true},
      // The ammunition the guns keep: a second gathering would pool as much, but from other elements.
      {{BrigadeDef, TrioDef, SmallDef, BrigadeDef},
       {2, 0, 7, 4, 0, 0, 6, 3, 0, 6, 7, 0, 6, 0},
       {4, 0, 3, 3, 1, 0, 6, 4, 2, 5, 2, 6, 3, 3},
       false},
  };
  for (size_t at = 0; at < std::size(cases); ++at) {
    const Case& c = cases[at];
    SCOPED_TRACE(at);
    std::unique_ptr<TGroup> stack = MakeStack(FactionA, LandRegion, "Settled");
    size_t element = 0;
    for (const int32_t def : c.defs) {
      TUnit* unit = AddUnitOf(*stack, def);
      ASSERT_NE(unit, nullptr);
      for (int32_t i = 0; i < unit->Count(); ++i, ++element) {
        ASSERT_LT(element, c.supply.size());
        unit->GetSubUnit(i)->Supply = c.supply[element];
        unit->GetSubUnit(i)->Ammo = c.ammo[element];
        unit->GetSubUnit(i)->Power = 0;
      }
    }
    ASSERT_EQ(element, c.supply.size());
    TSupplyBook book;
    std::vector<uint8_t> balanced(c.defs.size(), 0);
    TSharingGathers gathers;
    ShareSupplyNoting(*stack, book, balanced, gathers);
    const std::vector<int32_t> left = StackStocks(*stack);
    EXPECT_EQ(SharingLeavesAsTheyAre(*stack, book, gathers), c.settled);
    ShareSupplyWith(*stack, book, balanced);
    if (c.settled) {
      EXPECT_EQ(StackStocks(*stack), left);
      EXPECT_EQ(balanced, std::vector<uint8_t>(c.defs.size(), 7));
    }
  }

  // A unit that answers another stack as its own: the sharing is not said settled.
  std::unique_ptr<TGroup> other = MakeStack(FactionA, LandRegion, "Other");
  TUnit* stranger = UnitWithSupply(TrioDef, {12, 0, 0});
  ASSERT_NE(UnitWithSupply(TrioDef, {30, 0, 0}), nullptr);
  stranger->ParentGroup = other.get();
  std::vector<uint8_t> handed(2, 0);
  TSupplyBook book;
  TSharingGathers gathers;
  ShareSupplyNoting(*stack_, book, handed, gathers);
  stranger->ParentGroup = stack_.get();
  EXPECT_FALSE(SharingLeavesAsTheyAre(*stack_, book, gathers));
}

// Over draws of stocks and of the guns' figures (needs above their storage, needs of 0, guns that keep what they
// hold or share it) beside trios and a detachment, now and then with power that no element can store: wherever a
// sharing is said settled, sharing its stocks again leaves them as they are and every unit balanced; and among
// those not said settled are stocks a second sharing moves.
TEST_F(SupplyStocksTest, StocksASharingIsSaidSettledInAreLeftAsTheyAreBySharingAgain) {
  TModel* guns = Models->Get(Guns);
  const int32_t defs[] = {BrigadeDef, TrioDef, SmallDef, BrigadeDef};
  TDraws next{8080u};
  int32_t settled = 0, movedAgain = 0;
  for (int32_t round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    DrawGunFigures(*guns, next);
    std::unique_ptr<TGroup> stack = MakeStack(FactionA, LandRegion, "Drawn");
    for (const int32_t def : defs) ASSERT_NE(AddUnitOf(*stack, def), nullptr);
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k)
        for (int32_t kind = 0; kind <= 2; ++kind)
          StockOfKind(*stack->GetUnit(i)->GetSubUnit(k), kind) =
              kind == 0 ? next(round % 3 == 0 ? 40 : 14) : kind == 1 || round % 4 == 0 ? next(7) : 0;
    TSupplyBook book;
    std::vector<uint8_t> balanced(static_cast<size_t>(stack->Count()), 0);
    TSharingGathers gathers;
    ShareSupplyNoting(*stack, book, balanced, gathers);
    const std::vector<int32_t> left = StackStocks(*stack);
    const bool said = SharingLeavesAsTheyAre(*stack, book, gathers);
    ShareSupplyWith(*stack, book, balanced);
    if (said) {
      ++settled;
      EXPECT_EQ(StackStocks(*stack), left);
      EXPECT_EQ(balanced, std::vector<uint8_t>(balanced.size(), 7));
    } else if (StackStocks(*stack) != left) {
      ++movedAgain;
    }
  }
  EXPECT_GT(settled, 50);
  EXPECT_GT(movedAgain, 50);
}

// A unit whose every element holds its store is balanced on read figures as the unit balances itself: left as it
// is, but where what its elements hold above their needs passes the 32-bit range, which the pool stops at (the
// elements' gaps from need to store at 2^24 and beyond, units of 128 elements and more) and the balancing moves
// stocks. The supply its infantry holds (need, store, element count, stocks; the stocks all at the store unless told).
TEST_F(SupplyStocksTest, AUnitHoldingEveryStoreIsBalancedAsTheUnitBalancesItself) {
  struct Case {
    int32_t need, store, count;
    std::vector<int32_t> stocks;  // empty: every element at its store
    bool moves;
  };
  const int32_t gapLimit = 1 << 24;
  const Case cases[] = {
      {3, 10, 3, {}, false},
      {3, 10, 3, {10, 10, 9}, false},  // one point below the last store: balanced as ever, which leaves it so
      {3, 10, 3, {10, 9, 10}, true},   // one point below another: the gap left moves to the last element
      {10, 10, 3, {}, false},          // stores no more than the needs
      {-2, 10, 3, {}, false},          // elements that make supply
      {0, gapLimit - 1, 3, {}, false},
      {0, gapLimit, 3, {}, false},
      {0, INT32_MAX, 3, {}, true},  // more than the range above the needs: the pool fills the first store alone
      {0, gapLimit - 1, 128, {}, false},
      {0, gapLimit - 1, 129, {}, true},
  };
  int32_t def = TrioDef + 1;  // a definition of the case's element count for each case, after the fixture's
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.need << " " << c.store << " " << c.count);
    TModel* infantry = Models->Get(Infantry);
    infantry->SupplyUsage = c.need;
    infantry->SupplyStore = c.store;
    const int32_t counted = def++;
    AddDef(counted, "Counted", {{Infantry, c.count}});
    const std::vector<int32_t> start =
        c.stocks.empty() ? std::vector<int32_t>(static_cast<size_t>(c.count), c.store) : c.stocks;
    TUnit* onFigures = UnitWithSupply(counted, start);
    TUnit* itself = UnitWithSupply(counted, start);
    ASSERT_NE(onFigures, nullptr);
    ASSERT_NE(itself, nullptr);
    TUnitSupplyFigures figures;
    ReadSupplyFigures(*onFigures, figures);
    BalanceSupplyKindWith(*onFigures, figures, 0);
    itself->BalanceSupplies();
    EXPECT_EQ(Stocks(*onFigures), Stocks(*itself));
    EXPECT_EQ(Stocks(*onFigures) != start, c.moves);
  }
}

// Balancing one kind alone moves that kind's stocks as the balancing of the whole unit does, and no stock of
// another kind: the sharing balances again only the kinds whose stocks moved.
TEST_F(SupplyStocksTest, BalancingOneKindMovesThatKindAsTheWholeBalancingDoes) {
  Models->Get(Infantry)->AmmoStore = 6;
  Models->Get(Infantry)->PowerStore = 5;
  struct Case {
    std::vector<int32_t> supply, ammo, power;
  };
  const Case cases[] = {
      {{30, 0, 0}, {0, 12, 0}, {0, 0, 9}},
      {{0, 0, 1}, {5, 5, 5}, {14, 0, 0}},
      {{2, 9, 4}, {1, 0, 20}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    for (int32_t kind = 0; kind <= 2; ++kind) {
      SCOPED_TRACE(kind);
      TUnit* whole = UnitWithSupply(TrioDef, c.supply);
      TUnit* alone = UnitWithSupply(TrioDef, c.supply);
      for (TUnit* unit : {whole, alone})
        for (int32_t i = 0; i < 3; ++i) {
          unit->GetSubUnit(i)->Ammo = c.ammo[static_cast<size_t>(i)];
          unit->GetSubUnit(i)->Power = c.power[static_cast<size_t>(i)];
        }
      TUnitSupplyFigures figures;
      ReadSupplyFigures(*alone, figures);
      BalanceSupplyKindWith(*alone, figures, kind);
      BalanceSuppliesWith(*whole, figures);
      const std::vector<int32_t>* start[3] = {&c.supply, &c.ammo, &c.power};
      for (int32_t other = 0; other <= 2; ++other)
        EXPECT_EQ(Stocks(*alone, other), other == kind ? Stocks(*whole, kind) : *start[other]) << other;
    }
  }
}

// A kind balanced once stays as it is when balanced again before its stocks move, which is what lets the
// resupply leave out a second balancing; and the day's use of a balanced unit is the same without balancing.
TEST_F(SupplyStocksTest, BalancingABalancedUnitAgainLeavesItAsItIs) {
  Models->Get(Infantry)->AmmoStore = 6;
  Models->Get(Infantry)->PowerStore = 5;
  const std::vector<std::vector<int32_t>> layouts = {{30, 0, 0}, {0, 0, 1}, {2, 9, 4}, {12, 0, 7}, {35, 0, 0},
                                                     {1, 14, 2}, {0, 0, 40}, {5, 5, 5}, {9, 1, 0}, {3, 3, 3}};
  for (size_t l = 0; l < layouts.size(); ++l) {
    SCOPED_TRACE(l);
    const std::vector<int32_t>& supply = layouts[l];
    const std::vector<int32_t>& ammo = layouts[(l + 3) % layouts.size()];
    const std::vector<int32_t>& power = layouts[(l + 7) % layouts.size()];
    TUnit* once = UnitWithSupply(TrioDef, supply);
    TUnit* twice = UnitWithSupply(TrioDef, supply);
    for (TUnit* unit : {once, twice})
      for (int32_t i = 0; i < 3; ++i) {
        unit->GetSubUnit(i)->Ammo = ammo[static_cast<size_t>(i)];
        unit->GetSubUnit(i)->Power = power[static_cast<size_t>(i)];
      }
    TUnitSupplyFigures figures;
    ReadSupplyFigures(*once, figures);
    BalanceSuppliesWith(*once, figures);
    BalanceSuppliesWith(*twice, figures);
    for (int32_t kind = 0; kind <= 2; ++kind) BalanceSupplyKindWith(*twice, figures, kind);
    for (int32_t kind = 0; kind <= 2; ++kind) EXPECT_EQ(Stocks(*twice, kind), Stocks(*once, kind)) << kind;
    SetRandSeed(41);
    const bool paid = ConsumeDailySupplyWith(*once, figures, 0, 150);
    SetRandSeed(41);
    EXPECT_EQ(ConsumeBalancedDailySupply(*twice, figures, 0, 150), paid);
    EXPECT_EQ(Stocks(*twice, 0), Stocks(*once, 0));
  }
}

TEST_F(SupplyStocksTest, SharingStopsAtAUnitWithoutSubUnits) {
  TUnit* first = UnitWithSupply(SmallDef, {10});
  stack_->CreateUnit(SmallDef, -2, 2, "Empty");
  TUnit* third = UnitWithSupply(SmallDef, {0});
  stack_->ShareSupply();
  EXPECT_EQ(first->GetSubUnit(0)->Supply, 10);
  EXPECT_EQ(third->GetSubUnit(0)->Supply, 0);
}

TEST_F(SupplyStocksTest, StackStateStocksDaysLeftAndPercent) {
  EXPECT_EQ(stack_->GetSupplyState(), 2);
  EXPECT_EQ(stack_->GetSupplyPercent(0), 0);
  EXPECT_DOUBLE_EQ(stack_->GetSupplyDaysLeft(0), 99.0);
  TUnit* first = UnitWithSupply(SmallDef, {9});
  TUnit* second = UnitWithSupply(SmallDef, {3});
  struct StateCase {
    int32_t a, b, state;
  };
  for (const StateCase& c : {StateCase{1, 1, 0}, StateCase{1, 0, 1}, StateCase{0, 0, 2}}) {
    first->Supplied = c.a;
    second->Supplied = c.b;
    EXPECT_EQ(stack_->GetSupplyState(), c.state);
  }
  EXPECT_EQ(stack_->GetTotalSupplies(0), 12);
  EXPECT_EQ(stack_->GetDailySupplyUse(0), 6);
  EXPECT_DOUBLE_EQ(stack_->GetSupplyDaysLeft(0), 2.0);
  EXPECT_DOUBLE_EQ(stack_->GetSupplyDaysLeft(2), 99.0);  // no power is used
  // 8 ammunition for 2 a day lasts 4 days; general supply is the shortest.
  EXPECT_DOUBLE_EQ(stack_->GetSupplyDaysLeft(1), 4.0);
  EXPECT_DOUBLE_EQ(stack_->GetMinSupplyDaysLeft(), 2.0);
  EXPECT_EQ(stack_->GetTotalStorage(0), 20);
  EXPECT_EQ(stack_->GetSupplyPercent(0), 60);
  EXPECT_TRUE(stack_->NeedsSupply(0));
  EXPECT_EQ(stack_->CountUnitsUsingSupply(), 2);
  first->GetSubUnit(0)->Supply = 40;
  EXPECT_EQ(stack_->GetSupplyPercent(0), 100);
  EXPECT_FALSE(stack_->NeedsSupply(0));
}

// A stack's supply percentage takes each element's own store, however far apart in the stack the elements of one
// model and faction stand and however many kinds of element the stack holds, as the stack's sums of stores and
// stocks give it.
TEST_F(SupplyStocksTest, StackPercentTakesEachElementsOwnStoreWhereverItStands) {
  AddFactionDoublingInfantryStore();
  Models->Get(Leader)->SupplyStore = 4;
  struct Element {
    int32_t model, faction, stock;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<Element>> units;  // three elements each
    int32_t percent;
  };
  const Element a{Infantry, FactionA, 5}, b{Infantry, FactionB, 5}, g{Guns, FactionA, 5}, gb{Guns, FactionB, 5},
      l{Leader, FactionA, 4}, lb{Leader, FactionB, 0};
  const Case cases[] = {
      {"one kind", {{a, a, a}, {a, a, a}}, 50},                               // 30 of 60
      {"the other faction in the second unit", {{a, a, a}, {a, b, a}}, 43},  // 30 of 70
      {"the other faction first", {{b, a, a}, {a, a, b}}, 38},               // 30 of 80
      {"another model between", {{a, g, a}, {g, a, g}}, 59},                 // 30 of 51
      {"six kinds", {{a, b, g}, {gb, l, lb}, {a, b, g}, {lb, l, gb}}, 0},    // worked out from the stores
      {"the kind before of the same model", {{a, a, b}, {b, a, a}}, 0},
      {"the kind before of the same faction", {{g, g, a}, {a, g, g}}, 0},
      {"a kind again once its entry was given to a fifth", {{a, b, g}, {gb, l, l}, {a, a, b}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stack = MakeStack(FactionA, LandRegion, "Measured");
    int64_t stores = 0, stocks = 0;
    for (const std::vector<Element>& elements : c.units) {
      TUnit* unit = AddUnitOf(*stack, TrioDef);
      ASSERT_TRUE(unit && unit->Count() == 3);
      for (int32_t i = 0; i < 3; ++i) {
        TSubUnit& element = *unit->GetSubUnit(i);
        element.ModelUID = elements[static_cast<size_t>(i)].model;
        element.FactionUID = elements[static_cast<size_t>(i)].faction;
        element.Supply = elements[static_cast<size_t>(i)].stock;
        stores += element.GetSupplyStore();
        stocks += element.Supply;
      }
    }
    ASSERT_EQ(stack->GetTotalStorage(0), stores);
    ASSERT_EQ(stack->GetTotalSupplies(0), stocks);
    const int32_t percent = SupplyPercentOf(static_cast<int32_t>(stores), static_cast<int32_t>(stocks));
    if (c.percent > 0) {
      EXPECT_EQ(percent, c.percent);
    }
    EXPECT_EQ(stack->GetSupplyPercent(0), percent);
    for (const int32_t kind : {1, 2}) {
      const int32_t sums = SupplyPercentOf(stack->GetTotalStorage(kind), stack->GetTotalSupplies(kind));
      EXPECT_EQ(stack->GetSupplyPercent(kind), sums) << kind;
    }
  }
}

TEST_F(SupplyStocksTest, StackConsumptionChargesEachUnitItsShare) {
  TUnit* first = UnitWithSupply(SmallDef, {9});
  TUnit* second = UnitWithSupply(SmallDef, {3});
  // 50% of a use of 3 rounds half to even to 2; the second can spare nothing.
  EXPECT_FALSE(stack_->ConsumeSupply(0, 50));
  EXPECT_EQ(first->GetSubUnit(0)->Supply, 7);
  EXPECT_EQ(second->GetSubUnit(0)->Supply, 3);
  EXPECT_TRUE(stack_->ConsumeSupply(0, 0));
}

TEST_F(SupplyStocksTest, DecaySparesTheFirstSubUnitAndProtectedModels) {
  TUnit* unit = UnitWithSupply(TrioDef, {8, 8, 8});
  EXPECT_EQ(stack_->ApplySupplyDecay(100, 1), 0);
  EXPECT_EQ(stack_->ApplySupplyDecay(0, 0), 0);
  EXPECT_EQ(Stocks(*unit), (std::vector<int32_t>{8, 8, 8}));
  EXPECT_EQ(stack_->ApplySupplyDecay(100, 0), 16);
  EXPECT_EQ(Stocks(*unit), (std::vector<int32_t>{8, 0, 0}));

  for (int32_t i = 0; i < 3; ++i) unit->GetSubUnit(i)->Supply = 8;
  Models->Get(Infantry)->Attributes = "*Winterized* 20|*SupplyDecayProtect* 100";
  EXPECT_EQ(stack_->ApplySupplyDecay(100, 0), 0);

  // Half the points at risk: the same seed loses the same points.
  Models->Get(Infantry)->Attributes = "";
  SetRandSeed(4242);
  const int32_t lost = stack_->ApplySupplyDecay(50, 0);
  EXPECT_GT(lost, 0);
  EXPECT_LT(lost, 16);
  EXPECT_EQ(unit->GetTotalCurrentSupplies(0), 24 - lost);
  for (int32_t i = 0; i < 3; ++i) unit->GetSubUnit(i)->Supply = 8;
  SetRandSeed(4242);
  EXPECT_EQ(stack_->ApplySupplyDecay(50, 0), lost);

  stack_ = MakeStack(FactionA, LandRegion, "Lone");
  TUnit* lone = UnitWithSupply(SmallDef, {8});
  EXPECT_EQ(stack_->ApplySupplyDecay(100, 0), 0);
  EXPECT_EQ(lone->GetSubUnit(0)->Supply, 8);
}

TEST_F(SupplyStocksTest, AttributeValues) {
  struct Case {
    const char* attributes;
    const char* tag;
    int32_t value;
  };
  const Case cases[] = {{"*Winterized* 50", "*winterized*", 50}, {"*Winterized*", "*Winterized*", 1},
                        {"A 3|*Winterized* x", "*Winterized*", 0}, {"A 3| B 7", "b", 7},
                        {"", "*Winterized*", 0},                   {"A 3|A 9", "A", 3}};
  TUnit* unit = UnitWithSupply(SmallDef, {0});
  for (const Case& c : cases) {
    Models->Get(Infantry)->Attributes = c.attributes;
    EXPECT_EQ(unit->GetSubUnit(0)->GetAttributeValue(c.tag), c.value) << c.attributes << " " << c.tag;
  }
}

// The book of values by address finds each key's own value again, whatever was added after it and in whatever order
// it is asked, keeps every reference it gave good while its table grows, and says "added" only the first time.
TEST(AddressBookTest, FindsEachKeysOwnValueAgainWhileItGrows) {
  std::vector<int64_t> objects(5000);  // neighbouring addresses, as the elements of one list have
  TAddressBook<int64_t, int32_t> book;
  std::vector<int32_t*> given;
  for (size_t i = 0; i < objects.size(); ++i) {
    const auto [value, added] = book.Entry(&objects[i]);
    EXPECT_TRUE(added) << i;
    EXPECT_EQ(value, 0) << i;
    value = static_cast<int32_t>(i) + 1;
    given.push_back(&value);
    // Asked at once again, the key finds what it was just given.
    EXPECT_EQ(&book.Entry(&objects[i]).first, &value) << i;
  }
  EXPECT_EQ(book.Count(), objects.size());
  for (size_t i = objects.size(); i-- > 0;) {
    const auto [value, added] = book.Entry(&objects[i]);
    EXPECT_FALSE(added) << i;
    EXPECT_EQ(&value, given[i]) << i;
    EXPECT_EQ(value, static_cast<int32_t>(i) + 1) << i;
  }
  EXPECT_EQ(book.Count(), objects.size());
}

// The supply book answers each unit's figures as reading them anew does, and the same kept figures each time it is
// asked again, while figures of other units are added after them (many blocks of room, and units too large for
// one); the usage modifier of a stack is the stack's own.
// The book reads an element of a model and faction met before in the same stack once; units of the stack whose
// elements are of another faction (whose modifiers double the store) or another model still get their own.
TEST_F(SupplyStocksTest, SupplyBookGivesEachElementOfAStackItsOwnModelsAndFactionsFigures) {
  AddFactionDoublingInfantryStore();
  std::unique_ptr<TGroup> second = MakeStack(FactionA, LandRegion, "Second Army");
  TSupplyBook book;
  std::vector<TUnit*> units;
  for (int32_t n = 0; n < 12; ++n) {
    TUnit* unit = n % 3 == 2 ? AddUnitOf(*second, TrioDef) : UnitWithSupply(TrioDef, {0, 0, 0});
    ASSERT_NE(unit, nullptr);
    // Elements of faction B and of the guns' model, in changing places.
    if (n % 2 == 1) unit->GetSubUnit(n % 3)->FactionUID = FactionB;
    if (n % 4 == 0) unit->GetSubUnit((n / 4) % 3)->ModelUID = Guns;
    units.push_back(unit);
  }
  for (TUnit* unit : units) book.FiguresOf(*unit);
  for (size_t n = 0; n < units.size(); ++n) {
    const TUnitSupplyFigures& kept = book.FiguresOf(*units[n]);
    for (int32_t i = 0; i < units[n]->Count(); ++i) {
      const TSubUnit& element = *units[n]->GetSubUnit(i);
      const size_t at = static_cast<size_t>(i);
      EXPECT_EQ(kept.Needs[0][at], element.GetSupplyUsage()) << n << " " << i;
      EXPECT_EQ(kept.Stores[0][at], element.GetSupplyStore()) << n << " " << i;
      EXPECT_EQ(kept.Needs[1][at], element.GetAmmoUsage()) << n << " " << i;
      EXPECT_EQ(kept.Stores[1][at], element.GetAmmoStore()) << n << " " << i;
      EXPECT_EQ(kept.Stores[2][at], element.GetPowerStore()) << n << " " << i;
    }
  }
  EXPECT_EQ(book.FiguresOf(*units[1]).Stores[0][1], 20);  // faction B's infantry
  EXPECT_EQ(book.FiguresOf(*units[3]).Stores[0][0], 20);
  EXPECT_EQ(book.FiguresOf(*units[0]).Stores[0][0], 7);  // the guns
}

TEST_F(SupplyStocksTest, SupplyBookKeepsEachUnitsOwnFigures) {
  constexpr int32_t HordeDef = 5;
  constexpr int32_t HordeSize = 700;  // more values than a block of the book's room holds
  AddDef(HordeDef, "Horde", {{Infantry, HordeSize - 1}, {Guns, 1}});
  Models->Get(Infantry)->AmmoStore = 6;
  TSupplyBook book;
  std::vector<TUnit*> units;
  std::vector<const TUnitSupplyFigures*> first;
  for (int32_t n = 0; n < 1500; ++n) {
    TUnit* unit = n % 400 == 399 ? UnitWithSupply(HordeDef, std::vector<int32_t>(HordeSize, 2))
                  : UnitWithSupply(n % 2 == 0 ? TrioDef : SmallDef,
                                   n % 2 == 0 ? std::vector<int32_t>{1, 2, 3} : std::vector<int32_t>{4});
    ASSERT_NE(unit, nullptr);
    units.push_back(unit);
    first.push_back(&book.FiguresOf(*unit));
  }
  for (size_t n = 0; n < units.size(); ++n) {
    const TUnitSupplyFigures& kept = book.FiguresOf(*units[n]);
    EXPECT_EQ(&kept, first[n]) << n;
    TUnitSupplyFigures fresh;
    ReadSupplyFigures(*units[n], fresh);
    for (size_t kind = 0; kind < 3; ++kind) {
      ASSERT_EQ(kept.Needs[kind].size(), static_cast<size_t>(units[n]->Count())) << n;
      EXPECT_TRUE(std::equal(kept.Needs[kind].begin(), kept.Needs[kind].end(), fresh.Needs[kind].begin())) << n;
      EXPECT_TRUE(std::equal(kept.Stores[kind].begin(), kept.Stores[kind].end(), fresh.Stores[kind].begin())) << n;
    }
  }
  EXPECT_EQ(book.UsageModifierOf(*stack_), stack_->GetSupplyUsageModifier());
  EXPECT_EQ(book.UnitUsageModifier(*units[7]), stack_->GetSupplyUsageModifier());
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

// A supply column (family 72) carrying 40 points of general supply.
class SupplyUnitsTest : public SupplyStocksTest {
 protected:
  static constexpr int32_t Wagons = 5, ColumnDef = 5;

  SupplyUnitsTest() {
    AddModel(Wagons, "Supply wagons", 72, 2, 20, 0, LandKind)->SupplyStore = 40;
    AddDef(ColumnDef, "Supply Column", {{Wagons, 1}});
  }
};

TEST_F(SupplyUnitsTest, SupplyUnitsHoldShareAndRoom) {
  TUnit* trio = UnitWithSupply(TrioDef, {10, 10, 2});
  TUnit* column = UnitWithSupply(ColumnDef, {5});
  ASSERT_TRUE(column->IsSupplyUnit());
  EXPECT_EQ(stack_->CountSupplyUnits(), 1);
  EXPECT_EQ(stack_->GetSupplyUnitStorage(0), 40);
  EXPECT_EQ(stack_->GetSupplyUnitStock(0), 5);
  EXPECT_EQ(stack_->GetSupplyUnitRoom(0), 35);
  EXPECT_EQ(stack_->GetSupplyUnitShare(0), 20);  // half its storage
  EXPECT_TRUE(stack_->HasSupplyUnitRoom());

  // Only the column takes what is meant for supply units; the rest comes back.
  EXPECT_EQ(stack_->FillSupply(0, 50, true), 15);
  EXPECT_EQ(Stocks(*column), std::vector<int32_t>{40});
  EXPECT_EQ(Stocks(*trio), (std::vector<int32_t>{10, 10, 2}));
  EXPECT_FALSE(stack_->HasSupplyUnitRoom());  // its ammunition is full and it carries no power
  EXPECT_EQ(stack_->FillSupply(0, 3, false), 0);
  EXPECT_EQ(Stocks(*trio), (std::vector<int32_t>{10, 10, 5}));
  EXPECT_EQ(stack_->FillSupply(0, -4, false), 0);

  EXPECT_EQ(stack_->TakeSupply(0, 100, true), 60);
  EXPECT_EQ(Stocks(*column), std::vector<int32_t>{0});
  EXPECT_EQ(stack_->GetTotalSupplies(0), 25);
}

TEST_F(SupplyUnitsTest, TransferStopsWhenEitherSideRunsOut) {
  UnitWithSupply(TrioDef, {4, 0, 0});
  UnitWithSupply(ColumnDef, {3});
  auto other = MakeStack(FactionA, LandRegion, "Second Army");
  TUnit* receiver = AddUnitOf(*other, TrioDef);
  for (int32_t i = 0; i < receiver->Count(); ++i) receiver->GetSubUnit(i)->Supply = 9;
  // Room for 3 points only.
  stack_->TransferSupply(other.get(), 0, false, 5);
  EXPECT_EQ(other->GetTotalSupplies(0), 30);
  EXPECT_EQ(stack_->GetTotalSupplies(0), 4);
  // A full target takes nothing, and the point taken goes back.
  stack_->TransferSupply(other.get(), 0, false, 2);
  EXPECT_EQ(stack_->GetTotalSupplies(0), 4);
  // Supply units only: the points come from the column alone.
  for (int32_t i = 0; i < receiver->Count(); ++i) receiver->GetSubUnit(i)->Supply = 0;
  const int32_t columnStock = stack_->GetSupplyUnitStock(0);
  stack_->TransferSupply(other.get(), 0, true, 10);
  EXPECT_EQ(stack_->GetSupplyUnitStock(0), 0);
  EXPECT_EQ(other->GetTotalSupplies(0), columnStock);
  EXPECT_EQ(stack_->GetTotalSupplies(0), 4 - columnStock);
}

}  // namespace
}  // namespace tolk::testing
