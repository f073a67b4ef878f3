// Script variables, numbered registers and their keywords, and the named bind lists of created objects.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Matched exactly, including case, at the very start of a text. The word holds no digit itself,
// which lets IntVarIndex search for the number from the beginning of the text.
constexpr std::string_view IntVarWord = "esvIntVar";
constexpr int32_t IntVarCount = 100;
constexpr int32_t RegisterCount = 1000;
constexpr int32_t HighestRegister = RegisterCount - 1;
// RegSum reads the register numbers from option words 2 to 129.
constexpr size_t FirstOptionWord = 2;

// Every register number taken from a script has to pass a check like this before it indexes
// Registers, since the array access itself tests nothing.
bool IsRegister(int32_t index) { return index >= 0 && index <= HighestRegister; }

// Register arithmetic stays within 32 bits: a sum or a difference beyond the
// limits stops at the limit instead of wrapping to the other sign.
int32_t Saturated(int64_t value) {
  // The caller must widen to 64 bits before adding or subtracting, or the overflow happens before
  // it can be caught here. For example, 2147483647 plus 1 comes back as 2147483647.
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Compares a with b by the operator written exactly; false with known false
// when the text is no operator (the comparison then changes nothing).
bool ApplyOperator(const std::string& op, int32_t a, int32_t b, bool& known) {
  known = true;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == "=") return a == b;
  if (op == ">=") return a >= b;
  if (op == ">") return a > b;
  // ScriptOperatorHolds returns true for an unknown operator, but this returns false, so callers
  // have to look at known before they treat false as a failed test.
  known = false;
  return false;
}

}  // namespace

// ---- Variables ----

int32_t TScriptEngine::IntVarIndex(std::string_view text) {
  if (text.substr(0, IntVarWord.size()) != IntVarWord) return -1;
  // Whatever stands between the word and the first digit is skipped, and the number ends at the
  // next character that is no digit, so "esvIntVar[7]" gives 7. A text with the word but no digit
  // is no variable.
  const size_t first = text.find_first_of("0123456789");
  if (first == std::string_view::npos) return -1;
  int32_t index = 0;
  for (size_t i = first; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    index = index * 10 + (text[i] - '0');
    // Any longer run is above the last variable; stopping here keeps a
    // long run of digits from overflowing.
    if (index >= IntVarCount) return -1;
  }
  return index;
}

bool TScriptEngine::IsIntVar(std::string_view text) { return IntVarIndex(text) != -1; }

int32_t TScriptEngine::GetIntVar(std::string_view text) const {
  const int32_t index = IntVarIndex(text);
  // The lowest 32-bit number stands for "not a variable". A variable could hold that number as
  // well, so IsIntVar is the sure way to tell the two apart.
  return index < 0 ? std::numeric_limits<int32_t>::min() : IntVars[static_cast<size_t>(index)];
}

void TScriptEngine::SetIntVar(std::string_view text, int32_t value) {
  const int32_t index = IntVarIndex(text);
  // A text that names no variable is ignored without a report.
  if (index >= 0) IntVars[static_cast<size_t>(index)] = value;
}

// ---- Bind lists ----

int32_t TScriptEngine::NewBindList(const std::string& name, const std::vector<std::string>& values) {
  auto list = std::make_unique<TBindList>();
  list->Name = name;
  list->Values = values;
  BindLists.push_back(std::move(list));
  return static_cast<int32_t>(BindLists.size()) - 1;
}

