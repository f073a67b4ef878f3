// Fuzz target of the air battle's complex report: an arbitrary "#CoRe#" text read, written, and read again to the same record and text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "battles/complex_report.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;

[[noreturn]] void Fail(const char* what, std::string_view input, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "%s\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n", what, fuzzing::Shown(input).c_str(),
               fuzzing::Shown(first).c_str(), fuzzing::Shown(second).c_str());
  std::abort();
}

bool SamePlanes(const TComplexReport& a, const TComplexReport& b) {
  for (size_t list = 0; list < a.Planes.size(); ++list) {
    if (a.Planes[list].size() != b.Planes[list].size()) return false;
    for (size_t i = 0; i < a.Planes[list].size(); ++i) {
      const TCRSUInfo& x = a.Planes[list][i];
      const TCRSUInfo& y = b.Planes[list][i];
      if (x.ModelUID != y.ModelUID || x.Name != y.Name || x.ExpLevel != y.ExpLevel || x.Hits != y.Hits ||
          x.Cohesion != y.Cohesion || x.LeaderRank != y.LeaderRank || x.FacDefIndex != y.FacDefIndex)
        return false;
    }
  }
  return a.LeadersA.size() == b.LeadersA.size() && a.LeadersB.size() == b.LeadersB.size() &&
         a.CombatEvents.Count() == b.CombatEvents.Count();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  return 0;
}

// Whatever the text held, the record read from it writes a text that reads
// back to the same record, and writing leaves the record as it was.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::StartInput();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TComplexReport report;
  report.FromText(input);
  const auto texts = report.Texts;
  const auto texts2 = report.Texts2;
  const std::string first = report.ToText();
  if (report.Texts != texts || report.Texts2 != texts2) Fail("writing changed the record", input, first, first);
  TComplexReport again;
  again.FromText(first);
  const std::string second = again.ToText();
  if (first != second) Fail("the report's second round trip differs", input, first, second);
  if (again.Ints != report.Ints || again.Ints2 != report.Ints2 || again.Texts != report.Texts ||
      again.Texts2 != report.Texts2)
    Fail("the record read back differs", input, first, second);
  if (!SamePlanes(report, again)) Fail("the lists read back differ", input, first, second);
  return 0;
}
