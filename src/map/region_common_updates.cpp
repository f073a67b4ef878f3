// The shared state of every region: the passes that rebuild its summaries of all factions' stacks, structures, owners, borders, blockades and sea lanes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Border kinds of an outline point.
constexpr uint8_t BorderNone = 0;
constexpr uint8_t BorderCoast = 1;
constexpr uint8_t BorderInner = 2;
constexpr uint8_t BorderFrontier = 3;
// Sea-lane types.
constexpr int32_t HarborLane = 0;
constexpr int32_t PortLane = 1;

// The factions of a list, in list order.
std::vector<TFaction*> FactionsOf(TFactions* factions) {
  std::vector<TFaction*> list;
  if (!factions) return list;
  const int32_t count = map_links::FactionCount(*factions);
  list.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i)
    if (TFaction* faction = map_links::FactionAt(*factions, i)) list.push_back(faction);
  return list;
}

// A faction (nullptr for a gap in the factions list) and its record of a
// region, found by a rebuild's summary pass. No default values: the pass
// writes every entry it uses, and clearing a whole array at each rebuild
// would cost more than the pass's own work for a region.
struct TFoundRecord {
  TFaction* Faction;
  TListRegions* Records;  // the faction's list of records, or nullptr
  TRegion* Record;
};
constexpr size_t FoundRecordsOnStack = 64;

std::string NameOf(const TFaction& faction) { return map_links::FactionName(faction); }

// The faction's record of the region under the rebuilds' rule: the player
// faction and every faction of kind 0 still in the game get one made when
// missing; the other factions' records are only looked up.
bool CreatesForSummary(TFaction& faction) {
  return &faction == map_links::GamePlayerFaction() ||
         (map_links::FactionKind(faction) == 0 && map_links::FactionIsInGame(faction));
}

// records: the faction's list of records (FactionRegions), or nullptr.
TRegion* FetchForSummary(TFaction& faction, TListRegions* records, int32_t regionUID) {
  if (!records) return nullptr;
  // Whether the faction makes a missing record is asked only when one is
  // missing: nearly every record asked for is there already.
  if (TRegion* found = records->Fetch(regionUID, false)) return found;
  return CreatesForSummary(faction) ? records->Fetch(regionUID, true) : nullptr;
}

// A record of a faction's list for the rebuild's siege pass, which works out the siege of each record of every
// faction, faction after faction, once every summary is written. A record without structures is never besieged, and
// its siege update writes that without reading anything: the walk of the summaries, which reads the record's
// structures, writes it there, and the record need not be read again. Those records are listed only where the walk
// found one besieged (Cleared), to be put back as they were should the rebuild fail before the siege pass reaches
// them; every other record is listed to have its siege worked out in the pass: one with structures, and one the walk
// passed over (of no region of the table).
struct TSiegeEntry {
  TRegion* Record;
  bool Cleared;  // cleared by the walk, and besieged before
};

// One faction's walk through its records for a pass that asks about every
// region in ascending order. The records stand in ascending order of
// distinct UIDs, so the record of each region is found where the walk has
// got to, and one made there is put at that very place. Nothing in the pass
// changes a faction's kind, whether it is in the game, or which faction is
// the player's, so whether it makes records is asked once.
struct TSummaryWalk {
  TFaction* Faction = nullptr;
  TListRegions* Records = nullptr;
  bool Create = false;
  bool AsksDecisions = true;  // false for a faction that queues no regional decision
  int32_t Next = 0;           // the first record not below the regions already passed
  // The faction's records for the siege pass, in the order of its list (see TSiegeEntry).
  std::vector<TSiegeEntry> Sieges;
  // Where the positions of the records the harbour pass must look at go, in ascending order (see NoteHarbour);
  // nullptr: not listed.
  std::vector<int32_t>* Harbours = nullptr;
  // The records the faction held before TListRegions::MakeMissing made those of the other regions below MadeBelow
  // for the rebuild (MadeBelow 0: it made none), in list order, and the first of them the walk has not got past.
  std::vector<const TRegion*> Held;
  size_t HeldNext = 0;
  int32_t MadeBelow = 0;
  // What each record MakeMissing made gives the summary, read from the first one the walk meets (MadeRead); the
  // others are not read (see WalkForSummary).
  bool MadeRead = false;
  int32_t MadeControl = 0, MadeLoyalty = 0, MadeColonialPen = 0, MadeColStatus = 0;
};

