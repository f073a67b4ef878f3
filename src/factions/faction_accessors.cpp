// A faction's accessors: names, tags, images, force names and colours from its definition or custom texts, its named assets, taxes, prisoner counters and small figures.
#include <algorithm>
#include <cmath>

#include "core/colours.h"
#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/percentages.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/rail_pool_hold.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Custom texts count only when longer than this.
constexpr size_t FactionAccessorsCustomTextMinLength = 10;
// Index into TextSlots. These slots hold the faction's custom texts, which override the definition
// where they are filled in.
constexpr int32_t TextDisplayTag = 70;
constexpr int32_t TextForceNames = 73;
constexpr int32_t TextColours = 74;
// Stands for all rows of the prisoner list at once: reading it gives the sum, and changing it
// spreads the change over the rows. It is therefore never looked up as a row of its own.
constexpr const char* AllPrisoners = "XXX";

// The game's amounts are 32-bit: wider intermediate results stop at the
// ends of the range instead of wrapping.
int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// num / den rounded to the nearest integer, halves to the even one; den > 0.
int64_t RoundedQuotient(int64_t num, int64_t den) {
  // Division truncates toward zero, so the rest carries the sign of num and its size is compared
  // doubled with den. For den 100, 250 stays at 2 and 350 goes from 3 to 4, while -150 goes from
  // -1 to -2.
  int64_t quotient = num / den;
  const int64_t rest = num % den;
  const int64_t twice = 2 * (rest < 0 ? -rest : rest);
  // The step follows the sign of num, not of the quotient, because a quotient of 0 has lost it:
  // -60 over 100 truncates to 0 and must still become -1.
  if (twice > den || (twice == den && quotient % 2 != 0)) quotient += num < 0 ? -1 : 1;
  return quotient;
}

}  // namespace

// ---- Definition, custom texts ----

std::optional<std::string> TFaction::CustomPart(int32_t slot, int32_t part) const {
  // The slot is used as an index without a check, so callers must pass a valid one. An empty
  // optional from here means that the caller should use the definition instead.
  const std::string& text = TextSlots[static_cast<size_t>(slot)];
  if (text.size() <= FactionAccessorsCustomTextMinLength) return std::nullopt;
  // The name itself comes from CustomName() and is returned as it stands, without the localisation
  // lookup the other parts go through.
  if (slot == TextCustomNames && part == 1) {
    const std::string* name = CustomName();
    return name ? std::optional<std::string>(*name) : std::nullopt;
  }
  // The text is a row of parts separated by '|', each a key into the localised strings. An empty
  // part counts as no custom text, so one part can be customised while the others keep the
  // definition's wording.
  std::string key = GetField(text, part, '|', false);
  if (key.empty()) return std::nullopt;
  // Keys may be written with or without the leading '$': both forms end up as the same lookup.
  if (key.front() != '$') key.insert(0, "$");
  std::string resolved = Localize(key);
  // A key that resolves to nothing also falls back to the definition, so a blank name is not shown
  // because of it.
  if (resolved.empty()) return std::nullopt;
  return resolved;
}

namespace {

// The custom part when there is one, else the definition's field (empty without a definition).
std::string CustomOrDef(const std::optional<std::string>& custom, const TFactionDef* def,
                        std::string TFactionDef::*field) {
  // A custom part wins even when the faction has no definition. The member pointer lets one
  // function serve every text field.
  if (custom) return *custom;
  return def ? def->*field : std::string();
}

// T is taken from the field, so a caller can pass {} as the fallback and get an empty string. The
// value is returned as a copy, and the definition may be missing.
template <typename T>
T DefValue(const TFactionDef* def, T TFactionDef::*field, T fallback) {
  return def ? def->*field : fallback;
}

}  // namespace