// Replaces values with the named list's own values, followed by those of the lists they name,
// depth first. With A = {5, B}, B = {7, C} and C = {9}, resolving A gives 5, B, 7, C, 9: the names
// themselves stay in the result. If no list has the name, values is left as it was.
void TScriptEngine::ResolveBind(const std::string& name, std::vector<std::string>& values) const {
  auto findList = [this](const std::string& wanted) -> const TBindList* {
    for (const auto& list : BindLists)
      if (list->Name == wanted) return list.get();
    return nullptr;
  };
  const TBindList* list = findList(name);
  if (!list) return;
  // A name that is already being resolved further up (a list naming itself,
  // or two naming each other) is not followed again: the resolution would
  // never end.
  std::set<std::string> resolving{name};
  std::function<void(const TBindList&, std::vector<std::string>&)> appendNamed = [&](const TBindList& from,
                                                                                     std::vector<std::string>& out) {
    for (const std::string& value : from.Values) {
      // Integers are taken as plain values and never looked up as list names, so a list whose name
      // is a number cannot be reached from another list.
      if (IsInteger(value) || resolving.count(value) > 0) continue;
      const TBindList* named = findList(value);
      if (!named) continue;
      out.insert(out.end(), named->Values.begin(), named->Values.end());
      resolving.insert(value);
      appendNamed(*named, out);
      // The name is blocked only while its own branch is being followed. A list reached by two
      // separate branches is therefore appended twice; only a loop back to a list still being
      // resolved is cut.
      resolving.erase(value);
    }
  };
  // The list's own values must be in place before the recursion appends to them. The recursion
  // reads from the stored lists and writes to values, so the vector it walks is not the one that
  // grows.
  values = list->Values;
  appendNamed(*list, values);
}

int32_t TScriptEngine::BindFirstValue(const std::string& name) const {
  // The resolved list starts with the list's own values, the values of the
  // lists it names coming after them: its first value is the list's own
  // first one, and a list without values of its own resolves to none. The
  // first list of the name is the one resolved.
  for (const auto& list : BindLists)
    if (list->Name == name) return list->Values.empty() ? -1 : StrToIntSafe(list->Values.front(), true, 0);
  return -1;
}

// ---- Register keywords ----

int32_t TScriptEngine::RegActivate(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> RegActivate command, need to have the registry number]"});
    return 1;
  }
  const int32_t reg = StrToIntSafe(params[0], true, 0);
  if (reg > HighestRegister) {
    ReportLine({"=> RegActivate command, Too high registry number, maximum is", IntToText(HighestRegister)});
    return 1;
  }
  // A negative number would make every later register keyword address
  // memory before the registers; the register stays as it was.
  if (reg < 0) {
    ReportLine({"=> RegActivate command, the registry number cannot be negative:", IntToText(reg)});
    return 1;
  }
  ActiveRegister = reg;
  ReportLine({"RegActivate", IntToText(reg), "Value", IntToText(Registers[static_cast<size_t>(reg)])});
  return 0;
}

int32_t TScriptEngine::RegDeActivate(const TScriptParams& params) {
  if (params.empty()) {
    ReportLine({"=> RegDeActivate command, need at least one parameter, the active registry stays"});
    return 1;
  }
  // -1 marks that no register is active; RegSum and the one-piece RegRem refuse to work then. The
  // piece given must be present, but its content is not read.
  ActiveRegister = -1;
  ReportLine({"RegDeactivate"});
  return 0;
}

// Makes the register active as RegActivate does and also clears it to 0, which makes it the
// natural start for a fresh RegSum.
int32_t TScriptEngine::RegInit(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> RegInit command, need to have the registry number]"});
    return 1;
  }
  const int32_t reg = StrToIntSafe(params[0], true, 0);
  if (reg > HighestRegister) {
    ReportLine({"=> RegInit command, Too high registry number, maximum is", IntToText(HighestRegister)});
    return 1;
  }
  if (reg < 0) {
    ReportLine({"=> RegInit command, the registry number cannot be negative:", IntToText(reg)});
    return 1;
  }
  ActiveRegister = reg;
  Registers[static_cast<size_t>(reg)] = 0;
  ReportLine({"RegInit", IntToText(reg)});
  return 0;
}

