// The root object of a game (TGameSim): what it owns, the loaded game's state, the game file and the game-wide refreshes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/save_blocks.h"
#include "core/sym_matrix.h"
#include "game/ui_elements.h"

namespace tolk {

class GameMapHazardWorld;
class TAirModule;
class TBlockCopies;
struct TLeftOutBlock;
class TAIAgentDefs;
class TAgendaDefs;
class TColonialModule;
class TEcoModule;
class TEthnics;
class TEventStates;
class TFacAttribDefs;
class TFacAttribsOverrides;
class TFaction;
class TFactionMods;
class TFactions;
class TGameEvent;
class TMapAleaDefs;
class TMapAleas;
class TMerchandises;
class TModel;
class TRegion;
class TRegionCmns;
class TReligions;
class TResearchDefs;
class TRenderInfos;
class TReplay;
class TRgnDecisionDef;
class TRgnDecisionDefs;
class TRulerDefList;
class TScriptEngine;
class TStructure;
class THost;
class TGroup;
class TUnitDef;
class TUnit;
class TSubUnit;
class TWeather;
struct TGameDialogs;

// File kinds of a loaded game (DataType).
constexpr int32_t DataTypeScenario = 0;
constexpr int32_t DataTypeHost = 1;
constexpr int32_t DataTypeTurn = 2;

// The hourglass cursor that file work shows.
constexpr int32_t CursorHourglass = -11;

// CalcRegionCommons flags.
constexpr int32_t RegionCommonsFull = 16;
constexpr int32_t RegionCommonsBase = 4;

// Number of lines before the first block of a game file: the start tag, 29
// header lines and 21 placeholder lines.
constexpr int32_t GameFileHeaderLines = 51;

// The root of a game. One instance lives through the program (see
// CreateGameSim); loading or starting a game fills it and Flush empties it.
class TGameSim {
 public:
  // Builds what the object owns, in the order the rest of the program
  // expects to find them (the factions before the turn processor's tables,
  // the definition tables before the region state).
  TGameSim();
  // Frees what it owns; the unit-model list stays for the program's end.
  ~TGameSim();
  TGameSim(const TGameSim&) = delete;
  TGameSim& operator=(const TGameSim&) = delete;

  // ---- Life of a game ----
  // ---- Game commands: new game, load, save, end turn ----
  // A scenario was picked: loads it as the new game (data type 0).
  void OnNewGame_FilePicked(const std::string& path);
  // The player's faction was picked: makes the game folder and its first
  // host and turn files, and the player's turn file the game file.
  void OnNewGame_FactionPicked(int32_t factionUID);
  // Loads a turn file (and the player's orders of the turn when present).
  // False when it could not be read or its password was refused.
  bool OnLoadGame_FilePicked(const std::string& path);
  // Writes the player's orders file; false when it could not be written.
  bool OnSaveGame(bool openNameDialog);
  // Saves the orders and, on the machine holding the host file, starts the turn.
  void OnEndTurn();
  // The scenario picked for the new game, until the faction is picked.
  std::string NewGameScenario;
  bool ForceEndTurn = false;
  bool GameStarted = false;

  // Puts the interface state of a game back to its start values.
  void ResetVariables();
  // Allocates the system UIDs of the fixed interface elements, once.
  void BindSysObjects();
  // Drops the loaded game: no faction left, the game UIDs start again.
  void Flush();
  // Completes the state after a game file was read.
  void FinalizeLoading();
  // 0 reads as 12; also sets the days per turn.
  void SetTurnsPerYear(int32_t turnsPerYear);

  // ---- The game file ----
  // Empties text and writes the game file into it, each line ended by CR LF:
  // the whole game when viewer is nullptr, else that faction's view (without
  // the event states). With copies, the file is one of a set written from a
  // game that does not change between them: the whole game's file keeps in
  // copies the blocks a faction's view holds alike (every stack, the region
  // and weather blocks), and a faction's view written after it copies them.
  // The whole game's text must then stay as it is while the views are written.
  // With leftOut too, a view leaves the region and weather blocks it would
  // copy out of its text and gives in leftOut where they go, for the file to
  // be saved from the two parts and the whole game's text around them (a
  // copy of a whole map's blocks for every faction's file saved).
  bool Serialize(std::string& text, const TFaction* viewer = nullptr, TBlockCopies* copies = nullptr,
                 TLeftOutBlock* leftOut = nullptr);
  // The same, as a list of lines.
  bool Serialize(TextLines& lines, const TFaction* viewer = nullptr);
  // Reads a game file. Blank lines before the start tag and after the end
  // tag are passed over. True only when everything was read; on a failure
  // the game is flushed, so that nothing half-read stays.
  bool UnSerialize(const BlockLines& lines);
  // Reads the rules-options line into the settings when rulReadFromScen is
  // on and the line has at least 40 fields.
  static void UnSerializeRulesOptions(std::string_view text);
  // The first faction of the game whose three-letter tag equals tag.
  TFaction* FindFactionByTag(std::string_view tag) const;

