// Game actors of a faction: the units and options it orders, the option pools scripts set, their text forms,
// which options may be ordered, what everything ordered costs, and the figures of drafting and financial options.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/rounding.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Costing treats any UID below this that is neither a unit definition nor a transport asset as
// something without a price and steps over it.
constexpr int32_t FirstOptionUID = 5000;
// The two transport assets sit inside the option range, so costing has to test for them before it
// decodes an entry as an option: their value is a plain count, not a record of fields.
constexpr int32_t RailAssetActor = 5015;
constexpr int32_t RiverAssetActor = 5016;
constexpr int32_t FirstChoiceActor = 5025;
constexpr int32_t LastChoiceActor = 5050;
constexpr int32_t ReplacementActor = 5100;
constexpr int32_t AreaOrderActor = 5102;
// Options below this one, 5000 to 5005, are priced per conscript raised. This one and the next
// have a flat price, and while ordered they widen the drafts in GetConscriptsRaised.
constexpr int32_t MinorityOption = 5006;
constexpr int32_t MinorityOptionHigh = 5007;
constexpr int32_t RemovedOrder = -1000;
// The fields every pool record has had; the four counters after them were
// added later and read as 0 from a record that lacks them.
constexpr int32_t BasePoolFields = 36;

// The options of which at most one may be ordered at a time.
struct ActorGroup {
  // Both ends are inclusive, so a group with First equal to Last holds a single option, which
  // still may be ordered only once.
  int32_t First, Last;
};
// The ranges must not overlap, because GroupOf stops at the first match. 5015 and 5016 are left
// out on purpose: they are transport assets, which are counted and not exclusive.
constexpr ActorGroup ExclusiveGroups[] = {{5000, 5003}, {5004, 5005}, {5006, 5007}, {5008, 5010}, {5011, 5011},
                                          {5012, 5014}, {5017, 5019}, {5020, 5022}, {5023, 5023}, {5024, 5024}};

// The pointer goes into the static table, so it stays valid and must not be freed. Null means that
// the UID is in no exclusive group, as with units, transport assets and choice actors.
const ActorGroup* GroupOf(int32_t actorUID) {
  for (const ActorGroup& group : ExclusiveGroups)
    if (actorUID >= group.First && actorUID <= group.Last) return &group;
  return nullptr;
}

std::vector<int32_t> GroupMembers(const ActorGroup& group) {
  std::vector<int32_t> members;
  for (int32_t uid = group.First; uid <= group.Last; ++uid) members.push_back(uid);
  return members;
}

bool IsChoiceActor(int32_t actorUID) { return actorUID >= FirstChoiceActor && actorUID <= LastChoiceActor; }

// "NULL" stands for an empty key.
std::string KeyOf(std::string_view key) {
  // Trimming comes first, so " NULL ", "NULL" and "" all give the same empty key. Lookups compare
  // keys only in this form.
  const std::string trimmed = Trim(key);
  return trimmed == "NULL" ? std::string() : trimmed;
}

// A text field of a record: "NULL" when empty, else escaped so that a "&"
// or "|" in a title or message never shifts the fields after it.
std::string TextField(const std::string& text) {
  return text.empty() ? std::string(BlockNullText) : EncodeFieldText(text);
}
std::string ReadTextField(std::string_view field) {
  return field == BlockNullText ? std::string() : DecodeSaveText(field);
}
// A missing field arrives as an empty view and reads as 0, which is how shorter records load
// without a version check.
int32_t ReadIntField(std::string_view field) { return StrToIntSafe(field, true, 0); }

// Fields are counted from 1. Asking for field 0 or for one past the end gives an empty view
// instead of reading out of bounds.
std::string_view FieldOf(const std::vector<std::string_view>& fields, size_t n) {
  return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string_view();
}

// The faction's own simulation comes before the global one, so figures for a faction bound to
// another simulation use that one's regions. The result is null when there is neither, and callers
// then count city levels as 0.
const TRegionCmns* Commons(const TFaction& faction) {
  if (faction.Sim) return faction.Sim->RegionCmns.get();
  return GameSim() ? GameSim()->RegionCmns.get() : nullptr;
}