// Lists the position of a record the walk passes for the harbour pass, unless the pass has nothing to do there: a
// record without structures whose two harbour flags are clear (see HarbourPassOf). Nothing after the walk and
// before the harbour pass gives a record a structure or sets its flags. (Its structures are counted in place, as
// HasStructures counts them.)
void NoteHarbour(TSummaryWalk& walk, const TRegion& record, int32_t position) {
  if (walk.Harbours && (record.Structures.Count() > 0 || record.HarborOperating || record.NoWaterAccess))
    walk.Harbours->push_back(position);
}

// Lists a record the walk passes for the siege pass, or writes its siege there (see TSiegeEntry).
// (Its structures are counted in place, as HasStructures counts them.)
void NoteSiege(TSummaryWalk& walk, TRegion& record) {
  if (record.Structures.Count() > 0) {
    walk.Sieges.push_back({&record, false});
    return;
  }
  if (!record.Besieged) return;
  // Listed before it is cleared, so that it is put back whatever fails.
  walk.Sieges.push_back({&record, true});
  record.Besieged = false;
}

// Puts back the besieged records the walk cleared that the siege pass had not reached when the rebuild failed: the
// entries of the walk from first on, and those of every walk after it.
void RestoreClearedSieges(std::vector<TSummaryWalk>& walks, size_t walk, size_t first) {
  for (size_t w = walk; w < walks.size(); ++w) {
    std::vector<TSiegeEntry>& sieges = walks[w].Sieges;
    for (size_t e = w == walk ? first : 0; e < sieges.size(); ++e)
      if (sieges[e].Cleared) sieges[e].Record->Besieged = true;
  }
}

// Asks for the lines of the record at a position that the summary and siege
// passes read (its UID, its control, loyalty and colonial fields with the
// siege flag, its stacks and its structures) to be brought into the cache,
// nothing outside the list. A whole map's records of every faction do not
// stay in the cache from one pass to the next, and each record read without
// asking ahead waited for memory several times. Asking changes nothing.
[[gnu::always_inline]] inline void PrefetchRecordLines(const TRegion* record) {
  if (!record) return;
  __builtin_prefetch(&record->UID);
  __builtin_prefetch(&record->Control);
  __builtin_prefetch(&record->ColStatus);
  __builtin_prefetch(&record->Groups);
  __builtin_prefetch(reinterpret_cast<const char*>(&record->Structures) + sizeof(TStructures) - 1);
}
// The same for the record at a position of the list.
[[gnu::always_inline]] inline void PrefetchRecordLines(const TListRegions& records, int32_t index) {
  PrefetchRecordLines(records.Get(index));
}
// Asks for the lines of a record that its siege update reads (its structures and stacks) and writes.
[[gnu::always_inline]] inline void PrefetchSiegeLines(const TRegion& record) {
  __builtin_prefetch(&record.Groups);
  __builtin_prefetch(reinterpret_cast<const char*>(&record.Structures) + sizeof(TStructures) - 1);
  __builtin_prefetch(&record.Besieged);
}
// How many records ahead of the one being read the passes ask for: at one
// record of each faction per region the summary pass comes back to a faction
// after a score of other records, time enough for one record ahead.
constexpr int32_t RecordsAheadInWalk = 2;
constexpr int32_t RecordsAheadInSiege = 8;

// Moves the walk past the record at Next, and past the held record it is, if it is one.
[[gnu::always_inline]] inline TRegion* StepPast(TSummaryWalk& walk) {
  TRegion* record = walk.Records->Get(walk.Next++);
  if (walk.HeldNext < walk.Held.size() && walk.Held[walk.HeldNext] == record) ++walk.HeldNext;
  return record;
}

// The walk's answer is FetchForSummary's for the same region. A record it passes over is listed for the siege pass.
// made tells a record that MakeMissing made for the rebuild, which nothing has changed since: once the walk has got
// to a region below MadeBelow, every region below was passed and the held records of those with them, so a record at
// Next that is not the next held one is one made, and made for this region. It is told by its address alone: its
// region is known without reading it.
TRegion* WalkForSummary(TSummaryWalk& walk, int32_t regionUID, bool& made) {
  made = false;
  TListRegions* records = walk.Records;
  if (!records) return nullptr;
  const int32_t count = records->Count();
  if (regionUID < walk.MadeBelow && walk.Next < count &&
      (walk.HeldNext == walk.Held.size() || records->Get(walk.Next) != walk.Held[walk.HeldNext])) {
    made = true;
    return records->Get(walk.Next++);
  }
  while (walk.Next < count && records->Get(walk.Next)->UID < regionUID) {
    if (walk.Harbours) walk.Harbours->push_back(walk.Next);
    walk.Sieges.push_back({StepPast(walk), false});
  }
  if (walk.Next < count && records->Get(walk.Next)->UID == regionUID) return StepPast(walk);
  if (!walk.Create) return nullptr;
  TRegion* fetched = records->Fetch(regionUID, true);
  if (fetched) ++walk.Next;
  return fetched;
}

