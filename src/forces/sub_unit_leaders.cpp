// Sub-units: leaders, their ranks and ratings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/fields.h"
#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/rounding.h"
#include "definitions/factions.h"
#include "forces/command_links.h"
#include "forces/composition_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

int32_t TSubUnit::GetLeaderRank() const {
  const TModel* model = GetModel();
  return model ? model->LeaderRank + RankMod : 0;
}

bool TSubUnit::IsLandLeader() const {
  const TModel* model = GetModel();
  return model && model->LandLeader;
}

bool TSubUnit::IsNavalLeader() const {
  const TModel* model = GetModel();
  return model && model->NavalLeader;
}

namespace {

// No rating, with its personal modifier and experience, goes above this.
constexpr int32_t RatingCap = 7;
// Strategic, Offensive, Defensive loss of a formed command not yet paid for
// and of a leader whose unit was redeployed this turn.
constexpr int32_t StrategicLoss = 2, OffensiveLoss = 2, DefensiveLoss = 1;
// Promotion: the highest rank reached without a promotion model, the
// seniority limits of the test and the seniority a rank promotion gives.
constexpr int32_t MaxPromotedRank = 3;
constexpr int32_t SubUnitLeadersSeniorSeniority = 2;
constexpr int32_t RankSeniority = 4;
constexpr int32_t POLSeniorityPct = 5;
// The share of its experience a leader keeps when promoted.
constexpr int32_t PromotedExperiencePct = 50;
constexpr int32_t POLFactionRow = 70;
constexpr int32_t StrategicFactionRow = 67, OffensiveFactionRow = 68, DefensiveFactionRow = 69;

// Ratings are single figures in play. One that a damaged or forged save
// makes far larger (a modifier or bonus near the 32-bit limits) is held to
// this bound, so that neither its own sums nor the rules that multiply a
// rating by a setting or a percentage leave the 32-bit range.
constexpr int64_t RatingBound = 10000;

int32_t BoundRating(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, -RatingBound, RatingBound)); }

// The capped start value of a rating: the model's value and the leader's own
// modifiers, added without overflow.
int32_t CappedRating(int64_t modelValue, int64_t mods) { return BoundRating(std::min<int64_t>(RatingCap, modelValue + mods)); }

// What the three ratings differ in.
struct RatingRule {
  int32_t loss;
  int32_t landColumn, otherColumn;
  int32_t factionRow;
};

// What a leader's ratings look up of him: his model, his faction, whether he stands outside his home area, his unit
// and its stack. An answer is kept once looking it up wrote no log line: nothing a rating does changes what these
// read, so looked up again it would be the same and write nothing. One that wrote a line is looked up at every ask
// and writes its line each time, as asking it in place does. Kept for the ratings of one question (one rating, or
// the three of a leader's sum), which each look these up several times.
class RatingLookUps {
 public:
  explicit RatingLookUps(const TSubUnit& leader) : leader_(leader) {}
  const TModel* Model() { return Kept(model_, modelKept_, [this] { return leader_.GetModel(); }); }
  const TFaction* Faction() { return Kept(faction_, factionKept_, [this] { return leader_.GetFaction(); }); }
  // IsOutsideHome, which asks the faction and then the model first.
  bool OutsideHome() {
    return Kept(outside_, outsideKept_, [this] {
      const TFaction* faction = Faction();
      return leader_.IsOutsideHomeOf(Model(), faction);
    });
  }
  bool LandLeader() {
    const TModel* model = Model();
    return model && model->LandLeader;
  }
  const TUnit* Unit() { return Kept(unit_, unitKept_, [this] { return leader_.GetUnit(); }); }
  // GetGroup, which asks the unit first.
  const TGroup* Group() {
    const TUnit* unit = Unit();
    return unit ? unit->GetParentGroup() : nullptr;
  }

 private:
  // The answer kept, or asked and kept where asking wrote no line.
  template <typename T, typename Ask>
  static T Kept(T& answer, bool& kept, Ask ask) {
    if (kept) return answer;
    const uint64_t lines = LogLinesAdded;
    answer = ask();
    kept = LogLinesAdded == lines;
    return answer;
  }