// The money and war-supply counters of the cost of the first model of a
// transport asset definition.
void AssetModelCosts(const TFaction& faction, int32_t unitDefUID, int32_t& money, int32_t& warSupply) {
  // Both results are set before any early return, so an unknown definition or one without a model
  // costs 0 and never leaves the caller's old values.
  money = 0;
  warSupply = 0;
  const TUnitDef* def = UnitDefs && unitDefUID >= 0 ? UnitDefs->Get(unitDefUID) : nullptr;
  const TModel* model = def ? def->GetFirstModel() : nullptr;
  if (!model) return;
  TAssetsRec cost;
  faction.GetModelCost(*model, cost);
  money = cost.Money;
  warSupply = cost.WarSupply;
}

// The settings of an option that its cost passes on whatever the option:
// morale, transport pools, victory points and inflation.
void TakeOptionCounters(const TAssetsRec& pool, TAssetsRec& cost) {
  // These are assigned, not added, so the target should be a fresh record. Money, war supply and
  // conscripts are left to the caller, which works them out differently for each kind of option.
  cost.Morale = pool.Morale;
  cost.RailPool = pool.RailPool;
  cost.RiverPool = pool.RiverPool;
  cost.VictoryPoints = pool.VictoryPoints;
  cost.Inflation = pool.Inflation;
}

}  // namespace

// ---- Ordered actors ----

void TFaction::ChangeSimpleActorBuilt(int32_t actorUID, int32_t delta) {
  // Simple actors have one entry per UID, whose value is the count as plain text. Taking away from
  // a UID that has no entry does nothing.
  const int32_t index = ActorsBuilt.Keys().IndexOf(actorUID);
  if (index < 0) {
    if (delta > 0) ActorsBuilt.Add(actorUID, IntToText(delta));
    return;
  }
  // The sum is made in 64 bits so that it can't wrap before the test. A count that reaches 0 or
  // less removes the entry: 3 with a delta of -5 deletes it and stores no -2.
  const int64_t count = static_cast<int64_t>(ActorsBuilt.GetValueAsInt(index)) + delta;
  if (count <= 0)
    ActorsBuilt.Delete(index);
  else
    ActorsBuilt.IncValue(index, delta);
}

int32_t TFaction::GetSimpleActorBuilt(int32_t actorUID) const {
  const int32_t index = ActorsBuilt.Keys().IndexOf(actorUID);
  return index < 0 ? 0 : ActorsBuilt.GetValueAsInt(index);
}

namespace {

// The index of the entry of the UID whose keys are the record's; -1 none.
int32_t FindComplexEntry(const TMixedDoubleList& list, int32_t actorUID, const std::string& key1,
                         const std::string& key2) {
  // One UID may have several entries that differ only in their keys, so each candidate is decoded
  // and both keys compared in normalised form.
  const std::string k1 = KeyOf(key1), k2 = KeyOf(key2);
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.Keys().Get(i) != actorUID) continue;
    TComplexActor stored;
    TFaction::StrToComplexActor(list.Values()[static_cast<size_t>(i)], stored);
    if (KeyOf(stored.Key1) == k1 && KeyOf(stored.Key2) == k2) return i;
  }
  return -1;
}

// Replaces the value at index, keeping the entry's place in the list.
void ReplaceValue(TMixedDoubleList& list, int32_t index, const std::string& value) {
  // The list is rebuilt in its old order, so indexes held by the caller still point at the same
  // entries. An index outside the list changes nothing.
  TMixedDoubleList rebuilt;
  for (int32_t i = 0; i < list.Count(); ++i)
    rebuilt.Add(list.Keys().Get(i), i == index ? value : list.Values()[static_cast<size_t>(i)]);
  list = rebuilt;
}

}  // namespace