// The part numbers are positions in the custom names text and so belong to its format: 2 is the
// short name, 4 and 5 the adjectives, 6 the population name. Changing one here would misread texts
// already stored.
std::string TFaction::GetShortName() const {
  return CustomOrDef(CustomPart(TextCustomNames, 2), GetFactionDef(), &TFactionDef::ShortName);
}
std::string TFaction::GetAdjectiveM() const {
  return CustomOrDef(CustomPart(TextCustomNames, 4), GetFactionDef(), &TFactionDef::AdjectiveM);
}
std::string TFaction::GetAdjectiveF() const {
  return CustomOrDef(CustomPart(TextCustomNames, 5), GetFactionDef(), &TFactionDef::AdjectiveF);
}
std::string TFaction::GetPopName() const {
  return CustomOrDef(CustomPart(TextCustomNames, 6), GetFactionDef(), &TFactionDef::PopName);
}
std::string TFaction::GetFactionFileID() const { return DefValue(GetFactionDef(), &TFactionDef::FactionFileID, {}); }
std::string TFaction::GetNativeTag() const { return DefValue(GetFactionDef(), &TFactionDef::NativeTag, {}); }
std::string TFaction::GetCoopTag() const { return DefValue(GetFactionDef(), &TFactionDef::CoopTag, {}); }

// This slot holds the bare tag instead of '|' parts, so it bypasses CustomPart and its minimum
// length: exactly three characters are accepted, and a text of another length is ignored. Image
// names are built from the result too.
std::string TFaction::GetDisplayTag() const {
  const std::string& custom = TextSlots[TextDisplayTag];
  if (custom.size() == 3) return custom;
  return DefValue(GetFactionDef(), &TFactionDef::DisplayTag, {});
}

int32_t TFaction::GetGroupNumbering() const { return DefValue(GetFactionDef(), &TFactionDef::GroupNumbering, 0); }
int32_t TFaction::GetUnitNumbering() const { return DefValue(GetFactionDef(), &TFactionDef::UnitNumbering, 0); }
std::string TFaction::GetCSFlagImage() const { return DefValue(GetFactionDef(), &TFactionDef::CSFlagImg, {}); }
int32_t TFaction::GetCSFlagNb() const { return DefValue(GetFactionDef(), &TFactionDef::CSFlagNb, 0); }
std::string TFaction::GetLedgerImage() const { return DefValue(GetFactionDef(), &TFactionDef::LedgerImage, {}); }
// Without a definition the fallback is 1 here, not 0 as for most counts around it.
// GetNationResilience does the same.
int32_t TFaction::GetMaxCapitalNb() const { return DefValue(GetFactionDef(), &TFactionDef::MaxCapitalNb, 1); }
int32_t TFaction::GetForeignEntryKind() const {
  return DefValue(GetFactionDef(), &TFactionDef::ForeignEntryKind, 0);
}
int32_t TFaction::GetNationResilience() const {
  return DefValue(GetFactionDef(), &TFactionDef::NationResilience, 1);
}
int32_t TFaction::GetWarWeariness() const { return DefValue(GetFactionDef(), &TFactionDef::WarWeariness, 0); }
std::string TFaction::GetCapitalSymbol() const { return DefValue(GetFactionDef(), &TFactionDef::CapitalSymbol, {}); }
// A faction without a definition counts as major.
bool TFaction::IsMajor() const { return DefValue(GetFactionDef(), &TFactionDef::IsMajor, true); }
int32_t TFaction::GetRecoverRate() const { return DefValue(GetFactionDef(), &TFactionDef::RecoverRate, 100); }

int32_t TFaction::CountGHQEntries(const std::string& name) const {
  const TFactionDef* def = GetFactionDef();
  return def ? def->GetGHQCount(name) : 0;
}

// Without a definition the output arguments are left untouched, so the caller must give them
// starting values if it reads them afterwards.
void TFaction::GetGHQ(int32_t index, std::string* text1, std::string* text2, std::string* text3,
                      int32_t* value) const {
  if (const TFactionDef* def = GetFactionDef()) def->GetGHQ(index, text1, text2, text3, value);
}

// ---- Images ----

namespace {

// With inoFactionAutocalcImgName set, the name is the prefix followed by the display tag, and the
// definition's field is not read: tag ABC gives Battle_LeftFlag_ABC. A custom display tag thus
// changes the image names as well. Otherwise the field is used, or an empty string without a
// definition.
std::string Image(const TFaction& faction, const char* prefix, std::string TFactionDef::*field) {
  if (inoFactionAutocalcImgName) return prefix + faction.GetDisplayTag();
  const TFactionDef* def = faction.GetFactionDef();
  return def ? def->*field : std::string();
}

}  // namespace

