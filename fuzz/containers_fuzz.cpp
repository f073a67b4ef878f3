// Fuzz target: every container's text reader on arbitrary bytes, then a second round trip that must be stable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/sym_matrix.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;

// Whatever the input, a text our writer made from it must read back to the
// same list: write(read(write(read(x)))) == write(read(x)). Such a text is
// also clean: reading it again logs nothing.
void Check(std::string_view what, std::string_view input, const std::string& first, const std::string& second) {
  bool logged = false;
  for (const auto& buffer : LogBuffers) logged = logged || !buffer.empty();
  if (first == second && !logged) return;
  std::fprintf(stderr, "%.*s: %s\n  input:  [%.*s]\n  first:  [%s]\n  second: [%s]\n", static_cast<int>(what.size()),
               what.data(), logged ? "a written text logged when read back" : "second round trip differs",
               static_cast<int>(input.size()), input.data(), first.c_str(), second.c_str());
  std::abort();
}

// Only the lines matter between two reads: a whole reset of the logger per
// read would cost more than the read itself.
void ClearLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

template <typename Read, typename Write>
void RoundTrip(std::string_view what, std::string_view input, Read read, Write write) {
  ClearLog();
  const std::string first = write(read(input));
  ClearLog();
  const std::string second = write(read(first));
  Check(what, input, first, second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::StartInput();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  RoundTrip("TIntList.SetFromStr", input, [](std::string_view text) {
    TIntList list;
    list.SetFromStr(text);
    return list;
  }, [](const TIntList& list) { return list.WriteToStr(); });

  RoundTrip("TIntList.ReadFrmStr", input, [](std::string_view text) {
    TIntList list;
    list.Add(1);
    list.ReadFrmStr(text, true);
    return list;
  }, [](const TIntList& list) { return list.WriteToStr(); });

  for (char sep : {'|', ',', ' '}) {
    for (bool unique : {false, true}) {
      RoundTrip("TIntegerList.Unserialize", input, [sep, unique](std::string_view text) {
        TIntegerList list;
        list.Unique = unique;
        list.Unserialize(text, true, sep);
        return list;
      }, [sep](const TIntegerList& list) { return list.ToSepString(sep); });
    }
  }

  for (bool report : {true, false}) {
    RoundTrip("TDoubleList.UnSerialize", input, [report](std::string_view text) {
      TDoubleList list;
      list.UnSerialize(text, report);
      return list;
    }, [](const TDoubleList& list) { return list.Serialize(); });

    for (bool replaceAmpersand : {false, true}) {
      RoundTrip("TMixedDoubleList.UnSerialize", input, [report](std::string_view text) {
        TMixedDoubleList list;
        list.UnSerialize(text, report);
        return list;
      }, [replaceAmpersand](TMixedDoubleList list) { return list.Serialize(replaceAmpersand); });
    }
  }

  RoundTrip("TTLKStringList.Unserialize", input, [](std::string_view text) {
    TTLKStringList list;
    list.Unserialize(text);
    return list;
  }, [](const TTLKStringList& list) { return list.Serialize(); });

  // A damaged matrix text is repaired into a valid shape, which must then
  // read back to itself; the shape is checked on both reads.
  for (bool allowDuplicates : {false, true}) {
    RoundTrip("TIntSymMatrix.Unserialize", input, [allowDuplicates](std::string_view text) {
      TIntSymMatrix matrix;
      matrix.AllowDuplicates = allowDuplicates;
      matrix.Unserialize(text);
      if (!matrix.IsValidShape()) std::abort();
      return matrix;
    }, [](const TIntSymMatrix& matrix) { return matrix.Serialize(); });
  }

  RoundTrip("TIntListSymMatrix.Unserialize", input, [](std::string_view text) {
    TIntListSymMatrix matrix;
    matrix.Unserialize(text);
    if (!matrix.IsValidShape()) std::abort();
    return matrix;
  }, [](const TIntListSymMatrix& matrix) { return matrix.Serialize(); });

  ResetLogger();
  return 0;
}