// Ordered and InUse in the given record are changes to add to the stored counts, while its texts
// and values replace the stored ones. The entry to change is found by the UID and both keys.
void TFaction::ChangeComplexActorBuilt(int32_t actorUID, const TComplexActor& actor) {
  if (actorUID == -1) {
    WriteLog({"TFaction.ChangeComplexActorBuilt", "ActorUID is not initialized."}, LogWarning);
    return;
  }
  const int32_t index = FindComplexEntry(ActorsBuilt, actorUID, actor.Key1, actor.Key2);
  if (index < 0) {
    // A first order is stored as given. A reduction that matches no entry is ignored, so no
    // negative order can enter the list.
    if (actor.Ordered > 0) ActorsBuilt.Add(actorUID, ComplexActorToStr(actor));
    return;
  }
  TComplexActor stored;
  StrToComplexActor(ActorsBuilt.Values()[static_cast<size_t>(index)], stored);
  // With 2 stored, a change of -2 gives 0 and the whole entry goes, including its texts and its
  // InUse count.
  const int64_t ordered = static_cast<int64_t>(stored.Ordered) + actor.Ordered;
  if (ordered <= 0) {
    ActorsBuilt.Delete(index);
    return;
  }
  TComplexActor merged = actor;
  // Only the upper bound needs a cap here, since sums of 0 or less have already returned. InUse
  // may be negative and is clamped at both ends.
  merged.Ordered = static_cast<int32_t>(std::min<int64_t>(ordered, INT32_MAX));
  merged.InUse = ClampToInt32(static_cast<int64_t>(actor.InUse) + stored.InUse);
  ReplaceValue(ActorsBuilt, index, ComplexActorToStr(merged));
}

void TFaction::GetComplexActor(int32_t actorUID, const std::string& key1, TComplexActor& actor,
                               const std::string& key2) const {
  // Callers get no found flag. When no entry matches, they receive a cleared record that carries
  // the requested keys in normalised form, and they test its counts.
  const int32_t index = FindComplexEntry(ActorsBuilt, actorUID, key1, key2);
  if (index >= 0) {
    StrToComplexActor(ActorsBuilt.Values()[static_cast<size_t>(index)], actor);
    return;
  }
  ClearComplexActor(actor);
  actor.Key1 = KeyOf(key1);
  actor.Key2 = KeyOf(key2);
}

// ---- Text forms ----

std::string TFaction::ComplexActorToStr(const TComplexActor& a) {
  // The record has 13 fields, each closed by "&": two keys, two counts, three texts and six
  // values. StrToComplexActor reads them by position, so the two must change together.
  std::string text;
  for (const std::string* t : {&a.Key1, &a.Key2}) text += TextField(*t) + "&";
  for (int32_t v : {a.Ordered, a.InUse}) text += IntToText(v) + "&";
  for (const std::string* t : {&a.Text1, &a.Text2, &a.Text3}) text += TextField(*t) + "&";
  for (int32_t v : {a.Value1, a.Value2, a.Value3, a.Value4, a.Value5, a.Value6}) text += IntToText(v) + "&";
  return text;
}

void TFaction::StrToComplexActor(std::string_view text, TComplexActor& a) {
  ClearComplexActor(a);
  // The fields are views into the text, so the text has to outlive them. Each one is decoded into
  // its own string or number before the method returns.
  const std::vector<std::string_view> f = ExactFields(text, '&');
  a.Key1 = ReadTextField(FieldOf(f, 1));
  a.Key2 = ReadTextField(FieldOf(f, 2));
  a.Ordered = ReadIntField(FieldOf(f, 3));
  a.InUse = ReadIntField(FieldOf(f, 4));
  a.Text1 = ReadTextField(FieldOf(f, 5));
  a.Text2 = ReadTextField(FieldOf(f, 6));
  a.Text3 = ReadTextField(FieldOf(f, 7));
  int32_t* values[] = {&a.Value1, &a.Value2, &a.Value3, &a.Value4, &a.Value5, &a.Value6};
  // The six values are fields 8 to 13, after the two keys, two counts and three texts.
  for (size_t i = 0; i < 6; ++i) *values[i] = ReadIntField(FieldOf(f, 8 + i));
}