// Written out instead of going through Image, because the definition supplies this name by a
// method and not by a field.
std::string TFaction::GetMiniFlagImage() const {
  if (inoFactionAutocalcImgName) return "MiniFlag_" + GetDisplayTag();
  const TFactionDef* def = GetFactionDef();
  return def ? def->GetMiniFlagImage() : std::string();
}
std::string TFaction::GetFactionPickImage() const {
  return Image(*this, "FactionPick_", &TFactionDef::FactionPickFlag);
}
std::string TFaction::GetFactionPickHLImage() const {
  return Image(*this, "FactionPickHL_", &TFactionDef::FactionPickFlagHL);
}
std::string TFaction::GetBattleLeftFlag() const { return Image(*this, "Battle_LeftFlag_", &TFactionDef::LeftFlagImg); }
std::string TFaction::GetBattleRightFlag() const {
  return Image(*this, "Battle_RightFlag_", &TFactionDef::RightFlagImg);
}
std::string TFaction::GetSignatureImage() const { return Image(*this, "Signature_", &TFactionDef::LedgerSigImg); }
std::string TFaction::GetSignatureSmallImage() const {
  return Image(*this, "SignatureSmall_", &TFactionDef::LedgerSigImgSmall);
}
std::string TFaction::GetEventBackImage() const { return Image(*this, "EventBack_", &TFactionDef::EventBackImg); }
std::string TFaction::GetInspectorImage() const {
  return Image(*this, "InspectorImg_", &TFactionDef::InspectorBmp);
}
std::string TFaction::GetCursor() const { return Image(*this, "cursor_32_", &TFactionDef::Cursor); }
std::string TFaction::GetTopLeftBanner() const { return Image(*this, "TopLeft_banner_", &TFactionDef::InterfElt1); }
std::string TFaction::GetBannerImage() const { return Image(*this, "BottomLeft_Banner_", &TFactionDef::InterfElt2); }
std::string TFaction::GetArmyBullet() const { return Image(*this, "ArmyBullet_", &TFactionDef::ArmyBullet); }
// Built from the display tag whatever the autocalc setting says, since there is no definition
// field behind it.
std::string TFaction::GetCounterImage() const { return "Counter_" + GetDisplayTag(); }

// ---- Force names ----

#define TOLK_FORCE_NAME(Method, part, field) \
  std::string TFaction::Method() const { \
    return CustomOrDef(CustomPart(TextForceNames, part), GetFactionDef(), &TFactionDef::field); \
  }
// The number is the part's position in the force names text, the last argument the definition
// field used when that part is empty. Positions jump from 12 to 15, so a new line must take its
// number from the text's format and not from its place in this list.
TOLK_FORCE_NAME(GetHQStackName, 1, HQStackName)
TOLK_FORCE_NAME(GetForceName, 2, ForceName)
TOLK_FORCE_NAME(GetDetachName, 3, DetachName)
TOLK_FORCE_NAME(GetFleetName, 4, FleetName)
TOLK_FORCE_NAME(GetLeaderFleetName, 5, LeaderFleetName)
TOLK_FORCE_NAME(GetLeader3ForceName, 6, Leader3Force)
TOLK_FORCE_NAME(GetLeader2ForceName, 7, Leader2Force)
TOLK_FORCE_NAME(GetLeader1ForceName, 8, Leader1Force)
TOLK_FORCE_NAME(GetLeader3ColoForceName, 9, Leader3ColoForce)
TOLK_FORCE_NAME(GetLeader2ColoForceName, 10, Leader2ColoForce)
TOLK_FORCE_NAME(GetLeader1ColoForceName, 11, Leader1ColoForce)
TOLK_FORCE_NAME(GetColoName, 12, ColoName)
TOLK_FORCE_NAME(GetLargeCombiName, 15, LargeCombiName)
#undef TOLK_FORCE_NAME

// ---- Colours ----

