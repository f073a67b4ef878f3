// A diplomatic item's peace terms and its crisis fields: agenda, third parties, rounds and outcome.
#include <algorithm>
#include <climits>

#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/strings.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/factions.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// Stands on both sides of each round record, so two records hold four marks.
constexpr std::string_view RoundMark = "#CRS#";
// AddCrisisAgenda fills the agenda up to this number of fields.
constexpr int32_t MaxAgendaFields = 6;
// This is the highest index, not a count: indexes 0 to 5 allow six third parties.
constexpr int32_t MaxThirdParty = 5;
constexpr const char* SectionEnd = "\xA7";

std::string_view AskOrGive(bool ask, std::string_view askMarker, std::string_view giveMarker) {
  return ask ? askMarker : giveMarker;
}

// The text between the first and the second occurrence of the marker, case
// ignored; empty when the marker is not there.
std::string Section(std::string_view terms, std::string_view marker) {
  // The upper-case copies serve only to find positions, and the text is cut from the original.
  // This relies on UpperCase keeping the length unchanged.
  const std::string upper = UpperCase(terms);
  const std::string mark = UpperCase(marker);
  const size_t first = upper.find(mark);
  if (first == std::string::npos) return {};
  const size_t start = first + mark.size();
  const size_t second = upper.find(mark, start);
  // If the closing marker is missing, the section runs to the end of the terms.
  const size_t end = second == std::string::npos ? terms.size() : second;
  return std::string(terms.substr(start, end - start));
}

// The "&"-separated values of a section; a value that is not an integer reads 0.
std::vector<int32_t> SectionValues(std::string_view terms, std::string_view marker) {
  // Bad values keep their place, so later ones do not shift: "12&x&7" gives 12, 0, 7.
  std::vector<int32_t> values;
  // The section is kept for the loop: the fields are views into it.
  const std::string section = Section(terms, marker);
  for (std::string_view field : ExactFields(section, '&')) values.push_back(StrToIntSafe(field, true, 0));
  return values;
}

bool HasSection(std::string_view terms, std::string_view marker) { return ContainsText(terms, marker); }

// The pair of the ask section, else of the give section, else (0, 0).
std::pair<int32_t, int32_t> PairOf(std::string_view terms, std::string_view ask, std::string_view give) {
  // The ask marker is tried first, so the give section is read only when there is no ask section.
  for (std::string_view marker : {ask, give}) {
    if (!HasSection(terms, marker)) continue;
    const std::vector<int32_t> values = SectionValues(terms, marker);
    // Missing values read 0, so a section "5" gives (5, 0).
    return {values.size() > 0 ? values[0] : 0, values.size() > 1 ? values[1] : 0};
  }
  return {0, 0};
}

// Fills the list from the ask section or, failing that, the give section. The old content goes in
// either case, so the list ends empty when neither is there.
void ListOf(std::string_view terms, std::string_view ask, std::string_view give, TIntList& list) {
  list.Clear();
  for (std::string_view marker : {ask, give}) {
    if (!HasSection(terms, marker)) continue;
    for (int32_t value : SectionValues(terms, marker)) list.Add(value);
    return;
  }
}

std::string DiploObjectTermsJoinValues(const std::vector<int32_t>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += '&';
    text += IntToText(values[i]);
  }
  return text;
}

// Writes the form that Section reads back: {500, 10} becomes the marker, "500&10" and the marker
// again. No values means no section, so HasSection does not find the term later.
void AddSection(std::string& terms, std::string_view marker, const std::vector<int32_t>& values) {
  if (values.empty()) return;
  terms += marker;
  terms += DiploObjectTermsJoinValues(values);
  terms += marker;
}

std::string Piece(const char* key, const std::vector<std::string>& values) {
  return FormatLocal(Localize(key), values) + SectionEnd;
}

// An unknown faction gives a fixed word, so the rest of the terms text can still be made.
std::string FactionNameOf(int32_t uid) {
  const TFaction* faction = GameFactions().GetFactionByUID(uid, false);
  return faction ? faction->GetFactionName() : std::string("InvalidString");
}