// The order of these calls is the saved format, and StrToActorPool repeats it line by line. It
// doesn't follow any grouping: EngagementPts, for one, sits between TextChoice2 and ToolChoice2.
// New fields can only go at the end, or older records would read shifted.
std::string TFaction::ActorPoolToStr(const TActorPoolRec& p) {
  const TAssetsRec& c = p.Cost;
  std::string text;
  const auto num = [&text](int32_t v) { text += IntToText(v) + "&"; };
  const auto str = [&text](const std::string& v) { text += TextField(v) + "&"; };
  num(p.MaxUse);
  num(p.ResetFreq);
  str(p.ImageID);
  str(p.Title);
  str(p.ToolString);
  str(p.MsgString);
  num(p.Param1);
  num(p.Param2);
  num(p.Param3);
  num(c.Money);
  num(c.Inflation);
  num(c.Morale);
  num(c.VictoryPoints);
  num(c.Conscripts);
  num(c.WarSupply);
  str(p.TextChoice1);
  str(p.ToolChoice1);
  str(p.SParam1);
  str(p.SParam2);
  str(p.SParam3);
  // An empty subtype and "NULL" are written alike, and the reader turns both back into "NULL".
  str(KeyOf(p.SubType));
  num(c.Capital);
  num(c.Steel);
  num(c.Coal);
  num(c.Goods);
  num(c.Minerals);
  num(p.MaxChoices);
  num(c.Oil);
  num(c.Diplomats);
  str(p.TextChoice2);
  num(c.EngagementPts);
  str(p.ToolChoice2);
  str(p.TextChoice3);
  str(p.ToolChoice3);
  str(p.TextChoice4);
  str(p.ToolChoice4);
  // The counters scripts set beyond the first fields: without them a save
  // and reload would silently drop an option's rare-material, foreign-entry
  // and transport-pool costs. Appended, so that older records still read.
  num(c.Rare);
  num(c.ForeignEntry);
  num(c.RailPool);
  num(c.RiverPool);
  return text;
}

void TFaction::StrToActorPool(std::string_view text, TActorPoolRec& p) {
  ClearActorPoolRec(p);
  const std::vector<std::string_view> f = ExactFields(text, '&');
  TAssetsRec& c = p.Cost;
  size_t n = 0;
  // Each call moves on to the next field, so the statements below must keep the writer's order.
  // Two of these calls must not share one expression whose evaluation order is open.
  const auto num = [&]() { return ReadIntField(FieldOf(f, ++n)); };
  const auto str = [&]() { return ReadTextField(FieldOf(f, ++n)); };
  p.MaxUse = num();
  p.ResetFreq = num();
  p.ImageID = str();
  p.Title = str();
  p.ToolString = str();
  p.MsgString = str();
  p.Param1 = num();
  p.Param2 = num();
  p.Param3 = num();
  c.Money = num();
  c.Inflation = num();
  c.Morale = num();
  c.VictoryPoints = num();
  c.Conscripts = num();
  c.WarSupply = num();
  p.TextChoice1 = str();
  p.ToolChoice1 = str();
  p.SParam1 = str();
  p.SParam2 = str();
  p.SParam3 = str();
  p.SubType = str();
  if (p.SubType.empty()) p.SubType = "NULL";
  c.Capital = num();
  c.Steel = num();
  c.Coal = num();
  c.Goods = num();
  c.Minerals = num();
  // At least one choice is kept, so a 0 or a missing field reads as 1 and doesn't block the option
  // for good.
  p.MaxChoices = std::max(1, num());
  c.Oil = num();
  c.Diplomats = num();
  p.TextChoice2 = str();
  c.EngagementPts = num();
  p.ToolChoice2 = str();
  p.TextChoice3 = str();
  p.ToolChoice3 = str();
  p.TextChoice4 = str();
  p.ToolChoice4 = str();
  // A record written before the four counters were kept has 36 fields: they read 0.
  static_assert(BasePoolFields == 36);
  c.Rare = num();
  c.ForeignEntry = num();
  c.RailPool = num();
  c.RiverPool = num();
}

// ---- Option pools ----

namespace {

// The index of the UID's first entry of the SubType (its first entry for an
// empty or "NULL" one); -1 none.
int32_t FindPoolEntry(const TMixedDoubleList& pools, int32_t actorUID, const std::string& subType) {
  // An empty wanted subtype acts as a wildcard: the first entry of the UID is returned without
  // being decoded, whatever its own subtype is. List order therefore matters when a UID has
  // several entries.
  const std::string wanted = KeyOf(subType);
  for (int32_t i = 0; i < pools.Count(); ++i) {
    if (pools.Keys().Get(i) != actorUID) continue;
    if (wanted.empty()) return i;
    TActorPoolRec entry;
    TFaction::StrToActorPool(pools.Values()[static_cast<size_t>(i)], entry);
    if (KeyOf(entry.SubType) == wanted) return i;
  }
  return -1;
}

}  // namespace

