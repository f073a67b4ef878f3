// The end-of-turn research step: which factions pursue which research, the turn's progress gain, boosts, spread and mastery.
#include "hosting/research_step.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "diplomacy/game_events.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

// Runs the research part of a turn and then grants what the console queued. THost::CheckResearch
// builds one ResearchStep, whose Run takes the definitions in order and, for each, the factions.
// For each pair it checks the requirements, finds or adds the faction's item, sums the gain,
// settles the boost, rolls for spread and finally handles mastery. Order matters: what a faction
// masters early in the pass already counts for later definitions and for factions further down the
// list. Counts of structures and forces are gathered per faction on first need and shared by the
// definitions.
TIntList ConsoleResearchQueue;

namespace {

// StartTimer and StopTimer must be given the same slot, so both take it from here.
constexpr int ResearchStepTimerSlot = 8;
// Factions of this kind are passed over by the whole step, whatever the definitions allow.
constexpr int32_t ResearchTribalKind = 3;
// The progress an item is set to when its date hands it over or when it spreads.
constexpr int32_t ResearchFullProgress = 100;
constexpr int32_t ResearchMessageCategory = 5;
// Messages are pumped at definitions 0, 10, 20 and so on, so that a long list does not hold them
// up until the end.
constexpr int32_t ResearchPumpEvery = 10;

// Set to zero at the start of a step and raised by each CountResearchFigures call;
// LastResearchStepFigureWalks reads it afterwards.
int32_t ResearchFigureWalks = 0;

// ---- The faction history's hit totals ----

// The hits the faction's history counts under a name (an attribute) or for a model family; 0 without a history.
int32_t ResearchHistoryNameTotal(const TFaction& faction, const std::string& name) {
  return faction.History ? faction.History->GetNameTotal(name) : 0;
}
int32_t ResearchHistoryFamilyTotal(const TFaction& faction, int32_t family) {
  return faction.History ? faction.History->GetFamilyTotal(family) : 0;
}

// A term in hundredths of a point, computed in 64 bits (a product of two
// 32-bit figures), rounded at random to whole points.
int32_t ResearchRoundTerm(int64_t hundredths) { return RandomRound(static_cast<double>(hundredths) / 100.0); }
// For an average multiplied by a modifier in hundredths, which carries two more decimals than a
// plain term. An average of 40 with a modifier of 250 gives 10000, which is 1 point; 15000 would
// become 1 or 2 at random.
int32_t ResearchRoundShare(int64_t tenThousandths) { return RandomRound(static_cast<double>(tenThousandths) / 10000.0); }

// The gain of a turn, summed in 64 bits and kept within 32 bits.
int32_t ResearchClampGain(int64_t gain) { return static_cast<int32_t>(std::clamp<int64_t>(gain, INT32_MIN, INT32_MAX)); }

// An empty list gives false, so "must not" lists can be tested directly, while "must be" lists
// need a check for emptiness first.
bool ResearchListHas(const TIntList& list, int32_t value) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Get(i) == value) return true;
  return false;
}

bool ResearchTagListHas(const std::vector<std::string>& list, const std::string& tag) {
  return std::any_of(list.begin(), list.end(), [&tag](const std::string& entry) { return SameText(entry, tag); });
}

// What the structure and force modifiers of every definition ask about, so
// that each faction's structures and forces are walked once per step.
struct ResearchFigureKeys {
  // The attribute and the least level form one key, so the same attribute asked with levels 2 and
  // 4 gets two separate sums, while definitions that ask for the same pair share one.
  std::set<std::pair<std::string, int32_t>> StrucLevels;  // attribute, least level
  std::set<std::string> MaxStrucs;                         // attribute
  std::set<int32_t> Families;
  std::set<std::string> ElementAttributes;
};

// One faction's counts for those keys.
struct ResearchFactionFigures {
  std::map<std::pair<std::string, int32_t>, int64_t> LevelSums;  // the levels of the structures that count, summed
  std::map<std::string, int32_t> TopLevels;
  std::map<int32_t, int32_t> FamilyCounts;
  std::map<std::string, int32_t> AttributeCounts;
};