// Adds the listed registers, or only the highest or lowest n of them, to what the active register
// already holds. The target is written only at the end, so every error return leaves it unchanged.
int32_t TScriptEngine::RegSum(const TScriptParams& params) {
  // The active register must be 1 to 999 here, although RegActivate also accepts 0.
  if (ActiveRegister <= 0 || ActiveRegister > HighestRegister) {
    ReportLine({"=> RegSum, No Active registry to hold the result."});
    return 1;
  }
  int32_t n = 0;
  const std::string best = FindParam("BEST", params);
  if (!best.empty()) {
    // SplitOptionWords puts its result in the shared OptionWords, so the count has to be read out
    // before the next split replaces it.
    SplitOptionWords(best);
    if (OptionWords[FirstOptionWord].empty()) {
      ReportLine({"=> RegSum, Best specified but now how many."});
      return 1;
    }
    n = StrToIntSafe(OptionWords[FirstOptionWord], true, 0);
  }
  const std::string worst = FindParam("WORST", params);
  if (!worst.empty()) {
    SplitOptionWords(worst);
    if (OptionWords[FirstOptionWord].empty()) {
      ReportLine({"=> RegSum, Worst specified but now how many."});
      return 1;
    }
    n = StrToIntSafe(OptionWords[FirstOptionWord], true, 0);
  }

  // This split must come last, because the loop below walks OptionWords for the register numbers.
  SplitOptionWords(FindParam("REGISTRY", params));
  std::vector<int32_t> values;
  for (size_t word = FirstOptionWord; word < OptionWords.size(); ++word) {
    const int32_t reg = StrToIntSafe(OptionWords[word], true, 0);
    // A word that reads as 0 ends the list, so register 0 cannot be a source and numbers after a 0
    // are not summed.
    if (reg == 0) break;
    if (reg == ActiveRegister) {
      ReportLine({"=> RegSum, Can't sum Active registry with self."});
      return 1;
    }
    if (!IsRegister(reg)) {
      ReportLine({"=> RegSum, no such registry, numbers go from 0 to 999:", IntToText(reg)});
      return 1;
    }
    values.push_back(Registers[static_cast<size_t>(reg)]);
  }
  // Highest first, so the best values sit at the front and the worst at the back, and both options
  // become a plain range of this one list.
  std::sort(values.begin(), values.end(), std::greater<>());

  // A count of zero or less selects nothing; cast directly, a negative n would become a huge
  // number. A count above the list's length is cut to that length, which keeps the iterators below
  // in range. For 9, 5 and 2, BEST 2 adds 14 and WORST 2 adds 7.
  const size_t count = n <= 0 ? 0 : std::min(values.size(), static_cast<size_t>(n));
  auto first = values.begin();
  auto last = values.end();
  if (!best.empty()) {
    last = values.begin() + static_cast<std::ptrdiff_t>(count);
  } else if (!worst.empty()) {
    first = values.end() - static_cast<std::ptrdiff_t>(count);
  }
  // The sum starts from the active register's present value: with 10 already in it, adding 14 ends
  // at 24. It runs in 64 bits and is limited once at the end, so a high intermediate total can
  // still be brought down by negative values.
  int64_t sum = Registers[static_cast<size_t>(ActiveRegister)];
  for (auto it = first; it != last; ++it) sum += *it;
  int32_t& target = Registers[static_cast<size_t>(ActiveRegister)];
  target = Saturated(sum);

  ReportLine({"RegSum", best.empty() && worst.empty() ? "All" : "", best.empty() ? "" : "Best " + IntToText(n),
              worst.empty() ? "" : "Worst " + IntToText(n), "Into Registry", IntToText(ActiveRegister), "end value",
              IntToText(target)});
  return 0;
}

// One piece subtracts a plain number from the active register; three pieces subtract the second
// register's contents from the first. The middle piece of the long form is not read, so any text
// there has the same effect.
int32_t TScriptEngine::RegRem(const TScriptParams& params) {
  int32_t reg = 0;
  int32_t amount = 0;
  if (params.size() == 1) {
    reg = ActiveRegister;
    // This also catches the -1 of an inactive register before it is used as an index.
    if (!IsRegister(reg)) {
      ReportLine({"=> Registry Remove Command, no active registry to remove from:", IntToText(reg)});
      return 1;
    }
    amount = StrToIntSafe(params[0], true, 0);
  } else if (params.size() == 3) {
    reg = StrToIntSafe(params[0], true, 0);
    const int32_t other = StrToIntSafe(params[2], true, 0);
    if (!IsRegister(reg) || !IsRegister(other)) {
      ReportLine({"=> Registry Remove Command, no such registry, numbers go from 0 to 999:", IntToText(reg),
                  IntToText(other)});
      return 1;
    }
    amount = Registers[static_cast<size_t>(other)];
  } else {
    ReportLine(
        {"=> Registry Remove Command, syntax is: RegRem = <RegistryIdx1> ; <Minus> <RegistryIdx2> or RegRem = "
         "<RegistryIdx>"});
    return 1;
  }
  int32_t& target = Registers[static_cast<size_t>(reg)];
  // Widening the target first makes the whole subtraction 64-bit. The result may go below zero; it
  // stops only at the 32-bit limits.
  target = Saturated(static_cast<int64_t>(target) - amount);
  ReportLine({"RegRem", "Removing from Registry", IntToText(reg), "the value", IntToText(amount), "end value",
              IntToText(target)});
  return 0;
}

