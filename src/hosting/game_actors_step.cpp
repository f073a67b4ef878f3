// The turn steps that settle what factions ordered through game actors: options, drafts, replacements, new
// units, investments and transport assets at the start of the turn, and the one-turn generic options at its end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/game_actors_links.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Passed to the order-changing calls in the same place as the -1 that takes one piece off an
// order, so it is a change and not a count. It is used to give up what is left of a request at
// once.
constexpr int32_t RemovedOrder = -1000;
constexpr int32_t HistoryOptionVP = 1063;
constexpr int32_t HistoryReplVP = 1067, HistoryReplMorale = 1310, HistoryReplMoney = 1106, HistoryReplEP = 1202;
// The first of a run of history keys: RecordAssets adds the position of the merchandise in its
// list, so the merchandise at position 3 is kept under 653.
constexpr int32_t HistoryReinforcementAssets = 650;
// Replacement bonus of the harder computer levels: the chance in percent, above 100, of a second replacement.
constexpr int32_t ReplBonusLevel3 = 140, ReplBonusLevel4 = 180;
// Loyalties: the control a region needs, the bounds loyalty is pushed
// between at intensity 1 and 2, and the VP cost per intensity in percent.
constexpr int32_t LoyaltyMinControl = 51;
// The comparisons against these are strict. At intensity 1 a loyalty of 14 is pushed up and 86 is
// pushed down, while 15 and 85 themselves stay as they are.
constexpr int32_t LoyaltyLow1 = 15, LoyaltyHigh1 = 85, LoyaltyLow2 = 30, LoyaltyHigh2 = 70;
// Applied to the VP of the region: one worth 3 VP costs 3 at intensity 1 and 6 at intensity 2.
constexpr int32_t LoyaltyVPCost1 = 100, LoyaltyVPCost2 = 200;
// Points added to the pool for each single asset paid, so an order of 3 rail assets that is paid
// in full adds 30.
constexpr int32_t RailAssetPool = 10, RiverAssetPool = 5;
constexpr int32_t AddedCapitalValue = 5;
// A marker in the Money field of a pool cost, not an amount. ForeignEntry turns it into 0 before
// paying, because used as it stands it would enter the payment as a negative price.
constexpr int32_t NoMoneyCost = -999;

std::string ActorValueText(int32_t value) { return IntToText(value); }

// Does nothing for a faction without an event list. The event takes four values: missing ones are
// sent as empty strings and those after the fourth are ignored.
void ScriptMessage(TFaction& faction, const std::string& text, const std::vector<std::string>& values,
                   int32_t regionUID = -1) {
  if (!faction.Events) return;
  const auto value = [&values](size_t i) { return i < values.size() ? values[i] : std::string(); };
  faction.Events->MakeScriptMessageEvent("", text, "", 0, regionUID, -1, false, value(0), value(1), value(2),
                                         value(3));
}

// The settlement of one faction's requests, segment by segment.
class ActorTransaction {
 public:
  // The segment name is a reference to the caller's string. It outlives this object when an
  // exception unwinds it, which lets CheckGameActorsTransaction log the segment that failed.
  ActorTransaction(THost& host, TFaction& faction, std::string& segment)
      : host_(host), f_(faction), segment_(segment), turn_(host.Sim ? host.Sim->CurrentTurn : 0) {}

  // The order of the segments decides which requests get the money: financial gains come in before
  // anything is bought, and replacements are paid before new units, investments and transport
  // assets. The cleanup must stay last, since it removes used options that the segments before it
  // still have to see as used.
  void Run() {
    segment_ = "Init";
    // Starts from the current rate, so the SetInflation call that ends this method leaves the rate
    // alone when nothing has changed the pending one in between.
    f_.PendingInflation = f_.GetInflation();
    f_.BuildUnitsList(0, 0);
    // Counted once here: each definition is drawn once by the reinforcements.
    f_.CountUnitsByDef();
    f_.CalcAllMaxRempls();
    // Zero means that the option was not taken. Without this reset a rate from an earlier turn
    // would bring the faction into ExchangePrisonersPass again.
    f_.PrisonerExchangeRate = 0;
    f_.GetRegionsIncome(-1, f_.RegionsIncomeRec);
    // Economics weighs its supply and ammo chances by this record, whereas it asks for the current
    // WSU at the moment of the roll.
    f_.GetTotalStock(-1, f_.TotalStockRec);
    f_.GetRegionsProduction(-1, f_.RegionsProductionRec);
    Segment("Financial assets", &ActorTransaction::Financial);
    Segment("Minority", &ActorTransaction::Minority);
    Segment("Volunteers & Draft", &ActorTransaction::Volunteers);
    // Replacements, Reinforcements and Economics walk the list themselves instead of going through
    // Segment, because they need something across entries: totals from before the purchases, a
    // random order of the definitions, or a way to stop the whole walk.
    Replacements();
    Segment("Loyalties", &ActorTransaction::Loyalties);
    Reinforcements();
    Economics();
    Segment("Transports Assets", &ActorTransaction::Transports);
    Segment("Move Capital", &ActorTransaction::MoveCapital);
    Segment("Exchange Prisoners", &ActorTransaction::ExchangePrisoners);
    Segment("Foreign Entry", &ActorTransaction::ForeignEntry);
    Segment("Upkeep & Cleanup", &ActorTransaction::UpkeepCleanup);
    // Options played this turn change prices from the next one on.
    f_.SetInflation(f_.PendingInflation);
  }

