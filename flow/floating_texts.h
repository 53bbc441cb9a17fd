// The points a player scores float up from where they were won and fade. A
// new one is placed so that, all the way up, it covers none of the last ones
// shown in its group that still show: the bonuses at a flag, won a moment
// apart by heroes flying side by side, stay apart. Texts that rise together
// (a column of coins taken at once) keep their places.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display.h"

namespace wb {

class Game;

// A floating text's flight, in its group's frame: it only rises.
struct FloatPath {
  double left = 0, right = 0;  // across
  double top = 0, bottom = 0;  // where it starts
  double rise = 0;             // units up over the whole flight
  double ms = 0;               // the flight's length
  double done = 0;             // share of it already flown, 0 to 1

  // How far it is above its start `later` ms from now.
  double risen(double later) const;
  // Whether it still shows then.
  bool shows(double later) const { return ms > 0 && done + later / ms < 1; }
};

// What placing texts has cost: moments looked at (one other at one moment),
// those looked at again where a text may have to move past another, and
// passes over the others.
struct ClearWork {
  std::uint64_t looks = 0, looked_again = 0, passes = 0;
};

// How far `fresh` must start below (positive) or above (negative) its place
// so that it covers none of `others` at any moment both show: 0 when it
// covers none already. Of the two ways past one in its way the shorter is
// taken, the others met on the way too. Each other's flight is looked at
// once, and again only where the text may have to move past it, in at most
// one pass more than there are others.
double clear_shift(const FloatPath& fresh, const std::vector<FloatPath>& others, ClearWork* work = nullptr);

class FloatingTexts {
 public:
  explicit FloatingTexts(Game& g) : g_(g) {}
  static constexpr double kRiseUnits = 60;    // how far a text floats up
  static constexpr double kWholeShare = 0.6;  // of its time shown whole before it fades
  // A new text is kept clear of the last this many shown in its group: twice
  // the most a shipped level was seen to show at once (24), few enough that
  // coins taken by the thousand in a frame cost each the same.
  static constexpr std::size_t kWeighed = 48;

  // Shows `caption` about `at` in `group` at `size` for `ms`: gold in a dark
  // ring, which reads on pale skies as on dark caves, rising on the game's
  // own clock (a pause holds it), fading at the end and then removed.
  DisplayRef show(const DisplayRef& group, const std::string& caption, Point at, double size, double ms);

  const ClearWork& work() const { return work_; }

 private:
  struct Shown {
    std::weak_ptr<DisplayObject> text;
    double start_y = 0;
    FloatPath path;  // as it started
  };
  struct Group {
    std::weak_ptr<DisplayObject> group;
    std::deque<Shown> shown;  // the last kWeighed shown in it, oldest first
  };
  Game& g_;
  std::unordered_map<const DisplayObject*, Group> groups_;
  std::size_t sweep_at_ = 64;  // groups held when those gone are next let go
  ClearWork work_;
};

}  // namespace wb
