// The game file (scenario, host and turn files): its header, its rules-options line and its blocks, written and read.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/fields.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/random.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "definitions/active_map_hazards.h"
#include "definitions/merchandise.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/treaty_matrix.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "hosting/weather.h"
#include "map/region_common.h"
#include "script/event_states.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr std::string_view StartTag = "{Gamesim}";
constexpr std::string_view EndTag = "{/Gamesim}";
constexpr std::string_view DiploReserved = "RSV-DIPLO";
constexpr std::string_view DiploObjectsReserved = "You don't really want to know what should be there...";
constexpr std::string_view SupplyModTag = "GlobSupplyMod";
constexpr int32_t FirstPlaceholderLine = 30;
constexpr int32_t FirstPlaceholderNumber = 3;
constexpr int32_t RulesFieldCount = 49;
constexpr int32_t RulesFieldsNeeded = 40;
// The region and weather blocks, kept as one among a set's copies.
constexpr TBlockCopies::Key SharedBlocksKey{TBlockCopies::SharedStateKind, 0, 0};

// The room a game file's text is given before it is written: as large as the
// largest written so far, and, before the first, an eighth more than the
// bytes of the last game file read from a text. A hosted turn writes its host
// file first, after reading one of about its size: grown step by step, the
// text of tens of megabytes would be moved again and again into fresh memory.
size_t LargestGameText = 0;
size_t LastReadGameText = 0;

// The header lines that hold numbers a game cannot do without: a damaged one
// is refused rather than read as 0 (turn 0, no player faction).
constexpr int32_t StrictIntLines[] = {1, 2, 3, 17, 18, 19};

// The kind of one field of the rules-options line.
enum class RuleKind { Flag, Int, OpReserve, SupplyFrequency, Maintenance, ProductionIndexes };

struct RuleField {
  RuleKind kind;
  bool* flag;
  int32_t* number;
};

std::vector<RuleField> RuleFields() {
  auto f = [](bool& v) { return RuleField{RuleKind::Flag, &v, nullptr}; };
  auto n = [](int32_t& v) { return RuleField{RuleKind::Int, nullptr, &v}; };
  return {f(rulNewTrench),
          f(rulCohesion),
          n(rulSupply),
          f(rulBlockade),
          n(rulNationalMorale),
          f(rulCaptureWSU),
          f(rulPrisoners),
          RuleField{RuleKind::OpReserve, nullptr, &rulOpReserve},
          f(rulStraitBlockOn),
          f(rulExtFortFiring),
          n(rulBreachForAssault),
          f(rulRiverMove),
          f(rulRailMove),
          f(rulWindGauge),
          f(rulROE),
          f(rulRiverFreeTrpstSup),
          n(rulAutoGarrison),
          f(RemoveDivHQ),
          f(rulAutoInterceptLand),
          f(rulAutoInterceptNav),
          f(rulAutoInterceptAir),
          f(rulHasSteamShips),
          f(rulSimpleLoyalty),
          f(rulShipsUseRepl),
          n(rulEngagementPts),
          n(rulEconomyMode),
          n(rulCommerceMode),
          n(rulColonialMode),
          n(rulDiplomacyMode),
          n(rulSocialMode),
          n(rulExploration),
          f(rulResearches),
          f(rulPrestige),
          f(rulCrossNationGHQ),
          f(rulGenericPromotions),
          RuleField{RuleKind::SupplyFrequency, nullptr, &rulSupplyFrequency},
          RuleField{RuleKind::Maintenance, nullptr, &rulUnitMaintainance},
          RuleField{RuleKind::ProductionIndexes, nullptr, nullptr},
          n(rulCommandChain),
          n(rulAirRules),
          f(rulSupplyDecay),
          n(rulPoliticalMode)};
}

// A field of the rules line as an integer, 0 when it is not one.
int32_t RuleInt(std::string_view field) {
  int32_t value = 0;
  return ParseHeaderInt(field, value) ? value : 0;
}

// A header integer; 0 when the line is not a number (for the lines whose
// damage has a defined fallback).
int32_t LenientInt(std::string_view line) {
  int32_t value = 0;
  return ParseHeaderInt(line, value) ? value : 0;
}