 private:
  using Handler = void (ActorTransaction::*)(int32_t uid, int32_t index);

  // Walks the requests from the last to the first; a handler may remove
  // the entry it is given.
  void Segment(const char* name, Handler handler) {
    segment_ = name;
    // Going backwards, deleting entry i moves only entries that were already visited. The check
    // inside covers a handler call that shortened the list by more than its own entry.
    for (int32_t i = f_.ActorsBuilt.Count() - 1; i >= 0; --i) {
      if (i >= f_.ActorsBuilt.Count()) continue;
      (this->*handler)(f_.ActorsBuilt.Keys().Get(i), i);
    }
  }

  // Parses the stored string into a separate object. Editing the result does not touch the list,
  // and a copy taken before a Change call still shows the old counts. The index must be within the
  // list.
  TComplexActor ActorAt(int32_t index) const {
    TComplexActor actor;
    TFaction::StrToComplexActor(f_.ActorsBuilt.Values()[static_cast<size_t>(index)], actor);
    return actor;
  }

  // After this the index belongs to another entry or to none, so the callers leave the entry right
  // away.
  void Remove(int32_t index) { f_.ActorsBuilt.Delete(index); }

  // Copies the actor to keep its keys, then puts changes, not new totals, in the two counts:
  // MarkUsed adds one use and leaves the order, ConsumeOne takes one piece off the order and
  // leaves the uses.
  void Change(int32_t uid, const TComplexActor& actor, int32_t ordered, int32_t inUse) {
    TComplexActor change = actor;
    change.Ordered = ordered;
    change.InUse = inUse;
    f_.ChangeComplexActorBuilt(uid, change);
  }
  void MarkUsed(int32_t uid, const TComplexActor& actor) { Change(uid, actor, 0, 1); }
  void ConsumeOne(int32_t uid, const TComplexActor& actor) { Change(uid, actor, -1, 0); }

  // Only logs, and only in full debug. Removing the entry is left to the caller.
  void Erroneous(int32_t uid) {
    if (FullDebug)
      host_.HostLog({"THost.CheckGameActorsTransaction", "[" + segment_ + " Segment] Erroneous request for ActorUID",
                     uid, f_.GetFactionName()},
                    false, LogError);
  }

  // The checks every option passes: a request of no count is dropped; one
  // plays only while its count is within MaxUse and above its uses.
  bool OptionReady(int32_t uid, int32_t index, TComplexActor& actor, TActorPoolRec& pool) {
    actor = ActorAt(index);
    if (actor.Ordered <= 0) {
      Erroneous(uid);
      Remove(index);
      return false;
    }
    f_.GetActorPoolRec(uid, "NULL", pool);
    // With a MaxUse of 1, an order of 1 and no use yet, the option plays. Once MarkUsed has made
    // the uses 1 it is refused, but its entry stays in the list, where UpkeepCleanup finds it when
    // the reset is due.
    return actor.Ordered <= pool.MaxUse && actor.InUse < actor.Ordered;
  }

  // Pays the cost when the faction has it all; false, nothing paid, else.
  bool PayIfPossible(const TAssetsRec& cost) {
    if (!f_.CanChangeAssets(cost, 0)) return false;
    f_.PayAssets(cost, 0, false);
    return true;
  }
  // Pays without asking CanChangeAssets first. The options use it for victory points and
  // inflation, the parts of a price that must not stop them from being played.
  void PayForced(const TAssetsRec& cost) { f_.PayAssets(cost, 0, true); }

  void History(int32_t dataUID, int32_t amount) { host_links::FactionHistoryAdd(f_, dataUID, turn_, amount); }

  void NotifyEnemy(const TActorPoolRec& pool) {
    TFaction* enemy = f_.GetStrongestEnemy();
    if (!enemy) return;
    ScriptMessage(*enemy, FormatLocal(Localize("strHistoricalOptionUsed"), {f_.GetFactionName(), Localize(pool.Title)}),
                  {});
  }

  // ---- Financial assets (5008 .. 5014) ----
  void Financial(int32_t uid, int32_t index) {
    if (uid < 5008 || uid > 5014) return;
    TComplexActor actor;
    TActorPoolRec pool;
    if (!OptionReady(uid, index, actor, pool)) return;
    // Morale is the only part of the price that can refuse the option. It is paid first and alone,
    // so a refusal leaves inflation, victory points and money untouched.
    TAssetsRec morale;
    morale.Morale = pool.Cost.Morale;
    if (!PayIfPossible(morale)) return;
    TAssetsRec rest;
    rest.Inflation = pool.Cost.Inflation;
    rest.VictoryPoints = pool.Cost.VictoryPoints;
    PayForced(rest);
    const int32_t gain = f_.GetFinancialGain(pool.Param1, pool.Param2);
    // Added in 64 bits and then clamped, so a large treasury plus the gain cannot wrap around.
    f_.SetMoney(ClampToInt32(static_cast<int64_t>(f_.GetMoney()) + gain));
    MarkUsed(uid, actor);
    ScriptMessage(f_, pool.MsgString, {ActorValueText(gain)});
    NotifyEnemy(pool);
  }

