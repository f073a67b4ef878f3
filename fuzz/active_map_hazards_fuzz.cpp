// Fuzz target of the saved text of the active map hazards: arbitrary bytes read as the list, and a stable second round trip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/active_map_hazards.h"
#include "definitions/map_hazards.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

// Two hazard kinds (UIDs 0 and 1) read from files of our own, and the world
// of the running game that hands them out.
// The definitions load the folder of their global path when they are made.
const std::string& HazardFolder(const fuzzing::ScratchFolder& scratch) {
  scratch.Empty("MapAleas");
  scratch.Write("MapAleas/Fever.ale", "UID = 0\r\nName = Fever\r\nRegionProba = 20\r\nEffect_HitLossPerc = 5\r\n");
  scratch.Write("MapAleas/Floods.ale",
                "UID = 1\r\nName = Floods\r\nMinWeather = 1\r\nEffect_CohLossPerc = 10\r\nEffect_MaxOccurs = 3\r\n");
  MapAleasFolder = scratch.Game("MapAleas");
  return MapAleasFolder;
}

struct Game {
  fuzzing::ScratchFolder scratch{"hazards"};
  const std::string& folder = HazardFolder(scratch);
  TMapAleaDefs defs;
  GameMapHazardWorld world{&defs};

  Game() { Check(defs.Count() == 2); }
};

Game& TheGame() {
  static Game game;
  return game;
}

std::string ReadAndWrite(MapHazardWorld& world, std::string_view text) {
  TMapAleas list(&world);
  list.UnSerialize(text);
  for (int32_t index = 0; index < list.Count(); ++index) {
    TMapAlea* hazard = list.Get(index);
    Check(hazard != nullptr && list.Find(hazard->AreaUID, hazard->TypeUID) != nullptr);
    const TMapAleaDef* def = hazard->GetDef();
    Check(def == nullptr ? hazard->Name.empty() : hazard->Name == def->Name);
  }
  return list.Serialize();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  TheGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Game& game = TheGame();
  fuzzing::StartInput();

  // Whatever the input, the text written from it reads back to the same
  // list: write(read(write(read(x)))) == write(read(x)).
  const std::string first = ReadAndWrite(game.world, input);
  const std::string second = ReadAndWrite(game.world, first);
  if (first != second) {
    std::fprintf(stderr, "TMapAleas: second round trip differs\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n",
                 fuzzing::Shown(input).c_str(), fuzzing::Shown(first).c_str(), fuzzing::Shown(second).c_str());
    std::abort();
  }

  // The hazards read act on a game without regions: nothing is struck.
  TMapAleas list(&game.world);
  list.UnSerialize(input);
  for (int32_t index = 0; index < list.Count(); ++index) {
    TMapAlea* hazard = list.Get(index);
    Check(!hazard->ApplyEffects(-1, std::nullopt));
    Check(!hazard->ApplyEffects(0, std::nullopt));
  }
  while (list.Count() > 0) {
    const TMapAlea* hazard = list.Get(0);
    Check(list.Remove(hazard->AreaUID, hazard->TypeUID));
  }
  ResetLogger();
  return 0;
}
