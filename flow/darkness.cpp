#include "flow/darkness.h"

#include <cmath>

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

namespace {

constexpr int kSegments = 36;
// Past every corner of the view, wherever on it the hero is.
constexpr double kFarRadius = 1400;
const Color kShade{0, 0, 0.04, 1};

// A trapezoid of one segment, pointing down from the light's centre between
// two radii: its sides lie on the segment's two edge rays, so turned copies
// tile the ring without gaps.
DisplayRef segment(Stage& st, const DisplayRef& parent, double r0, double r1) {
  const double half = std::tan(M_PI / kSegments);
  return st.new_polygon(parent, {{-r0 * half, r0}, {r0 * half, r0}, {r1 * half, r1}, {-r1 * half, r1}});
}

}  // namespace

DisplayRef darkness_show(Game& g, const DisplayRef& parent, const DarknessLook& look) {
  auto& st = g.engine.stage;
  auto shade = st.new_group(parent);
  shade->name = "darkness shade";
  shade->fields.set("lit_radius", look.lit_radius);
  shade->fields.set("fade_radius", look.fade_radius);
  shade->fields.set("alpha", look.alpha);
  Color dark = kShade;
  dark.a = look.alpha;
  Color clear = kShade;
  clear.a = 0;
  for (int i = 0; i < kSegments; ++i) {
    // Each segment turned about the light's centre.
    auto arm = st.new_group(shade);
    arm->rotation = 360.0 * i / kSegments;
    // The light's edge: clear at its inner radius, dark at its outer one.
    auto edge = segment(st, arm, look.lit_radius, look.fade_radius);
    edge->fill.type = Paint::Type::Gradient;
    edge->fill.direction = 2;  // along the segment, outwards
    edge->fill.color = clear;
    edge->fill.color2 = dark;
    auto outside = segment(st, arm, look.fade_radius, kFarRadius);
    outside->fill.color = dark;
  }
  g.darkness_shade = shade;
  darkness_frame(g);
  return shade;
}

void darkness_frame(Game& g) {
  const DisplayRef& shade = g.darkness_shade;
  if (!shade || shade->is_removed()) return;
  const DisplayRef parent = shade->parent();
  if (!g.Avatar || g.Avatar->is_removed() || !parent) return;  // stays where the light last was
  const Point on_screen = g.Avatar->local_to_content(0, 0);
  const Point p = parent->content_transform().inverse().apply(on_screen);
  shade->x = p.x;
  shade->y = p.y;
}

}  // namespace wb
