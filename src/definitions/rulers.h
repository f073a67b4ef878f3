// Ruler definitions: every person who can be a faction's head of state or head of its cabinet.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/int_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TGameSim;

// One ruler. UID, Name and Text are the base fields; the base Kind stays 0.
// A new record has every field zero or empty; the loader fills each from the
// key of the same name.
class TRulerDef : public TUIDObject {
 public:
  // Ratings are kept within 1..9.
  void SetImperialism(int32_t value);
  void SetDiplomacy(int32_t value);
  void SetAdministration(int32_t value);
  // A percentage, kept within 0..100.
  void SetRemChanceEndDate(int32_t value);

  // Whether an entry of Attributes / ElectionAttributes has the word as its
  // first blank-separated word, ignoring ASCII case. An empty word never matches.
  bool HasAttribute(std::string_view word) const;
  bool HasElectionAttribute(std::string_view word) const;
  // The number written after the word in the first matching ElectionAttributes
  // entry: 1 when none is written, 0 when it is negative or not a number, and
  // 0 when no entry has the word.
  int32_t ElectionAttributeValue(std::string_view word) const;

  std::string FactionTag;
  std::string ShortName;
  std::string Title;
  std::string Government;
  std::string PoliticalParty;
  std::string ImageSmall;
  std::string ImageMedium;
  std::string ImageLarge;
  int32_t Imperialism = 0;
  int32_t Diplomacy = 0;
  // A faction attribute override rules over this ruler only with a higher priority.
  int32_t Administration = 0;
  std::string Attributes;          // "|" list of tag words, each optionally followed by a blank and a number
  std::string ElectionAttributes;  // the same, read by the elections
  std::string StartDate;           // "yyyy/mm/dd": first day he is available
  std::string EndDate;             // from then on he may leave office each turn
  int32_t RemChanceEndDate = 0;    // percentage rolled each turn between EndDate and AbsEndDate
  std::string AbsEndDate;          // after this he leaves office for certain
  // Succession order: the lowest value below 999 among the available
  // candidates takes a vacant position.
  int32_t Seniority = 0;
  int32_t Position = 0;  // 0 head of state, 1 head of the cabinet
  int32_t IsActive = 0;  // above 0 when he can be picked
  std::string FactionSwitch;
  // The faction's political attributes while he is in office: the SubType of
  // a faction attribute definition of the kind named in the comment; -1 none.
  int32_t FactionOrganization = 0;    // kind 120: 0 major, 1 minor, 2 unstable, 3 tribal
  int32_t TechnologicalApproach = 0;  // kind 10
  int32_t TradeAttitude = 0;          // kind 20
  int32_t GovernmentType = 0;         // kind 30
  int32_t SocialOverture = 0;         // kind 40
  int32_t ReligiousAttitude = 0;      // kind 50
  int32_t EconomicModel = 0;          // kind 60
  int32_t MilitarySystem = 0;         // kind 70
  int32_t PowerProjection = 0;        // kind 80
  int32_t EducationLevel = 0;         // kind 90
  int32_t Nationalidentity = 0;       // kind 100
  int32_t Bureaucracy = 0;            // kind 110
  TIntList FacModAdd;  // faction modifier groups his rule brings
};

// The rulers of a game, numbered 0, 1, 2 ... by UID and sorted by it.
class TRulerDefList : public TUIDObjectList {
 public:
  // Loads RulersFolder, only when the diplomacy mode is 2 or more now; the
  // table otherwise stays empty for its whole life.
  explicit TRulerDefList(TGameSim* owner);
  // Reads every "rul" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The ruler of that UID; nothing, with a log line, when there is none.
  TRulerDef* Get(int32_t index) const;
  // Whether a ruler carries the UID.
  bool Exists(int32_t uid) const;

  TGameSim* Owner = nullptr;  // not owned; set only when the table loads
  std::string Caption;        // "Ruler Definitions" once loaded
};

}  // namespace tolk
