// Diplomacy in hosted turns of the demo game: a crisis between Ardenia and the Marisc League started by the turn
// processor, planned by Ardenia's player in its orders and played out the next turn; a peace proposed by Volskia in
// its orders that ends its war with Ardenia and cedes a region once Ardenia's player accepts it; relations drifting
// back toward neutral. An offer delivered and answered the next turn is checked by hosted_ai_diplomacy_test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosted_ai_fixture.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountEvents;
using testing::DemoTurnFile;

// Message kinds of a crisis: the initiator's and the target's news of its start, and everyone's of its end.
constexpr int32_t CrisisInitiatorNews = 220;
constexpr int32_t CrisisTargetNews = 221;
constexpr int32_t CrisisOverNews = 223;
// A nation out of the great powers' quarrels, as the demo's unaligned faction is: it starts no crisis and is drawn
// for none.
constexpr int32_t CrisisUnalignedKind = 2;
// Ardenia's plan: the demo's Appeal to the Powers, Press Campaign and Conciliatory Note, steps that need neither
// troops nor a treaty to break, so that each round plays the step planned.
constexpr std::array<int32_t, 6> CrisisArdeniaPlan = {16, 17, 15, 16, 17, 15};
constexpr const char* CrisisVolskiaTurnFile = "Demo\\Demo~VOL.trn";

// The game's items carrying the word, in list order.
std::vector<TDiploObject*> CrisisItemsWith(const char* word) {
  std::vector<TDiploObject*> found;
  TDiploObjectList& items = GameDiploObjects();
  for (int32_t i = 0; i < items.Count(); ++i) {
    const TDiplomacyDef* def = items.Get(i)->GetDef();
    if (def && def->HasAttrib(word)) found.push_back(items.Get(i));
  }
  return found;
}

// How many of the faction's messages have a title that starts with the text.
int32_t CrisisTitled(const TFaction& faction, const std::string& start) {
  int32_t count = 0;
  for (int32_t i = 0; i < faction.Events->Count(); ++i)
    if (faction.Events->GetEvent(i)->Title.rfind(start, 0) == 0) ++count;
  return count;
}

class HostedCrisisTest : public testing::HostedAIDemoTest {
 protected:
  HostedCrisisTest() : savedMinChance_(dipCrisisMinChance) {}
  ~HostedCrisisTest() override { dipCrisisMinChance = savedMinChance_; }

  // The player of the turn file answers yes to every request of the sender waiting in its incoming list; how many.
  int32_t AcceptRequestsFrom(const std::string& turnFile, const char* senderTag) {
    TGameSim& sim = CreateGameSim();
    int32_t accepted = 0;
    if (sim.OnLoadGame_FilePicked(Saved(turnFile)) && sim.PlayerFaction) {
      const TFaction* sender = sim.FindFactionByTag(senderTag);
      TDiploObjectList& incoming = *sim.PlayerFaction->DiploObjects2;
      for (int32_t i = 0; sender && i < incoming.Count(); ++i) {
        TDiploObject* request = incoming.Get(i);
        if (request->SenderUID != sender->UID || request->State != DiploNotAnswered) continue;
        request->State = DiploAnsweredYes;
        request->ReplyMargin = request->SendMargin;
        ++accepted;
      }
      EXPECT_TRUE(sim.OnSaveGame(false)) << turnFile;
    }
    FreeGameSim();
    return accepted;
  }

 private:
  int32_t savedMinChance_;
};

