// Where the tests find the demo mod and their data files in the source tree.
#include "support/source_paths.h"

namespace tolk::testing {

const char* DemoModDir() { return TOLK_SOURCE_DEMO_MOD_DIR; }
const char* TestDataDir() { return TOLK_SOURCE_TEST_DATA_DIR; }

}  // namespace tolk::testing