// Whether the faction's records already hold one of each of the regions 0..count-1 of the map, so that
// TListRegions::MakeMissing would make none. The records stand in ascending order of distinct UIDs: when the first
// is region 0 and the one at the place of the last region of the map is that region, the records before it are
// those of every region in between. Asked by the first and that record alone, not by walking every record, which
// costs a look into each record of the map for each faction at every rebuild. (A record found missing only later
// would still be made, by the walk of the summaries as it passes the region.)
bool HoldsEveryRecord(const TListRegions& records, int32_t count) {
  if (RegionDefs) count = std::min(count, RegionDefs->Count());
  if (count <= 0) return true;
  if (records.Count() < count) return false;
  return records.Get(0)->UID == 0 && records.Get(count - 1)->UID == count - 1;
}

// Empties the region's lists of stacks and structures for a rebuild. The
// standing records (Infos) stay: the rebuild writes its records over them in
// order, then drops those left over (DropInfosFrom), so that a rebuild makes
// and frees none while the number of factions with a record stays the same.
// Nothing reads a region's standing records while its summary is written.
void ClearSummary(TRegionCmn& common) {
  common.Groups->Clear();
  common.Structures.Clear();
  // The standing records are about to be written over: the top colonist found among them goes.
  common.TopColonialCount = -1;
}

// Drops the region's standing records from position count on, and the top colonist found among those written.
void DropInfosFrom(TRegionCmn& common, int32_t count) {
  common.Infos.Truncate(std::max(count, 0));
  common.TopColonialCount = -1;
}

// The stacks a summary being written lists so far, as one bit each of a small
// hash of their addresses: a stack whose bit is clear is surely not listed,
// so the summary's list is searched only for a stack whose bit is set. The
// addresses decide only whether the list is searched, never what is listed
// or in which order.
class TListedStacks {
 public:
  // Whether the stack may be listed already: false only for one surely not.
  bool MayHold(const TGroup* group) const { return (bits_[Slot(group) / 64] & Bit(group)) != 0; }
  void Note(const TGroup* group) { bits_[Slot(group) / 64] |= Bit(group); }

 private:
  static constexpr size_t SlotCount = 256;
  static size_t Slot(const TGroup* group) {
    // The low bits of an address are the same for every stack (alignment).
    const auto address = reinterpret_cast<std::uintptr_t>(group);
    return static_cast<size_t>((address >> 4) ^ (address >> 12)) % SlotCount;
  }
  static uint64_t Bit(const TGroup* group) { return uint64_t{1} << (Slot(group) % 64); }
  std::array<uint64_t, SlotCount / 64> bits_{};
};

// Writes a faction's standing in the region as the region's standing record at position index (one left from the
// last rebuild, made as new, or added), from the record's control, loyalty (read from the record when none is
// given) and colonial values. Without asksDecision the faction is known to queue no regional decision
// (FactionQueuesNoRgnDecision), so that none is queued for this region.
[[gnu::always_inline]] inline void AddStanding(TRegionCmn& common, TFaction& faction, const TRegion& record,
                                               int32_t control, const int32_t* loyalty, int32_t colonialPen,
                                               int32_t colStatus, int32_t index, bool asksDecision) {
  // Every field as a new record has it (nothing cached, no border) but those
  // the record gives; written whole over a standing record, or made as new.
  TRegionInfos standing(&common);
  standing.RegionUID = common.UID;
  standing.Faction = &faction;
  standing.Control = control;
  standing.HasDecision = asksDecision && map_links::FactionHasRgnDecisionIn(faction, common.UID) ? 1 : 0;
  standing.Loyalty = loyalty ? *loyalty : record.GetLoyalty();
  standing.ColonialPen = colonialPen;
  standing.ColStatus = colStatus;
  if (TRegionInfos* infos = common.Infos.Get(index)) {
    *infos = standing;
  } else {
    common.Infos.Add(std::make_unique<TRegionInfos>(standing));
  }
}