  // ---- Minority (5006, 5007) ----
  void Minority(int32_t uid, int32_t index) {
    if (uid < 5006 || uid > 5007) return;
    TComplexActor actor;
    TActorPoolRec pool;
    if (!OptionReady(uid, index, actor, pool)) return;
    // Victory points are not part of this payment. UpkeepCleanup charges them for 5006 and 5007,
    // once on each turn that the entry is still in the list.
    TAssetsRec first;
    first.Morale = pool.Cost.Morale;
    first.RailPool = pool.Cost.RailPool;
    first.RiverPool = pool.Cost.RiverPool;
    if (!PayIfPossible(first)) return;
    TAssetsRec inflation;
    inflation.Inflation = pool.Cost.Inflation;
    PayForced(inflation);
    MarkUsed(uid, actor);
    ScriptMessage(f_, pool.MsgString, {});
    NotifyEnemy(pool);
  }

  // ---- Volunteers & Draft (5000 .. 5005) ----
  void Volunteers(int32_t uid, int32_t index) {
    if (uid < 5000 || uid > 5005) return;
    TComplexActor actor;
    TActorPoolRec pool;
    if (!OptionReady(uid, index, actor, pool)) return;
    int32_t n = f_.GetConscriptsRaised(pool.Param1);
    TAssetsRec first;
    first.Morale = pool.Cost.Morale;
    first.RailPool = pool.Cost.RailPool;
    first.RiverPool = pool.Cost.RiverPool;
    if (!PayIfPossible(first)) return;
    // Read once, so the count that can be paid and the sum finally taken use the same rate, even
    // though the option's own inflation cost is paid between the two.
    const int32_t inflation = f_.GetInflation();
    // The price of a whole levy with inflation on top. At 5 money each and 10 percent inflation,
    // 20 volunteers cost 110. A faction with 90 money is brought down to 16, who cost 88. War
    // supply is not inflated: at 2 each, a stock of 25 then lowers the number to 12.
    const auto moneyFor = [&](int32_t count) {
      return AddPercent(ClampToInt32(static_cast<int64_t>(count) * pool.Cost.Money), inflation);
    };
    while (n > 0 && moneyFor(n) > f_.GetMoney()) --n;
    while (n > 0 && static_cast<int64_t>(f_.GetWSU()) < static_cast<int64_t>(n) * pool.Cost.WarSupply) --n;
    // The morale is spent on the call even when no volunteer can be paid.
    if (n == 0) return;
    // Placed after the exit for an empty levy, so a call that raised nobody leaves no victory
    // point loss in the history.
    History(HistoryOptionVP, -pool.Cost.VictoryPoints);
    TAssetsRec rest;
    rest.Inflation = pool.Cost.Inflation;
    rest.VictoryPoints = pool.Cost.VictoryPoints;
    PayForced(rest);
    const int32_t spent = moneyFor(n);
    f_.SetMoney(f_.GetMoney() - spent);
    f_.SetWSU(ClampToInt32(static_cast<int64_t>(f_.GetWSU()) - static_cast<int64_t>(n) * pool.Cost.WarSupply));
    f_.SetConscripts(ClampToInt32(static_cast<int64_t>(f_.GetConscripts()) + n));
    MarkUsed(uid, actor);
    ScriptMessage(f_, pool.MsgString, {ActorValueText(n), ActorValueText(spent)});
    NotifyEnemy(pool);
  }

  // ---- Replacements (5100) ----
  void Replacements() {
    segment_ = "Replacements";
    // Taken before the first purchase. The history at the end gets the differences, so spending
    // shows as a negative amount: morale going from 100 to 97 is recorded as -3.
    const int32_t vp = f_.GetVP(), morale = f_.GetMorale(), money = f_.GetMoney(), ep = f_.GetEngagementPts();
    for (int32_t i = f_.ActorsBuilt.Count() - 1; i >= 0; --i) {
      if (i >= f_.ActorsBuilt.Count() || f_.ActorsBuilt.Keys().Get(i) != 5100) continue;
      const TComplexActor actor = ActorAt(i);
      if (actor.Ordered <= 0) {
        Erroneous(5100);
        Remove(i);
        continue;
      }
      const std::string& pool = actor.Key1;
      const int32_t family = StrToIntSafe(actor.Key2, true, 0);
      // The room left below the limit, at most what was ordered. With a limit of 6, 4 already
      // there and 5 ordered, k is 2, and only those 2 are taken off the order. When there is no
      // room the request is dropped.
      const int32_t k = std::min(f_.GetRemplNumber(pool, family, false) - f_.GetRemplNumber(pool, family, true),
                                 actor.Ordered);
      if (k <= 0) {
        Remove(i);
        continue;
      }
      TAssetsRec cost;
      f_.GetRemplCost(pool, family, false, cost);
      // A price of nothing counts as no price: the request is dropped instead of handing out free
      // replacements.
      if (IsZeroCost(cost)) {
        Remove(i);
        continue;
      }
      for (int32_t n = 0; n < k; ++n) {
        // Asked again before each piece, because every payment lowers what is left for the next
        // one.
        if (!f_.CanChangeAssets(cost, 0)) {
          TComplexActor left;
          // Read anew because ConsumeOne has changed the stored counts since the copy in actor was
          // parsed. The rest of the order is then given up.
          f_.GetComplexActor(5100, actor.Key1, left, actor.Key2);
          Change(5100, left, RemovedOrder, 0);
          break;
        }
        f_.PayAssets(cost, 0, false);
        ConsumeOne(5100, actor);
        // Level 3 gets a second replacement on a roll of 40 or less and level 4 on 80 or less. The
        // extra one is not paid and does not count against k. The level is tested before the roll,
        // so other factions do not draw from the dice here.
        const bool second = (f_.AILevel == 3 && Dice(100) <= ReplBonusLevel3 - 100) ||
                            (f_.AILevel == 4 && Dice(100) <= ReplBonusLevel4 - 100);
        f_.ChangeRemplNumber(pool, family, second ? 2 : 1, true);
      }
    }
    History(HistoryReplVP, f_.GetVP() - vp);
    History(HistoryReplMorale, f_.GetMorale() - morale);
    History(HistoryReplMoney, f_.GetMoney() - money);
    History(HistoryReplEP, f_.GetEngagementPts() - ep);
  }

