// The start-of-turn population check: surplus capital turned into businessmen, then, once per period, the growth of every land region's people, their moves between social classes and their emigration to friendly neighbours.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/digit_count_up.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/shared_records.h"
#include "core/strings.h"
#include "core/text_builders.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Faction modifier rows of the social moves, each read without scope.
constexpr int32_t ModServilesToPeasants = 93;
constexpr int32_t ModServilesToWorkers = 94;
constexpr int32_t ModPeasantsToWorkers = 95;
constexpr int32_t ModWorkersToPeasants = 96;
constexpr int32_t ModWorkersToMiddle = 97;
constexpr int32_t ModMiddleToUpper = 98;
constexpr int32_t ModAristocratsToUpper = 99;
constexpr int32_t ModUpperToAristocrats = 100;
// Emigration of peasants, workers, middle and upper class: the source
// owner's rows, and 4 further on the receiving owner's.
constexpr int32_t ModEmigrationPeasants = 101;
constexpr int32_t ModImmigrationOffset = 4;
// A link across this crossing carries no emigrants.
constexpr int32_t NoEmigrationCrossing = CrossingTerrain21;

// The places the region's structures offer a class minus the class's people:
// positive is room for more, negative an excess. In one of the owner's
// capitals the upper places weigh the city by the capital coefficient.
struct ClassRooms {
  int64_t Upper = 0, Middle = 0, Workers = 0, Peasants = 0;

  bool AnyExcess() const { return Upper < 0 || Middle < 0 || Workers < 0 || Peasants < 0; }
};

ClassRooms RoomsOf(const TRegionCmn& common, TFaction& owner) {
  ClassRooms rooms;
  const bool capital = owner.IsCapitalRegion(common.UID);
  rooms.Upper = int64_t{common.GetUpperMobilityCap(!capital)} - common.UpperClass;
  rooms.Middle = int64_t{common.GetStrucPopCapC()} - common.MiddleClass;
  rooms.Workers = int64_t{common.GetStrucPopCapB()} - common.Workers;
  rooms.Peasants = int64_t{common.GetStrucPopCapA()} - common.Peasants;
  return rooms;
}

int32_t Modifier(const TFaction& faction, int32_t row) { return faction.FM_GetFacModValue(row, -1); }

// A chance scaled by the region's education, rounded half to even; kept in
// 64 bits, as a large room times a modifier passes the 32-bit range.
int64_t ByEducation(int64_t value, int32_t education) {
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(value) * education / 100.0));
}

// A host log line of many values, joined here as the logger joins values
// without padding (one blank between two), into storage kept from line to
// line: the step writes thousands of such lines, and a value each cost its
// own text. The line is the storage's first Length() characters; a number
// is written straight into it.
class JoinedLine {
 public:
  JoinedLine& operator<<(std::string_view text) {
    char* out = Room(1 + text.size());
    *out++ = ' ';
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    length_ += 1 + text.size();
    return *this;
  }
  // Taken into each caller, as the room it asks for: nearly every line ends in a number written here.
  [[gnu::always_inline]] JoinedLine& operator<<(int32_t value) {
    char* out = Room(1 + MaxDecimalLength);
    *out++ = ' ';
    length_ = static_cast<size_t>(PutDecimal(out, value) - text_.data());
    return *this;
  }
  // Starts the next line with its first value.
  JoinedLine& Start(std::string_view first) {
    length_ = 0;
    char* out = Room(first.size());
    if (!first.empty()) std::memcpy(out, first.data(), first.size());
    length_ = first.size();
    return *this;
  }
  std::string_view Text() const { return std::string_view(text_.data(), length_); }
  // The length of the line so far, to come back to with CutTo.
  size_t Length() const { return length_; }
  // Takes the line back to a length it had, to go on from there with other values.
  JoinedLine& CutTo(size_t length) {
    length_ = length;
    return *this;
  }
  // Counts up by one the whole number of zero or more that ends the line from
  // `first` on, as writing the next number there would write it.
  JoinedLine& CountUpFrom(size_t first) {
    if (!CountUpDigits(text_.data() + first, length_ - first)) {
      char* digits = Room(1) - (length_ - first);
      std::memmove(digits + 1, digits, length_ - first);
      *digits = '1';
      ++length_;
    }
    return *this;
  }

 private:
  // Where the next characters go, with room for `more` of them: the storage
  // grows (keeping the line) when it lacks it, which only a line longer than
  // every line before it asks.
  [[gnu::always_inline]] char* Room(size_t more) {
    if (text_.size() - length_ < more) [[unlikely]]
      Grow(more);
    return text_.data() + length_;
  }
  [[gnu::noinline]] void Grow(size_t more) { text_.resize(std::max(2 * text_.size(), length_ + more)); }
  std::string text_;
  size_t length_ = 0;
};