// Adds one faction's record's stacks and structures to the region's summary. A
// stack that some record lists twice is still listed once. listed holds the
// stacks the summary got from the records added before this one since its
// stacks were cleared.
[[gnu::always_inline]] inline void AddRecordContents(TRegionCmn& common, const TRegion& record, TListedStacks& listed) {
  for (TGroup* group : record.Groups) {
    if (listed.MayHold(group) && common.Groups->Contains(group)) continue;
    common.Groups->Add(group);
    listed.Note(group);
  }
  const int32_t structures = record.Structures.Count();
  for (int32_t i = 0; i < structures; ++i) common.Structures.Add(record.Structures.Get(i));
}

// Adds one faction's record to the region's summary: its stacks, its
// structures and its standing. Taken inline into both rebuilds: it runs for every
// faction's record of every region, and the call's own cost was a fair part
// of the little work it does for a record without stacks or structures.
[[gnu::always_inline]] inline void AddRecordSummary(TRegionCmn& common, TFaction& faction, const TRegion& record,
                                                    int32_t index, TListedStacks& listed, bool asksDecision) {
  AddRecordContents(common, record, listed);
  AddStanding(common, faction, record, record.Control, nullptr, record.ColonialPen, record.ColStatus, index,
              asksDecision);
}

// The harbour level a record gives a harbour lane: its harbour's level while
// the harbour operates.
int32_t LaneHarborLevel(const TRegion& record) {
  if (!record.HarborOperating) return 0;
  const TStructure* harbor = record.GetHarbor();
  return harbor ? harbor->Level : 0;
}

// The port level a record gives a port lane: only on a railroad, its city's
// (else its main structure's) level plus one, 1 without a structure.
int32_t LanePortLevel(const TRegionCmn& common, const TRegion& record) {
  if (common.TransportLvl != 3 && common.TransportLvl != 4) return 0;
  const TStructure* s = record.GetCity();
  if (!s) s = record.Structures.GetMainStruc();
  return s ? s->Level + 1 : 1;
}

// The harbour pass over one record of a faction (see BlockadeUpdates).
void HarbourPassOf(TRegion& record) {
  // Without a structure the harbour pass only clears the two flags, so
  // a record without one whose flags are clear is passed over without
  // the emptiness test, which looks through the faction's decisions for
  // every record of the map. The loyalty that test would have read is
  // still read where reading it does something: under the simple
  // loyalty rule it brings the region's shared loyalty back into its
  // range; otherwise it only gives the record's own value.
  // (The structures are counted in place, as HasStructures counts them.)
  if (record.Structures.Count() == 0 && !record.HarborOperating && !record.NoWaterAccess) {
    if (rulSimpleLoyalty && record.Groups.empty() && record.Control == 0) static_cast<void>(record.GetLoyalty());
    return;
  }
  if (!record.IsEmpty()) record.CalcOperatingHarbor();
}

}  // namespace

bool TRegionCmns::BaseUpdates() { return RebuildSummaries(nullptr); }

bool TRegionCmns::BlockadeUpdates() { return HarbourPass(nullptr); }

void TRegionCmns::BaseAndBlockadeUpdates() {
  if (UpdatesSuspended) return;
  // A record whose position the walk does not list has no structure and neither harbour flag: all the harbour pass
  // would do there is read its loyalty, which the walk read already as it summarised the record (bringing the
  // shared loyalty into its range under the simple loyalty rule, where nothing after takes it out). A walk cut
  // short by a failure leaves every list unlisted: the harbour pass then looks at every record.
  std::vector<THarbourList> harbours;
  RebuildSummaries(&harbours);
  HarbourPass(&harbours);
}

