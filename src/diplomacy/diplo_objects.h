// Diplomatic items between two factions, their "#DO#" text form, and the item lists of the game and of each faction.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <initializer_list>
#include <vector>

#include "core/log.h"

namespace tolk {

class TDiplomacyDef;
class TDiploObjectList;
class TDoubleList;
class TFaction;
class TIntList;

// The states of an item.
enum DiploState : int32_t {
  DiploNew = 0,          // proposal made this turn, in the sender's outgoing list
  DiploAnsweredYes = 4,  // accepted, in the receiver's incoming list
  DiploAnsweredNo = 5,   // refused, in the receiver's incoming list
  DiploInEffect = 6,     // in force (a crisis: running), in the game's list
  DiploNotAnswered = 7,  // sent, waiting for an answer in the receiver's incoming list
  DiploCrisisPlan = 8,   // a faction's plan for a crisis, in its outgoing list
  DiploCrisisOver = 9,   // crisis over, in the game's list until its end turn
};

// The creation data of an item: the sixteen integers and four texts of its
// text form, in that order.
struct TDiploObjectStruc {
  int32_t SenderUID = -1;
  int32_t ReceiverUID = -1;
  int32_t StartTurn = -1;
  int32_t EndTurn = -1;
  int32_t DefIndex = -1;
  int32_t State = -1;
  int32_t Spare1 = -1;
  int32_t SendMargin = 0;
  int32_t ReplyMargin = 0;
  int32_t WarScore = 0;
  int32_t StakeKind = 0;
  int32_t StakeValue = 0;
  int32_t SubItem = 0;
  int32_t Spare2 = 0;
  int32_t Spare3 = 0;
  int32_t Spare4 = 0;
  std::string Entries;
  std::string Rounds;
  std::string Terms;
  std::string Outcome;
};

// One round of a crisis: its fifteen integers and twelve texts.
struct TCrisisRoundRec {
  std::array<int32_t, 15> Ints{};
  std::array<std::string, 12> Texts;
};

// One diplomatic fact between a sender and a receiver, typed by an option of
// the options table. The factions are looked up by UID whenever asked, never
// kept, so that an item never points at a faction that was freed.
class TDiploObject : public TDiploObjectStruc {
 public:
  // A new item: the reset values of a record, and the name "Unknown".
  explicit TDiploObject(TDiploObjectList* owner);

  void AssignFromRecord(const TDiploObjectStruc& record);
  void FillRecord(TDiploObjectStruc& record) const;
  static void ResetRecord(TDiploObjectStruc& record);

  // "#DO#", the sixteen integers and the four texts each followed by "|"
  // (an empty text as "NULL"), "#DO#".
  std::string Serialize() const;
  // Reads the text between the markers. A text of another count than 20
  // fields is logged and leaves the item as it was (false).
  bool UnSerialize(std::string_view text);

  // The factions of the game; nullptr (with an error line unless silent)
  // when the UID is not a faction's.
  TFaction* GetSender(bool silent = false) const;
  TFaction* GetReceiver(bool silent = false) const;
  // The option; nullptr when DefIndex is not one.
  TDiplomacyDef* GetDef() const;
  // The receiver for the sender, the sender for the receiver; nullptr (logged) for anybody else.
  TFaction* GetOtherSide(const TFaction& faction) const;
  // WarScore for the sender and third factions, its opposite for the receiver.
  int32_t GetWarScoreFor(const TFaction& faction) const;
  TFaction* GetLeader() const;
  TFaction* GetTrailer() const;
  bool CanAfford(const TFaction& faction) const;
  // Takes the option's costs from the faction, never below 0.
  bool PayCost(TFaction& faction) const;
  // The success roll of the sender's proposal.
  bool SuccessRoll() const;
  // Refreshes Name from the option.
  void RefreshName();

  // ---- Peace terms ----
  bool HasTerm(std::string_view marker) const;
  void AddReparationsTerm(bool ask, int32_t amount, int32_t turns);
  void AddClaimTerm(bool ask, const TDoubleList& regions);
  void AddColonyTerm(bool ask, const TIntList& areas);
  void AddFreeNationTerm(bool ask, const TIntList& factions);
  std::pair<int32_t, int32_t> GetReparations() const;
  std::pair<int32_t, int32_t> GetDemobilization() const;
  void GetClaims(TIntList& regions) const;
  void GetColonies(TIntList& areas) const;
  void GetFreeNations(TIntList& factions) const;
  std::string GetTermsText() const;
  int32_t GetTermsBalance() const;

  // ---- Crises ----
  int32_t AgendaCount() const;
  // The option of agenda field n (from 1); nullptr past the fields or for
  // an index outside the table.
  TDiplomacyDef* GetAgendaEntry(int32_t n) const;
  void AddCrisisAgenda();
  TFaction* GetThirdParty(int32_t i) const;
  bool IsThirdParty(const TFaction& faction) const;
  // Pool, intensity, dominance, just cause.
  std::array<int32_t, 4> GetCrisisParams() const;
  void WriteRound(const TCrisisRoundRec& record);
  // The n-th round (from 1); false when there are fewer.
  bool ReadRound(int32_t n, TCrisisRoundRec& record) const;
  int32_t GetLastRound() const;
  std::string GetOOCTag() const;
  bool IsDOW() const;
  bool IsStake() const;
  // The tag and amount of share n (from 1); false when there is none.
  bool GetShare(int32_t n, std::string& tag, int32_t& amount) const;

  TDiploObjectList* Owner;
  std::string Name = "Unknown";

