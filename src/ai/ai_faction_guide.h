// The computer opponent's guide of one faction: its tuning by scripts (aggressiveness, theatre prevalence, local
// interest, build shares, diplomatic biases, the region-value weights), its landing operations, the power figures
// each pass recomputes, and its saved "#Aifg#" text.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/ai_agents.h"
#include "ai/ai_landing_ops.h"
#include "core/keyed_lists.h"

namespace tolk {

class TFaction;
class TGameSim;

class TAIFactionGuide {
 public:
  // The 42 tuning integers, in field order.
  enum Param : int32_t {
    aiLRV_RegionBaseVal, aiLRV_OwnStrucVal, aiLRV_OppStrucVal, aiLRV_MaxLevel, aiLRV_FortValCoef,
    aiLRV_HarborValCoef, aiLRV_DepotValCoef, aiLRV_OwnPopVal, aiLRV_OppPopVal, aiLRV_TrackVal, aiLRV_RoadVal,
    aiLRV_MRoadVal, aiLRV_RailVal, aiLRV_DestRailVal, aiLRV_VPValue, aiLRV_ValSupply, aiLRV_Conscript, aiLRV_Money,
    aiLRV_WSU, aiLRV_ObjValue, aiLRV_VPTurnBonusStart, aiLRV_VPEndBonus, aiLRV_ControlVal, aiLRV_HighControl,
    aiLRV_FullControl, aiLRV_AdjBonusVal, aiLRV_OppControlPerc, aiLRV_NoAdjPerc, aiLRV_PrevalMaxReducPerc,
    aiCLR_LocalDistance, aiCLR_StdDistance, aiCLR_AutonomyStd, aiCLR_AutonomyHarsh, aiCLR_AutonomyVHarsh,
    aiCLR_AutonomyNoGrowth, aiCLR_AutonomyNoSupply, aiCLR_AutonomyNoCloseGoal, aiCLR_BigCity, aiCLR_BigGroup,
    aiCLR_SupplyPerc, aiCLR_LoyMCPerc, aiCLR_WinterQuarters, ParamCount
  };
  // The neutral value of a diplomatic bias.
  static constexpr int32_t NeutralBias = 100;

  // A guide without an owner is logged and still made.
  explicit TAIFactionGuide(TFaction* faction);

  // The game of the owning faction; nullptr without one.
  TGameSim* GetGameSim() const;

  // The field of a tuning name, compared without regard to case; -1 for none.
  static int32_t FindParam(std::string_view name);
  static const char* ParamName(int32_t index);
  static int32_t ParamDefault(int32_t index);

  // ---- Diplomatic biases, keyed by the other faction's tag ----
  void SetDiploRelBias(const TFaction& other, int32_t value);
  // A missing entry starts from the neutral bias; the result is at least 0.
  void ChgDiploRelBias(const TFaction& other, int32_t delta);
  int32_t GetDiploRelBias(const TFaction& other) const;
  void SetDiploItemBias(const TFaction& other, const std::string& item, int32_t value);
  int32_t GetDiploItemBias(const TFaction& other, std::string_view item) const;

  // ---- The "#Aifg#" text of the faction block ----
  std::string Serialize();
  // The text the faction block keeps: empty while the guide holds only its defaults, so that a file written
  // before any script tuned the computer opponent reads and writes back unchanged.
  std::string SavedText();
  // A text lacking sections leaves those parts as they were, but Aggro and LocalInterest, which it replaces.
  void UnSerialize(std::string_view text);

  TFaction* Faction = nullptr;     // the owner; not owned
  TMixedDoubleList DiploRelBias;   // bias (key) for a faction tag (value)
  TMixedDoubleList DiploItemBias;  // bias (key) for "tag item" (value)
  // The faction's forces as each pass of the computer opponent counts them first; never saved.
  int32_t LandPower = 0;          // unlocked land stacks, at least 1
  int32_t LandWeight = 0;         // unlocked land stacks
  int32_t NavalPower = 0;         // unlocked naval stacks, at least 1
  int32_t NavalAbilityTotal = 0;  // ability kind 2 over the unlocked naval stacks
  int32_t LandPowerRatio = 0;     // land threat ratio against the enemies, in percent
  int32_t NavalPowerRatio = 0;    // naval threat ratio, in percent
  TAILandingOps LandingOps;
  TDoubleList Aggro;               // theatre UID -> aggressiveness in percent
  TDoubleList LocalInterest;       // region UID -> local interest
  int32_t LandBuild = 50;
  int32_t NavBuild = 50;
  TDoubleList TheaPrev;            // theatre UID -> prevalence in percent
  TAIAgents Agents;                // the faction's standing missions for its leaders
  std::array<int32_t, ParamCount> Params{};
};

}  // namespace tolk