TColour TFaction::GetCustomColour(int32_t part, TColour TFactionDef::*field) {
  // The choice is made for the whole text, not for each part: once it is long enough, the
  // definition's colours are not consulted, even if the part asked for is empty.
  if (TextSlots[TextColours].size() > FactionAccessorsCustomTextMinLength) {
    // Parts count from 1 and cache entries from 0, so part 1, the main colour, sits in entry 0.
    TColour& cache = ColourCaches[static_cast<size_t>(part - 1)];
    // A non-zero top byte marks an entry as worked out. The text is not read again after that, so
    // whoever changes it must also zero the entries. A colour whose top byte is 0 is returned
    // correctly but worked out anew on each call.
    if ((cache >> 24) != 0) return cache;
    std::string key = GetField(TextSlots[TextColours], part, '|', false);
    // An empty key is passed on without the '$', since there would be nothing after it to look up.
    if (!key.empty() && key.front() != '$') key.insert(0, "$");
    cache = StrToColor(Localize(key));
    return cache;
  }
  const TFactionDef* def = GetFactionDef();
  return def ? def->*field : 0;
}

// The colour getters are not const because the first call may fill the cache.
TColour TFaction::GetColor() { return GetCustomColour(1, &TFactionDef::Color); }
TColour TFaction::GetSecondaryColor() { return GetCustomColour(2, &TFactionDef::SecondaryColor); }
TColour TFaction::GetMinimapColor() { return GetCustomColour(3, &TFactionDef::MinimapColor); }

// ---- Named assets ----

int32_t TFaction::TakeLegacy(int32_t asset, int32_t& legacy) {
  // Moves an amount kept in the older separate field into the asset stock the first time it is
  // asked for. It replaces the stock's amount and does not add to it: with 40 in the field and 10
  // in stock, the stock becomes 40 and the field 0. Later calls just read the stock.
  if (legacy > 0) {
    SetResource(asset, legacy);
    legacy = 0;
  }
  return GetResource(asset);
}

// The getters can write to the stock through TakeLegacy, while the setters leave the legacy field
// alone. Read an amount before setting it, as ApplyAssets does, or a legacy amount still waiting
// replaces the new value at the next read.
int32_t TFaction::GetMoney() { return TakeLegacy(MoneyAssetUID, LegacyMoney); }
void TFaction::SetMoney(int32_t value) {
  // An unchanged amount is not written again. Conscripts and war supply are treated the same way.
  if (GetResource(MoneyAssetUID) != value) SetResource(MoneyAssetUID, value);
}
int32_t TFaction::GetCapitalAsset() { return TakeLegacy(CapitalAssetUID, LegacyCapital); }
void TFaction::SetCapitalAsset(int32_t value) { SetResource(CapitalAssetUID, value); }
int32_t TFaction::GetSteel() { return TakeLegacy(SteelAssetUID, LegacySteel); }
void TFaction::SetSteel(int32_t value) { SetResource(SteelAssetUID, value); }
int32_t TFaction::GetCoal() { return TakeLegacy(CoalAssetUID, LegacyCoal); }
void TFaction::SetCoal(int32_t value) { SetResource(CoalAssetUID, value); }
// Inflation has no legacy field, which is why this getter can be const.
int32_t TFaction::GetInflation() const { return GetResource(InflationAssetUID); }
void TFaction::SetInflation(int32_t value) { SetResource(InflationAssetUID, value); }
int32_t TFaction::GetVP() { return TakeLegacy(VPAssetUID, LegacyVP); }
void TFaction::SetVP(int32_t value) { SetResource(VPAssetUID, value); }

