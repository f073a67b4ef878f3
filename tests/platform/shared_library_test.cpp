// Tests of shared libraries opened on first use: the first name found, the reasons when none is, symbol look-ups.
#include <gtest/gtest.h>

#include <string>

#include "platform/shared_library.h"

namespace tolk::platform {
namespace {

TEST(SharedLibraryTest, OpensTheFirstNameFoundAndFindsItsSymbols) {
  SharedLibrary library;
  EXPECT_FALSE(library.IsOpen());
  EXPECT_EQ(library.Symbol("strlen"), nullptr);  // nothing is looked up before the library is open
  std::string whyNot = "untouched";
  ASSERT_TRUE(library.Open({"libtolk-no-such-library.so.9", "libc.so.6"}, &whyNot));
  EXPECT_TRUE(library.IsOpen());
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(FindSymbol(library, "strlen", length));
  EXPECT_EQ(length("seven c"), 7u);
  int (*missing)() = reinterpret_cast<int (*)()>(1);
  EXPECT_FALSE(FindSymbol(library, "tolk_no_such_call", missing));
  EXPECT_EQ(missing, nullptr);
  // Opening again keeps the library it has.
  EXPECT_TRUE(library.Open({"libtolk-no-such-library.so.9"}));
  EXPECT_TRUE(FindSymbol(library, "strlen", length));
}

TEST(SharedLibraryTest, NoNameFoundGivesEveryReason) {
  SharedLibrary library;
  std::string whyNot;
  EXPECT_FALSE(library.Open({"libtolk-first-missing.so.1", "libtolk-second-missing.so.2"}, &whyNot));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_NE(whyNot.find("libtolk-first-missing.so.1"), std::string::npos) << whyNot;
  EXPECT_NE(whyNot.find("libtolk-second-missing.so.2"), std::string::npos) << whyNot;
  EXPECT_EQ(library.Symbol("strlen"), nullptr);
  EXPECT_FALSE(library.Open({}, &whyNot));
  EXPECT_FALSE(whyNot.empty());
}

}  // namespace
}  // namespace tolk::platform
