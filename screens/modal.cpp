/*
 * Gives dialogs their common parts: a dark shade that takes the touches, the panel's way in and
 * out, the cursor's focus level and callbacks kept in property stores. A panel comes in with
 * dim_behind, modal_drop_in and focus_modal, and leaves through slide_modal_away, or at once
 * through close_modal_panel or drop_modal_now. The level focus_modal pushes on the cursor is
 * popped by the first two of these; drop_modal_now leaves the cursor alone.
 */
#include "screens/modal.h"

#include "engine/engine.h"
#include "flow/services.h"

namespace wb {

// Without a parent the shade goes on the stage root. The fill itself is opaque black, so `alpha`
// alone sets how dark it is and can be tweened.
DisplayRef make_modal_shade(Engine& engine, const DisplayRef& parent, double alpha) {
  Stage& st = engine.stage;
  const double w = st.content_width, h = st.content_height;
  auto shade = st.new_rect(parent ? parent : st.root(), w / 2, h / 2, w, h);
  shade->x = w / 2, shade->y = h / 2;
  shade->width = w, shade->height = h;
  shade->fill = Paint{};
  shade->fill.color = {0, 0, 0, 1};
  shade->strokeWidth = 0;
  shade->alpha = alpha;
  shade->name = "modal shade";
  // It blocks from the first moment, while it still fades in from nothing.
  shade->fields.set("isHitTestable", true);
  // Returning true marks the event as handled, so it does not go on to what lies under the shade.
  shade->listeners.add("touch", [](Event&) { return true; });
  shade->listeners.add("tap", [](Event&) { return true; });
  return shade;
}

// An empty function erases the key, so a stored action can be called without a further test.
void set_action(PropStore& fields, const std::string& key, std::function<void()> fn) {
  if (fn)
    fields.set(key, std::any(std::move(fn)));
  else
    fields.erase(key);
}

// Hands back a copy. A missing key or a value of another type gives an empty function, as the
// pointer forms of get_if and any_cast return null instead of throwing.
std::function<void()> get_action(const PropStore& fields, const std::string& key) {
  const Value* v = fields.get(key);
  if (!v) return {};
  if (auto* a = std::get_if<std::any>(v))
    if (auto* f = std::any_cast<std::function<void()>>(a)) return *f;
  return {};
}

void set_close_dialog(Layout& level, std::function<void()> close) {
  set_action(level.fields, "close_dialog", std::move(close));
}

bool call_close_dialog(Layout& level) {
  auto f = get_action(level.fields, "close_dialog");
  if (!f) return false;
  f();
  return true;
}

// The caller's reference is emptied at once, while the fade still runs, so a second call does
// nothing. The callback holds the shade weakly and copes with one that is already gone.
void fade_out_modal_shade(Engine& engine, DisplayRef& shade, double ms) {
  if (!shade) return;
  TweenParams fade;
  fade.to = {{"alpha", 0}};
  fade.time = ms;
  std::weak_ptr<DisplayObject> s = shade;
  fade.onComplete = [s] {
    if (auto sh = s.lock()) sh->remove();
  };
  engine.tweens.to(shade, fade);
  shade.reset();
}

void modal_drop_in(Engine& engine, const DisplayRef& view, double ms) {
  view->y = -engine.stage.content_height;
  TweenParams drop;
  drop.to = {{"y", 0}};
  drop.time = ms;
  drop.transition = easing::out_bounce;
  engine.tweens.to(view, drop);
}

void modal_slide_out(Engine& engine, const DisplayRef& view, double ms, std::function<void()> done) {
  TweenParams out;
  out.to = {{"y", -engine.stage.content_height}};
  out.time = ms;
  out.transition = easing::in_bounce;
  out.onComplete = std::move(done);
  engine.tweens.to(view, out);
}

DisplayRef dim_behind(Engine& engine, Layout& screen, double alpha, double ms) {
  DisplayRef shade = make_modal_shade(engine, nullptr, 0);
  TweenParams dim;
  dim.to = {{"alpha", alpha}};
  dim.time = ms;
  engine.tweens.to(shade, dim);
  // The shade was added to the root after the screen, so the screen must be raised or it would lie
  // under it.
  screen.view->to_front();
  return shade;
}

void focus_modal(Cursor& cursor, const std::shared_ptr<Layout>& screen, const Focusable& first) {
  cursor.push_level(screen);
  cursor_offer_buttons(cursor, screen, first);
}

// The focus goes back at once, without waiting for the slide. The screen is not removed here;
// `done` runs when the slide ends.
void slide_modal_away(Engine& engine, Sounds& sounds, Cursor& cursor, const std::shared_ptr<Layout>& screen,
                      DisplayRef& shade, double slide_ms, double shade_ms, std::function<void()> done) {
  modal_slide_out(engine, screen->view, slide_ms, std::move(done));
  fade_out_modal_shade(engine, shade, shade_ms);
  sounds.dlg_close();
  cursor.pop_level(screen.get());
}

void drop_modal_now(Engine& engine, const std::shared_ptr<Layout>& screen, const DisplayRef& shade) {
  if (screen) {
    // Tweens are cancelled before the removal, so that none goes on moving a view that has left
    // the stage.
    if (screen->view) engine.tweens.cancel_target(screen->view.get());
    screen->remove();
  }
  if (shade) {
    engine.tweens.cancel_target(shade.get());
    shade->remove();
  }
}

bool release_named_button(const NamedButtons& buttons, const std::string& name) {
  for (const auto& [n, b] : buttons)
    if (n == name && b->onRelease) {
      Event e;
      e.name = "touch";
      e.phase = "ended";
      e.target = b;
      auto fn = b->onRelease;  // the handler may drop the button
      fn(e);
      return true;
    }
  return false;
}

void close_modal_panel(Cursor& cursor, std::shared_ptr<Layout>& level, DisplayRef& shade, DisplayRef& group,
                       NamedButtons& buttons) {
  if (level) {
    // The cursor knows the level by its pointer, so it is popped before the reset. Clearing the
    // references makes a repeated call harmless.
    cursor.pop_level(level.get());
    level->remove();
    level.reset();
  }
  if (shade) shade->remove();
  shade = group = nullptr;
  buttons.clear();
}

}  // namespace wb