// The UID and SubType choose the entry. A MaxUse of 0 or less withdraws it, and any other value
// overwrites it in place, so that its position, and with it the first entry that a "NULL" lookup
// finds, stays the same.
void TFaction::SetActorPool(int32_t actorUID, const TActorPoolRec& pool) {
  const int32_t index = FindPoolEntry(ActorPools, actorUID, pool.SubType);
  if (index >= 0) {
    if (pool.MaxUse <= 0)
      ActorPools.Delete(index);
    else
      ReplaceValue(ActorPools, index, ActorPoolToStr(pool));
    return;
  }
  if (pool.MaxUse > 0) ActorPools.Add(actorUID, ActorPoolToStr(pool));
}

void TFaction::GetActorPoolRec(int32_t actorUID, const std::string& subType, TActorPoolRec& pool) const {
  const int32_t index = FindPoolEntry(ActorPools, actorUID, subType);
  // A cleared record stands for "no pool". Callers tell it by its MaxUse, so they need no separate
  // result.
  if (index < 0) {
    ClearActorPoolRec(pool);
    return;
  }
  StrToActorPool(ActorPools.Values()[static_cast<size_t>(index)], pool);
  for (std::string* text : {&pool.ImageID, &pool.Title, &pool.MsgString, &pool.ToolString, &pool.SubType,
                            &pool.SParam1, &pool.SParam2, &pool.SParam3, &pool.TextChoice1, &pool.TextChoice2,
                            &pool.TextChoice3, &pool.TextChoice4, &pool.ToolChoice1, &pool.ToolChoice2,
                            &pool.ToolChoice3, &pool.ToolChoice4})
    *text = Trim(*text);
}

// With clearFirst off, the indexes of several UIDs can be gathered in one list. They are positions
// in ActorPools and go stale once SetActorPool deletes an entry.
void TFaction::GetActorPoolIndexes(int32_t actorUID, TIntList& list, bool clearFirst) const {
  if (clearFirst) list.Clear();
  for (int32_t i = 0; i < ActorPools.Count(); ++i)
    if (ActorPools.Keys().Get(i) == actorUID) list.Add(i);
}

bool TFaction::IsActorAvailable(int32_t actorUID, const std::string& key1, const std::string& key2) const {
  const ActorGroup* group = GroupOf(actorUID);
  const bool choice = IsChoiceActor(actorUID);
  // Units, transport assets and area orders have no pool entry to ask.
  if (!group && !choice) return true;
  TActorPoolRec pool;
  // Key1 serves as the pool's SubType, so a choice actor can have a separate pool for each key.
  // Without a key, the first entry of the UID counts.
  GetActorPoolRec(actorUID, KeyOf(key1).empty() ? std::string("NULL") : key1, pool);
  if (pool.MaxUse == 0) return false;
  if (group) {
    // The asked option is checked along with its rivals: once 5001 is ordered, none of 5000 to
    // 5003 is available, not even 5001 again.
    for (int32_t member = group->First; member <= group->Last; ++member) {
      TComplexActor ordered;
      GetComplexActor(member, "", ordered, "");
      if (ordered.Ordered > 0) return false;
    }
    return true;
  }
  TComplexActor ordered;
  GetComplexActor(actorUID, key1, ordered, key2);
  // Choice actors are limited per pair of keys, not per UID. With MaxChoices at 3, a pair ordered
  // twice can be ordered once more, and at 3 it is refused.
  return ordered.Ordered < std::max(1, pool.MaxChoices);
}

bool TFaction::HasAnyActorPool(const std::vector<int32_t>& actorUIDs) const {
  for (int32_t uid : actorUIDs) {
    TActorPoolRec pool;
    // Only the first pool entry of each UID is asked, since "NULL" matches any subtype.
    GetActorPoolRec(uid, "NULL", pool);
    if (pool.MaxUse > 0) return true;
  }
  return false;
}