// Header texts are escaped like every text on a line of its own, so that a
// text holding a line break cannot shift the positional lines after it.
std::string HeaderText(std::string_view text) { return EncodeLineText(text); }
std::string HeaderTextValue(std::string_view line) { return DecodeSaveText(line); }

// Text slot 1 of the side's leading faction (its first three characters).
std::string SideText(const TGameSim& game, const std::string& side) {
  if (side.size() < 3) return "--";
  const TFaction* faction = game.FindFactionByTag(std::string_view(side).substr(0, 3));
  return faction ? faction->TextSlots[TFaction::TextPickerText] : "--";
}

// The top-level blocks after the header: each begins with a line of two
// blanks and its tag, ends with two blanks and the closing tag, and is given
// as the range of the file's lines it holds, each line trimmed.
struct FileBlock {
  std::string_view tag;
  int32_t line = 0;  // the line of its start tag
  BlockLines lines;
};

bool SplitBlocks(const BlockLines& lines, std::vector<FileBlock>& blocks) {
  const int32_t last = static_cast<int32_t>(lines.size()) - 1;  // the end tag
  // The bytes of lines held in a text as they stand in it; none for lines
  // held as views or given trimmed.
  const char* const text = lines.Trimmed() ? nullptr : lines.HeldText();
  const uint32_t* const starts = lines.HeldStarts();
  for (int32_t i = GameFileHeaderLines; i < last;) {
    const std::string_view open = lines[static_cast<size_t>(i)];
    if (open.size() < 4 || open.substr(0, 3) != "  {" || open[3] == '/' || open.back() != '}') {
      WriteLog({"TGameSim.UnSerialize", "Line", i, "is not the start of a block:", open}, LogError);
      return false;
    }
    FileBlock block;
    block.tag = open.substr(3, open.size() - 4);
    block.line = i;
    const auto isClose = [&block](std::string_view line) {
      return line.size() == block.tag.size() + 5 && line.substr(0, 4) == "  {/" && line.back() == '}' &&
             line.substr(4, block.tag.size()) == block.tag;
    };
    int32_t j = i;
    // Nearly every line of a block is one of its own lines, nested further
    // in: one that starts with two blanks and a byte other than "{" is
    // neither a wrong line nor the end line, and is passed over from its
    // first bytes in the file's text (a "\r" or "\n" is no blank, so a
    // line shorter than two bytes is never passed over).
    // The two blanks are compared as one pair of bytes (alike in either byte order).
    const auto passedOver = [text, starts](int32_t line) {
      const char* const first = text + starts[line];
      uint16_t pair;
      std::memcpy(&pair, first, 2);
      return pair == 0x2020 && first[2] != '{';
    };
    // Most lines are nested at least two levels in, and start with four
    // blanks: four lines are looked at together, with one test of their
    // first four bytes for the four (a line's first four bytes lie in the
    // text, for the end line of at least ten follows it). The four bytes
    // are compared as one word (alike in either byte order).
    const auto notFourBlanks = [text, starts](int32_t line) {
      uint32_t word;
      std::memcpy(&word, text + starts[line], 4);
      return word ^ 0x20202020U;
    };
    for (; j < last; ++j) {
      if (text) {
        for (;;) {
          while (last - j >= 4 &&
                 (notFourBlanks(j) | notFourBlanks(j + 1) | notFourBlanks(j + 2) | notFourBlanks(j + 3)) == 0)
            j += 4;
          if (j >= last || !passedOver(j)) break;
          ++j;
        }
        if (j >= last) break;
      }
      const std::string_view line = lines[static_cast<size_t>(j)];
      if (line.substr(0, 2) != "  ") {
        WriteLog({"TGameSim.UnSerialize", "Line", j, "is not a line of the block opened on line", i, ":", line},
                 LogError);
        return false;
      }
      if (isClose(line)) break;
    }
    if (j >= last) {
      WriteLog({"TGameSim.UnSerialize", "The block opened on line", i, "has no end tag:", open}, LogError);
      return false;
    }
    block.lines = lines.Range(static_cast<size_t>(i), static_cast<size_t>(j - i + 1), true);
    blocks.push_back(std::move(block));
    i = j + 1;
  }
  return true;
}