  // The area of a Loyalties or Economics request, checked; -1 (the request
  // removed) when it is not one the faction can act in.
  int32_t CheckedArea(int32_t uid, int32_t index, const TComplexActor& actor) {
    const int32_t area = StrToIntSafe(actor.Key1, true, -1);
    // Valid areas run from 0 to Count() - 1, and the -1 fallback for the key fails the first test.
    if (area < 0 || !Areas || area >= Areas->Count()) {
      Erroneous(uid);
      Remove(index);
      return -1;
    }
    const TRegionCmns* commons = host_.Sim ? host_.Sim->RegionCmns.get() : nullptr;
    // Having no city level in the area is not logged as an error, unlike a bad area or count. The
    // request is just removed.
    if (!commons || commons->GetCityLevelsOfFactionInArea(f_.UID, area, true) == 0) {
      Remove(index);
      return -1;
    }
    if (actor.Ordered <= 0) {
      Erroneous(uid);
      Remove(index);
      return -1;
    }
    return area;
  }

  // ---- Loyalties (5101) ----
  void Loyalties(int32_t uid, int32_t index) {
    if (uid != 5101) return;
    const TComplexActor actor = ActorAt(index);
    const int32_t area = CheckedArea(uid, index, actor);
    if (area < 0) return;
    // Needs no null check: CheckedArea returns an area only after it has found both the simulation
    // and these records.
    TRegionCmns* commons = host_.Sim->RegionCmns.get();
    const TArea* regions = Areas->Get(area);
    for (int32_t r = 0; regions && r < regions->Count(); ++r) {
      const int32_t regionUID = regions->Get(r);
      TRegion* record = f_.Regions->Fetch(regionUID, true);
      if (!record || record->GetAlliedControl() < LoyaltyMinControl) continue;
      const int32_t loyalty = record->GetLoyalty();
      // Stays 0 for an intensity other than 1 or 2, which then neither moves loyalty nor costs
      // anything. For those two, the cost falls on every region with enough control, even when its
      // loyalty is already within the bounds and is left alone.
      int32_t vpPercent = 0;
      if (actor.Ordered == 1) {
        if (loyalty < LoyaltyLow1)
          commons->ChangeLoyalty(&f_, regionUID, false, 1);
        else if (loyalty > LoyaltyHigh1)
          commons->ChangeLoyalty(&f_, regionUID, false, -1);
        vpPercent = LoyaltyVPCost1;
      } else if (actor.Ordered == 2) {
        if (loyalty < LoyaltyLow2)
          commons->ChangeLoyalty(&f_, regionUID, false, 2);
        else if (loyalty > LoyaltyHigh2)
          commons->ChangeLoyalty(&f_, regionUID, false, -2);
        vpPercent = LoyaltyVPCost2;
      }
      const TRegionCmn* shared = commons->Get(regionUID);
      if (vpPercent > 0 && shared && shared->VP > 0)
        f_.SetVP(f_.GetVP() - RoundHalfEven(static_cast<double>(shared->VP) * vpPercent / 100.0));
    }
  }

