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

double clear_shift(const FloatPath& fresh, const std::vector<FloatPath>& others, ClearWork* work) {
  // A shift moves every moment of the flight alike, so the least moves past
  // each other are found once, unshifted, and each pass only adds the shift.
  struct Reach {
    double up, down;  // wholly above, wholly below
  };
  std::vector<Reach> reach;
  std::uint64_t looks = 0, passes = 0;
  for (const FloatPath& o : others) {
    if (fresh.right <= o.left || o.right <= fresh.left) continue;
    double up = -std::numeric_limits<double>::infinity(), down = up;
    for (double s = 0; s <= std::max(fresh.ms, 0.0) && o.shows(s); s += kLookMs) {
      const double f = fresh.risen(s), r = o.risen(s);
      up = std::max(up, fresh.bottom - f - (o.top - r) + kGap);
      down = std::max(down, o.bottom - r - (fresh.top - f) + kGap);
      ++looks;
    }
    reach.push_back({up, down});
  }
  double shift = 0;
  for (std::size_t pass = 0; pass <= others.size(); ++pass) {
    ++passes;
    bool moved = false;
    for (const Reach& r : reach) {
      const double up = r.up + shift, down = r.down - shift;
      if (up <= 0 || down <= 0) continue;
      shift += up <= down ? -up : down;
      moved = true;
    }
    if (!moved) break;
  }
  if (work) {
    work->looks += looks;
    work->passes += passes;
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
