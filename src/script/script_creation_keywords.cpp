// The creation keywords that open a block of a stack, unit, sub-units, structure or people, the setters that
// fill the pending creation record, and the UID a block's object takes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/structures.h"
#include "forces/force_index.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

constexpr const char* SubUnitBlockKind = "{SubUnit}";
constexpr const char* StructureBlockKind = "{Structure}";

std::string CreationPieceCount(const TScriptParams& params) { return IntToText(static_cast<int64_t>(params.size())); }

// The bind list of that name, or nullptr.
TBindList* FindBindList(std::vector<std::unique_ptr<TBindList>>& lists, const std::string& name) {
  for (const auto& list : lists)
    if (list->Name == name) return list.get();
  return nullptr;
}

// A setter of one number: the value when there is exactly one piece, else the count error.
int32_t SetOneNumber(TScriptEngine& engine, const TScriptParams& params, int32_t& field, const std::string& error,
                     const std::string& tail = std::string()) {
  if (params.size() != 1) {
    std::vector<std::string> line{error, CreationPieceCount(params)};
    if (!tail.empty()) line.push_back(tail);
    engine.ReportLine(line);
    return 1;
  }
  field = StrToIntSafe(params[0], true, 0);
  return 0;
}

int32_t SetOneText(TScriptEngine& engine, const TScriptParams& params, std::string& field, const std::string& error) {
  if (params.size() != 1) {
    engine.ReportLine({error, CreationPieceCount(params)});
    return 1;
  }
  field = params[0];
  return 0;
}

}  // namespace

// ---- Opening a block ----

int32_t TScriptEngine::CreateObject(const std::string& kind, const TScriptParams& params) {
  if (!PendingKind.empty())
    ReportLine({"=> CreateObject, was working on a", PendingKind, "switching to another object"});
  PendingKind = kind;
  PendingOwnBind.clear();
  if (params.empty()) return 0;
  if (kind == SubUnitBlockKind) {
    PendingCount = StrToIntSafe(params[0], true, 1);
    return 0;
  }
  const std::string& name = params[0];
  const std::vector<std::string> values{IntToText(MakeGameUID(-2))};
  // Bind lists outlive the runs of a script: a name made again by a later block must give the new object's
  // UID, not the first one's, or two objects would be built under one UID.
  if (TBindList* existing = FindBindList(BindLists, name))
    existing->Values = values;
  else
    NewBindList(name, values);
  PendingBinds.push_back(name);
  PendingOwnBind = name;
  return 0;
}

int32_t TScriptEngine::CreateGroup(const TScriptParams& params) { return CreateObject("{Group}", params); }
int32_t TScriptEngine::CreateUnit(const TScriptParams& params) { return CreateObject("{Unit}", params); }
int32_t TScriptEngine::CustomUnit(const TScriptParams& params) { return CreateObject("{Unit}", params); }
int32_t TScriptEngine::CreateSubUnit(const TScriptParams& params) { return CreateObject(SubUnitBlockKind, params); }
int32_t TScriptEngine::CreateStruc(const TScriptParams& params) { return CreateObject(StructureBlockKind, params); }
int32_t TScriptEngine::CreatePop(const TScriptParams& params) { return CreateObject("{Pop}", params); }

int32_t TScriptEngine::TakePendingUID() {
  std::string name;
  // The open block's own name first: a block dropped before it leaves its name queued, and taking that one
  // would give this object another block's UID while its own bind name named nothing.
  auto own = PendingOwnBind.empty() ? PendingBinds.end()
                                    : std::find(PendingBinds.begin(), PendingBinds.end(), PendingOwnBind);
  if (own != PendingBinds.end()) {
    name = *own;
    PendingBinds.erase(own);
  } else if (!PendingBinds.empty()) {
    name = PendingBinds.front();
    PendingBinds.erase(PendingBinds.begin());
  }
  PendingOwnBind.clear();
  if (name.empty()) return MakeGameUID(-2);
  const int32_t uid = BindFirstValue(name);
  // A list emptied or rewritten by the script may name no UID or one a live stack or unit holds: the
  // object then takes a new UID rather than share one with another or carry none.
  if (uid < FirstGameUID || TForceIndex::FindGroup(uid) || TForceIndex::FindUnit(uid)) return MakeGameUID(-2);
  return MakeGameUID(uid);
}

// ---- Setters of the pending record ----

int32_t TScriptEngine::SetName(const TScriptParams& params) {
  return SetOneText(*this, params, PendingName, "=> SetName command, erroneous number of params");
}

int32_t TScriptEngine::FlavorName(const TScriptParams& params) {
  return SetOneText(*this, params, PendingFlavorName, "=> SetFlavorName command, erroneous number of params");
}

int32_t TScriptEngine::SUFlavorName(const TScriptParams& params) {
  PendingSubUnitNames.clear();
  for (const std::string& name : params) PendingSubUnitNames += name + "|";
  return 0;
}

int32_t TScriptEngine::SetKind(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetKind command, erroneous number of params", CreationPieceCount(params)});
    return 1;
  }
  return ParseUnitKind(params[0], PendingUnitKind);
}

int32_t TScriptEngine::SetCommit(const TScriptParams& params) {
  return SetOneNumber(*this, params, PendingCommit, "=> SetSpecialCommit command, erroneous number of params");
}

int32_t TScriptEngine::GMEParam(const TScriptParams& params) {
  return SetOneText(*this, params, PendingGMEParams, "=> SetGMEParams command, erroneous number of params");
}

int32_t TScriptEngine::SetType(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetType command, erroneous number of params", CreationPieceCount(params)});
    return 1;
  }
  const std::string& text = params[0];
  int32_t number = 0;
  if (TryParseInteger(Trim(text), number)) {
    PendingType = number;
    return 0;
  }
  if (PendingKind == StructureBlockKind) {
    for (int32_t i = 0; StrucDefs && i < StrucDefs->Count(); ++i) {
      const TStrucDef* def = StrucDefs->Get(i);
      if (def && SameText(def->Name, text)) {
        PendingType = def->UID;
        return 0;
      }
    }
    ReportLine({"=> SetType command, unable to convert the string", text, "into a valid structure identifier"});
    return 1;
  }
  ReportLine({"=> SetType command", "Unknown identifier (check if Alias is OK):", text, "This kind of object",
              PendingKind, "must have his identifier specified as a numeric"});
  return 1;
}

int32_t TScriptEngine::SetHealth(const TScriptParams& params) {
  return SetOneNumber(*this, params, PendingHealth, "=> SetHealth command, erroneous number of params");
}

int32_t TScriptEngine::SetCohesion(const TScriptParams& params) {
  return SetOneNumber(*this, params, PendingCohesion, "=> SetCohesion command, erroneous number of params");
}

int32_t TScriptEngine::SetLevel(const TScriptParams& params) {
  return SetOneNumber(*this, params, PendingLevel, "=> SetLevel command, erroneous number of params");
}

int32_t TScriptEngine::LoyaltyEth(const TScriptParams& params) {
  return SetOneNumber(*this, params, PendingEthLoyalty, "=> SetLoyaltyEth command, erroneous number of params");
}

int32_t TScriptEngine::Posture(const TScriptParams& params) {
  return SetOneNumber(*this, params, PendingPosture, "=> Posture command, erroneous number of params",
                      "you need to enter posture as an integer (or alias)");
}

}  // namespace tolk
