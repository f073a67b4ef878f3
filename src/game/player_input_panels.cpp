// The clicks on panel rows and small buttons: stack posture, rules of engagement, special orders and tabs, list filters, map overlays, the minimap and the region jump.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "core/local_strings.h"
#include "core/log.h"
#include "core/view_state.h"
#include "diplomacy/game_events.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/options_commands.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Up to 34 these codes double as slot numbers on the special-orders panel, so changing a code also
// changes which button gives the order. Codes used once or twice, such as 16 to 19, 23, 24 and 30,
// stand as plain numbers in OnSpecialOrderClick.
constexpr int32_t OrderEntrench = 2;
constexpr int32_t OrderAssault = 6;
constexpr int32_t OrderForcedMarch = 7;
constexpr int32_t OrderAmbush = 8;
constexpr int32_t OrderDelayedDeparture = 11;
constexpr int32_t OrderShoreBombard = 12;
constexpr int32_t OrderDistantUnload = 14;
constexpr int32_t OrderRail = 20;
constexpr int32_t OrderRiver = 21;
constexpr int32_t OrderRedeploy = 31;
constexpr int32_t OrderDisband = 33;
constexpr int32_t OrderSurrender = 34;
// Slots run from 0 to 68. Slots 1 to 34 add the order of that number and 35 to 68 remove the order
// numbered slot minus 34, so the last one, 68, removes order 34, the surrender.
constexpr int32_t LastOrderSlot = 68;
constexpr int32_t RemoveSlotBase = 34;
constexpr int32_t OrderCharge = 29;
constexpr int32_t OrderIntercept = 32;
constexpr int32_t CavalryClass = 3;
constexpr int32_t LeftButton = 0;
constexpr int32_t RightButton = 1;
constexpr int32_t AltAlone = 2;  // KeyShift with Alt and neither Shift nor Ctrl
// The message type whose event window lists regions to jump to.
constexpr int32_t RegionListMessageType = 28;

// The set of one order code.
TCodeSet OnlyOrder(int32_t code) {
  TCodeSet codes;
  codes.set(static_cast<size_t>(code));
  return codes;
}

// The number that ends an action text ("ToFilter3" gives 3); -1 when none.
int32_t TrailingNumber(const std::string& action) {
  // Walks back from the end while there are digits. In "ToFilter12" it stops at 8, and the text
  // from there on is "12".
  size_t start = action.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(action[start - 1])) != 0) --start;
  // Ten digits or more are refused because std::stoi throws on a number too large for an int; nine
  // digits reach at most 999999999, which fits.
  if (start == action.size() || action.size() - start > 9) return -1;
  return std::stoi(action.substr(start));
}

// At least half of the stack's units are cavalry.
bool MostlyCavalry(TGroup& group) {
  int32_t cavalry = 0;
  for (int32_t i = 0; i < group.Count(); ++i)
    if (group.GetUnit(i)->GetClass() == CavalryClass) ++cavalry;
  // Doubling the count avoids a rounded half: three of six pass (6 >= 6), two of five do not (4 <
  // 5). The first test is needed because an empty stack would otherwise pass with 0 >= 0.
  return group.Count() > 0 && 2 * cavalry >= group.Count();
}

// Takes the slot and not the order code. The removing slots, 35 and up, match no case and so give
// the plain tick.
const char* OrderSound(TGroup& group, int32_t slot) {
  switch (slot) {
    case 3:
    case 4: return "$sndConstruc";
    case 9:
    case 10: return "$sndDestroy";
    case OrderAmbush: return "$sndAmbushOrder";
    case OrderForcedMarch: return MostlyCavalry(group) ? "$sndMoveCav" : "$sndMoveForceMarch";
    case 16:
    case 18: return "$sndNewGHQorHQOrder";
    case 17:
    case 19: return "$sndDismissHQ";
    case 22: return "$sndBuildRailOrder";
    case 23:
    case 24:
    case 30: return "$sndAttention";
    case 26: return "$sndPromoteOrder";
    case 27: return "$sndDestroyRailOrder";
    case OrderCharge:
      if (MostlyCavalry(group))
        return group.Posture == 1 || group.Posture == 2 ? "$sndUICavRetreat" : "$sndUICavCharge";
      return "$sndTick";
    case OrderIntercept:
      // The alias is named with its trailing blank.
      if (group.GetKind() == 2) return "$sndSeaIntercept ";
      return "$sndTick";
    // Five units still count as few; the sixth changes the sound.
    case OrderRail: return group.Count() > 5 ? "$sndRailLot" : "$sndRailFew";
    case OrderRiver: return "$sndSteamRiver";
    default: return "$sndTick";
  }
}

