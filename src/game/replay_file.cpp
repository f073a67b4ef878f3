// The replay file: the byte stream, the records' writers and readers, and saving and loading a replay, plain or zipped.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "core/dates.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "diplomacy/battle_summary.h"
#include "game/replay.h"
#include "game/zip_files.h"
#include "map/structure.h"
#include "platform/files.h"
#include "platform/small_blocks.h"
#include "platform/system_info.h"
#include "platform/zip_archive.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The smallest size each record can have in a file, which bounds every count
// read: a count the remaining bytes cannot hold is a damaged file.
constexpr size_t ReplayIntBytes = 4;
constexpr size_t ReplayRegionMinBytes = ReplayIntBytes * (3 + 2 + 3 + 10 + 10);
constexpr size_t ReplayGroupMinBytes = ReplayIntBytes * (1 + 1 + 3 + 1 + 3 + 1 + 10 + 10);
constexpr size_t ReplayItemMinBytes = ReplayIntBytes * (1 + 10 + 10 + 3);
// A replay larger than this is not read: far above any map's snapshot for a turn.
constexpr uint64_t ReplayMaxFileBytes = MaxZipEntryBytes;

constexpr std::string_view ReplayZipSignature{"PK\x03\x04", 4};

// The fields of a record gathered on the stack and added to the bytes at once, rather than one append each: an
// integer as its four little-endian bytes (a flag as 1 or 0), a text as its byte count and its bytes, so a blank
// spare is four zero bytes. A text longer than the room left goes to the bytes straight after what was gathered.
// What is gathered reaches the bytes only through Flush, or when the room runs out: a day's records of regions or
// stacks share one run, which adds them to the bytes a few dozen at a time rather than one by one.
class TFieldRun {
 public:
  explicit TFieldRun(TReplayWriter& w) : w_(w) {}
  TFieldRun(const TFieldRun&) = delete;
  TFieldRun& operator=(const TFieldRun&) = delete;