// Costs that grow with the faction's standing: 100 victory points add half
// the value.
int32_t TFaction::ScaleByVP(int32_t value) {
  // Worked out in floating point, so that a large value times the points cannot overflow. The
  // result is value x points / 200 but never less than the value: 80 at 100 points gives 40 and
  // stays 80, at 300 points it becomes 120.
  const double scaled = static_cast<double>(value) * GetVP() / 100.0 * 50.0 / 100.0;
  return std::max(value, RoundToInt32(scaled));
}
int32_t TFaction::GetMorale() { return TakeLegacy(MoraleAssetUID, LegacyMorale); }
void TFaction::SetMorale(int32_t value) { SetResource(MoraleAssetUID, value); }
int32_t TFaction::GetConscripts() { return TakeLegacy(ConscriptAssetUID, LegacyConscripts); }
void TFaction::SetConscripts(int32_t value) {
  if (GetResource(ConscriptAssetUID) != value) SetResource(ConscriptAssetUID, value);
}
int32_t TFaction::GetWSU() { return TakeLegacy(WSUAssetUID, LegacyWarSupply); }
void TFaction::SetWSU(int32_t value) {
  if (GetResource(WSUAssetUID) != value) SetResource(WSUAssetUID, value);
}
int32_t TFaction::GetRare() { return TakeLegacy(RareAssetUID, LegacyRare); }
void TFaction::SetRare(int32_t value) { SetResource(RareAssetUID, value); }
int32_t TFaction::GetDiplomats() { return TakeLegacy(DiplomatAssetUID, LegacyDiplomats); }
void TFaction::SetDiplomats(int32_t value) { SetResource(DiplomatAssetUID, value); }
int32_t TFaction::GetOfficers() { return TakeLegacy(OfficerAssetUID, LegacyOfficers); }
void TFaction::SetOfficers(int32_t value) { SetResource(OfficerAssetUID, value); }
int32_t TFaction::GetEngagementPts() { return TakeLegacy(EPAssetUID, LegacyEngagementPts); }
void TFaction::SetEngagementPts(int32_t value) { SetResource(EPAssetUID, value); }
int32_t TFaction::GetMinerals() { return TakeLegacy(MineralAssetUID, LegacyMinerals); }
void TFaction::SetMinerals(int32_t value) { SetResource(MineralAssetUID, value); }
int32_t TFaction::GetManufactured() { return TakeLegacy(MfgAssetUID, LegacyMfgGoods); }
void TFaction::SetManufactured(int32_t value) { SetResource(MfgAssetUID, value); }
int32_t TFaction::GetOil() { return TakeLegacy(OilAssetUID, LegacyOil); }
void TFaction::SetOil(int32_t value) { SetResource(OilAssetUID, value); }
int32_t TFaction::GetForeignEntry() { return TakeLegacy(FEAssetUID, LegacyForeignEntry); }
void TFaction::SetRailPool(int32_t value) { SetResource(RailAssetUID, value); }
void TFaction::SetRiverPool(int32_t value) { SetResource(TrsptAssetUID, value); }

namespace {

// Summed structure levels scaled by a modifier percentage (at least -100) and rounded half to even.
int32_t ScaledLevels(TFaction& faction, int32_t modifierRow, int64_t levels) {
  // Widened before 100 is added, so an extreme modifier cannot overflow, and held at 0 so that it
  // cannot turn the levels negative. Ten levels with a modifier of 25 give 1250 / 100 = 12.5,
  // rounded to the even 12.
  const int64_t percent = std::max<int64_t>(0, static_cast<int64_t>(faction.FM_GetFacModValue(modifierRow)) + 100);
  return Clamped(RoundedQuotient(levels * percent, 100));
}

// The summed levels of the faction's structures picked per region record, scaled.
template <typename Pick>
int32_t ScaledStructureLevels(TFaction& faction, int32_t modifierRow, Pick pick) {
  // The records are walked in place: a pool of no level is worked out again each time it is asked, for every stack
  // whose special orders a refresh checks, over every record of the faction. Picking changes no record.
  int64_t levels = 0;
  const TUIDObjectList& records = *faction.Regions;
  // The pick returns null for a region that does not count, and such a region adds nothing.
  for (const auto& record : records)
    if (const TStructure* structure = pick(*static_cast<TRegion*>(record.get()))) levels += structure->Level;
  return ScaledLevels(faction, modifierRow, levels);
}

// The faction of the innermost TRailPoolHold, and whether its rail pool was found of no level under it.
const TFaction* RailPoolHeldFaction = nullptr;
// Meaningful just while RailPoolHeldFaction is set: it then spares GetRailPool from walking the
// regions again for a pool already found to be 0.
bool RailPoolHeldNone = false;

}  // namespace

// Holds can nest: each one remembers the state it found and starts with nothing known about its
// own faction. The address is kept, not a copy, so the faction must outlive the hold.
TRailPoolHold::TRailPoolHold(const TFaction& faction)
    : previousFaction_(RailPoolHeldFaction), previousNone_(RailPoolHeldNone) {
  RailPoolHeldFaction = &faction;
  RailPoolHeldNone = false;
}

