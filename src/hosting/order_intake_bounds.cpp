// Order intake: the bounds of every text and number that an orders file carries, kept before the merge takes them.
#include <climits>
#include <string>
#include <string_view>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "hosting/order_intake.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"

namespace tolk {

namespace {

// Texts. The rename dialog takes at most 20 characters for a stack; the
// names the game makes (stacks, units, structures, headquarters tags) and
// the other labels have no entry box and stay far below 255 characters.
constexpr size_t MaxStackCustomName = 20;
constexpr size_t MaxLabel = 255;
// A faction's text slots hold lists with an entry per region, merchandise or
// decision; the largest of a big map stays well below this.
constexpr size_t MaxFactionSlot = 256 * 1024;

// Numbers, as the stack panel and the keys can set them.
constexpr int32_t MaxPosture = 2;          // 0 offensive, 1 defensive, 2 passive
constexpr int32_t MaxROE = 3;              // the four rules-of-engagement buttons
constexpr int32_t MaxSpecialOrder = 34;    // the special-order buttons 1 to 34
constexpr int32_t MaxCombinationKind = 3;  // 0 plain, 1 to 3 the combined kinds
constexpr int32_t MaxUpgradeRequest = 2;   // 0 none, 1 or 2 the definition's upgrades
constexpr int32_t MaxTaxKey = 5;           // census, corporate, excise, tariff, income, maritime
constexpr int32_t MaxPercent = 100;        // taxes, sale and conversion percentages
// Wait modes: none, one turn, until healed, permanent.
bool IsWaitMode(int32_t mode) { return mode == 0 || mode == 1 || mode == 999 || mode == -999; }

bool IsRegion(int32_t uid) { return RegionDefs && uid >= 0 && uid < RegionDefs->Count(); }

void Refused(std::initializer_list<LogValue> values) { WriteLog(values, LogError, ChannelHost, false, false); }

// A text over its limit: replaced by the game's own (`kept`, none for an
// object the game does not have, which gives an empty text) and logged with
// its length (the text itself could fill the log). Kept out of the checks'
// way: the orders of a large game hold hundreds of thousands of texts, and
// nearly every one is within its limit.
[[gnu::noinline, gnu::cold]] void RefuseText(std::string& text, size_t limit, const std::string* kept,
                                             const std::string& faction, std::string_view object, int32_t uid,
                                             std::string_view field) {
  Refused({"Faction", faction, object, uid, field, "of", static_cast<int64_t>(text.size()),
           "characters refused, limit", static_cast<int64_t>(limit)});
  if (kept && kept->size() <= limit)
    text = *kept;
  else
    text.clear();
}

// Keeps a text within its limit (see RefuseText). The game's text is only
// pointed to, and copied only into a text refused; `kept` finds it only then.
template <typename Kept>
inline void BoundText(std::string& text, size_t limit, const Kept& kept, const std::string& faction,
                      std::string_view object, int32_t uid, std::string_view field) {
  if (text.size() > limit) RefuseText(text, limit, kept(), faction, object, uid, field);
}

// A number outside its range: logged, and the game's own value takes its place.
[[gnu::noinline, gnu::cold]] void RefuseNumber(int32_t& value, int32_t kept, const std::string& faction,
                                               std::string_view object, int32_t uid, std::string_view name,
                                               std::string_view field) {
  Refused({"Faction", faction, object, uid, name, field, value, "refused"});
  value = kept;
}

// Keeps a number within its range (see RefuseNumber); `kept` finds the game's value only for a number refused.
template <typename Kept>
inline void BoundNumber(int32_t& value, bool valid, const Kept& kept, const std::string& faction,
                        std::string_view object, int32_t uid, std::string_view name, std::string_view field) {
  if (!valid) RefuseNumber(value, kept(), faction, object, uid, name, field);
}

// The game's own object of the UID an orders object carries, looked up the first time a refused value asks for
// it: nearly every value is within its bounds, and the look-up would read the game's object for nothing.
template <typename T, typename Find>
class GameTwin {
 public:
  explicit GameTwin(Find find) : find_(find) {}
  const T* operator()() const {
    if (!looked_) {
      twin_ = find_();
      looked_ = true;
    }
    return twin_;
  }

