// The terrains a stack's elements cannot cross, kept while the stack looks for any region it may enter.
#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

namespace tolk {

class TGroup;
class TSubUnit;
class TTerrainDef;

// A stack that must leave its region asks region after region whether it may
// enter, and most of them share a few terrains and weathers: an element that
// cannot cross a terrain in a weather by itself (nor be carried over it by the
// stack) cannot enter any region of it, whatever the region. While a memo is
// open for a stack, the days an element of it needs to enter a region, with no
// region of origin, note such an answer and give it at once when the same
// element asks the same terrain in the same weather again. Without a link, the
// use of transport changes nothing in such an answer.
//
// The memo assumes that the stack, its elements, their models, the stack's
// orders and link, and the stack's own region stay as they are while it is
// open: open it only over questions that change none of them. It is used only
// for a stack linked to no other stack (a link makes the answer depend on the
// region). An answer whose working out wrote a log line is not kept, so each
// asking writes its line as before.
//
// The stacks of a faction that look in turn share what they find of the
// terrains (TShared): whether an element crosses a terrain by itself reads
// only the tables of models and terrains, the weather, whether the element
// may take to the water (its own flag, or its stack's river move) and, for a
// land element on land terrain, whether its stack stands in a town. Another
// stack's answer serves an element of a stack only where the rest of the
// answer is known not to differ: the element noted an answer of its own first
// (so that the questions its stack and element are asked on the way wrote no
// line), it is carried aboard, cannot be carried itself, or its stack holds
// no element that cannot be carried (so no carrier can take it over), and
// where the town is asked, its stack's own answer asked it without a line
// and, where a town would let the element through, found none. What such an
// answer asks of the tables (the terrain, its days for the model's move type)
// asks the same every time, so an answer kept from a stack whose asking wrote
// no line is given without a line going missing.
class TDayCostMemo {
 public:
  class TShared {
   public:
    // Bits of a kept terrain answer.
    static constexpr uint8_t TownAsked = 1;   // the town is asked: a land element on land terrain
    static constexpr uint8_t PassInTown = 2;  // in a town the element would get through
    static constexpr uint8_t Kept = 4;        // an answer is kept
    // The answers kept for the elements of one model that may (or may not)
    // take to the water, by terrain and weather (TerrainCell): each, where
    // kept, is closed to the element alone out of a town.
    struct TProfile {
      int32_t ModelUID;
      bool Water;
      std::vector<uint8_t> Cells;
    };
    std::vector<TProfile> Profiles;
    // The place of a terrain and weather among a profile's answers; false
    // for those outside what the places hold.
    static bool TerrainCell(int32_t terrainUID, int32_t weather, size_t& cell) {
      if (terrainUID < 0 || terrainUID >= (1 << 15) || weather < -1 || weather >= WeatherSlots - 1) return false;
      cell = static_cast<size_t>(terrainUID) * WeatherSlots + static_cast<size_t>(weather + 1);
      return true;
    }
    // The room the walks over a terrain reuse.
    std::vector<const TTerrainDef*> TerrainsWalked;
    std::vector<int32_t> ClosedFound;

   private:
    // The weathers a terrain's answers have room for, from the unknown one (-1) on.
    static constexpr int32_t WeatherSlots = 8;
  };

  explicit TDayCostMemo(const TGroup& group, TShared* shared = nullptr)
      : group_(&group), shared_(shared), outer_(open_) {
    open_ = this;
  }
  ~TDayCostMemo() { open_ = outer_; }
  TDayCostMemo(const TDayCostMemo&) = delete;
  TDayCostMemo& operator=(const TDayCostMemo&) = delete;

  // The memo open for the stack; nil when none is.
  static TDayCostMemo* OpenFor(const TGroup* group) { return open_ && open_->group_ == group ? open_ : nullptr; }

  bool KnownImpassable(const TSubUnit* subUnit, int32_t terrainUID, int32_t weather) const {
    for (const Entry& entry : entries_)
      if (entry.SubUnit == subUnit && entry.TerrainUID == terrainUID && entry.Weather == weather) return true;
    return shared_ && KnownByOthers(subUnit, terrainUID, weather);
  }
  // After an answer worked out for the element wrote no line and found the
  // terrain closed to it alone and to the stack's carriers.
  void NoteImpassable(const TSubUnit* subUnit, int32_t terrainUID, int32_t weather);

 private:
  struct Entry {
    const TSubUnit* SubUnit;
    int32_t TerrainUID, Weather;
  };
  // An element of the stack that noted an answer.
  struct Element {
    const TSubUnit* SubUnit;
    int32_t Profile;  // its answers among the shared ones; -1 where those do not serve it
  };
  enum class Town : uint8_t { Unknown, Quiet, QuietNone };
  bool KnownByOthers(const TSubUnit* subUnit, int32_t terrainUID, int32_t weather) const;
  const Element* NotedElement(const TSubUnit* subUnit) const;

  const TGroup* group_;
  TShared* shared_;
  TDayCostMemo* outer_;
  std::vector<Entry> entries_;
  std::vector<Element> elements_;
  Town town_ = Town::Unknown;
  int8_t carriers_ = -1;  // whether the stack holds an element that cannot be carried; -1 not asked
  static inline TDayCostMemo* open_ = nullptr;
};

}  // namespace tolk
