// Tests of the start-up configuration's log files and Logs folder.
#include <gtest/gtest.h>

#include "core/global_paths.h"
#include "core/log.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

TEST(StartupConfiguration, NamesTheLogFilesAndEmptiesOnlyTheLogsFolder) {
  testing::ServiceScope services;
  testing::TempFolder temp;
  temp.Write("Tolk/Logs/!Main log.txt", "last run\r\n");
  temp.Write("Tolk/Logs/AI/dump.txt", "last run\r\n");
  temp.Write("Tolk/Settings/General.opt", "kept\r\n");
  LogsFolder = temp.Root + "Tolk\\Logs";
  SettingsFolder = temp.Root + "Tolk\\Settings";
  OpenLogChannels();
  WriteLog({"Before the configuration"});

  StartupConfiguration();

  EXPECT_EQ(LogFileNames[0], LogsFolder + "\\!Main log.txt");
  EXPECT_EQ(LogFileNames[1], LogsFolder + "\\!HostLog.txt");
  EXPECT_EQ(LogFileNames[2], LogsFolder + "\\!BattleLog.txt");
  EXPECT_EQ(LogFileNames[3], LogsFolder + "\\!AILog.txt");
  EXPECT_EQ(LogFileNames[4], LogsFolder + "\\!Profiler4.txt");
  const std::string log = temp.Read("Tolk/Logs/!Main log.txt");
  EXPECT_EQ(log.find("last run"), std::string::npos);
  EXPECT_LT(log.find("Before the configuration"), log.find("  User: "));
  EXPECT_NE(log.find("(Reporting)  Loading general settings"), std::string::npos);
  EXPECT_FALSE(temp.Exists("Tolk/Logs/AI/dump.txt"));
  EXPECT_TRUE(temp.Exists("Tolk/Logs/AI"));
  EXPECT_FALSE(temp.Exists("Tolk/Logs/!Profiler0.txt"));
  EXPECT_EQ(temp.Read("Tolk/Settings/General.opt"), "kept\r\n");
  LogsFolder.clear();
  SettingsFolder.clear();
}

TEST(StartupConfiguration, FullDebugDecidesBoxesAndEndOnCritical) {
  testing::ServiceScope services;
  FullDebug = true;
  ApplyFullDebugMode();
  EXPECT_EQ(ErrorBoxLevel, 1);
  EXPECT_FALSE(TerminateOnCritical);
  FullDebug = false;
  ApplyFullDebugMode();
  EXPECT_EQ(ErrorBoxLevel, 3);
  EXPECT_TRUE(TerminateOnCritical);
}

}  // namespace
}  // namespace tolk
