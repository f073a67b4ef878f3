// Replays: one faction's day-by-day view of the map during a processed turn, its binary file, and the recorder the turn processor drives.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

class TBattleSummary;
class TFaction;
class TGameSim;
class TRegionCmns;
class TReplay;
class TStructures;
class TWeather;

// The version of the replay layout written and the only one read.
constexpr int32_t ReplayVersion = 2;
// The four bytes every replay file starts with: a length byte 3 and "RPL".
constexpr std::string_view ReplayMagic{"\x03RPL", 4};
// The number of reserved integers and texts of the header and of every record.
constexpr int32_t ReplaySpareCount = 10;

// A replay that cannot be read on: it ends early, or a count or length in it
// cannot be right for the bytes that are left.
class TReplayReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a replay being written: little-endian 32-bit integers, IEEE
// doubles and texts as a byte count and the bytes.
class TReplayWriter {
 public:
  void Int(int32_t value);
  void Flag(bool value) { Int(value ? 1 : 0); }
  void Double(double value);
  void Text(std::string_view text);
  void Raw(std::string_view bytes) { Bytes.append(bytes); }
  std::string Bytes;
  // The text of each region's empty structure list once one was written (index = region UID, sized by the
  // regions' writer to the day's count of regions): such a list writes nothing but its region's number, so the
  // record of that region on every later day takes the same text again.
  std::vector<std::string> EmptyStructureTexts;
  // The text of each region's last list written that held structures, and the saved fields of those structures
  // (index = region UID, sized as above): most regions' structures stand as they stood the day before, and their
  // list, which writes nothing but its region's number and those fields, writes the same text again.
  struct TKeptStructures {
    std::vector<int32_t> Ints;       // each structure's saved integers in the order the block writes them
    std::vector<std::string> Names;  // each structure's name and custom name
    std::string Text;                // empty: none kept
  };
  std::vector<TKeptStructures> StructureTexts;
};

// Reads a replay held in memory. Every read checks what is left, so that a
// damaged file raises TReplayReadError instead of reading past its end, and a
// count or length read from it can never ask for more than the file holds.
class TReplayReader {
 public:
  explicit TReplayReader(std::string_view bytes) : bytes_(bytes) {}
  int32_t Int();
  // True only for the value 1.
  bool Flag() { return Int() == 1; }
  double Double();
  std::string Text();
  std::string_view Raw(size_t count);
  // A count of records each at least minBytes long: negative counts and
  // counts the remaining bytes cannot hold are refused.
  int32_t Count(size_t minBytes, std::string_view what);
  size_t Remaining() const { return bytes_.size() - position_; }

 private:
  void Need(size_t count, std::string_view what) const;
  std::string_view bytes_;
  size_t position_ = 0;
};

// The spare texts of a region's or a stack's record, as many as N: they are always empty in a recorded shot, and a
// turn's shots hold tens of thousands of records until they are packed, so the texts take room only once one of them
// is asked for to be written. Read as a whole they are N texts, empty until set.
template <size_t N>
class TReplaySpareTexts {
 public:
  TReplaySpareTexts() = default;
  TReplaySpareTexts(const TReplaySpareTexts& other)
      : texts_(other.texts_ ? std::make_unique<std::array<std::string, N>>(*other.texts_) : nullptr) {}
  TReplaySpareTexts& operator=(const TReplaySpareTexts& other) {
    if (this == &other) return *this;
    if (other.texts_)
      Own() = *other.texts_;
    else
      texts_.reset();
    return *this;
  }
  TReplaySpareTexts& operator=(const std::array<std::string, N>& texts) {
    Own() = texts;
    return *this;
  }
  static constexpr size_t size() { return N; }
  // Whether the texts were ever reached to be changed; when not, every text is empty and takes no room.
  bool Held() const { return texts_ != nullptr; }
  const std::array<std::string, N>& Texts() const { return texts_ ? *texts_ : Blank(); }
  const std::string& operator[](size_t i) const { return Texts()[i]; }
  std::string& operator[](size_t i) { return Own()[i]; }
  const std::string* begin() const { return Texts().data(); }
  const std::string* end() const { return Texts().data() + N; }
  std::string* begin() { return Own().data(); }
  std::string* end() { return Own().data() + N; }
  friend bool operator==(const TReplaySpareTexts& a, const TReplaySpareTexts& b) { return a.Texts() == b.Texts(); }

 private:
  static const std::array<std::string, N>& Blank() {
    static const std::array<std::string, N> blank{};
    return blank;
  }
  std::array<std::string, N>& Own() {
    if (!texts_) texts_ = std::make_unique<std::array<std::string, N>>();
    return *texts_;
  }
  std::unique_ptr<std::array<std::string, N>> texts_;
};