  // ---- Reinforcements (unit definitions) ----
  void Reinforcements() {
    segment_ = "Reinforcements";
    const TGameSim* sim = host_.Sim;
    const int32_t merchandises = sim && sim->Merchandises ? sim->Merchandises->Count() : 0;
    // Runs in parallel with messageTexts: the text at a position belongs to the region at the same
    // position, so both must grow together.
    TIntList messageRegions;
    std::vector<std::string> messageTexts;
    const int32_t defCount = UnitDefs ? UnitDefs->Count() : 0;
    // Definitions are bought in the order drawn, not in the order of the list. This matters when
    // funds are short, since each purchase reduces what the definitions after it can still pay.
    TRandomBag bag;
    for (int32_t i = f_.ActorsBuilt.Count() - 1; i >= 0; --i) {
      const int32_t uid = f_.ActorsBuilt.Keys().Get(i);
      // Unit orders share the list with the options. An entry is a unit order when its key is a
      // valid position in UnitDefs.
      if (uid < 0 || uid >= defCount) continue;
      const int32_t count = f_.ActorsBuilt.GetValueAsInt(i);
      if (count <= 0) {
        Erroneous(uid);
        Remove(i);
        continue;
      }
      bag.Add(uid, false, count);
    }
    // The history keeps what the new units cost, merchandise by merchandise;
    // a turn without unit orders leaves it alone.
    const bool ordered = bag.Count() > 0;
    // The stocks go in as negative amounts here and as positive ones after the purchases, which
    // leaves the change: 500 before and 380 after add up to -120.
    if (ordered) RecordAssets(-1, merchandises);
    TGroup* current = nullptr;
    while (bag.Count() > 0) {
      const int32_t uid = bag.Pick(true, true);
      const TUnitDef* def = UnitDefs->Get(uid);
      // The order, cut to what the unit pool still allows. With 4 ordered, a limit of 10 and 8
      // units existing, n is 2. The outer bound keeps n at 0 when the faction is already above its
      // limit.
      const int32_t n = std::max(0, std::min(f_.GetSimpleActorBuilt(uid),
                                             f_.GetUnitPoolLimit(uid, false) - f_.GetUnitDefCount(uid, false)));
      if (n == 0 || !def) {
        f_.ChangeSimpleActorBuilt(uid, RemovedOrder);
        continue;
      }
      if (def->Area == -1 && def->AltArea == -1) {
        if (FullDebug)
          host_.HostLog({"THost.CheckGameActorsTransaction", "UnitDef", uid, def->Name, "has no Area specified."},
                        false, LogWarning);
        f_.ChangeSimpleActorBuilt(uid, RemovedOrder);
        continue;
      }
      TAssetsRec cost;
      f_.GetUnitDefCost(uid, cost);
      for (int32_t k = 0; k < n; ++k) {
        // Asked again for every unit, so units of one order may be raised in different regions.
        // Without a region or the means to pay, the rest of the order is given up.
        TRegion* region = game_actors_links::DeployRegion(f_, *def);
        if (!region || !f_.CanChangeAssets(cost, 0)) {
          f_.ChangeSimpleActorBuilt(uid, RemovedOrder);
          break;
        }
        f_.PayAssets(cost, 0, false);
        f_.ChangeSimpleActorBuilt(uid, -1);
        const int32_t kind = def->GetKind();
        // The last group is reused while region and kind stay the same. It is kept across
        // definitions, so different units raised one after the other in one place share a group.
        if (!current || current->StartSubSpace != region->UID || current->GetKind() != kind) {
          const bool inCity = kind == LandKind && region->GetCityScapeStruc() != nullptr;
          current = f_.CreateGroup(region, -2, 2, inCity, 0, kind, std::string(GeneratedNameRequest));
          if (!current) break;
        }
        TUnit* unit = current->CreateUnit(uid, -2, 2, std::string(GeneratedNameRequest));
        if (!unit) break;
        unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
        // Units other than lone leaders begin with cohesion and hits capped at 1 and their
        // sub-units halted, so they do not enter play at full strength.
        if (!unit->IsLeaderOnly()) {
          unit->CapCohesion(1);
          unit->CapHits(1);
          unit->SetSubUnitsHalted(true);
        }
        // One unit is written as its definition UID, an ampersand and its name. Units of the same
        // region are joined with a bar, as in "12&First|15&Second".
        const std::string entry = ActorValueText(uid) + "&" + unit->GetName();
        const int32_t at = messageRegions.IndexOf(region->UID);
        if (at < 0) {
          messageRegions.Add(region->UID);
          messageTexts.push_back(entry);
        } else {
          messageTexts[static_cast<size_t>(at)] += "|" + entry;
        }
        if (FullDebug)
          host_.HostLog({"Raising", f_.GetFactionName(), " - ", unit->GetName(), "in region", region->UID,
                         region->GetName()},
                        false, LogReporting);
      }
    }
    if (messageRegions.Count() > 0 && f_.Events) f_.Events->MakeRenforcementEvent(messageRegions, messageTexts);
    if (ordered) RecordAssets(1, merchandises);
  }

  void RecordAssets(int32_t sign, int32_t merchandises) {
    for (int32_t i = 0; i < merchandises; ++i) {
      const TMerchandise* merchandise = host_.Sim->Merchandises->Get(i);
      if (!merchandise) continue;
      // The key follows the position in the merchandise list, while the amount is looked up by the
      // UID of the merchandise.
      History(HistoryReinforcementAssets + i, ClampToInt32(static_cast<int64_t>(sign) * f_.GetResource(merchandise->UID)));
    }
  }