// Names its register directly, so it neither needs nor changes the active one. A negative value
// subtracts.
int32_t TScriptEngine::RegSumNum(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> Registry Sum Numeric Command, syntax is: RegSumNum = <Registry> ; <Value>"});
    return 1;
  }
  const int32_t reg = StrToIntSafe(params[0], true, 0);
  if (!IsRegister(reg)) {
    ReportLine({"=> Registry Sum Numeric Command, no such registry, numbers go from 0 to 999:", IntToText(reg)});
    return 1;
  }
  const int32_t value = StrToIntSafe(params[1], true, 0);
  int32_t& target = Registers[static_cast<size_t>(reg)];
  target = Saturated(static_cast<int64_t>(target) + value);
  ReportLine({"RegSumNum", "Into Registry", IntToText(reg), "adding", IntToText(value), "to it, end value",
              IntToText(target)});
  return 0;
}

// Compares the contents of two registers, not their numbers. The order of the pieces matters:
// "1;<;2" asks whether register 1 holds less than register 2.
int32_t TScriptEngine::RegEval(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine(
        {"=> Registry Evaluate Command, syntax is: RegEval = <Registry1> ; <Operator (one of: < <= = >= >) >; "
         "<Registry2>"});
    return 1;
  }
  const int32_t first = StrToIntSafe(params[0], true, 0);
  const int32_t second = StrToIntSafe(params[2], true, 0);
  if (!IsRegister(first) || !IsRegister(second)) {
    ReportLine({"=> Registry Evaluate Command, no such registry, numbers go from 0 to 999:", IntToText(first),
                IntToText(second)});
    return 1;
  }
  const int32_t a = Registers[static_cast<size_t>(first)];
  const int32_t b = Registers[static_cast<size_t>(second)];
  bool known = false;
  // Only a known operator whose test fails sets the status to 1. A passed test does not set it to
  // 2, so an earlier failure in the event stands, and the verdict reported below is that of the
  // event so far.
  if (!ApplyOperator(params[1], a, b, known) && known) EventStatus = 1;
  ReportLine({"RegEval:", "Registry", IntToText(first), "Value:", IntToText(a), params[1], "Registry",
              IntToText(second), "Value:", IntToText(b), ":", EventStatus == 2 ? "True" : "False"});
  return 0;
}

// Works as RegEval does, but the third piece is the number to compare with, not a register, so it
// needs no range check.
int32_t TScriptEngine::RegEvalNum(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine(
        {"=> Registry Evaluate Numeric Command, syntax is: RegEvalNum = <Registry1 Idx> ; <Operator (one of: < "
         "<= = >= >) >; <Value>"});
    return 1;
  }
  const int32_t reg = StrToIntSafe(params[0], true, 0);
  if (!IsRegister(reg)) {
    ReportLine({"=> Registry Evaluate Numeric Command, no such registry, numbers go from 0 to 999:", IntToText(reg)});
    return 1;
  }
  const int32_t a = Registers[static_cast<size_t>(reg)];
  const int32_t value = StrToIntSafe(params[2], true, 0);
  bool known = false;
  if (!ApplyOperator(params[1], a, value, known) && known) EventStatus = 1;
  ReportLine({"RegEval:", "Registry", IntToText(reg), "Value:", IntToText(a), params[1], "Value:", IntToText(value),
              ":", EventStatus == 2 ? "True" : "False"});
  return 0;
}

}  // namespace tolk
