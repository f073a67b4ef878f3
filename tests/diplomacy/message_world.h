// The fixture of the message tests: two nations (ARD, then VOL) in the game's faction list and two regions ("Vaux",
// "Kresnograd"), from a fresh process's state, all put back at the end.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "factions/factions.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {

class MessageWorldTest : public ::testing::Test {
 protected:
  MessageWorldTest() {
    Reset();
    FactionDefs = std::make_unique<TFactionDefs>();
    for (const char* tag : {"ARD", "VOL"}) {
      TFactionDefStruc rec;
      rec.UID = FactionDefs->Count();
      rec.FactionTag = tag;
      rec.Name = std::string("Nation ") + tag;
      FactionDefs->Add(std::make_unique<TFactionDef>(rec));
    }
    TFactions& game = GameFactions();
    Owner = game.GetFaction(game.AddFaction(TFaction::Create(&game, 0)));
    Enemy = game.GetFaction(game.AddFaction(TFaction::Create(&game, 1)));
    RegionDefs = std::make_unique<TRegionDefs>();
    for (const char* name : {"Vaux", "Kresnograd"}) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = RegionDefs->Count();
      def->Name = name;
      RegionDefs->Add(std::move(def));
    }
  }
  ~MessageWorldTest() override { Reset(); }

  static void Reset() {
    ResetGameFactions();
    ResetRegionDefs();
    ResetFactionDefs();
    ResetLocalStrings();
    TFileParser::Reset();
    ResetSettingsToDefaults();
    ResetUIDCounters();
    SettingsFolder.clear();
    LocalStringsMask.clear();
  }

  ServiceScope Services;
  TempFolder Temp;
  TFaction* Owner = nullptr;
  TFaction* Enemy = nullptr;
};

}  // namespace tolk::testing