  // ---- Economics (5102) ----
  void Economics() {
    segment_ = "Economics";
    TRegionCmns* commons = host_.Sim ? host_.Sim->RegionCmns.get() : nullptr;
    for (int32_t i = f_.ActorsBuilt.Count() - 1; i >= 0; --i) {
      if (i >= f_.ActorsBuilt.Count() || f_.ActorsBuilt.Keys().Get(i) != 5102) continue;
      const TComplexActor actor = ActorAt(i);
      const int32_t area = CheckedArea(5102, i, actor);
      if (area < 0) continue;
      TAssetsRec cost;
      f_.GetAreaActorCost(area, actor.Ordered, cost);
      if (IsZeroCost(cost)) {
        Remove(i);
        continue;
      }
      // An investment the faction cannot pay ends the segment: the later
      // ones wait for a turn when the treasury allows them in order.
      if (!f_.CanChangeAssets(cost, 0)) {
        // Only this request is dropped. Those at lower positions have not been looked at yet and
        // keep their place in the list.
        Remove(i);
        return;
      }
      f_.PayAssets(cost, 0, false);
      // The number of region picks, not of cities improved. A pick without a city, or with one
      // already in served, uses up a try, so 3 tries may reach only one city.
      const int32_t tries = actor.Ordered == 1 ? 3 : actor.Ordered == 2 ? 5 : 7;
      std::vector<const TStructure*> served;
      for (int32_t t = 0; t < tries; ++t) {
        TRegion* region = game_actors_links::InvestmentRegion(f_, area);
        if (!region) {
          Remove(i);
          break;
        }
        const TStructure* city = region->GetCity();
        if (!city || std::find(served.begin(), served.end(), city) != served.end()) continue;
        served.push_back(city);
        const TStructure* harbour = region->GetHarbor();
        // Must come before HarborOperating is read, as it brings that flag up to date.
        region->CalcOperatingHarbor();
        const bool harbourCounts = harbour && region->HarborOperating;
        // A city of level 4 with an operating harbour of level 2 gives 18 for m = 3. When the
        // harbour does not operate, it gives 12.
        const auto levels = [&](int32_t m) {
          return static_cast<int64_t>(city->Level) * m + (harbourCounts ? static_cast<int64_t>(harbour->Level) * m : 0);
        };
        // The chance shrinks by 5 percent of itself for each full step of stock, so rich factions
        // gain less often. Level 18 with a stock of 1000 and 500 per step has 2 steps and gives
        // 16. With 5000 it would fall to 11, and the floor of 15 applies.
        const auto chance = [](int64_t level, int32_t stock, int32_t per, int32_t floor) {
          const int32_t steps = RoundHalfEven(static_cast<double>(stock) / per);
          return std::max(RoundToInt32(static_cast<double>(level) * CompoundPercent(95, steps) / 100.0), floor);
        };
        int32_t supply = 0, ammo = 0, warSupply = 0;
        // A success brings 14 to 25 supply here, then 6 to 10 ammo and 2 to 4 war supply on the
        // next two lines. The second die of each line is rolled only when the first one succeeds.
        if (Dice(100) <= chance(levels(3), f_.TotalStockRec.Supply, 500, 15)) supply = 25 - Dice(25 / 2) + 1;
        if (Dice(100) <= chance(levels(2), f_.TotalStockRec.Ammo, 300, 10)) ammo = 10 - Dice(10 / 2) + 1;
        if (Dice(100) <= chance(levels(1), f_.GetWSU(), 150, 5)) warSupply = Dice(3) + 1;
        if (supply <= 0 && ammo <= 0 && warSupply <= 0) continue;
        if (TRegionCmn* shared = commons ? commons->Get(region->UID) : nullptr) {
          // The gains raise what the region produces. They are not added to the stock of the
          // faction.
          shared->SupplyProd += supply;
          shared->AmmoProd += ammo;
          shared->SetWSUProd(std::max(0, shared->WSUProd + warSupply));
        }
        if (f_.Events) f_.Events->MakeEcoImpactEvent(city->Name, supply, ammo, warSupply, area, region->UID);
      }
    }
  }

  // ---- Transports Assets (5015, 5016) ----
  void Transports(int32_t uid, int32_t index) {
    if (uid != 5015 && uid != 5016) return;
    // The entry of a transport request is read as a plain number, not as a complex actor with keys
    // and uses.
    const int32_t n = f_.ActorsBuilt.GetValueAsInt(index);
    if (n <= 0) {
      Erroneous(uid);
      Remove(index);
      return;
    }
    // The price is fetched once, so all assets of the request cost the same although the pool
    // grows as they are paid.
    TAssetsRec cost;
    if (uid == 5015)
      f_.GetRailAssetCosts(cost.Money, cost.WarSupply);
    else
      f_.GetRiverAssetCosts(cost.Money, cost.WarSupply);
    for (int32_t k = 0; k < n && PayIfPossible(cost); ++k) {
      if (uid == 5015)
        f_.SetRailPool(f_.GetRailPool() + RailAssetPool);
      else
        f_.SetRiverPool(f_.GetRiverPool() + RiverAssetPool);
    }
    // The request goes whether or not all of it was paid: with 3 rail assets ordered and means for
    // 2, the pool grows by 20 and the third is forgotten.
    Remove(index);
  }

