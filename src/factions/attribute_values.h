// The twelve attribute values of a faction (codes 10 to 120; 120 is the faction kind) and their saved text.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

class TFaction;

// Each value is addressed by its code 10, 20, ... 120. Code 120 is the
// faction kind (3: the native factions of colonial regions). All start at -1.
class TFactionAtt {
 public:
  static constexpr int32_t AttributeCount = 12;
  static constexpr int32_t FactionKindCode = 120;

  explicit TFactionAtt(TFaction* faction);

  // -1 for a code that is not one of the twelve.
  int32_t GetAttribute(int32_t code) const;
  void SetAttribute10(int32_t value);
  void SetAttribute20(int32_t value);
  void SetAttribute30(int32_t value);
  void SetAttribute40(int32_t value);
  void SetAttribute50(int32_t value);
  void SetAttribute60(int32_t value);
  void SetAttribute70(int32_t value);
  void SetAttribute80(int32_t value);
  void SetAttribute90(int32_t value);
  void SetAttribute100(int32_t value);
  void SetAttribute110(int32_t value);
  // Stores the kind only when it differs.
  void SetFactionKind(int32_t value);

  // The values of codes 10 to 120, each followed by "|", then "PH1".
  std::string Serialize() const;
  // An empty text changes nothing. A text of exactly 13 fields sets the
  // twelve values (a field that is no integer gives 0); any other count is
  // logged and changes nothing.
  bool UnSerialize(std::string_view text);

  TFaction* Faction;  // the owner; not owned

 private:
  std::array<int32_t, AttributeCount> values_;
};

}  // namespace tolk