  // ---- Game effects ----
  // Carries out what the item's option means once it is in force; list must
  // be the game's item list.
  void ApplyGameEffects(TDiploObjectList& list);
};

// An owning list of items: the game's (with its look-up table by sender's
// definition and option) or one of a faction's two lists.
class TDiploObjectList {
 public:
  // owner: the faction of a faction's list, nullptr for the game's list.
  TDiploObjectList(TFaction* owner, bool useLookup);
  ~TDiploObjectList();
  TDiploObjectList(const TDiploObjectList&) = delete;
  TDiploObjectList& operator=(const TDiploObjectList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The item with its name refreshed; nullptr outside the list.
  TDiploObject* Get(int32_t index) const;
  int32_t IndexOf(const TDiploObject* item) const;
  TDiploObject* FindToReceiver(const TFaction& receiver, int32_t optionUID) const;
  void Clear();
  void SetLookup(bool on);
  bool UseLookup() const { return useLookup_; }

  // Appends; returns the new index.
  int32_t Add(std::unique_ptr<TDiploObject> item);
  TDiploObject* AddNew(const TDiploObjectStruc& record);
  void Delete(int32_t index);
  void Remove(TDiploObject* item);
  void RemoveItem(TFaction& faction, TDiploObject* item, bool pay);

  std::string Serialize() const;
  bool UnSerialize(std::string_view text);

  TDiploObject* FetchDiploObjectUniDir(const TFaction& sender, const TFaction& receiver, int32_t option);
  int32_t FetchDiploObjectsUniDir(const TFaction& sender, const TFaction& receiver, bool clear,
                                  std::vector<TDiploObject*>& list);
  int32_t FetchDiploObjectsBiDir(const TFaction& a, const TFaction& b, bool clear, std::vector<TDiploObject*>& list);
  int32_t FetchDiploObjectsWithAttribUniDir(const TFaction& sender, const TFaction& receiver, bool clear,
                                            std::vector<TDiploObject*>& list, std::string_view attribs);
  int32_t FetchDiploObjectsWithAttribBiDir(const TFaction& a, const TFaction& b, bool clear,
                                           std::vector<TDiploObject*>& list, std::string_view attribs);
  int32_t FetchAllDiploObjects(const TFaction& faction, std::vector<TDiploObject*>& list, bool clear);
  int32_t FetchAllDiploObjectsThisAttrib(const TFaction& faction, std::vector<TDiploObject*>& list, bool clear,
                                         std::string_view attrib);

  // The validity codes the turn processor acts on (see the .cpp).
  int32_t Validate(const TDiploObject& item) const;
  int32_t ValidateRecord(const TDiploObjectStruc& record) const;
  int32_t ValidateNew(const TFaction& sender, const TFaction& receiver, bool inEffect, int32_t option) const;
  // Answers a request of a faction's list against this (the game's) list;
  // record tells the caller what to store (DefIndex -1: nothing).
  void ProcessDiploRequest(TDiploObject& item, TDiploObjectStruc& record);
  void AddWarScore(TFaction& faction, const TFaction& other, int32_t amount);

  TFaction* Owner;

 private:
  void BuildLookup();
  void ClearLookup();
  bool LookupStale() const;
  void EnsureLookup();
  // Adds the item at index to its cell; false when it has no cell.
  bool IndexItem(int32_t index);
  std::vector<int32_t>* Cell(int32_t defUID, int32_t option);
  // FetchDiploObjectUniDir on a table known to be up to date.
  TDiploObject* FindInCell(const TFaction& sender, const TFaction& receiver, int32_t option);
  // Steps 4 to 8 of the validity test for these parties and option, the
  // item itself (when given) not counting as another.
  int32_t ValidateParties(const TFaction& sender, const TFaction& receiver, int32_t defIndex,
                          const TDiploObject* self) const;

  std::vector<std::unique_ptr<TDiploObject>> items_;
  bool useLookup_;
  bool lookupBuilt_ = false;
  int32_t lookupRows_ = 0;
  int32_t lookupColumns_ = 0;
  std::vector<std::vector<int32_t>> lookup_;  // row-major, rows by faction definition
  // Per row, the options whose cell holds an item, ascending: the searches
  // of a sender's items visit these instead of every option of the row.
  std::vector<std::vector<int32_t>> rowOptions_;
};

// The diplomacy module's end-of-turn cleanup of the game's item list.
class TDiplomacy {
 public:
  // Removes duplicate items (the later of two) and wars that a peace in
  // effect has ended; only in the item-based diplomacy modes.
  static void CleanUpItems(TDiploObjectList& list);

  // ---- Game effects ----
  // Takes faction's control, structures and stacks out of the regions whose
  // legitimate owner is other.
  static void Evacuate(TFaction& faction, TFaction& other);

  // ---- The diplomacy log and the crises of the turn ----
  // Writes the values to the host log, only while Verbosity_Diplo is on.
  static void LogDiplo(std::initializer_list<LogValue> values, bool forceFlush, int level);
  // Plays the rounds of every running crisis.
  static void ProcessCrisis();
  // Starts crises: both factions nil (free generation) or both given, over a
  // stake region or -1. True when at least one crisis was created.
  static bool GenerateNewCrisis(TFaction* initiator, TFaction* target, int32_t stakeRegion);

  // The first running crisis involving the faction; nullptr when none.
  static TDiploObject* GetActiveCrisis(const TFaction& faction);
  // The first ended crisis involving the faction that started two turns
  // before turn; nullptr when none.
  static TDiploObject* GetEndedCrisis(const TFaction& faction, int32_t turn);
};

}  // namespace tolk
