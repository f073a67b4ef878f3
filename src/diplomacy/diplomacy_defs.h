// The diplomatic options database: every kind of diplomatic item the game knows, one option per dpl file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/uid_objects.h"

namespace tolk {

class TFaction;
class TGameSim;

// One diplomatic option. UID is its index in the table; every other field
// bears the name of its key in the option's file.
class TDiplomacyDef : public TUIDObject {
 public:
  TDiplomacyDef();

  // True when an entry of Attributes has the word of attrib (its first
  // blank-separated word, ASCII case ignored) at a level at or above
  // attrib's level. A missing level counts as 1 on either side.
  bool HasAttrib(std::string_view attrib) const;
  // HasAttrib for any entry of the "|"-list.
  bool HasAnyAttrib(std::string_view list) const;
  // HasAttrib for the first word of any entry of the "|"-list, whatever
  // level the entry names (level 1).
  bool HasAnyWord(std::string_view list) const;
  // 0 when no entry has the whole of attrib as its word; 1 for an entry
  // without level; else the entry's level (0 when it is not an integer).
  int32_t GetAttribLevel(std::string_view attrib) const;
  // The first of the main attribute words the option carries; empty when none.
  std::string GetMainAttrib() const;

  int32_t SubProposalCount() const;
  // Entry i (from 0), upper-cased; empty outside the list.
  std::string GetSubProposal(int32_t i) const;
  bool HasSubProposal(std::string_view word) const;
  int32_t IndexOfSubProposal(std::string_view word) const;
  // The localized-string key naming sub-proposal i in the diplomacy window.
  std::string GetSubProposalKey(int32_t i) const;

  int32_t MustHaveCount() const;
  std::string GetMustHave(int32_t i) const;
  int32_t GetMustHaveLevel(int32_t i) const;
  int32_t MustNotHaveCount() const;
  std::string GetMustNotHave(int32_t i) const;
  int32_t GetMustNotHaveLevel(int32_t i) const;

  // The faction has the victory points and the diplomats the option costs.
  bool CanAfford(const TFaction& faction) const;
  // The localized cost line of the diplomacy window.
  std::string GetCostText() const;
  // The localized effect list of a crisis step.
  std::string GetCrisisText() const;

  bool Unilateral = false;
  bool Bidirectional = false;
  bool Reciprocal = false;
  bool HasMargin = false;
  std::string ShortName;
  std::string ImageSmall, ImageMedium, ImageLarge;
  int32_t MinImperialism = 0;
  int32_t MinDiplomacy = 0;
  int32_t MinAdministration = 0;
  int32_t PrestigeCost = 0;
  int32_t DiplomatCost = 0;
  int32_t PrestigePercCostEnd = 0;
  int32_t PrestigeChgSuccess = 0;
  int32_t SuccessImperialism = 100;
  int32_t SuccessDiplomacy = 100;
  int32_t SuccessAdministration = 100;
  std::string MessageSelfSucceed, MessageSelfFail, MessageOtherSucceed, MessageOtherFail;
  int32_t IsAbortedBy = -1;
  int32_t DIDuration = 0;
  int32_t MinWarscore = -1000;
  int32_t MaxWarscore = 1000;
  std::string SubProposals;
  std::string Attributes;
  std::string MustHaveAttribs;
  std::string MustNotHaveAttribs;
  std::string AddByAttribs;
  std::string RemByAttribs;
  int32_t RelChangeInitial = 0;
  int32_t RelChangeRecurring = 0;
  int32_t CrisisType = 0;
  int32_t CrisisControl = 0;
  int32_t CrisisControlOth = 0;
  int32_t CrisisIntensity = 0;
  int32_t CrisisDominance = 0;
  int32_t CrisisPrestige = 0;
  int32_t CrisisPrestigeOth = 0;
  int32_t CrisisJustCause = 0;
  int32_t CrisisJustCauseProt = 0;
  int32_t CrisisDominanceProt = 0;
  int32_t CrisisInstantOOC = 0;
  int32_t Crisis3PSide = -2;
  int32_t CrisisRelChange = 0;
  int32_t CrisisRelChangeAll = 0;
  bool CrisisJCifDom = false;
  bool CrisisDomifJC = false;
  bool CrisisDOWOnOOC = false;
  bool CrisisBreakMilitary = false;
  bool CrisisBreakCommercial = false;
  bool CrisisMustHaveTroops = false;
  bool CrisisMustHaveShips = false;
  bool CrisisMobilize = false;
  int32_t AIAcceptMod = 0;
  int32_t AIProposeMod = 0;
  int32_t AIRange = 0;
};

// The table of options, numbered 0..n-1 so that an option's UID is its index.
// Filled only in the item-based diplomacy modes; it stays empty otherwise.
class TDiplomacyDefList : public TUIDObjectList {
 public:
  // An empty table.
  TDiplomacyDefList() = default;
  // The game's table: empty, unless rulDiplomacyMode is 2 or more, when it
  // keeps the game root and loads the mod's GameData\Diplomacy folder.
  explicit TDiplomacyDefList(TGameSim* sim);

  // Loads every dpl file of the folder and its subfolders; the number loaded.
  int32_t LoadFromFile(const std::string& folder);
  // The option at index; nullptr (with an error line) outside the table, so
  // that no caller ever works on another option than the one it asked for.
  TDiplomacyDef* Get(int32_t index) const;
  // The first option, in index order, that carries the attribute; nullptr when none.
  TDiplomacyDef* FindByAttrib(std::string_view attrib) const;

  TGameSim* Sim = nullptr;
  std::string ListName;
};

}  // namespace tolk