 private:
  Find find_;
  mutable const T* twin_ = nullptr;
  mutable bool looked_ = false;
};

template <typename T, typename Find>
GameTwin<T, Find> TwinOf(Find find) {
  return GameTwin<T, Find>(find);
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

void BoundStack(const TFaction& game, TGroup& stack, const std::string& faction) {
  const auto twin = TwinOf<TGroup>([&] { return game.GetGroupByUID(stack.UID, true); });
  const auto keptText = [&](std::string TGroup::*field) {
    return [&twin, field]() -> const std::string* { return twin() ? &(twin()->*field) : nullptr; };
  };
  const auto kept = [&](int32_t TGroup::*field, int32_t without) {
    return [&twin, field, without] { return twin() ? twin()->*field : without; };
  };
  BoundText(stack.Name, MaxLabel, keptText(&TGroup::Name), faction, "Group", stack.UID, "name");
  BoundText(stack.CustomName, MaxStackCustomName, keptText(&TGroup::CustomName), faction, "Group", stack.UID,
            "custom name");
  BoundText(stack.AuxText, MaxLabel, keptText(&TGroup::AuxText), faction, "Group", stack.UID, "text");
  BoundText(stack.AIComment, MaxLabel, keptText(&TGroup::AIComment), faction, "Group", stack.UID, "comment");
  // The name shown, as the texts above left it: nothing below changes the stack's name or custom name.
  const std::string& name = stack.ShownName();

  // A new stack starts as the game makes one: defensive, no wait, outside.
  BoundNumber(stack.Posture, InRange(stack.Posture, 0, MaxPosture), kept(&TGroup::Posture, 1), faction, "Group",
              stack.UID, name, "posture");
  BoundNumber(stack.ROE, InRange(stack.ROE, 0, MaxROE), kept(&TGroup::ROE, 1), faction, "Group", stack.UID, name,
              "rules of engagement");
  BoundNumber(stack.WaitMode, IsWaitMode(stack.WaitMode), kept(&TGroup::WaitMode, 0), faction, "Group", stack.UID,
              name, "wait mode");
  BoundNumber(stack.InStructure, InRange(stack.InStructure, 0, 1), kept(&TGroup::InStructure, 0), faction, "Group",
              stack.UID, name, "in-structure state");
  // The tab flag, or the region a distant unload is being set up for.
  BoundNumber(stack.Tabbed, InRange(stack.Tabbed, -1, 1) || IsRegion(stack.Tabbed), kept(&TGroup::Tabbed, 0),
              faction, "Group", stack.UID, name, "tab flag");
  BoundNumber(stack.RedeployRegionUID, stack.RedeployRegionUID == -1 || IsRegion(stack.RedeployRegionUID),
              kept(&TGroup::RedeployRegionUID, -1), faction, "Group", stack.UID, name, "redeployment region");
  BoundNumber(stack.EndSubSpace, IsRegion(stack.EndSubSpace), kept(&TGroup::EndSubSpace, stack.StartSubSpace),
              faction, "Group", stack.UID, name, "destination region");
  BoundNumber(stack.LinkGroupUID, stack.LinkGroupUID == -1 || stack.LinkGroupUID > 0, [] { return -1; }, faction,
              "Group", stack.UID, name, "transport link");

  // An intercept target names a unit of a faction of the game, or nothing at
  // all; the target is only a reference, and a faction that does not exist
  // would be reported on every day of every turn without ever being cleared.
  const bool noTarget = stack.InterceptFactionUID == -1 && stack.InterceptUnitUID == -1;
  const bool targetValid =
      noTarget || (stack.InterceptUnitUID >= 0 && stack.InterceptFactionUID != -1 &&
                   (stack.InterceptFactionUID == game.UID ||
                    map_links::FactionByUID(stack.InterceptFactionUID, false) != nullptr));
  if (!targetValid) {
    Refused({"Faction", faction, "Group", stack.UID, name, "intercept target", stack.InterceptFactionUID,
             stack.InterceptUnitUID, "refused"});
    stack.InterceptFactionUID = twin() ? twin()->InterceptFactionUID : -1;
    stack.InterceptUnitUID = twin() ? twin()->InterceptUnitUID : -1;
  }

  // A route passes through regions of the map, each at most once.
  bool routeValid = !RegionDefs || stack.Path.Count() <= RegionDefs->Count();
  for (int32_t i = 0; routeValid && i < stack.Path.Count(); ++i) routeValid = IsRegion(stack.Path.Get(i));
  if (!routeValid) {
    Refused({"Faction", faction, "Group", stack.UID, name, "route of", stack.Path.Count(), "regions refused"});
    stack.Path.Clear();
    if (twin()) stack.Path.CopyFrom(twin()->Path);
  }
  bool ordersValid = stack.Orders.Count() <= MaxSpecialOrder;
  int32_t badOrder = 0;
  for (int32_t i = 0; ordersValid && i < stack.Orders.Count(); ++i) {
    badOrder = stack.Orders.Get(i);
    ordersValid = InRange(badOrder, 1, MaxSpecialOrder);
  }
  if (!ordersValid) {
    Refused({"Faction", faction, "Group", stack.UID, name, "special orders refused, order", badOrder, "of",
             stack.Orders.Count()});
    stack.Orders.Clear();
    if (twin()) stack.Orders.CopyFrom(twin()->Orders);
  }
}

// The game faction's own sub-unit of the copy's UID when its hits differ from the copy's; nullptr when they are
// the same or the faction has no such sub-unit. Where the game's forces are indexed, the sub-unit the index holds
// is asked for its hits first, and whether it is the faction's (which reads its unit and its stack) only when they
// differ: nearly every sub-unit's are the same.
TSubUnit* GameSubUnitOfOtherHits(const TFaction& game, const TSubUnit& copy) {
  if (game.Factions && game.Factions->IndexesForces()) {
    const TSubUnit* indexed = TForceIndex::FindSubUnit(copy.UID);
    if (!indexed || indexed->Hits == copy.Hits) return nullptr;
  }
  TSubUnit* own = game.GetSubUnitByUID(copy.UID, true);
  return own && own->Hits != copy.Hits ? own : nullptr;
}

void BoundUnit(const TFaction& game, TUnit& unit, const std::string& faction) {
  const auto twin = TwinOf<TUnit>([&] { return game.GetUnitByUID(unit.UID, true); });
  const auto kept = [&](std::string TUnit::*field) {
    return [&twin, field]() -> const std::string* { return twin() ? &(twin()->*field) : nullptr; };
  };
  BoundText(unit.Name, MaxLabel, kept(&TUnit::Name), faction, "Unit", unit.UID, "name");
  BoundText(unit.CombiName, MaxLabel, kept(&TUnit::CombiName), faction, "Unit", unit.UID, "combination name");
  BoundText(unit.CombiList, MaxLabel, kept(&TUnit::CombiList), faction, "Unit", unit.UID, "combination list");
  BoundText(unit.HQTag, MaxLabel, kept(&TUnit::HQTag), faction, "Unit", unit.UID, "headquarters tag");
  BoundText(unit.HQAttachTag, MaxLabel, kept(&TUnit::HQAttachTag), faction, "Unit", unit.UID,
            "headquarters attachment");
  BoundNumber(unit.FormedLevel, InRange(unit.FormedLevel, 0, MaxCombinationKind),
              [&twin] { return twin() ? twin()->FormedLevel : 0; },
              faction, "Unit", unit.UID, unit.Name, "combination kind");
  // The game's sub-units keep their own state whatever the orders say (the
  // intake moves the game's sub-units); a changed hit count is a forgery.
  for (int32_t s = 0; s < unit.Count(); ++s) {
    const TSubUnit* subUnit = unit.GetSubUnit(s);
    if (TSubUnit* own = GameSubUnitOfOtherHits(game, *subUnit))
      Refused({"Faction", faction, "SubUnit", subUnit->UID, own->GetName(), "hits", subUnit->Hits, "refused"});
  }
}

void BoundStructure(TRegion* gameRecord, TStructure& wanted, const std::string& faction) {
  const auto twin = TwinOf<TStructure>([&]() -> const TStructure* {
    return gameRecord ? gameRecord->Structures.GetStrucByUID(wanted.UID, true) : nullptr;
  });
  BoundText(wanted.CustomName, MaxLabel,
            [&twin]() -> const std::string* { return twin() ? &twin()->CustomName : nullptr; }, faction, "Structure",
            wanted.UID, "custom name");
  BoundNumber(wanted.UpgradeOrder, InRange(wanted.UpgradeOrder, 0, MaxUpgradeRequest),
              [&twin] { return twin() ? twin()->UpgradeOrder : 0; }, faction, "Structure", wanted.UID, wanted.Name,
              "upgrade request");
  BoundNumber(wanted.DestroyOrder, InRange(wanted.DestroyOrder, 0, 1),
              [&twin] { return twin() ? twin()->DestroyOrder : 0; }, faction, "Structure", wanted.UID, wanted.Name,
              "demolition request");
}

// A keyed list whose every key and value lies in its range; a list with one
// entry outside is refused whole, and the faction keeps its own.
void BoundKeyedList(TFaction& orders, const TFaction& game, TDoubleList TFaction::*member, int32_t slot,
                    int32_t maxKey, int32_t maxValue, const std::string& faction, std::string_view field) {
  TDoubleList& list = orders.*member;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const int32_t key = list.Keys().Get(i);
    const int32_t value = list.Values().Get(i);
    if (InRange(key, 0, maxKey) && InRange(value, 0, maxValue)) continue;
    Refused({"Faction", faction, "Faction", orders.UID, field, "key", key, "value", value, "refused"});
    list = game.*member;
    orders.TextSlots[static_cast<size_t>(slot)] = game.TextSlots[static_cast<size_t>(slot)];
    return;
  }
}

}  // namespace

void BoundOrders(const TFaction& game, TFaction& orders) {
  const std::string faction = game.GetFactionName();
  for (TGroup* stack : orders.Groups()) {
    BoundStack(game, *stack, faction);
    for (int32_t u = 0; u < stack->Count(); ++u) BoundUnit(game, *stack->GetUnit(u), faction);
  }
  for (int32_t r = 0; r < orders.Regions->Count(); ++r) {
    TRegion* record = orders.Regions->Get(r);
    TRegion* gameRecord = game.Regions->Fetch(record->UID, false);
    for (int32_t s = 0; s < record->Structures.Count(); ++s)
      BoundStructure(gameRecord, *record->Structures.Get(s), faction);
  }

  // The faction's own settings: a slot too long is refused with the list
  // read from it.
  struct CarriedSlot {
    int32_t slot;
    void (*keep)(TFaction& orders, const TFaction& game);
  };
  static const CarriedSlot carried[] = {
      {19, [](TFaction& o, const TFaction& g) { o.ActorsBuilt = g.ActorsBuilt; }},
      {31, [](TFaction& o, const TFaction& g) { o.Taxes = g.Taxes; }},
      {34, nullptr},
      {35, nullptr},
      {40, nullptr},
      {53, [](TFaction& o, const TFaction& g) { o.SalePercents = g.SalePercents; }},
      {55, [](TFaction& o, const TFaction& g) { o.UnitCheckList = g.UnitCheckList; }},
      {65, [](TFaction& o, const TFaction& g) { o.KeyedList65 = g.KeyedList65; }},
      {68, [](TFaction& o, const TFaction& g) { o.DecisionQueue = g.DecisionQueue; }},
      {78, [](TFaction& o, const TFaction& g) { o.ConversionPercents = g.ConversionPercents; }},
  };
  for (const CarriedSlot& c : carried) {
    std::string& text = orders.TextSlots[static_cast<size_t>(c.slot)];
    if (text.size() <= MaxFactionSlot) continue;
    Refused({"Faction", faction, "Faction", orders.UID, "text slot", c.slot, "of", static_cast<int64_t>(text.size()),
             "characters refused, limit", static_cast<int64_t>(MaxFactionSlot)});
    text = game.TextSlots[static_cast<size_t>(c.slot)];
    if (c.keep) c.keep(orders, game);
  }
  BoundKeyedList(orders, game, &TFaction::Taxes, 31, MaxTaxKey, MaxPercent, faction, "taxes");
  BoundKeyedList(orders, game, &TFaction::SalePercents, 53, INT32_MAX, MaxPercent, faction, "sale percentages");
  BoundKeyedList(orders, game, &TFaction::ConversionPercents, 78, INT32_MAX, MaxPercent, faction,
                 "conversion percentages");
}

}  // namespace tolk