  const TSubUnit& leader_;
  const TModel* model_ = nullptr;
  const TFaction* faction_ = nullptr;
  const TUnit* unit_ = nullptr;
  bool outside_ = false;
  bool modelKept_ = false, factionKept_ = false, outsideKept_ = false, unitKept_ = false;
};

// The steps shared by the three ratings, from the capped start value on.
int32_t FinishRating(RatingLookUps& asks, int32_t value, int32_t bonus, int32_t outsideHome, int32_t loss,
                     int32_t landColumn, int32_t otherColumn, int32_t factionRow) {
  int64_t wide = static_cast<int64_t>(value) + bonus;
  if (asks.OutsideHome()) wide += outsideHome;
  const TGroup* group = asks.Group();
  const TUnit* unit = asks.Unit();
  if (!group || !unit) return BoundRating(wide);
  if (unit->FormedLevel >= 1 && unit->FormedLevel <= 3 && unit->FormedFlag == 0) wide -= loss;
  const TFaction* faction = asks.Faction();
  if (faction)
    wide += FactionTheaterCmdMod(*faction, group->StartSubSpace, asks.LandLeader() ? landColumn : otherColumn);
  if (unit->RedeployFrom != -1) wide -= loss;
  value = BoundRating(wide);
  if (faction) {
    const TModel* model = asks.Model();
    const int32_t percent = FactionModifierValue(*faction, factionRow, model ? model->Family : -1);
    value = BoundRating(RoundToInt32(static_cast<double>(value) * (100.0 + percent) / 100.0));
  }
  return value;
}

int32_t StrategicOf(const TSubUnit& leader, RatingLookUps& asks) {
  const TModel* model = asks.Model();
  if (!model) return 0;
  int32_t value = CappedRating(model->Strategic, leader.StrategicMod);
  if (const TFaction* faction = asks.Faction()) {
    const int32_t aiLevel = FactionAILevel(*faction);
    if (aiLevel == 3) value += 1;
    if (aiLevel == 4) value += 2;
  }
  value = FinishRating(asks, value, leader.StrategicBonus, areaOutsideHomeStr, StrategicLoss, 29, 30,
                       StrategicFactionRow);
  if (!asks.Group() || !asks.Unit()) return value;
  if (value < 6 && leader.GetExpLevel() > 4) value += 1;
  return std::max(0, value);
}

int32_t OffensiveOf(const TSubUnit& leader, RatingLookUps& asks) {
  const TModel* model = asks.Model();
  if (!model) return 0;
  int32_t value = CappedRating(model->Offensive, static_cast<int64_t>(leader.GetExpLevel() / 2) + leader.OffensiveMod);
  value = FinishRating(asks, value, leader.OffensiveBonus, areaOutsideHomeOff, OffensiveLoss, 31, 32,
                       OffensiveFactionRow);
  if (!asks.Group() || !asks.Unit()) return value;
  return std::max(0, value);
}

int32_t DefensiveOf(const TSubUnit& leader, RatingLookUps& asks) {
  const TModel* model = asks.Model();
  if (!model) return 0;
  int32_t value =
      CappedRating(model->Defensive, (static_cast<int64_t>(leader.GetExpLevel()) + 1) / 2 + leader.DefensiveMod);
  value = FinishRating(asks, value, leader.DefensiveBonus, areaOutsideHomeDef, DefensiveLoss, 33, 34,
                       DefensiveFactionRow);
  if (!asks.Group() || !asks.Unit()) return value;
  return std::max(0, value);
}

}  // namespace

int32_t TSubUnit::Strategic() const {
  RatingLookUps asks(*this);
  return StrategicOf(*this, asks);
}

int32_t TSubUnit::Offensive() const {
  RatingLookUps asks(*this);
  return OffensiveOf(*this, asks);
}

int32_t TSubUnit::Defensive() const {
  RatingLookUps asks(*this);
  return DefensiveOf(*this, asks);
}

int32_t TSubUnit::GetRatingSum() const { return IsLeader() ? GetRatingTotal() : 0; }

int32_t TSubUnit::GetRatingTotal() const {
  // The three ratings, asked one after another as each alone asks them, look their leader up once between them.
  RatingLookUps asks(*this);
  const int32_t strategic = StrategicOf(*this, asks);
  const int32_t offensive = OffensiveOf(*this, asks);
  return strategic + offensive + DefensiveOf(*this, asks);
}

