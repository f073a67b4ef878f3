// A diplomacy fixture over a small map: a game root with regions in a row, named assets, and the options a peace and a declaration of war use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diplomacy/peace_links.h"
#include "diplomacy_fixture.h"

namespace tolk {
class TGameSim;
class TRegionCmn;
}  // namespace tolk

namespace tolk::testing {

class PeaceWorldTest : public DiplomacyTest {
 protected:
  // The options of the fixture's table, by index.
  enum : int32_t {
    OptDeclareWar, OptWar, OptProposal, OptTreaty, OptArmistice, OptAlliance, OptCasusBelli, OptAutoCB, OptSupport,
    OptGift
  };
  static constexpr int32_t RegionCount = 10;

  PeaceWorldTest();
  ~PeaceWorldTest() override;

  TRegionCmn& Common(int32_t uid);
  // VP x 10 + development / 5 make the importance; nothing else counts in
  // the fixture's regions.
  void SetImportance(int32_t uid, int32_t importance);
  // The faction holds the region fully, and no other faction any of it.
  void SetOwner(int32_t uid, TFaction* faction);
  // The region's legitimate owner; every faction's legitimate regions follow.
  void SetLegitOwner(int32_t uid, TFaction* faction);
  static void MakeCapital(TFaction& faction, int32_t uid);
  // The faction's money in the stock.
  static void SetMoney(TFaction& faction, int32_t money);
  // The item between the two in the game's list with the option; nullptr when none.
  static TDiploObject* Find(const TFaction* sender, const TFaction* receiver, int32_t option);
  // The keys of a faction's messages in order.
  static std::vector<std::string> Titles(const TFaction& faction);

  TGameSim* Sim = nullptr;
  peace_links::TPeaceLinkOverrides PeaceLinks;
  TFaction* A = nullptr;
  TFaction* B = nullptr;
  TFaction* C = nullptr;
  TFaction* D = nullptr;
};

}  // namespace tolk::testing