// The image of a stack tab, lit or not, of any of the three stack sizes.
bool IsStackTabImage(const std::string& image) {
  static const char* const tabs[] = {"GroupTab.png",       "GroupTabOn.png",       "GroupTab_Army.png",
                                     "GroupTab_ArmyOn.png", "GroupTab_Corps.png", "GroupTab_CorpsOn.png"};
  // The whole file name must match. A new tab image has to be added to the list, or
  // OnStackTabClick and OpenStackRename will ignore clicks on it.
  return std::any_of(std::begin(tabs), std::end(tabs), [&](const char* tab) { return image == tab; });
}

}  // namespace

// Slots 0 and 1 both give posture 0. The assault order tells them apart: it is set at slot 0 and
// cleared at the other three. Slots 2 and 3 give postures 1 and 2.
void TGameSim::SetGroupPosture(int32_t slot) {
  TGroup* group = GetSelGroup();
  if (!group || slot < 0 || slot > 3) return;
  static const int32_t postures[] = {0, 0, 1, 2};
  group->SetPosture(postures[slot]);
  group->SetOrder(OrderAssault, slot == 0, false);
  if (!group->IsActivated()) {
    // A stack that is not activated does not stay at posture 0, so slots 0 and 1 both end at
    // posture 1 here. Delayed departure is the one code in the set to keep; the assault order set
    // above for slot 0 is not in it.
    if (group->Posture <= 0) group->SetPosture(1);
    group->KeepOrders(OnlyOrder(OrderDelayedDeparture));
  } else if (!group->HasOrder(OrderDisband) && !group->HasOrder(OrderSurrender)) {
    // FixROE runs once the new posture is in place, just as SetGroupROE calls it after setting the
    // new rules.
    group->FixROE();
  } else {
    // A stack that is disbanding or surrendering ends at posture 2 whatever slot was clicked, the
    // same posture OnSpecialOrderClick gives it along with those orders.
    group->SetPosture(2);
  }
}

void TGameSim::SetGroupROE(int32_t slot) {
  TGroup* group = GetSelGroup();
  if (!group) return;
  // A slot out of range is pulled to the nearer end, not ignored as in SetGroupPosture: 7 sets 3
  // and -1 sets 0.
  group->SetROE(std::clamp(slot, 0, 3));
  group->FixROE();
}

bool TGameSim::OpenStackRename(TGameDialogs& dialogs) {
  TGroup* group = GetSelGroup();
  // KeyShift is compared for equality, so Alt together with Shift or Ctrl does not open the
  // dialog. The mouse must also be over a tab image, and headquarters stacks are turned away.
  if (!group || group->IsHQStack() || MouseButton != LeftButton || KeyShift != AltAlone || !RenderInfos ||
      !IsStackTabImage(RenderInfos->HoverImage))
    return false;
  // The dialog is filled with the present name before it is opened. The stack itself is not
  // renamed here; StringEditKind records what the edited text is for.
  dialogs.EditText = group->GetName();
  dialogs.StringEditKind = EditStackName;
  dialogs.StringEditOpen = true;
  return true;
}