  // ---- Refreshes and look-ups ----
  void CalcRegionCommons(int32_t flags);
  void CalcExportedRegions(int32_t mode);
  void CalcUserInterfaceLookups();
  void CalcRegionClaims();
  int32_t GetRegionClaimCount(int32_t regionUID) const;
  // The faction (nullptr when index is not below the count) and the decision
  // UID (-1 then) of a region's index-th claim.
  TFaction* GetRegionClaim(int32_t regionUID, int32_t index, int32_t& decisionUID) const;
  // The font of map texts for the zoom, and the size offset.
  void GetMapTextFont(std::string& font, int32_t& sizeOffset) const;

  // ---- Scenario building and small services ----
  // Builds scenarios from the Scripts folder's scripts in editor mode; true
  // when one was built.
  bool CheckScript();
  void PushCursor(int32_t cursor);
  void PopCursor(bool all);
  // A hook that long loops call; it does nothing.
  void ProgressTick() {}

  // ---- Game identity and turns ----
  int32_t CurrentTurn = 0;
  int32_t LastTurn = 0;
  int32_t StartTurn = 0;
  int32_t TurnsPerYear = 12;
  int32_t RandomSeed = 0;
  std::string GameName;
  int32_t ForcedTurn = 0;

  // ---- Game file ----
  std::string GameFile;
  int32_t DataType = DataTypeScenario;
  std::string FileVersion;
  bool Loading = false;
  bool GameLoaded = false;
  bool OnlineGame = false;

  // ---- Factions ----
  TFactions* Factions = nullptr;        // the program-wide game list, owned by this object while it lives
  TFactions* ActiveFactions = nullptr;  // not owned
  TFaction* PlayerFaction = nullptr;    // not owned
  TFaction* VPLeader = nullptr;         // not owned
  TFaction* VPRunnerUp = nullptr;       // not owned

  // ---- Scenario texts ----
  std::string ScenDispName, ScenText, Side1, Side2, ScenFavored, ScenBackGround1, ScenBackGround2, ScenDuration;
  bool IsTutorial = false;
  bool LoyaltyRule = false;
  std::string ScenarioPicture;
  // The two global supply modifiers (percent) that scripts set.
  int32_t GlobSupplyMod1 = 100;
  int32_t GlobSupplyMod2 = 100;

  // ---- Map bounds ----
  int32_t MapBoundX1 = 0, MapBoundY1 = 0, MapBoundX2 = 0, MapBoundY2 = 0;

  // ---- Owned modules and tables ----
  std::unique_ptr<TMerchandises> Merchandises;
  std::unique_ptr<THost> Host;  // the turn processor
  std::unique_ptr<TScriptEngine> ScriptEngine;
  std::unique_ptr<TWeather> Weather;  // also the program-wide game weather while it lives
  std::unique_ptr<TEventStates> EventStates;
  std::unique_ptr<TEthnics> Ethnics;
  std::unique_ptr<TReligions> Religions;
  std::unique_ptr<TResearchDefs> ResearchDefs;  // empty while the game is played without research
  std::unique_ptr<TRulerDefList> RulerDefs;
  std::unique_ptr<TMapAleaDefs> MapAleaDefs;
  std::unique_ptr<TAIAgentDefs> AIAgentDefs;
  std::unique_ptr<TAgendaDefs> AgendaDefs;  // one per agenda kind
  std::unique_ptr<TFactionMods> FactionMods;
  std::unique_ptr<TFacAttribDefs> FacAttribDefs;
  std::unique_ptr<TFacAttribsOverrides> FacAttribOverrides;
  std::unique_ptr<TRgnDecisionDefs> RgnDecisionDefs;
  std::unique_ptr<TRegionCmns> RegionCmns;
  std::unique_ptr<TEcoModule> EcoModule;  // the trade areas and prices
  std::unique_ptr<TColonialModule> ColonialModule;  // the colonial areas and rules
  std::unique_ptr<GameMapHazardWorld> MapHazardWorld;
  std::unique_ptr<TMapAleas> ActiveMapAleas;