  // ---- Move Capital (5017 .. 5019) ----
  void MoveCapital(int32_t uid, int32_t index) {
    if (uid < 5017 || uid > 5019) return;
    TComplexActor actor;
    TActorPoolRec pool;
    if (!OptionReady(uid, index, actor, pool)) return;
    const int32_t most = f_.GetMaxCapitalNb();
    // A faction allowed no capital, or already holding all of several, has its request dropped
    // before any payment. With a limit of exactly one the move goes on, since the new seat takes
    // over from the old.
    if (most == 0 || (most >= 2 && f_.CapitalRegions.Count() >= most)) {
      Remove(index);
      return;
    }
    std::vector<TRegion*> candidates;
    f_.ListBestObjectiveCities(3, candidates);
    // 5017 asks for the best city, 5018 for the second and 5019 for the third. If fewer were
    // found, the last one is taken: with two candidates 5019 gets the second. The test for an
    // empty list comes first because size() - 1 would wrap around.
    const size_t wanted = std::min<size_t>(static_cast<size_t>(uid - 5017), candidates.empty() ? 0 : candidates.size() - 1);
    if (candidates.empty() || !candidates[wanted]) {
      Remove(index);
      return;
    }
    TRegion* region = candidates[wanted];
    TAssetsRec first;
    first.Morale = pool.Cost.Morale;
    first.Money = pool.Cost.Money;
    if (!PayIfPossible(first)) return;
    History(HistoryOptionVP, -pool.Cost.VictoryPoints);
    TAssetsRec vp;
    vp.VictoryPoints = pool.Cost.VictoryPoints;
    PayForced(vp);
    int32_t value = AddedCapitalValue;
    if (most == 1) {
      // The new seat keeps the standing of the old one.
      if (const TRegion* old = f_.GetCapitalRegion(false, false)) value = f_.CapitalRegions.GetValue(old->UID);
    }
    f_.SetCapitalCoeff(region->UID, value);
    MarkUsed(uid, actor);
    const TStructure* city = region->GetCity();
    ScriptMessage(f_, pool.MsgString, {city ? city->Name : region->GetName(), region->GetName()}, region->UID);
    NotifyEnemy(pool);
  }

  // ---- Exchange Prisoners (5023) ----
  void ExchangePrisoners(int32_t uid, int32_t index) {
    if (uid != 5023) return;
    TComplexActor actor;
    TActorPoolRec pool;
    if (!OptionReady(uid, index, actor, pool)) return;
    TAssetsRec first;
    first.Morale = pool.Cost.Morale;
    first.Money = pool.Cost.Money;
    if (!PayIfPossible(first)) return;
    History(HistoryOptionVP, -pool.Cost.VictoryPoints);
    TAssetsRec vp;
    vp.VictoryPoints = pool.Cost.VictoryPoints;
    PayForced(vp);
    // Only notes the rate. The prisoners change hands in ExchangePrisonersPass, after all factions
    // have been settled, because both sides must have taken the option.
    f_.PrisonerExchangeRate = pool.Param1;
    MarkUsed(uid, actor);
  }

  // ---- Foreign Entry (5020 .. 5022, 5024) ----
  void ForeignEntry(int32_t uid, int32_t index) {
    if ((uid < 5020 || uid > 5022) && uid != 5024) return;
    TComplexActor actor;
    TActorPoolRec pool;
    if (!OptionReady(uid, index, actor, pool)) return;
    const int32_t kind = f_.GetForeignEntryKind();
    // Tested before anything is paid, so a faction that cannot use the option loses only the
    // request.
    if (kind == 0) {
      host_.HostLog({"THost.CheckGameActorsTransaction", "[Foreign Entry Segment] The Faction can't alter Foreign Entry",
                     uid, f_.GetFactionName()},
                    false, LogReporting);
      Remove(index);
      return;
    }
    TAssetsRec first;
    first.Morale = pool.Cost.Morale;
    first.Money = pool.Cost.Money == NoMoneyCost ? 0 : pool.Cost.Money;
    if (!PayIfPossible(first)) return;
    History(HistoryOptionVP, -pool.Cost.VictoryPoints);
    TAssetsRec vp;
    vp.VictoryPoints = pool.Cost.VictoryPoints;
    PayForced(vp);
    MarkUsed(uid, actor);
    TFaction* enemy = f_.GetStrongestEnemy();
    // Param1 is the chance in percent: with 65, a roll of 1 to 65 succeeds.
    const bool success = Dice(100) <= pool.Param1;
    const int32_t h = (success ? pool.Param2 : pool.Param3) / 2;
    // Gives between half the parameter and about all of it: 10 makes h 5 and the amount 5 to 10,
    // while 7 makes h 3 and the amount 3 to 6.
    const int32_t amount = Dice(h + 1) + h - 1;
    const std::string value = ActorValueText(amount);
    const std::string& own = success ? pool.MsgString : pool.SParam1;
    const std::string& theirs = success ? pool.SParam2 : pool.SParam3;
    if (kind == 1) {
      f_.SetForeignEntry(f_.GetForeignEntry() + (success ? amount : -amount));
      ScriptMessage(f_, own, {value});
      if (enemy) ScriptMessage(*enemy, theirs, {value});
    } else if (kind == 2) {
      if (!enemy) return;
      ScriptMessage(f_, own, {value});
      // This kind works on the enemy's value, so the signs are the reverse of the first kind:
      // success lowers it and failure raises it.
      enemy->SetForeignEntry(enemy->GetForeignEntry() + (success ? -amount : amount));
      ScriptMessage(*enemy, theirs, {value});
    } else {
      host_.HostLog({"[Foreign Entry Segment] This ForeignEntry kind is not handled", kind, f_.GetFactionName()}, false,
                    LogError);
    }
  }