bool TGameSim::OnStackTabClick(int32_t uid, TGameDialogs& dialogs) {
  TGroup* selected = GetSelGroup();
  if (!selected || !RenderInfos || !IsStackTabImage(RenderInfos->HoverImage)) return false;
  if (MouseButton == RightButton) {
    TGroup* group = selected;
    if (uid != selected->UID) {
      group = TForceIndex::FindGroup(uid);
      // Only the player's own stacks have their tabs switched.
      if (!group || !PlayerFaction || group->GetFaction() != PlayerFaction) return false;
    }
    // A right click flips the flag, so a second click on the same tab restores it.
    group->SetTabbed(!group->IsTabbed());
    return true;
  }
  // Any other button is left to OpenStackRename, which tests for the left button and works on the
  // selected stack.
  return OpenStackRename(dialogs);
}

void TGameSim::StartRegionClickOrder(int32_t kind) {
  // Kind 1 is a redeployment and kind 2 a distant unload. The value -999 means that a region is
  // still awaited; ExportRegionFirstClick replaces it with the region clicked and calls the method
  // for the kind.
  PendingOrderKind = kind;
  PendingOrderRegion = -999;
  // The release that pressed the order's button is no region click.
  LeftReleased = false;
  RightReleased = false;
}

void TGameSim::OnSpecialOrderClick(int32_t uid) {
  try {
    TGroup* group = GetSelGroup();
    if (!group) return;
    group->ResetSpecOrderFlags();
    constexpr size_t SpecialOrderTable = 16;  // its place in the binding order
    int32_t slot = -1;
    // The position of the uid in this table is the slot number. A uid that is not there, or a
    // missing table, leaves -1 and ends the click below, after the special order flags have been
    // reset.
    if (SysObjectUIDs.size() > SpecialOrderTable) {
      const std::vector<int32_t>& table = SysObjectUIDs[SpecialOrderTable];
      const auto it = std::find(table.begin(), table.end(), uid);
      if (it != table.end()) slot = static_cast<int32_t>(it - table.begin());
    }
    if (slot < 0 || slot > LastOrderSlot) return;
    // Slot 0 neither adds nor removes: it only settles the exclusive orders and carries out a held one.
    const bool adding = slot <= RemoveSlotBase;
    // Slot 20 adds order 20 (rail), and slot 54 removes it, as 54 - 34 = 20.
    const int32_t order = adding ? slot : slot - RemoveSlotBase;
    TUnit* first = SelUnits.Count() > 0 ? GetSelUnits(0) : nullptr;
    if (adding && slot > 0) {
      // A locked stack may still bombard the shore, nothing else.
      if (group->IsLocked(false, 0) && order != OrderShoreBombard) return;
      group->SetOrder(order, true, false);
    } else if (!adding) {
      group->SetOrder(order, false, false);
      // Slot 64 removes order 30. Level 0 takes back the level 3 that giving this order sets
      // further down.
      if (slot == 64 && first) first->FormedLevel = 0;
      // Slot 65 removes order 31, the redeployment; under rule 1 it matters once the unit has an
      // origin recorded in RedeployFrom. Slot 54 removes rail, which counts under rule 2 because
      // that rule sets rail together with the redeployment.
      const bool rollBack = (slot == 65 && ((rulStratRedeploy == 1 && first && first->RedeployFrom != -1) ||
                                            rulStratRedeploy == 2)) ||
                            (slot == 54 && rulStratRedeploy == 2 && group->HasOrder(OrderRedeploy));
      if (rollBack) OnRollBackStratRedeployOrder();
    }
    // Exclusive orders.
    if (group->HasOrder(OrderAmbush)) group->SetOrder(OrderForcedMarch, false, false);
    // A forced march excludes both ambush and entrenching. For a stack on the move the days to its
    // next region are worked out again once the orders are settled.
    if (group->HasOrder(OrderForcedMarch)) {
      group->SetOrder(OrderAmbush, false, false);
      group->SetOrder(OrderEntrench, false, false);
      if (group->IsMoving()) group->GetMaxDaysSpent(group->GetNextSubSpaceUID(), false);
    }
    // The assault order goes with posture 0 alone, the rule SetGroupPosture also follows.
    if (group->Posture != 0) group->SetOrder(OrderAssault, false, false);
    // The sound is picked before the order is carried out, while the stack still has the units
    // that MostlyCavalry and the rail sounds count.
    MediaPlaySound(OrderSound(*group, slot));
    // Rail and river change how the stack travels, so they go to the path update at the end. For
    // the rest the chain below carries out the first held order it finds, at most one per click,
    // and mostly clears its flag so that the next click does not repeat it.
    if (order != OrderRail && order != OrderRiver) {
      if (group->HasOrder(16)) {
        group->CreateGHQStack(0, false);
        if (group->Count() > 0) SelUnitUID = group->GetUnit(0)->UID;
        group->SetOrder(16, false, false);
      } else if (group->HasOrder(17)) {
        group->DismissGHQ();
        group->SetOrder(17, false, false);
      } else if (group->HasOrder(18)) {
        group->CreateHQStack(nullptr, false, false);
        group->SetOrder(18, false, false);
      } else if (group->HasOrder(19)) {
        group->DetachFromHQ();
        group->SetOrder(19, false, false);
      } else if (group->HasOrder(23)) {
        // CombineSelUnits checks by itself whether the selected units may be combined, so the
        // order can be given for any selection.
        group->SetOrder(23, false, false);
        CombineSelUnits();
      } else if (group->HasOrder(24)) {
        group->SetOrder(24, false, false);
        DetachSelUnit();
      } else if (group->HasOrder(30)) {
        group->SetOrder(30, false, false);
        if (first) first->FormedLevel = 3;
      } else if (group->HasOrder(OrderRedeploy)) {
        // Rule 1 moves a single unit, whose RedeployFrom is -1 until it has been redeployed. The
        // order flag can be cleared at once because that field then remembers the move.
        if (rulStratRedeploy == 1 && first && first->RedeployFrom == -1) {
          StartRegionClickOrder(1);
          group->SetOrder(OrderRedeploy, false, false);
        } else if (rulStratRedeploy == 2 && group->RedeployRegionUID == -1) {
          // Rule 2 moves the whole stack. The redeploy flag stays set and rail is added;
          // OnRollBackStratRedeployOrder clears both.
          StartRegionClickOrder(1);
          group->SetOrder(OrderRail, true, false);
        }
        ShowTimedMessage(Localize("strUnitRedeployProcedure"), 1500);
      } else if (group->HasOrder(OrderDisband) || group->HasOrder(OrderSurrender)) {
        // Disbanding wins if both are set. The stack then gives up its other orders and its move.
        const int32_t kept = group->HasOrder(OrderDisband) ? OrderDisband : OrderSurrender;
        group->KeepOrders(OnlyOrder(kept));
        group->SetPosture(2);
        group->FixROE();
        group->CancelMove(false);
      } else if (group->HasOrder(OrderDistantUnload)) {
        // The order flag stays set while the region is awaited. OnFinalizeDistantUnloadOrder
        // clears it when the region is refused or the troops land at once.
        StartRegionClickOrder(2);
        ShowTimedMessage(Localize("strDistUnloadChooseRegion"), 2000);
      }
    } else if (group->IsMoving()) {
      // The destination stays the same but the means of travel has changed, so the path is found
      // anew first and its costs are worked out from it.
      group->PathExists(group->EndSubSpace, true, false, false);
      group->CalcPathCosts();
      if (PlayerFaction) PlayerFaction->UpdateOverallBalance();
    }
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.OnSpecialOrderClick", "Exception caught:", e.what()}, LogError);
  }
}