// Has to be applied before a cast to 32 bits: 3000000000 becomes 2147483647 and does not wrap to a
// negative number.
int64_t Saturate(int64_t value) { return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX); }

}  // namespace

// ---- Peace terms ----

bool TDiploObject::HasTerm(std::string_view marker) const { return ContainsText(Terms, marker); }

// The order matters, as GetReparations tells the amount from the turns by position. A second call
// for the same side appends another section, but Section reads the first.
void TDiploObject::AddReparationsTerm(bool ask, int32_t amount, int32_t turns) {
  AddSection(Terms, AskOrGive(ask, "*AskReparations*", "*GiveReparations*"), {amount, turns});
}

// Only the keys of the list, the region UIDs, go into the terms. Its values are not stored.
void TDiploObject::AddClaimTerm(bool ask, const TDoubleList& regions) {
  std::vector<int32_t> uids;
  for (int32_t i = 0; i < regions.Count(); ++i) uids.push_back(regions.Keys().Get(i));
  AddSection(Terms, AskOrGive(ask, "*AskClaim*", "*GiveClaim*"), uids);
}

void TDiploObject::AddColonyTerm(bool ask, const TIntList& areas) {
  AddSection(Terms, AskOrGive(ask, "*AskColony*", "*GiveColony*"), std::vector<int32_t>(areas.begin(), areas.end()));
}

void TDiploObject::AddFreeNationTerm(bool ask, const TIntList& factions) {
  AddSection(Terms, AskOrGive(ask, "*AskFreeNation*", "*GiveFreeNation*"),
             std::vector<int32_t>(factions.begin(), factions.end()));
}

std::pair<int32_t, int32_t> TDiploObject::GetReparations() const {
  return PairOf(Terms, "*AskReparations*", "*GiveReparations*");
}

std::pair<int32_t, int32_t> TDiploObject::GetDemobilization() const {
  return PairOf(Terms, "*AskToDemobilize*", "*SelfDemobilize*");
}

void TDiploObject::GetClaims(TIntList& regions) const { ListOf(Terms, "*AskClaim*", "*GiveClaim*", regions); }

void TDiploObject::GetColonies(TIntList& areas) const { ListOf(Terms, "*AskColony*", "*GiveColony*", areas); }

void TDiploObject::GetFreeNations(TIntList& factions) const {
  ListOf(Terms, "*AskFreeNation*", "*GiveFreeNation*", factions);
}

// Builds one piece for each term, in a fixed order. The party named in all of them is the sender
// when this item's WarScore is zero or less, else the receiver.
std::string TDiploObject::GetTermsText() const {
  const TFaction* subjectFaction = WarScore <= 0 ? GetSender(true) : GetReceiver(true);
  const std::string subject = subjectFaction ? subjectFaction->GetFactionName() : std::string("InvalidString");
  std::string text;
  const auto [amount, turns] = GetReparations();
  if (amount > 0) text += Piece("strDiploProposalReparations", {subject, IntToText(amount), IntToText(turns)});
  const auto [first, second] = GetDemobilization();
  // The first number is widened before the addition, so that two large values cannot overflow 32
  // bits.
  if (static_cast<int64_t>(first) + second > 0)
    text += Piece("strDiploProposalDemobilize", {subject, IntToText(first), IntToText(second)});
  // One list serves the three kinds of term, because each getter clears it before filling it.
  TIntList list;
  GetClaims(list);
  for (int32_t regionUID : list) {
    const TRegionDef* region = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
    text += Piece("strDiploProposalCedeRegion", {subject, region ? region->Name : std::string("InvalidString")});
  }
  GetColonies(list);
  for (int32_t areaUID : list) {
    const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
    text += Piece("strDiploProposalColony", {subject, area ? area->Name : std::string("InvalidString")});
  }
  GetFreeNations(list);
  for (int32_t factionUID : list) text += Piece("strDiploProposalLiberateNation", {subject, FactionNameOf(factionUID)});
  return text;
}

