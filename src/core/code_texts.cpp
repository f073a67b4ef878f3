// The localized names of the game's codes: unit types, movement types, postures, families, statuses and filters.
#include "core/code_texts.h"

#include <span>

#include "core/local_string_keys.h"
#include "core/local_strings.h"

namespace tolk {

namespace {

// A code and the text global that names it.
struct CodeName {
  int32_t Code;
  // An address rather than a copy, so building a table reads no string and NameOf returns whatever
  // the global holds at the time of the call. It is dereferenced without a check, so no row may
  // hold null.
  const std::string* Text;
};

// A code and the key that Localize resolves for it.
struct CodeKey {
  int32_t Code;
  // Kept as a name and resolved at each call, not when the table is built. The compiler checks the
  // globals of a CodeName row but not the spelling of this key, which has to match the name that
  // Localize knows.
  const char* Key;
};

// The tables are short and looked up by value, so a code that is in no row
// (a gap, a negative or a huge number) simply finds nothing.
std::string NameOf(std::span<const CodeName> table, int32_t code) {
  // The first matching row wins, so a code entered twice would hide its later row. The order of
  // rows is otherwise free: in UnitFamilies 198 stands between 0 and 11.
  for (const CodeName& row : table)
    if (row.Code == code) return *row.Text;
  // Reached after every row has been compared: code 14 passes the fourteen movement rows, 0 to 13,
  // and ends here.
  return strUnknown;
}

// The same scan as NameOf, but a hit goes through Localize instead of reading a global directly.
std::string LocalizedNameOf(std::span<const CodeKey> table, int32_t code) {
  for (const CodeKey& row : table)
    if (row.Code == code) return Localize(row.Key);
  // The fallback is the global itself, so an unlisted code does not reach Localize.
  return strUnknown;
}

// Five of these globals, all but the irregular and supply ones, also name group codes in
// UnitFamilies, so a changed text shows in both lists.
const CodeName UnitTypes[] = {
    {0, &strRegularType},   {1, &strIrregularType}, {2, &strMiliciaType}, {3, &strCavalryType},
    {4, &strArtilleryType}, {5, &strSupplyType},    {6, &strShipType},
};

// The codes are not grouped by kind: light horse is 11, after the water types 7 to 10, while the
// other two horse types are 4 and 5.
const CodeName MoveTypes[] = {
    {0, &strMoveSkirm},        {1, &strMoveLitFoot},   {2, &strMoveMedFoot},      {3, &strMoveHvyFoot},
    {4, &strMoveMedHorse},     {5, &strMoveHvyHorse},  {6, &strMoveWheeled},      {7, &strMoveOcean},
    {8, &strMoveShallow},      {9, &strMoveAllWater},  {10, &strMoveCoastalWater}, {11, &strMoveLitHorse},
    {12, &strRailBound},       {13, &strTracked},
};

const CodeName Postures[] = {
    {0, &strPostureAssault},
    {1, &strPostureAgressive},
    {2, &strPostureDefensive},
    {3, &strPosturePassive},
};

const CodeName CivLevels[] = {
    {0, &strCivLevelWild},
    {1, &strCivLevelCleared},
    {2, &strCivLevelCivilized},
    {3, &strCivLevelCivRoad},
};

// Negative codes are ordinary rows, which works because the code is compared and not used as an
// index. Code -3 has a text of its own, strColTypeUnknown; codes outside the rows, such as -4 or
// 7, get strUnknown instead.
const CodeName ColonialStatuses[] = {
    {-3, &strColTypeUnknown},    {-2, &strColTypeWild},   {-1, &strColTypeUnclaimed},
    {0, &strColTypeInfluenced},  {1, &strColTypeProtectorat}, {2, &strColTypeColony},
    {3, &strColTypeVassal},      {4, &strColTypeDominion}, {5, &strColTypeOtherNonNat},
    {6, &strColTypeNational},
};

// 131 and 132 are the railways with the destroyed flag (128) set.
const CodeName NetworkTypes[] = {
    {0, &strNoNetwork}, {1, &strTrack},     {2, &strRoad},
    {3, &strRailRoad},  {4, &strDRailRoad}, {5, &strMajorRoad},
    {131, &strRailRoadDestroy}, {132, &strDRailRoadDestroy},
};

// The group codes 21, 41, 51, 61 and 91 are named after their unit type.
const CodeName UnitFamilies[] = {
    {0, &strFamLeader},           {198, &strIsNavLdr},          {11, &strFamGHQ},
    {12, &strFamHQDiv},           {199, &strFamNone},
    {21, &strRegularType},        {22, &strFamEliteInf},        {23, &strFamLineInfantry},
    {31, &strFamIrregular},       {32, &strFamLightInf},        {33, &strFamSkirmisher},
    {34, &strFamRaider},
    {41, &strMiliciaType},        {42, &strFamMilitia},
    {51, &strCavalryType},        {52, &strFamCavalry},         {53, &strFamHvyCavalry},
    {54, &strFamLightVehicle},    {55, &strFamMedVehicle},      {56, &strFamHvyVehicle},
    {57, &strFamSHvyVehicle},
    {61, &strArtilleryType},      {62, &strFamLightArtillery},  {63, &strFamMedArtillery},
    {64, &strFamHvyArtillery},    {65, &strFamSHvyArtillery},   {66, &strFamArmoredTrain},
    {71, &strFamSupport},         {72, &strFamSupply},          {73, &strFamGoods},
    {74, &strFamService},         {75, &strFamEngineer},        {76, &strFamNavalEng},
    {91, &strShipType},           {92, &strFamHvyWarship},      {93, &strFamLightWarship},
    {94, &strFamRaiderShip},      {95, &strFamTransportShip},   {96, &strFamHvyCoastalShip},
    {97, &strFamLitCoastalShip},  {98, &strFamCarrierShip},     {99, &strFamSubmarine},
    {100, &strFamSubTransport},
    {112, &strFamAirRecon},       {113, &strFamAirFighter},     {114, &strFamAirFightBomb},
    {115, &strFamAirNightFighter}, {116, &strFamAirDiveBomber}, {117, &strFamAirNavBomber},
    {118, &strFamAirLevelBomber}, {119, &strFamAirStratBomber}, {120, &strFamAirNukeBomber},
    {121, &strFamAirTransport},
    {10000, &strFamAllLand},      {11000, &strFamAllNaval},     {12000, &strFamAllAir},
};

// Farms and plantations from 0, mines from 30, industries from 50, and the
// buildings of the military and the state from 100.
const CodeName StructureFamilies[] = {
    {0, &strStructFamCereal},          {1, &strStructFamRice},          {2, &strStructFamVineyard},
    {3, &strStructFamFish},            {4, &strStructFamCotton},        {5, &strStructFamRubber},
    {6, &strStructFamSugar},           {7, &strStructFamTobbaco},       {8, &strStructFamCoffee},
    {9, &strStructFamTropicalFruit},   {10, &strStructFamTea},          {11, &strStructFamSilk},
    {12, &strStructFamOpium},          {13, &strStructFamCattle},       {14, &strStructFamWool},
    {15, &strStructFamWood},           {16, &strStructFamFruits},       {17, &strStructFamRum},
    {30, &strStructFamIron},           {31, &strStructFamCoal},         {32, &strStructFamMinerals},
    {33, &strStructFamNitrates},       {34, &strStructFamGold},         {35, &strStructFamGems},
    {36, &strStructFamDyes},           {37, &strStructFamOil},
    {50, &strStructFamSteel},          {51, &strStructFamTextile},      {52, &strStructFamChemical},
    {53, &strStructFamElectrical},     {54, &strStructFamMechanical},   {55, &strStructFamAutomobile},
    {56, &strStructFamAirplane},       {57, &strStructFamShipbuilding}, {58, &strStructFamArms},
    {59, &strStructFamAmmo},           {60, &strStructFamGoods},        {61, &strStructFamLuxury},
    {62, &strStructFamMilitaryGear},   {63, &strStructFamFurniture},    {64, &strStructFamCannedFood},
    {100, &strStructFamHarbor},        {101, &strStructFamVarious},     {102, &strStructFamCity},
    {103, &strStructFamFort},          {104, &strStructFamColonialMinor}, {105, &strStructFamColonialMajor},
    {106, &strStructFamColonialFort},  {107, &strStructFamDepot},       {108, &strStructFamRailroad},
    {109, &strStructFamCollectionPoint}, {110, &strStructFamAcedemy},   {111, &strStructFamHarborUpg},
    {112, &strStructFamFortUpg},       {113, &strStructFamDepotUpg},    {114, &strStructFamLandAcademy},
    {115, &strStructFamNavalAcademy},
};

// Numbering starts at 501 and needs no offset, since rows are found by value; 500 and 512 both
// give strUnknown.
const CodeName ForceFilters[] = {
    {501, &strFilLand},          {502, &strFilNaval},          {503, &strFilLowSupply},
    {504, &strFilLowAmmo},       {505, &strFilLowHealth},      {506, &strFilLowCohesion},
    {507, &strFilCPPenalty},     {508, &strFilInCommandChain}, {509, &strFilIndependent},
    {510, &strFilUnfixed},       {511, &strFilFixed},
};

// Codes 1 to 3 have no row and give strUnknown.
const CodeKey DiploRequestStatuses[] = {
    {0, "strDiploRequestNew"},     {4, "strDiploRequestAnsweredYes"}, {5, "strDiploRequestAnsweredNo"},
    {6, "strDiploTreatyInEffect"}, {7, "strDiploRequestNotAnswered"},
};

// The spelling of each key is the lookup name itself, so it can change only together with the
// alias that carries it.
const CodeKey Availabilities[] = {
    {0, "strAvailNone"}, {1, "strAvailVeryLow"},  {2, "strAvailLow"},       {3, "strAvailAverage"},
    {4, "strAvailHigh"}, {5, "strAvailVeryHigh"}, {6, "strAvailPlentyful"},
};

// Scope 4 has no name.
const CodeKey AbilityScopes[] = {
    {0, "strabiApplySelf"},   {1, "strabiApplyUnit"},          {2, "strabiApplyGroup"},
    {3, "strabiApplyLeader"}, {5, "strabiApplyAllTheaterIfCIC"}, {6, "strabiApplyStackIfGHQ"},
    {7, "strabiApplyStackIfHQ"},
};

}  // namespace

// The span takes its length from the array, here and in the functions below, so a row added to a
// table is searched without a count to update.
std::string UnitTypeText(int32_t code) { return NameOf(UnitTypes, code); }
std::string MoveTypeText(int32_t code) { return NameOf(MoveTypes, code); }
std::string PostureText(int32_t code) { return NameOf(Postures, code); }
std::string CivLevelText(int32_t code) { return NameOf(CivLevels, code); }
std::string ColonialStatusText(int32_t code) { return NameOf(ColonialStatuses, code); }
// The code is matched whole and the destroyed flag is not masked off: 131 (3 + 128) has its own
// row, but 129 (1 + 128) gives strUnknown.
std::string NetworkTypeText(int32_t code) { return NameOf(NetworkTypes, code); }
// 10000, 11000 and 12000 are single codes, not bases of ranges: 10021 is not reduced to 21 and
// gives strUnknown.
std::string UnitFamilyText(int32_t code) { return NameOf(UnitFamilies, code); }
// The gaps between the groups, 18 to 29, 38 to 49 and 65 to 99, give strUnknown.
std::string StructureFamilyText(int32_t code) { return NameOf(StructureFamilies, code); }
std::string ForceFilterText(int32_t code) { return NameOf(ForceFilters, code); }

std::string DiploRequestStatusText(int32_t code) { return LocalizedNameOf(DiploRequestStatuses, code); }
std::string AvailabilityText(int32_t code) { return LocalizedNameOf(Availabilities, code); }
// Scope 4 falls through to strUnknown although 3 and 5 have names, so an unknown text does not
// mean the code is beyond the last row.
std::string AbilityScopeText(int32_t code) { return LocalizedNameOf(AbilityScopes, code); }

// Has the same signature as the functions above, so it fits wherever one of them can be passed;
// the parameter is unnamed because the result does not depend on it.
std::string AnyCodeText(int32_t /*code*/) { return strUnknown; }

}  // namespace tolk