void TGameSim::SetOverlay(const std::string& action) {
  const int32_t number = TrailingNumber(action);
  if (number < 1 || number > inoOVLNumber) return;
  // Clicking the overlay that is already shown switches it off, as 0 stands for none.
  Interface.Overlay = Interface.Overlay == number ? 0 : number;
  // Overlay 4 needs the loyalty rule. Without it the click ends at 0, and ShowOverlayName then
  // announces that no overlay is shown.
  if (Interface.Overlay == 4 && !LoyaltyRule) Interface.Overlay = 0;
  ShowOverlayName();
}

void TGameSim::ShowOverlayName() {
  // The index is the overlay number, 0 to 20, so a new name must go in at the place of its number.
  static const char* const names[] = {"strNoOverlay",
                                      "strAllControlsOverlay",
                                      "strSupplyLevel",
                                      "strVPOverlay",
                                      "strLoyaltyLevel",
                                      "strStatesOverlay",
                                      "strGrdRegionsOverlay",
                                      "strWeatherZoneOverlay",
                                      "strWeatherStatusOverlay",
                                      "strEcoCollPointsOverlay",
                                      "strTradeAreaStatusOverlay",
                                      "strTradeAreaOverlay",
                                      "strColPenOverlay",
                                      "strColoniesOverlay",
                                      "strSOIWorthOverlay",
                                      "strRevoltRisksOverlay",
                                      "strPopEthnicsBehavOverlay",
                                      "strDiploStatusOverlay",
                                      "strMetropolOverlay",
                                      "strDeJureOverlay",
                                      "strRelationshipsOverlay"};
  const int32_t overlay = Interface.Overlay;
  // SetOverlay checks against inoOVLNumber, not the length of this list, so the range is tested
  // again here before indexing.
  if (overlay < 0 || overlay > 20) return;
  // Overlay 10 gets 10000 and 17 to 20 get 8000. A duration of 0 still leaves the text up for the
  // linger that CurrentStatusText adds.
  const int32_t duration = overlay == 10 ? 10000 : overlay >= 17 ? 8000 : 0;
  ShowTimedMessage(Localize(names[overlay]), duration);
}