// Prices the terms as losses of the side that trails in the war and sets their worth against the
// war score. The result is 0 when a party, the war or the trailer is missing.
int32_t TDiploObject::GetTermsBalance() const {
  TFaction* sender = GetSender(true);
  TFaction* receiver = GetReceiver(true);
  if (!sender || !receiver) return 0;
  // The score comes from the war item between the two parties, not from this item's own WarScore.
  const TDiploObject* war = sender->GetWarObject(receiver);
  if (!war) return 0;
  TFaction* trailer = war->GetTrailer();
  if (!trailer) return 0;
  // Every worth is summed in 64 bits and the result held within 32.
  int64_t worth = 0;
  const auto [amount, turns] = GetReparations();
  worth += diplomacy_links::ReparationsCost(*trailer, amount, turns);
  const auto [first, second] = GetDemobilization();
  worth += diplomacy_links::DemobilizationCost(*trailer, first, second);
  // Asked once before the loops, since both the claims and the freed nations need the same answer.
  const bool ownsAny = trailer->OwnsAnyRegion();
  TIntList list;
  GetClaims(list);
  for (int32_t regionUID : list) worth += diplomacy_links::RegionCessionValue(*trailer, regionUID, ownsAny);
  GetColonies(list);
  for (int32_t areaUID : list) {
    const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
    if (area) worth += diplomacy_links::RegionsWorth(*trailer, *area);
  }
  GetFreeNations(list);
  for (int32_t factionUID : list) {
    const TFaction* nation = GameFactions().GetFactionByUID(factionUID, false);
    // A freed nation counts by its first capital region alone, and one without capital regions
    // adds nothing.
    if (nation && nation->CapitalRegions.Count() > 0)
      worth += diplomacy_links::RegionCessionValue(*trailer, nation->CapitalRegions.Keys().Get(0), ownsAny);
  }
  const int64_t score = war->WarScore;
  // The worth pulls the score towards zero and may carry it past: -40 with a worth of 30 gives
  // -10, and 40 with a worth of 50 also gives -10.
  return static_cast<int32_t>(Saturate(score <= 0 ? score + worth : score - worth));
}

// ---- Crises ----

int32_t TDiploObject::AgendaCount() const { return FieldCount(Entries, '&'); }

// Entries are counted from 1. A number past the end or an option outside the definitions gives
// null, while a field that is not a number reads as option 0.
TDiplomacyDef* TDiploObject::GetAgendaEntry(int32_t n) const {
  const std::vector<std::string_view> fields = ExactFields(Entries, '&');
  if (n < 1 || n > static_cast<int32_t>(fields.size())) return nullptr;
  const int32_t option = StrToIntSafe(fields[static_cast<size_t>(n - 1)], true, 0);
  if (option < 0 || option >= GameDiplomacyDefs().Count()) return nullptr;
  return GameDiplomacyDefs().Get(option);
}

// Pads the agenda at its end with the place holder's UID, so 4 entries gain 2. Without a place
// holder Entries stays as it is.
void TDiploObject::AddCrisisAgenda() {
  const TDiplomacyDef* placeHolder = GameDiplomacyDefs().FindByAttrib("*CrisisPH*");
  if (!placeHolder) {
    WriteLog({"TDiploObject.AddCrisisAgenda", "No Agenda place holder found."}, LogError);
    return;
  }
  // Every "&" appended opens one more field, so the loop ends.
  while (AgendaCount() < MaxAgendaFields) Entries += "&" + IntToText(placeHolder->UID);
}

// The index counts from 0, unlike GetAgendaEntry. Both read the same Entries text, here as faction
// tags and there as option numbers.
TFaction* TDiploObject::GetThirdParty(int32_t i) const {
  if (i < 0 || i > MaxThirdParty) return nullptr;
  const std::vector<std::string_view> fields = ExactFields(Entries, '&');
  if (i + 1 > static_cast<int32_t>(fields.size())) return nullptr;
  return GameFactions().GetFactionByFactionTag(fields[static_cast<size_t>(i)], false);
}