// The blocks the last split of a file's text found, kept for the next
// reading of the same lines: a host file is read twice from one text in a
// turn, and a text's lines never change once it holds them. The blocks are
// taken only for the lines of the same assignment of a text (see
// TBraceLines), from the same line on and as many, which the split would
// cut alike, without a line logged; lines of another text, or held as a
// list, are split anew.
struct KeptSplit {
  uint64_t assignment = 0;  // 0: none kept
  const uint32_t* starts = nullptr;
  size_t count = 0;
  std::vector<FileBlock> blocks;

  static uint64_t AssignmentOf(const BlockLines& lines) {
    const TBraceLines* const braces = lines.HeldBraces();
    return braces && !lines.Trimmed() ? braces->assignment : 0;
  }
  bool Holds(const BlockLines& lines) const {
    return assignment != 0 && AssignmentOf(lines) == assignment && lines.HeldStarts() == starts &&
           lines.size() == count;
  }
};
KeptSplit keptSplit;

// The blocks of the lines, from the kept split when it holds them, else split
// (false, logged, for lines that are no blocks); taken out of the kept split
// while they are read, and kept again by KeepSplit.
bool SplitOrKeptBlocks(const BlockLines& lines, std::vector<FileBlock>& blocks) {
  if (keptSplit.Holds(lines)) {
    blocks.swap(keptSplit.blocks);
    keptSplit.assignment = 0;
    return true;
  }
  return SplitBlocks(lines, blocks);
}

void KeepSplit(const BlockLines& lines, std::vector<FileBlock>& blocks) {
  const uint64_t assignment = KeptSplit::AssignmentOf(lines);
  if (assignment == 0) return;
  keptSplit.assignment = assignment;
  keptSplit.starts = lines.HeldStarts();
  keptSplit.count = lines.size();
  keptSplit.blocks.swap(blocks);
}

}  // namespace

bool ParseHeaderInt(std::string_view text, int32_t& value) {
  const std::string_view trimmed = TrimmedView(text);
  if (trimmed.empty()) return false;
  const char* first = trimmed.data();
  const char* end = first + trimmed.size();
  int32_t parsed = 0;
  const auto [ptr, ec] = std::from_chars(first, end, parsed);
  if (ec != std::errc() || ptr != end) return false;
  value = parsed;
  return true;
}

// ---- The rules-options line ----

std::string SerializeRulesOptions() {
  std::string text;
  for (const RuleField& field : RuleFields()) {
    switch (field.kind) {
      case RuleKind::Flag:
        text += *field.flag ? "1" : "0";
        break;
      case RuleKind::ProductionIndexes:
        // An empty value would leave an empty field; "A" stands for it.
        if (rulProductionIndexes.empty()) rulProductionIndexes.assign(1, 'A');
        text += rulProductionIndexes;
        break;
      default:
        text += IntToText(*field.number);
        break;
    }
    text += "|";
  }
  for (int32_t i = 0; i < 7; ++i) text += i < 6 ? "999|" : "999";
  return text;
}

void TGameSim::UnSerializeRulesOptions(std::string_view text) {
  if (!rulReadFromScen) return;
  const std::vector<std::string_view> fields = ExactFields(text);
  if (static_cast<int32_t>(fields.size()) < RulesFieldsNeeded) return;
  const std::vector<RuleField> rules = RuleFields();
  for (size_t i = 0; i < rules.size() && i < fields.size(); ++i) {
    const std::string_view field = fields[i];
    const RuleField& rule = rules[i];
    switch (rule.kind) {
      case RuleKind::Flag:
        *rule.flag = RuleInt(field) == 1;
        break;
      case RuleKind::Int:
        *rule.number = RuleInt(field);
        break;
      case RuleKind::OpReserve:
        *rule.number = RuleInt(field) == 1 ? 2 : RuleInt(field);
        break;
      case RuleKind::SupplyFrequency:
        *rule.number = std::max(1, RuleInt(field));
        break;
      case RuleKind::Maintenance:
        *rule.number = TrimmedView(field) == "PH2" ? 2 : RuleInt(field);
        break;
      case RuleKind::ProductionIndexes:
        rulProductionIndexes = field == "A" ? std::string() : std::string(field);
        break;
    }
  }
}

