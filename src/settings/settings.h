// Program-wide settings read from the option files: the generated catalogue and its families.
#pragma once
#include "settings/settings_catalogue.h"
#include "settings/settings_families.h"