// Goes through all definitions, also those outside their dates, so the keys hold for any item that
// asks later in the step. Every list that ModifiersGain looks up in the figures must be collected
// here; a key left out would count as 0 there.
ResearchFigureKeys CollectResearchFigureKeys(const TResearchDefs& defs) {
  ResearchFigureKeys keys;
  for (const auto& record : defs) {
    const auto& def = static_cast<const TResearchDef&>(*record);
    for (int32_t k = 0; k < def.ModByStrucLevel.Count(); ++k)
      keys.StrucLevels.emplace(def.ModByStrucLevel.Strings()[static_cast<size_t>(k)], def.ModByStrucLevel.C().Get(k));
    for (const std::string& attribute : def.ModByMaxStruc.Values()) keys.MaxStrucs.insert(attribute);
    for (int32_t k = 0; k < def.ModBySUFamilyNb.Count(); ++k) keys.Families.insert(def.ModBySUFamilyNb.Keys().Get(k));
    for (const std::string& attribute : def.ModBySUAttrNb.Values()) keys.ElementAttributes.insert(attribute);
  }
  return keys;
}

// Seeds the maps with a zero for each key and then walks regions and groups, adding only to
// entries that exist. The seeding decides what is counted: a key without an entry is never added
// during the walk.
ResearchFactionFigures CountResearchFigures(const TFaction& faction, const ResearchFigureKeys& keys) {
  ++ResearchFigureWalks;
  ResearchFactionFigures figures;
  for (const auto& key : keys.StrucLevels) figures.LevelSums[key] = 0;
  for (const std::string& attribute : keys.MaxStrucs) figures.TopLevels[attribute] = 0;
  // Without structure keys the walk over the regions is left out altogether; the forces below have
  // the same shortcut.
  if (!keys.StrucLevels.empty() || !keys.MaxStrucs.empty()) {
    for (int32_t r = 0; faction.Regions && r < faction.Regions->Count(); ++r) {
      const TRegion* region = faction.Regions->Get(r);
      if (!region) continue;
      for (int32_t s = 0; s < region->Structures.Count(); ++s) {
        const TStructure* structure = region->Structures.Get(s);
        if (!structure) continue;
        const int32_t level = structure->Level;
        // Levels are summed, not structures: with a least level of 2, structures of levels 1, 2
        // and 3 that have the attribute add up to 5. One structure may feed several keys.
        for (auto& [key, sum] : figures.LevelSums)
          if (level >= key.second && structure->HasAttribute(key.first)) sum += level;
        // Keeps the highest level found among structures with the attribute; it stays 0 when there
        // is none.
        for (auto& [attribute, top] : figures.TopLevels)
          if (structure->HasAttribute(attribute)) top = std::max(top, level);
      }
    }
  }
  for (int32_t family : keys.Families) figures.FamilyCounts[family] = 0;
  for (const std::string& attribute : keys.ElementAttributes) figures.AttributeCounts[attribute] = 0;
  if (!keys.Families.empty() || !keys.ElementAttributes.empty()) {
    for (const TGroup* group : faction.Groups()) {
      for (int32_t u = 0; u < group->Count(); ++u) {
        const TUnit* unit = group->GetUnit(u);
        for (int32_t e = 0; unit && e < unit->Count(); ++e) {
          const TSubUnit* element = unit->GetSubUnit(e);
          if (!element) continue;
          const TModel* model = element->GetModel();
          // Only the family count needs a model. An element without one can still count for its
          // attributes below.
          if (model) {
            // Uses find rather than the index operator, which would add an entry for every family
            // met, asked for or not.
            const auto found = figures.FamilyCounts.find(model->Family);
            if (found != figures.FamilyCounts.end()) ++found->second;
          }
          for (auto& [attribute, count] : figures.AttributeCounts)
            if (element->HasAttribute(attribute)) ++count;
        }
      }
    }
  }
  return figures;
}

// The state of one run of the step.
class ResearchStep {
 public:
  // Keeps references, so the simulation, the host and the definitions must outlive the step. The
  // turn and the keys are taken once here and stay the same for the whole run.
  ResearchStep(TGameSim& sim, THost& host, const TResearchDefs& defs)
      : sim_(sim), host_(host), defs_(defs), turn_(sim.CurrentTurn), keys_(CollectResearchFigureKeys(defs)) {}