// The records of a turn's shots, tens of thousands of them, live until the replay is packed and are then freed
// together while the packed bytes grow: they are cut in turn from runs taken from the system allocator, which hands
// the pages of a run back for those bytes once its records are freed, and not from the program's small-block heap,
// which keeps the pages of freed blocks for blocks of the same size only.
struct TReplayShotRecordAllocation {
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
};

void WriteReplayString(std::string_view text, TReplayWriter* stream);
std::string ReadReplayString(TReplayReader* stream);

// The header of a replay.
class TReplayInfos {
 public:
  void SaveToStream(TReplayWriter* stream) const;
  // Reads the header; Valid is set only when a header of the known version was read whole.
  void LoadFromStream(TReplayReader* stream);

  int32_t Version = 0;
  bool Valid = false;
  double RecordDate = 0;  // days since 1899-12-30; the fraction is the time of day
  int32_t Turn = 0;
  std::string ScenarioName;
  int32_t FactionDefUID = -1;
  int32_t ScrollX = 0, ScrollY = 0;
  std::array<int32_t, ReplaySpareCount> IntSpare{};
  std::array<std::string, ReplaySpareCount> StrSpare;
};

// One region in one day's snapshot.
class TRpRegion : public TReplayShotRecordAllocation {
 public:
  TRpRegion();
  ~TRpRegion();
  TRpRegion(const TRpRegion&) = delete;
  TRpRegion& operator=(const TRpRegion&) = delete;

  void SaveToStream(TReplayWriter* stream) const;
  void LoadFromStream(TReplayReader* stream);
  bool IsKnown() const { return Known == 1; }
  void SetKnown(bool known) { Known = known ? 1 : 0; }

  // The flags lie in the room the three integers before them leave up to the next pointer's place: a turn's shots
  // hold tens of thousands of these records, each written once and read once when packed.
  int32_t RegionUID = -1;
  int32_t OwnerDefUID = -1;  // -1 without an owner
  int32_t RegionWeather = 0;
  bool VPRegion = false, OwnObjective = false, Capital = false;
  // The recorded faction has no land and no sea detection there: the region
  // is written without stacks or battles. Not written; false when read.
  bool Hidden = false;
  std::unique_ptr<TStructures> Structures;
  std::string ShownName;
  int32_t Known = 0, Development = 0, CityStyle = 0, SpriteFacing = 0, WSUProd = 0, SupplyStock = 0,
          AmmoStock = 0, ConsProd = 0;
  std::array<int32_t, 2> IntSpare{};
  TReplaySpareTexts<ReplaySpareCount> StrSpare;
};

// One visible stack in one day's snapshot.
class TRpGroup : public TReplayShotRecordAllocation {
 public:
  void SaveToStream(TReplayWriter* stream) const;
  void LoadFromStream(TReplayReader* stream);
  // The key stacks are written in: plain stacks, then those attached to a
  // headquarters, then headquarters, each by increasing power.
  int64_t SortKey() const;

  int32_t GroupUID = -1;
  std::string Name;
  int32_t X = 0, Y = 0, RegionUID = -1;
  std::string Bitmap;
  int32_t PileCount = 1, Kind = 0, FactionDefUID = -1;
  bool InStructure = false;
  int32_t Power = 0, StrengthPct = 0, CohesionPct = 0, SupplyPct = 0, CmdPenalty = 0, LeaderRank = -1,
          Entrenchment = 0, MaxRange = 0, Class4Count = 0, HQStatus = 0;
  std::string SideText, SizeText, StrengthText;
  TReplaySpareTexts<7> StrSpare;
};

class TRegionsData {
 public:
  void SaveToStream(TReplayWriter* stream) const;
  void LoadFromStream(TReplayReader* stream);
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  TRpRegion* Get(int32_t index) const { return Items[static_cast<size_t>(index)].get(); }
  std::vector<std::unique_ptr<TRpRegion>> Items;
};

class TGroupsData {
 public:
  // Sorts the stacks by their key before writing them (the list in memory too).
  void SaveToStream(TReplayWriter* stream);
  void LoadFromStream(TReplayReader* stream);
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  TRpGroup* Get(int32_t index) const { return Items[static_cast<size_t>(index)].get(); }
  std::vector<int32_t> GetUIDsInRegion(int32_t regionUID) const;
  // The last stack of the list with that UID; nullptr when none.
  TRpGroup* FindByUID(int32_t uid) const;
  // The first stack of the region with the highest value above 0; nullptr when none.
  TRpGroup* GetMostEntrenched(int32_t regionUID, bool skipInStructure) const;
  TRpGroup* GetLongestRange(int32_t regionUID, bool skipInStructure) const;
  std::vector<std::unique_ptr<TRpGroup>> Items;
};