// One social class of a region, with the texts of its moves.
struct ClassSlot {
  int32_t TRegionCmn::*People;
  void (TRegionCmn::*Set)(int32_t);
  const char* Gained;
  const char* Lost;
};

const ClassSlot AristocratSlot{&TRegionCmn::Aristocrats, &TRegionCmn::SetAristocrats, "Aristocrat gained 1",
                            "Aristocrat lost 1"};
const ClassSlot UpperSlot{&TRegionCmn::UpperClass, &TRegionCmn::SetUpperClass, "Upper-Class gained 1",
                      "Upper-Class lost 1"};
const ClassSlot MiddleSlot{&TRegionCmn::MiddleClass, &TRegionCmn::SetMiddleClass, "Middle-Class gained 1",
                       "Middle-Class lost 1"};
const ClassSlot WorkerSlot{&TRegionCmn::Workers, &TRegionCmn::SetWorkers, "Workers gained 1", "Workers lost 1"};
const ClassSlot PeasantSlot{&TRegionCmn::Peasants, &TRegionCmn::SetPeasants, "Peasants gained 1", "Peasants lost 1"};
const ClassSlot ServileSlot{&TRegionCmn::Serviles, &TRegionCmn::SetServiles, "Serviles gained 1", "Serviles lost 1"};

// The social moves of one region, with the host log of each.
class SocialMobility {
 public:
  SocialMobility(THost& host, TRegionCmn& common, const std::string& name)
      : host_(host), common_(common), name_(name) {}

  // One person from one class to another.
  void Move(const ClassSlot& from, const ClassSlot& to) {
    (common_.*from.Set)(common_.*from.People - 1);
    (common_.*to.Set)(common_.*to.People + 1);
    // The repeated moves log one line per person with only the two counts
    // changed: the words before them are joined once per pair of classes.
    if (&from != lineFrom_ || &to != lineTo_) {
      line_.Start("Social Class change in") << common_.UID << name_ << to.Gained;
      lineFrom_ = &from;
      lineTo_ = &to;
      pairLength_ = line_.Length();
    } else {
      line_.CutTo(pairLength_);
    }
    line_ << common_.*to.People << from.Lost << common_.*from.People;
    host_.HostLogText(line_.Text(), false, LogReporting);
  }

  // One move when the chance reaches a roll of the hundred-sided die.
  void TryMove(int64_t chance, const ClassSlot& from, const ClassSlot& to) {
    if (chance >= Dice(100)) Move(from, to);
  }

  // Moves with a chance that may pass 100: each roll at or below the chance
  // moves one person; the chance then falls by 100, and the moves go on
  // while the last roll would still have been met a hundred further down and
  // the class moved from has people left.
  void RepeatedMoves(int64_t chance, const ClassSlot& from, const ClassSlot& to) {
    int32_t roll = 0;
    do {
      roll = Dice(100);
      if (chance >= roll) Move(from, to);
      chance -= 100;
    } while (roll <= chance - 100 && common_.*from.People > 0);
  }

 private:
  THost& host_;
  TRegionCmn& common_;
  const std::string& name_;
  JoinedLine line_;
  // The pair of classes whose words the line holds up to pairLength_.
  const ClassSlot* lineFrom_ = nullptr;
  const ClassSlot* lineTo_ = nullptr;
  size_t pairLength_ = 0;
};

bool IsWater(int32_t uid) { return RegionDefs && RegionDefs->IsWaterRegion(uid); }

// Whether each region is water, asked of its terrain once for the step: the three walks over the regions and the
// emigration's look at each neighbour ask it again and again, and a region's terrain stays as loaded all turn.
class RegionWater {
 public:
  explicit RegionWater(int32_t regionCount) : known_(static_cast<size_t>(std::max(regionCount, 0)), Unknown) {}
  bool operator()(int32_t uid) {
    if (uid < 0 || static_cast<size_t>(uid) >= known_.size()) return IsWater(uid);
    signed char& known = known_[static_cast<size_t>(uid)];
    if (known == Unknown) known = IsWater(uid) ? 1 : 0;
    return known == 1;
  }

 private:
  static constexpr signed char Unknown = -1;
  std::vector<signed char> known_;
};

// The emigrating classes in the order they leave, with the log text of the new count.
struct MigrantClass {
  int64_t ClassRooms::*Room;
  const ClassSlot* Slot;
  int32_t SourceRow;
  const char* NewCountText;
};

const MigrantClass MigrantClasses[] = {
    {&ClassRooms::Upper, &UpperSlot, ModEmigrationPeasants + 3, "New Upper-Class count:"},
    {&ClassRooms::Middle, &MiddleSlot, ModEmigrationPeasants + 2, "New Middle-Class count:"},
    {&ClassRooms::Workers, &WorkerSlot, ModEmigrationPeasants + 1, "New Worker-Class count:"},
    {&ClassRooms::Peasants, &PeasantSlot, ModEmigrationPeasants, "New Peasant-Class count:"},
};