void TFaction::FindActorUnderUse(const std::vector<int32_t>& actorUIDs, const std::string& key1,
                                 const std::string& key2, int32_t& inUseUID, int32_t& orderedUID) const {
  // An option in use ends the search and fills both results, replacing any ordered one seen
  // before. Without one, orderedUID is the last ordered in list order: if 5001 and 5003 are
  // ordered, it is 5003. Both stay -1 when nothing matches.
  inUseUID = -1;
  orderedUID = -1;
  for (int32_t uid : actorUIDs) {
    TComplexActor actor;
    GetComplexActor(uid, key1, actor, key2);
    if (actor.InUse > 0) {
      inUseUID = uid;
      orderedUID = uid;
      return;
    }
    if (actor.Ordered > 0) orderedUID = uid;
  }
}

// ---- Costs of what is ordered ----

void TFaction::GetRequestedActorsCosts(std::array<int32_t, 8>& unitTypeCounts, TAssetsRec& cost) {
  // Both results are rebuilt from nothing on each call. The call isn't read-only: it can delete
  // faulty entries from ActorsBuilt, so indexes into that list must not be kept across it.
  ClearCost(cost);
  unitTypeCounts.fill(0);
  BuildUnitsList(0, 0);
  const int32_t combined = CountCombiHQUnits();
  cost.Money = ClampToInt32(static_cast<int64_t>(combined) * combCostMoney);
  cost.WarSupply = ClampToInt32(static_cast<int64_t>(combined) * combCostWSU);
  cost.Conscripts = ClampToInt32(static_cast<int64_t>(combined) * combCostConsc);
  cost.RailPool = GetRailUsed();
  cost.RiverPool = GetRiverUsed();
  // Without definitions the count is 0, so no UID is taken for a unit and UnitDefs isn't
  // dereferenced below.
  const int32_t unitDefCount = UnitDefs ? UnitDefs->Count() : 0;
  int32_t i = 0;
  // A faulty entry is removed with its line and the others are still
  // costed: stopping at it would leave every later order out of the balance
  // the player and the computer opponent plan with.
  const auto dropEntry = [this, &i]() { ActorsBuilt.Delete(i); };
  // The index is moved by hand. After dropEntry the next entry slides into position i, so those
  // branches continue without ++i; advancing there would skip an order.
  while (i < ActorsBuilt.Count()) {
    const int32_t uid = ActorsBuilt.Keys().Get(i);
    const std::string value = ActorsBuilt.Values()[static_cast<size_t>(i)];
    if (uid >= 0 && uid < unitDefCount) {
      const int32_t n = ActorsBuilt.GetValueAsInt(i);
      if (n < 1) {
        WriteLog({"TFaction.GetRequestedActorsCosts", "This Simple Game Actor", uid,
                  "is referenced but requested number is", n},
                 LogError);
        dropEntry();
        continue;
      }
      const TUnitDef* def = UnitDefs->Get(uid);
      if (!def || def->ModelTypes.Count() == 0) {
        WriteLog({"TFaction.GetRequestedActorsCosts", "This Simple Game Actor", uid, "has no model"}, LogError);
        ++i;
        continue;
      }
      const int32_t unitClass = def->GetGameActorClass();
      // The class is used as an index into the eight counters, so it must be checked before the
      // write below.
      if (unitClass < 0 || unitClass >= static_cast<int32_t>(unitTypeCounts.size())) {
        WriteLog({"TFaction.GetRequestedActorsInfos", "This Simple Game Actor", uid,
                  "has a model with an unknown subtype"},
                 LogError);
        dropEntry();
        continue;
      }
      unitTypeCounts[static_cast<size_t>(unitClass)] += n;
      TAssetsRec one;
      // The cost is fetched for one unit and then multiplied by the number ordered, before it
      // joins the total.
      GetUnitDefCost(uid, one);
      ScaleCost(one, false, n);
      AddCost(cost, one);
      ++i;
      continue;
    }
    if (uid == RailAssetActor || uid == RiverAssetActor) {
      const int32_t n = ActorsBuilt.GetValueAsInt(i);
      int32_t money = 0, warSupply = 0;
      if (uid == RailAssetActor)
        GetRailAssetCosts(money, warSupply);
      else
        GetRiverAssetCosts(money, warSupply);
      // Only money and war supply are charged here. The pool figures were set from GetRailUsed and
      // GetRiverUsed before the loop.
      TAssetsRec one;
      one.Money = ClampToInt32(static_cast<int64_t>(money) * n);
      one.WarSupply = ClampToInt32(static_cast<int64_t>(warSupply) * n);
      AddCost(cost, one);
      ++i;
      continue;
    }
    // UIDs between the last unit definition and 5000 have no price rule; they stay in the list and
    // cost nothing.
    if (uid < FirstOptionUID) {
      ++i;
      continue;
    }
    TComplexActor actor;
    StrToComplexActor(value, actor);
    if (actor.Ordered < 1) {
      WriteLog({"TFaction.GetRequestedActorsInfos", "This Complex Game Actor", uid,
                "is referenced but requested number is", 0},
               LogError);
      dropEntry();
      continue;
    }
    TActorPoolRec pool;
    TAssetsRec one;
    const ActorGroup* group = GroupOf(uid);
    if (group && uid <= 5024) {
      int32_t inUse = -1, ordered = -1;
      // The whole group is searched, not just this UID, because an option in force rules out its
      // rivals. If the one in force is another member, this order contradicts it and is dropped;
      // if it is this one, it adds no cost.
      FindActorUnderUse(GroupMembers(*group), "NULL", "NULL", inUse, ordered);
      if (inUse >= 0) {
        // An option already in force was paid when it was played.
        if (inUse != uid) {
          WriteLog({"TFaction.GetRequestedActorsInfos", "Erroneous logic while checking cost of Actor", uid},
                   LogError);
          dropEntry();
          continue;
        }
        ++i;
        continue;
      }
      GetActorPoolRec(uid, "NULL", pool);
      TakeOptionCounters(pool.Cost, one);
      if (uid <= MinorityOptionHigh) {
        // k is the number of units the price is multiplied by. For drafts it is the conscripts
        // raised, entered as a negative cost because they are a gain: 12 raised at a money price
        // of 3 give Conscripts -12 and Money 36. For 5006 and 5007 it stays 1.
        int32_t k = 1;
        if (uid < MinorityOption) {
          k = GetConscriptsRaised(pool.Param1);
          one.Conscripts = -k;
        }
        one.Money = ClampToInt32(static_cast<int64_t>(k) * pool.Cost.Money);
        one.WarSupply = ClampToInt32(static_cast<int64_t>(k) * pool.Cost.WarSupply);
      } else if (uid <= 5014) {
        // Options 5008 to 5014 bring money in, so the gain is entered as a negative cost. The
        // pool's own Money isn't used for them.
        one.Money = -GetFinancialGain(pool.Param1, pool.Param2);
      } else {
        one.Money = pool.Cost.Money;
      }
      AddCost(cost, one);
    } else if (IsChoiceActor(uid)) {
      // The order's first key picks the pool by SubType, and all of that pool's cost counters are
      // added, not just the few that group options pass on.
      GetActorPoolRec(uid, actor.Key1.empty() ? std::string("NULL") : actor.Key1, pool);
      AddCost(cost, pool.Cost);
    } else if (uid == ReplacementActor) {
      // Key2 holds a number as text and reads as 0 if it is empty. The price is for one
      // replacement, so it is scaled by the quantity ordered.
      GetRemplCost(actor.Key1, StrToIntSafe(actor.Key2, true, 0), false, one);
      ScaleCost(one, false, actor.Ordered);
      AddCost(cost, one);
    } else if (uid == AreaOrderActor) {
      // Key1 is the area's UID as text. The quantity goes into the call and isn't multiplied in
      // afterwards, because the area cost doesn't grow in proportion to it.
      GetAreaActorCost(StrToIntSafe(actor.Key1, true, -1), actor.Ordered, one);
      AddCost(cost, one);
    }
    ++i;
  }
}