TFaction* TGameSim::FindFactionByTag(std::string_view tag) const {
  if (tag.size() != 3 || !Factions) return nullptr;
  for (int32_t i = 0; i < Factions->Count(); ++i) {
    TFaction* faction = Factions->GetFaction(i);
    if (faction->GetFactionTag() == tag) return faction;
  }
  return nullptr;
}

// ---- Writing ----

bool TGameSim::Serialize(TextLines& lines, const TFaction* viewer) {
  std::string text;
  const bool written = Serialize(text, viewer);
  lines = SplitTextLines(text);
  return written;
}

bool TGameSim::Serialize(std::string& text, const TFaction* viewer, TBlockCopies* copies, TLeftOutBlock* leftOut) {
  text.clear();
  if (leftOut) *leftOut = TLeftOutBlock{};
  // The whole game's file is written first in a set: it shows every stack.
  const bool keeping = copies && !viewer;
  if (keeping) copies->Keep(text);
  text.reserve(std::max(LargestGameText, LastReadGameText + LastReadGameText / 8));
  TBlockWriter lines(text);
  const TFaction* headerFaction = viewer ? viewer : PlayerFaction;
  lines.Raw(StartTag);
  lines.Int(headerFaction ? headerFaction->UID : -1);
  lines.Int(CurrentTurn);
  lines.Int(LastTurn);
  lines.Raw(HeaderText(DataType == DataTypeScenario ? ExtractBaseName(GameFile) : GameName));
  for (const std::string* header : {&ScenDispName, &ScenText, &Side1, &Side2}) lines.Raw(HeaderText(*header));
  lines.Raw(IsTutorial ? "1" : "0");
  for (const std::string* header : {&ScenFavored, &ScenBackGround1, &ScenBackGround2})
    lines.Raw(HeaderText(*header));
  lines.Raw(HeaderText(SideText(*this, Side1)));
  lines.Raw(HeaderText(SideText(*this, Side2)));
  lines.Raw(LoyaltyRule ? "1" : "0");
  // The version comes from the settings, never holds a line break, and is
  // written as it stands (a blank in front when there is no acronym).
  lines.Raw(GameAcronym + " " + (GameVersion.empty() ? "1.03  release candidate 2" : GameVersion));
  lines.Int(TurnsPerYear);
  lines.Int(DataType == DataTypeScenario ? CurrentTurn : StartTurn);
  lines.Int(RandomSeed);
  lines.Raw(IntToText(MapBoundX1) + "|" + IntToText(MapBoundY1) + "|" + IntToText(MapBoundX2) + "|" +
            IntToText(MapBoundY2));
  lines.Raw("");
  lines.Raw(std::string(SupplyModTag) + "|" + IntToText(GlobSupplyMod1) + "|" + IntToText(GlobSupplyMod2));
  lines.Raw(EcoModuleListText());
  if (rulDiplomacyMode <= 0) {
    for (int32_t i = 0; i < 3; ++i) lines.Raw(DiploReserved);
  } else {
    lines.Raw(GameRelations().Serialize());
    lines.Raw(GameTreaties().Serialize());
    lines.Int(GameFileReservedValue);
  }
  lines.Raw(SerializeRulesOptions());
  lines.Raw(rulDiplomacyMode <= 0 ? std::string(DiploObjectsReserved) : GameDiploObjects().Serialize());
  lines.Raw(ActiveMapAleas ? ActiveMapAleas->Serialize() : std::string("NULL"));
  for (int32_t i = 0; i < GameFileHeaderLines - FirstPlaceholderLine; ++i)
    lines.Raw("Placeholder" + IntToText(FirstPlaceholderNumber + i));

  TFactionBlockContext context = TFactionBlockContext::FromGame();
  context.CurrentTurn = CurrentTurn;
  context.PlayerFaction = PlayerFaction;
  // A file written for one faction is that faction's view, whoever writes
  // it: the first turn files of a new game are written before any turn is
  // processed, and read as outside a turn they would show every faction's
  // stacks, turn messages and password hash to every player.
  if (viewer) {
    context.TurnFileFactionUID = viewer->UID;
    context.Hosting = true;
  }
  context.StackCopies = copies;
  // The blocks of the file ask what the one viewer sees of every faction's stacks: one memo serves them all.
  TDetectionMemo viewerDetection;
  context.ViewerDetection = &viewerDetection;
  // Every block is written straight into the text, two blanks in.
  TBlockWriter nest = lines.Inner();
  for (int32_t i = 0; i < Factions->Count(); ++i) Factions->GetFaction(i)->Serialize(nest, context);
  // The region and weather blocks are the same in every file: they are
  // written from the shared region state and the weather, whoever views.
  const size_t sharedFrom = nest.Written();
  const bool sharedDone =
      !keeping && copies &&
      (leftOut ? nest.LeaveBlockOut(*copies, SharedBlocksKey, *leftOut) : nest.CopyBlock(*copies, SharedBlocksKey));
  if (!sharedDone) {
    for (int32_t uid = 0; uid < RegionCmns->Count(); ++uid) {
      const TRegionCmn* common = RegionCmns->Get(uid);
      if (!common) continue;
      common->Serialize(nest);
    }
    if (Weather) {
      Weather->Serialize(nest);
    } else {
      nest.Open(TWeather::BlockTag);
      nest.Close(TWeather::BlockTag);
    }
    if (keeping) nest.NoteBlock(*copies, SharedBlocksKey, sharedFrom);
  }
  if (!viewer) {
    for (int32_t i = 0; i < EventStates->Count(); ++i) EventStates->Get(i)->Serialize(nest);
  }
  lines.Raw(EndTag);
  if (keeping) copies->Kept();
  LargestGameText = std::max(LargestGameText, text.size() + (leftOut ? leftOut->bytes.size() : 0));
  return true;
}

