#include "flow/darkness.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

namespace {

constexpr int kSegments = 20;  // segment edges fall on the diagonals, so none spans a corner of the square
// The light's edge in steps of even colour: polygons of one colour draw many
// times faster than shaded ones where drawing is done in software.
constexpr int kSteps = 8;
// Past every corner of the view, wherever on it the hero is.
constexpr double kFar = 1400;
const Color kShade{0, 0, 0.04, 1};

Point along(double angle, double r) { return {-std::sin(angle) * r, std::cos(angle) * r}; }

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
  const double step = 2 * M_PI / kSegments, r0 = look.lit_radius, r1 = look.fade_radius;
  // The ring of the light's edge ends on a polygon just inside this square;
  // beyond the square, upright bands, which draw far faster than polygons.
  const double half = std::tan(step / 2), square = r1 / std::cos(step / 2) + 1;
  for (int i = 0; i < kSegments; ++i) {
    // The edge, darker step by step outwards: trapezoids pointing down,
    // turned about the light's centre; their sides lie on the segment's
    // edge rays, so the turned copies tile the ring.
    auto arm = st.new_group(shade);
    arm->rotation = 360.0 * i / kSegments;
    for (int k = 0; k < kSteps; ++k) {
      const double in = r0 + (r1 - r0) * k / kSteps, out = r0 + (r1 - r0) * (k + 1) / kSteps;
      auto edge = st.new_polygon(arm, {{-in * half, in}, {in * half, in}, {out * half, out}, {-out * half, out}});
      edge->fill.color = dark;
      edge->fill.color.a = look.alpha * (k + 1) / (kSteps + 1);
    }
    // From the ring out to the square along the same two rays.
    const double a = step * i - step / 2, b = step * i + step / 2;
    auto to_square = [&](double angle) {
      const Point u = along(angle, 1);
      // A unit into the bands: where a polygon meets a band, a hairline
      // drawn twice is darker, one drawn by neither would be a light seam.
      return along(angle, (square + 1) / std::max(std::abs(u.x), std::abs(u.y)));
    };
    const double corner = r1 / std::cos(step / 2);
    auto outside = st.new_polygon(shade, {along(a, corner), along(b, corner), to_square(b), to_square(a)});
    outside->fill.color = dark;
  }
  const double far = kFar;
  for (const auto& [x, y, w, h] : {std::array<double, 4>{0, -(square + far) / 2, 2 * far, far - square},
                                   std::array<double, 4>{0, (square + far) / 2, 2 * far, far - square},
                                   std::array<double, 4>{-(square + far) / 2, 0, far - square, 2 * square},
                                   std::array<double, 4>{(square + far) / 2, 0, far - square, 2 * square}}) {
    auto band = st.new_rect(shade, x, y, w, h);
    band->fill.color = dark;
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
