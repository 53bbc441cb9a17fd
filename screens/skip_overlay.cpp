#include "screens/skip_overlay.h"

#include "engine/engine.h"
#include "services/cursor.h"

namespace wb {

namespace {
constexpr const char* kLayout = "Cutscene UI";
constexpr const char* kButton = "btn_skip";
}  // namespace

SkipOverlay::SkipOverlay(Engine& engine, Cursor& cursor) : engine_(engine), cursor_(cursor) {}

SkipOverlay::~SkipOverlay() { remove(); }

ObjectRef SkipOverlay::button() const { return layout_ ? layout_->find_object(kButton) : nullptr; }

bool SkipOverlay::show(std::function<void()> on_skip, std::string* error) {
  remove();
  // No physics world: the overlay has no bodies, and building it must leave
  // the scene's gravity alone.
  LoadOptions o;
  o.apply_gravity = false;
  LoadResult r = load_layout(engine_, kLayout, o);
  if (!r) {
    if (error) *error = r.error;
    return false;
  }
  layout_ = r.layout;
  init_layout(*layout_);
  layout_->view->to_front();
  on_skip_ = std::move(on_skip);

  ObjectRef btn = button();
  if (btn) {
    // The caption is black on the orange picture.
    if (btn->button_label) btn->button_label->fill.color = Color{0, 0, 0, 1};
    std::weak_ptr<Layout> weak = layout_;
    btn->on_button_event = [this, weak](Event& ev) {
      if (ev.phase != "ended") return false;
      auto l = weak.lock();
      if (!l || l != layout_ || !on_skip_) return true;
      // Once: the scene is gone after the first release.
      auto fn = std::move(on_skip_);
      on_skip_ = nullptr;
      fn();
      return true;
    };
  }
  cursor_.push_level(layout_);
  cursor_offer_buttons(cursor_, layout_, btn);
  return true;
}

void SkipOverlay::remove() {
  on_skip_ = nullptr;
  if (!layout_) return;
  auto l = std::move(layout_);
  layout_ = nullptr;
  cursor_.pop_level(l.get());
  remove_layout(*l);
}

}  // namespace wb