int32_t TSubUnit::GetSeniority() {
  const TModel* model = GetModel();
  const int32_t base = model ? model->Seniority : 0;
  while (base + SeniorityMod <= 0) ++SeniorityMod;
  return base + SeniorityMod;
}

int32_t TSubUnit::GetDeathChance() {
  const TModel* model = GetModel();
  const int32_t base = model ? model->DeathChance : 0;
  while (base + DeathChanceMod <= 0) ++DeathChanceMod;
  return base + DeathChanceMod;
}

bool TSubUnit::CanLeadKind(int32_t stackKind) const {
  return (IsLandLeader() && stackKind == LandKind) || (IsNavalLeader() && stackKind == NavalKind);
}

bool TSubUnit::IsMultiHitLeader() const {
  const TModel* model = GetModel();
  return IsLeader() && model && model->Hits > 1;
}

int32_t TSubUnit::GetCommand() const {
  const int32_t rank = GetLeaderRank();
  int32_t value = rank;
  switch (rank) {
    case 1:
      value = ldrCommandMaximaRank1;
      break;
    case 2:
      value = ldrCommandMaximaRank2;
      break;
    case 3:
      value = ldrCommandMaximaRank3;
      break;
    default:
      if (rank > 0) {
        WriteLog({"TSubUnit.GetCommand", Name, "has an unknown command rank:", rank}, LogError);
        return rank;
      }
  }
  const TGroup* group = GetGroup();
  const TFaction* faction = GetFaction();
  if (group && faction) value += FactionTheaterCmdMod(*faction, group->StartSubSpace, IsLandLeader() ? 35 : 36);
  return value;
}

bool TSubUnit::IsHQLeader() const {
  const TGroup* group = GetGroup();
  return group && group->GetHQLeader() == this;
}

bool TSubUnit::IsAttachedHQLeader() const {
  const TGroup* group = GetGroup();
  return group && group->GetAttachedHQLeader() == this;
}

bool TSubUnit::LeaderIsPrevalent(TSubUnit* other, int32_t stackKind, bool hqTest) {
  const TGroup* group = GetGroup();
  const int32_t groupUID = group ? group->UID : -1;
  // Read only by the two log lines: a view, so that the comparison made for every leader a stack meets copies no name.
  const std::string_view groupName = group ? std::string_view(group->Name) : std::string_view();
  const int32_t regionUID = group ? group->EndSubSpace : -1;
  if (!other) {
    WriteLog({"TSubUnit.LeaderIsPrevalent", "While checking", UID, Name, "Other leader was found nil", "for",
              groupUID, groupName, regionUID},
             FullDebug ? LogError : LogReporting);
    return false;
  }
  const bool thisLeads = IsLeader();
  const bool otherLeads = other->IsLeader();
  if (!thisLeads && !otherLeads)
    WriteLog({"TSubUnit.LeaderIsPrevalent", "this subunit", UID, Name, other->Name, "is not a leader in", groupUID,
              groupName, regionUID},
             LogError);
  if (!thisLeads) return false;
  if (!otherLeads) return true;
  if (!CanLeadKind(stackKind)) return false;
  if (!other->CanLeadKind(stackKind)) return true;
  if (hqTest) {
    const bool thisHQ = IsHQLeader(), otherHQ = other->IsHQLeader();
    if (thisHQ && !otherHQ) return true;
    if (otherHQ && !thisHQ) return false;
    const bool thisAttached = IsAttachedHQLeader(), otherAttached = other->IsAttachedHQLeader();
    if (thisAttached && !otherAttached) return true;
    if (otherAttached && !thisAttached) return false;
  }
  const int32_t rank = GetLeaderRank(), otherRank = other->GetLeaderRank();
  if (rank != otherRank) return rank > otherRank;
  return GetSeniority() < other->GetSeniority();
}

bool TSubUnit::HasPromotionPath() const {
  const TModel* model = GetModel();
  if (!model) return false;
  if (rulGenericPromotions && model->GenPromotable >= GetLeaderRank() + 1) return true;
  return !(model->TechUpg == -1 && model->TrainUpg == -1);
}

