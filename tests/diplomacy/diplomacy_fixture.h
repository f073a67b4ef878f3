// The common fixture of the diplomacy tests: a fresh game with a few factions, an options table and stand-ins for the rules built elsewhere.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_links.h"
#include "support/test_services.h"

namespace tolk {

class TDiplomacyDef;
class TFaction;

namespace testing {

// One option of a fixture table.
struct OptionSpec {
  std::string Name;
  std::string Attributes;
  bool Unilateral = false;
  bool Bidirectional = false;
  int32_t DIDuration = 0;
};

// Starts from a fresh process's state (logger, UIDs, settings, factions,
// diplomacy) with the faction definitions ARD, VOL, MAR, CMN (kind 2), NAT
// (kind 3) and REB, and puts it all back at the end.
class DiplomacyTest : public ::testing::Test {
 public:
  // A new faction of the definition with that tag, added to the game list
  // and to the relations and treaty matrices.
  static TFaction* AddFaction(const std::string& tag);
  // Replaces the options table by options 0, 1, 2 ... of the specs.
  static void MakeOptions(const std::vector<OptionSpec>& specs);
  static TDiplomacyDef* Option(int32_t index);
  // A record of the option from sender to receiver in a state.
  static TDiploObjectStruc Record(const TFaction* sender, const TFaction* receiver, int32_t option, int32_t state);
  // Adds an item in force between the two to the game's list.
  static TDiploObject* AddInForce(const TFaction* sender, const TFaction* receiver, int32_t option);

  // The standard options: 0 declaration of war, 1 war, 2 peace proposal,
  // 3 peace in effect, 4 military alliance, 5 casus belli, 6 a one-shot gift,
  // 7 diplomatic support, 8 crisis place-holder; then the options of more.
  static void MakeStandardOptions(const std::vector<OptionSpec>& more = {});

  int32_t Turn = 10;
  std::map<int32_t, int32_t> VictoryPoints;  // by faction UID
  std::map<int32_t, int32_t> Diplomats;
  std::vector<std::string> Applied;  // "option name:sender UID>receiver UID" of each effect applied

 protected:
  DiplomacyTest();
  ~DiplomacyTest() override;

  ServiceScope Services;
  diplomacy_links::TDiplomacyLinkOverrides Links;
};

}  // namespace testing
}  // namespace tolk