// ---- Figures of the drafting and financial options ----

int32_t TFaction::GetConscriptsRaised(int32_t param1) {
  const TRegionCmns* commons = Commons(*this);
  const int32_t base = commons ? commons->GetCityLevelsOfFaction(UID, true) : 0;
  if (base == 0) return 0;
  // The share is a percentage made of the option's parameter plus morale, and it can't fall below
  // 0. With 40 city levels, a parameter of 10 and morale 60, it is 70 percent, which raises 28.
  const int64_t share = std::max(static_cast<int64_t>(param1) + GetMorale(), int64_t{0});
  const double raised = static_cast<double>(base) * static_cast<double>(share) / 100.0;
  // A minority policy in force widens every draft.
  for (int32_t minority : {MinorityOptionHigh, MinorityOption}) {
    TComplexActor ordered;
    GetComplexActor(minority, "", ordered, "");
    if (ordered.Ordered < 1) continue;
    TActorPoolRec pool;
    GetActorPoolRec(minority, "NULL", pool);
    // The draft is rounded before the bonus is applied and rounded again after it: 28 raised with
    // a Param1 of 25 become 35.
    return RoundToInt32(static_cast<double>(RoundToInt32(raised)) * (100.0 + pool.Param1) / 100.0);
  }
  return RoundToInt32(raised);
}