bool TSubUnit::CanBePromoted() {
  const TModel* model = GetModel();
  if (!model || !IsLeader() || Promotable != 1 || GetLeaderRank() >= MaxPromotedRank || !HasPromotionPath())
    return false;
  const int32_t seniority = GetSeniority();
  return seniority <= SubUnitLeadersSeniorSeniority || model->Seniority >= seniority + RankSeniority;
}

int32_t TSubUnit::POLValue() {
  const TModel* model = GetModel();
  if (!model) return 0;
  const int32_t value = std::max(0, model->POLValue + POLMod);
  const int32_t seniority = model->Seniority - GetSeniority();
  const double extra = static_cast<double>(value) * seniority * POLSeniorityPct / 100.0;
  const int32_t total = RoundHalfEven(value + extra);
  const TFaction* faction = GetFaction();
  if (!faction) return total;
  const int32_t percent = FactionModifierValue(*faction, POLFactionRow, model->Family);
  return std::max(0, RoundHalfEven(static_cast<double>(total) * (100.0 + percent) / 100.0));
}

int32_t TSubUnit::Promote() {
  if (!IsLeader()) return 0;
  const TModel* model = GetModel();
  if (!model) return 0;
  int32_t newSeniorityMod = 0;
  if (model->TechUpg != -1) {
    ChangeModelType(model->TechUpg, true);
  } else if (model->TrainUpg != -1) {
    ChangeModelType(model->TrainUpg, true);
  } else {
    if (GetLeaderRank() >= MaxPromotedRank) return 0;
    ++RankMod;
    newSeniorityMod = RankSeniority;
  }
  SeniorityMod = newSeniorityMod;
  SetExperience(RoundHalfEven(static_cast<double>(PromotedExperiencePct) * Experience / 100.0));
  return 1;
}

std::string TSubUnit::GetTitle() const {
  const TModel* model = GetModel();
  if (!model) return strUnknown;
  if (RankMod == 0) return model->Title;
  const int32_t rank = GetLeaderRank();
  if (rank <= 0) return strUnknown;
  const TFaction* faction = GetFaction();
  const TFactionDef* def = faction ? FactionDefinition(*faction) : nullptr;
  if (!def) return model->Title;
  if (rank == 1) return def->LeaderRank1;
  if (rank == 2) return def->LeaderRank2;
  return def->LeaderRank3;
}

std::string TSubUnit::GetBitmap() const {
  const TModel* model = GetModel();
  if (!model) return {};
  const TUnit* unit = GetUnit();
  if (!unit) return model->ImageID;
  const TUnitDef* def = unit->GetUnitDef();
  if (def && !def->SymbolID.empty() && unit->GetClass() == model->ModelClass && model->ModelClass == 2 &&
      def->AutoRaise != -1)
    return def->SymbolID;
  if (RankMod != 0) return GameLeaderSymbol(IsLandLeader(), GetLeaderRank());
  return model->ImageID;
}

bool TSubUnit::GenerateLeaderRatings() {
  const TModel* model = GetModel();
  if (RandomGenerals == 0 || !IsLeader() || !model) return true;
  const int32_t spread = RandomGenerals == 2 || RandomGenerals == 3 ? RandomGenerals : 1;
  const int32_t faces = 2 * spread + 1;
  const auto roll = [&] { return Dice(faces) - spread - 1; };
  const std::pair<int32_t, int32_t*> ratings[] = {
      {model->Strategic, &StrategicMod}, {model->Offensive, &OffensiveMod}, {model->Defensive, &DefensiveMod}};
  for (const auto& [rating, mod] : ratings) {
    int32_t k = roll();
    if (rating == RatingCap)
      k = Clamp(k, 5, 8);
    else if (rating + 1 == RatingCap)
      k = Clamp(k, 5, 9);
    else if (rating >= 0 && rating <= 2)
      k = Clamp(k, 0, 9);
    while (rating + k < 0) ++k;
    while (rating + k > RatingCap) --k;
    *mod = k;
  }
  POLMod = RoundHalfEven(static_cast<double>(roll()) * model->POLValue / 10.0);
  DeathChanceMod = RoundHalfEven(static_cast<double>(roll()) * model->DeathChance / 10.0);
  return true;
}

}  // namespace tolk
