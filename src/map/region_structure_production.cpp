// Staffing of a region's structures from its population: each structure's staff needs, who fills its posts, its staffing efficiency, the region's total needs and staffing, and the build weight.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/rounding.h"
#include "definitions/structures.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The shared record of the structure's region; nullptr for a structure
// outside any region or while there is no game.
const TRegionCmn* RegionCommonOf(const TStructure& structure) {
  const TStructures* list = structure.GetStructures();
  const int32_t regionUID = list ? list->RegionUID : -1;
  if (regionUID < 0) return nullptr;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->Get(regionUID) : nullptr;
}

// The share of a class that a structure needing `need` posts receives when
// the region's people of that class fall short of its total needs.
int32_t OwnClassShare(int32_t need, int32_t people, int32_t regionNeed) {
  // Ten posts, 30 people and a regional need of 60 give 10 * 30 / 60 = 5. When the people cover
  // the regional need, the structure gets its full need.
  if (need != 0 && people < regionNeed) return RoundHalfEven(static_cast<double>(need) * people / regionNeed);
  return need;
}

}  // namespace

TStaffNeeds TStructure::GetStaffNeeds() const {
  TStaffNeeds needs;
  if (const TStrucDef* def = GetDef()) {
    needs.Serviles = def->Serviles;
    needs.Peasants = def->Peasants;
    needs.Workers = def->Workers;
    needs.MiddleClass = def->MiddleClass;
    needs.UpperClass = def->UpperClass;
    needs.Aristocrats = def->Aristocrats;
  }
  return needs;
}

int32_t TStructure::GetTotalStaff() const {
  const TStaffNeeds n = GetStaffNeeds();
  return n.Serviles + n.Peasants + n.Workers + n.MiddleClass + n.UpperClass + n.Aristocrats;
}

// Each class first fills its own posts; then gaps among peasants and workers are filled from the
// other class and from serviles. Middle-class gaps stay open. Without a region record the default
// staffing is returned.
TStaffing TStructure::CalcStaffing() const {
  TStaffing s;
  const TRegionCmn* common = RegionCommonOf(*this);
  if (!common) return s;
  const TStaffNeeds needs = GetStaffNeeds();
  const int32_t p = needs.Peasants, w = needs.Workers, m = needs.MiddleClass;
  const int32_t needP = common->GetStrucPopCapA(), needW = common->GetStrucPopCapB(), needM = common->GetStrucPopCapC();
  const int32_t popP = common->Peasants, popW = common->Workers, popM = common->MiddleClass, popS = common->Serviles;
  s.PeasantsInP = OwnClassShare(p, popP, needP);
  s.WorkersInW = OwnClassShare(w, popW, needW);
  s.MiddleInM = OwnClassShare(m, popM, needM);

  // A structure needing both classes counts once in countPW, so servilesPerPost is in fact a share
  // per structure: 12 serviles over 4 such structures give 3.
  int32_t countP = 0, countW = 0, countPW = 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    const TStaffNeeds other = common->Structures.Get(i)->GetStaffNeeds();
    if (other.Peasants != 0) ++countP;
    if (other.Workers != 0) ++countW;
    if (other.Peasants != 0 || other.Workers != 0) ++countPW;
  }
  // A structure that needs nobody of either class shares no serviles.
  const double servilesPerPost = countPW > 0 ? static_cast<double>(popS) / countPW : 0.0;

  // Workers step in only from their surplus over the region's need for them, split over all
  // structures with peasant posts: 50 workers against a need of 30 over 4 structures give 5 each,
  // capped at the gap. Serviles come last and take what is still open.
  if (s.PeasantsInP < p) {
    if (needW < popW && countP > 0)
      s.WorkersInP = std::min(RoundHalfEven(static_cast<double>(popW - needW) / countP), p - s.PeasantsInP);
    if (s.PeasantsInP + s.WorkersInP < p)
      s.ServilesInP = std::min(RoundHalfEven(servilesPerPost), p - s.PeasantsInP - s.WorkersInP);
  }
  // Mirrors the block above. Only one of the two classes can lend to the other, since a class with
  // a gap has no surplus.
  if (s.WorkersInW < w) {
    if (needP < popP && countW > 0)
      s.PeasantsInW = std::min(RoundHalfEven(static_cast<double>(popP - needP) / countW), w - s.WorkersInW);
    if (s.WorkersInW + s.PeasantsInW < w)
      s.ServilesInW = std::min(RoundHalfEven(servilesPerPost), w - s.WorkersInW - s.PeasantsInW);
  }
  return s;
}

