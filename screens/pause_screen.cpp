/*
 * Builds the HUD's pause button and runs the pause panel, whose three buttons are laid over a
 * borrowed "DialogScreen" layout. show() loads that layout, puts a shade under it, hides its stock
 * buttons, adds its own and hands them to the focus cursor. A release on a button runs the
 * matching hook, and press() takes the same route by name. close() undoes it all, and both show()
 * and the destructor go through it.
 */
#include "screens/pause_screen.h"

#include "engine/engine.h"
#include "screens/modal.h"
#include "services/cursor.h"

namespace wb {

namespace {

constexpr const char* kFont = "Freaky Paper Cutouts";

// Everything scales with `size`: at 56 the bars are 8.96 wide with centres at -8.4 and 8.4, which
// leaves a gap of 7.84 between them.
DisplayRef pause_look(Stage& st, double size, Color top, Color bottom) {
  auto g = st.new_group(nullptr);
  auto plate = st.new_rounded_rect(g, 0, 0, size, size, size * 0.22);
  plate->x = plate->y = 0;
  plate->fill.type = Paint::Type::Gradient;
  plate->fill.color = top;
  plate->fill.color2 = bottom;
  plate->fill.direction = 2;
  plate->strokeWidth = 3;
  plate->stroke = {0.98, 0.93, 0.78, 1};
  for (int side : {-1, 1}) {
    auto bar = st.new_rounded_rect(g, side * size * 0.15, 0, size * 0.16, size * 0.5, size * 0.04);
    bar->x = side * size * 0.15;
    bar->y = 0;
    bar->fill.color = {1, 1, 1, 1};
    bar->strokeWidth = 2;
    bar->stroke = {0.1, 0.15, 0.3, 1};
  }
  return g;
}

}  // namespace

std::shared_ptr<Button> make_pause_button(Stage& st, const DisplayRef& parent, double x, double y,
                                          std::function<void()> on_press) {
  constexpr double kSize = 56;
  auto b = st.new_button(parent);
  // Walks a copy of the child list, since remove() changes the list itself.
  for (const auto& c : std::vector<DisplayRef>(b->children())) c->remove();
  b->name = "btn_pause";
  b->x = x, b->y = y, b->width = kSize, b->height = kSize;
  b->normal = pause_look(st, kSize, {0.3, 0.6, 0.95, 1}, {0.12, 0.3, 0.62, 1});
  b->insert(b->normal);
  // The pressed look starts from the normal look's bottom colour, so the plate darkens; it stays
  // hidden at first.
  b->pressed = pause_look(st, kSize, {0.12, 0.3, 0.62, 1}, {0.08, 0.2, 0.45, 1});
  b->pressed->isVisible = false;
  b->insert(b->pressed);
  // Claims every phase of the touch, but calls `on_press` only when the touch ends.
  b->onRelease = [on_press](Event& e) {
    if (e.phase == "ended" && on_press) on_press();
    return true;
  };
  return b;
}

PauseScreen::PauseScreen(Engine& engine, Cursor& cursor, PauseHooks hooks)
    : engine_(engine), cursor_(cursor), hooks_(std::move(hooks)) {}

PauseScreen::~PauseScreen() { close(); }

bool PauseScreen::show() {
  close();
  auto& st = engine_.stage;
  LoadOptions o;
  o.apply_gravity = false;  // the level behind keeps its own
  // Loaded before the shade is made, so a failure returns with nothing put on the stage.
  auto r = load_layout(engine_, "DialogScreen", o);
  if (!r) {
    engine_.system.log(LogArea::Flow, LogLevel::Warn, "pause: " + r.error);
    return false;
  }
  shade_ = make_modal_shade(engine_, nullptr, kShadeAlpha);
  level_ = r.layout;
  level_->init();
  // The shade also sits at the stage root, so the frame is raised above it.
  level_->view->to_front();
  for (auto* n : {"btn_yes", "btn_no", "btn_dismiss"})
    if (auto b = level_->find_object(n)) b->view->isVisible = false;
  if (auto t = level_->find_object("text_title")) {
    t->view->text = "Paused";
    st.measure_text(*t->view);
  }
  // A child of the frame's view, so the buttons move with it as it drops in.
  group_ = st.new_group(level_->view);
  buttons_.clear();
  struct Row {
    const char* name;
    const char* caption;
    bool green;
    std::function<void()> PauseHooks::*hook;
  };
  const Row rows[] = {{"btn_resume", "Resume", true, &PauseHooks::resume},
                      {"btn_retry", "Retry", false, &PauseHooks::retry},
                      {"btn_menu", "Menu", false, &PauseHooks::menu}};
  // Rows sit 80 apart at 244, 324 and 404; with a height of 60 that leaves 20 between them.
  double y = 244;
  for (const Row& row : rows) {
    constexpr double w = 280, h = 60;
    auto b = st.new_button(group_);
    for (const auto& c : std::vector<DisplayRef>(b->children())) c->remove();
    b->x = 480, b->y = y, b->width = w, b->height = h;
    b->normal = st.new_image(nullptr, row.green ? "BtnGreen.png" : "BtnOrange.png", w, h);
    b->normal->x = b->normal->y = 0;
    b->insert(b->normal);
    b->pressed = st.new_image(nullptr, "BtnGrey.png", w, h);
    b->pressed->x = b->pressed->y = 0;
    b->pressed->isVisible = false;
    b->insert(b->pressed);
    b->label = st.new_text(nullptr, row.caption, 0, 0, kFont, 30);
    b->label->fill.color = {0, 0, 0, 1};
    // Inserted after both images so that the caption draws over them.
    b->insert(b->label);
    b->name = row.name;
    auto hook = row.hook;
    b->onRelease = [this, hook](Event& e) {
      if (e.phase != "ended") return true;
      // A copy: the hook closes this panel, and the button with it.
      auto fn = hooks_.*hook;
      if (fn) fn();
      return true;
    };
    buttons_.emplace_back(row.name, b);
    y += 80;
  }
  modal_drop_in(engine_, level_->view, kDropMs);
  // The level is pushed first, as the next two calls address it; Resume gets the focus because it
  // is the first row.
  cursor_.push_level(level_);
  std::vector<Focusable> f;
  for (auto& [n, b] : buttons_) f.emplace_back(DisplayRef(b));
  cursor_.add_objects(level_.get(), f);
  cursor_.set_target(level_.get(), Focusable(DisplayRef(buttons_.front().second)));
  return true;
}

// The members are passed by reference so that they can be emptied here; is_open() depends on
// `level_` becoming null.
void PauseScreen::close() {
  close_modal_panel(cursor_, level_, shade_, group_, buttons_);
}

bool PauseScreen::press(const std::string& name) {
  return release_named_button(buttons_, name);
}

}  // namespace wb
