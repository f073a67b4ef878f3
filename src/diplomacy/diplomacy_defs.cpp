// The diplomatic options database: loading the dpl files, the attribute tests and the window texts of an option.
#include "diplomacy/diplomacy_defs.h"

#include <array>
#include <exception>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"
#include "diplomacy/diplomacy_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Loads one diplomatic option per dpl file and answers questions about it from its text lists.
// LoadFromFile hands each file to ReadOption, which copies the keys into a TDiplomacyDef and
// leaves the lists as raw "|"-separated strings. Those strings are parsed again on each query:
// AttribView serves the frequent attribute tests without copying, AttribEntry serves access by
// index. A shared step number records how far the reading got, so that the exception line can name
// the place. The window texts are built on demand from the loaded numbers through localized
// strings.
constexpr int32_t NoInteger = -2147483648;
constexpr const char* LoaderName = "TDiplomacyDefList.LoadFromFile";
constexpr int32_t DiplomacyDefsItemDiplomacyMode = 2;
constexpr size_t MinNameLength = 3;

// One entry of an attribute list: its word and its level (1 when none is
// written, 0 when what is written is not an integer).
struct AttribEntry {
  // Stays empty in a default-made entry, which is how EntryAt reports an index outside the list.
  std::string Word;
  int32_t Level = 1;
};

// Whether test answers true for some field of s in word mode, taken in order.
// The attribute tests run for every item of every relation asked, many
// thousands of times a turn, and copied each entry's word and level.
template <class Test>
bool AnyWordField(std::string_view s, char d, Test test) {
  // The callback's return value tells ForEachWord whether to go on, so it is the reverse of found:
  // the first hit ends the walk and later fields are never tested.
  bool found = false;
  ForEachWord(s, [d](char c) { return c == d; }, [&](std::string_view field) {
    found = test(field);
    return !found;
  });
  return found;
}

// The first two blank-separated words of an entry, as views into it.
std::pair<std::string_view, std::string_view> FirstTwoWords(std::string_view entry) {
  // Returning false after the second word keeps n inside the two-element array; further words are
  // ignored. "*War* 2 x" gives "*War*" and "2", and a single word leaves the second view empty.
  // The views point into entry, so they must not outlive its text.
  std::string_view words[2];
  size_t n = 0;
  ForEachWord(entry, [](char c) { return c == ' '; }, [&](std::string_view word) {
    words[n++] = word;
    return n < 2;
  });
  return {words[0], words[1]};
}

// An entry as views into its text: the word, and the level read only when asked.
struct AttribView {
  std::string_view Word;
  std::string_view LevelText;
  // Converting on request spares the tests a number conversion for each entry whose word does not
  // match. An empty text gives 1, "3" gives 3 and "x" gives 0.
  int32_t Level() const { return LevelText.empty() ? 1 : StrToIntSafe(LevelText, true, 0); }
};

AttribView ParseEntryView(std::string_view entry) {
  const auto [word, level] = FirstTwoWords(TrimmedView(entry));
  return {word, level};
}

// The owning form of ParseEntryView, for results that must outlive the parsed text. The level is
// converted at once here.
AttribEntry ParseEntry(std::string_view entry) {
  const AttribView parsed = ParseEntryView(entry);
  return {std::string(parsed.Word), parsed.Level()};
}

