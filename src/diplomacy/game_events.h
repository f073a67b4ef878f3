// Turn messages: the message record, its construction record, its {Event} block, the faction's list of them, and their texts.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolk {

class BlockLines;
class TBlockWriter;
class TIntList;
class TLoss;
using TextLines = std::vector<std::string>;

// The construction record of a message. The value fields are listed here as
// Value1 .. Value4, Importance, SoundIndex; the message keeps them (and
// writes them) in another order, so the constructor copies them by name.
struct TGameEventStruc {
  int32_t UID = -1;
  int32_t SubType = 0;
  int32_t EventType = -1;
  int32_t RegionUID = -1;
  int32_t Value5 = -1;
  int32_t OwnerUID = -1;
  int32_t OtherFactionUID = -1;
  int32_t Turn = 0;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  int32_t Value3 = 0;
  int32_t Value4 = 0;
  int32_t Importance = 1;
  int32_t SoundIndex = -1;
  std::string Title, Text, Name1, Name2, Name3, SpareText1, SpareText2, SpareText3, Param1, Param2, Param3, Param4;
};

// Gives the record its defaults (those of a fresh record).
void InitGameEventStruc(TGameEventStruc& record);

// One turn message: numbers, UIDs and names, never a finished sentence; its
// text is built from the localized template of its kind whenever it is shown.
class TGameEvent {
 public:
  // Every field 0 or empty.
  TGameEvent() = default;
  explicit TGameEvent(const TGameEventStruc& record);
  // A message read from an {Event} block; an unreadable block still gives a
  // message (with the fields it could not read at 0 or empty).
  explicit TGameEvent(const BlockLines& lines);

  // Appends the 35 lines of the {Event} block.
  bool Serialize(TextLines& lines) const;
  bool Serialize(TBlockWriter& writer) const;
  // Reads one {Event} block of exactly 35 lines (trimmed); false, with a log
  // line, when its size or tags are wrong.
  bool UnSerialize(const BlockLines& lines);

  // The reinforcement list of a kind-28 message: one item per region entry
  // (the region UID) followed by its units ("UnitDefUID&Name"), with empty
  // items after them. Answers the number of units listed.
  int32_t GetRenforcementList(std::vector<std::string>& items) const;
  // The region's map point; -1 without a region.
  int32_t GetMapX() const;
  int32_t GetMapY() const;
  // "InvalidString" when the region is not one of the map.
  std::string GetRegionName() const;
  // The name of the owner's main structure in the region (not a harbour),
  // else the region's name.
  std::string GetPlaceName() const;
  // The display names of the factions of OtherFactionUID and Value2.
  std::string GetOtherFactionName() const;
  std::string GetSecondFactionName() const;

  // The fields in the order of the block's lines.
  int32_t UID = 0;
  int32_t SubType = 0;    // 1: the message carries its own title key and texts
  int32_t EventType = 0;  // the message kind
  int32_t RegionUID = 0;
  int32_t Value5 = 0;
  int32_t OwnerUID = 0;   // the faction whose list it was posted into
  int32_t OtherFactionUID = 0;
  int32_t Turn = 0;
  int32_t Value4 = 0;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  int32_t Importance = 0;  // 2: highlighted, and it opens its own window
  int32_t SoundIndex = 0;
  int32_t Value3 = 0;
  int32_t Spare = 0;
  std::string Title, Text, Name1, Name2, Name3, SpareText1, SpareText2, SpareText3, Param1, Param2, Param3, Param4;
  std::string Attachment;  // a battle summary, an air battle report or a copy of Title
  std::string SpareText4, SpareText5, SpareText6, SpareText7, SpareText8;
  // Not saved: the line as the messages window first drew it, and its font.
  std::string DisplayText;
  std::string DisplayFont;
};

// The one-line text of a message in the player's language: its kind's
// template filled with its values. Empty for a kind that has none.
std::string GetEventText(const TGameEvent& event);