  // Taken into each caller as Text is: the count is nearly always a constant there, which turns the copy into a
  // few moves.
  [[gnu::always_inline]] void Ints(const int32_t* values, size_t count) {
    const size_t size = count * ReplayIntBytes;
    if (size > sizeof bytes_ - used_) {
      Flush();
      if (size > sizeof bytes_) {
        for (size_t i = 0; i < count; ++i) w_.Int(values[i]);
        return;
      }
    }
    // On a little-endian machine the integers already lie in memory as the file holds them.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(bytes_ + used_, values, size);
    } else {
      char* at = bytes_ + used_;
      for (size_t i = 0; i < count; ++i) {
        const auto bits = static_cast<uint32_t>(values[i]);
        for (size_t b = 0; b < ReplayIntBytes; ++b) *at++ = static_cast<char>((bits >> (8 * b)) & 0xFF);
      }
    }
    used_ += size;
  }
  [[gnu::always_inline]] void Ints(std::initializer_list<int32_t> values) { Ints(values.begin(), values.size()); }
  [[gnu::always_inline]] void Int(int32_t value) { Ints(&value, 1); }
  // Taken into each caller: a record writes several texts, and the call cost a good part of writing a short one.
  [[gnu::always_inline]] void Text(std::string_view text) {
    Int(static_cast<int32_t>(text.size()));
    if (text.size() > sizeof bytes_ - used_) {
      Flush();
      w_.Bytes.append(text);
      return;
    }
    if (!text.empty()) std::memcpy(bytes_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  // The spare texts, nearly always empty: each run of empty ones is its zero counts set at once, and when all are
  // empty (their lengths or-ed together make 0, with no branch for each) their zero counts are cleared in one block.
  template <size_t N>
  void Texts(const std::array<std::string, N>& texts) {
    static_assert(N <= ReplaySpareCount);
    size_t lengths = 0;
    for (const std::string& text : texts) lengths |= text.size();
    if (lengths == 0 && sizeof bytes_ - used_ >= ReplaySpareCount * ReplayIntBytes) {
      std::memset(bytes_ + used_, 0, ReplaySpareCount * ReplayIntBytes);
      used_ += N * ReplayIntBytes;
      return;
    }
    size_t blanks = 0;
    for (const std::string& text : texts) {
      if (text.empty()) {
        ++blanks;
        continue;
      }
      Zeros(blanks);
      blanks = 0;
      Text(text);
    }
    Zeros(blanks);
  }
  // Spare texts never asked for are all empty.
  template <size_t N>
  void Texts(const TReplaySpareTexts<N>& texts) {
    if (texts.Held()) {
      Texts(texts.Texts());
    } else {
      Zeros(N);
    }
  }
  // Integers of value 0, as many as count.
  void Zeros(size_t count) {
    const size_t size = count * ReplayIntBytes;
    if (size > sizeof bytes_ - used_) {
      Flush();
      if (size > sizeof bytes_) {
        w_.Bytes.append(size, '\0');
        return;
      }
    }
    std::memset(bytes_ + used_, 0, size);
    used_ += size;
  }
  void Flush() {
    w_.Bytes.append(bytes_, used_);
    used_ = 0;
  }

 private:
  TReplayWriter& w_;
  size_t used_ = 0;
  char bytes_[4096];
};

// The integers a structure's block writes, in its order (TStructure::Serialize). A field that block comes to write
// must be added here too, or a list whose new field changed would write the text of the day before.
constexpr size_t StructureSavedIntCount = 12;
std::array<int32_t, StructureSavedIntCount> StructureSavedInts(const TStructure& s) {
  return {s.UID,   s.DefUID,        s.Level,        s.RemainingCost, s.FactionUID, s.Damage,
          s.Active, s.InputsPaid,   s.Style,        s.FactionDefUID, s.UpgradeOrder, s.DestroyOrder};
}

// Whether the list holds, in order, the structures whose saved fields were kept with its text.
bool KeptStructuresStand(const TReplayWriter::TKeptStructures& kept, const TStructures& structures) {
  const auto count = static_cast<size_t>(structures.Count());
  if (kept.Text.empty() || kept.Names.size() != count * 2 || kept.Ints.size() != count * StructureSavedIntCount)
    return false;
  for (size_t k = 0; k < count; ++k) {
    const TStructure* s = structures.Get(static_cast<int32_t>(k));
    if (!s) return false;
    const auto ints = StructureSavedInts(*s);
    if (!std::equal(ints.begin(), ints.end(), kept.Ints.begin() + static_cast<std::ptrdiff_t>(k * StructureSavedIntCount)))
      return false;
    if (kept.Names[k * 2] != s->Name || kept.Names[k * 2 + 1] != s->CustomName) return false;
  }
  return true;
}

// Keeps the list's text with the saved fields it was made of; a list with an empty place is not kept.
void KeepStructures(TReplayWriter::TKeptStructures& kept, const TStructures& structures, std::string_view text) {
  kept.Ints.clear();
  kept.Names.clear();
  kept.Text.clear();
  for (int32_t k = 0; k < structures.Count(); ++k) {
    const TStructure* s = structures.Get(k);
    if (!s) return;
    const auto ints = StructureSavedInts(*s);
    kept.Ints.insert(kept.Ints.end(), ints.begin(), ints.end());
    kept.Names.push_back(s->Name);
    kept.Names.push_back(s->CustomName);
  }
  kept.Text.assign(text);
}

// The structures' block as the text of the stream. A list's text reads only the region's number and its structures'
// saved fields: the text written for the region the day before is taken again while they stand (an empty list's,
// which reads only the number, whenever it is empty again), gathered into the record's run with its byte count.
// Any other list's lines go straight into the bytes, each ended by CR LF, behind a count filled in once they are
// written, with no list of lines built and joined first.
void WriteStructuresText(TFieldRun& run, TReplayWriter& w, const TStructures* structures) {
  if (!structures) {
    run.Int(0);
    return;
  }
  const bool numbered = structures->RegionUID >= 0 &&
                        static_cast<size_t>(structures->RegionUID) < w.EmptyStructureTexts.size() &&
                        static_cast<size_t>(structures->RegionUID) < w.StructureTexts.size();
  const auto slot = static_cast<size_t>(structures->RegionUID);
  std::string* keptEmpty = numbered && structures->Count() == 0 ? &w.EmptyStructureTexts[slot] : nullptr;
  TReplayWriter::TKeptStructures* kept = numbered && structures->Count() > 0 ? &w.StructureTexts[slot] : nullptr;
  if (keptEmpty && !keptEmpty->empty()) {
    run.Text(*keptEmpty);
    return;
  }
  if (kept && KeptStructuresStand(*kept, *structures)) {
    run.Text(kept->Text);
    return;
  }
  run.Flush();
  const size_t countAt = w.Bytes.size();
  w.Int(0);
  TBlockWriter lines(w.Bytes);
  structures->Serialize(lines);
  const std::string_view text = std::string_view(w.Bytes).substr(countAt + ReplayIntBytes);
  if (keptEmpty) keptEmpty->assign(text);
  if (kept) KeepStructures(*kept, *structures, text);
  const auto bits = static_cast<uint32_t>(text.size());
  char count[ReplayIntBytes];
  for (size_t i = 0; i < ReplayIntBytes; ++i) count[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  std::memcpy(w.Bytes.data() + countAt, count, ReplayIntBytes);
}

// Reads the spare texts in order; they take room only when one of them is not empty.
template <size_t N>
void ReadSpareTexts(TReplayReader& stream, TReplaySpareTexts<N>& texts) {
  for (size_t i = 0; i < N; ++i) {
    std::string text = stream.Text();
    if (!text.empty() || texts.Held()) texts[i] = std::move(text);
  }
}

}  // namespace

// ---- The shots' records ----

namespace {

// The records are cut in turn from runs taken from the system allocator, each record behind the address of its run:
// asking that allocator for every record cost a few hundred instructions to make it and as many to free it, for
// tens of thousands of records a turn. A run counts its records not yet freed and goes back to the system allocator
// with the last of them, even the run records are still being cut from, so that nothing is held once every record
// is gone. Records are made and freed on the main thread only, as every object of the game.
struct TRecordRun {
  uint32_t Held;  // records of the run not yet freed
  uint32_t Used;  // where the next record would start
};
constexpr size_t RecordRunBytes = size_t{64} << 10;
// Every record starts at a multiple of the alignment operator new gives, its run's address just before it.
constexpr size_t RecordAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr size_t RecordBack = sizeof(TRecordRun*);
constexpr size_t FirstRecordAt = (sizeof(TRecordRun) + RecordBack + RecordAlign - 1) / RecordAlign * RecordAlign;
static_assert(alignof(TRecordRun) <= RecordAlign && RecordBack <= RecordAlign);

TRecordRun* CuttingRun = nullptr;  // the run records are cut from; none before the first and after the last is freed

TRecordRun* NewRecordRun(size_t bytes) {
  auto* run = static_cast<TRecordRun*>(platform::SystemBlock(bytes));
  run->Held = 0;
  run->Used = FirstRecordAt;
  return run;
}

}  // namespace

void* TReplayShotRecordAllocation::operator new(size_t size) {
  TRecordRun* run = CuttingRun;
  if (size > RecordRunBytes - FirstRecordAt) {
    // A record larger than a run has a run of its own, from which nothing else is cut.
    run = NewRecordRun(FirstRecordAt + size);
  } else if (!run || run->Used + size > RecordRunBytes) {
    // The run left behind goes back with its last record.
    run = NewRecordRun(RecordRunBytes);
    CuttingRun = run;
  }
  char* const block = reinterpret_cast<char*>(run) + run->Used;
  std::memcpy(block - RecordBack, &run, RecordBack);
  // The next record's start, with room for its run's address before it.
  run->Used = static_cast<uint32_t>((run->Used + size + RecordBack + RecordAlign - 1) / RecordAlign * RecordAlign);
  ++run->Held;
  return block;
}

// Out of line, so that each delete is seen to match its new, never a free of a block from new.
[[gnu::noinline]] void TReplayShotRecordAllocation::operator delete(void* block) noexcept {
  if (!block) return;
  TRecordRun* run = nullptr;
  std::memcpy(&run, static_cast<char*>(block) - RecordBack, RecordBack);
  if (--run->Held > 0) return;
  if (run == CuttingRun) CuttingRun = nullptr;
  std::free(run);
}

// ---- The byte stream ----

void TReplayWriter::Int(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                         static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
  Bytes.append(bytes, 4);
}

void TReplayWriter::Double(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) Bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void TReplayWriter::Text(std::string_view text) {
  Int(static_cast<int32_t>(text.size()));
  Bytes.append(text);
}

void TReplayReader::Need(size_t count, std::string_view what) const {
  if (count > Remaining())
    throw TReplayReadError("Replay ends early reading " + std::string(what) + " at byte " + std::to_string(position_));
}

std::string_view TReplayReader::Raw(size_t count) {
  Need(count, "bytes");
  std::string_view out = bytes_.substr(position_, count);
  position_ += count;
  return out;
}

int32_t TReplayReader::Int() {
  const std::string_view b = Raw(4);
  const uint32_t bits = static_cast<uint32_t>(static_cast<uint8_t>(b[0])) |
                        static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8 |
                        static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 |
                        static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
  return static_cast<int32_t>(bits);
}

double TReplayReader::Double() {
  const std::string_view b = Raw(8);
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(static_cast<uint8_t>(b[static_cast<size_t>(i)])) << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string TReplayReader::Text() {
  const int32_t length = Int();
  if (length < 0 || static_cast<size_t>(length) > Remaining())
    throw TReplayReadError("Replay text length out of bounds: " + std::to_string(length) + " at byte " +
                           std::to_string(position_));
  return std::string(Raw(static_cast<size_t>(length)));
}

int32_t TReplayReader::Count(size_t minBytes, std::string_view what) {
  const int32_t count = Int();
  if (count < 0 || (minBytes > 0 && static_cast<size_t>(count) > Remaining() / minBytes))
    throw TReplayReadError("Replay count of " + std::string(what) + " out of bounds: " + std::to_string(count) +
                           " at byte " + std::to_string(position_));
  return count;
}

void WriteReplayString(std::string_view text, TReplayWriter* stream) {
  if (stream) stream->Text(text);
}

std::string ReadReplayString(TReplayReader* stream) { return stream ? stream->Text() : std::string(); }

// ---- Header ----

void TReplayInfos::SaveToStream(TReplayWriter* stream) const {
  if (!stream) return;
  stream->Int(ReplayVersion);
  stream->Double(RecordDate);
  stream->Int(Turn);
  stream->Text(ScenarioName);
  stream->Int(FactionDefUID);
  stream->Int(ScrollX);
  stream->Int(ScrollY);
  TFieldRun run(*stream);
  run.Ints(IntSpare.data(), IntSpare.size());
  run.Texts(StrSpare);
  run.Flush();
}

void TReplayInfos::LoadFromStream(TReplayReader* stream) {
  if (!stream) return;
  Valid = false;
  Version = stream->Int();
  if (Version != ReplayVersion) return;
  RecordDate = stream->Double();
  Turn = stream->Int();
  ScenarioName = stream->Text();
  FactionDefUID = stream->Int();
  ScrollX = stream->Int();
  ScrollY = stream->Int();
  for (int32_t& value : IntSpare) value = stream->Int();
  for (std::string& text : StrSpare) text = stream->Text();
  Valid = true;
}

// ---- Regions ----

TRpRegion::TRpRegion() : Structures(std::make_unique<TStructures>()) {}
TRpRegion::~TRpRegion() = default;

namespace {

// A region's record gathered into a run: a record alone has a run of its own, a day's regions share one.
void WriteRegionRecord(TFieldRun& run, TReplayWriter& w, const TRpRegion& r) {
  run.Ints({r.RegionUID, r.OwnerDefUID, r.RegionWeather});
  WriteStructuresText(run, w, r.Structures.get());
  run.Text(r.ShownName);
  run.Ints({r.VPRegion ? 1 : 0, r.OwnObjective ? 1 : 0, r.Capital ? 1 : 0, r.Known, r.Development, r.CityStyle,
            r.SpriteFacing, r.WSUProd, r.SupplyStock, r.AmmoStock, r.ConsProd});
  run.Ints(r.IntSpare.data(), r.IntSpare.size());
  run.Texts(r.StrSpare);
}

}  // namespace

void TRpRegion::SaveToStream(TReplayWriter* stream) const {
  if (!stream) return;
  TFieldRun run(*stream);
  WriteRegionRecord(run, *stream, *this);
  run.Flush();
}

void TRpRegion::LoadFromStream(TReplayReader* stream) {
  if (!stream) return;
  RegionUID = stream->Int();
  OwnerDefUID = stream->Int();
  RegionWeather = stream->Int();
  const std::string structures = stream->Text();
  Structures = std::make_unique<TStructures>(RegionUID);
  if (!structures.empty()) {
    const TextLines lines = SplitTextLines(structures);
    if (!Structures->UnSerialize(BlockLines(lines)))
      throw TReplayReadError("Replay structures of region " + std::to_string(RegionUID) + " unreadable");
  }
  ShownName = stream->Text();
  VPRegion = stream->Flag();
  OwnObjective = stream->Flag();
  Capital = stream->Flag();
  Hidden = false;
  for (int32_t* value : {&Known, &Development, &CityStyle, &SpriteFacing, &WSUProd, &SupplyStock, &AmmoStock,
                         &ConsProd})
    *value = stream->Int();
  for (int32_t& value : IntSpare) value = stream->Int();
  ReadSpareTexts(*stream, StrSpare);
}

void TRegionsData::SaveToStream(TReplayWriter* stream) const {
  if (!stream) return;
  stream->Int(Count());
  // Room for the kept texts of every region of the day (see WriteStructuresText).
  if (stream->EmptyStructureTexts.size() < Items.size()) stream->EmptyStructureTexts.resize(Items.size());
  if (stream->StructureTexts.size() < Items.size()) stream->StructureTexts.resize(Items.size());
  TFieldRun run(*stream);
  for (const auto& region : Items) WriteRegionRecord(run, *stream, *region);
  run.Flush();
}

void TRegionsData::LoadFromStream(TReplayReader* stream) {
  if (!stream) return;
  const int32_t count = stream->Count(ReplayRegionMinBytes, "regions");
  for (int32_t i = 0; i < count; ++i) {
    Items.push_back(std::make_unique<TRpRegion>());
    Items.back()->LoadFromStream(stream);
  }
}

// ---- Stacks ----

int64_t TRpGroup::SortKey() const {
  return int64_t{Power} + (HQStatus == 1 ? 10000 : 0) + (HQStatus == 2 ? 100000 : 0);
}

namespace {

// A stack's record gathered into a run: a record alone has a run of its own, a day's stacks share one.
void WriteStackRecord(TFieldRun& run, const TRpGroup& g) {
  run.Int(g.GroupUID);
  run.Text(g.Name);
  run.Ints({g.X, g.Y, g.RegionUID});
  run.Text(g.Bitmap);
  run.Ints({g.PileCount, g.Kind, g.FactionDefUID, g.InStructure ? 1 : 0, g.Power, g.StrengthPct, g.CohesionPct,
            g.SupplyPct, g.CmdPenalty, g.LeaderRank, g.Entrenchment, g.MaxRange, g.Class4Count, g.HQStatus});
  run.Text(g.SideText);
  run.Text(g.SizeText);
  run.Text(g.StrengthText);
  run.Texts(g.StrSpare);
}

}  // namespace

void TRpGroup::SaveToStream(TReplayWriter* stream) const {
  if (!stream) return;
  TFieldRun run(*stream);
  WriteStackRecord(run, *this);
  run.Flush();
}

void TRpGroup::LoadFromStream(TReplayReader* stream) {
  if (!stream) return;
  GroupUID = stream->Int();
  Name = stream->Text();
  X = stream->Int();
  Y = stream->Int();
  RegionUID = stream->Int();
  Bitmap = stream->Text();
  PileCount = stream->Int();
  Kind = stream->Int();
  FactionDefUID = stream->Int();
  InStructure = stream->Flag();
  for (int32_t* value : {&Power, &StrengthPct, &CohesionPct, &SupplyPct, &CmdPenalty, &LeaderRank, &Entrenchment,
                         &MaxRange, &Class4Count, &HQStatus})
    *value = stream->Int();
  SideText = stream->Text();
  SizeText = stream->Text();
  StrengthText = stream->Text();
  ReadSpareTexts(*stream, StrSpare);
}

void TGroupsData::SaveToStream(TReplayWriter* stream) {
  if (!stream) return;
  // Stable, so that writing a replay read back gives the same bytes: stacks of one key keep their order, which
  // sorting the keys with each stack's place behind it gives without moving the stacks while they are sorted. Key
  // and place share one unsigned number, compared at once: a key (a 32-bit power and at most 100000 more) moved up
  // by 2^31 takes the high 33 bits, the place (below 2^31, as the list's count is a 32-bit integer) the low 31.
  constexpr int PlaceBits = 31;
  constexpr uint64_t PlaceMask = (uint64_t{1} << PlaceBits) - 1;
  std::vector<uint64_t> order;
  order.reserve(Items.size());
  for (size_t i = 0; i < Items.size(); ++i)
    order.push_back(static_cast<uint64_t>(Items[i]->SortKey() + (int64_t{1} << PlaceBits)) << PlaceBits | i);
  if (!std::is_sorted(order.begin(), order.end())) {
    std::sort(order.begin(), order.end());
    std::vector<std::unique_ptr<TRpGroup>> sorted;
    sorted.reserve(Items.size());
    for (const uint64_t entry : order) sorted.push_back(std::move(Items[entry & PlaceMask]));
    Items.swap(sorted);
  }
  TFieldRun run(*stream);
  run.Int(Count());
  for (const auto& group : Items) WriteStackRecord(run, *group);
  run.Flush();
}

void TGroupsData::LoadFromStream(TReplayReader* stream) {
  if (!stream) return;
  const int32_t count = stream->Count(ReplayGroupMinBytes, "stacks");
  for (int32_t i = 0; i < count; ++i) {
    Items.push_back(std::make_unique<TRpGroup>());
    Items.back()->LoadFromStream(stream);
  }
}

std::vector<int32_t> TGroupsData::GetUIDsInRegion(int32_t regionUID) const {
  std::vector<int32_t> out;
  for (const auto& group : Items)
    if (group->RegionUID == regionUID) out.push_back(group->GroupUID);
  return out;
}

TRpGroup* TGroupsData::FindByUID(int32_t uid) const {
  TRpGroup* found = nullptr;
  for (const auto& group : Items)
    if (group->GroupUID == uid) found = group.get();
  return found;
}

namespace {

TRpGroup* ReplayHighestOfRegion(const std::vector<std::unique_ptr<TRpGroup>>& items, int32_t regionUID,
                                bool skipInStructure, int32_t TRpGroup::*field) {
  TRpGroup* best = nullptr;
  int32_t bestValue = 0;
  for (const auto& group : items) {
    if (group->RegionUID != regionUID || (skipInStructure && group->InStructure)) continue;
    if ((*group).*field > bestValue) {
      bestValue = (*group).*field;
      best = group.get();
    }
  }
  return best;
}

}  // namespace

TRpGroup* TGroupsData::GetMostEntrenched(int32_t regionUID, bool skipInStructure) const {
  return ReplayHighestOfRegion(Items, regionUID, skipInStructure, &TRpGroup::Entrenchment);
}

TRpGroup* TGroupsData::GetLongestRange(int32_t regionUID, bool skipInStructure) const {
  return ReplayHighestOfRegion(Items, regionUID, skipInStructure, &TRpGroup::MaxRange);
}

// ---- Battles ----

TBattlesData::TBattlesData() = default;
TBattlesData::~TBattlesData() = default;

void TBattlesData::SaveToStream(TReplayWriter* stream) const {
  if (!stream) return;
  stream->Int(static_cast<int32_t>(BattleTexts.size()));
  for (const std::string& text : BattleTexts) stream->Text(text);
}

void TBattlesData::LoadFromStream(TReplayReader* stream) {
  if (!stream) return;
  const int32_t count = stream->Count(ReplayIntBytes, "battles");
  for (int32_t i = 0; i < count; ++i) {
    BattleTexts.push_back(stream->Text());
    auto summary = std::make_unique<TBattleSummary>();
    // A half-read summary would show figures of no battle.
    if (!summary->UnSerialize(BattleTexts.back()))
      throw TReplayReadError("Replay battle summary " + std::to_string(i) + " unreadable");
    Items.push_back(std::move(summary));
  }
}

TBattleSummary* TBattlesData::FindByRegion(int32_t regionUID) const {
  for (const auto& summary : Items)
    if (summary->RegionUID == regionUID) return summary.get();
  return nullptr;
}

// ---- Items ----

TReplayItem::TReplayItem(TReplay* owner) : Owner(owner) {}
TReplayItem::~TReplayItem() = default;

void TReplayItem::SaveToStream(TReplayWriter* stream) {
  if (!stream) return;
  TFieldRun run(*stream);
  run.Int(Day);
  run.Ints(IntSpare.data(), IntSpare.size());
  run.Texts(StrSpare);
  run.Flush();
  Regions.SaveToStream(stream);
  Groups.SaveToStream(stream);
  BattleSummaries.SaveToStream(stream);
}

void TReplayItem::LoadFromStream(TReplayReader* stream) {
  if (!stream) return;
  Day = stream->Int();
  for (int32_t& value : IntSpare) value = stream->Int();
  for (std::string& text : StrSpare) text = stream->Text();
  Regions.LoadFromStream(stream);
  Groups.LoadFromStream(stream);
  BattleSummaries.LoadFromStream(stream);
}

// ---- The replay ----

TReplay::TReplay(TWeather* weather) : Weather(weather), Infos(std::make_unique<TReplayInfos>()) {
  ReplayLastDay = DaysPerTurn - 1;
}

TReplay::~TReplay() = default;

void TReplay::Clear() {
  Items.clear();
  CurrentIndex = -1;
  packed_ = false;
  packedBytes_.clear();
}

void TReplay::WriteTo(TReplayWriter& w, bool freeShots) {
  w.Raw(ReplayMagic);
  Infos->SaveToStream(&w);
  w.Int(Count());
  if (BaseItem) {
    BaseItem->SaveToStream(&w);
  } else {
    TReplayItem empty(this);
    empty.Day = -1;
    empty.SaveToStream(&w);
  }
  if (freeShots) {
    BaseItem.reset();
    // Room for every shot, from the size of the one before the first day and a quarter to spare: the pages of the
    // room left over are never touched, while a text grown by doubling would hold its old and its new copy at once,
    // and copy what it held each time it grows.
    w.Bytes.reserve(w.Bytes.size() * (Items.size() + 1) / 4 * 5 + 4096);
  }
  for (size_t i = 0; i < Items.size(); ++i) {
    Items[i]->SaveToStream(&w);
    if (!freeShots) continue;
    Items[i].reset();
    // A day's shot was made in one go, so that its pages come free whole: handed back every few shots, they make
    // room for the text that replaces them instead of lying beside it.
    if (i % 8 == 7) platform::ReturnFreeMemory();
  }
}

void TReplay::Pack() {
  if (packed_) return;
  TReplayWriter w;
  WriteTo(w, true);
  packedBytes_ = std::move(w.Bytes);
  packed_ = true;
  BaseItem.reset();
  Items.clear();
  CurrentIndex = -1;
}

std::string TReplay::SaveToBytes() {
  if (packed_) return packedBytes_;
  TReplayWriter w;
  WriteTo(w, false);
  return std::move(w.Bytes);
}

bool TReplay::Save(std::string_view fileName) {
  try {
    // Written whole beside its name and renamed over it (inside the archive
    // when zipped), so that a failure never leaves half a replay, nor a
    // ".tmp" file, behind.
    // A packed replay's bytes are written as they are, not copied first.
    if (packed_ ? SaveGameFileText(fileName, packedBytes_, UseZip) : SaveGameFileText(fileName, SaveToBytes(), UseZip))
      return true;
    WriteLog({"TReplay.Save", "Unable to write file", fileName}, LogError);
    return false;
  } catch (const std::exception& e) {
    WriteLog({"TReplay.Save", "Exception caught", e.what()}, LogError);
    return false;
  }
}

namespace {

// The replay's own bytes: the file's, or those of the archive's one entry,
// taken out in memory so that no ".tmp" file is ever left behind.
bool ReadReplayBytes(std::string_view fileName, std::string_view source, std::string& bytes) {
  if (!platform::ReadWholeFile(fileName, bytes, ReplayMaxFileBytes + (uint64_t{1} << 20))) {
    WriteLog({source, "Unable to read file", fileName}, LogError);
    return false;
  }
  if (bytes.size() < 4 || std::string_view(bytes).substr(0, 4) != ReplayZipSignature) return true;
  platform::ZipEntryRead read = platform::ReadZipEntry(bytes, sysZipPassword, ReplayMaxFileBytes, ".tmp");
  if (read.Status != platform::ZipReadStatus::Ok) {
    WriteLog({source, "Unable to extract archive:", platform::ZipReadStatusText(read.Status), fileName}, LogError);
    return false;
  }
  bytes = std::move(read.Content);
  return true;
}

// The magic and the header; false (logged) when either is wrong.
bool ReadReplayHead(TReplayReader& r, TReplayInfos& infos, std::string_view name) {
  if (r.Remaining() < ReplayMagic.size() || r.Raw(ReplayMagic.size()) != ReplayMagic) {
    WriteLog({"TReplay.Load", "Incorrect replay file", name}, LogError);
    return false;
  }
  infos.LoadFromStream(&r);
  if (!infos.Valid) {
    WriteLog({"Loading Replay...", "Incorrect replay file version"}, LogWarning);
    return false;
  }
  return true;
}

}  // namespace

bool TReplay::LoadFromBytes(std::string_view bytes, std::string_view name) {
  packed_ = false;
  packedBytes_.clear();
  try {
    TReplayReader r(bytes);
    if (!ReadReplayHead(r, *Infos, name)) return false;
    const int32_t count = r.Count(ReplayItemMinBytes, "days");
    auto base = std::make_unique<TReplayItem>(this);
    base->LoadFromStream(&r);
    BaseItem = std::move(base);
    for (int32_t i = 0; i < count; ++i) {
      auto item = std::make_unique<TReplayItem>(this);
      item->LoadFromStream(&r);
      Items.push_back(std::move(item));
    }
    ReplayLastDay = Count() - 1;
    return true;
  } catch (const std::exception& e) {
    // A damaged replay is the player's file, not the program's fault: it
    // fails to load, and the game goes on.
    WriteLog({"TReplay.Load", "Exception caught", e.what(), name}, LogError);
    return false;
  }
}

bool TReplay::Load(std::string_view fileName) {
  std::string bytes;
  if (!ReadReplayBytes(fileName, "TReplay.Load", bytes)) return false;
  return LoadFromBytes(bytes, fileName);
}

bool TReplay::LoadInfos(std::string_view fileName) {
  try {
    std::string bytes;
    if (!ReadReplayBytes(fileName, "TReplay.LoadInfos", bytes)) return false;
    TReplayReader r(bytes);
    if (r.Remaining() < ReplayMagic.size() || r.Raw(ReplayMagic.size()) != ReplayMagic) {
      WriteLog({"TReplay.Load", "Incorrect replay file", fileName}, LogError);
      return false;
    }
    Infos->LoadFromStream(&r);
    if (!Infos->Valid) WriteLog({"Loading Replay...", "Incorrect replay file version"}, LogWarning);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TReplay.LoadInfos", "Exception caught", e.what(), fileName}, LogError);
    return false;
  }
}

}  // namespace tolk