  // ---- Interface state ----
  int32_t SelGroupUID = -1;  // the selected stack, by UID (looked up when used)
  TIntList SelUnits;
  int32_t SelUnitUID = -1;
  int32_t SelStructureUID = -1;
  int32_t SelRegion = -1;
  int32_t SelOther = -1;
  int32_t HighlightUID = -1;
  int32_t HoverUID = -1;
  int32_t ActiveWindow = -1;
  int32_t JumpX = -1, JumpY = -1;
  std::string YesNoText;
  bool MapRebuild = false;
  TRenderInfos* RenderInfos = nullptr;  // given by the shell; not owned
  std::vector<std::string> RegionClaims;
  TIntList MarkedRegions;
  int32_t TextPanelLines = 8;
  int32_t HostingProgress = -1;
  std::string HostingStatus;
  bool BombardAnim = false;
  int32_t BombardX = 0, BombardY = 0;
  // System UIDs: the message rows of the player's turn messages and the hint box.
  TIntList MessageRowUIDs;
  int32_t HintBoxUID = -1;
  // The fixed interface elements, one table per row of the binding order;
  // empty until BindSysObjects ran.
  std::vector<std::vector<int32_t>> SysObjectUIDs;
  bool SysObjectsBound = false;
  int32_t SysIndex1 = 0, SysIndex2 = 0;  // the two indices set to -1 after binding
  std::vector<std::unique_ptr<TStructure>> SampleStructures;

  // ---- Region look-ups (refreshed by the Calc operations) ----
  TIntList ExportedRegions;
  bool RegionsInViewChanged = false;
  TIntList TradeBoxRegions1, TradeBoxRegions2;
  TIntList HarborWaterRegions;
  // The ranks of the factions by victory points (faction UID to rank, 1 the
  // most): among the factions of kind 0, and among all.
  TDoubleList VPRanksKind0;
  TDoubleList VPRanksAll;

  // ---- Scenario building and hints ----
  bool ScenarioBuilt = false;
  bool SwitchToMap = false;
  TIntList CursorStack;
  int32_t ScreenCursor = 0;
  TIntList UsedHints;
  std::string CurrentHint;
  std::string HostingTip;

  // ---- Structure drop on the map ----
  // The player drops the sample structure of the economy panel's slot on the
  // region: built at once in editor mode, else started when the overall
  // balance covers its cost there. False when nothing was dropped.
  bool DropStructure(int32_t slot, int32_t regionUID);

  // ---- Battle narrative and the combat display record ----
  // The combat events of the round being fought (event code to a "|"-joined
  // text); the battle engine empties it at the end of every round.
  TMixedDoubleList CombatEvents;
  // What the combat gauge shows of the battle the player watches.
  int32_t CbtPowerRatio = 0;
  std::string CbtLeftFlag, CbtRightFlag, CbtLeftLeader, CbtRightLeader;
  int32_t CbtDay = 0, CbtRange = 0, CbtLeftStrength = 0, CbtRightStrength = 0, CbtLeftEntrench = 0,
          CbtRightEntrench = 0;
  // Three lines of the current round, three of the round before, three of the one before that.
  std::array<std::string, 9> CbtNarrative;
  // The region whose battle is being drawn; -1 when none.
  int32_t WatchedBattleRegion = -1;

  // ---- Air module ----
  // The air warfare of the game, made after the economy module.
  std::unique_ptr<TAirModule> AirModule;

  // ---- Options window: the pause after a battle ----
  // 0 pauses the game after a battle the player watched, -1 never.
  int32_t BattlePause = -1;
  // ---- Saved-game folder operations (saved_games.cpp) and map editor keys (map_editor_keys.cpp) ----
  // The load-game picker's rows, by index, act on the folder of the row's
  // file; -1 copies the loaded game. Defined in saved_games.cpp.
  void DeleteSavedGame(int32_t row);
  void RestorePreviousTurn(int32_t row);
  void CopySavedGame(int32_t row);
  // The picker's file list: each row's file path (at most 128 rows).
  std::vector<std::string> FileListPaths;
  bool FileListDirty = false;  // the picker must rebuild its list
  std::string FileListFilter;  // the picker's filter text
  std::string EditedGameName;  // the name typed in the string-edit dialog
  // The map editor's keys for the region under the mouse (map_editor_keys.cpp).
  void NudgeRegionCoo(int32_t index, int32_t keyCode);
  void NudgeDoodad(int32_t index, int32_t keyCode);
  void NudgeDynGx(int32_t index, int32_t keyCode);
  void SetSpriteFacing(int32_t facing);
  int32_t HoverRegion = -1;     // the region under the mouse; -1 none
  std::string EditorStatusText;  // the map console's line about the edited item