// The display category (0 to 7) of each message kind 0 .. 229.
constexpr int32_t EventKindCount = 230;
extern const std::array<int32_t, EventKindCount> EventCategories;
// The category of a kind; 0 outside the table.
int32_t GetEventCategory(int32_t eventType);

// A faction's turn messages, in posting order; owns them.
class TGameEvents {
 public:
  explicit TGameEvents(int32_t ownerUID);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Appends; returns the index.
  int32_t AddEvent(std::unique_ptr<TGameEvent> event);
  // The message at index; nullptr outside the list.
  TGameEvent* GetEvent(int32_t index) const;
  // Takes the last message out and puts it back at min(index, Count - 1)
  // (counted without it); a negative position appends it again.
  void MoveLastEventTo(int32_t index);
  void Clear() { items_.clear(); }

  // ---- Generic text messages (kinds 191 to 198, one per category) ----
  // A message whose text is the template of title filled with the four
  // texts; a category outside 1..7 counts as 0. Returns the message.
  TGameEvent* AddTextEvent(const std::string& title, int32_t regionUID, int32_t category, const std::string& param1,
                           const std::string& param2, const std::string& param3, const std::string& param4);
  // The same message in the list of every faction of the game.
  static void AddTextEventToAll(const std::string& title, int32_t regionUID, int32_t category,
                                const std::string& param1, const std::string& param2, const std::string& param3,
                                const std::string& param4);
  // The same for every faction of the game other than the two UIDs (-1 for
  // none); with first, each new message goes to the front of its list.
  static void AddTextEventToOthers(const std::string& title, int32_t regionUID, int32_t category, int32_t exceptAUID,
                                   int32_t exceptBUID, const std::string& param1, const std::string& param2,
                                   const std::string& param3, const std::string& param4, bool first);