// ---- Reading ----

void TGameSim::ReadHeaderTexts(const BlockLines& lines) {
  GameName = HeaderTextValue(lines[4]);
  ScenDispName = HeaderTextValue(lines[5]);
  ScenText = HeaderTextValue(lines[6]);
  Side1 = HeaderTextValue(lines[7]);
  Side2 = HeaderTextValue(lines[8]);
  IsTutorial = lines[9] == "1";
  ScenFavored = HeaderTextValue(lines[10]);
  ScenBackGround1 = HeaderTextValue(lines[11]);
  ScenBackGround2 = HeaderTextValue(lines[12]);
  LoyaltyRule = lines[15] == "1";
  FileVersion = lines[16];
  ScenarioPicture = HeaderTextValue(lines[21]);
}

bool TGameSim::ReadBlocks(const BlockLines& lines, int32_t& step) {
  std::vector<FileBlock> blocks;
  if (!SplitOrKeptBlocks(lines, blocks)) return false;
  // Kept for the next reading of the same lines, however this one ends.
  struct KeepAtEnd {
    const BlockLines& lines;
    std::vector<FileBlock>& blocks;
    ~KeepAtEnd() { KeepSplit(lines, blocks); }
  } keepAtEnd{lines, blocks};
  std::map<std::string_view, std::vector<const FileBlock*>> byTag;
  for (const FileBlock& block : blocks) {
    if (block.tag != "Faction" && block.tag != "GlobalRegionData" && block.tag != "Weather Patterns" &&
        block.tag != "EventState") {
      WriteLog({"TGameSim.UnSerialize", "Unknown block on line", block.line, ":", block.tag}, LogError);
      return false;
    }
    byTag[block.tag].push_back(&block);
  }
  auto refuse = [](const FileBlock& block) {
    WriteLog({"TGameSim.UnSerialize", "The block could not be read, line", block.line, ":", block.tag}, LogError);
    return false;
  };

  step = 30;
  RegionCmns = std::make_unique<TRegionCmns>(this, Factions);
  for (const FileBlock* block : byTag["GlobalRegionData"])
    if (!RegionCmns->ReadSerializedRegion(block->lines)) return refuse(*block);

  step = 40;
  const auto& weather = byTag["Weather Patterns"];
  if (weather.empty()) {
    WriteLog({"TGameSim.UnSerialize", "Missing block:", "{Weather Patterns}"}, LogError);
    return false;
  }
  if (Weather && !Weather->UnSerialize(weather.front()->lines)) return refuse(*weather.front());

  step = 50;
  TFactionBlockContext context = TFactionBlockContext::FromGame();
  context.CurrentTurn = CurrentTurn;
  context.TurnFileLoaded = DataType == DataTypeTurn;
  context.PlayerFaction = nullptr;
  for (const FileBlock* block : byTag["Faction"]) {
    if (!Factions->ReadFaction(block->lines, context)) return refuse(*block);
    ProgressTick();
  }
  if (rulDiplomacyMode > 1) GameDiploObjects().SetLookup(true);

  step = 60;
  EventStates->Clear();
  for (const FileBlock* block : byTag["EventState"]) {
    auto state = std::make_unique<TEventState>();
    const bool read = state->UnSerialize(block->lines);
    EventStates->Add(std::move(state));
    if (!read) return refuse(*block);
  }
  return true;
}

