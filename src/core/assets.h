// The cost record of 27 asset counters and its arithmetic, and the actor pool records that begin with one.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

// The counters of a cost record, in record order. Days is a duration (a
// structure's day cost), not an amount; Extra1 .. Extra4 go to four further
// faction counters of the same order.
enum AssetCounter : int {
  acMoney = 0,
  acCapital,
  acSteel,
  acCoal,
  acGoods,
  acMinerals,
  acRare,
  acOil,
  acInflation,  // price variation, in percent
  acDiplomats,
  acMorale,
  acVictoryPoints,
  acConscripts,
  acOfficers,
  acWarSupply,
  acSupply,
  acAmmo,
  acPower,
  acRailPool,
  acRiverPool,
  acDays,
  acEngagementPts,
  acForeignEntry,
  acExtra1,
  acExtra2,
  acExtra3,
  acExtra4,
  AssetCounterCount
};

// Costs, incomes and balances: 27 signed 32-bit counters. The counters are
// named fields; At reaches them by their number for the routines that walk
// the whole record.
struct TAssetsRec {
  int32_t Money = 0, Capital = 0, Steel = 0, Coal = 0, Goods = 0, Minerals = 0, Rare = 0, Oil = 0;
  int32_t Inflation = 0, Diplomats = 0, Morale = 0, VictoryPoints = 0, Conscripts = 0, Officers = 0;
  int32_t WarSupply = 0, Supply = 0, Ammo = 0, Power = 0, RailPool = 0, RiverPool = 0, Days = 0;
  int32_t EngagementPts = 0, ForeignEntry = 0, Extra1 = 0, Extra2 = 0, Extra3 = 0, Extra4 = 0;

  // Counter i, 0 .. 26; any other number throws std::out_of_range.
  int32_t& At(int i);
  int32_t At(int i) const;
  bool operator==(const TAssetsRec&) const = default;
};

// Every counter 0.
void ClearCost(TAssetsRec& r);
// Every counter of s added to r's, all 27. A sum beyond the 32-bit range
// stops at the range's end instead of wrapping.
void AddCost(TAssetsRec& r, const TAssetsRec& s);
// Every counter becomes Round(counter x factor), halves to even, clamped to
// the 32-bit range; Days only when withDays. A NaN factor gives 0.
void ScaleCost(TAssetsRec& r, bool withDays, double factor);
// Counter by counter the larger of a and b; Days is 0 unless withDays.
TAssetsRec MaxCost(const TAssetsRec& a, const TAssetsRec& b, bool withDays);
// True when all 27 counters are 0.
bool IsZeroCost(const TAssetsRec& r);

// One entry of a faction's actor pool: a cost, then the option's settings.
// Their meaning belongs to the factions.
struct TActorPoolRec {
  TAssetsRec Cost;
  int32_t MaxUse = 0, MaxChoices = 1, ResetFreq = 0;
  std::string ImageID, Title, MsgString, ToolString, SubType = "NULL";
  int32_t Param1 = 0, Param2 = 0, Param3 = 0;
  std::string SParam1, SParam2, SParam3;
  std::string TextChoice1, TextChoice2, TextChoice3, TextChoice4;
  std::string ToolChoice1, ToolChoice2, ToolChoice3, ToolChoice4;
};

// One ordered actor of a faction: two keys, the ordered and in-use counts,
// and the texts and figures its option keeps.
struct TComplexActor {
  std::string Key1, Key2;
  int32_t Ordered = 0, InUse = 0;
  std::string Text1, Text2, Text3;
  int32_t Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0, Value6 = 0;
};

// Cost counters 0; MaxUse 0, MaxChoices 1, ResetFreq 0; the four texts after
// them empty and SubType "NULL"; Param1 .. Param3 0; the eleven texts empty.
void ClearActorPoolRec(TActorPoolRec& rec);
// Every text empty and every integer 0.
void ClearComplexActor(TComplexActor& rec);

}  // namespace tolk
