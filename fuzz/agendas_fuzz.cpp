// Fuzz target of the stack agendas: arbitrary bytes as a stack's agenda list text, or as the agenda definition
// files, chosen by the first byte.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_agenda_defs.h"
#include "ai/ai_agendas.h"
#include "core/file_parser.h"
#include "core/log.h"
#include "core/random.h"
#include "forces/group.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("agendas");
  return folder;
}

// The list read from the text writes a text that reads back to the same list, and every operation keeps to it.
void ReadList(std::string_view text) {
  TAIAgendas list;
  list.UnSerialize(41, text);
  for (int32_t i = 0; i < list.Count(); ++i) Check(list.Get(i)->OwnerGroupUID == 41);
  const std::string written = list.Serialize();
  TAIAgendas again;
  again.UnSerialize(41, written);
  Check(again.Count() == list.Count());
  Check(again.Serialize() == written);

  for (int32_t i = 0; i < list.Count(); ++i) {
    const TAIAgenda& agenda = *list.Get(i);
    const int64_t exact = static_cast<int64_t>(agenda.BaseValue) * agenda.Fitness;
    // A goal value never takes the sign opposite to its product's.
    if (agenda.Lock != 0 && exact != 0 && (exact > 0) == (agenda.Lock > 0)) Check(agenda.GetGoalValue() >= 0);
    agenda.Describe();
  }
  TAgendaKindSet some{agAttack, agDefend, agGarrison, agNoGoal};
  std::vector<TAIAgenda*> listed;
  list.ListKinds(some, listed);
  Check(list.HasKinds(some) == !listed.empty());
  for (int32_t kind = -1; kind <= AgendaKindCount; ++kind) {
    const TAIAgenda* best = list.GetBest(kind);
    Check(best == nullptr || best->GetGoalValue() > -1);
  }
  const TAIAgenda* bestOfSet = list.GetBestOfKinds(some);
  Check(bestOfSet == nullptr || (some.Contains(bestOfSet->Kind) && bestOfSet->GetGoalValue() > 0));
  Check(list.GetMaxLock() >= 0);
  Check(list.CountLockAtLeast(std::numeric_limits<int32_t>::min()) == list.Count());

  SetRandSeed(static_cast<uint32_t>(text.size()) + 1);
  const TAIAgenda* picked = list.PickRandom();
  Check((picked == nullptr) == (list.Count() == 0));

  // Clearing with a stack of no faction, outside a game: only the turns decide.
  TGroup stack;
  stack.Agendas->CopyFrom(list);
  stack.Agendas->ClearOutdated(stack, 12);
  for (int32_t i = 0; i < stack.Agendas->Count(); ++i) Check(stack.Agendas->Get(i)->EndTurn >= 12);

  list.KeepOnlyKinds(some, true);
  for (int32_t i = 0; i < list.Count(); ++i) Check(some.Contains(list.Get(i)->Kind));
  list.DeleteKinds(some);
  Check(list.Count() == 0);
}

// The definitions read from one or two files: every look-up stays in the table.
void ReadDefinitions(const fuzzing::ScratchFolder& scratch, std::string_view first, std::string_view second) {
  scratch.Write("AI/a.tlk", first);
  if (second.empty())
    scratch.Remove("AI/sub/b.tlk");
  else
    scratch.Write("AI/sub/b.tlk", second);
  TAgendaDefs defs(nullptr, scratch.Game("AI"));
  for (int32_t index = -1; index <= defs.Count(); ++index) {
    const TAgendaDef* def = defs.Get(index);
    Check(def == nullptr || def->UID == index);
    TAIADesc desc;
    defs.InitAIADesc(index, desc);
    Check(desc.Kind == agNoGoal || desc.Kind == index);
  }
  for (const auto& item : defs) {
    const auto& def = static_cast<const TAgendaDef&>(*item);
    const TAgendaDef* found = defs.TypeInfoToDef(def.TypeInfoString, true);
    Check(found != nullptr);
    TAIADesc desc;
    defs.InitAIADesc(def.TypeInfoString, desc);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  Folder().Empty("AI/sub");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses: even, the rest is a list text; odd, the rest is a definition file, and after a NUL
  // byte a second one in a subfolder.
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::StartInput();
  TFileParser::Reset();
  if (data[0] % 2 == 0) {
    ReadList(bytes);
  } else {
    const auto [first, second] = fuzzing::CutAt(bytes, std::string_view("\0", 1));
    ReadDefinitions(Folder(), first, second);
  }
  TFileParser::Reset();
  ResetLogger();
  return 0;
}