  // The two texts belong to the caller and are updated as the work moves on, so that its exception
  // handler can log how far the step had come.
  void Run(std::string& step, std::string& subStep) {
    // CheckResearch has made sure that the factions exist before it starts the run.
    TFactions& factions = *sim_.Factions;
    for (int32_t d = 0; d < defs_.Count(); ++d) {
      step = "Browsing Research Definitions " + IntToText(d);
      if (d % ResearchPumpEvery == 0) host_.PumpMessages();
      const TResearchDef* def = defs_.Get(d);
      if (!def) continue;
      subStep = "MinDate";
      // Both ends of the date window count: a definition is open on the turn of its MinDate and
      // still open on the turn of its MaxDate.
      if (turn_ < DateToTurn(def->MinDate)) {
        TResearch::Trace({"CheckResearch:", def->UID, def->Name, "Date < MinDate"});
        continue;
      }
      subStep = "MaxDate";
      if (turn_ > DateToTurn(def->MaxDate)) {
        TResearch::Trace({"CheckResearch:", def->UID, def->Name, "Date > MaxDate"});
        continue;
      }
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        // Factions without a research list stop here, which is why the methods below use
        // faction.Research without checking it.
        if (!faction || !faction->Research || faction->GetFactionKind() == ResearchTribalKind) continue;
        ProcessFaction(*faction, *def, subStep);
      }
    }
  }

 private:
  // Puts the faction and the definition in front of the given values. It leaves early when the
  // tech log is off, but the values have been worked out by then, so they should stay cheap and
  // free of side effects.
  void Trace(const TFaction& faction, const TResearchDef& def, std::initializer_list<LogValue> values) {
    if (!Verbosity_Tech) return;
    std::vector<LogValue> line{"CheckResearch:", faction.GetFactionTag(), def.UID, def.Name};
    line.insert(line.end(), values.begin(), values.end());
    WriteLog(line, LogReporting, ChannelHost);
  }

  // Tests kind, tag and research in turn and stops at the first failure, tracing which one it was.
  // It changes nothing but the subStep text, so a refused faction keeps its item and progress as
  // they are.
  bool MeetsRequirements(const TFaction& faction, const TResearchDef& def, std::string& subStep) {
    subStep = "Faction dependent Prerequisites";
    const int32_t kind = faction.GetFactionKind();
    const std::string tag = faction.GetFactionTag();
    // An empty "must be" list means no restriction, hence the count check; without it a definition
    // with no list would be closed to every faction. The tag list below works the same way.
    if (def.FactionKindMustBe.Count() > 0 && !ResearchListHas(def.FactionKindMustBe, kind)) {
      Trace(faction, def, {"FactionKindMustBe = False"});
      return false;
    }
    if (ResearchListHas(def.FactionKindMustNotBe, kind)) {
      Trace(faction, def, {"FactionKindMustNotBe = False"});
      return false;
    }
    if (!def.FactionTagMustBe.empty() && !ResearchTagListHas(def.FactionTagMustBe, tag)) {
      Trace(faction, def, {"FactionTagMustBe = False"});
      return false;
    }
    if (ResearchTagListHas(def.FactionTagMustNotBe, tag)) {
      Trace(faction, def, {"FactionTagMustNotBe = False"});
      return false;
    }
    const TResearchList& research = *faction.Research;
    subStep = "RIMustMaster";
    // Every listed research must be mastered; merely knowing one is not enough.
    for (int32_t i = 0; i < def.RIMustMaster.Count(); ++i)
      if (!research.IsMastered(def.RIMustMaster.Get(i))) {
        Trace(faction, def, {"RIMustMaster", def.RIMustMaster.Get(i), "= False"});
        return false;
      }
    subStep = "RIMustNotMaster";
    for (int32_t i = 0; i < def.RIMustNotMaster.Count(); ++i)
      if (research.IsMastered(def.RIMustNotMaster.Get(i))) {
        Trace(faction, def, {"RIMustNotMaster", def.RIMustNotMaster.Get(i), "= False"});
        return false;
      }
    subStep = "RIMustNotKnow";
    // Stricter than the test above: an item that is only known, with progress still short of
    // mastery, already blocks the definition.
    for (int32_t i = 0; i < def.RIMustNotKnow.Count(); ++i)
      if (research.IsKnown(def.RIMustNotKnow.Get(i))) {
        Trace(faction, def, {"RIMustNotKnow", def.RIMustNotKnow.Get(i), "= False"});
        return false;
      }
    return true;
  }

  // Carries one definition through the turn for one faction. The order is fixed by what each stage
  // reads: the gain and boost change the progress, the date may fill it, the spread roll judges
  // the result, and only then is mastery tested.
  void ProcessFaction(TFaction& faction, const TResearchDef& def, std::string& subStep) {
    if (!MeetsRequirements(faction, def, subStep)) return;
    TResearchList& research = *faction.Research;
    subStep = "Requirements met";
    TResearchItem* item = research.GetByDefUID(def.UID);
    if (item) {
      subStep = "RI is known";
      // Stops here so that the mastery event and the effects at the end are not repeated in later
      // turns.
      if (item->IsMastered()) {
        Trace(faction, def, {"Requirements met, RI already mastered"});
        return;
      }
      Trace(faction, def, {"Requirements met, RI already known", "DiscoveryPerc:", item->Progress});
      // A non-progressive item is either mastered or removed in the turn it appears, so one that
      // is known but unmastered is reported. Processing still goes on, and the item faces the
      // spread roll again.
      if (!def.Progressive)
        WriteLog({"CheckResearch",
                  "Erroneous logic, a Research Item was found but it is not Progressive and not mastered", item->UID,
                  def.Name},
                 FullDebug ? LogError : LogReporting);
      // An item that already came in during this turn gets no further progress until the next one.
      // Items added just below do not pass this test and take their first gain at once.
      if (item->TurnKnown == turn_) {
        Trace(faction, def, {"RI known in cuTurn"});
        return;
      }
    } else {
      subStep = "RI is not known: Add item";
      Trace(faction, def, {"Requirements met, RI not known, will be added"});
      item = research.AddNew();
      // The name has to be set before PostKnownMessage, which puts it into the event.
      item->UID = def.UID;
      item->Name = def.Name;
      item->Kind = def.Kind;
      // Only progressive items are announced as known. Any other item may be removed again by the
      // spread roll further down.
      if (def.Progressive) PostKnownMessage(faction, *item);
      item->SetProgress(def.BasePerc);
      // Also keeps a new item from being boosted this turn, since the boost asks for an earlier
      // turn.
      item->TurnKnown = turn_;
      Trace(faction, def, {"Give BasePerc:", def.BasePerc});
    }

    subStep = "Base progression";
    int64_t gain = ResearchRoundTerm(def.BaseProg);
    Trace(faction, def, {"Give BaseProgression (%/100)", gain});
    if (item->IsMastered()) return;
    gain += ModifiersGain(faction, def, subStep);
    subStep = "MinProg";
    // The floor applies to the base and the modifiers together, so negative modifiers cannot push
    // the gain below it: a sum of -2 with a least gain of 1 becomes 1.
    const int32_t least = ResearchRoundTerm(def.MinProg);
    if (gain < least) {
      Trace(faction, def, {"Give at least MinProg", "DiscProgress:", gain, "MinProg:", least});
      gain = least;
    }
    item->AddProgressCapped(ResearchClampGain(item->Progress + gain));
    Trace(faction, def, {"Discovery Percentage is now:", item->Progress});

    subStep = "ActiveBoost";
    // The request is looked up only for items known from an earlier turn.
    if (item->TurnKnown < turn_) ApplyBoost(faction, def, *item);

    subStep = "AutoGiveDate";
    // From this turn on the item is completed whatever its progress. That applies only to factions
    // that meet the requirements, within the definition's date window. It comes before the spread
    // roll, which therefore sees full progress.
    if (DateToTurn(def.AutoGiveDate) <= turn_) {
      Trace(faction, def, {"Date = AutoGiveDate"});
      item->SetProgress(ResearchFullProgress);
    }

    if (!def.Progressive) {
      subStep = "Spread";
      // For a non-progressive research the progress is the chance to get it: with 30, a roll of 30
      // succeeds and 31 fails. There is no middle state, so success fills the progress and failure
      // takes the item away.
      const int32_t roll = Dice(100);
      if (item->Progress < roll) {
        // Traced before the removal, because the line still reads the item's progress; after
        // Remove the item must not be used.
        Trace(faction, def, {"Tech failed to spread:", item->Progress, roll});
        research.Remove(item);
        return;
      }
      Trace(faction, def, {"Tech succeeded to spread:", item->Progress, roll});
      item->SetProgress(ResearchFullProgress);
    }

    // Reached by gain, boost, date or spread alike, so the mastery turn, the event and the effects
    // are handled in this one place.
    if (item->IsMastered()) {
      subStep = "RI Mastered";
      Trace(faction, def, {"Tech mastered!"});
      item->TurnMastered = turn_;
      // A finished item has nothing left to boost, so the flag does not linger on it.
      item->Boost = false;
      // Kind 0 is reported as an invention, any other kind as a technology.
      if (faction.Events)
        faction.Events->AddTextEvent(def.Kind != 0 ? "strTechTechnologyMastered" : "strTechInventionMastered", -1,
                                     ResearchMessageCategory, item->Name, "", "", "");
      subStep = "Apply Effects";
      item->ApplyEffects(true);
    }
  }

  void PostKnownMessage(TFaction& faction, const TResearchItem& item) {
    if (faction.Events) faction.Events->MakeTechKnownEvent(item.Name);
  }

  // Takes the request from the host's own copy of the faction and writes it over the flag on the
  // simulation's item. A missing copy, research list or item there therefore means no boost. The
  // flag stays set only when the faction can pay.
  void ApplyBoost(TFaction& faction, const TResearchDef& def, TResearchItem& item) {
    const TFaction* copy = host_.HostFactions ? host_.HostFactions->GetFactionByUID(faction.UID, false) : nullptr;
    const TResearchItem* asked = copy && copy->Research ? copy->Research->GetByDefUID(def.UID) : nullptr;
    item.Boost = asked && asked->Boost;
    if (!item.Boost) return;
    // Asked before any progress is given, so a faction that cannot pay gets no bonus and is
    // charged nothing.
    if (!faction.CanChangeAssets(def.BoostCost, 0)) {
      Trace(faction, def, {"ActiveBoost requested but faction cannot pay!"});
      item.Boost = false;
      return;
    }
    const int32_t bonus = ResearchRoundTerm(def.BoostBonus);
    item.AddProgress(bonus);
    faction.PayAssets(def.BoostCost, 0, false);
    Trace(faction, def, {"ActiveBoost", bonus});
  }

  // The other factions that master the research, by how they stand to the faction.
  int64_t MastersGain(const TFaction& faction, const TResearchDef& def) {
    // Spares the walk over all factions for definitions that have none of these modifiers; it
    // would otherwise run for every faction and definition that gets this far.
    const bool any = def.ModByFriendlyFaction.Value != 0 || def.ModByFriendlyMonopol.Value != 0 ||
                     def.ModByNeutralFaction.Value != 0 || def.ModByNeutralMonopol.Value != 0 ||
                     def.ModByHostileFactionOnly.Value != 0 || def.ModByHostileMonopol.Value != 0;
    if (!any) return 0;
    int64_t allied = 0, neutral = 0, enemies = 0;
    const TFactions& factions = *sim_.Factions;
    for (int32_t i = 0; i < factions.Count(); ++i) {
      const TFaction* other = factions.GetFaction(i);
      // The faction itself does not count. Masteries gained earlier in this same pass do, because
      // the list is read live.
      if (!other || other == &faction || !other->Research || !other->Research->IsMastered(def.UID)) continue;
      if (other->IsAlliedWith(&faction)) ++allied;
      if (other->IsNeutralTo(&faction)) ++neutral;
      if (other->IsEnemyOf(&faction)) ++enemies;
    }
    int64_t term = 0;
    // A sole master gets its own modifier by standing, in place of the per-faction one and without
    // a limit.
    if (allied == 1 && neutral == 0 && enemies == 0) {
      term = ResearchRoundTerm(def.ModByFriendlyMonopol.Value);
      Trace(faction, def, {"ModByFriendlyMonopol: Tech", "Progress:", term});
    } else if (allied == 0 && neutral == 1 && enemies == 0) {
      term = ResearchRoundTerm(def.ModByNeutralMonopol.Value);
      Trace(faction, def, {"ModByNeutralMonopol: Tech", "Progress:", term});
    } else if (allied == 0 && neutral == 0 && enemies == 1) {
      term = ResearchRoundTerm(def.ModByHostileMonopol.Value);
      Trace(faction, def, {"ModByHostileMonopol: Tech", "Progress:", term});
    } else if (allied == 0 && neutral == 0 && enemies >= 2) {
      // Needs at least two masters, all of them enemies. With a value of 80, three enemies and a
      // limit of 200, the product 240 is cut to 200, which is 2 points.
      term = ResearchRoundTerm(std::min<int64_t>(def.ModByHostileFactionOnly.Value * enemies, def.ModByHostileFactionOnly.Limit));
      Trace(faction, def, {"ModByHostileFactionOnly: Tech", "Progress:", term});
    } else {
      // The remaining mixes land here, and enemies among them add nothing: one ally and two
      // enemies give just the ally's share. The two shares are limited and rounded separately. The
      // limit only cuts from above.
      term = ResearchRoundTerm(std::min<int64_t>(def.ModByFriendlyFaction.Value * allied, def.ModByFriendlyFaction.Limit));
      term += ResearchRoundTerm(std::min<int64_t>(def.ModByNeutralFaction.Value * neutral, def.ModByNeutralFaction.Limit));
      Trace(faction, def, {"ModByFriendlyFaction + ModByNeutralFaction: Tech", "Progress:", term});
    }
    return term;
  }

  // Counts a faction on its first request and keeps the result for the run, so changes to
  // structures or forces later in the step do not show. References handed out stay valid, as
  // std::map does not move its entries when others are added.
  const ResearchFactionFigures& Figures(const TFaction& faction) {
    auto found = figures_.find(faction.UID);
    if (found == figures_.end()) found = figures_.emplace(faction.UID, CountResearchFigures(faction, keys_)).first;
    return found->second;
  }

  // Steps 2 to 12 of the gain: everything but the base and the least gain.
  int64_t ModifiersGain(TFaction& faction, const TResearchDef& def, std::string& subStep) {
    subStep = "ModByFaction/ModByMonopol";
    int64_t gain = MastersGain(faction, def);

    subStep = "ModByFacAttribute";
    for (int32_t order = 0; order < TResearchFacAttMod::AttributeCount; ++order) {
      // Without attributes the value becomes -1, which the range check on the next line skips
      // along with any value that has no modifier.
      const int32_t value = faction.Attributes ? faction.Attributes->GetAttribute(TResearchFacAttMod::CodeOf(order)) : -1;
      if (value < 0 || value >= TResearchFacAttMod::ValueCount(order)) continue;
      // Each term is rounded by itself before it is added: a modifier of 150 gives 1 or 2 points.
      const int32_t term = ResearchRoundTerm(def.ModByFacAttribute.GetMod(order, value));
      if (term != 0)
        Trace(faction, def,
              {std::string("ModByFacAttribute: ") + TResearchFacAttMod::TraceName(order), "Progress:", term});
      gain += term;
    }

    subStep = "ModByEducation";
    {
      const int32_t term = ResearchRoundShare(static_cast<int64_t>(faction.GetAvgEducation(true)) * def.ModByEducation);
      if (term != 0) Trace(faction, def, {"ModByEducation", "Progress:", term});
      gain += term;
    }
    subStep = "ModBySocialClass";
    for (int32_t k = 0; k < def.ModBySocialClass.Count(); ++k) {
      const int32_t socialClass = def.ModBySocialClass.Keys().Get(k);
      // Widened before the multiplication, since the product of two 32-bit figures could overflow;
      // the ethnic and religion terms do the same.
      const int32_t term = ResearchRoundShare(static_cast<int64_t>(faction.GetAvgSocialPerc(socialClass, true)) *
                                          def.ModBySocialClass.Values().Get(k));
      if (term != 0) Trace(faction, def, {"ModBySocialClass", "Social class:", socialClass, "Progress:", term});
      gain += term;
    }
    subStep = "ModByEthnic";
    for (int32_t k = 0; k < def.ModByEthnic.Count(); ++k) {
      const int32_t ethnic = def.ModByEthnic.Keys().Get(k);
      const int32_t term = ResearchRoundShare(static_cast<int64_t>(faction.GetAvgEthnicPerc(ethnic, true)) *
                                          def.ModByEthnic.Values().Get(k));
      if (term != 0) Trace(faction, def, {"ModByEthnic", "EthnicUID:", ethnic, "Progress:", term});
      gain += term;
    }
    subStep = "ModByReligion";
    for (int32_t k = 0; k < def.ModByReligion.Count(); ++k) {
      const int32_t religion = def.ModByReligion.Keys().Get(k);
      const int32_t term = ResearchRoundShare(static_cast<int64_t>(faction.GetAvgReligionPerc(religion, true)) *
                                          def.ModByReligion.Values().Get(k));
      if (term != 0) Trace(faction, def, {"ModByReligion", "ReligionUID:", religion, "Progress:", term});
      gain += term;
    }

    // Figures is called only when the definition has such a modifier, so a faction nobody asks
    // about is not walked.
    if (def.ModByStrucLevel.Count() > 0 || def.ModByMaxStruc.Count() > 0) {
      subStep = "ModByStrucLevel";
      const ResearchFactionFigures& figures = Figures(faction);
      for (int32_t k = 0; k < def.ModByStrucLevel.Count(); ++k) {
        // The lists run in parallel: at one index stand the attribute, the factor (A), the upper
        // limit (B) and the least level (C).
        const std::string& attribute = def.ModByStrucLevel.Strings()[static_cast<size_t>(k)];
        const int32_t least = def.ModByStrucLevel.C().Get(k);
        // The pair must be built exactly as in CollectResearchFigureKeys, or the lookup finds
        // nothing and the term counts 0 levels.
        const auto found = figures.LevelSums.find({attribute, least});
        const int64_t levels = found == figures.LevelSums.end() ? 0 : found->second;
        const int64_t sum = def.ModByStrucLevel.A().Get(k) * levels;
        // The limit is in hundredths as well and applies before rounding: a factor of 30 and 5
        // levels make 150, which a limit of 100 cuts to exactly 1 point.
        const int32_t term = ResearchRoundTerm(std::min<int64_t>(def.ModByStrucLevel.B().Get(k), sum));
        if (term != 0) Trace(faction, def, {"ModByStrucLevel (%/100)", "Progress:", term});
        gain += term;
      }
      subStep = "ModByMaxStruc";
      for (int32_t k = 0; k < def.ModByMaxStruc.Count(); ++k) {
        const auto found = figures.TopLevels.find(def.ModByMaxStruc.Values()[static_cast<size_t>(k)]);
        const int64_t top = found == figures.TopLevels.end() ? 0 : found->second;
        // Here the key is the factor and the value the attribute. A factor of 50 and a top level
        // of 4 give 200, or 2 points; there is no limit on this term.
        const int32_t term = ResearchRoundTerm(def.ModByMaxStruc.Keys().Get(k) * top);
        if (term != 0) Trace(faction, def, {"ModByMaxStrucLevel (%/100)", "Progress:", term});
        gain += term;
      }
    }
    subStep = "ModBySUFamilyNb";
    for (int32_t k = 0; k < def.ModBySUFamilyNb.Count(); ++k) {
      const int32_t family = def.ModBySUFamilyNb.Keys().Get(k);
      // Asked for inside the loop, so an empty list causes no walk; after the first request this
      // is a plain lookup.
      const ResearchFactionFigures& figures = Figures(faction);
      const auto found = figures.FamilyCounts.find(family);
      const int64_t count = found == figures.FamilyCounts.end() ? 0 : found->second;
      const int32_t term = ResearchRoundTerm(def.ModBySUFamilyNb.Values().Get(k) * count);
      if (term != 0) Trace(faction, def, {"ModBySUFamily", "Family:", family, "Progress:", term});
      gain += term;
    }
    subStep = "ModBySUAttrNb";
    for (int32_t k = 0; k < def.ModBySUAttrNb.Count(); ++k) {
      const std::string& attribute = def.ModBySUAttrNb.Values()[static_cast<size_t>(k)];
      const ResearchFactionFigures& figures = Figures(faction);
      const auto found = figures.AttributeCounts.find(attribute);
      const int64_t count = found == figures.AttributeCounts.end() ? 0 : found->second;
      const int32_t term = ResearchRoundTerm(def.ModBySUAttrNb.Keys().Get(k) * count);
      if (term != 0) Trace(faction, def, {"ModBySUAttrNb", "Attribute:", attribute, "Progress:", term});
      gain += term;
    }
    subStep = "ModBySUAttribCbt";
    for (int32_t k = 0; k < def.ModBySUAttribCbt.Count(); ++k) {
      const std::string& attribute = def.ModBySUAttribCbt.Values()[static_cast<size_t>(k)];
      // Combat terms come from the faction's history totals instead of the figures, and so cause
      // no walk over its forces.
      const int32_t term = ResearchRoundTerm(static_cast<int64_t>(def.ModBySUAttribCbt.Keys().Get(k)) *
                                     ResearchHistoryNameTotal(faction, attribute));
      if (term != 0) Trace(faction, def, {"ModBySUAttribCbt", "Progress:", term});
      gain += term;
    }
    subStep = "ModBySUFamilyCbt";
    for (int32_t k = 0; k < def.ModBySUFamilyCbt.Count(); ++k) {
      const int32_t family = def.ModBySUFamilyCbt.Keys().Get(k);
      const int32_t term = ResearchRoundTerm(static_cast<int64_t>(def.ModBySUFamilyCbt.Values().Get(k)) *
                                     ResearchHistoryFamilyTotal(faction, family));
      if (term != 0) Trace(faction, def, {"ModBySUFamilyCbt", "Progress:", term});
      gain += term;
    }
    return gain;
  }

  TGameSim& sim_;
  THost& host_;
  const TResearchDefs& defs_;
  const int32_t turn_;
  const ResearchFigureKeys keys_;
  // Each faction's structure and force counts, made the first time an item asks.
  std::map<int32_t, ResearchFactionFigures> figures_;
};

}  // namespace

