// Region decision description: what a decision costs, does, gains and requires, in the chosen language.
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/code_texts.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/text_builders.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// The names a decision points at by UID. A UID that names nothing shows the
// unknown text: the description is still built.
std::string StructureName(int32_t uid) {
  // The null test on the table lets a description be built with no structure table present. The
  // UID goes to Get as it stands, and a null result becomes the unknown text.
  const TStrucDef* structure = StrucDefs ? StrucDefs->Get(uid) : nullptr;
  return structure ? structure->Name : strUnknown;
}

std::string RegionName(int32_t uid) {
  // The range is tested before Get because a UID from a data file can be anything: a typo in
  // MustBeThisRgnUID loads as the lowest integer, fails uid >= 0 here and shows as the unknown
  // text.
  const TRegionDef* region =
      RegionDefs && uid >= 0 && uid < RegionDefs->Count() ? RegionDefs->Get(uid) : nullptr;
  return region ? region->Name : strUnknown;
}

std::string AreaName(int32_t uid) {
  const TArea* area = Areas && uid >= 0 && uid < Areas->Count() ? Areas->Get(uid) : nullptr;
  return area ? area->Name : strUnknown;
}

// The description as it grows: each line is a localized template with its
// placeholders filled; the templates carry their own line ends.
class DescriptionBuilder {
 public:
  // This form skips FormatLocal, so it suits only templates without placeholders.
  void Line(const char* key) { text_ += Localize(key); }
  void Line(const char* key, const std::vector<std::string>& values) { text_ += FormatLocal(Localize(key), values); }
  // The braces build a one-element vector, which selects the overload above; the number is turned
  // into plain decimal digits, with a minus sign when negative.
  void Line(const char* key, int32_t value) { Line(key, {std::to_string(value)}); }
  void Line(const char* key, int32_t first, int32_t second) {
    Line(key, {std::to_string(first), std::to_string(second)});
  }
  // Closes each cost block and also precedes the effects and constraints headers, so a decision
  // with a price gets two in a row before its effects, and one without a price starts with it.
  void Separator() { text_ += '\xA7'; }
  void Cost(const char* headerKey, const TAssetsRec& cost) {
    // An all-zero record leaves no trace: neither its header nor its separator is written.
    if (IsZeroCost(cost)) return;
    Line(headerKey);
    text_ += CostToText(cost, true);
    Separator();
  }
  // Whose loyalty or control a special cost or gain touches.
  void OwnerKind(int32_t kind) {
    switch (kind) {
      case 0:
        Line("strRGDSpecialChangeOwn");
        break;
      case 1:
        Line("strRGDSpecialChangeEnemy");
        break;
      case 2:
        Line("strRGDSpecialChangeEveryone");
        break;
      // A kind other than 0, 1 or 2 leaves the amount line standing without an owner line.
      default:
        break;
    }
  }
  // A loyalty or control amount, on the region or on its whole area.
  void Special(int32_t amount, bool onArea, const char* areaKey, const char* regionKey, int32_t ownKind) {
    // Returning here also drops the owner line, which would otherwise qualify nothing. Negative
    // amounts are skipped like zero.
    if (amount <= 0) return;
    Line(onArea ? areaKey : regionKey, amount);
    OwnerKind(ownKind);
  }
  // Moves the text out, so call it once, after the last line has been added.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Each test compares a field with the value the loader gives when the key is absent, or with the
// side of it that has no effect, so a file that omits a key adds no line for it.
void AddEffects(DescriptionBuilder& out, const TRgnDecisionDef& d) {
  // Only -1 means no structure; another UID that the table cannot resolve still gets its line,
  // with the unknown text as the name.
  if (d.Effect_StartStructure != -1) out.Line("strRGDStructure", {StructureName(d.Effect_StartStructure)});
  if (d.Effect_RevealUnknownRgn) out.Line("strRGDExplore");
  if (d.Effect_Pillage) out.Line("strRGDPillage");
  if (d.Effect_ResDiscoverChance > 0) out.Line("strRGDProspect", d.Effect_ResDiscoverChance);
  // The cap is shown only beside a change. Effect_CPChange 5 with no cap key prints 5 and 100,
  // while a cap of 50 with no change prints nothing.
  if (d.Effect_CPChange != 0) out.Line("strRGDCPChange", d.Effect_CPChange, d.Effect_CPCap);
  if (d.Effect_RevoltTriggerChance > 0) out.Line("strRGDRevolt", d.Effect_RevoltTriggerChance);
  if (d.Effect_RevoltRiskMod != 0)
    out.Line("strRGDRevoltBaseChange", d.Effect_RevoltRiskMod, d.Effect_RevoltRiskModMin);
  if (d.Effect_DevLevelMod != 0) out.Line("strRGDDevChange", d.Effect_DevLevelMod);
  if (d.Effect_TrsptLevelMod != 0) out.Line("strRGDTransportChange", d.Effect_TrsptLevelMod);
  if (d.Effect_ChangeLocalPop != 0) out.Line("strRGDPopSameRepartitionChange", d.Effect_ChangeLocalPop);
  if (d.Effect_ChangePopAsNat != 0) out.Line("strRGDPopAlterRepartitionChange", d.Effect_ChangePopAsNat);
  // The sentinel is -1 rather than 0, so a target status of 0 is still described.
  if (d.Effect_RiseOwnColStatusTo != -1)
    out.Line("strRGDColStatusChange", {ColonialStatusText(d.Effect_RiseOwnColStatusTo)});
  if (d.Effect_LowerOthColStatusTo != -1)
    out.Line("strRGDColStatusOtherChange", {ColonialStatusText(d.Effect_LowerOthColStatusTo)});
  if (d.Effect_Crisis != 0) out.Line("strRGDCrisisTrigger", d.Effect_Crisis);
  // Both names must be filled. The file name is only tested; the script name doubles as the
  // localization key for what the reader sees.
  if (!d.Effect_ScriptFileName.empty() && !d.Effect_ScriptName.empty())
    out.Line("strRGDTriggerScript", {Localize(d.Effect_ScriptName)});
}

void AddGains(DescriptionBuilder& out, const TRgnDecisionDef& d) {
  out.Cost("strRGDAssetsHeader", d.OutputGainAbs);
  out.Cost("strRGDAssetsRelative", d.OutputGainRel);
  // Gains name control before loyalty.
  out.Special(d.SpecialOutputGain_Control, d.SpecialOutputGain_OnArea, "strRGDMCAreaChange", "strRGDMCRegionChange",
              d.SpecialOutputGain_OwnKind);
  out.Special(d.SpecialOutputGain_Loyalty, d.SpecialOutputGain_OnArea, "strRGDLoyAreaChange", "strRGDLoyRegionChange",
              d.SpecialOutputGain_OwnKind);
}

void AddDuration(DescriptionBuilder& out, const TRgnDecisionDef& d, bool tutorial) {
  // In the tutorial this is 1 whatever the file says, so a decision of 5 turns is described as
  // taking 1.
  const int32_t duration = d.GetDuration(tutorial);
  // Effect_PostponeEnd matters only for one-shot decisions. With neither key in the file, one-shot
  // is true and postponing false, so the last branch applies.
  if (!d.Effect_IsOneShot)
    out.Line("strRGDDuration", duration);
  else if (d.Effect_PostponeEnd)
    out.Line("strRGDPostponed", duration);
  else
    out.Line("strRGDContinuous", duration);
}

// The requirements a faction and its sub-units must meet.
void AddUnitAndRegionConstraints(DescriptionBuilder& out, const TRgnDecisionDef& d) {
  if (d.BaseDecay > 0) out.Line("strRGDDecayRate", d.BaseDecay);
  if (d.CanAbortPostRequest) out.Line("strRGDAbortable");
  if (d.Effect_RemoveFromFP) out.Line("strRGDRemoveFP");
  if (d.OwnerMustBeThisKind != -1) out.Line("strRGDOwnerKind", {AnyCodeText(d.OwnerMustBeThisKind)});
  // The two family lines give only the number required, which the loader keeps at 1 or more; the
  // attribute lines below also quote the attribute itself.
  if (!d.MustHaveInThisSUFamily.empty()) out.Line("strRGDConstraintFamily", d.MustHaveNumQualify);
  if (!d.MustHaveAdjThisSUFamily.empty()) out.Line("strRGDConstraintFamilyAdj", d.MustHaveNumQualify);
  if (!d.MustHaveInThisSUAttrib.empty())
    out.Line("strRGDConstraintAttrib", {std::to_string(d.MustHaveNumQualify), d.MustHaveInThisSUAttrib});
  if (!d.MustHaveAdjThisSUAttrib.empty())
    out.Line("strRGDConstraintAttribAdj", {std::to_string(d.MustHaveNumQualify), d.MustHaveAdjThisSUAttrib});
  // One line covers both hierarchy levels, so a decision that sets both flags does not repeat it.
  if (d.MustBeHeadOfMidHierarchy || d.MustBeHeadOfHighHierarchy) out.Line("strRGDConstraintHeadRegion");
  if (d.MustBeCapital) out.Line("strRGDConstraintCapital");
  if (d.MustBeColCapital) out.Line("strRGDConstraintColonialCapital");
  if (d.MustBeOwnedRegion) out.Line("strRGDConstraintOwnRegion");
  if (d.MustNotBeOwnedRegion) out.Line("strRGDConstraintNotOwnRegion");
  if (d.MustBeUnderRevolt) out.Line("strRGDConstraintRevolt");
  // The test is inverted because MustBeLand defaults to true: the line announces a permission, and
  // appears only when the file turns the flag off.
  if (!d.MustBeLand) out.Line("strRGDAllowNotLand");
  if (d.MustBeWater) out.Line("strRGDConstraintWater");
  if (d.MustNotBePillaged) out.Line("strRGDConstraintNotPillage");
  if (!d.NeedThisAttribSelf.empty()) out.Line("strRGDConstraintOwnRGDAttrib", {d.NeedThisAttribSelf});
  if (!d.NeedThisAttribOther.empty()) out.Line("strRGDConstraintOtherRGDAttrib", {d.NeedThisAttribOther});
  if (!d.ExcludeThisAttribSelf.empty()) out.Line("strRGDConstraintOwnNotRGDAttrib", {d.ExcludeThisAttribSelf});
  if (!d.ExcludeThisAttribOther.empty()) out.Line("strRGDConstraintOtherNotRGDAttrib", {d.ExcludeThisAttribOther});
  if (!d.NeedThisStrucAttribAny.empty()) out.Line("strRGDConstraintNeedThisStrucAttribAny", {d.NeedThisStrucAttribAny});
}

// The limits on the region's figures.
void AddLimitConstraints(DescriptionBuilder& out, const TRgnDecisionDef& d) {
  // The bounds -6 and 7 are the loader's defaults. Narrowing either end prints both, so a minimum
  // of 0 alone shows the statuses for 0 and 7.
  if (d.MinMustHaveThisColAreaSelf > -6 || d.MaxMustHaveThisColAreaSelf < 7)
    out.Line("strRGDConstraintColStatus",
             {ColonialStatusText(d.MinMustHaveThisColAreaSelf), ColonialStatusText(d.MaxMustHaveThisColAreaSelf)});
  if (d.ExcludeThisColAreaStatusOther < 7)
    out.Line("strRGDConstraintOthColStatus", {ColonialStatusText(d.ExcludeThisColAreaStatusOther)});
  // Any value but -1 counts as a restriction, including the lowest integer left by a typo, so the
  // reader still sees that the decision is tied to one region.
  if (d.MustBeThisRgnUID != -1) out.Line("strRGDConstraintSpecificRegion", {RegionName(d.MustBeThisRgnUID)});
  if (d.MustBeThisAreaUID != -1) out.Line("strRGDConstraintSpecificArea", {AreaName(d.MustBeThisAreaUID)});
  // A range line appears once either end leaves its default: MinControl 50 with no maximum in the
  // file prints 50 and 100.
  if (d.MinControl > 0 || d.MaxControl < 100) out.Line("strRGDConstraintMC", d.MinControl, d.MaxControl);
  if (d.MinLoyalty > 0 || d.MaxLoyalty < 100) out.Line("strRGDConstraintLoyalty", d.MinLoyalty, d.MaxLoyalty);
  // The default maximum is 101, so a maximum of 100 is no limit either.
  if (d.MinCP > 0 || d.MaxCP < 100) out.Line("strRGDConstraintCP", d.MinCP, d.MaxCP);
  if (d.DevLevelMin > 0 || d.DevLevelCap < 100) out.Line("strRGDConstraintDev", d.DevLevelMin, d.DevLevelCap);
  if (d.TrsptLevelMin > 0 || d.TrsptLevelMax < 4)
    out.Line("strRGDConstraintTransport", {NetworkTypeText(d.TrsptLevelMin), NetworkTypeText(d.TrsptLevelMax)});
  // The city limits have separate templates, so unlike the ranges above each is printed without
  // the other.
  if (d.CityMinLevel > 0) out.Line("strRGDConstraintMinCity", d.CityMinLevel);
  if (d.CityMaxLevel < 999) out.Line("strRGDConstraintMaxCity", d.CityMaxLevel);
  if (d.AvgCPColonialArea > 0) out.Line("strRGDConstraintAvgCP", d.AvgCPColonialArea);
  if (d.MustBeThisTerrain != -1) out.Line("strRGDConstraintTerrain");
  // The prospecting line names nothing: what it says is in its template, and
  // a placeholder left in one is emptied.
  if (d.HasAttribute("*Prospector*")) out.Line("strRGDConstraintNoUnknownRes", {std::string()});
}

}  // namespace