// Puts the outer hold's state back. Holds must therefore end in the reverse order of their
// creation, as local variables do.
TRailPoolHold::~TRailPoolHold() {
  RailPoolHeldFaction = previousFaction_;
  RailPoolHeldNone = previousNone_;
}

int32_t TFaction::GetRailPool() {
  // Below economy mode 2 the pool is an ordinary stock entry. From mode 2 on it is derived from
  // the faction's structures, and the stock entry is not read.
  if (rulEconomyMode < 2) return GetResource(RailAssetUID);
  // 0 means not worked out yet, so a pool that really is 0 is worked out at each call. Only a hold
  // on this faction avoids that, by remembering the empty result.
  if (RailPoolCache == 0) {
    const bool held = RailPoolHeldFaction == this;
    if (held && RailPoolHeldNone) return 0;
    // Compared with the count after the work: an empty pool is remembered only if no log line was
    // added in between, so that remembering it does not suppress lines a repeat would write.
    const uint64_t lines = LogLinesAdded;
    TRegionCmns* commons = map_links::GameRegionCommons();
    RailPoolCache = ScaledStructureLevels(*this, 222, [commons](TRegion& region) -> const TStructure* {
      // A city counts when its region's TransportLvl is 3 or more. Without the common region data
      // no region counts and the pool is 0.
      const TRegionCmn* common = commons ? commons->Get(region.UID) : nullptr;
      return common && common->TransportLvl > 2 ? region.GetCity() : nullptr;
    });
    // A pool whose working out wrote a line writes it again when asked again.
    if (held && RailPoolCache == 0 && LogLinesAdded == lines) RailPoolHeldNone = true;
  }
  return RailPoolCache;
}

int32_t TFaction::GetRiverPool() {
  if (rulEconomyMode < 2) return GetResource(TrsptAssetUID);
  // As with the rail pool, 0 doubles as the mark for not worked out, so an empty pool is summed
  // again at each call.
  if (RiverPoolCache == 0) {
    // A record without structures holds no harbor: the records holding some, in list order, give the same levels
    // without the others being read. A pool of no level is asked again and again (see ScaledStructureLevels), and
    // the kept list of those records stands from one asking to the next while no record takes or lets go of a
    // structure. Finding a harbor changes no record, so the kept list is gone through as it is.
    int64_t levels = 0;
    for (const TStructureRecords::TPlace& place : TStructureRecords::Of(*Regions))
      if (const TStructure* harbor = place.Record->GetHarbor()) levels += harbor->Level;
    RiverPoolCache = ScaledLevels(*this, 223, levels);
  }
  return RiverPoolCache;
}

int32_t TFaction::GetForeignEntryMin() const {
  // The lower and upper bounds come from two separate switches on the same value and must be
  // changed together: SetForeignEntry clamps between them, which requires the lower one not to
  // exceed the upper. The pairs are -150 to 75, -100 to 100, -50 to 125, and -1000 to 1000 for
  // other values.
  switch (ForeignEntry) {
    case 0: return -150;
    case 1: return -100;
    case 2: return -50;
    default: return -1000;
  }
}

int32_t TFaction::GetForeignEntryMax() const {
  switch (ForeignEntry) {
    case 0: return 75;
    case 1: return 100;
    case 2: return 125;
    default: return 1000;
  }
}

void TFaction::SetForeignEntry(int32_t value) {
  // A waiting legacy amount goes in first, so that the bound test below sees it. Here it is added
  // to the stock, whereas TakeLegacy replaces the stock's amount.
  if (LegacyForeignEntry > 0) {
    ChangeResource(FEAssetUID, LegacyForeignEntry);
    LegacyForeignEntry = 0;
  }
  // A reserved value that resets the amount to 0. It is tested before the bounds, so it also frees
  // an amount that is stuck at one of them.
  if (value == -9999) {
    SetResource(FEAssetUID, 0);
    return;
  }
  const int32_t low = GetForeignEntryMin();
  const int32_t high = GetForeignEntryMax();
  // With bounds -100 and 100 and a current amount of 95, setting 120 stores 100. After that,
  // setting 50 changes nothing, because the amount has reached its bound.
  const int32_t current = GetResource(FEAssetUID);
  // A bound once reached holds the amount there.
  if (current <= low || current >= high) return;
  SetResource(FEAssetUID, std::clamp(value, low, high));
}

