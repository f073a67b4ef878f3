// Where the tests find the demo mod and their data files in the source tree.
#pragma once

namespace tolk::testing {

// The demo mod folder (Tolk/) and the tests' data folder (tests/data/) of the
// source tree the tests were built from, as absolute paths. Only the file
// that defines them carries the paths, so that every other test file compiles
// to the same object in any clone of the repository (and a compiler cache
// shared by clones reuses it).
const char* DemoModDir();
const char* TestDataDir();

}  // namespace tolk::testing

#define TOLK_DEMO_MOD_DIR (::tolk::testing::DemoModDir())
#define TOLK_TEST_DATA_DIR (::tolk::testing::TestDataDir())