// The battles of one day: the texts the recorder took (and a read file
// held), and the summaries read back from a file.
class TBattlesData {
 public:
  TBattlesData();
  ~TBattlesData();
  TBattlesData(const TBattlesData&) = delete;
  TBattlesData& operator=(const TBattlesData&) = delete;

  void SaveToStream(TReplayWriter* stream) const;
  void LoadFromStream(TReplayReader* stream);
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  TBattleSummary* Get(int32_t index) const { return Items[static_cast<size_t>(index)].get(); }
  // The first summary read for that region; nullptr when none.
  TBattleSummary* FindByRegion(int32_t regionUID) const;
  std::vector<std::unique_ptr<TBattleSummary>> Items;
  std::vector<std::string> BattleTexts;
};

// One recorded day.
class TReplayItem {
 public:
  explicit TReplayItem(TReplay* owner);
  ~TReplayItem();
  TReplayItem(const TReplayItem&) = delete;
  TReplayItem& operator=(const TReplayItem&) = delete;

  void SaveToStream(TReplayWriter* stream);
  void LoadFromStream(TReplayReader* stream);
  // Fills the item with what the faction sees on that day. The regions'
  // battle items are left for the other recorded factions: the recorder
  // empties them once every faction has taken its shot of the day.
  void TakeShot(int32_t day, TFaction& faction, TRegionCmns& regions);

  TReplay* Owner;
  int32_t Day = 0;
  std::array<int32_t, ReplaySpareCount> IntSpare{};
  std::array<std::string, ReplaySpareCount> StrSpare;
  TRegionsData Regions;
  TGroupsData Groups;
  TBattlesData BattleSummaries;
};

// A replay: its header, the snapshot before the first day and one item a day.
class TReplay {
 public:
  explicit TReplay(TWeather* weather);
  ~TReplay();
  TReplay(const TReplay&) = delete;
  TReplay& operator=(const TReplay&) = delete;

  void Clear();
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  TReplayItem* Get(int32_t index) const { return Items[static_cast<size_t>(index)].get(); }

  // Writes the file, inside the password archive when UseZip is on; the file
  // is replaced whole or not at all. False (logged) when it was not written.
  bool Save(std::string_view fileName);
  bool Load(std::string_view fileName);
  bool LoadInfos(std::string_view fileName);
  // The file's bytes, and the reading of them: name is only for the log.
  std::string SaveToBytes();
  bool LoadFromBytes(std::string_view bytes, std::string_view name);
  // Turns the shots into the file's bytes and frees them: a turn's snapshots of every region take several times
  // the memory of the file they make. SaveToBytes, and so Save, give these bytes until the replay is cleared or
  // read again; no shot may be added after.
  void Pack();
  bool IsPacked() const { return packed_; }

  int32_t CurrentIndex = -1;
  TWeather* Weather;  // not owned
  std::unique_ptr<TReplayInfos> Infos;
  std::unique_ptr<TReplayItem> BaseItem;
  std::vector<std::unique_ptr<TReplayItem>> Items;
  // The faction a recording replay belongs to; each day's shot is taken for
  // this faction, whatever other factions join or leave the recording. -1
  // for a replay read from a file.
  int32_t FactionUID = -1;

 private:
  // The file's bytes of the shots; with freeShots each shot is freed once written.
  void WriteTo(TReplayWriter& w, bool freeShots);
  bool packed_ = false;
  std::string packedBytes_;
};

// ---- The recorder of a processed turn ----
// The last day the viewer may show.
extern int32_t ReplayLastDay;
// The replays being recorded during the current turn; empty outside a turn.
std::vector<std::unique_ptr<TReplay>>& RecordedReplays();
void ResetRecordedReplays();
// Whether the faction's view is recorded this turn: in the game, played by a
// person, and, without the computer opponent, the player's faction or one
// whose orders file of the turn is in the game folder.
bool IsReplayRecorded(TGameSim& sim, TFaction& faction);
// "Replay_", the faction's file identifier and ".rpl", in the game's folder.
std::string ReplayFileName(TGameSim& sim, TFaction& faction);
// A new replay with its base item for every recorded faction.
void StartReplayRecording(TGameSim& sim, double recordDate);
// The day's shot of every recorded faction, each into its own replay; the
// regions' battle items are emptied once all have taken them.
void TakeReplayDayShots(TGameSim& sim, int32_t day);
// Saves and frees the recorded replays.
void SaveRecordedReplays(TGameSim& sim);
// Packs every recorded replay (TReplay::Pack) once the turn's last shot is taken, so that the shots do not lie
// beside the next turn's files while those are written; SaveRecordedReplays then writes the same bytes.
void PackRecordedReplays();
// The record date of a turn's replays: the turn's first game day as days since
// 1899-12-30. Not the clock: hosting the same turn twice must write the same
// replay files.
double ReplayRecordDate(int32_t turn);

}  // namespace tolk
