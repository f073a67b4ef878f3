// Faction definitions: the unchanging identity of each nation, and the program-wide table of them.
#include "definitions/factions.h"

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/front_end_images.h"
#include "core/geometry.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/definition_table.h"
#include "settings/settings.h"

namespace tolk {

// Reads the nation files into one program-wide table and answers lookups by UID, tag, file ID and
// GHQ entry. For a file, LoadFromFile has FactionFileReader pull the keys into a plain
// TFactionDefStruc, with fallbacks applied and bad numbers logged; TFactionDef::Create then copies
// that record and splits its packed GHQ and blockade texts. Once the files are read, the table
// looks up the common definition, provided the UIDs run without a hole. CreateFactionDefs must run
// before FactionDefs is used, and ResetFactionDefs destroys the table with the definitions it
// owns.
std::unique_ptr<TFactionDefs> FactionDefs;

namespace {

constexpr const char* FactionsLoaderName = "TFactionDefs.LoadFromFile";
// Stands in only for an image key that is absent; a key written with nothing behind it stays
// empty.
constexpr const char* NoImage = "NothingBitmap.bmp";
constexpr const char* DefaultCapitalSymbol = "Star1.png";
constexpr const char* CommonTag = "CMN";
// Starting value and default for the checked conversions. When a conversion fails it is dropped:
// RequiredInt returns 0 and Int returns the caller's fallback.
constexpr int32_t FactionsNoInteger = -2147483648;

// The key readings of one faction file. Comments behind a value are part of it.
class FactionFileReader {
 public:
  explicit FactionFileReader(const std::string& file) : file_(file) {}

  // The fallback applies only when the key is missing. A FactionPickFlagHL written empty therefore
  // stays empty instead of taking FactionPickFlag; use TextOrIfEmpty where both cases should fall
  // back.
  std::string Text(const char* key, const std::string& absent = std::string()) const {
    return TFileParser::ReadValue(file_, key, absent, false);
  }
  // Falls back also when the key is written with nothing behind it.
  std::string TextOrIfEmpty(const char* key, const std::string& fallback) const {
    std::string value = Text(key);
    return value.empty() ? fallback : value;
  }
  TColour Colour(const char* key) const { return StrToColor(Text(key, "0")); }
  // The fallback is a text, not a bool, and goes through StrToFlag just as a written value does.
  bool Flag(const char* key, const char* absent) const { return StrToFlag(Text(key, absent)); }

  // A key the faction cannot do without: absent or not a number, it is
  // logged with the key's own message and reads 0.
  int32_t RequiredInt(const char* key, const char* message) const {
    int32_t value = FactionsNoInteger;
    if (StrToIntChecked(Text(key), value, FactionsNoInteger)) return value;
    WriteLog({FactionsLoaderName, message, file_}, LogError);
    // The caller can't tell this 0 from a written 0; only the log line shows the difference.
    return 0;
  }
  // An absent value reads as its fallback silently. A value that is written
  // but is not a number is a typo: it is logged and reads as absent, never as
  // some other number.
  int32_t Int(const char* key, int32_t absent) const {
    const std::string text = Text(key);
    int32_t value = FactionsNoInteger;
    if (StrToIntChecked(text, value, FactionsNoInteger)) return value;
    // Example: RecoverRate written as "abc" is logged and reads 100, while a missing RecoverRate
    // reads 100 without a log line.
    if (!text.empty()) ReportTypo(key, text);
    return absent;
  }
  // The badge number accepts digits and signs only, as it always has.
  int32_t SafeInt(const char* key) const {
    const std::string text = Text(key);
    if (text.empty()) return 0;
    // Checked before converting, because StrToIntSafe would turn a bad text into its default 0 and
    // the typo would go unreported.
    if (!IsInteger(text)) {
      ReportTypo(key, text);
      return 0;
    }
    return StrToIntSafe(text, true, 0);
  }