 private:
  void ReadHeaderTexts(const BlockLines& lines);
  bool ReadBlocks(const BlockLines& lines, int32_t& step);
  void RankFactions();

  // ---- Online account link: the code the code dialog accepted ----
 public:
  std::string OnlineCode;

  // ---- Player input: selection, drops and the status line (player_input_*.cpp) ----
 public:
  TInterfaceState Interface;  // the panels and shown states the handlers switch
  int32_t DetailSubUnitUID = -1, DetailModelUID = -1, DetailIndex = -1;
  int32_t LastClickedUID = -1;
  int32_t PickedUID = -2147483647 - 1;
  int32_t SelMessage = -1;
  int32_t MouseMapX = 0, MouseMapY = 0;
  int32_t MouseButton = 0;
  int32_t KeyShift = 0;  // 1 Shift, 2 Alt, 4 Ctrl
  int32_t PressedUID = -1;
  std::string StatusText;
  uint64_t StatusExpiry = 0;
  int32_t SelObject = -1;  // the selected region-decision definition
  // The order waiting for a region click: 0 none, 1 strategic redeployment,
  // 2 distant unload; its region is -999 while waiting, -1 none.
  int32_t PendingOrderKind = 0;
  int32_t PendingOrderRegion = -1;
  bool LeftReleased = false, RightReleased = false;
  // The recruit panel's unit definitions and the decision panel's decisions, by slot.
  TIntList RecruitSlots;
  TIntList DecisionSlots;
  void ShowTimedMessage(const std::string& text, int32_t duration);
  // The status line's text now: empty once the tick count passed the expiry by more than 2000 ms.
  std::string CurrentStatusText();
  TGroup* GetSelGroup() const;
  void SetSelGroup(TGroup* group);
  void SelectSingleUnit(TUnit* unit);
  int32_t GetSelUnitCount() const { return SelUnits.Count(); }
  TUnit* GetSelUnits(int32_t index) const;
  int32_t IndexOfSelUnit(const TUnit* unit) const;
  void SetActiveWindow(int32_t panelUID);
  TGroup* GetGroupFromGME(const TGameElt& elt) const;
  TUnit* GetUnitFromGME(const TGameElt& elt) const;
  TSubUnit* GetSubUnitFromGME(const TGameElt& elt) const;
  TStructure* GetStrucFromGME(const TGameElt& elt) const;
  bool CanSelectGameElt(const TGameElt& elt);
  int32_t SelectGameElt(const TGameElt& elt);
  void UnSelectGameElt();
  void OnMultiSelect(int32_t unitUID);
  void ShowSubUnitDetail(int32_t subUnitUID);
  void OpenMessage(int32_t row);
  bool IsDraggable(const TThing& elt) const;
  bool DropGameObject(const TThing& dragged, const TThing& target);
  bool UnifiedDrop(const TGameElt& dragged, const TThing& target);
  bool DropUnit(const TGameElt& dragged);
  bool DropDecision(const TGameElt& dragged);
  bool DisbandNewRecruits(TGroup* group);
  // The slot of a build, recruit or decision button's UID; -1 when none.
  int32_t GetBuildSlot(int32_t uid) const;
  bool ShiftHeld() const;
  bool CtrlHeld() const;
  // ---- Click dispatch and button commands (player_input_buttons.cpp) ----
  void DispatchEvent(int32_t uid);
  int32_t GetBtnState(int32_t uid);
  void ScrollPanel(const std::string& panel, int32_t step);
  int32_t LastDispatchedUID = -1;
  // Places in the first table of fixed elements (SysObjectUIDs[0]) of the
  // single elements the dispatcher tells apart.
  static constexpr size_t SysDiplomacySwitch = 0, SysCommercialSwitch = 1, SysSeaTradeSwitch = 2,
                          SysColonialSwitch = 3, SysCapitalButton = 4, SysYesNoOK = 5, SysStringEditOK = 6;
  // The structure with that UID among those of the regions drawn in the
  // current frame; nullptr when none.
  TStructure* FindExportedStructure(int32_t uid) const;
  // ---- Game commands of the buttons (player_input_commands.cpp) ----
  // The file picker opens on the scenarios, returning to the main menu.
  void OpenNewGamePicker();
  // The file picker opens on the saved turns.
  void OnLoadGame();
  // Back to the game being played, or the last game played is loaded.
  void OnContinueGame();
  // The file picker opens on the replays.
  void OnLoadReplay();
  // The replay of the player's faction of the loaded game, when its file is there.
  void OnShowReplay();
  void OnSwitchMilitary();
  void OnSwitchEconomy();
  void OnSwitchDiplomacy();
  // A button of the replay viewer's controls, by its slot.
  void OnReplayControl(int32_t slot);
  // Shows a replay that was read whole, from its first position and its header's view.
  void WatchReplay(std::unique_ptr<TReplay> replay, bool fromGame);
  // The replay being watched.
  std::unique_ptr<TReplay> Replay;
  bool ReplayRunning = false;
  bool ReplayFromGame = false;  // shown from a loaded game rather than picked
  // The file picker's replays, each holding only its header; emptied when a replay opens.
  std::vector<std::unique_ptr<TReplay>> ReplayFiles;
  // Where the viewer is in the replay: the position the controls move (-1
  // before the first day), and the play mode (0, 1 or 2).
  int32_t ReplayPosition = -1;
  int32_t ReplayPlayMode = 0;
  // The region whose battles of the replay's current snapshot the battle report shows; -1 none.
  int32_t ReplayBattleRegion = -1;
  // ---- Panel clicks (player_input_panels.cpp) ----
  void SetGroupPosture(int32_t slot);
  void SetGroupROE(int32_t slot);
  void OnSpecialOrderClick(int32_t uid);
  void StartRegionClickOrder(int32_t kind);
  void SetOverlay(const std::string& action);
  void ShowOverlayName();
  void SetUnitFilter(const std::string& action, int32_t filterCount);
  void OnMiniMapClick();
  void SetEconomyFilter(int32_t slot);
  void SetRecruitFilter(int32_t slot);
  // A row of the stack panel: its unit alone selected; the same row again steps through its sub-units' cards.
  void OnStackPanelRow(int32_t row);
  void SetMessageCategory(int32_t slot);
  void SetSpecialOrderTab(int32_t slot);
  // A sub-faction filter button: its slot becomes the recruit panel's sub-faction filter, marked changed.
  void SetSubFactionFilter(int32_t slot);
  // A stack tab under the mouse with a stack selected: a right click flips the tab of the selected stack (or of
  // the player's stack clicked); a left click with Alt alone opens the renaming of the selected stack. True when
  // the click was taken.
  bool OnStackTabClick(int32_t uid, TGameDialogs& dialogs);
  // A left click with Alt alone over a stack tab, with a selected stack that is no headquarters stack, opens the
  // string-edit dialog on the stack's name; an ROE button then leaves the rules of engagement alone. True when
  // the dialog opened.
  bool OpenStackRename(TGameDialogs& dialogs);
  // With the ledger on its objectives page or the event window on a region-list message, a region UID jumps to
  // that region's centre and closes both. True when it jumped.
  bool OnRegionJumpClick(int32_t uid);
  // ---- Economy structure list, structure razing, queued decisions (player_input_panel_rows.cpp) ----
  // The structures the economy panel lists (UIDs, by list position) and the system UIDs of its rows: the
  // panel's export rebuilds both every frame.
  TIntList EconomyListStructures;
  TIntList EconomyRowUIDs;
  // The system UIDs of the indicator lines of the region under the mouse, one per line; rebuilt every frame.
  TIntList RegionIndicatorRowUIDs;
  // A click on the economy list's rows or its activation and upgrade columns, in the economy mode with a
  // selected region. True when a left click in a column took the click (the dispatch stops).
  bool OnEconomyListClick(int32_t uid);
  // The selected structure of the player's: one not started yet is cancelled, any other has its raze request
  // flipped. Refused for a started structure in an enemy's region that is not one of the player's own.
  void ToggleStructureRaze();
  // A right click on an indicator line of the region under the mouse takes back the player's decision queued
  // there that the line shows. True when the click was taken (removed or refused with a message).
  bool RemoveQueuedDecision(int32_t uid);
  // ---- Region-click orders, combining and detaching (player_input_region_orders.cpp) ----
  // The frame's region click: takes the clicked region for a waiting order and finalizes it.
  void ExportRegionFirstClick();
  void OnFinalizeStratRedeployOrder();
  void OnRollBackStratRedeployOrder();
  void OnFinalizeDistantUnloadOrder();
  bool CanCombineSelUnits();
  void CombineSelUnits();
  bool CanDetachSelUnit();
  void DetachSelUnit();
  // Where a dropped counter goes, from the mouse, on the placement grid.
  void DropPosition(const TGroup& group, bool unitDrag, int32_t& x, int32_t& y) const;
  // ---- Selection: the selected structure, region and decision, the detail cards, the pickers ----
  // (player_input_selection.cpp, player_input_details.cpp)
  // The region whose structure list holds SelStructureUID; -1 for a sample
  // structure of the build panels.
  int32_t SelStructureRegion = -1;
  // The row of the player's turn message last selected or opened; -1 none.
  int32_t CurrentMessageRow = -1;
  // The tick count at which a message's sound paused the music; 0 never.
  uint64_t MusicPausedAt = 0;
  // The selected structure: a sample structure of the build panels or a
  // structure of a region; nullptr when none or when it is gone.
  TStructure* GetSelStructure() const;
  void SetSelStructure(TStructure* structure);
  void ClearSelStructure();
  // The player faction's record of the selected region; nullptr when none.
  TRegion* GetSelRegion() const;
  void SetSelRegion(TRegion* region);
  // The selected region-decision definition of the decision panels.
  TRgnDecisionDef* GetSelObject() const;
  void SetSelObject(const TRgnDecisionDef* definition);
  void SetHighlightUID(int32_t uid);
  TModel* GetSubModelFromGME(const TGameElt& elt) const;
  void ShowModelDetail(int32_t modelUID);
  TSubUnit* GetDetailSubUnit() const;
  TModel* GetDetailModel() const;
  // The row of the file picker's list whose UID it is; -1 when none.
  int32_t GetFileSlot(int32_t uid) const;
  // Whether the region is among those the current frame draws.
  bool IsRegionExported(int32_t regionUID) const;
  TGameEvent* GetCurrentMessage() const;
  // The message list's colour for the message: red for a highlighted
  // message (display class 2), else black.
  static uint32_t GetMessageColour(const TGameEvent& message);
  // Loads a replay file (the picked row's when path is empty) and shows it.
  void OnLoadReplay_FilePicked(const std::string& path);
  // Puts the detail cards, the message rows and the selected structure back
  // to none: the UIDs of a dropped game are given again in the next one.
  void ResetSelectionDetails();
  // The sound of a dropped stack's move towards the region; the chance draws
  // come from the display generator (player_input_drops.cpp).
  std::string DropMoveSound(const TGroup& group, int32_t regionUID) const;
  // The sound of a recruit of the unit definition dropped on the map.
  static std::string RecruitSound(const TUnitDef& def);
  // One of a decision's "|"-separated sounds, drawn when there are several; empty when none.
  static std::string DecisionSound(const std::string& soundsPlayed);
  // The combine button's tooltip: lines separated by the section sign (player_input_region_orders.cpp).
  void GetCombineHint(std::string& text);
};

// The rules-options line of the game file.
std::string SerializeRulesOptions();
// The faction UID of a game file's header (its second line); -2147483648
// when that line is not a number.
int32_t GetFileFactionUID(const BlockLines& lines);
// 4 when the game has ended, else 0.
int32_t GetGameEndState();
bool IsProductionTurn();
// Draws a new hint when asked and sets the hosting tip to prefix, hint, suffix.
void PickRandomName(const std::string& prefix, const std::string& suffix, bool drawNew);
// Adds a faction of the definition tagged tag to the game being built.
bool AddFactionByTag(std::string_view tag);

namespace detail {
// Set by CreateGameSim and FreeGameSim only.
extern TGameSim* GameSimInstance;
}  // namespace detail

// The one root object; nullptr before CreateGameSim and after FreeGameSim.
// Inline: it is asked for at nearly every rule.
inline TGameSim* GameSim() { return detail::GameSimInstance; }
// Makes the root object (freeing one that exists first).
TGameSim& CreateGameSim();
void FreeGameSim();

// A header integer: the trimmed text as a whole decimal 32-bit number.
bool ParseHeaderInt(std::string_view text, int32_t& value);

// True in the window-less background-hosting mode (command line "host").
extern bool BackgroundHosting;
// The program-wide flag of the map bounds: set at start, cleared when a game
// file's bounds are used.
extern bool WholeMap;
// A program-wide integer that only the game file reads and writes back.
extern int32_t GameFileReservedValue;

}  // namespace tolk
