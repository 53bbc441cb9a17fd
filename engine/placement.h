// Where an object sits and how big it is, as numbers that notice being
// changed. A level holds many times more objects than the screen shows; the
// renderer keeps each group's drawn extent from frame to frame and passes by
// a group wholly off screen without looking inside it. That is only sound if
// every write that could move or resize something clears the kept extent of
// the object and of the groups above it, so these numbers do it themselves:
// no caller can forget.
#pragma once

#include <cstddef>

namespace wb {

class Placement;
class DisplayObject;

namespace placement_detail {
// Defined with DisplayObject (display.cpp): clears the kept extents and,
// for a change of place (x, y, rotation), tells the placement watcher.
void changed(Placement& p, bool place) noexcept;
}  // namespace placement_detail

// Told, once, when an object's place (x, y, rotation) or group changes; it
// hears of the next change only after watching again (so a body moved three
// times in a frame is reported once). The physics world watches its bodies'
// objects, so a step with the camera still looks only at the ones moved.
class PlacementWatcher {
 public:
  virtual void placement_changed(DisplayObject& o) = 0;

 protected:
  ~PlacementWatcher() = default;
};

// Reads as a double. A write that changes the value tells its object; one
// that leaves it equal (a body synced where it already was) does not.
template <std::size_t Slot>
class Measure {
 public:
  Measure(const Measure&) = delete;
  // `a->x = b->x` copies the number, not the owner.
  Measure& operator=(const Measure& o) noexcept { return *this = o.v_; }
  Measure& operator=(double v) noexcept {
    const bool same = v == v_;
    v_ = v;  // stored even when equal: -0 and 0 compare equal but differ
    if (!same) placement_detail::changed(owner(), Slot < 3);
    return *this;
  }
  Measure& operator+=(double d) noexcept { return *this = v_ + d; }
  Measure& operator-=(double d) noexcept { return *this = v_ - d; }
  Measure& operator*=(double d) noexcept { return *this = v_ * d; }
  Measure& operator/=(double d) noexcept { return *this = v_ / d; }
  operator double() const noexcept { return v_; }
  double get() const noexcept { return v_; }

 private:
  friend class Placement;
  // Not explicit on purpose, though no one else may call it: `c ? o.x : 0`
  // then fails to compile (either side could become the other) instead of
  // quietly coming out an int. Write `c ? double(o.x) : 0`.
  constexpr Measure(double v) noexcept : v_(v) {}
  double v_;
  Placement& owner() noexcept;
};

// The group an object is in and who watches where it is, kept by
// DisplayObject alone.
class ParentLink {
  friend class DisplayObject;
  DisplayObject* p_ = nullptr;
  PlacementWatcher* watcher_ = nullptr;
};

// The numbers one double apart, so each one finds the start of the block
// from its slot (checked in display.cpp). Where an object is and the group
// it is in come first, together: the physics step reads them of every body
// every step, and they should cost it one cache line, not three.
class Placement {
 public:
  // The anchor point sits at (x, y) in the parent's frame; the object's own
  // box is width by height before xScale/yScale.
  Measure<0> x{0};
  Measure<1> y{0};
  Measure<2> rotation{0};  // degrees, clockwise
  ParentLink link;         // slots 3 and 4
  Measure<5> anchorX{0.5};
  Measure<6> anchorY{0.5};
  Measure<7> width{0};
  Measure<8> height{0};
  Measure<9> xScale{1};
  Measure<10> yScale{1};
  Measure<11> strokeWidth{0};
  // > 0: the frame size an image's box was made for (a sequence sprite's
  // first frame). Every frame then shows at its own size relative to that
  // one, about the box's centre, as trimmed sheet frames must: a coin turning
  // edge-on narrows instead of stretching its thin frame over the box.
  Measure<12> frameRefWidth{0};
  Measure<13> frameRefHeight{0};

  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;

 protected:
  Placement() = default;
  ~Placement() = default;
};

static_assert(sizeof(Measure<0>) == sizeof(double));
static_assert(sizeof(Placement) == 14 * sizeof(double));

template <std::size_t Slot>
Placement& Measure<Slot>::owner() noexcept {
  // The block is standard layout and every slot is one double wide (checked
  // in display.cpp with offsetof), so slot n sits n doubles in.
  return *reinterpret_cast<Placement*>(reinterpret_cast<char*>(this) - Slot * sizeof(double));
}

}  // namespace wb