  // ---- The message kinds, each built from its values and appended ----
  // (Name1, RegionUID)
  void MakePartialSupplyEvent(const std::string& name1, int32_t regionUID);             // 33
  void MakeOutOfSupplyEvent(const std::string& name1, int32_t regionUID);               // 34
  void MakeDeadNoSupplyEvent(const std::string& name1, int32_t regionUID);              // 35
  void MakeGroupUnFixedEvent(const std::string& name1, int32_t regionUID);              // 57
  void MakeGroupBlockByFrontEvent(const std::string& name1, int32_t regionUID);         // 58
  void MakeUnitDismissedEvent(const std::string& name1, int32_t regionUID);             // 59
  void MakeFleetDestroyedEvent(const std::string& name1, int32_t regionUID);            // 60
  void MakeFleetDisplacedEvent(const std::string& name1, int32_t regionUID);            // 61
  void MakeArmyDisplacedEvent(const std::string& name1, int32_t regionUID);             // 62
  void MakeUnitDrownEvent(const std::string& name1, int32_t regionUID);                 // 63
  void MakeLeaderRecoverEvent(const std::string& name1, int32_t regionUID);             // 64
  void MakeUnitUpgradedEvent(const std::string& name1, int32_t regionUID);              // 83
  void MakeLeaderSeniorityGainPromEvent(const std::string& name1, int32_t regionUID);   // 97
  void MakeUnitTrainedEvent(const std::string& name1, int32_t regionUID);               // 117
  void MakeUnitBuiltEvent(const std::string& name1, int32_t regionUID);                 // 118
  void MakeCombiUnfinishedEvent(const std::string& name1, int32_t regionUID);           // 124
  void MakeShipsScuttledEvent(const std::string& name1, int32_t regionUID);             // 133
  void MakeGunsSpikedEvent(const std::string& name1, int32_t regionUID);                // 134
  void MakeUnitDisbandedEvent(const std::string& name1, int32_t regionUID);             // 136
  void MakeGeneralDismissedEvent(const std::string& name1, int32_t regionUID);          // 137
  void MakeSurrenderEvent(const std::string& name1, int32_t regionUID);                 // 138
  void MakeAcceptSurrenderEvent(const std::string& name1, int32_t regionUID);           // 139
  void MakeLinkInterdictedEvent(const std::string& name1, int32_t regionUID);           // 143
  void MakeNoCPForProdSiteEvent(const std::string& name1, int32_t regionUID);           // 144
  void MakeIsolatedProdSiteEvent(const std::string& name1, int32_t regionUID);          // 146
  void MakeOnStrikeProdSiteEvent(const std::string& name1, int32_t regionUID);          // 178
  // (Name1, Name2, RegionUID)
  void MakeRplReceivedEvent(const std::string& name1, const std::string& name2, int32_t regionUID);     // 36
  void MakeOffClearedEvent(const std::string& name1, const std::string& name2, int32_t regionUID);      // 56
  void MakeLeaderPromotedEvent(const std::string& name1, const std::string& name2, int32_t regionUID);  // 84
  void MakeOwnRevoltersEvent(const std::string& name1, const std::string& name2, int32_t regionUID);    // 108
  void MakeOppRevoltersEvent(const std::string& name1, const std::string& name2, int32_t regionUID);    // 109
  void MakeDefenceRunningEvent(const std::string& name1, const std::string& name2, int32_t regionUID);  // 119
  // (RegionUID, Value2, Value1)
  void MakeContReducedEvent(int32_t regionUID, int32_t value2, int32_t value1);    // 11
  void MakeContIncreasedEvent(int32_t regionUID, int32_t value2, int32_t value1);  // 12
  void MakeOwnRoutingEvent(int32_t regionUID, int32_t value2, int32_t value1);     // 85
  void MakeOppRoutingEvent(int32_t regionUID, int32_t value2, int32_t value1);     // 86
  // (RegionUID, OtherFactionUID, Value1, Name1)
  void MakeStrucGainedEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1, const std::string& name1);     // 13
  void MakeStrucExchangedEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1, const std::string& name1);  // 14
  void MakeStrucNoNeedEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1, const std::string& name1);     // 15
  void MakeStrucLostEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1, const std::string& name1);       // 16
  // (RegionUID, Value2)
  void MakeEPtsGainRunnerEvent(int32_t regionUID, int32_t value2);      // 131
  void MakeEPtsGainMerchantEvent(int32_t regionUID, int32_t value2);    // 132
  void MakeStockpilePlunderedEvent(int32_t regionUID, int32_t value2);  // 179
  void MakeSocialUprisingEvent(int32_t regionUID, int32_t value2);      // 180
  // (OtherFactionUID, RegionUID)
  void MakeFleetCapturedEvent(int32_t otherFactionUID, int32_t regionUID);             // 8
  void MakeCrisisInitiatorPlanningEvent(int32_t otherFactionUID, int32_t regionUID);   // 220
  void MakeCrisisTargetPlanningEvent(int32_t otherFactionUID, int32_t regionUID);      // 221
  // (Name1, Name2, Value2, Value3, RegionUID)
  void MakeBombardingEvent(const std::string& name1, const std::string& name2, int32_t value2, int32_t value3,
                           int32_t regionUID);  // 81
  void MakeBombardedEvent(const std::string& name1, const std::string& name2, int32_t value2, int32_t value3,
                          int32_t regionUID);  // 82
  void MakeSeaExchangeEvent(const std::string& name1, const std::string& name2, int32_t value2, int32_t value3,
                            int32_t regionUID);  // 120
  // (Name1, Value2, Value3, RegionUID)
  void MakePOLCostDismissedArmyEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t regionUID);  // 91
  void MakeSupplyCapturedEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t regionUID);  // 104
  void MakeSupplyBurnedEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t regionUID);    // 105
  // (Name1, RegionUID, Value1)
  void MakeGroupArrivedEvent(const std::string& name1, int32_t regionUID, int32_t value1);  // 10
  void MakeOrderDelayedEvent(const std::string& name1, int32_t regionUID, int32_t value1);  // 39
  // (Name1, RegionUID, Value2)
  void MakeWeatherDamagesEvent(const std::string& name1, int32_t regionUID, int32_t value2);    // 79
  void MakeNoUpkeepProdSiteEvent(const std::string& name1, int32_t regionUID, int32_t value2);  // 145
  // (Value2, Value3, RegionUID)
  void MakeOMWRunnersIncomeEvent(int32_t value2, int32_t value3, int32_t regionUID);          // 121
  void MakeOMWMerIncRaidersFeedbackEvent(int32_t value2, int32_t value3, int32_t regionUID);  // 123
  // (Value2); no region
  void MakeEngagementPtsLossEvent(int32_t value2);  // 127
  void MakeEngagementPtsGainEvent(int32_t value2);  // 128
  // (Value2, RegionUID, Value3)
  void MakeEPtsGainCorsairsEvent(int32_t value2, int32_t regionUID, int32_t value3);  // 129
  void MakeEPtsLossCorsairsEvent(int32_t value2, int32_t regionUID, int32_t value3);  // 130
  // (Text): the technology's name
  void MakeTechKnownEvent(const std::string& text);     // 141
  void MakeTechMasteredEvent(const std::string& text);  // 142
  // (OtherFactionUID, Value3, Value2, Value4); no region
  void MakeResourcesSoldEvent(int32_t otherFactionUID, int32_t value3, int32_t value2, int32_t value4);    // 164
  void MakeResourcesBoughtEvent(int32_t otherFactionUID, int32_t value3, int32_t value2, int32_t value4);  // 165
  // (OtherFactionUID, Value3): the number of the crisis text; no region
  void MakeCrisisInitiatorPlanningPPEvent(int32_t otherFactionUID, int32_t value3);  // 220
  void MakeCrisisTargetPlanningPPEvent(int32_t otherFactionUID, int32_t value3);     // 221
  void MakeStrucStartedEvent(int32_t regionUID, const std::string& name1);                  // 5
  void MakeStrucFinishedEvent(int32_t regionUID, const std::string& name1, int32_t value1);  // 6
  void MakeUnitCapturedEvent(const std::string& name1, int32_t otherFactionUID, int32_t regionUID);  // 7
  void MakeJoiningFightEvent(int32_t regionUID, int32_t ignored, const std::string& name1, int32_t otherFactionUID,
                             int32_t value1);  // 17
  void MakeStartingFightEvent(int32_t regionUID, int32_t ignored, const std::string& name1, int32_t otherFactionUID,
                              int32_t value1, int32_t value2);  // 19
  void MakeOwnRetreatDoneEvent(int32_t regionUID, int32_t value3, int32_t value1, int32_t value2);  // 29
  void MakeOwnRetreatFailEvent(int32_t regionUID, int32_t value1, int32_t value2);                  // 30
  void MakeOppRetreatDoneEvent(int32_t otherFactionUID, int32_t regionUID, int32_t value3, int32_t value1,
                               int32_t value2);  // 31
  void MakeOppRetreatFailEvent(int32_t otherFactionUID, int32_t regionUID, int32_t value1, int32_t value2);  // 32
  void MakeGroupsMergedEvent(const std::string& name1, const std::string& name2, int32_t regionUID,
                             int32_t value1);  // 37
  void MakeOwnRetBeforeDoneEvent(int32_t regionUID, int32_t value1);                           // 68
  void MakeOppRetBeforeDoneEvent(int32_t otherFactionUID, int32_t regionUID, int32_t value1);  // 70
  void MakeGenericDestroyEvent(int32_t regionUID, const std::string& name2, int32_t value1,
                               const std::string& name1);  // 80
  void MakePOLCostLowerSenNewRankEvent(const std::string& name1, const std::string& name2, const std::string& name3,
                                       int32_t value2, int32_t value3, int32_t regionUID);  // 94
  void MakeCaptureEquipmentsEvent(int32_t value2, int32_t regionUID);                                // 106
  void MakeOMWMerchantIncomeEvent(int32_t value2, int32_t value3, int32_t value4, int32_t regionUID);  // 122
  // The change of victory points and of national morale a special order brings.
  void MakeSpecOrderGainEvent(int32_t regionUID, int32_t value2, int32_t value3);  // 140
  void MakeNationalMarketResultEvent(int32_t value3, int32_t ignored, int32_t value2,
                                     const std::string& param4);                          // 181
  void MakeColonialMarketResultEvent(int32_t value3, int32_t value4, int32_t value2);     // 182
  void MakeCrisisThirdPartyPlanningEvent(int32_t otherFactionUID, int32_t value2, int32_t regionUID);  // 222
  void MakeCrisisThirdPartyPlanningPPEvent(int32_t otherFactionUID, int32_t value2, int32_t value3);   // 222
  void MakeCrisisReportEvent(int32_t otherFactionUID, int32_t value2);                                 // 223

  // ---- Kinds chosen from flags (the flags are not stored) ----
  // The given kind (the siege step passes 40 to 49).
  void MakeSiegeEvent(int32_t eventType, const std::string& name1, const std::string& name2, int32_t regionUID,
                      int32_t value2, int32_t value4, int32_t value3);
  // 50 to 55, by a die of 6.
  void MakeLeaderLostEvent(const std::string& name1, int32_t regionUID);
  // Failed 76; succeeded with damage 75; else 74.
  void MakeSpecForcedEvent(const std::string& name1, int32_t regionUID, bool success, bool damaged);
  // 77 or 78.
  void MakeSpecAmbushEvent(const std::string& name1, int32_t regionUID, bool success);
  // Naval 89 / 90, else 87 / 88.
  void MakeEvadeOwnEvent(const std::string& name1, int32_t regionUID, int32_t value2, bool naval);
  void MakeEvadeOppEvent(const std::string& name1, int32_t regionUID, int32_t value2, bool naval);
  // 93 with a new command, else 92.
  void MakePOLCostLowerSeniorityEvent(const std::string& name1, const std::string& name2, int32_t value2,
                                      int32_t value3, int32_t regionUID, bool newCommand);
  // 96 on a gain, else 95.
  void MakeLeaderSeniorityEvent(const std::string& name1, int32_t value2, int32_t regionUID, bool gain);
  // A gain 98 to 100, a loss 101 to 103, by level 1, 2 or any other.
  void MakeMoraleObjEvent(const std::string& name1, const std::string& name2, int32_t regionUID, bool gain,
                          int32_t level);
  // 126 on a surrender, else 107.
  void MakeCapturePrisonersEvent(int32_t value2, int32_t regionUID, bool surrender);
  // 110 to 116 by which of supply (Value2), ammunition (Value3) and war
  // supply (Value4) are above 0; the only kind that sets Value5.
  void MakeEcoImpactEvent(const std::string& name1, int32_t value2, int32_t value3, int32_t value4, int32_t value5,
                          int32_t regionUID);
  // Land cohesion 171, else naval cohesion 170, else 169.
  void MakeAbortPosEvent(const std::string& name1, int32_t regionUID, bool landCohesion, bool navalCohesion);
  // Grew 172, else shrank 173, else 174.
  void MakeCityDynamicEvent(int32_t regionUID, const std::string& name1, int32_t value2, bool grew, bool shrank,
                            bool ignored);

  // ---- Battles and air missions (highlighted; the report is attached) ----
  // Points of exactly NoBattlePoints are not stored; above 1 they bring the
  // victory (defeat) sound.
  static constexpr int32_t NoBattlePoints = INT32_MIN;
  void MakeBattleWonEvent(int32_t regionUID, int32_t otherFactionUID, int32_t turn, int32_t value1,
                          const std::string& summaryText, int32_t points);  // 23
  void MakeBattleLostEvent(int32_t regionUID, int32_t otherFactionUID, int32_t turn, int32_t value1,
                           const std::string& summaryText, int32_t points);  // 24
  void MakeBattleDrawEvent(int32_t regionUID, int32_t otherFactionUID, int32_t turn, int32_t value1,
                           const std::string& summaryText);  // 25
  // Mission 0: 200 (counter 201); 1: 202 (203); any other: 218 (219).
  void MakeAirMissionEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1, const std::string& reportText,
                           int32_t mission, bool counter, int32_t value2, int32_t value3);

  // ---- Messages that carry their own title ----
  // Kind 27; with first it goes to the front of the list.
  TGameEvent* MakeScriptMessageEvent(const std::string& title, const std::string& text, const std::string& name1,
                                     int32_t importance, int32_t regionUID, int32_t soundIndex, bool first,
                                     const std::string& param1, const std::string& param2, const std::string& param3,
                                     const std::string& param4);
  // From "Title|Importance|Text|Picture|Sound" (exactly five fields, else
  // nothing is posted): a script message of kind 65 (66), put first.
  void MakeVictoryEvent(const std::string& outcome);
  void MakeDefeatEvent(const std::string& outcome);
  // Kind 184, always first: the multiple-choice event named by name1.
  TGameEvent* MakeMultiChoiceEvent(const std::string& title, const std::string& name1);
  // Kinds 67 and 125: name3 the window's placement, text the flavour text,
  // name1 the picture.
  TGameEvent* MakeTutorEvent(const std::string& title, const std::string& name3, int32_t ignored,
                             const std::string& text, const std::string& name1, int32_t soundIndex, bool first);
  TGameEvent* MakeAdvTutorEvent(const std::string& title, const std::string& name3, int32_t ignored,
                                const std::string& text, const std::string& name1, int32_t soundIndex, bool first);

  // ---- Lists turned into messages ----
  // Kind 28: the units raised in each region (entries[i], "UnitDefUID&Name"
  // joined by "|", for regions[i]).
  void MakeRenforcementEvent(const TIntList& regions, const std::vector<std::string>& entries);
  // The messages of one loss record, by its kind and what it lists.
  void MakeLossEvents(const TLoss& loss);
  void MakeLossEvent(int32_t eventType, int32_t regionUID, const std::string& name1, const std::string& name2,
                     int32_t value1);

  // Stamped as OwnerUID on every message the list's posters build.
  int32_t OwnerUID;

 private:
  // A record with its defaults, this list's owner and the kind.
  TGameEventStruc NewRecord(int32_t eventType) const;
  // Builds the message and appends it (or puts it first); the message.
  TGameEvent* Post(const TGameEventStruc& record, bool first = false);
  // Posts a message of the kind that carries a name, or two, and a region.
  void PostName(int32_t eventType, const std::string& name1, int32_t regionUID);
  void PostNames(int32_t eventType, const std::string& name1, const std::string& name2, int32_t regionUID);
  // A name or two, two values and a region.
  void PostNamedValues(int32_t eventType, const std::string& name1, const std::string& name2, int32_t value2,
                       int32_t value3, int32_t regionUID);
  // Posts a message of the kind that carries a region and two values, or a
  // structure's change of hands (region, other faction, value, name).
  void PostValues(int32_t eventType, int32_t regionUID, int32_t value2, int32_t value1);
  void PostStructureChange(int32_t eventType, int32_t regionUID, int32_t otherFactionUID, int32_t value1,
                           const std::string& name1);
  // Posts a battle won or lost with its summary; points above 1 play the sound.
  void PostBattleOutcome(int32_t eventType, int32_t regionUID, int32_t otherFactionUID, int32_t turn, int32_t value1,
                         const std::string& summaryText, int32_t points, const char* soundAlias);

  std::vector<std::unique_ptr<TGameEvent>> items_;
};

}  // namespace tolk