void TGameSim::RankFactions() {
  VPRanksKind0.Clear();
  VPRanksAll.Clear();
  VPLeader = nullptr;
  VPRunnerUp = nullptr;
  auto vp = [](const TFaction* faction) { return VPAssetUID >= 0 ? faction->Resources.GetValue(VPAssetUID) : 0; };
  for (int32_t i = 0; i < Factions->Count(); ++i) {
    const TFaction* faction = Factions->GetFaction(i);
    int32_t rankKind0 = 1, rankAll = 1;
    for (int32_t j = 0; j < Factions->Count(); ++j) {
      const TFaction* other = Factions->GetFaction(j);
      if (other == faction || vp(other) <= vp(faction)) continue;
      ++rankAll;
      if (other->GetFactionKind() == 0) ++rankKind0;
    }
    VPRanksAll.Add(faction->UID, rankAll);
    if (faction->GetFactionKind() != 0) continue;
    VPRanksKind0.Add(faction->UID, rankKind0);
    if (rankKind0 == 1 && !VPLeader) VPLeader = Factions->GetFaction(i);
    if (rankKind0 == 2 && !VPRunnerUp) VPRunnerUp = Factions->GetFaction(i);
  }
  if (!VPLeader) VPLeader = PlayerFaction;
  if (!VPRunnerUp) VPRunnerUp = PlayerFaction;
}