TEST_F(HostedCrisisTest, ACrisisIsStartedPlannedAndPlayedToItsOutcome) {
  // The demo's Riviera quarrel sours the allies' relations; Volskia is set aside as the unaligned faction is, so
  // that Ardenia and the League are the one pair the processing can draw, and with the least chance raised to
  // certainty every draw of that pair starts a crisis (over a generic stake: the two are neighbours).
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameEditing([&](TGameSim& sim) {
    RunDemoIncludeAt(sim, "DemoCrisis.inc", "1851/10/30");
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    volskia->SetFactionKind(CrisisUnalignedKind);
  }));
  dipCrisisMinChance = 100;
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const int32_t startTurn = turnAfter - 1;
  int32_t initiatorUID = -1, targetUID = -1;
  InspectHostFile([&](TGameSim& sim) {
    const TFaction* ardenia = sim.FindFactionByTag("ARD");
    const TFaction* league = sim.FindFactionByTag("MAR");
    const TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_TRUE(ardenia && league && volskia);
    EXPECT_LT(ardenia->GetRelationship(league, true), dipCrisisRelNo) << "the quarrel's relations";
    const std::vector<TDiploObject*> crises = CrisisItemsWith("*CrisisMain*");
    ASSERT_EQ(crises.size(), 1u);
    const TDiploObject& crisis = *crises.front();
    EXPECT_EQ(crisis.State, DiploInEffect);
    EXPECT_EQ(crisis.StartTurn, startTurn);
    EXPECT_EQ(crisis.EndTurn, startTurn + 2);
    initiatorUID = crisis.SenderUID;
    targetUID = crisis.ReceiverUID;
    const bool ardeniaStarts = initiatorUID == ardenia->UID;
    EXPECT_TRUE(ardeniaStarts ? targetUID == league->UID : initiatorUID == league->UID && targetUID == ardenia->UID);
    const std::array<int32_t, 4> params = crisis.GetCrisisParams();
    EXPECT_GE(params[0], 1) << "the pool: the stakes both paid and the dice";
    EXPECT_GE(params[1], 5) << "the least intensity";
    EXPECT_EQ(params[3], -1) << "the target holds the just cause";
    const TFaction& initiator = ardeniaStarts ? *ardenia : *league;
    const TFaction& target = ardeniaStarts ? *league : *ardenia;
    EXPECT_EQ(CountEvents(initiator, CrisisInitiatorNews), 1);
    EXPECT_EQ(CountEvents(target, CrisisTargetNews), 1);
    EXPECT_EQ(CrisisTitled(*volskia, "strCrisisBroadcast"), 1) << "the other nations hear of it";
  });
  ASSERT_NE(initiatorUID, -1);

  // Ardenia's player plans its steps in the crisis window and ends the turn.
  {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
    ASSERT_NE(sim.PlayerFaction, nullptr);
    TFaction* initiator = GameFactions().GetFactionByUID(initiatorUID, false);
    ASSERT_NE(initiator, nullptr);
    ASSERT_NE(sim.PlayerFaction->FillUpCrisisAgenda(initiator, CrisisArdeniaPlan), nullptr);
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }
  ResetLogger();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  for (const std::string& line : LogBuffers[ChannelHost])
    EXPECT_EQ(line.find("refused an item of its orders"), std::string::npos) << line;
  InspectHostFile([&](TGameSim& sim) {
    const TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    const std::vector<TDiploObject*> crises = CrisisItemsWith("*CrisisMain*");
    ASSERT_EQ(crises.size(), 1u);
    const TDiploObject& crisis = *crises.front();
    EXPECT_EQ(crisis.State, DiploCrisisOver);
    // Every round played shows the step Ardenia planned for it.
    const size_t ardeniaStep = initiatorUID == ardenia->UID ? 0 : 1;
    ASSERT_GE(crisis.GetLastRound(), 1);
    for (int32_t round = 1; round <= crisis.GetLastRound(); ++round) {
      TCrisisRoundRec record;
      ASSERT_TRUE(crisis.ReadRound(round, record)) << round;
      EXPECT_EQ(record.Ints[ardeniaStep], CrisisArdeniaPlan[static_cast<size_t>(round - 1)]) << round;
    }
    // The outcome names both sides' shares of the pool, and the plans are used up.
    ASSERT_FALSE(crisis.Outcome.empty());
    std::string tag;
    int32_t amount = 0;
    ASSERT_TRUE(crisis.GetShare(1, tag, amount)) << crisis.Outcome;
    EXPECT_EQ(tag, GameFactions().GetFactionByUID(initiatorUID, false)->GetFactionTag());
    ASSERT_TRUE(crisis.GetShare(2, tag, amount)) << crisis.Outcome;
    EXPECT_EQ(tag, GameFactions().GetFactionByUID(targetUID, false)->GetFactionTag());
    for (const char* side : {"ARD", "MAR"}) {
      const TFaction* faction = sim.FindFactionByTag(side);
      ASSERT_NE(faction, nullptr);
      for (int32_t i = 0; i < faction->DiploObjects->Count(); ++i)
        EXPECT_NE(faction->DiploObjects->Get(i)->State, DiploCrisisPlan) << side;
    }
    for (const char* tagOfAll : {"ARD", "VOL", "MAR"})
      EXPECT_EQ(CountEvents(*sim.FindFactionByTag(tagOfAll), CrisisOverNews), 1) << tagOfAll;
  });
}

