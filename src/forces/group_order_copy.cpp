// A stack taking the orders a player gave its copy in an orders file.
#include <string>

#include "forces/group.h"
#include "map/region.h"

namespace tolk {

void TGroup::CopyOrdersFrom(const TGroup& other) {
  if (&other == this) return;
  Name = other.Name;
  CustomName = other.CustomName;
  AuxText = other.AuxText;
  AIComment = other.AIComment;
  // A path starts in the stack's own region; one that does not is dropped,
  // so that the movement never starts from a region the stack is not in.
  Path.Clear();
  if (other.Path.Count() > 0 && other.Path.Get(0) == StartSubSpace) Path.CopyFrom(other.Path);
  EndGameSpace = other.EndGameSpace;
  EndSubSpace = Path.Count() > 0 ? other.EndSubSpace : StartSubSpace;
  EndX = other.EndX;
  EndY = other.EndY;
  Posture = other.Posture;
  const TRegion* region = pStartRegion();
  InStructure = region && region->HasStructures() ? other.InStructure : 0;
  WaitMode = other.WaitMode;
  LinkGroupUID = other.LinkGroupUID;
  Orders.CopyFrom(other.Orders);
  SpecOrderFlagsValid = 0;
  ROE = other.ROE;
  Tabbed = other.Tabbed;
  RedeployRegionUID = other.RedeployRegionUID;
  LandingTarget = other.LandingTarget;
  // The unit the player told the stack to intercept or follow: without it the
  // order would be lost on the way and the stack would stand still.
  InterceptFactionUID = other.InterceptFactionUID;
  InterceptUnitUID = other.InterceptUnitUID;
  // The stack keeps a list of its own: sharing the copy's would leave two stacks changing one list.
  CopyAgendas(other);
}

}  // namespace tolk