void TGameSim::SetUnitFilter(const std::string& action, int32_t filterCount) {
  const int32_t number = TrailingNumber(action);
  if (number < 1 || number > filterCount) return;
  // The buttons count from 1 and the filter from 0, with -1 for none: "ToFilter3" stores 2, and
  // clicking it again stores -1. Hints exist for filters 0 to 3.
  Interface.UnitFilter = Interface.UnitFilter == number - 1 ? -1 : number - 1;
  if (Interface.UnitFilter >= 0 && Interface.UnitFilter <= 3)
    ShowTimedMessage(Localize("strMapFilter" + std::to_string(Interface.UnitFilter) + "Hint"), 0);
}

void TGameSim::OnMiniMapClick() {
  TPanelState* minimap = Interface.Panel("MINIMAP");
  // A width or height of 0 would be a division by zero below.
  if (!minimap || !minimap->Visible || !RenderInfos || minimap->Width <= 0 || minimap->Height <= 0) return;
  const int32_t mx = RenderInfos->MouseX, my = RenderInfos->MouseY;
  if (mx < minimap->Left || mx > minimap->Left + minimap->Width || my < minimap->Top ||
      my > minimap->Top + minimap->Height)
    return;
  // Scales the distance from the panel's edge up to the map. With a panel 200 wide and a map 4000
  // wide, a click 50 from the left gives 1000. Working in double keeps the fraction until the
  // rounding.
  int32_t x = static_cast<int32_t>(
      std::nearbyint(static_cast<double>(sysGameSimWidth) * (mx - minimap->Left) / minimap->Width));
  int32_t y = static_cast<int32_t>(
      std::nearbyint(static_cast<double>(sysGameSimHeight) * (my - minimap->Top) / minimap->Height));
  if (!LimitMapScn) {
    // The bounds may be stored in either order, and std::clamp requires the lower one first, hence
    // min and max. The player is told when the jump was pulled back to the bounds.
    const int32_t cx = std::clamp(x, std::min(MapBoundX1, MapBoundX2), std::max(MapBoundX1, MapBoundX2));
    const int32_t cy = std::clamp(y, std::min(MapBoundY1, MapBoundY2), std::max(MapBoundY1, MapBoundY2));
    if (cx != x || cy != y) ShowTimedMessage(Localize("strMapJumpBounded"), 0);
    x = cx;
    y = cy;
  }
  JumpX = x;
  JumpY = y;
}

