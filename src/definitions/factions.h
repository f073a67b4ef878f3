// Faction definitions: the unchanging identity of each nation, and the program-wide table of them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/colours.h"
#include "core/uid_objects.h"

namespace tolk {

class TListCoo;

// One file's values, collected by the loader and handed to TFactionDef.
struct TFactionDefStruc {
  int32_t UID = -1;
  int32_t Kind = 0;
  std::string Name, ShortName, AdjectiveM, AdjectiveF, Text, PopName, BackgroundBmp, MiniFlagImg, CSFlagImg;
  int32_t CSFlagNb = 0;
  std::string FactionPickFlag, FactionPickFlagHL, LeftFlagImg, RightFlagImg, LedgerImage, LedgerSigImg,
      LedgerSigImgSmall, LedgerFinancialsImg, LedgerDraftsImg, LedgerPoliticsImg, EventBackImg, HQStackName,
      ForceName, DetachName, LeaderForce, FleetName, LeaderFleetName, Leader3Force, Leader2Force, Leader1Force,
      Leader3ColoForce, Leader2ColoForce, Leader1ColoForce, ColoName, InspectorBmp;
  int32_t GroupNumbering = 0, UnitNumbering = 0;
  std::string SmallCombiName, MedCombiName, LargeCombiName, LeaderRank1, LeaderRank2, LeaderRank3;
  TColour Color = 0, SecondaryColor = 0, MinimapColor = 0;
  std::string FactionTag, FactionFileID, DisplayTag, CoopTag, NativeTag, Cursor, ArmyBullet, FleetBullet, GHQInfos,
      HQStackBadge;
  int32_t HQStackBadNb = 0;
  std::string BlockadeCoo;
  bool LdrNameInHQ = false;
  std::string InterfElt1, InterfElt2, InterfElt3;
  int32_t RecoverRate = 100, MaxCapitalNb = 1, ForeignEntryKind = 0, NationResilience = 1, WarWeariness = 0;
  std::string CapitalSymbol;
  bool IsMajor = true;
  int32_t AreaUIFilter = 0, StateEthnic = -1;
};

// One faction definition. UID, Kind, Name and Text (the description) are the
// base's; everything else is below. Never changed once built.
class TFactionDef : public TUIDObject {
 public:
  // An empty definition that the table's loader fills from a file.
  TFactionDef();
  explicit TFactionDef(const TFactionDefStruc& rec);
  ~TFactionDef() override;

  // Each entry: Strs nation tag, name, image; Ints the home region UID.
  TListGen GHQEntries;
  std::string ArmyBullet, FleetBullet, MiniFlagImg;
  int32_t GroupNumbering = 0, UnitNumbering = 0;
  std::string ShortName, FactionTag, FactionFileID, NativeTag, DisplayTag, CoopTag, AdjectiveF, AdjectiveM, PopName,
      BackgroundBmp, CSFlagImg;
  int32_t CSFlagNb = 0;
  std::string FactionPickFlag, FactionPickFlagHL, LeftFlagImg, RightFlagImg, LedgerImage, LedgerSigImg,
      LedgerSigImgSmall, LedgerFinancialsImg, LedgerDraftsImg, EventBackImg, LedgerPoliticsImg, InspectorBmp,
      HQStackName, ForceName, DetachName, LeaderForce, FleetName, LeaderFleetName, Leader3Force, Leader2Force,
      Leader1Force, Leader3ColoForce, Leader2ColoForce, Leader1ColoForce, ColoName, SmallCombiName, MedCombiName,
      LargeCombiName, LeaderRank1, LeaderRank2, LeaderRank3;
  TColour Color = 0, SecondaryColor = 0, MinimapColor = 0;
  std::string Cursor;
  std::unique_ptr<TListCoo> BlockadeCoos;  // never null
  std::string HQStackBadge;
  int32_t HQStackBadNb = 0;
  bool LdrNameInHQ = false;
  int32_t MaxCapitalNb = 1, ForeignEntryKind = 0, NationResilience = 1, WarWeariness = 0;
  std::string CapitalSymbol;
  bool IsMajor = true;
  int32_t AreaUIFilter = 0;
  std::string InterfElt1, InterfElt2, InterfElt3;
  int32_t RecoverRate = 100, StateEthnic = -1;

  // Fills the definition from a creation record, replacing whatever it held.
  void Create(const TFactionDefStruc& rec);

  // The parts of GHQ entry index (from 0); each text given is emptied first.
  // Outside the entries it logs, and value is left as it was.
  void GetGHQ(int32_t index, std::string* text1, std::string* text2, std::string* text3, int32_t* value) const;
  // The number of entries, or with a text the number whose nation tag is that text.
  int32_t GetGHQCount(const std::string& text) const;
  // The first entry whose name matches without regard to accents and case; -1 when none.
  int32_t IndexOfGHQ(const std::string& text) const;
  void SetArmyBullet(const std::string& text);
  void SetFleetBullet(const std::string& text);
  std::string GetMiniFlagImage() const;
  std::string GetBannerImage() const;
  std::string GetCounterImage() const;
};

// The table of faction definitions, sorted by UID (= index).
class TFactionDefs : public TUIDObjectList {
 public:
  TFactionDefs() = default;
  // The table of the folder, loaded at once.
  explicit TFactionDefs(const std::string& folder);

  // The definition tagged "CMN" once a well-numbered folder has loaded; nullptr otherwise.
  TFactionDef* CommonDef = nullptr;

  void LoadFromFile(const std::string& folder);
  int32_t Add(std::unique_ptr<TFactionDef> def);
  // The definition at index; nullptr (with a line) outside the table.
  TFactionDef* Get(int32_t index) const;
  // nullptr when none; with report, a miss is logged. A loaded table's UIDs
  // are nearly always its positions: the definition at the UID's position is
  // then the one, read here without a call (every relation between two
  // factions asks for both tags, millions of times a turn).
  TFactionDef* GetFactionByUID(int32_t uid, bool report) const {
    TUIDObject* item = TUIDObjectList::Get(uid);
    if (item && item->UID == uid) return static_cast<TFactionDef*>(item);
    return GetFactionByUIDSearched(uid, report);
  }
  // The first definition in index order with that tag, compared without regard to case; nullptr when none.
  TFactionDef* GetFactionByTag(const std::string& tag) const;
  // The last definition in index order with that file ID; with ownOnly, only
  // a definition whose file ID is its own tag counts. nullptr when none.
  TFactionDef* GetFactionByFileID(const std::string& fileID, bool ownOnly) const;

 private:
  // GetFactionByUID where the UID's position holds another definition.
  TFactionDef* GetFactionByUIDSearched(int32_t uid, bool report) const;
};

// The program-wide table, built at start by the main window and the background host.
extern std::unique_ptr<TFactionDefs> FactionDefs;
// Builds FactionDefs from FactionsFolder.
void CreateFactionDefs();
// Frees FactionDefs (program end, and tests).
void ResetFactionDefs();

}  // namespace tolk
