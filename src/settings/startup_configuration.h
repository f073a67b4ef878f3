// The start-up configuration: random seed, log files, settings, texts and display options.
#pragma once

namespace tolk {

// Runs once per run, after the global paths exist and the aliases are read.
void StartupConfiguration();

// The logger's full-debug behaviour, from the "FullDebug" setting: message
// boxes for errors and no end on a critical line in full-debug mode.
void ApplyFullDebugMode();

}  // namespace tolk
