// The sound of a stack's move: by rail the share of trains decides, on foot the classes of its units and their number.
#include "forces/group_move_sound.h"

#include <cstdint>

#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

constexpr int32_t GroupMoveSoundIrregularClass = 1;
constexpr int32_t GroupMoveSoundCavalryClass = 3;
constexpr int32_t HeavyClassA = 4;
constexpr int32_t HeavyClassB = 5;
// The sub-unit family of trains.
constexpr int32_t TrainFamily = 66;
// A stack of fewer units sounds like a column of infantry.
constexpr int32_t SmallStackUnits = 8;

int32_t CountTrainSubUnits(const TGroup& group) {
  int32_t trains = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit* unit = group.GetUnit(i);
    for (int32_t j = 0; j < unit->Count(); ++j) {
      const TModel* model = unit->GetSubUnit(j)->GetModel();
      if (model && model->Family == TrainFamily) ++trains;
    }
  }
  return trains;
}

// Whether part makes at least the given percent of whole (64 bits: no wrap).
bool AtLeastPercent(int32_t part, int32_t whole, int32_t percent) {
  return static_cast<int64_t>(part) * 100 >= static_cast<int64_t>(whole) * percent;
}

}  // namespace

std::string MoveSoundName(const TGroup& group) {
  const int32_t units = group.Count();
  if (group.HasOrder(soRailMove) &&
      movement_links::FactionCanUseRailBetween(group.FactionUID, group.StartSubSpace, group.EndSubSpace, false)) {
    int32_t leaders = 0;
    for (int32_t i = 0; i < units; ++i)
      if (group.GetUnit(i)->IsLeaderOnly()) ++leaders;
    const int32_t trains = CountTrainSubUnits(group);
    if (trains > 0 && AtLeastPercent(trains + leaders, units, 80)) return "$sndRailLot";
    return "$sndRailFew";
  }
  if (units == 0) return "$sndMoveInf";
  int32_t heavy = 0, cavalry = 0, irregular = 0;
  for (int32_t i = 0; i < units; ++i) {
    const int32_t cls = group.GetUnit(i)->GetClass();
    if (cls == HeavyClassA || cls == HeavyClassB) ++heavy;
    if (cls == GroupMoveSoundCavalryClass) ++cavalry;
    if (cls == GroupMoveSoundIrregularClass) ++irregular;
  }
  if (AtLeastPercent(heavy, units, 50)) return "$sndMoveBig";
  if (AtLeastPercent(cavalry, units, 50)) return "$sndMoveCav";
  if (AtLeastPercent(irregular, units, 50)) return "$sndMoveIrreg";
  if (units < SmallStackUnits) return "$sndMoveInf";
  return "$sndMoveBig";
}

int32_t TGroup::GetMoveSound() const { return movement_links::SoundIndex(MoveSoundName(*this)); }

}  // namespace tolk
