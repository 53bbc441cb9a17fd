/*
 * Builds a grid of coloured chips and turns touches on them into picker events. `create` colours
 * each chip through `chip_color`, stores the components in its fields and gives it a touch
 * listener that dispatches `kEvent` on the runtime, so listeners need no access to the chips.
 * `rects` and `event_color` read back what `create` and that listener stored.
 */
#include "screens/color_picker.h"

#include "engine/engine.h"

namespace wb::color_picker {

namespace {

double level(int k) { return k * 51 / 256.0; }

}  // namespace

// Rows and columns count from 1; c must stay within 1 to 18, as `block` indexes tables of three.
// The last row is a grey ramp, c 9 giving 0.5. Elsewhere each channel is a step from 0 to 5: r 1,
// c 8 gives block 1, p 1, so red 2, green 4, blue 0. Green runs backwards in the middle block so
// that it matches across block edges: columns 6 and 7 both have 5.
Color chip_color(int r, int c) {
  if (r == kRows) {
    const double v = c / 18.0;
    return {v, v, v, 1};
  }
  const int block = (c - 1) / 6, p = (c - 1) % 6;
  const bool upper = r <= 6;
  static constexpr int red_upper[3] = {1, 2, 5}, red_lower[3] = {0, 3, 4};
  const int red = upper ? red_upper[block] : red_lower[block];
  const int green = block == 1 ? 5 - p : p;
  const int blue = upper ? r - 1 : 12 - r;
  return {level(red), level(green), level(blue), 1};
}

DisplayRef create(Engine& engine, double x, double y, double chip, std::optional<double> width,
                  std::optional<double> height) {
  return create(engine, engine.stage.root(), x, y, chip, width, height);
}

DisplayRef create(Engine& engine, const DisplayRef& parent, double x, double y, double s,
                  std::optional<double> width, std::optional<double> height) {
  Stage& st = engine.stage;
  auto group = st.new_group(nullptr);
  group->name = "color picker";
  std::vector<DisplayRef> chips;
  chips.reserve(kRows * kColumns);
  Engine* eng = &engine;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const double cx = (c - 1) * s, cy = (r - 1) * s + kTop;
      auto chip = st.new_rect(group, cx, cy, s, s);
      chip->x = cx, chip->y = cy, chip->width = chip->height = s;
      chip->anchorX = chip->anchorY = 0.5;
      const Color col = chip_color(r, c);
      chip->fill = Paint{};
      chip->fill.color = col;
      chip->strokeWidth = 1;
      chip->stroke = {0, 0, 0, 1};
      chip->fields.set("r", col.r);
      chip->fields.set("g", col.g);
      chip->fields.set("b", col.b);
      // The chip owns this listener, so a strong reference here would be a cycle that keeps the
      // chip alive.
      std::weak_ptr<DisplayObject> weak = chip;
      chip->listeners.add("touch", [eng, weak](Event& touch) {
        auto me = weak.lock();
        if (!me) return true;
        Event e;
        e.name = kEvent;
        e.phase = touch.phase;
        e.target = me;
        e.x = touch.x, e.y = touch.y;
        e.xStart = touch.xStart, e.yStart = touch.yStart;
        e.time = touch.time;
        e.id = touch.id;
        const double r = me->fields.number("r"), g = me->fields.number("g"), b = me->fields.number("b");
        e.fields.set("chip", me);
        e.fields.set("r", r);
        e.fields.set("g", g);
        e.fields.set("b", b);
        e.fields.set("color", std::any(std::array<double, 3>{r, g, b}));
        eng->runtime.dispatch(e);
        return true;
      });
      chips.push_back(chip);
    }
  }
  group->fields.set("rects", std::any(chips));
  (parent ? parent : st.root())->insert(group);
  group->set_anchor_children(true);
  group->anchorX = group->anchorY = 0.5;
  group->x = x, group->y = y;
  // The drawn extent: the chips plus half a stroke on either side.
  const double stroke = 1;
  // Scales the whole group, strokes included, to the requested size; asking for twice the natural
  // width gives xScale 2. An omitted size leaves its axis unscaled.
  if (width) group->xScale = *width / (kColumns * s + stroke);
  if (height) group->yScale = *height / (kRows * s + stroke);
  return group;
}

std::vector<DisplayRef> rects(const DisplayRef& picker) {
  if (!picker) return {};
  if (auto* v = picker->fields.any_ptr<std::vector<DisplayRef>>("rects")) return *v;
  return {};
}

std::array<double, 3> event_color(const Event& e) {
  const Value* v = e.fields.get("color");
  // Prefers the packed array and falls back to the separate numbers when it is absent or holds
  // another type.
  if (v)
    if (auto* a = std::get_if<std::any>(v))
      if (auto* c = std::any_cast<std::array<double, 3>>(a)) return *c;
  return {e.fields.number("r"), e.fields.number("g"), e.fields.number("b")};
}

}  // namespace wb::color_picker