// Where the step is, for the line an exception writes: the stage and, in the
// stages that walk the regions, the region at hand. The text is made only
// when the line is written, not at every region.
class StepProgress {
 public:
  StepProgress& operator=(const char* stage) {
    stage_ = stage;
    name_ = nullptr;
    return *this;
  }
  void AtRegion(const char* stage, int32_t uid, const std::string& name) {
    stage_ = stage;
    uid_ = uid;
    name_ = &name;
  }
  std::string Text() const {
    std::string text = stage_;
    if (name_) text += " " + std::to_string(uid_) + " " + *name_;
    return text;
  }

 private:
  const char* stage_ = "";
  int32_t uid_ = 0;
  const std::string* name_ = nullptr;
};

}  // namespace

bool THost::CheckPopulationDynamic() {
  StepProgress progress;
  progress = "Init";
  try {
    if (rulSocialMode <= 1 || stcPopDynamicFreq == 0 || Sim->IsTutorial) return true;
    TFactions& factions = *Sim->Factions;
    TRegionCmns& commons = *Sim->RegionCmns;
    const int32_t turn = Sim->CurrentTurn;

    progress = "Businessmen emergence";
    const int32_t businessmen = factions.GetBusinessMerchandise();
    if (businessmen >= 0 && rulEconomyMode >= 2) {
      const TMerchandise* merchandise = GameMerchandise(businessmen);
      const std::string merchandiseName = merchandise ? merchandise->Name : std::string();
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 3) continue;
        const int32_t invested = faction->GetCapitalInvestment();
        // The turn times the UID is taken in 64 bits: a long game of many
        // factions would overflow it in 32.
        const int64_t spread = (int64_t{turn} * faction->UID) % 10;
        const int32_t emerged = RoundHalfEven(std::sqrt(static_cast<double>(invested)) + static_cast<double>(spread));
        if (invested > 0) {
          faction->SetCapitalAsset(faction->GetCapitalAsset() - invested);
          faction->ChangeResource(businessmen, emerged);
        }
        const std::string title = "strBusinessmanEmerge" + std::to_string(Dice(3));
        if (faction->Events)
          faction->Events->AddTextEvent(title, -1, 6, std::to_string(emerged), merchandiseName,
                                        std::to_string(invested), "");
      }
    }

    if (TurnOfYear(turn) % stcPopDynamicFreq != 0) return true;
    HostLog({"Starting CheckPopulationDynamic"}, false, LogReporting);
    const int32_t regionCount = commons.Count();
    RegionWater isWater(regionCount);

    progress = "Population Variation";
    for (int32_t uid = 0; uid < regionCount; ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common || isWater(uid)) continue;
      TFaction* controller = commons.GetMaxControlFaction(uid, nullptr);
      if (!controller || !controller->Regions) continue;
      const TRegion* record = controller->Regions->Fetch(uid, true);
      if (!record) continue;
      const double rate = record->GetPopGrowthRate();
      const int32_t total = common->GetPopTotal();
      const int32_t change = RandomRound(static_cast<double>(total) * rate / 100.0);
      if (change == 0) continue;
      HostLog({"Population Variation in region", uid, common->Name, ":", change, "Prev Total:", total,
               "Growth Rate:", TwoDecimals(rate), "%"},
              false, LogReporting);
      common->ChgPopByClass(change, true, true, true, true, true, true);
    }

    progress = "Social Mobility";
    for (int32_t uid = 0; uid < regionCount; ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common || isWater(uid)) continue;
      TFaction* owner = commons.GetOwner(uid);
      if (!owner) continue;
      const std::string& name = common->Name;
      progress.AtRegion("Social Mobility Region", uid, name);
      ClassRooms rooms = RoomsOf(*common, *owner);
      const int32_t edu = common->Education;
      SocialMobility moves(*this, *common, name);
      TRegionCmn& c = *common;
      if (c.UpperClass > 0 && c.UpperClass > c.Aristocrats)
        moves.TryMove(ByEducation(Modifier(*owner, ModUpperToAristocrats), edu), UpperSlot, AristocratSlot);
      if (c.Aristocrats > 0 && rooms.Upper > 0) {
        moves.TryMove(Modifier(*owner, ModAristocratsToUpper), AristocratSlot, UpperSlot);
        rooms.Upper -= 1;
      }
      if (c.MiddleClass > 0 && rooms.Upper > 0 && c.MiddleClass > c.UpperClass && rooms.Middle <= 0)
        moves.TryMove(ByEducation(Modifier(*owner, ModMiddleToUpper), edu), MiddleSlot, UpperSlot);
      if (c.Workers > 0 && rooms.Middle > 0 && c.Workers > c.MiddleClass && rooms.Workers <= 0)
        moves.TryMove(ByEducation(Modifier(*owner, ModWorkersToMiddle), edu), WorkerSlot, MiddleSlot);
      if (c.Workers > 0 && rooms.Peasants > 0 && rooms.Workers < 0)
        moves.RepeatedMoves(int64_t{Modifier(*owner, ModWorkersToPeasants)} * rooms.Peasants, WorkerSlot, PeasantSlot);
      if (c.Peasants > 0 && rooms.Workers > 0 && rooms.Peasants < 0)
        moves.RepeatedMoves(ByEducation(int64_t{Modifier(*owner, ModPeasantsToWorkers)} * rooms.Workers, edu),
                            PeasantSlot, WorkerSlot);
      if (c.Serviles > 0 && rooms.Workers > 0)
        moves.RepeatedMoves(ByEducation(int64_t{Modifier(*owner, ModServilesToWorkers)} * rooms.Workers, edu),
                            ServileSlot, WorkerSlot);
      if (c.Serviles > 0 && rooms.Peasants > 0)
        moves.RepeatedMoves(int64_t{Modifier(*owner, ModServilesToPeasants)} * rooms.Peasants, ServileSlot, PeasantSlot);
    }

    progress = "Population Emigration";
    JoinedLine migration;
    for (int32_t uid = 0; uid < regionCount; ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common || isWater(uid)) continue;
      TFaction* owner = commons.GetOwner(uid);
      if (!owner) continue;
      const std::string& name = common->Name;
      progress.AtRegion("Emigration Checks, Region", uid, name);
      ClassRooms rooms = RoomsOf(*common, *owner);
      if (!rooms.AnyExcess()) continue;
      const TRegionDef* def = RegionDefs ? RegionDefs->Get(uid) : nullptr;
      if (!def) continue;
      TRandomBag links;
      for (int32_t i = 0; i < def->Links.Count(); ++i) links.Add(i);
      while (links.Count() > 0) {
        const TRegionLink* link = def->Links.Get(links.Pick(true));
        if (!link || link->JumpLink == NoEmigrationCrossing) continue;
        const int32_t target = link->RegionUID;
        TRegionCmn* neighbour = commons.Get(target);
        if (!neighbour || isWater(target)) continue;
        TFaction* receiver = commons.GetOwner(target);
        if (!receiver || owner->IsEnemyOf(receiver)) continue;
        ClassRooms neighbourRooms = RoomsOf(*neighbour, *receiver);
        const std::string& targetName = neighbour->Name;
        // A migration's lines differ only in their last count: the words
        // before it are joined at the first person of a class who moves, those
        // naming the two regions once for every class that moves between them.
        size_t regionsLength = 0;
        for (const MigrantClass& migrant : MigrantClasses) {
          size_t classLength = 0;
          int64_t& room = rooms.*migrant.Room;
          int64_t& neighbourRoom = neighbourRooms.*migrant.Room;
          const ClassSlot& slot = *migrant.Slot;
          if (room >= 0 || neighbourRoom <= 0 || common->*slot.People <= 0) continue;
          int64_t chance = (int64_t{Modifier(*owner, migrant.SourceRow)} +
                            Modifier(*receiver, migrant.SourceRow + ModImmigrationOffset)) *
                           neighbourRoom;
          int32_t roll = 0;
          do {
            roll = Dice(100);
            if (chance >= roll) {
              (common->*slot.Set)(common->*slot.People - 1);
              (neighbour->*slot.Set)(neighbour->*slot.People + 1);
              if (classLength > 0) {
                // The class's count after the line before's move is zero or
                // more, so this move added one to it: that count is counted up
                // in its digits.
                migration.CountUpFrom(classLength + 1);
              } else {
                if (regionsLength > 0) {
                  migration.CutTo(regionsLength);
                } else {
                  migration.Start("Population migration from") << uid << name << "to" << target << targetName;
                  regionsLength = migration.Length();
                }
                migration << migrant.NewCountText;
                classLength = migration.Length();
                migration << neighbour->*slot.People;
              }
              HostLogText(migration.Text(), false, LogReporting);
            }
            chance -= 100;
            room += 1;
            neighbourRoom -= 1;
          } while (roll <= chance - 100 && room < 0 && neighbourRoom >= 0 && common->*slot.People > 0);
        }
      }
    }

    PumpMessages();
    HostLog({"Ending CheckPopulationDynamic"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPopulationDynamic", "Exception caught:", e.what(), progress.Text()}, LogError);
    return false;
  }
}

}  // namespace tolk
