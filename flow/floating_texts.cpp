#include "flow/floating_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

namespace {

// The rise eases out: quick at first, slowing to a stop.
double risen_share(double u) { return easing::out_quad(std::clamp(u, 0.0, 1.0)); }
// The share of the flight flown when the rise has come `share` of the way.
double flown_for(double share) { return 1 - std::sqrt(1 - std::clamp(share, 0.0, 1.0)); }

// Looked at twice a frame, so no meeting between two looks goes unseen.
constexpr double kLookMs = 1000.0 / 60;
constexpr double kGap = 2;  // units kept between two texts

}  // namespace

double FloatPath::risen(double later) const {
  return rise * risen_share(ms > 0 ? done + later / ms : 1);
}

namespace {

struct Sides {
  double up, down;  // the least moves that keep it wholly above, or wholly below
};

// The least moves past `o` with `fresh` moved by `shift`, each moment of the
// flight looked at with the shift in its sums: a text's place is these very
// sums, so that near ties break the way they always have.
Sides sides_at(const FloatPath& fresh, const FloatPath& o, double shift, std::uint64_t& looks) {
  double up = -std::numeric_limits<double>::infinity(), down = up;
  for (double s = 0; s <= std::max(fresh.ms, 0.0) && o.shows(s); s += kLookMs) {
    const double f = fresh.risen(s) - shift, r = o.risen(s);
    up = std::max(up, fresh.bottom - f - (o.top - r) + kGap);
    down = std::max(down, o.bottom - r - (fresh.top - f) + kGap);
    ++looks;
  }
  return {up, down};
}

// Far above what the sums of one flight can round by: each of their few
// roundings is at most 2^-53 of the sizes summed.
constexpr double kRoundingShare = 1e-13;

}  // namespace

double clear_shift(const FloatPath& fresh, const std::vector<FloatPath>& others, ClearWork* work) {
  // A shift moves every moment of the flight alike, so each other's least
  // moves are found once, unshifted, and a pass adds the shift to them. That
  // only tells whether the text may have to move past one; where it may, the
  // flight is summed again with the shift in, as a text has always been
  // placed, and the text moves by what those sums say.
  struct Reach {
    const FloatPath* other;
    Sides unshifted;
    double size;  // the most any of the sums can hold, less the shift
  };
  std::vector<Reach> reach;
  ClearWork cost;
  for (const FloatPath& o : others) {
    if (fresh.right <= o.left || o.right <= fresh.left) continue;
    const double size = std::abs(fresh.top) + std::abs(fresh.bottom) + std::abs(fresh.rise) + std::abs(o.top) +
                        std::abs(o.bottom) + std::abs(o.rise) + kGap;
    reach.push_back({&o, sides_at(fresh, o, 0, cost.looks), size});
  }
  double shift = 0;
  for (std::size_t pass = 0; pass <= others.size(); ++pass) {
    ++cost.passes;
    bool moved = false;
    for (const Reach& r : reach) {
      Sides at = r.unshifted;
      if (shift != 0) {
        // Clear of it either way by more than any rounding: no move.
        const double slack = kRoundingShare * (r.size + std::abs(shift) + 1);
        if (r.unshifted.up + shift < -slack || r.unshifted.down - shift < -slack) continue;
        at = sides_at(fresh, *r.other, shift, cost.looked_again);
      }
      if (at.up <= 0 || at.down <= 0) continue;
      shift += at.up <= at.down ? -at.up : at.down;
      moved = true;
    }
    if (!moved) break;
  }
  if (work) {
    work->looks += cost.looks;
    work->looked_again += cost.looked_again;
    work->passes += cost.passes;
  }
  return shift;
}

DisplayRef FloatingTexts::show(const DisplayRef& group, const std::string& caption, Point at, double size, double ms) {
  auto text = g_.engine.stage.new_text(group, caption, at.x, at.y, "Freaky Paper Cutouts", size);
  text->embossed = true;
  text->fill.color = {1, 0.9, 0.2, 1};
  text->strokeWidth = std::max(2.0, size / 10);
  text->stroke = {0.16, 0.09, 0.04, 1};

  if (groups_.size() >= sweep_at_) {
    std::erase_if(groups_, [](const auto& g) { return g.second.group.expired(); });
    sweep_at_ = std::max<std::size_t>(64, 2 * groups_.size());
  }
  Group& shown_here = groups_[group.get()];
  if (shown_here.group.lock() != group) shown_here = Group{group, {}};  // another group where a gone one was
  // The others still showing in the group, where they are now.
  std::erase_if(shown_here.shown, [](const Shown& s) {
    const auto t = s.text.lock();
    return !t || t->is_removed();
  });
  std::vector<FloatPath> others;
  for (const Shown& s : shown_here.shown) {
    const auto t = s.text.lock();
    if (t->parent() != group) continue;
    FloatPath p = s.path;
    p.done = p.rise > 0 ? flown_for((s.start_y - t->y) / p.rise) : 1;
    others.push_back(p);
  }
  const double w = text->content_width(), h = text->content_height();
  const double pad = text->strokeWidth;  // the outline reaches past the box
  FloatPath path;
  path.left = text->x - text->anchorX * w - pad;
  path.right = path.left + w + 2 * pad;
  path.top = text->y - text->anchorY * h - pad;
  path.bottom = path.top + h + 2 * pad;
  path.rise = kRiseUnits;
  path.ms = ms;
  const double shift = clear_shift(path, others, &work_);
  text->y += shift;
  path.top += shift;
  path.bottom += shift;
  shown_here.shown.push_back({text, text->y, path});
  if (shown_here.shown.size() > kWeighed) shown_here.shown.pop_front();

  CtransParams rise;
  rise.to = {{"y", text->y - kRiseUnits}};
  rise.time = ms;
  rise.transition = ctrans_easing::from(risen_share);
  g_.ctrans.to(text, rise);
  CtransParams fade;
  fade.to = {{"alpha", 0}};
  fade.delay = ms * kWholeShare;
  fade.time = ms - fade.delay;
  fade.onComplete = [text] { text->remove(); };
  g_.ctrans.to(text, fade);
  return text;
}

}  // namespace wb
