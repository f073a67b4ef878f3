// The treaty matrix: one integer list per pair of factions, kept only so that it travels through the game file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/sym_matrix.h"

namespace tolk {

class TGameSim;

// No rule reads or changes its cells: the matrix holds its place in the game
// file's layout, a row per faction added by its tag.
class TTreatyMatrix {
 public:
  explicit TTreatyMatrix(TGameSim* sim = nullptr) : Sim(sim) {}

  // Adds the faction's key with a row of empty cells.
  void AddFaction(int32_t uid);
  // "[TMILM]", the matrix text, "[TMILM]", then the reserved section
  // "[TMTDB]", "NULL", "[TMTDB]", run together.
  std::string Serialize() const;
  // Reads the text between the first two "[TMILM]" marks (nothing when they
  // are missing); the reserved section is dropped, whatever it holds.
  bool UnSerialize(std::string_view text);

  TGameSim* Sim;
  TIntListSymMatrix Matrix;
};

}  // namespace tolk
