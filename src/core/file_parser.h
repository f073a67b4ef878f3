// The data-file parser shared by every data, option, save and text file.
#pragma once

namespace tolk {

class TFileParser {
 public:
  // Program start: reads the Aliases folder.
  static void Init();
};

}  // namespace tolk