void TGameSim::SetEconomyFilter(int32_t slot) {
  // Stored one higher than the slot, so 0 is free to mean no filter: slots 0 to 6 become 1 to 7.
  // SetRecruitFilter stores its slots 1 to 10 unshifted.
  Interface.EconomyFilter = slot >= 0 && slot <= 6 ? slot + 1 : 0;
  if (TPanelState* panel = Interface.Panel("ECONWIN")) panel->ScrollRow = 0;
  MediaPlaySound("$sndTick");
}

void TGameSim::SetRecruitFilter(int32_t slot) {
  Interface.RecruitFilter = slot >= 1 && slot <= 10 ? slot : 0;
  MediaPlaySound("$sndTick");
}

void TGameSim::OnStackPanelRow(int32_t row) {
  TGroup* group = GetSelGroup();
  TPanelState* panel = Interface.Panel(PanelStackWin);
  // The row counts from the top of the visible part, so the scroll position is added: row 2 with
  // three rows scrolled off is unit 5.
  const int32_t index = row + (panel ? panel->ScrollRow : 0);
  if (!group || index < 0 || index >= group->Count()) return;
  TUnit* unit = group->GetUnit(index);
  // Must come before SelectSingleUnit, which overwrites SelUnitUID. Repeated clicks on one unit
  // step through its sub-units: with three of them the clicks show 0, 1 and 2, the fourth closes
  // the detail and sets -1, and the fifth starts again at 0.
  DetailIndex = unit->UID == SelUnitUID ? DetailIndex + 1 : 0;
  SelectSingleUnit(unit);
  // This also catches a unit without sub-units, since 0 > -1, so GetSubUnit is not asked for an
  // index that does not exist.
  if (DetailIndex > unit->Count() - 1) {
    DetailIndex = -1;
    if (TPanelState* detail = Interface.Panel("MODELDETAIL")) detail->Visible = false;
  } else {
    DetailSubUnitUID = -1;
    ShowSubUnitDetail(unit->GetSubUnit(DetailIndex)->UID);
    MediaPlaySound("$sndTab");
  }
}

void TGameSim::SetMessageCategory(int32_t slot) {
  if (TPanelState* panel = Interface.Panel("MESSAGES")) panel->ScrollRow = 0;
  // Clicking the chosen category again goes to 8 and not to a category of its own slot.
  Interface.MessageCategory = Interface.MessageCategory == slot ? 8 : slot;
  // SelectGameElt opens a message on the second click in a row. Forgetting the last click keeps
  // one made before the change of category from counting as the first.
  LastClickedUID = -1;
  MediaPlaySound("$sndTab");
}

void TGameSim::SetSubFactionFilter(int32_t slot) {
  Interface.SubFactionFilter = slot;
  // Raised even when the same slot is clicked again.
  Interface.SubFactionFilterChanged = true;
  MediaPlaySound("$sndTick");
}

bool TGameSim::OnRegionJumpClick(int32_t uid) {
  // A region click jumps from two places: the objectives page of the ledger, or an event window
  // showing a message of the region list type. Elsewhere false is returned and nothing changes.
  const bool objectivesPage = Interface.Ledger.Open && Interface.Ledger.LedgerPage == ledObjectives;
  bool regionList = false;
  if (Interface.IsShown("stEvtWindow") && PlayerFaction && PlayerFaction->Events)
    if (const TGameEvent* message = PlayerFaction->Events->GetEvent(SelMessage))
      regionList = message->EventType == RegionListMessageType;
  if (!objectivesPage && !regionList) return false;
  const TRegionDef* region = RegionDefs && uid >= 0 && uid < RegionDefs->Count() ? RegionDefs->Get(uid) : nullptr;
  if (!region) return false;
  JumpX = region->CenterX;
  JumpY = region->CenterY;
  // Both windows are closed, whichever the click came from, so the map can be seen.
  Interface.Ledger.Open = false;
  Interface.Shown.erase("stEvtWindow");
  return true;
}

void TGameSim::SetSpecialOrderTab(int32_t slot) {
  if (slot < 0 || slot > 2) return;
  Interface.SpecialOrderTab = slot;
  MediaPlaySound("$sndTab");
}

}  // namespace tolk