TEST_F(HostedCrisisTest, APeaceProposedInVolskiasOrdersCedesARegionWhenArdeniaAccepts) {
  // Volskia's player gives orders, so the other nations give theirs too from their turn files.
  OthersGiveTheirOrders = true;
  // Volskia trails in its war with Ardenia, has an envoy to send, and offers a region of its own for peace.
  int32_t ceded = -1;
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameEditing([&](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_TRUE(ardenia && volskia);
    TDiploObject* war = volskia->GetWarObject(ardenia);
    ASSERT_NE(war, nullptr) << "the demo's war of Volskia and Ardenia";
    war->WarScore = war->SenderUID == volskia->UID ? -150 : 150;
    volskia->SetDiplomats(3);
    for (int32_t region : volskia->GetLegitRegions())
      if (ceded == -1 && !volskia->CapitalRegions.Keys().Contains(region, false)) ceded = region;
  }));
  ASSERT_NE(ceded, -1) << "Volskia holds a region besides its capital";
  {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(CrisisVolskiaTurnFile)));
    ASSERT_NE(sim.PlayerFaction, nullptr);
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    const TDiplomacyDef* peace = GameDiplomacyDefs().FindByAttrib("*Peace*");
    ASSERT_TRUE(ardenia && peace);
    TDiploObject* proposal = sim.PlayerFaction->CreateDiploItem(ardenia, peace->UID);
    ASSERT_NE(proposal, nullptr);
    TDoubleList regions;
    regions.Add(ceded, 0);
    proposal->AddClaimTerm(false, regions);
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  // Ardenia's player accepts the proposal delivered to it.
  ASSERT_EQ(AcceptRequestsFrom(DemoTurnFile, "VOL"), 1);
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_TRUE(ardenia && volskia);
    EXPECT_FALSE(ardenia->IsAtWarWith(volskia));
    EXPECT_EQ(volskia->GetWarObject(ardenia), nullptr);
    EXPECT_EQ(CrisisItemsWith("*PeaceIE*").size(), 1u);
    const TRegionCmn* region = sim.RegionCmns->Get(ceded);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->LegitOwner, ardenia);
    EXPECT_TRUE(ardenia->GetLegitRegions().Contains(ceded, false));
    EXPECT_FALSE(volskia->GetLegitRegions().Contains(ceded, false));
    for (const TFaction* faction : {ardenia, volskia})
      EXPECT_EQ(CrisisTitled(*faction, "strDiploRegionChangesOwner"), 1) << faction->GetFactionTag();
  });
}

TEST_F(HostedCrisisTest, RelationsDriftTowardNeutral) {
  // The nations end the turn with the orders of their turn files: no proposal of a computer opponent comes between.
  OthersGiveTheirOrders = true;
  // Volskia and the League start this copy in perfect amity; nothing between them changes their relation in the
  // first turn but the drift (the League's war on Volskia is declared by the demo's event at the turn's end, and a
  // war's yearly bitterness starts the turn after).
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameEditing([&](TGameSim& sim) {
    TFaction* volskia = sim.FindFactionByTag("VOL");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_TRUE(volskia && league);
    volskia->AlterRelationship(league, 100, false);
  }));
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  InspectHostFile([](TGameSim& sim) {
    const TFaction* volskia = sim.FindFactionByTag("VOL");
    const TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_TRUE(volskia && league);
    // A relation of 100 always drifts one point; high tariffs may each take one more, on a die of a few in a hundred.
    const int32_t relation = volskia->GetRelationship(league, true);
    EXPECT_LE(relation, 99);
    EXPECT_GE(relation, 97);
    EXPECT_TRUE(league->IsAtWarWith(volskia)) << "the demo's declaration of war came after the drift";
  });
}

}  // namespace
}  // namespace tolk