bool TRegionCmns::RebuildSummaries(std::vector<THarbourList>* harbours) {
  if (UpdatesSuspended) return true;
  // The step is kept as its faction and label, and made a text only when a
  // failure is logged: building a faction's name for every region and
  // faction cost more than finding the records.
  const TFaction* stepFaction = nullptr;
  const char* stepLabel = "";
  // The region whose summary is being written and the standing records
  // written to it so far: after a failure it keeps those only, and the
  // regions after it none.
  int32_t rebuilding = 0;
  int32_t written = 0;
  // The regions whose lists of stacks and structures are emptied already: each is emptied as its summary is
  // written, while its lines are read anyway, and not in a pass of its own over the map before; after a failure the
  // others are emptied then, as that pass would have left them.
  int32_t cleared = 0;
  // The walks, with the records each lists for the siege pass, and the first entry the siege pass has not
  // reached: after a failure the besieged records cleared from there on are put back (RestoreClearedSieges).
  std::vector<TSummaryWalk> walks;
  size_t siegeWalk = 0;
  size_t siegeEntry = 0;
  // The owners the regions had, in region order, of those whose owner is worked out anew. Each region's owner is
  // worked out as soon as its summary is written, while the structures and standing records it reads are still in
  // the cache: on a map of thousands of regions a pass of its own over the map after the siege pass found them gone
  // from it. The owner reads nothing else, and the siege pass changes neither and reads no owner, so it is the one
  // such a pass finds. A failure before the siege pass has ended puts the former owners back, as that pass would
  // not have been reached.
  std::vector<TFaction*> formerOwners;
  bool ownersFinal = false;
  try {
    const std::vector<TFaction*> factions = FactionsOf(Factions);
    walks.resize(factions.size());
    formerOwners.reserve(static_cast<size_t>(Count()));
    for (size_t f = 0; f < factions.size(); ++f) {
      walks[f].Faction = factions[f];
      walks[f].Records = map_links::FactionRegions(*factions[f]);
      if (walks[f].Records) walks[f].Create = CreatesForSummary(*factions[f]);
      // Nothing in the pass queues or drops a decision.
      walks[f].AsksDecisions = !map_links::FactionQueuesNoRgnDecision(*factions[f]);
    }
    // The positions of a list that two walks go through would no longer match it once one of them makes a record
    // there: no list is listed then.
    if (harbours) {
      harbours->assign(walks.size(), THarbourList{});
      bool shared = false;
      for (size_t f = 0; f < walks.size() && !shared; ++f)
        for (size_t g = 0; g < f && !shared; ++g) shared = walks[f].Records && walks[f].Records == walks[g].Records;
      if (shared)
        harbours->clear();
      else
        for (size_t f = 0; f < walks.size(); ++f) walks[f].Harbours = &(*harbours)[f].Positions;
    }
    // A faction that makes its missing records gets one of every region of
    // the table: they are made before the walk, all in one pass, and the
    // walk finds them. Making them changes nothing the summaries read, nor
    // reads any.
    for (TSummaryWalk& walk : walks) {
      if (!walk.Create || HoldsEveryRecord(*walk.Records, Count())) continue;
      stepFaction = walk.Faction;
      stepLabel = " - I";
      const int32_t held = walk.Records->Count();
      walk.Held.reserve(static_cast<size_t>(held));
      for (int32_t i = 0; i < held; ++i) walk.Held.push_back(walk.Records->Get(i));
      walk.Records->MakeMissing(Count());
      // The range MakeMissing fills, as it works it out.
      if (walk.Records->Count() > held) walk.MadeBelow = RegionDefs ? std::min(Count(), RegionDefs->Count()) : Count();
    }
    for (int32_t j = 0; j < Count(); ++j) {
      TRegionCmn& common = *Get(j);
      rebuilding = j;
      written = 0;
      // Writing a region's summary reads no other region's.
      ClearSummary(common);
      cleared = j + 1;
      TListedStacks listed;
      for (TSummaryWalk& walk : walks) {
        stepFaction = walk.Faction;
        stepLabel = " - I";
        // Among made records the next records read are the held ones.
        if (walk.MadeBelow == 0)
          PrefetchRecordLines(walk.Records ? walk.Records->Get(walk.Next + RecordsAheadInWalk) : nullptr);
        else if (walk.HeldNext + 1 < walk.Held.size())
          PrefetchRecordLines(walk.Held[walk.HeldNext + 1]);
        bool made = false;
        TRegion* record = WalkForSummary(walk, j, made);
        if (!record) continue;
        // A record made by the same constructor as the first made record read, and changed by nothing since, has
        // the same stacks (none), structures (none), standing, siege and harbour flags (none set), and is not
        // read. Only a loyalty under the simple rule depends on the region, and is read.
        const bool known = made && walk.MadeRead;
        int32_t control = walk.MadeControl, colonialPen = walk.MadeColonialPen, colStatus = walk.MadeColStatus;
        const int32_t* loyalty = rulSimpleLoyalty ? nullptr : &walk.MadeLoyalty;
        if (!known) {
          // The first made record read stands for the others when it has nothing for the siege or harbour
          // passes, as a new record has. (Its loyalty is kept as GetLoyalty gives it outside the simple rule.)
          if (made && record->Groups.empty() && record->Structures.Count() == 0 && !record->Besieged &&
              !record->HarborOperating && !record->NoWaterAccess) {
            walk.MadeRead = true;
            walk.MadeControl = record->Control;
            walk.MadeLoyalty = record->Loyalty;
            walk.MadeColonialPen = record->ColonialPen;
            walk.MadeColStatus = record->ColStatus;
          }
          AddRecordContents(common, *record, listed);
          control = record->Control;
          colonialPen = record->ColonialPen;
          colStatus = record->ColStatus;
          loyalty = nullptr;
        }
        AddStanding(common, *walk.Faction, *record, control, loyalty, colonialPen, colStatus, written,
                    walk.AsksDecisions);
        ++written;
        if (known) continue;
        NoteHarbour(walk, *record, walk.Next - 1);
        NoteSiege(walk, *record);
      }
      DropInfosFrom(common, written);
      formerOwners.push_back(common.Owner);
      common.CalcOwner();
    }
    rebuilding = Count();
    // The records after the last region of the table, which the walk did not reach.
    for (TSummaryWalk& walk : walks) {
      if (!walk.Records) continue;
      for (int32_t i = walk.Next; i < walk.Records->Count(); ++i) {
        if (walk.Harbours) walk.Harbours->push_back(i);
        walk.Sieges.push_back({walk.Records->Get(i), false});
      }
    }
    for (siegeWalk = 0; siegeWalk < walks.size(); ++siegeWalk) {
      const TSummaryWalk& walk = walks[siegeWalk];
      stepFaction = walk.Faction;
      stepLabel = "";
      const std::vector<TSiegeEntry>& sieges = walk.Sieges;
      for (siegeEntry = 0; siegeEntry < sieges.size(); ++siegeEntry) {
        if (siegeEntry + RecordsAheadInSiege < sieges.size())
          PrefetchSiegeLines(*sieges[siegeEntry + RecordsAheadInSiege].Record);
        if (!sieges[siegeEntry].Cleared) sieges[siegeEntry].Record->UpdateSiege();
      }
      siegeEntry = 0;
    }
    ownersFinal = true;
    stepFaction = nullptr;
    stepLabel = "Dynamic Region Graphic";
    for (int32_t j = 0; j < Count(); ++j) Get(j)->BuildDynGraphics();
    stepLabel = "Legit Owner";
    UpdateLegitOwners();
    // Listed only once the walk and the passes after it are over.
    if (harbours && !harbours->empty())
      for (size_t f = 0; f < walks.size(); ++f)
        if (walks[f].Records) (*harbours)[f].Count = walks[f].Records->Count();
    return true;
  } catch (const std::exception& e) {
    for (int32_t j = cleared; j < Count(); ++j) ClearSummary(*Get(j));
    for (int32_t j = rebuilding; j < Count(); ++j) DropInfosFrom(*Get(j), j == rebuilding ? written : 0);
    RestoreClearedSieges(walks, siegeWalk, siegeEntry);
    if (!ownersFinal)
      for (size_t j = 0; j < formerOwners.size(); ++j) Get(static_cast<int32_t>(j))->Owner = formerOwners[j];
    const std::string step = stepFaction ? NameOf(*stepFaction) + stepLabel : std::string(stepLabel);
    WriteLog({"TRegionCmns.BaseUpdates", "Exception caught:", e.what(), "Step:", step}, LogError);
    return false;
  }
}