 private:
  void ReportTypo(const char* key, const std::string& text) const {
    WriteLog({FactionsLoaderName, "Not an integer value for key", key, text, "in file", file_}, LogError);
  }
  // Held by reference, so the reader must not outlive the path it was given. ReadFactionDefStruc
  // meets this by keeping its reader local.
  const std::string& file_;
};

// Reads every key of one faction file. A key that falls back to another
// key's value is read after it.
TFactionDefStruc ReadFactionDefStruc(const std::string& file, int32_t uid) {
  const FactionFileReader in(file);
  TFactionDefStruc rec;
  // The UID comes from the loader, which has already read it; this function does not read that key
  // again.
  rec.UID = uid;
  rec.Kind = in.RequiredInt("Kind", "FactionDef kind is not a numeric in file");
  rec.GroupNumbering = in.RequiredInt("GroupNumbering", "Group numbering is not a numeric in file");
  rec.UnitNumbering = in.RequiredInt("UnitNumbering", "Unit numbering is not a numeric in file");

  rec.Name = in.Text("Name");
  rec.ShortName = in.Text("ShortName");
  rec.AdjectiveF = in.Text("AdjectiveF");
  rec.AdjectiveM = in.Text("AdjectiveM");
  rec.Text = in.Text("Text");
  rec.PopName = in.Text("PopName");

  rec.BackgroundBmp = in.Text("BackgroundBmp", NoImage);
  rec.MiniFlagImg = in.Text("MiniFlagImg", NoImage);
  rec.CSFlagImg = in.Text("CSFlagImg", NoImage);
  rec.RightFlagImg = in.Text("RightFlagImg", NoImage);
  rec.LeftFlagImg = in.Text("LeftFlagImg", NoImage);
  rec.InspectorBmp = in.Text("InspectorBmp", NoImage);
  rec.ArmyBullet = in.Text("ArmyBullet", NoImage);
  rec.FleetBullet = in.Text("FleetBullet", NoImage);
  rec.LedgerImage = in.Text("LedgerImage", NoImage);
  rec.LedgerSigImg = in.Text("LedgerSigImg", NoImage);
  rec.LedgerSigImgSmall = in.Text("LedgerSigImgSmall", NoImage);
  rec.LedgerFinancialsImg = in.Text("LedgerFinancialsImg", NoImage);
  rec.LedgerDraftsImg = in.Text("LedgerDraftsImg", NoImage);
  rec.LedgerPoliticsImg = in.Text("LedgerPoliticsImg", NoImage);
  rec.EventBackImg = in.Text("EventBackImg", NoImage);
  rec.CSFlagNb = in.Int("CSFlagNb", 0);
  rec.FactionPickFlag = in.Text("FactionPickFlag");
  rec.FactionPickFlagHL = in.Text("FactionPickFlagHL", rec.FactionPickFlag);

  rec.ForceName = in.Text("ForceName");
  rec.DetachName = in.Text("DetachName", rec.ForceName);
  // A led force is first of all a force: without a name of its own it takes
  // the force's name, whatever the file read before said.
  rec.LeaderForce = in.Text("LeaderForce", rec.ForceName);
  rec.HQStackName = in.Text("HQStackName", rec.ForceName);
  rec.FleetName = in.Text("FleetName");
  rec.LeaderFleetName = in.Text("LeaderFleetName", rec.FleetName);
  // These fallbacks chain: with neither Leader3Force nor LeaderForce in the file, the value ends
  // up as ForceName. That works only while LeaderForce is filled first.
  rec.Leader3Force = in.Text("Leader3Force", rec.LeaderForce);
  rec.Leader2Force = in.Text("Leader2Force", rec.LeaderForce);
  rec.Leader1Force = in.Text("Leader1Force", rec.LeaderForce);
  rec.Leader3ColoForce = in.Text("Leader3ColoForce", rec.ForceName);
  rec.Leader2ColoForce = in.Text("Leader2ColoForce", rec.ForceName);
  // Unlike the two ranks above, this one falls back to DetachName, which itself falls back to
  // ForceName.
  rec.Leader1ColoForce = in.Text("Leader1ColoForce", rec.DetachName);
  rec.ColoName = in.Text("ColoName", rec.ForceName);
  rec.LargeCombiName = in.Text("LargeCombiName");
  rec.MedCombiName = in.Text("MedCombiName");
  rec.SmallCombiName = in.Text("SmallCombiName");
  rec.LeaderRank1 = in.Text("LeaderRank1");
  rec.LeaderRank2 = in.Text("LeaderRank2");
  rec.LeaderRank3 = in.Text("LeaderRank3");

  rec.FactionTag = in.Text("FactionTag");
  // An empty key also takes FactionTag here, because these values are compared or built into image
  // names later. FactionTag must be read first; if it is empty itself, the fallbacks stay empty
  // too.
  rec.FactionFileID = in.TextOrIfEmpty("FactionFileID", rec.FactionTag);
  rec.NativeTag = in.Text("NativeTag");
  rec.CoopTag = in.TextOrIfEmpty("CoopTag", rec.FactionTag);
  rec.DisplayTag = in.TextOrIfEmpty("DisplayTag", rec.FactionTag);

  rec.Color = in.Colour("Color");
  // This key is spelled with a blank between its words, unlike the field name, and has to match
  // the files exactly.
  rec.SecondaryColor = in.Colour("Secondary Color");
  rec.MinimapColor = in.Colour("MinimapColor");
  rec.Cursor = in.Text("Cursor", imgCursor32);
  rec.GHQInfos = in.Text("GHQInfos");
  rec.HQStackBadge = in.Text("HQStackBadge");
  rec.HQStackBadNb = in.SafeInt("HQStackBadNb");
  rec.LdrNameInHQ = in.Flag("LdrNameInHQ", "");
  rec.BlockadeCoo = in.Text("BlockadeCoo");

  rec.RecoverRate = in.Int("RecoverRate", 100);
  rec.MaxCapitalNb = in.Int("MaxCapitalNb", 1);
  rec.ForeignEntryKind = in.Int("ForeignEntryKind", 0);
  rec.NationResilience = in.Int("NationResilience", 1);
  rec.WarWeariness = in.Int("WarWeariness", 0);
  rec.CapitalSymbol = in.TextOrIfEmpty("CapitalSymbol", DefaultCapitalSymbol);
  rec.IsMajor = in.Flag("IsMajor", "1");
  rec.AreaUIFilter = in.Int("AreaUIFilter", 0);
  rec.InterfElt1 = in.Text("InterfElt1");
  rec.InterfElt2 = in.Text("InterfElt2");
  rec.InterfElt3 = in.Text("InterfElt3");
  // The fallback -1 keeps a missing key apart from a written 0.
  rec.StateEthnic = in.Int("StateEthnic", -1);
  return rec;
}

// IndexOfGHQ passes both the wanted name and the stored names through this, so case and accents do
// not affect the match.
std::string GHQNameKey(const std::string& name) { return UpperCase(StripAccents(name)); }

}  // namespace

// ---- TFactionDef ----

TFactionDef::TFactionDef() : BlockadeCoos(std::make_unique<TListCoo>()) {}

// Delegates to the default constructor first, so BlockadeCoos already exists when Create
// dereferences it.
TFactionDef::TFactionDef(const TFactionDefStruc& rec) : TFactionDef() { Create(rec); }

// Destroying BlockadeCoos requires TListCoo to be a complete type at this point.
TFactionDef::~TFactionDef() = default;

// Copies the record field by field. A new key needs a line in ReadFactionDefStruc and another
// here; if the one here is forgotten, the value is read but never reaches the definition.
void TFactionDef::Create(const TFactionDefStruc& rec) {
  UID = rec.UID;
  Kind = rec.Kind;
  Name = rec.Name;
  Text = rec.Text;
  SetArmyBullet(rec.ArmyBullet);
  SetFleetBullet(rec.FleetBullet);
  MiniFlagImg = rec.MiniFlagImg;
  GroupNumbering = rec.GroupNumbering;
  UnitNumbering = rec.UnitNumbering;
  ShortName = rec.ShortName;
  FactionTag = rec.FactionTag;
  FactionFileID = rec.FactionFileID;
  NativeTag = rec.NativeTag;
  DisplayTag = rec.DisplayTag;
  CoopTag = rec.CoopTag;
  AdjectiveF = rec.AdjectiveF;
  AdjectiveM = rec.AdjectiveM;
  PopName = rec.PopName;
  BackgroundBmp = rec.BackgroundBmp;
  CSFlagImg = rec.CSFlagImg;
  CSFlagNb = rec.CSFlagNb;
  FactionPickFlag = rec.FactionPickFlag;
  FactionPickFlagHL = rec.FactionPickFlagHL;
  LeftFlagImg = rec.LeftFlagImg;
  RightFlagImg = rec.RightFlagImg;
  LedgerImage = rec.LedgerImage;
  LedgerSigImg = rec.LedgerSigImg;
  LedgerSigImgSmall = rec.LedgerSigImgSmall;
  LedgerFinancialsImg = rec.LedgerFinancialsImg;
  LedgerDraftsImg = rec.LedgerDraftsImg;
  EventBackImg = rec.EventBackImg;
  LedgerPoliticsImg = rec.LedgerPoliticsImg;
  InspectorBmp = rec.InspectorBmp;
  HQStackName = rec.HQStackName;
  ForceName = rec.ForceName;
  DetachName = rec.DetachName;
  LeaderForce = rec.LeaderForce;
  FleetName = rec.FleetName;
  LeaderFleetName = rec.LeaderFleetName;
  Leader3Force = rec.Leader3Force;
  Leader2Force = rec.Leader2Force;
  Leader1Force = rec.Leader1Force;
  Leader3ColoForce = rec.Leader3ColoForce;
  Leader2ColoForce = rec.Leader2ColoForce;
  Leader1ColoForce = rec.Leader1ColoForce;
  ColoName = rec.ColoName;
  SmallCombiName = rec.SmallCombiName;
  MedCombiName = rec.MedCombiName;
  LargeCombiName = rec.LargeCombiName;
  LeaderRank1 = rec.LeaderRank1;
  LeaderRank2 = rec.LeaderRank2;
  LeaderRank3 = rec.LeaderRank3;
  Color = rec.Color;
  SecondaryColor = rec.SecondaryColor;
  MinimapColor = rec.MinimapColor;
  Cursor = rec.Cursor;
  HQStackBadge = rec.HQStackBadge;
  HQStackBadNb = rec.HQStackBadNb;
  LdrNameInHQ = rec.LdrNameInHQ;
  MaxCapitalNb = rec.MaxCapitalNb;
  ForeignEntryKind = rec.ForeignEntryKind;
  NationResilience = rec.NationResilience;
  WarWeariness = rec.WarWeariness;
  CapitalSymbol = rec.CapitalSymbol;
  IsMajor = rec.IsMajor;
  AreaUIFilter = rec.AreaUIFilter;
  InterfElt1 = rec.InterfElt1;
  InterfElt2 = rec.InterfElt2;
  InterfElt3 = rec.InterfElt3;
  RecoverRate = rec.RecoverRate;
  StateEthnic = rec.StateEthnic;

  // GHQ entries come in fours: nation tag, name, image, home region. An
  // incomplete last group is still kept, its missing parts empty or 0.
  GHQEntries.Clear();
  // For these two languages the accents are removed from the whole text, tags and image names
  // included. The language is tested only now, so changing it later does not alter entries already
  // split. IndexOfGHQ still finds accented names, since it strips both sides.
  const std::string infos = (Language == 4 || Language == 6) ? StripAccents(rec.GHQInfos) : rec.GHQInfos;
  const int32_t fields = FieldCount(infos);
  // An empty text has no fields and passes this check, leaving the faction without entries. The
  // log line shows the text as it was read, before any accents were removed.
  if (fields % 4 != 0)
    WriteLog({"TFactionDef.Create", "Erroneous FactionDef GHQ definitions :", UID, Name, rec.GHQInfos}, LogError);
  // Field numbers start at 1. With 9 fields, p takes 1, 5 and 9: two full entries, then a third
  // holding only its tag, and 9 % 4 = 1 has already logged the error.
  for (int32_t p = 1; p <= fields; p += 4) {
    // Makes room for three strings and one integer, the slots filled below and read by GetGHQ.
    // More parts per entry would need larger counts here and a wider step in the loop.
    TClassGen& entry = *GHQEntries.Get(GHQEntries.AddNew(3, 1, 0, 0));
    entry.Strs[0] = GetField(infos, p);
    entry.Strs[1] = GetField(infos, p + 1);
    entry.Strs[2] = GetField(infos, p + 2);
    entry.Ints[0] = GetIntField(infos, p + 3, '|', true, 0);
  }

  BlockadeCoos->ReadFromStr(rec.BlockadeCoo, 100);
}

// Any output pointer may be null when the caller doesn't need that part. The texts are cleared
// first, so a bad index leaves them empty, but value is written only on success and the caller
// must give it a starting value.
void TFactionDef::GetGHQ(int32_t index, std::string* text1, std::string* text2, std::string* text3,
                         int32_t* value) const {
  if (text1) text1->clear();
  if (text2) text2->clear();
  if (text3) text3->clear();
  const TClassGen* entry = GHQEntries.Get(index);
  if (!entry) {
    WriteLog({"TFactionDef.GetGHQ", "Too Low/ Too high GHQ index for Faction (UID/Name)", UID, Name, "Index:", index},
             LogError);
    return;
  }
  if (text1) *text1 = entry->Strs[0];
  if (text2) *text2 = entry->Strs[1];
  if (text3) *text3 = entry->Strs[2];
  if (value) *value = entry->Ints[0];
}

// An empty text counts all entries. Otherwise only entries whose nation tag matches exactly are
// counted, case included, which is stricter than the name match in IndexOfGHQ.
int32_t TFactionDef::GetGHQCount(const std::string& text) const {
  if (text.empty()) return GHQEntries.Count();
  int32_t count = 0;
  for (int32_t i = 0; i < GHQEntries.Count(); ++i)
    if (GHQEntries.Get(i)->Strs[0] == text) ++count;
  return count;
}

// Searches the name, the second part of an entry, and returns the first match or -1. The result is
// a position that GetGHQ accepts. An empty text matches an entry whose name is empty, such as one
// from an incomplete group.
int32_t TFactionDef::IndexOfGHQ(const std::string& text) const {
  const std::string wanted = GHQNameKey(text);
  for (int32_t i = 0; i < GHQEntries.Count(); ++i)
    if (GHQNameKey(GHQEntries.Get(i)->Strs[1]) == wanted) return i;
  return -1;
}

// The comparison only spares a needless string copy; the stored value ends up the same as with
// plain assignment.
void TFactionDef::SetArmyBullet(const std::string& text) {
  if (ArmyBullet != text) ArmyBullet = text;
}

void TFactionDef::SetFleetBullet(const std::string& text) {
  if (FleetBullet != text) FleetBullet = text;
}

// With the setting on, the name is built from the tag: DisplayTag "ABC" gives "MiniFlag_ABC",
// without a file extension. With it off, the file's own MiniFlagImg is returned, extension and
// all.
std::string TFactionDef::GetMiniFlagImage() const {
  return inoFactionAutocalcImgName ? "MiniFlag_" + DisplayTag : MiniFlagImg;
}

// With the setting off this may be empty, because InterfElt2 has no placeholder image as its
// fallback, unlike MiniFlagImg.
std::string TFactionDef::GetBannerImage() const {
  return inoFactionAutocalcImgName ? "BottomLeft_Banner_" + DisplayTag : InterfElt2;
}

// Built from the tag whatever the setting says; no key of the file can replace it.
std::string TFactionDef::GetCounterImage() const { return "Counter_" + DisplayTag; }

// ---- TFactionDefs ----

TFactionDefs::TFactionDefs(const std::string& folder) { LoadFromFile(folder); }

void TFactionDefs::LoadFromFile(const std::string& folder) {
  DefinitionTableSpec spec;
  spec.LoaderName = FactionsLoaderName;
  spec.Extension = "fac";
  // This table asks for Skip where the ethnic and religion tables ask for Keep, so the handling of
  // a bad UID differs between them.
  spec.BadUid = BadUidStyle::Skip;
  spec.BadUidMessage = "FactionDef UID is not a numeric in file";
  spec.LoadedPhrase = " FactionDef loaded, out of ";
  spec.FilesPhrase = " FactionDef files.";
  spec.Numbering = NumberingCheck::Faction;
  spec.NumberingMessage =
      "FactionDef definitions have some discrepancies, make sure that 1 - the factions UID are numbered in "
      "sequence, 2 - Start from zero";
  {
    // Faction names and tags may hold blanks, so an alias name runs to the end of its value.
    AliasNameBlanksScope aliasNames(true);
    // The load must stay inside these braces: the alias setting lasts only as long as aliasNames,
    // which is destroyed at the closing brace.
    LoadDefinitionFolder(
        *this, folder, spec, [] { return std::make_unique<TFactionDef>(); },
        [](TUIDObject& record, const std::string& file) {
          // The loader has set record.UID before this runs, and Create writes the same UID back.
          // The factory above makes TFactionDef objects, so the cast holds.
          static_cast<TFactionDef&>(record).Create(ReadFactionDefStruc(file, record.UID));
        });
  }
  // A table with a hole in its numbering has been reported; it gets no common definition.
  for (int32_t i = 0; i < Count(); ++i)
    if (TUIDObjectList::Get(i)->UID != i) return;
  // Null when no definition carries the common tag. The early return above skips this line,
  // leaving CommonDef as it was before the load.
  CommonDef = GetFactionByTag(CommonTag);
}

// Ownership passes to the list. CommonDef is not looked up again, so a common definition added by
// hand does not become CommonDef.
int32_t TFactionDefs::Add(std::unique_ptr<TFactionDef> def) { return TUIDObjectList::Add(std::move(def)); }

// The index is a position in the table. It equals the UID only while the numbering runs 0, 1, 2
// without holes; otherwise use GetFactionByUIDSearched.
TFactionDef* TFactionDefs::Get(int32_t index) const {
  return GetDefinitionAs<TFactionDef>(*this, index, "TFactionDefs.Get",
                                      "FactionDefs Index out of range (Index/MaxIndex):");
}

TFactionDef* TFactionDefs::GetFactionByUIDSearched(int32_t uid, bool report) const {
  // A loaded table is sorted by UID and holds each UID once; a definition
  // added by hand afterwards may sit out of order, so a miss looks again.
  const int32_t index = FastFind(uid);
  // A negative result from FastFind means a miss, which leads to the full scan below.
  if (index >= 0) return static_cast<TFactionDef*>(TUIDObjectList::Get(index));
  for (const auto& item : *this)
    if (item->UID == uid) return static_cast<TFactionDef*>(item.get());
  // The flag controls only the log line; the result is null either way, so callers must test it.
  if (report) WriteLog({"TFactionDefs.GetFactionByUID", "The faction of UID", uid, "was not found"}, LogError);
  return nullptr;
}

// Returns the first match in table order. A miss gives null without a log line, so the caller
// decides whether it matters.
TFactionDef* TFactionDefs::GetFactionByTag(const std::string& tag) const {
  for (const auto& item : *this) {
    auto* def = static_cast<TFactionDef*>(item.get());
    // Exact, with case: "cmn" is another tag than "CMN".
    if (def->FactionTag == tag) return def;
  }
  return nullptr;
}

TFactionDef* TFactionDefs::GetFactionByFileID(const std::string& fileID, bool ownOnly) const {
  // Runs backwards, so the last definition sharing a file ID wins. If position 1 has tag and file
  // ID "ABC" and position 5 has tag "ABD" with file ID "ABC", a search for "ABC" returns position
  // 5, or position 1 when ownOnly is set.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    auto* def = static_cast<TFactionDef*>(TUIDObjectList::Get(i));
    if (def->FactionFileID != fileID) continue;
    if (ownOnly && def->FactionFileID != def->FactionTag) continue;
    return def;
  }
  return nullptr;
}

// The new table is fully loaded before it replaces the old one, so code running during the load
// still sees the previous pointer, or null. Pointers into a replaced table become invalid.
void CreateFactionDefs() { FactionDefs = std::make_unique<TFactionDefs>(FactionsFolder); }

// Definition pointers obtained from the table, CommonDef included, must not be used after this.
// Calling it with no table does nothing.
void ResetFactionDefs() { FactionDefs.reset(); }

}  // namespace tolk