int32_t TStructure::GetStaffingEfficiency() const {
  const TStrucDef* def = GetDef();
  if (!def) return 100;
  const TStaffNeeds needs = GetStaffNeeds();
  const TStaffing s = CalcStaffing();
  double peasantFactor = 100, workerFactor = 100, middleFactor = 100;
  // Replacements count at the definition's rate and peasants at 100: with 10 posts, 6 peasants and
  // 4 replacements at a rate of 50, (200 + 600) / 10 gives 80. A class that is not needed keeps
  // 100, which also avoids dividing by zero.
  if (needs.Peasants != 0)
    peasantFactor = RoundHalfEven((static_cast<double>(def->ReplPeasants) * (s.ServilesInP + s.WorkersInP) +
                                   s.PeasantsInP * 100.0) /
                                  needs.Peasants);
  if (needs.Workers != 0)
    workerFactor = RoundHalfEven(
        (static_cast<double>(def->ReplWorkers) * (s.ServilesInW + s.PeasantsInW) + s.WorkersInW * 100.0) /
        needs.Workers);
  // The minimum acts as a floor: 5 of 10 posts filled with a floor of 60 gives 60, not 50.
  if (needs.MiddleClass != 0)
    middleFactor = std::max(RoundHalfEven(s.MiddleInM * 100.0 / needs.MiddleClass), def->MinEffMiddleClass);
  // The factors multiply, so 80, 90 and 100 give 72, and one factor of 0 brings the whole result
  // to 0.
  return RoundHalfEven(peasantFactor / 100 * workerFactor / 100 * middleFactor);
}

// ---- The region's totals ----

int32_t TRegionCmn::GetStrucPopCapA() const {
  // Sums peasant posts, as the B and C versions sum worker and middle-class posts. CalcStaffing
  // compares each sum with the population of that same class, so the pairing must hold.
  int32_t sum = 0;
  for (int32_t i = 0; i < Structures.Count(); ++i) sum += Structures.Get(i)->GetStaffNeeds().Peasants;
  return sum;
}

int32_t TRegionCmn::GetStrucPopCapB() const {
  int32_t sum = 0;
  for (int32_t i = 0; i < Structures.Count(); ++i) sum += Structures.Get(i)->GetStaffNeeds().Workers;
  return sum;
}

int32_t TRegionCmn::GetStrucPopCapC() const {
  int32_t sum = 0;
  for (int32_t i = 0; i < Structures.Count(); ++i) sum += Structures.Get(i)->GetStaffNeeds().MiddleClass;
  return sum;
}

// Each structure's share is rounded before it is added, so a total can differ from the population:
// three structures with 1 post each and 2 people get 0.67, rounded to 1, and sum to 3.
void TRegionCmn::GetStrucStaffing(TStaffing& out) const {
  out = TStaffing{};
  for (int32_t i = 0; i < Structures.Count(); ++i) {
    const TStaffing s = Structures.Get(i)->CalcStaffing();
    out.PeasantsInP += s.PeasantsInP;
    out.WorkersInW += s.WorkersInW;
    out.MiddleInM += s.MiddleInM;
    out.WorkersInP += s.WorkersInP;
    out.ServilesInP += s.ServilesInP;
    out.PeasantsInW += s.PeasantsInW;
    out.ServilesInW += s.ServilesInW;
  }
}

}  // namespace tolk
