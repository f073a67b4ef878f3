// The message kinds that take their values as they are: one constructor per kind, and the kinds chosen from flags.
#include "core/random.h"
#include "diplomacy/game_events.h"

namespace tolk {

namespace {

// Highlighted in the messages window; opens its own window.
constexpr int32_t HighImportance = 2;

}  // namespace

// Builds the common start of a record and adds nothing to the list, which is why it can be const.
// The caller fills in the values its kind uses and hands the record to Post. The event type is
// stored as given, without a range check.
TGameEventStruc TGameEvents::NewRecord(int32_t eventType) const {
  TGameEventStruc record;
  // The defaults must go in before the assignments below, or they could overwrite them. A value
  // that a kind does not set keeps what this call gave it.
  InitGameEventStruc(record);
  record.UID = -1;
  // The owner is taken from the list itself, so callers never pass it. Telling two factions of the
  // same happening takes one call on each faction's list.
  record.OwnerUID = OwnerUID;
  record.SubType = 0;
  record.EventType = eventType;
  return record;
}

// The single way into the list for the methods below, whether they call it directly or through one
// of the Post helpers. The record becomes a heap-allocated TGameEvent whose ownership passes to
// the list. The pointer returned is a plain borrowed one: a caller may adjust the event through it
// but must not delete it, nor use it once the event has been removed.
TGameEvent* TGameEvents::Post(const TGameEventStruc& record, bool first) {
  auto event = std::make_unique<TGameEvent>(record);
  // Taken before the move, because the unique_ptr is null once ownership has been handed over.
  TGameEvent* posted = event.get();
  // Inserting at the front makes the event the first one and moves every present event one place
  // back, so positions noted earlier no longer match. The other path leaves the placing to
  // AddEvent.
  if (first)
    items_.insert(items_.begin(), std::move(event));
  else
    AddEvent(std::move(event));
  return posted;
}

// Shared body for the kinds that carry one name and a region. The methods that use it differ only
// in the event number, so a new kind of this shape needs one line.
void TGameEvents::PostName(int32_t eventType, const std::string& name1, int32_t regionUID) {
  TGameEventStruc r = NewRecord(eventType);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  Post(r);
}

// As PostName, with a second name. Both names are plain strings, so the compiler cannot catch a
// swap; the order given here is the order stored.
void TGameEvents::PostNames(int32_t eventType, const std::string& name1, const std::string& name2, int32_t regionUID) {
  TGameEventStruc r = NewRecord(eventType);
  r.Name1 = name1;
  r.Name2 = name2;
  r.RegionUID = regionUID;
  Post(r);
}

// Takes value2 before value1. All four arguments are int32_t, so a call with them in numeric order
// would compile and store the two amounts the wrong way round.
void TGameEvents::PostValues(int32_t eventType, int32_t regionUID, int32_t value2, int32_t value1) {
  TGameEventStruc r = NewRecord(eventType);
  r.RegionUID = regionUID;
  r.Value2 = value2;
  r.Value1 = value1;
  Post(r);
}

// Shared body for kinds with two names and two amounts. The region comes last here, while
// PostValues takes it directly after the event type.
void TGameEvents::PostNamedValues(int32_t eventType, const std::string& name1, const std::string& name2,
                                  int32_t value2, int32_t value3, int32_t regionUID) {
  TGameEventStruc r = NewRecord(eventType);
  r.Name1 = name1;
  r.Name2 = name2;
  r.Value2 = value2;
  r.Value3 = value3;
  r.RegionUID = regionUID;
  Post(r);
}

// Shared body for the structure kinds 13 to 16, which differ only in their number. The other
// faction is stored beside the owner that NewRecord has already set.
void TGameEvents::PostStructureChange(int32_t eventType, int32_t regionUID, int32_t otherFactionUID, int32_t value1,
                                      const std::string& name1) {
  TGameEventStruc r = NewRecord(eventType);
  r.RegionUID = regionUID;
  r.OtherFactionUID = otherFactionUID;
  r.Value1 = value1;
  r.Name1 = name1;
  Post(r);
}

// ---- Kinds that store their values as they are ----

void TGameEvents::MakePartialSupplyEvent(const std::string& name1, int32_t regionUID) {
  // The number is what identifies the kind once the record is stored, so it must stay distinct
  // from the numbers of the other methods and match what readers of the list expect.
  PostName(33, name1, regionUID);
}

void TGameEvents::MakeOutOfSupplyEvent(const std::string& name1, int32_t regionUID) { PostName(34, name1, regionUID); }

void TGameEvents::MakeDeadNoSupplyEvent(const std::string& name1, int32_t regionUID) { PostName(35, name1, regionUID); }

void TGameEvents::MakeGroupUnFixedEvent(const std::string& name1, int32_t regionUID) { PostName(57, name1, regionUID); }

void TGameEvents::MakeGroupBlockByFrontEvent(const std::string& name1, int32_t regionUID) {
  PostName(58, name1, regionUID);
}

void TGameEvents::MakeUnitDismissedEvent(const std::string& name1, int32_t regionUID) {
  PostName(59, name1, regionUID);
}

void TGameEvents::MakeFleetDestroyedEvent(const std::string& name1, int32_t regionUID) {
  PostName(60, name1, regionUID);
}

void TGameEvents::MakeFleetDisplacedEvent(const std::string& name1, int32_t regionUID) {
  PostName(61, name1, regionUID);
}

void TGameEvents::MakeArmyDisplacedEvent(const std::string& name1, int32_t regionUID) {
  PostName(62, name1, regionUID);
}

void TGameEvents::MakeUnitDrownEvent(const std::string& name1, int32_t regionUID) { PostName(63, name1, regionUID); }

void TGameEvents::MakeLeaderRecoverEvent(const std::string& name1, int32_t regionUID) {
  PostName(64, name1, regionUID);
}

void TGameEvents::MakeUnitUpgradedEvent(const std::string& name1, int32_t regionUID) { PostName(83, name1, regionUID); }

void TGameEvents::MakeLeaderSeniorityGainPromEvent(const std::string& name1, int32_t regionUID) {
  PostName(97, name1, regionUID);
}

void TGameEvents::MakeUnitTrainedEvent(const std::string& name1, int32_t regionUID) { PostName(117, name1, regionUID); }

void TGameEvents::MakeUnitBuiltEvent(const std::string& name1, int32_t regionUID) { PostName(118, name1, regionUID); }

void TGameEvents::MakeCombiUnfinishedEvent(const std::string& name1, int32_t regionUID) {
  PostName(124, name1, regionUID);
}

void TGameEvents::MakeShipsScuttledEvent(const std::string& name1, int32_t regionUID) {
  PostName(133, name1, regionUID);
}

void TGameEvents::MakeGunsSpikedEvent(const std::string& name1, int32_t regionUID) { PostName(134, name1, regionUID); }

void TGameEvents::MakeUnitDisbandedEvent(const std::string& name1, int32_t regionUID) {
  PostName(136, name1, regionUID);
}

void TGameEvents::MakeGeneralDismissedEvent(const std::string& name1, int32_t regionUID) {
  PostName(137, name1, regionUID);
}

void TGameEvents::MakeSurrenderEvent(const std::string& name1, int32_t regionUID) { PostName(138, name1, regionUID); }

void TGameEvents::MakeAcceptSurrenderEvent(const std::string& name1, int32_t regionUID) {
  PostName(139, name1, regionUID);
}

void TGameEvents::MakeLinkInterdictedEvent(const std::string& name1, int32_t regionUID) {
  PostName(143, name1, regionUID);
}

void TGameEvents::MakeNoCPForProdSiteEvent(const std::string& name1, int32_t regionUID) {
  PostName(144, name1, regionUID);
}

void TGameEvents::MakeIsolatedProdSiteEvent(const std::string& name1, int32_t regionUID) {
  PostName(146, name1, regionUID);
}

void TGameEvents::MakeOnStrikeProdSiteEvent(const std::string& name1, int32_t regionUID) {
  PostName(178, name1, regionUID);
}

// The first of the kinds with two names. Which name goes in which slot is settled by the caller;
// nothing here checks or reorders them.
void TGameEvents::MakeRplReceivedEvent(const std::string& name1, const std::string& name2, int32_t regionUID) {
  PostNames(36, name1, name2, regionUID);
}

void TGameEvents::MakeOffClearedEvent(const std::string& name1, const std::string& name2, int32_t regionUID) {
  PostNames(56, name1, name2, regionUID);
}

void TGameEvents::MakeLeaderPromotedEvent(const std::string& name1, const std::string& name2, int32_t regionUID) {
  PostNames(84, name1, name2, regionUID);
}

void TGameEvents::MakeOwnRevoltersEvent(const std::string& name1, const std::string& name2, int32_t regionUID) {
  PostNames(108, name1, name2, regionUID);
}

void TGameEvents::MakeOppRevoltersEvent(const std::string& name1, const std::string& name2, int32_t regionUID) {
  PostNames(109, name1, name2, regionUID);
}

void TGameEvents::MakeDefenceRunningEvent(const std::string& name1, const std::string& name2, int32_t regionUID) {
  PostNames(119, name1, name2, regionUID);
}

// The amounts arrive as value2, then value1, and go on in that same order. For example, arguments
// (7, 30, 50) store region 7, Value2 30 and Value1 50.
void TGameEvents::MakeContReducedEvent(int32_t regionUID, int32_t value2, int32_t value1) {
  PostValues(11, regionUID, value2, value1);
}

void TGameEvents::MakeContIncreasedEvent(int32_t regionUID, int32_t value2, int32_t value1) {
  PostValues(12, regionUID, value2, value1);
}

void TGameEvents::MakeOwnRoutingEvent(int32_t regionUID, int32_t value2, int32_t value1) {
  PostValues(85, regionUID, value2, value1);
}

void TGameEvents::MakeOppRoutingEvent(int32_t regionUID, int32_t value2, int32_t value1) {
  PostValues(86, regionUID, value2, value1);
}

// Kinds 13 to 16 share one argument order, region, other faction, value and name, so a caller can
// switch between the four without rearranging its arguments.
void TGameEvents::MakeStrucGainedEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1,
                                       const std::string& name1) {
  PostStructureChange(13, regionUID, otherFactionUID, value1, name1);
}