  // ---- Upkeep & Cleanup (5000 .. 5024 but the transport assets) ----
  void UpkeepCleanup(int32_t uid, int32_t index) {
    if (uid < 5000 || uid > 5024 || uid == 5015 || uid == 5016) return;
    // Falls back to 1 so that the remainder taken below cannot divide by zero.
    const int32_t perYear = host_.Sim && host_.Sim->TurnsPerYear > 0 ? host_.Sim->TurnsPerYear : 1;
    // Counted from 0, hence the + 1 in the reset test. With 12 turns a year, turn 29 is 5, and a
    // used option with a reset frequency of 6 is removed then, as 5 + 1 divides by 6.
    const int32_t turnOfYear = turn_ % perYear;
    const TComplexActor actor = ActorAt(index);
    TActorPoolRec pool;
    f_.GetActorPoolRec(uid, "NULL", pool);
    if (uid == 5006 || uid == 5007) {
      f_.SetVP(f_.GetVP() - pool.Cost.VictoryPoints);
      History(HistoryOptionVP, -pool.Cost.VictoryPoints);
    }
    // A used option comes free again at its reset; it can then be ordered anew.
    if (actor.InUse != 0 && pool.ResetFreq != 0 && (turnOfYear + 1) % pool.ResetFreq == 0) Remove(index);
  }

  THost& host_;
  TFaction& f_;
  std::string& segment_;
  int32_t turn_;
};

// Each pair of factions at war that both took the exchange option returns
// the prisoners each holds, at its own rate.
void ExchangePrisonersPass(TFactions& factions) {
  // Each pair comes up twice, once with either side as the holder. That is how both return
  // prisoners, each at its own rate.
  for (int32_t a = 0; a < factions.Count(); ++a) {
    TFaction* holder = factions.GetFaction(a);
    if (!holder || holder->PrisonerExchangeRate == 0) continue;
    for (int32_t b = 0; b < factions.Count(); ++b) {
      TFaction* other = factions.GetFaction(b);
      if (!other || other == holder || other->PrisonerExchangeRate == 0 || !holder->IsEnemyOf(other)) continue;
      std::vector<std::string> tags;
      // The native tag may hold several tags separated by bars, and prisoners are counted under
      // each one separately.
      SplitToList(other->GetNativeTag(), tags, '|');
      for (const std::string& tag : tags) {
        const int32_t held = holder->GetPrisoners(tag);
        // Halves go to the even number: at a rate of 50, 5 prisoners give 2 and 7 give 4. A single
        // one gives 0 and stays where it is.
        const int32_t k = RoundHalfEven(static_cast<double>(holder->PrisonerExchangeRate) * held / 100.0);
        if (k <= 0) continue;
        holder->ChangePrisoners(tag, -k);
        // The returned prisoners come back as conscripts, not as units.
        other->SetConscripts(ClampToInt32(static_cast<int64_t>(other->GetConscripts()) + k));
        TActorPoolRec pool;
        holder->GetActorPoolRec(5023, "NULL", pool);
        ScriptMessage(*holder, pool.MsgString, {ActorValueText(k), other->GetShortName()});
        ScriptMessage(*other, pool.SParam1, {ActorValueText(k), holder->GetShortName()});
      }
    }
  }
}

}  // namespace

bool THost::CheckGameActorsTransaction() {
  // Declared outside the try block so that the handler can still read the last segment reached.
  std::string segment = "Init";
  try {
    HostLog({"Starting CheckGameActorsTransaction"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      ActorTransaction(*this, *faction, segment).Run();
    }
    // The pass runs outside ActorTransaction, which otherwise sets the name, so it is set by hand
    // for the error log.
    segment = "Exchange Prisoners";
    ExchangePrisonersPass(factions);
    PumpMessages();
    HostLog({"Ending CheckGameActorsTransaction"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // A failure ends the step for the remaining factions too. What was already settled is not
    // taken back, so false does not mean that nothing has changed.
    WriteLog({"THost.CheckGameActorsTransaction", "Exception caught:", e.what(), segment}, LogError, ChannelMain);
    return false;
  }
}

// Removes the entries with UIDs 5025 to 5050 from every faction, whether used or not. Nothing is
// paid or played here, so whatever reads these options must run earlier in the turn.
bool THost::ResetGenericOptionsTransaction() {
  try {
    HostLog({"Starting ResetGenericOptionsTransaction"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      for (int32_t i = faction->ActorsBuilt.Count() - 1; i >= 0; --i) {
        const int32_t uid = faction->ActorsBuilt.Keys().Get(i);
        if (uid < 5025 || uid > 5050) continue;
        TComplexActor actor;
        TFaction::StrToComplexActor(faction->ActorsBuilt.Values()[static_cast<size_t>(i)], actor);
        // An invalid count is only reported. The entry is deleted below like the others.
        if (FullDebug && actor.Ordered <= 0)
          HostLog({"THost.ResetGenericOptionsTransaction", "Erroneous request for ActorUID", uid, actor.Key1,
                   faction->GetFactionName()},
                  false, LogError);
        faction->ActorsBuilt.Delete(i);
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.ResetGenericOptionsTransaction", "Exception caught:", e.what()}, LogError, ChannelMain);
    return false;
  }
}

}  // namespace tolk