// Blank fields are dropped and do not count, so indexes run over the real entries only: "*War*
// 2||*Peace*" gives *War* at 0 with level 2 and *Peace* at 1 with level 1.
std::vector<AttribEntry> ParseList(std::string_view list) {
  std::vector<AttribEntry> entries;
  for (std::string_view field : WordFields(list, '|')) {
    AttribEntry entry = ParseEntry(field);
    if (!entry.Word.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

// Entry i (from 0) of a list, or an empty entry outside it.
AttribEntry EntryAt(std::string_view list, int32_t i) {
  // The whole list is parsed for each call, so a loop over count and entries parses it again at
  // every step. That suits short lists, not frequent tests.
  const std::vector<AttribEntry> entries = ParseList(list);
  if (i < 0 || i >= static_cast<int32_t>(entries.size())) return {};
  return entries[static_cast<size_t>(i)];
}

int32_t EntryCount(std::string_view list) { return static_cast<int32_t>(ParseList(list).size()); }

// Whether some entry of the list has the word of the asked entry at its level or above.
bool ListHasAttrib(std::string_view list, std::string_view attrib) {
  // The asked entry is parsed once, before the walk, because its level is compared with each
  // matching field. A level that is not an integer becomes 0 and so accepts entries of level 0
  // too.
  const AttribView asked = ParseEntryView(attrib);
  if (asked.Word.empty()) return false;
  const int32_t level = asked.Level();
  return AnyWordField(list, '|', [&](std::string_view field) {
    const AttribView entry = ParseEntryView(field);
    // The word is compared before the level, so the number is converted only on a match. An entry
    // whose level is too low does not end the search: in "*War* 1|*War* 3", asking "*War* 2" fails
    // on the first and succeeds on the second.
    return !entry.Word.empty() && SameText(entry.Word, asked.Word) && entry.Level() >= level;
  });
}

std::string Filled(const char* key, int32_t value) { return FormatLocal(Localize(key), {IntToText(value)}); }

// Reads the keys of one option file, keeping the number of the key being
// read for the exception line.
class OptionFileReader {
 public:
  // Both arguments are kept as references, so the file name and the step counter must outlive the
  // reader. The counter belongs to the caller, which can still read it after an exception has
  // unwound this object.
  OptionFileReader(const std::string& file, int32_t& step) : file_(file), step_(step) {}

  std::string Text(const char* key, int32_t step) {
    // Set before the read, so that an exception thrown inside the read is reported with this key's
    // number and not the previous one's.
    step_ = step;
    return TFileParser::ReadValue(file_, key, "", false);
  }
  // Absent: the default. Present but not an integer (empty included): onBad.
  int32_t Int(const char* key, int32_t def, int32_t step, int32_t onBad = NoInteger) {
    step_ = step;
    // The line number tells an absent key from one with an empty value, which the returned text
    // alone cannot do, as both give "". Absent takes def; present but empty goes on to the
    // conversion and ends as onBad.
    int32_t line = -1;
    const std::string text = TFileParser::ReadValueWithLine(file_, key, "", false, line);
    if (line < 0) return def;
    int32_t value = onBad;
    return StrToIntChecked(text, value, onBad) ? value : onBad;
  }
  // On only for a value that converts to exactly 1.
  bool Flag(const char* key, int32_t step) { return Int(key, 0, step) == 1; }

 private:
  const std::string& file_;
  int32_t& step_;
};

// Each default passed here equals the member's initializer in the class, so an option read from a
// file without a key matches one that was never loaded. Change both together. Neighbouring keys
// may share a step number, 450 for the whole crisis block for instance, so the exception line then
// narrows the place to a group and not to one key.
void ReadOption(TDiplomacyDef& def, const std::string& file, int32_t& step) {
  OptionFileReader in(file, step);
  // Only writes a line, as an error under FullDebug and as a plain report otherwise. Reading goes
  // on and the record is kept.
  const auto logBad = [&file](const char* message) {
    WriteLog({LoaderName, message, file}, FullDebug ? LogError : LogReporting);
  };
  step = 20;
  int32_t kind = NoInteger;
  // Kind is read without the Int helper because an absent key must be reported too: it yields an
  // empty text, which fails the conversion just as a wrong one does. The field then holds
  // NoInteger.
  if (!StrToIntChecked(TFileParser::ReadValue(file, "Kind", "", false), kind, NoInteger))
    logBad("Incorrect Value for database object (Kind) in file");
  def.Kind = kind;
  def.Unilateral = in.Flag("Unilateral", 26);
  def.Bidirectional = in.Flag("Bidirectional", 27);
  def.Reciprocal = in.Flag("Reciprocal", 28);
  def.HasMargin = in.Flag("HasMargin", 29);
  def.Name = in.Text("Name", 30);
  // The length is counted in bytes. A short name is reported but stays in the record.
  if (def.Name.size() < MinNameLength) logBad("Incorrect entry for database object (Name): Length < 3");
  def.ShortName = in.Text("ShortName", 40);
  def.Text = in.Text("Text", 50);
  def.ImageSmall = in.Text("ImageSmall", 60);
  def.ImageMedium = in.Text("ImageMedium", 60);
  def.ImageLarge = in.Text("ImageLarge", 60);
  def.MinImperialism = in.Int("MinImperialism", 0, 70);
  def.MinDiplomacy = in.Int("MinDiplomacy", 0, 80);
  def.MinAdministration = in.Int("MinAdministration", 0, 90);
  def.PrestigeCost = in.Int("PrestigeCost", 0, 110);
  def.DiplomatCost = in.Int("DiplomatCost", 0, 110);
  def.PrestigePercCostEnd = in.Int("PrestigePercCostEnd", 0, 110);
  def.PrestigeChgSuccess = in.Int("PrestigeChgSuccess", 0, 130);
  def.SuccessImperialism = in.Int("SuccessImperialism", 100, 220);
  def.SuccessDiplomacy = in.Int("SuccessDiplomacy", 100, 230);
  def.SuccessAdministration = in.Int("SuccessAdministration", 100, 240);
  def.MessageSelfSucceed = in.Text("MessageSelfSucceed", 290);
  def.MessageSelfFail = in.Text("MessageSelfFail", 300);
  def.MessageOtherSucceed = in.Text("MessageOtherSucceed", 310);
  def.MessageOtherFail = in.Text("MessageOtherFail", 320);
  // The one key with its own fallback for a bad value: -1, the same as when the key is absent,
  // where the other integer keys would store NoInteger.
  def.IsAbortedBy = in.Int("IsAbortedBy", -1, 385, -1);
  def.DIDuration = in.Int("DIDuration", 0, 400);
  def.MinWarscore = in.Int("MinWarscore", -1000, 401);
  def.MaxWarscore = in.Int("MaxWarscore", 1000, 402);
  def.SubProposals = in.Text("SubProposals", 410);
  def.Attributes = in.Text("Attributes", 420);
  def.MustHaveAttribs = in.Text("MustHaveAttribs", 420);
  def.MustNotHaveAttribs = in.Text("MustNotHaveAttribs", 420);
  def.AddByAttribs = in.Text("AddByAttribs", 420);
  def.RemByAttribs = in.Text("RemByAttribs", 420);
  def.RelChangeInitial = in.Int("RelChangeInitial", 0, 430);
  def.RelChangeRecurring = in.Int("RelChangeRecurring", 0, 440);
  def.CrisisType = in.Int("CrisisType", 0, 450);
  def.CrisisControl = in.Int("CrisisControl", 0, 450);
  def.CrisisControlOth = in.Int("CrisisControlOth", 0, 450);
  def.CrisisIntensity = in.Int("CrisisIntensity", 0, 450);
  def.CrisisDominance = in.Int("CrisisDominance", 0, 450);
  def.CrisisPrestige = in.Int("CrisisPrestige", 0, 450);
  def.CrisisPrestigeOth = in.Int("CrisisPrestigeOth", 0, 450);
  def.CrisisJustCause = in.Int("CrisisJustCause", 0, 450);
  def.CrisisJustCauseProt = in.Int("CrisisJustCauseProt", 0, 450);
  def.CrisisDominanceProt = in.Int("CrisisDominanceProt", 0, 450);
  def.CrisisInstantOOC = in.Int("CrisisInstantOOC", 0, 450);
  def.Crisis3PSide = in.Int("Crisis3PSide", -2, 450);
  def.CrisisRelChange = in.Int("CrisisRelChange", 0, 450);
  def.CrisisRelChangeAll = in.Int("CrisisRelChangeAll", 0, 450);
  def.CrisisJCifDom = in.Flag("CrisisJCifDom", 450);
  def.CrisisDomifJC = in.Flag("CrisisDomifJC", 450);
  def.CrisisDOWOnOOC = in.Flag("CrisisDOWOnOOC", 450);
  def.CrisisBreakMilitary = in.Flag("CrisisBreakMilitary", 450);
  def.CrisisBreakCommercial = in.Flag("CrisisBreakCommercial", 450);
  def.CrisisMustHaveTroops = in.Flag("CrisisMustHaveTroops", 450);
  def.CrisisMustHaveShips = in.Flag("CrisisMustHaveShips", 450);
  def.CrisisMobilize = in.Flag("CrisisMobilize", 450);
  def.AIAcceptMod = in.Int("AIAcceptMod", 0, 450);
  def.AIProposeMod = in.Int("AIProposeMod", 0, 450);
  def.AIRange = in.Int("AIRange", 0, 450);
}

}  // namespace

// ---- TDiplomacyDef ----

TDiplomacyDef::TDiplomacyDef() {
  // These fields are inherited, so they are set in the body instead of by initializers in the
  // class. They mark a record that no file has filled yet.
  UID = -1;
  Kind = -1;
  Name = "InvalidString";
}

bool TDiplomacyDef::HasAttrib(std::string_view attrib) const { return ListHasAttrib(Attributes, attrib); }

// Each entry is asked with its own level, and one success is enough. An empty list gives false.
bool TDiplomacyDef::HasAnyAttrib(std::string_view list) const {
  return AnyWordField(list, '|', [this](std::string_view entry) { return HasAttrib(entry); });
}

bool TDiplomacyDef::HasAnyWord(std::string_view list) const {
  return AnyWordField(list, '|', [this](std::string_view entry) {
    // Dropping the level makes the question one of level 1. With Attributes "*War* 1" and the list
    // "*War* 3", HasAnyAttrib is false but this is true.
    const std::string_view word = FirstTwoWords(entry).first;
    return !word.empty() && HasAttrib(word);
  });
}

int32_t TDiplomacyDef::GetAttribLevel(std::string_view attrib) const {
  // The asked text is not split into word and level. "*War* 2" therefore matches nothing here,
  // since an entry's word holds no blank; pass the bare word.
  const std::string_view asked = TrimmedView(attrib);
  int32_t level = 0;
  AnyWordField(Attributes, '|', [&](std::string_view field) {
    const AttribView entry = ParseEntryView(field);
    if (entry.Word.empty() || !SameText(entry.Word, asked)) return false;
    // The first entry with the word decides, even if a later one is higher: "*War* 1|*War* 3"
    // gives 1, although HasAttrib accepts "*War* 3" on the same list.
    level = entry.Level();
    return true;
  });
  return level;
}

std::string TDiplomacyDef::GetMainAttrib() const {
  // The order is the priority. An option with "*War*|*Peace*" answers "*Peace*", whatever the
  // order in its file. The result has the spelling of this table, not that of the file, and an
  // attribute written with level 0 is passed over because each word is asked at level 1.
  static constexpr std::array<const char*, 10> MainAttribs = {"*Peace*",   "*War*",     "*Military*", "*Commerce*",
                                                              "*State*",   "*CB*",      "*Supply*",   "*Passage*",
                                                              "*Loan*",    "*InvestmentRight*"};
  for (const char* attrib : MainAttribs)
    if (HasAttrib(attrib)) return attrib;
  return {};
}

int32_t TDiplomacyDef::SubProposalCount() const { return EntryCount(SubProposals); }

std::string TDiplomacyDef::GetSubProposal(int32_t i) const {
  // Entries are kept whole, level included, which ParseList would split off: "*AskLoan* 2" comes
  // back as "*ASKLOAN* 2". Blank fields are skipped here as well, so that i means the same entry
  // as in SubProposalCount and IndexOfSubProposal.
  const std::vector<std::string_view> fields = WordFields(SubProposals, '|');
  std::vector<std::string> entries;
  for (std::string_view field : fields)
    if (!Trim(field).empty()) entries.push_back(Trim(field));
  if (i < 0 || i >= static_cast<int32_t>(entries.size())) return {};
  return UpperCase(entries[static_cast<size_t>(i)]);
}

bool TDiplomacyDef::HasSubProposal(std::string_view word) const { return IndexOfSubProposal(word) >= 0; }

// Only the entry's word is compared, without regard to case, and its level is ignored. The
// argument is trimmed but not split, so it must be a bare word. With duplicates the lowest index
// wins.
int32_t TDiplomacyDef::IndexOfSubProposal(std::string_view word) const {
  const std::vector<AttribEntry> entries = ParseList(SubProposals);
  for (size_t i = 0; i < entries.size(); ++i)
    if (SameText(entries[i].Word, Trim(word))) return static_cast<int32_t>(i);
  return -1;
}

std::string TDiplomacyDef::GetSubProposalKey(int32_t i) const {
  static constexpr std::array<std::pair<const char*, const char*>, 7> Keys = {{
      {"*AskReparations*|*GiveReparations*", "strProposalReparations"},
      {"*AskClaim*|*GiveClaim*", "strProposalClaimed"},
      {"*AskColony*|*GiveColony*", "strProposalColony"},
      {"*AskToDemobilize*|*SelfDemobilize*", "strProposalDemobilize"},
      {"*AskFreeNation*|*GiveFreeNation*", "strProposalLiberate"},
      {"*AskLoan*", "strProposalLoan"},
      {"*Commerce*", "strProposalComAgree"},
  }};
  // The upper-casing does no harm, because ListHasAttrib ignores case: "*GiveClaim*" becomes
  // "*GIVECLAIM*" and still finds "strProposalClaimed". If no row matches, the upper-cased entry
  // itself is returned in place of a key, and an index outside the list gives an empty string.
  const std::string entry = GetSubProposal(i);
  // The entry is the list searched, each requirement word an asked attribute.
  for (const auto& [requirements, key] : Keys)
    for (std::string_view asked : WordFields(requirements, '|'))
      if (ListHasAttrib(entry, asked)) return key;
  return entry;
}

// Bounds the index for GetMustHave and GetMustHaveLevel, which run from 0 to one below this count.
int32_t TDiplomacyDef::MustHaveCount() const { return EntryCount(MustHaveAttribs); }
std::string TDiplomacyDef::GetMustHave(int32_t i) const { return UpperCase(EntryAt(MustHaveAttribs, i).Word); }
// An index outside the list gives 1, not 0, because the empty entry keeps its default level. Check
// the index against the count instead of testing the level.
int32_t TDiplomacyDef::GetMustHaveLevel(int32_t i) const { return EntryAt(MustHaveAttribs, i).Level; }
int32_t TDiplomacyDef::MustNotHaveCount() const { return EntryCount(MustNotHaveAttribs); }
std::string TDiplomacyDef::GetMustNotHave(int32_t i) const { return UpperCase(EntryAt(MustNotHaveAttribs, i).Word); }
// As with GetMustHaveLevel, an index outside the list answers 1.
int32_t TDiplomacyDef::GetMustNotHaveLevel(int32_t i) const { return EntryAt(MustNotHaveAttribs, i).Level; }

bool TDiplomacyDef::CanAfford(const TFaction& faction) const {
  return diplomacy_links::FactionVictoryPoints(faction) >= PrestigeCost &&
         diplomacy_links::FactionDiplomats(faction) >= DiplomatCost;
}

std::string TDiplomacyDef::GetCostText() const {
  // Returns before the success line is considered, so an option that costs neither diplomats nor
  // prestige shows this text alone.
  if (DiplomatCost == 0 && PrestigeCost == 0) return Localize("strDiploCostIsFree");
  // The parts are joined without a separator, so spacing and line breaks have to come from the
  // localized strings.
  std::string text;
  if (DiplomatCost == 1)
    text += Filled("strDiploCostOneDiplomat", DiplomatCost);
  else if (DiplomatCost > 1)
    text += Filled("strDiploCostSeveralDiplomats", DiplomatCost);
  if (PrestigeCost > 0) text += Filled("strDiploCostPrestige", PrestigeCost);
  // All three must be below 100 for the line to appear: 90, 90 and 100 show nothing. Absent keys
  // load as 100, which keeps the line away from options that set no values.
  if (SuccessImperialism < 100 && SuccessDiplomacy < 100 && SuccessAdministration < 100)
    text += FormatLocal(Localize("strDiploCostSuccessFormula"),
                        {IntToText(SuccessImperialism), IntToText(SuccessDiplomacy), IntToText(SuccessAdministration)});
  return text;
}

std::string TDiplomacyDef::GetCrisisText() const {
  std::string text;
  // A negative value is shown as its magnitude: the key already says loss.
  const auto add = [&text](const char* key, int32_t value) {
    // Widened before the sign is changed, because a field can hold NoInteger, whose magnitude of
    // 2147483648 does not fit in 32 bits and would overflow.
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    text += FormatLocal(Localize(key), {IntToText(magnitude)});
  };
  if (CrisisControl != 0) add("strCrisisCCR", CrisisControl);
  if (CrisisControlOth != 0) add("strCrisisCCROther", CrisisControlOth);
  if (CrisisIntensity != 0) add("strCrisisCI", CrisisIntensity);
  // Gain and loss have separate keys, so a signed value picks its text by sign and zero adds
  // nothing: 3 uses the gain key with 3, -3 the loss key with 3.
  if (CrisisDominance > 0) add("strCrisisDominanceGain", CrisisDominance);
  if (CrisisDominance < 0) add("strCrisisDominanceLoss", CrisisDominance);
  if (CrisisPrestige > 0) add("strCrisisPrestigeAdd", CrisisPrestige);
  if (CrisisPrestige < 0) add("strCrisisPrestigeSyphon", CrisisPrestige);
  if (CrisisPrestigeOth > 0) add("strCrisisPrestigeAddOther", CrisisPrestigeOth);
  if (CrisisJustCause > 0) add("strCrisisJCGain", CrisisJustCause);
  if (CrisisJustCause < 0) add("strCrisisJCLoss", CrisisJustCause);
  if (CrisisJustCauseProt > 0) add("strCrisisJCShield", CrisisJustCauseProt);
  if (CrisisDominanceProt > 0) add("strCrisisDomShield", CrisisDominanceProt);
  if (CrisisInstantOOC > 0) add("strCrisisOOC", CrisisInstantOOC);
  // The switches from here on carry no number, so their texts are appended as they are, without
  // filling.
  if (CrisisJCifDom) text += Localize("strCrisisJCIfDom");
  if (CrisisDomifJC) text += Localize("strCrisisDomIfJC");
  if (CrisisDOWOnOOC) text += Localize("strCrisisDOWonOOC");
  if (CrisisBreakMilitary) text += Localize("strCrisisBreakMilitary");
  if (CrisisBreakCommercial) text += Localize("strCrisisBreakCommerce");
  if (CrisisMustHaveTroops) text += Localize("strCrisisManoeuver");
  if (CrisisMustHaveShips) text += Localize("strCrisisNavalManoeuver");
  if (CrisisMobilize) text += Localize("strCrisisPartialMobilize");
  return text;
}

// ---- TDiplomacyDefList ----

TDiplomacyDefList::TDiplomacyDefList(TGameSim* sim) {
  // The mode must be set before the table is built, as it is read only here. Below 2 the
  // constructor leaves at once: Sim stays null, ListName stays empty and there are no records.
  if (rulDiplomacyMode < DiplomacyDefsItemDiplomacyMode) return;
  Sim = sim;
  LoadFromFile(DiplomacyFolder);
  ListName = "Diplomatic Options Definitions";
}

int32_t TDiplomacyDefList::LoadFromFile(const std::string& folder) {
  // One counter is shared by reference between the reading callback and the exception handler. It
  // lives in this frame, so neither callback may be kept beyond this call.
  int32_t step = 0;
  DefinitionTableSpec spec;
  spec.LoaderName = LoaderName;
  spec.Extension = "dpl";
  spec.BadUid = BadUidStyle::Keep;
  spec.BadUidMessage = "Incorrect Value for database object (UID) in file";
  spec.LoadedPhrase = " Diplomatic Options loaded from ";
  spec.FilesPhrase = " Diplomacy Definition files.";
  spec.Numbering = NumberingCheck::StandardNoColon;
  spec.NumberingMessage =
      "Diplomacy definitions structure has some discrepancies, make sure that 1 - the UID are numbered in sequence, "
      "2 - Start from zero";
  spec.OnException = [&step](const std::exception& error, const std::string& file) {
    WriteLog({LoaderName, "Exception caught:", error.what(), "DebugStep:", file, step}, LogCritical);
  };
  return LoadDefinitionFolder(
      *this, folder, spec, [] { return std::make_unique<TDiplomacyDef>(); },
      [&step](TUIDObject& record, const std::string& file) {
        // Reset for each file; otherwise an exception early in a file would report the last step
        // of the file before.
        step = 10;
        // The cast holds because the factory passed just above makes nothing but TDiplomacyDef
        // records.
        ReadOption(static_cast<TDiplomacyDef&>(record), file, step);
      });
}

TDiplomacyDef* TDiplomacyDefList::Get(int32_t index) const {
  return GetDefinitionAs<TDiplomacyDef>(*this, index, "TDiplomacyDefList.Get",
                                        "Research Index out of range (Index/MaxIndex):");
}

// A linear search that applies the level rule of HasAttrib: "*War* 2" passes over an option that
// has "*War*" at level 1. The list keeps ownership of the returned record.
TDiplomacyDef* TDiplomacyDefList::FindByAttrib(std::string_view attrib) const {
  for (const auto& item : *this) {
    auto* def = static_cast<TDiplomacyDef*>(item.get());
    if (def->HasAttrib(attrib)) return def;
  }
  return nullptr;
}

}  // namespace tolk