int32_t TFaction::GetFinancialGain(int32_t param1, int32_t param2) {
  const TRegionCmns* commons = Commons(*this);
  // The base joins city levels and victory point income in 64 bits. Without commons, the income
  // alone can still give a gain.
  const int64_t base = static_cast<int64_t>(commons ? commons->GetCityLevelsOfFaction(UID, true) : 0) + CalcVPIncome();
  if (base == 0) return 0;
  // A parameter of 0 or less counts as 1, which keeps the division below defined.
  const double divisor = std::max(param1, 1);
  // Victory points are floored at 0 because a negative base with a fractional exponent has no real
  // result. With 32 points, morale 60 and a param1 of 100, this is (16 + 60) / 100 = 0.76.
  const double efficiency =
      (static_cast<double>(RoundToInt32(std::pow(std::max(0, GetVP()), 0.8))) + GetMorale()) / divisor;
  // Param2 is a ceiling in percent. At 50 it holds an efficiency of 0.76 down to 0.5, so a base of
  // 200 yields 100.
  return RoundToInt32(static_cast<double>(base) * std::min(param2 / 100.0, efficiency));
}

// ---- Cost figures of transport assets and area orders ----

void TFaction::GetRailAssetCosts(int32_t& money, int32_t& warSupply) const {
  // The figures are for a single asset; GetRequestedActorsCosts multiplies them by the number
  // ordered.
  AssetModelCosts(*this, GetRailAssetUnitUID(), money, warSupply);
}

void TFaction::GetRiverAssetCosts(int32_t& money, int32_t& warSupply) const {
  AssetModelCosts(*this, GetRiverAssetUnitUID(), money, warSupply);
}

void TFaction::GetAreaActorCost(int32_t areaUID, int32_t amount, TAssetsRec& cost) {
  ClearCost(cost);
  const TRegionCmns* commons = Commons(*this);
  const int64_t levels = commons ? commons->GetCityLevelsOfFactionInArea(UID, areaUID, false) : 0;
  // Multiplying before dividing keeps the precision, and the division then drops the fraction. An
  // amount of 10 over 5 city levels gives 55 for money and 75 for war supply, before the scaling
  // below.
  const int64_t money = static_cast<int64_t>(amount) * levels * 110 / 100;
  const int64_t warSupply = static_cast<int64_t>(amount) * levels * 150 / 100;
  // The power of 0.8 makes large orders cheaper per step: 32 becomes 16, but 64 becomes 28 and not
  // 32. Zero and negative values return 0 before the power is taken.
  const auto scaled = [](int64_t v) { return v <= 0 ? 0 : RoundToInt32(std::pow(static_cast<double>(v), 0.8)); };
  // Inflation affects money only, and it is applied after the scaling, so its percentage isn't
  // dampened by the power.
  cost.Money = AddPercent(scaled(money), GetInflation());
  cost.WarSupply = scaled(warSupply);
}

}  // namespace tolk