int32_t LastResearchStepFigureWalks() { return ResearchFigureWalks; }

// Returns true when the step ran or the rule is off, false when an exception was caught and
// logged. With the rule off it leaves at once, and the console queue and the walk count stay as
// they were.
bool THost::CheckResearch() {
  std::string step = "Init";
  std::string subStep;
  try {
    if (!rulResearches) return true;
    HostLog({"Starting CheckResearch"}, false, LogReporting);
    StartTimer(ResearchStepTimerSlot);
    ResearchFigureWalks = 0;
    if (Sim && Sim->Factions && Sim->ResearchDefs) {
      ResearchStep research(*Sim, *this, *Sim->ResearchDefs);
      research.Run(step, subStep);
    }
    subStep.clear();
    // Grants follow the run, so a queued research does not yet count as mastered for this turn's
    // requirements.
    if (Sim && Sim->PlayerFaction) {
      for (int32_t i = 0; i < ConsoleResearchQueue.Count(); ++i)
        Sim->PlayerFaction->GrantResearch(ConsoleResearchQueue.Get(i), false, 100, 1);
    }
    // Emptied even when there is no player faction, so old requests do not carry over into a later
    // turn.
    ConsoleResearchQueue.Clear();
    // Comes after both the run and the grants, so it is called once for the whole step rather than
    // per item.
    if (Sim && Sim->ScriptEngine) Sim->ScriptEngine->FinalizeParsing();
    StopTimer(ResearchStepTimerSlot, "Check Research", true);
    HostLog({"Ending CheckResearch"}, false, LogReporting);
    PumpMessages();
    return true;
  } catch (const std::exception& error) {
    WriteLog({"THost.CheckResearch", "Exception caught:", error.what(), step, subStep}, LogError);
    return false;
  }
}

}  // namespace tolk