// Builds the text in a fixed order: prices, effects, constraints. The effects and constraints
// headers are written even when nothing follows them. The special costs come under the effects
// header, ahead of the effects and gains. The tutorial flag alters only the success chance and the
// duration.
std::string GetDescription(const TRgnDecisionDef& d, bool tutorial) {
  DescriptionBuilder out;
  out.Cost("strRGDAssetsCostHeader", d.InputCostAbs);
  out.Cost("strRGDAssetsCostRelative", d.InputCostRel);

  out.Separator();
  out.Line("strRGDEffectsHeader");
  // Costs name loyalty before control.
  out.Special(d.SpecialInputCost_Loyalty, d.SpecialInputCost_OnArea, "strRGDLoyAreaCost", "strRGDLoyRegionCost",
              d.SpecialInputCost_OwnKind);
  out.Special(d.SpecialInputCost_Control, d.SpecialInputCost_OnArea, "strRGDMCAreaCost", "strRGDMCRegionCost",
              d.SpecialInputCost_OwnKind);
  AddEffects(out, d);
  AddGains(out, d);

  out.Separator();
  out.Line("strRGDConstraintsHeader");
  const int32_t success = d.GetBaseSuccess(tutorial);
  // Certain success is not a constraint worth a line; in the tutorial the chance is always 100, so
  // the line never shows there.
  if (success < 100) out.Line("strRGDBaseSuccess", success);
  AddDuration(out, d, tutorial);
  AddUnitAndRegionConstraints(out, d);
  AddLimitConstraints(out, d);
  return out.Take();
}

}  // namespace tolk
