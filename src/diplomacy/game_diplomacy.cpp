// The game's diplomatic state, program-wide, with its reset.
#include "diplomacy/game_diplomacy.h"

#include "core/sym_matrix.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/treaty_matrix.h"

namespace tolk {

namespace {

// An empty options table whatever the mode: a table is read only when a game
// is made or loaded.
struct GameDiplomacyState {
  std::unique_ptr<TIntSymMatrix> Relations = std::make_unique<TIntSymMatrix>();
  std::unique_ptr<TTreatyMatrix> Treaties = std::make_unique<TTreatyMatrix>();
  std::unique_ptr<TDiplomacyDefList> Defs = std::make_unique<TDiplomacyDefList>();
  std::unique_ptr<TDiploObjectList> Items = std::make_unique<TDiploObjectList>(nullptr, true);

  ~GameDiplomacyState() {
    // The items go first: nothing may outlive the table it refers to.
    Items.reset();
  }
};

// Out of line, so that the read of the state (every relation asked) does not
// pay for the registers its construction needs.
[[gnu::noinline]] void CreateState(std::unique_ptr<GameDiplomacyState>& state) {
  state = std::make_unique<GameDiplomacyState>();
}

std::unique_ptr<GameDiplomacyState>& State() {
  static std::unique_ptr<GameDiplomacyState> state;
  if (!state) [[unlikely]] CreateState(state);
  return state;
}

}  // namespace

TIntSymMatrix& GameRelations() { return *State()->Relations; }
TTreatyMatrix& GameTreaties() { return *State()->Treaties; }
TDiplomacyDefList& GameDiplomacyDefs() { return *State()->Defs; }
TDiploObjectList& GameDiploObjects() { return *State()->Items; }

void SetGameDiplomacyDefs(std::unique_ptr<TDiplomacyDefList> defs) {
  // The item list's look-up has a column per option; it is built anew for
  // the new table when next used.
  State()->Defs = defs ? std::move(defs) : std::make_unique<TDiplomacyDefList>();
}

void ResetGameDiplomacy() { State().reset(); }

}  // namespace tolk