// ---- Taxes ----

int32_t TFaction::GetTax(int32_t key) {
  int32_t amount = 0;
  // A stored row is returned as it is, whatever its value, so a rate that has been set is not
  // replaced by the default below.
  if (Taxes.TryGetValue(key, amount, 0)) return amount;
  // The default is a third of the tax base, rounded down for a positive base: 100 gives 33. It is
  // stored when positive, which fixes it even if the base changes later. A base of 2 gives 0,
  // which is not stored and is worked out again next time.
  amount = faction_links::FactionTaxBase(*this, key) / 3;
  if (amount > 0) Taxes.Add(key, amount);
  return amount;
}

void TFaction::SetTax(int32_t key, int32_t value) {
  // An existing row takes any value, 0 included. Without a row, a value of 0 or less stores
  // nothing, so GetTax goes on using its default.
  if (Taxes.HasKey(key))
    Taxes.SetValue(key, value, false, false);
  else if (value > 0)
    Taxes.Add(key, value);
}

// The keys 0 to 5 identify the taxes both in the stored list and in the call for the tax base, so
// they must not be renumbered.
int32_t TFaction::GetCensusTax() { return GetTax(0); }
void TFaction::SetCensusTax(int32_t value) { SetTax(0, value); }
int32_t TFaction::GetCorporateTax() { return GetTax(1); }
void TFaction::SetCorporateTax(int32_t value) { SetTax(1, value); }
int32_t TFaction::GetExciseTax() { return GetTax(2); }
void TFaction::SetExciseTax(int32_t value) { SetTax(2, value); }
int32_t TFaction::GetTariffTax() { return GetTax(3); }
void TFaction::SetTariffTax(int32_t value) { SetTax(3, value); }
// Outside total war the tax reads as 0 without touching the stored row, so a rate set earlier is
// there again when total war applies.
int32_t TFaction::GetIncomeTax() { return faction_links::FactionInTotalWar(*this) ? GetTax(4) : 0; }
void TFaction::SetIncomeTax(int32_t value) { SetTax(4, value); }
int32_t TFaction::GetMaritimeTax() { return GetTax(5); }
void TFaction::SetMaritimeTax(int32_t value) { SetTax(5, value); }

// ---- Other figures ----

int32_t TFaction::GetRegionGroupPercent(int32_t regionUID) const {
  // A region without a group has the key -1 and gets the neutral 100, as does a group with no
  // stored percentage.
  const int32_t key = faction_links::RegionGroupKey(regionUID);
  if (key == -1) return 100;
  int32_t percent = 100;
  RegionGroupPercents.TryGetValue(key, percent, 100);
  return percent;
}

int32_t TFaction::GetMaxDiplomats() const { return FM_GetFacModValue(153); }

int32_t TFaction::GetDiplomatGain() {
  // The better the rank, the more it brings: rank 1 gives 4, rank 4 gives 1, and from rank 5 on
  // nothing.
  const int32_t fromRank = std::max(0, 5 - faction_links::FactionVictoryRank(*this));
  const int64_t rating = static_cast<int64_t>(faction_links::FactionRulersDiplomacy(*this)) - rulerChangeDiplomatGain;
  // Single precision, as the rule is stated; the products of small ratings
  // and modifiers stay well inside its exact range.
  const float fromRulers = std::nearbyint(static_cast<float>(FM_GetFacModValue(155) * rating) / 100.0f);
  const float fromModifier = std::nearbyint(static_cast<float>(FM_GetFacModValue(154)) / 100.0f);
  const float gain = std::nearbyint(static_cast<float>(fromRank) + fromRulers + fromModifier);
  // The gain may not take the faction past its maximum: with a maximum of 10, 8 diplomats held and
  // a gain of 5, the result is 2. A negative gain becomes 0 while there is room.
  const int64_t room = static_cast<int64_t>(GetMaxDiplomats()) - GetDiplomats();
  return Clamp(Clamped(static_cast<int64_t>(gain)), 0, Clamped(room));
}