bool TGameSim::UnSerialize(const BlockLines& file) {
  // The size of a file read from its text, for the room of the next one written.
  if (file.HeldText() && file.HeldStarts() && !file.empty())
    LastReadGameText = file.HeldStarts()[file.size()] - file.HeldStarts()[0];
  int32_t step = 0;
  bool result = false;
  Loading = true;
  PushCursor(CursorHourglass);
  StartTimer(10);
  try {
    size_t first = 0;
    size_t end = file.size();
    while (first < end && TrimmedView(file[first]).empty()) ++first;
    while (end > first && TrimmedView(file[end - 1]).empty()) --end;
    const BlockLines lines = file.Range(first, end - first, false);
    const int32_t count = static_cast<int32_t>(lines.size());
    bool valid = true;
    if (count == 0) {
      WriteLog({"TGameSim.UnSerialize", "Exception caught:", "the file holds no line", "DebugStep:", step}, LogError);
      valid = false;
    } else if (count < 2) {
      WriteLog({"TGameSim.UnSerialize", "Too few entries", count}, LogError);
      valid = false;
    } else if (TrimmedView(lines.front()) != StartTag) {
      WriteLog({"TGameSim.UnSerialize", "Wrong start tag, found:", lines.front(), "expected:", StartTag}, LogWarning);
      valid = false;
    } else if (TrimmedView(lines.back()) != EndTag) {
      WriteLog({"TGameSim.UnSerialize", "Wrong end tag, found:", lines.back(), "expected:", EndTag}, LogWarning);
      valid = false;
    }
    // The header is checked whole before anything is dropped, so that a
    // damaged file leaves the game as it was: a missing or shifted line
    // shows in the placeholders, and a number that is not one is refused
    // instead of becoming turn 0.
    if (valid && count < GameFileHeaderLines + 1) {
      WriteLog({"TGameSim.UnSerialize", "File cut short: header line", count - 1, "is missing"}, LogError);
      valid = false;
    }
    for (int32_t i = FirstPlaceholderLine; valid && i < GameFileHeaderLines; ++i) {
      const std::string expected = "Placeholder" + IntToText(FirstPlaceholderNumber + i - FirstPlaceholderLine);
      if (TrimmedView(lines[static_cast<size_t>(i)]) != expected) {
        WriteLog({"TGameSim.UnSerialize", "Header line", i, "found:", lines[static_cast<size_t>(i)], "expected:",
                  expected},
                 LogError);
        valid = false;
      }
    }
    int32_t header[20] = {};
    for (const int32_t i : StrictIntLines) {
      if (!valid) break;
      if (!ParseHeaderInt(lines[static_cast<size_t>(i)], header[i])) {
        WriteLog({"TGameSim.UnSerialize", "Header line", i, "is not a number:", lines[static_cast<size_t>(i)]},
                 LogError);
        valid = false;
      }
    }

    if (valid) {
      step = 10;
      Flush();
      step = 20;
      CurrentTurn = header[2];
      LastTurn = header[3];
      ReadHeaderTexts(lines);
      SetTurnsPerYear(header[17]);
      StartTurn = header[18];
      if (RenewSeed) {
        const int32_t seed = static_cast<int32_t>(GetRandSeed());
        RandomSeed = 10000 + seed % 2048;
      } else {
        RandomSeed = header[19];
      }
      if (LimitMapScn) {
        const std::string_view bounds = lines[20];
        MapBoundX1 = GetIntField(bounds, 1, '|', false, 0);
        MapBoundY1 = GetIntField(bounds, 2, '|', false, 0);
        MapBoundX2 = GetIntField(bounds, 3, '|', false, 0);
        MapBoundY2 = GetIntField(bounds, 4, '|', false, 0);
        WholeMap = false;
      } else {
        MapBoundX1 = -sysGameSimBorder;
        MapBoundY1 = -sysGameSimBorder;
        MapBoundX2 = sysGameSimWidth + sysGameSimBorder;
        MapBoundY2 = sysGameSimHeight + sysGameSimBorder;
        WholeMap = true;
      }
      const std::string_view supply = lines[22];
      if (FieldCount(supply) == 3 && GetField(supply, 1, '|', false) == SupplyModTag) {
        GlobSupplyMod1 = GetIntField(supply, 2, '|', false, 100);
        GlobSupplyMod2 = GetIntField(supply, 3, '|', false, 100);
      } else {
        GlobSupplyMod1 = 100;
        GlobSupplyMod2 = 100;
      }
      if (rulCommerceMode == 2) EcoModuleListFromText(lines[23]);
      if (rulDiplomacyMode > 0) {
        GameRelations().Unserialize(lines[24]);
        GameTreaties().UnSerialize(lines[25]);
        GameFileReservedValue = LenientInt(lines[26]);
      }
      UnSerializeRulesOptions(lines[27]);
      if (rulDiplomacyMode > 1) {
        GameDiploObjects().SetLookup(false);
        GameDiploObjects().UnSerialize(lines[28]);
      }
      ActiveMapAleas->UnSerialize(lines[29]);

      if (ReadBlocks(lines, step)) {
        step = 70;
        PlayerFaction = Factions->GetFactionByUID(header[1], true);
        if (!PlayerFaction) WriteLog({"TGameSim.UnSerialize", "No current faction"}, LogError);
        step = 80;
        RankFactions();
        step = 90;
        FinalizeLoading();
        step = 100;
        result = true;
      } else {
        // A game with some blocks read and others not would play on with
        // factions or regions missing: nothing of it is kept.
        Flush();
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.UnSerialize", "Exception caught:", e.what(), "DebugStep:", step}, LogError);
    if (step >= 10) Flush();
    result = false;
  }
  Loading = false;
  PopCursor(false);
  WriteLog({"All gamesim data loaded in:", StopTimer(10, "", false) / 1000, "ms"}, LogReporting);
  return result;
}

}  // namespace tolk