bool TRegionCmn::Update(int32_t flags) {
  if (Commons && Commons->UpdatesSuspended) return true;
  // The step is kept as its label and faction, and made a text only when a
  // failure is logged: this runs for every region after each change to it,
  // and building each faction's name twice for a line seldom written would
  // cost more than much of the rebuild itself.
  const char* stepLabel = "BaseUpd";
  const TFaction* stepFaction = nullptr;
  int32_t written = -1;  // the standing records written by the summary pass; -1 outside it
  try {
    if (flags & (RegionUpdateGroups | RegionUpdateStructures)) {
      ClearSummary(*this);
      written = 0;
      TFactions* factions = Commons ? Commons->Factions : nullptr;
      const int32_t count = factions ? std::max(map_links::FactionCount(*factions), 0) : 0;
      // The siege pass reads the records the summary pass found (or made):
      // neither the summaries nor a siege update adds or removes a record,
      // so looking them up again would find the same ones. They are kept on
      // the stack for any usual number of factions: this runs tens of
      // thousands of times a turn.
      std::array<TFoundRecord, FoundRecordsOnStack> onStack;
      std::vector<TFoundRecord> onHeap;
      TFoundRecord* found = onStack.data();
      if (static_cast<size_t>(count) > onStack.size()) {
        onHeap.resize(static_cast<size_t>(count));
        found = onHeap.data();
      }
      // Each faction's record of the region stands somewhere else in memory,
      // seldom in the cache: their lines, and those of the standing records
      // about to be written over, are asked for all at once before the first
      // is read, rather than waited for one after the other. The factions and
      // their lists found on the way serve the summary pass: making a record
      // changes neither.
      for (int32_t f = 0; f < count; ++f) {
        TFaction* faction = map_links::FactionAt(*factions, f);
        TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
        found[f] = TFoundRecord{faction, records, nullptr};
        if (records) PrefetchRecordLines(*records, UID);
        if (const TRegionInfos* infos = Infos.Get(f)) __builtin_prefetch(infos);
      }
      TListedStacks listed;
      for (int32_t f = 0; f < count; ++f) {
        TFaction* faction = found[f].Faction;
        if (!faction) continue;
        stepFaction = faction;
        TRegion* record = FetchForSummary(*faction, found[f].Records, UID);
        found[f].Record = record;
        if (record) {
          AddRecordSummary(*this, *faction, *record, written, listed, !map_links::FactionQueuesNoRgnDecision(*faction));
          ++written;
        }
      }
      DropInfosFrom(*this, written);
      written = -1;
      for (int32_t f = 0; f < count; ++f) {
        if (!found[f].Faction) continue;
        stepLabel = "Siege";
        stepFaction = found[f].Faction;
        TRegion* record = found[f].Record;
        if (!record) continue;
        // A record without structures is never besieged, which its siege update writes without reading anything
        // more: it is written here, its structures counted in place as HasStructures counts them.
        if (record->Structures.Count() == 0)
          record->Besieged = false;
        else
          record->UpdateSiege();
      }
      CalcOwner();
    }
    BuildDynGraphics();
  } catch (const std::exception& e) {
    if (written >= 0) DropInfosFrom(*this, written);
    std::string step = stepLabel;
    if (stepFaction) step += " " + NameOf(*stepFaction);
    WriteLog({"TRegionCmn.Update", "Exception caught:", e.what(), "Step:", step, "Region:", UID}, LogCritical);
  }
  return true;
}