void TGameEvents::MakeStrucExchangedEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1,
                                          const std::string& name1) {
  PostStructureChange(14, regionUID, otherFactionUID, value1, name1);
}

void TGameEvents::MakeStrucNoNeedEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1,
                                       const std::string& name1) {
  PostStructureChange(15, regionUID, otherFactionUID, value1, name1);
}

void TGameEvents::MakeStrucLostEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1,
                                     const std::string& name1) {
  PostStructureChange(16, regionUID, otherFactionUID, value1, name1);
}

// A region and a single amount, kept in Value2. Value1 is not set and stays as InitGameEventStruc
// left it, so a reader of this kind must look in Value2.
void TGameEvents::MakeEPtsGainRunnerEvent(int32_t regionUID, int32_t value2) {
  TGameEventStruc r = NewRecord(131);
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakeEPtsGainMerchantEvent(int32_t regionUID, int32_t value2) {
  TGameEventStruc r = NewRecord(132);
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakeStockpilePlunderedEvent(int32_t regionUID, int32_t value2) {
  TGameEventStruc r = NewRecord(179);
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakeSocialUprisingEvent(int32_t regionUID, int32_t value2) {
  TGameEventStruc r = NewRecord(180);
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

// Takes the other faction before the region, the reverse of the structure kinds above. Both are
// int32_t, so swapped arguments would compile unnoticed.
void TGameEvents::MakeFleetCapturedEvent(int32_t otherFactionUID, int32_t regionUID) {
  TGameEventStruc r = NewRecord(8);
  r.OtherFactionUID = otherFactionUID;
  r.RegionUID = regionUID;
  Post(r);
}

// Shares event number 220 with MakeCrisisInitiatorPlanningPPEvent. This form stores a real region
// and leaves Value3 alone; the other stores -1 as the region and fills Value3. Code that reads
// kind 220 has to cope with both.
void TGameEvents::MakeCrisisInitiatorPlanningEvent(int32_t otherFactionUID, int32_t regionUID) {
  TGameEventStruc r = NewRecord(220);
  r.OtherFactionUID = otherFactionUID;
  r.RegionUID = regionUID;
  // Set after NewRecord, since the importance would otherwise stay at its initial value. Among the
  // kinds here, only the crisis ones, 220 to 223, raise it.
  r.Importance = HighImportance;
  Post(r);
}

// The target's counterpart of kind 220, with the same fields. It also shares its number, 221, with
// a PP form that has no region.
void TGameEvents::MakeCrisisTargetPlanningEvent(int32_t otherFactionUID, int32_t regionUID) {
  TGameEventStruc r = NewRecord(221);
  r.OtherFactionUID = otherFactionUID;
  r.RegionUID = regionUID;
  r.Importance = HighImportance;
  Post(r);
}

void TGameEvents::MakeBombardingEvent(const std::string& name1, const std::string& name2, int32_t value2, int32_t value3, int32_t regionUID) {
  PostNamedValues(81, name1, name2, value2, value3, regionUID);
}

void TGameEvents::MakeBombardedEvent(const std::string& name1, const std::string& name2, int32_t value2, int32_t value3, int32_t regionUID) {
  PostNamedValues(82, name1, name2, value2, value3, regionUID);
}

void TGameEvents::MakeSeaExchangeEvent(const std::string& name1, const std::string& name2, int32_t value2, int32_t value3, int32_t regionUID) {
  PostNamedValues(120, name1, name2, value2, value3, regionUID);
}

// This kind has only one name, while the shared helper takes two, so the second slot is passed an
// empty string. The two supply kinds below do the same.
void TGameEvents::MakePOLCostDismissedArmyEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t regionUID) {
  PostNamedValues(91, name1, std::string(), value2, value3, regionUID);
}

void TGameEvents::MakeSupplyCapturedEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t regionUID) {
  PostNamedValues(104, name1, std::string(), value2, value3, regionUID);
}

void TGameEvents::MakeSupplyBurnedEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t regionUID) {
  PostNamedValues(105, name1, std::string(), value2, value3, regionUID);
}

// The amount goes to Value1 here and in MakeOrderDelayedEvent, but to Value2 in the two methods
// that follow them. The signatures have the same types, so the slot depends wholly on which method
// is called.
void TGameEvents::MakeGroupArrivedEvent(const std::string& name1, int32_t regionUID, int32_t value1) {
  TGameEventStruc r = NewRecord(10);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  r.Value1 = value1;
  Post(r);
}

void TGameEvents::MakeOrderDelayedEvent(const std::string& name1, int32_t regionUID, int32_t value1) {
  TGameEventStruc r = NewRecord(39);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  r.Value1 = value1;
  Post(r);
}

void TGameEvents::MakeWeatherDamagesEvent(const std::string& name1, int32_t regionUID, int32_t value2) {
  TGameEventStruc r = NewRecord(79);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakeNoUpkeepProdSiteEvent(const std::string& name1, int32_t regionUID, int32_t value2) {
  TGameEventStruc r = NewRecord(145);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

// No name is stored. The region is the last argument here, after both amounts.
void TGameEvents::MakeOMWRunnersIncomeEvent(int32_t value2, int32_t value3, int32_t regionUID) {
  TGameEventStruc r = NewRecord(121);
  r.Value2 = value2;
  r.Value3 = value3;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeOMWMerIncRaidersFeedbackEvent(int32_t value2, int32_t value3, int32_t regionUID) {
  TGameEventStruc r = NewRecord(123);
  r.Value2 = value2;
  r.Value3 = value3;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeEngagementPtsLossEvent(int32_t value2) {
  TGameEventStruc r = NewRecord(127);
  r.Value2 = value2;
  // The method takes no region, so -1 is stored outright instead of relying on the initial value.
  r.RegionUID = -1;
  Post(r);
}

void TGameEvents::MakeEngagementPtsGainEvent(int32_t value2) {
  TGameEventStruc r = NewRecord(128);
  r.Value2 = value2;
  r.RegionUID = -1;
  Post(r);
}

// The region sits between the two amounts in the argument list. A call with (5, 12, 3) stores
// Value2 5, region 12 and Value3 3.
void TGameEvents::MakeEPtsGainCorsairsEvent(int32_t value2, int32_t regionUID, int32_t value3) {
  TGameEventStruc r = NewRecord(129);
  r.Value2 = value2;
  r.RegionUID = regionUID;
  r.Value3 = value3;
  Post(r);
}

void TGameEvents::MakeEPtsLossCorsairsEvent(int32_t value2, int32_t regionUID, int32_t value3) {
  TGameEventStruc r = NewRecord(130);
  r.Value2 = value2;
  r.RegionUID = regionUID;
  r.Value3 = value3;
  Post(r);
}

// The two technology kinds put their string in Text, not in a name slot, and they are the only
// ones here that do. Neither sets a region, so that field keeps its initial value.
void TGameEvents::MakeTechKnownEvent(const std::string& text) {
  TGameEventStruc r = NewRecord(141);
  r.Text = text;
  Post(r);
}

void TGameEvents::MakeTechMasteredEvent(const std::string& text) {
  TGameEventStruc r = NewRecord(142);
  r.Text = text;
  Post(r);
}

// The amounts come in the order value3, value2, value4, and MakeResourcesBoughtEvent uses the same
// order. All are int32_t, so sorting them by number at a call site would silently exchange two of
// them.
void TGameEvents::MakeResourcesSoldEvent(int32_t otherFactionUID, int32_t value3, int32_t value2, int32_t value4) {
  TGameEventStruc r = NewRecord(164);
  r.OtherFactionUID = otherFactionUID;
  r.Value3 = value3;
  r.Value2 = value2;
  r.Value4 = value4;
  r.RegionUID = -1;
  Post(r);
}

void TGameEvents::MakeResourcesBoughtEvent(int32_t otherFactionUID, int32_t value3, int32_t value2, int32_t value4) {
  TGameEventStruc r = NewRecord(165);
  r.OtherFactionUID = otherFactionUID;
  r.Value3 = value3;
  r.Value2 = value2;
  r.Value4 = value4;
  r.RegionUID = -1;
  Post(r);
}

// The form of kind 220 without a region. Value3 carries the extra amount, and the region of -1 is
// what sets it apart from the record made by MakeCrisisInitiatorPlanningEvent.
void TGameEvents::MakeCrisisInitiatorPlanningPPEvent(int32_t otherFactionUID, int32_t value3) {
  TGameEventStruc r = NewRecord(220);
  r.OtherFactionUID = otherFactionUID;
  r.Value3 = value3;
  r.RegionUID = -1;
  r.Importance = HighImportance;
  Post(r);
}

// The form of kind 221 without a region, filled in the same way as the initiator's PP form. A
// change to the fields of one should be weighed against the other.
void TGameEvents::MakeCrisisTargetPlanningPPEvent(int32_t otherFactionUID, int32_t value3) {
  TGameEventStruc r = NewRecord(221);
  r.OtherFactionUID = otherFactionUID;
  r.Value3 = value3;
  r.RegionUID = -1;
  r.Importance = HighImportance;
  Post(r);
}

// Region first, then name, the reverse of the PostName kinds. Kind 6 below adds an amount in
// Value1; this one leaves Value1 at its initial value.
void TGameEvents::MakeStrucStartedEvent(int32_t regionUID, const std::string& name1) {
  TGameEventStruc r = NewRecord(5);
  r.RegionUID = regionUID;
  r.Name1 = name1;
  Post(r);
}

void TGameEvents::MakeStrucFinishedEvent(int32_t regionUID, const std::string& name1, int32_t value1) {
  TGameEventStruc r = NewRecord(6);
  r.RegionUID = regionUID;
  r.Name1 = name1;
  r.Value1 = value1;
  Post(r);
}

void TGameEvents::MakeUnitCapturedEvent(const std::string& name1, int32_t otherFactionUID, int32_t regionUID) {
  TGameEventStruc r = NewRecord(7);
  r.Name1 = name1;
  r.OtherFactionUID = otherFactionUID;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeJoiningFightEvent(int32_t regionUID, int32_t /*ignored*/, const std::string& name1, int32_t otherFactionUID, int32_t value1) {
  TGameEventStruc r = NewRecord(17);
  r.RegionUID = regionUID;
  r.Name1 = name1;
  r.OtherFactionUID = otherFactionUID;
  r.Value1 = value1;
  Post(r);
}

// Stores the same fields as kind 17 and adds Value2. Kind 17 leaves Value2 at its initial value.
void TGameEvents::MakeStartingFightEvent(int32_t regionUID, int32_t /*ignored*/, const std::string& name1, int32_t otherFactionUID, int32_t value1, int32_t value2) {
  TGameEventStruc r = NewRecord(19);
  r.RegionUID = regionUID;
  r.Name1 = name1;
  r.OtherFactionUID = otherFactionUID;
  r.Value1 = value1;
  r.Value2 = value2;
  Post(r);
}

// Value3 comes first among the amounts and is the one that the failed form, kind 30, does not
// have. Value1 and Value2 are filled in both.
void TGameEvents::MakeOwnRetreatDoneEvent(int32_t regionUID, int32_t value3, int32_t value1, int32_t value2) {
  TGameEventStruc r = NewRecord(29);
  r.RegionUID = regionUID;
  r.Value3 = value3;
  r.Value1 = value1;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakeOwnRetreatFailEvent(int32_t regionUID, int32_t value1, int32_t value2) {
  TGameEventStruc r = NewRecord(30);
  r.RegionUID = regionUID;
  r.Value1 = value1;
  r.Value2 = value2;
  Post(r);
}

// The opposing side's version of kind 29. It stores the same region and amounts and adds the other
// faction, which is the first argument.
void TGameEvents::MakeOppRetreatDoneEvent(int32_t otherFactionUID, int32_t regionUID, int32_t value3, int32_t value1, int32_t value2) {
  TGameEventStruc r = NewRecord(31);
  r.OtherFactionUID = otherFactionUID;
  r.RegionUID = regionUID;
  r.Value3 = value3;
  r.Value1 = value1;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakeOppRetreatFailEvent(int32_t otherFactionUID, int32_t regionUID, int32_t value1, int32_t value2) {
  TGameEventStruc r = NewRecord(32);
  r.OtherFactionUID = otherFactionUID;
  r.RegionUID = regionUID;
  r.Value1 = value1;
  r.Value2 = value2;
  Post(r);
}

// Two names and one amount, so neither PostNames, which has no amount, nor PostNamedValues, which
// fills Value2 and Value3, fits this kind.
void TGameEvents::MakeGroupsMergedEvent(const std::string& name1, const std::string& name2, int32_t regionUID, int32_t value1) {
  TGameEventStruc r = NewRecord(37);
  r.Name1 = name1;
  r.Name2 = name2;
  r.RegionUID = regionUID;
  r.Value1 = value1;
  Post(r);
}

void TGameEvents::MakeOwnRetBeforeDoneEvent(int32_t regionUID, int32_t value1) {
  TGameEventStruc r = NewRecord(68);
  r.RegionUID = regionUID;
  r.Value1 = value1;
  Post(r);
}

// Kind 68 with the other faction added in front. The numbers 68 and 70 are not adjacent, so one
// cannot be worked out from the other by adding one.
void TGameEvents::MakeOppRetBeforeDoneEvent(int32_t otherFactionUID, int32_t regionUID, int32_t value1) {
  TGameEventStruc r = NewRecord(70);
  r.OtherFactionUID = otherFactionUID;
  r.RegionUID = regionUID;
  r.Value1 = value1;
  Post(r);
}

// The arguments run region, name2, value1, name1: the second name comes before the first. Both are
// strings, so only the position decides which slot each one fills.
void TGameEvents::MakeGenericDestroyEvent(int32_t regionUID, const std::string& name2, int32_t value1, const std::string& name1) {
  TGameEventStruc r = NewRecord(80);
  r.RegionUID = regionUID;
  r.Name2 = name2;
  r.Value1 = value1;
  r.Name1 = name1;
  Post(r);
}

// The only kind here that fills Name3. Its related kinds, 92 and 93, carry two names and are made
// by MakePOLCostLowerSeniorityEvent.
void TGameEvents::MakePOLCostLowerSenNewRankEvent(const std::string& name1, const std::string& name2, const std::string& name3, int32_t value2, int32_t value3, int32_t regionUID) {
  TGameEventStruc r = NewRecord(94);
  r.Name1 = name1;
  r.Name2 = name2;
  r.Name3 = name3;
  r.Value2 = value2;
  r.Value3 = value3;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeCaptureEquipmentsEvent(int32_t value2, int32_t regionUID) {
  TGameEventStruc r = NewRecord(106);
  r.Value2 = value2;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeOMWMerchantIncomeEvent(int32_t value2, int32_t value3, int32_t value4, int32_t regionUID) {
  TGameEventStruc r = NewRecord(122);
  r.Value2 = value2;
  r.Value3 = value3;
  r.Value4 = value4;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeSpecOrderGainEvent(int32_t regionUID, int32_t value2, int32_t value3) {
  TGameEventStruc r = NewRecord(140);
  r.RegionUID = regionUID;
  r.Value2 = value2;
  r.Value3 = value3;
  Post(r);
}

// Param4 is a string field, separate from the integer Value4, and this is the only kind here that
// sets it. No region is stored, so that field keeps its initial value.
void TGameEvents::MakeNationalMarketResultEvent(int32_t value3, int32_t /*ignored*/, int32_t value2, const std::string& param4) {
  TGameEventStruc r = NewRecord(181);
  r.Value3 = value3;
  r.Value2 = value2;
  r.Param4 = param4;
  Post(r);
}

// The amounts come in the order value3, value4, value2. Unlike kind 181, this one fills the
// integer Value4.
void TGameEvents::MakeColonialMarketResultEvent(int32_t value3, int32_t value4, int32_t value2) {
  TGameEventStruc r = NewRecord(182);
  r.Value3 = value3;
  r.Value4 = value4;
  r.Value2 = value2;
  Post(r);
}

// Shares number 222 with the PP form below. Both fill Value2; only the PP form fills Value3, and
// it stores -1 in place of the region.
void TGameEvents::MakeCrisisThirdPartyPlanningEvent(int32_t otherFactionUID, int32_t value2, int32_t regionUID) {
  TGameEventStruc r = NewRecord(222);
  r.OtherFactionUID = otherFactionUID;
  r.Value2 = value2;
  r.RegionUID = regionUID;
  r.Importance = HighImportance;
  Post(r);
}

void TGameEvents::MakeCrisisThirdPartyPlanningPPEvent(int32_t otherFactionUID, int32_t value2, int32_t value3) {
  TGameEventStruc r = NewRecord(222);
  r.OtherFactionUID = otherFactionUID;
  r.Value2 = value2;
  r.Value3 = value3;
  r.RegionUID = -1;
  r.Importance = HighImportance;
  Post(r);
}

// The last of the crisis kinds. It has a single form, always without a region, whereas 220 to 222
// each have two.
void TGameEvents::MakeCrisisReportEvent(int32_t otherFactionUID, int32_t value2) {
  TGameEventStruc r = NewRecord(223);
  r.OtherFactionUID = otherFactionUID;
  r.Value2 = value2;
  r.RegionUID = -1;
  r.Importance = HighImportance;
  Post(r);
}

// ---- Kinds chosen from flags ----

void TGameEvents::MakeSiegeEvent(int32_t eventType, const std::string& name1, const std::string& name2,
                                 int32_t regionUID, int32_t value2, int32_t value4, int32_t value3) {
  // The caller picks the event number and it is stored unchecked, so a wrong number yields a
  // record of another kind. Note too that value4 comes before value3 in the arguments.
  TGameEventStruc r = NewRecord(eventType);
  r.Name1 = name1;
  r.Name2 = name2;
  r.RegionUID = regionUID;
  r.Value2 = value2;
  r.Value4 = value4;
  r.Value3 = value3;
  Post(r);
}

// The roll is made on every call, so the same arguments can yield different event numbers. Code
// looking for a leader's loss must accept the whole range, not one number.
void TGameEvents::MakeLeaderLostEvent(const std::string& name1, int32_t regionUID) {
  // Six wordings of a leader's loss, one drawn with the game's die.
  TGameEventStruc r = NewRecord(49 + Dice(6));
  r.Name1 = name1;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeSpecForcedEvent(const std::string& name1, int32_t regionUID, bool success, bool damaged) {
  // Failure is tested first, so the damaged flag counts only on success. Success with damage gives
  // 75, success without gives 74, and failure gives 76 whatever the flag says.
  TGameEventStruc r = NewRecord(!success ? 76 : damaged ? 75 : 74);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeSpecAmbushEvent(const std::string& name1, int32_t regionUID, bool success) {
  TGameEventStruc r = NewRecord(success ? 77 : 78);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeEvadeOwnEvent(const std::string& name1, int32_t regionUID, int32_t value2, bool naval) {
  // The own and opposing evasion kinds interleave: 87 and 89 are the owner's, 88 and 90 the
  // opponent's. The naval number is therefore two above the land one, not one.
  TGameEventStruc r = NewRecord(naval ? 89 : 87);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakeEvadeOppEvent(const std::string& name1, int32_t regionUID, int32_t value2, bool naval) {
  TGameEventStruc r = NewRecord(naval ? 90 : 88);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  r.Value2 = value2;
  Post(r);
}

void TGameEvents::MakePOLCostLowerSeniorityEvent(const std::string& name1, const std::string& name2, int32_t value2,
                                                 int32_t value3, int32_t regionUID, bool newCommand) {
  // The flag changes only the number, 93 with a new command and 92 without. The stored fields are
  // the same in both cases.
  TGameEventStruc r = NewRecord(newCommand ? 93 : 92);
  r.Name1 = name1;
  r.Name2 = name2;
  r.Value2 = value2;
  r.Value3 = value3;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeLeaderSeniorityEvent(const std::string& name1, int32_t value2, int32_t regionUID, bool gain) {
  // A gain is the higher number, 96, and a loss is 95. The flag alone settles this; the sign of
  // value2 is not looked at.
  TGameEventStruc r = NewRecord(gain ? 96 : 95);
  r.Name1 = name1;
  r.Value2 = value2;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeMoraleObjEvent(const std::string& name1, const std::string& name2, int32_t regionUID, bool gain,
                                     int32_t level) {
  // Levels 1 and 2 are the minor and medium objectives; any other is a high one.
  const int32_t offset = level == 1 ? 0 : level == 2 ? 1 : 2;
  // Gains take 98 to 100 and losses 101 to 103, with the offset picking the level inside each
  // group. A gain at level 2 gives 98 + 1 = 99, and a loss at level 3 gives 101 + 2 = 103. The
  // offset must stay within 0 to 2, or a gain would run into the losses.
  TGameEventStruc r = NewRecord((gain ? 98 : 101) + offset);
  r.Name1 = name1;
  r.Name2 = name2;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeCapturePrisonersEvent(int32_t value2, int32_t regionUID, bool surrender) {
  // The two numbers lie far apart, 107 and 126, so code that handles captured prisoners must name
  // both and cannot test a range.
  TGameEventStruc r = NewRecord(surrender ? 126 : 107);
  r.Value2 = value2;
  r.RegionUID = regionUID;
  Post(r);
}

// Picks the event number from which of the first three amounts are above zero, then stores all the
// amounts unchanged. Value5 plays no part in the choice.
void TGameEvents::MakeEcoImpactEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t value4,
                                     int32_t value5, int32_t regionUID) {
  // Zero and negative amounts both count as absent when the kind is chosen, yet they are still
  // stored as given.
  const bool supply = value2 > 0, ammo = value3 > 0, warSupply = value4 > 0;
  // Kind 110 is the result for supply alone and also when none of the three amounts is positive,
  // as no branch below matches either case.
  int32_t kind = 110;
  // The order matters: all three first, then the pairs, then the single ones. Were a single test
  // first, it would also catch the pairs. With value2 = 5, value3 = 0 and value4 = 3, the supply
  // and war supply branch gives 114.
  if (supply && ammo && warSupply)
    kind = 116;
  else if (supply && ammo)
    kind = 113;
  else if (supply && warSupply)
    kind = 114;
  else if (ammo && warSupply)
    kind = 115;
  else if (ammo)
    kind = 111;
  else if (warSupply)
    kind = 112;
  TGameEventStruc r = NewRecord(kind);
  r.Name1 = name1;
  r.Value2 = value2;
  r.Value3 = value3;
  r.Value4 = value4;
  r.Value5 = value5;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeAbortPosEvent(const std::string& name1, int32_t regionUID, bool landCohesion,
                                    bool navalCohesion) {
  // Land cohesion wins when both flags are set, giving 171. Naval cohesion alone gives 170, and
  // neither gives 169.
  TGameEventStruc r = NewRecord(landCohesion ? 171 : navalCohesion ? 170 : 169);
  r.Name1 = name1;
  r.RegionUID = regionUID;
  Post(r);
}

void TGameEvents::MakeCityDynamicEvent(int32_t regionUID, const std::string& name1, int32_t value2, bool grew,
                                       bool shrank, bool /*ignored*/) {
  // Growth is tested first, so 172 results even if both flags are set. Shrinking alone gives 173
  // and neither gives 174. Value2 is stored in every case and does not affect the choice.
  TGameEventStruc r = NewRecord(grew ? 172 : shrank ? 173 : 174);
  r.RegionUID = regionUID;
  r.Name1 = name1;
  r.Value2 = value2;
  Post(r);
}

}  // namespace tolk