bool TDiploObject::IsThirdParty(const TFaction& faction) const {
  // Factions are compared by address, so the argument must be the object held by the game's
  // faction list, not a copy.
  for (int32_t i = 0; i <= MaxThirdParty; ++i)
    if (GetThirdParty(i) == &faction) return true;
  return false;
}

// Here Terms is read as plain "&"-separated numbers without markers. There are always four
// results, and missing ones are 0: "7&3" gives 7, 3, 0, 0.
std::array<int32_t, 4> TDiploObject::GetCrisisParams() const {
  std::array<int32_t, 4> params{};
  const std::vector<std::string_view> fields = ExactFields(Terms, '&');
  for (size_t i = 0; i < params.size() && i < fields.size(); ++i) params[i] = StrToIntSafe(fields[i], true, 0);
  return params;
}

// Appends one record, integers first and texts after, in the order ReadRound expects. The texts
// must not contain "&" or the round mark, as both would split the record.
void TDiploObject::WriteRound(const TCrisisRoundRec& record) {
  std::string text(RoundMark);
  for (int32_t value : record.Ints) text += IntToText(value) + "&";
  // An empty text is written as NULL and read back as empty, so a text that is itself "NULL" also
  // comes back empty.
  for (const std::string& value : record.Texts) text += (value.empty() ? std::string("NULL") : value) + "&";
  text += RoundMark;
  Rounds += text;
}

// Records count from 1. When the record is not found the result is false and the caller's record
// is left unchanged.
bool TDiploObject::ReadRound(int32_t n, TCrisisRoundRec& record) const {
  if (n < 1) return false;
  // Record n lies between the marks 2n - 1 and 2n.
  size_t start = 0;
  // For n = 2 the loop passes three marks, so start lies just after the third and the search below
  // finds the fourth.
  for (int32_t mark = 1; mark < 2 * n; ++mark) {
    start = Rounds.find(RoundMark, start);
    if (start == std::string::npos) return false;
    start += RoundMark.size();
  }
  const size_t end = Rounds.find(RoundMark, start);
  if (end == std::string::npos) return false;
  const std::vector<std::string_view> fields = ExactFields(std::string_view(Rounds).substr(start, end - start), '&');
  record = TCrisisRoundRec{};
  size_t field = 0;
  // A record with too few fields still reads: missing integers become 0 and missing texts empty.
  for (int32_t& value : record.Ints) value = field < fields.size() ? StrToIntSafe(fields[field++], true, 0) : 0;
  for (std::string& value : record.Texts) {
    const std::string_view raw = field < fields.size() ? fields[field++] : std::string_view();
    value = raw == "NULL" ? std::string() : std::string(raw);
  }
  return true;
}

// Outcome is one "&"-separated text: the last round in field 1, the tag in 2, the DOW and STAKE
// words in 3 and 4, and the shares from field 7 on.
int32_t TDiploObject::GetLastRound() const { return StrToIntSafe(GetField(Outcome, 1, '&', false), true, 0); }

std::string TDiploObject::GetOOCTag() const { return GetField(Outcome, 2, '&', false); }

// Only the exact word counts, in capitals. Other content reads as false.
bool TDiploObject::IsDOW() const { return GetField(Outcome, 3, '&', false) == "DOW"; }

bool TDiploObject::IsStake() const { return GetField(Outcome, 4, '&', false) == "STAKE"; }

// Shares count from 1, so share 1 is field 7. When the share is missing the result is false, and
// tag and amount keep their old values.
bool TDiploObject::GetShare(int32_t n, std::string& tag, int32_t& amount) const {
  if (n < 1 || FieldCount(Outcome, '&') < n + 6) return false;
  const std::string share = GetField(Outcome, n + 6, '&', false);
  // A share is a tag and an amount with a space between: "ABC 25" gives the tag ABC and the amount
  // 25. An amount that is not a number reads 0.
  tag = GetField(share, 1, ' ', false);
  amount = StrToIntSafe(GetField(share, 2, ' ', false), true, 0);
  return true;
}

}  // namespace tolk