void TFaction::CalcRegionStocks() {
  // Summed in 64 bits and limited once at the end, so that the order of the regions cannot affect
  // the result.
  int64_t supply = 0, ammo = 0, power = 0;
  if (TRegionCmns* commons = map_links::GameRegionCommons()) {
    for (int32_t i = 0; i < Regions->Count(); ++i) {
      TRegion* region = Regions->Get(i);
      if (!region->HasStructures()) continue;
      const TRegionCmn* common = commons->Get(region->UID);
      // Regions whose BlockState is 2 contribute nothing, although their stocks remain in their
      // own records.
      if (!common || common->BlockState == 2) continue;
      supply += common->SupplyStock;
      ammo += common->AmmoStock;
      power += common->PowerStock;
    }
  }
  // All three caches are written in one pass, with 0 if there is no common region data. Since no
  // cache is left at -1, the other two getters need no pass of their own.
  SupplyStockCache = Clamped(supply);
  AmmoStockCache = Clamped(ammo);
  PowerStockCache = Clamped(power);
}

int32_t TFaction::GetSupplyStock() {
  // -1 marks a cache as not worked out, so unlike the pools above a true 0 is kept. Code that
  // changes region stocks or the region list must set the caches back to -1 for the change to
  // show.
  if (SupplyStockCache == -1) CalcRegionStocks();
  return SupplyStockCache;
}
int32_t TFaction::GetAmmoStock() {
  if (AmmoStockCache == -1) CalcRegionStocks();
  return AmmoStockCache;
}
int32_t TFaction::GetPowerStock() {
  if (PowerStockCache == -1) CalcRegionStocks();
  return PowerStockCache;
}

int32_t TFaction::GetRailUsed() {
  // CalcTransportUsage has to replace the -1, otherwise each call would run it again.
  if (RailUsedCache == -1) CalcTransportUsage();
  return RailUsedCache;
}
int32_t TFaction::GetRiverUsed() {
  if (RiverUsedCache == -1) CalcTransportUsage();
  return RiverUsedCache;
}

// ---- Prisoners ----

std::string TFaction::GetPrisonersKeys() const {
  // Every key is followed by '|', the last one too: rows A and B give "A|B|", and an empty list
  // gives an empty string.
  std::string keys;
  for (int32_t i = 0; i < Prisoners.Count(); ++i) keys += Prisoners.GetKeyFromIndex(i) + "|";
  return keys;
}

int32_t TFaction::GetPrisonersTotal() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Prisoners.Count(); ++i)
    total += Prisoners.GetIntValue(Prisoners.GetKeyFromIndex(i), 0, 0);
  return Clamped(total);
}

int32_t TFaction::GetPrisoners(std::string_view tag) const {
  if (tag == AllPrisoners) return GetPrisonersTotal();
  return Prisoners.GetIntValue(tag, 0, 0);
}

void TFaction::ChangePrisoners(std::string_view tag, int32_t delta) {
  if (tag != AllPrisoners) {
    if (Prisoners.GetIndexOfKey(tag) < 0) {
      // A new row takes the change as it is, even a negative one.
      Prisoners.AddIntValues(tag, {delta}, false);
      return;
    }
    Prisoners.AddIntValues(tag, {delta}, true);
    return;
  }
  // Taken once before the loop, so that all shares are measured against the same total while the
  // rows change.
  const int32_t total = GetPrisonersTotal();
  // Without prisoners there is nothing to share the change by. The test also keeps the divisor
  // below positive, as RoundedQuotient requires.
  if (total <= 0) return;
  // Last row first: a changed row moves to the end, so the rows before the
  // one just changed keep their places.
  for (int32_t i = Prisoners.Count() - 1; i >= 0; --i) {
    // The loop holds its own copy of the key, which stays valid while the row it came from is
    // changed and moved.
    const std::string key = Prisoners.GetKeyFromIndex(i);
    const int64_t amount = Prisoners.GetIntValue(key, 0, 0);
    // Each row takes its proportional part: with rows of 30 and 10, a change of -10 gives -7.5 and
    // -2.5, rounded to -8 and -2. Rows are rounded separately, so the shares need not add up to
    // the change: three rows of 1 and a change of -1 leave all of them as they are.
    const int32_t share = Clamped(RoundedQuotient(amount * delta, total));
    if (share != 0) Prisoners.AddIntValues(key, {share}, true);
  }
}

}  // namespace tolk
