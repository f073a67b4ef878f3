// The stack agendas, until their rules are written; each answers with its marker.
#include "ai/ai_agendas.h"
#include "core/not_built.h"

namespace tolk {

// Supplies the out-of-line bodies for agenda records, single agendas and agenda lists.
// ResetAIADesc and the TAIAgenda constructor do real work; the other bodies pass their own name to
// TOLK_NOT_BUILT and, where a result is due, return a neutral one such as null, 0, false or empty
// text. Nothing here reads or changes the list's items, so callers see the answers an empty list
// would give.
void ResetAIADesc(TAIADesc& desc) {
  // Assigning a fresh record applies the member initialisers of the header, so a field added there
  // is reset here without further work.
  desc = TAIADesc{};
}

const char* AgendaKindName(int32_t /*kind*/) {
  TOLK_NOT_BUILT("AgendaKindName");
  return "Unknown objective";
}

// Only the owner differs from the header's initialisers: Kind starts as agNoGoal, and BaseValue at
// the 32-bit minimum.
TAIAgenda::TAIAgenda(int32_t ownerGroupUID) {
  OwnerGroupUID = ownerGroupUID;
}

void TAIAgenda::Reset(int32_t /*ownerGroupUID*/, int32_t /*spare*/) {
  TOLK_NOT_BUILT("TAIAgenda.Reset");
}

void TAIAgenda::Assign(const TAIAgenda& /*source*/) {
  TOLK_NOT_BUILT("TAIAgenda.Assign");
}

void TAIAgenda::AssignDesc(const TAIADesc& /*desc*/) {
  TOLK_NOT_BUILT("TAIAgenda.AssignDesc");
}

int32_t TAIAgenda::GetGoalValue() const {
  TOLK_NOT_BUILT("TAIAgenda.GetGoalValue");
  return 0;
}

std::string TAIAgenda::Describe() const {
  TOLK_NOT_BUILT("TAIAgenda.Describe");
  return {};
}

std::string TAIAgenda::Serialize() const {
  TOLK_NOT_BUILT("TAIAgenda.Serialize");
  return {};
}

void TAIAgenda::UnSerialize(std::string_view /*text*/) {
  TOLK_NOT_BUILT("TAIAgenda.UnSerialize");
}

// Ownership passes with the call: the agenda given dies with the parameter, so a raw pointer to it
// must not be used afterwards.
TAIAgenda* TAIAgendas::Add(std::unique_ptr<TAIAgenda> /*agenda*/) {
  TOLK_NOT_BUILT("TAIAgendas.Add");
  return nullptr;
}

TAIAgenda* TAIAgendas::AddFromDesc(const TAIADesc& /*desc*/) {
  TOLK_NOT_BUILT("TAIAgendas.AddFromDesc");
  return nullptr;
}

void TAIAgendas::Delete(int32_t /*index*/) {
  TOLK_NOT_BUILT("TAIAgendas.Delete");
}

bool TAIAgendas::ClearOutdated(TGroup& /*group*/, int32_t /*turn*/) {
  TOLK_NOT_BUILT("TAIAgendas.ClearOutdated");
  return false;
}

TAIAgenda* TAIAgendas::PickRandom() {
  TOLK_NOT_BUILT("TAIAgendas.PickRandom");
  return nullptr;
}

TAIAgenda* TAIAgendas::GetBest(int32_t /*kind*/) const {
  TOLK_NOT_BUILT("TAIAgendas.GetBest");
  return nullptr;
}

TAIAgenda* TAIAgendas::GetBestOfKinds(const TAgendaKindSet& /*kinds*/) const {
  TOLK_NOT_BUILT("TAIAgendas.GetBestOfKinds");
  return nullptr;
}

bool TAIAgendas::HasKinds(const TAgendaKindSet& /*kinds*/) const {
  TOLK_NOT_BUILT("TAIAgendas.HasKinds");
  return false;
}

void TAIAgendas::ListKinds(const TAgendaKindSet& /*kinds*/, std::vector<TAIAgenda*>& list) const {
  TOLK_NOT_BUILT("TAIAgendas.ListKinds");
  // Emptying the caller's list keeps entries of an earlier query from being taken for matches.
  list.clear();
}

void TAIAgendas::DeleteKinds(const TAgendaKindSet& /*kinds*/) {
  TOLK_NOT_BUILT("TAIAgendas.DeleteKinds");
}

void TAIAgendas::KeepOnlyKinds(const TAgendaKindSet& /*kinds*/, bool /*bestOnly*/) {
  TOLK_NOT_BUILT("TAIAgendas.KeepOnlyKinds");
}

int32_t TAIAgendas::GetMaxLock() const {
  TOLK_NOT_BUILT("TAIAgendas.GetMaxLock");
  return 0;
}

int32_t TAIAgendas::CountLockAtLeast(int32_t /*value*/) const {
  TOLK_NOT_BUILT("TAIAgendas.CountLockAtLeast");
  return 0;
}

std::string TAIAgendas::Serialize() const {
  TOLK_NOT_BUILT("TAIAgendas.Serialize");
  return {};
}

void TAIAgendas::UnSerialize(int32_t /*ownerGroupUID*/, std::string_view /*text*/) {
  TOLK_NOT_BUILT("TAIAgendas.UnSerialize");
}

void TAIAgendas::CopyFrom(const TAIAgendas& /*source*/) {
  TOLK_NOT_BUILT("TAIAgendas.CopyFrom");
}

}  // namespace tolk
