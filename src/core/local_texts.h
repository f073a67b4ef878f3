// The localized text globals, one per key of the key list (generated at build time).
#pragma once
#include "core/local_string_keys.h"