bool TRegionCmns::HarbourPass(const std::vector<THarbourList>* harbours) {
  if (UpdatesSuspended) return true;
  std::string step;
  try {
    const std::vector<TFaction*> factions = FactionsOf(Factions);
    for (size_t f = 0; f < factions.size(); ++f) {
      TFaction* faction = factions[f];
      step = NameOf(*faction) + " - I";
      TListRegions* records = map_links::FactionRegions(*faction);
      if (!records) continue;
      step = "Unblock harbor calc phase, for " + NameOf(*faction);
      // While the list holds the records the walk listed the positions of, the pass goes from one listed position
      // to the next: the records between have nothing for it to do. Once it makes a record (of a harbour's water
      // region), the positions no longer match, and every record from there on is looked at, as without a list.
      const int32_t listedCount = records->Count();
      const std::vector<int32_t>* listed =
          harbours && f < harbours->size() && (*harbours)[f].Count == listedCount ? &(*harbours)[f].Positions : nullptr;
      size_t next = 0;
      for (int32_t i = 0; i < records->Count(); ++i) {
        if (listed && records->Count() == listedCount) {
          while (next < listed->size() && (*listed)[next] < i) ++next;
          if (next == listed->size()) break;
          i = (*listed)[next];
        }
        HarbourPassOf(*records->Get(i));
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TRegionCmns.BlockadeUpdates", "Exception caught:", e.what(), "Step:", step}, LogError);
    return false;
  }
}

bool TRegionCmns::TlkLanesUpdates() {
  if (UpdatesSuspended) return true;
  try {
    for (int32_t j = 0; j < Count(); ++j) {
      TRegionCmn& common = *Get(j);
      common.LaneSources.Clear();
      common.LaneTargets.Clear();
      common.LaneCapacity = 0;
      common.LanePairCapacity = 0;
    }
    if (!RegionDefs) return true;
    const auto inTable = [this](int32_t uid) { return uid >= 0 && uid < Count(); };
    for (int32_t lane = 0; lane < RegionDefs->Lanes.Count(); ++lane) {
      const int32_t o = RegionDefs->GetSeaLaneOrigin(lane);
      const int32_t d = RegionDefs->GetSeaLaneDestination(lane);
      if (!inTable(o) || !inTable(d)) continue;
      TRegionCmn& origin = *Get(o);
      TRegionCmn& destination = *Get(d);
      if (!origin.Owner || !destination.Owner) continue;
      TListRegions* originRecords = map_links::FactionRegions(*origin.Owner);
      TListRegions* destinationRecords = map_links::FactionRegions(*destination.Owner);
      const TRegion* from = originRecords ? originRecords->Fetch(o, true) : nullptr;
      const TRegion* to = destinationRecords ? destinationRecords->Fetch(d, true) : nullptr;
      if (!from || !to) continue;
      const int32_t type = lane < RegionDefs->LaneTypes.Count() ? RegionDefs->LaneTypes.Get(lane) : -1;
      int32_t c = 0, e = 0;
      if (type == HarborLane) {
        c = LaneHarborLevel(*from);
        e = LaneHarborLevel(*to);
      } else if (type == PortLane) {
        c = LanePortLevel(origin, *from);
        e = LanePortLevel(destination, *to);
      } else {
        continue;
      }
      if (c <= 0 || e <= 0) continue;
      origin.LaneCapacity += c;
      destination.LaneCapacity += e;
      origin.LaneSources.Add(lane);
      destination.LaneTargets.Add(lane);
      if (type == PortLane) origin.LanePairCapacity = c + e;
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TRegionCmns.TlkLanesUpdates", "Exception caught:", e.what(), "Step:", ""}, LogError);
    return false;
  }
}

void TRegionCmn::CalcBorders(bool force) {
  if (Commons && Commons->UpdatesSuspended) return;
  if (!force && Borders.Count() > 0) return;
  try {
    Borders.Clear();
    const TRegionDef* def = GetDef();
    if (!def || !RegionDefs) return;
    TFaction* const own = Owner;
    const TIntList& adj = def->AdjacencyList;
    const int32_t n = adj.Count();
    const bool landHere = RegionDefs->IsLandRegion(UID);
    for (int32_t i = 0; i < n; ++i) {
      auto point = std::make_unique<TRegionInfos>(this);
      point->RegionUID = UID;
      const int32_t neighbor = adj.Get(i);
      const int32_t next = adj.Get(i + 1 < n ? i + 1 : 0);
      if (neighbor == -1) {
        point->BorderKind = BorderNone;
      } else if (!landHere || RegionDefs->IsWaterRegion(neighbor) || (next != -1 && RegionDefs->IsWaterRegion(next))) {
        point->BorderKind = BorderCoast;
      } else {
        const TRegionCmn* other = Commons && neighbor >= 0 && neighbor < Commons->Count() ? Commons->Get(neighbor)
                                                                                         : nullptr;
        TFaction* const otherOwner = other ? other->Owner : nullptr;
        if (!own && !otherOwner) {
          point->BorderKind = BorderNone;
        } else if (own == otherOwner) {
          point->BorderKind = BorderInner;
          point->Faction = own;
        } else {
          point->BorderKind = BorderFrontier;
          point->Faction = own ? own : otherOwner;
        }
      }
      Borders.Add(std::move(point));
    }
  } catch (const std::exception& e) {
    WriteLog({"TRegionCmn.CalcBorders", "Exception caught:", e.what(), "Step:", "Borders", "Region:", UID},
             LogCritical);
  }
}

bool TRegionCmn::IsOpenRegion() const {
  for (int32_t i = 0; i < Structures.Count(); ++i) {
    const TStructure* s = Structures.Get(i);
    if ((s->IsExclusive() && !s->IsHarbor()) || s->IsSubKind1() || s->IsSubKind2()) return false;
  }
  return true;
}

void TRegionCmns::ClearOverlays() {
  for (int32_t j = 0; j < Count(); ++j) Get(j)->OverlaySet = 0;
}

void TRegionCmns::ClearHostMarks() {
  for (int32_t j = 0; j < Count(); ++j) Get(j)->HostMark = 0;
}

void TRegionCmns::DumpStocks(TextLines& lines) const {
  lines.clear();
  for (int32_t j = 0; j < Count(); ++j) {
    const TRegionCmn& c = *Get(j);
    if (static_cast<int64_t>(c.SupplyStock) + c.AmmoStock + c.PowerStock <= 0) continue;
    std::string line = std::to_string(j) + " " + c.Name + " (";
    if (const TStructure* main = GetOwnerMainStruc(j)) {
      const TFaction* owner = GetStrucOwner(j);
      line += main->Name + " - " + (owner ? map_links::FactionTag(*owner) : std::string());
    }
    line += "): " + std::to_string(c.SupplyStock) + " / " + std::to_string(c.AmmoStock) + " / " +
            std::to_string(c.PowerStock);
    lines.push_back(std::move(line));
  }
}

}  // namespace tolk
