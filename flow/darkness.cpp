#include "flow/darkness.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

namespace {

const Color kShade{0, 0, 0.04, 1};

// The shade, drawn as one layer by the renderer: pieces of it drawn apart
// would meet in lines, darker where both blend and lighter where neither.
class Shade : public DisplayObject {
 public:
  Shade(const DarknessLook& look) : DisplayObject(Kind::Custom), look_(look) {}
  void draw_custom(Painter& painter, const Affine& m, double alpha) override {
    // The view does not scale, but a scaled parent scales the light with it.
    const double s = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    Color dark = kShade;
    dark.a = look_.alpha * alpha;
    painter.shade_around(m.apply({0, 0}), look_.lit_radius * s, look_.fade_radius * s, dark);
  }

 private:
  DarknessLook look_;
};

}  // namespace

DisplayRef darkness_show(Game& g, const DisplayRef& parent, const DarknessLook& look) {
  auto shade = std::make_shared<Shade>(look);
  shade->name = "darkness shade";
  shade->fields.set("lit_radius", look.lit_radius);
  shade->fields.set("fade_radius", look.fade_radius);
  shade->fields.set("alpha", look.alpha);
  if (parent) parent->insert(shade);
  g.session->darkness_shade = shade;
  darkness_frame(g);
  return shade;
}

void darkness_frame(Game& g) {
  const DisplayRef& shade = g.session->darkness_shade;
  if (!shade || shade->is_removed()) return;
  const DisplayRef parent = shade->parent();
  if (!g.session->Avatar || g.session->Avatar->is_removed() || !parent) return;  // stays where the light last was
  const Point on_screen = g.session->Avatar->local_to_content(0, 0);
  const Point p = parent->content_transform().inverse().apply(on_screen);
  shade->x = p.x;
  shade->y = p.y;
}

}  // namespace wb
