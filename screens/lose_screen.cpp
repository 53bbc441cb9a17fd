/*
 * Builds the panels shown after a lost and a won run, both on the same "LoseScreen" layout over a
 * dimming shade. Each show() closes what was up, builds the panel, fades it in and starts a
 * PanelSettle, whose timer later hands the panel to the focus cursor. A tap has to pass settled()
 * before act() picks the matching hook, while press() goes to act() directly. The hooks may close
 * the screen, so they are copied before they are called.
 */
#include "screens/lose_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "flow/services.h"
#include "services/helpers.h"
#include "screens/modal.h"
#include "services/cursor.h"

namespace wb {

namespace {

constexpr const char* kFont = "Freaky Paper Cutouts";

DisplayRef heading_text(Stage& st, const DisplayRef& parent, const std::string& words, double x, double y,
                        double size, Color colour = {1, 0.84, 0.27, 1}) {
  auto t = st.new_text(parent, words, x, y, kFont, size);
  t->fill.color = colour;
  t->embossed = true;
  t->embossHighlight = {1, 1, 1, 1};
  t->embossShadow = {0.16, 0.09, 0.04, 1};
  return t;
}

// Gives null on failure and writes the reason only if the caller passed a string for it.
std::shared_ptr<Layout> load_on_top(Engine& engine, std::string* why) {
  LoadOptions o;
  o.apply_gravity = false;  // the level behind keeps its own
  auto r = load_layout(engine, "LoseScreen", o);
  if (!r) {
    if (why) *why = r.error;
    return nullptr;
  }
  r.layout->init();
  return r.layout;
}

// The target has to be given for the shade, as the default of 1 would leave it fully opaque.
void fade_in(Engine& e, const DisplayRef& v, double ms, double to = 1) {
  v->alpha = 0;
  TweenParams p;
  p.to["alpha"] = to;
  p.time = ms;
  e.tweens.to(v, p);
}

// A missing object is ignored. Every phase is reported as handled, but only "ended" runs the
// action.
void bind_release(const ObjectRef& o, std::function<void()> fn) {
  if (!o) return;
  o->on_button_release = [fn](Event& e) {
    if (e.phase == "ended" && fn) fn();
    return true;
  };
}

// A green caption button of the result row.
std::shared_ptr<Button> caption_button(Stage& st, const DisplayRef& parent, double x, double y,
                                       const std::string& caption) {
  auto b = st.new_button(parent);
  // Clears the new button's own children to make room for the images and label below. The loop
  // walks a copy because remove() changes the list it would be reading.
  for (const auto& c : std::vector<DisplayRef>(b->children())) c->remove();
  b->x = x, b->y = y, b->width = 176, b->height = 64;
  b->normal = st.new_image(nullptr, "BtnGreen.png", 176, 64);
  b->normal->x = b->normal->y = 0;
  b->insert(b->normal);
  b->pressed = st.new_image(nullptr, "BtnGrey.png", 176, 64);
  b->pressed->x = b->pressed->y = 0;
  b->pressed->isVisible = false;
  b->insert(b->pressed);
  b->label = st.new_text(nullptr, caption, 0, 0, kFont, 28);
  b->label->fill.color = {0, 0, 0, 1};
  b->insert(b->label);
  return b;
}

}  // namespace

// ---- the panels' settle ----

PanelSettle::PanelSettle(Engine& engine, Cursor& cursor) : engine_(engine), cursor_(cursor) {}

// The timer's callback holds this object's address, so it must not outlive it.
PanelSettle::~PanelSettle() { stop(); }

void PanelSettle::start(const std::shared_ptr<Layout>& level, std::function<void()> offer) {
  // At most one settle is pending; a new start replaces the old one.
  stop();
  // What has the keys as the panel shows: anything else on top when it
  // settles came over the panel.
  std::weak_ptr<Layout> below = cursor_.get_active_level();
  // The panel is held weakly, so a pending timer does not keep a closed one alive.
  timer_ = engine_.timers.after(kMs, [this, weak = std::weak_ptr<Layout>(level), below, offer = std::move(offer)] {
    settle(weak, below, offer);
  });
}

void PanelSettle::settle(const std::weak_ptr<Layout>& level, const std::weak_ptr<Layout>& below,
                         const std::function<void()>& offer) {
  // The timer has fired, so its id is dropped before anything here can lead to stop().
  timer_ = 0;
  auto l = level.lock();
  // Also the way out when start() was given no layout: the offer then never runs, which is why the
  // offers may use their level without checking it.
  if (!l) return;
  // Read before push_level(), which puts the panel itself on top.
  const auto above = cursor_.get_active_level();
  cursor_.push_level(l);
  if (offer) offer();
  // If a dialog opened over level L while the panel settled, above is the dialog and below is L,
  // so the dialog goes back in front. If nothing opened, both are L and the panel stays on top.
  if (above && above != below.lock()) cursor_.to_front(above.get());
}

void PanelSettle::stop() {
  if (timer_) engine_.timers.cancel(timer_);
  timer_ = 0;
}

// ---- lose screen ----

LoseScreen::LoseScreen(Engine& engine, Cursor& cursor, EndScreenHooks hooks)
    : engine_(engine), cursor_(cursor), hooks_(std::move(hooks)), settle_(engine, cursor) {}

LoseScreen::~LoseScreen() { close(); }

// Returns false with the shade taken down again when the layout cannot be loaded; the caller then
// has no panel to wait for.
bool LoseScreen::show(double score, bool can_continue) {
  close();
  std::string why;
  auto& st = engine_.stage;
  shade_ = make_modal_shade(engine_, nullptr, kShadeAlpha);
  fade_in(engine_, shade_, kFadeMs, kShadeAlpha);
  level_ = load_on_top(engine_, &why);
  if (!level_) {
    engine_.system.log(LogArea::Flow, LogLevel::Warn, "lose screen: " + why);
    shade_->remove();
    shade_ = nullptr;
    return false;
  }
  // Continue stands alone under the score, in the middle, over the row of
  // three it leaves as it is: beside them it pulled the row off centre. The
  // heading moves up to give it room clear of the captions' bars.
  heading_ = heading_text(st, level_->view, "Oh no, you crashed!", 480, can_continue ? 170 : 200, 56);
  // A child of the heading, placed relative to it, so it follows when the heading moves: 70 below
  // means 240 with Continue and 270 without. The score's fraction is dropped.
  auto score_text = heading_text(st, heading_, "Score " + number_comma_format(std::floor(score)), 0, 70, 32,
                                 {1, 1, 1, 1});
  score_text->x = 0, score_text->y = 70;
  fade_in(engine_, level_->view, kFadeMs);
  // A tap before the panel has settled does nothing.
  for (const char* name : {"btn_home", "btn_level_select", "btn_retry"})
    bind_release(level_->find_object(name), [this, name] {
      if (settled()) act(name);
    });
  if (can_continue) {
    continue_ = caption_button(st, level_->view, 480, 305, "Continue");
    continue_->name = "btn_continue";
    // This button is not a layout object, so it gets its handler directly instead of through
    // bind_release().
    continue_->onRelease = [this](Event& e) {
      if (e.phase == "ended" && settled()) act("btn_continue");
      return true;
    };
  }
  // Retry is the cursor's first target, unless Continue exists, which is added afterwards and
  // takes the target over.
  settle_.start(level_, [this] {
    cursor_offer_buttons(cursor_, level_, level_->find_object("btn_retry"));
    if (continue_) {
      cursor_.add_objects(level_.get(), std::vector<Focusable>{Focusable(DisplayRef(continue_))});
      cursor_.set_target(level_.get(), Focusable(DisplayRef(continue_)));
    }
  });
  return true;
}

// Can be called at any time, also twice in a row. The settle timer goes first so it cannot push a
// closing panel, and the panel leaves the cursor before it is removed. The heading and Continue
// are children of its view, so dropping their pointers is enough.
void LoseScreen::close() {
  settle_.stop();
  if (level_) {
    cursor_.pop_level(level_.get());
    level_->remove();
    level_.reset();
  }
  if (shade_) shade_->remove();
  shade_ = heading_ = nullptr;
  continue_ = nullptr;
}

// The result tells whether the button is on this screen, not whether a hook was set: a button with
// an empty hook still gives true.
bool LoseScreen::act(const std::string& name) {
  if (!level_) return false;
  // Copies: each way on closes this screen.
  std::function<void()> fn;
  if (name == "btn_continue") {
    if (!continue_) return false;
    fn = hooks_.continue_run;
  } else if (name == "btn_home" || name == "btn_level_select" || name == "btn_retry") {
    if (!level_->find_object(name)) return false;
    fn = name == "btn_home" ? hooks_.main_menu : name == "btn_level_select" ? hooks_.level_screen : hooks_.retry;
  } else {
    return false;
  }
  if (fn) fn();
  return true;
}

bool LoseScreen::press(const std::string& name) { return act(name); }

// ---- won-level result ----

WinScreen::WinScreen(Engine& engine, Cursor& cursor, Sounds& sounds, EndScreenHooks hooks)
    : engine_(engine), cursor_(cursor), sounds_(sounds), hooks_(std::move(hooks)), settle_(engine, cursor) {}

WinScreen::~WinScreen() { close(); }

// Unlike the lose screen, this one goes on without its layout: the group then stands on its own
// with the stars, score and perhaps Next Level, but without the three layout buttons.
void WinScreen::show(const WinResult& r) {
  close();
  auto& st = engine_.stage;
  shade_ = make_modal_shade(engine_, nullptr, 0.45);
  fade_in(engine_, shade_, kFadeMs, 0.45);
  std::string why;
  level_ = load_on_top(engine_, &why);
  if (!level_) engine_.system.log(LogArea::Flow, LogLevel::Warn, "result screen: " + why);
  group_ = st.new_group(level_ ? level_->view : nullptr);
  // The panel in the dialogs' colours.
  auto panel = st.new_rounded_rect(group_, 480, 220, 560, 330, 12);
  panel->x = 480, panel->y = 220;
  panel->fill.type = Paint::Type::Gradient;
  panel->fill.color = {0.2, 0.45, 0.78, 1};
  panel->fill.color2 = {0.11, 0.25, 0.52, 1};
  panel->fill.direction = 2;
  panel->strokeWidth = 8;
  panel->stroke = {0.98, 0.93, 0.78, 1};
  heading_text(st, group_, "Level " + std::to_string(r.level) + " complete!", 480, 100, 48);
  stars_.clear();
  for (int i = 0; i < 3; ++i) {
    auto s = st.new_image(group_, "star.png", 84, 81);
    // The stars stand at x 376, 480 and 584, with the middle one 14 higher at y 182.
    s->x = 480 + (i - 1) * 104;
    s->y = 196 - (i == 1 ? 14 : 0);
    const bool lit = i < r.stars;
    if (!lit) {
      s->tint = {0.25, 0.25, 0.35, 1};
      s->alpha = 0.6;
    } else {
      // Each earned star pops in after the one before.
      s->xScale = s->yScale = 0.01;
      TweenParams p;
      p.to["xScale"] = 1;
      p.to["yScale"] = 1;
      p.time = 350;
      // The pops start at 250, 550 and 850 ms and last 350 each, so a star begins 50 ms before the
      // one ahead of it has finished.
      p.delay = 250 + 300 * i;
      p.transition = easing::out_back;
      Sounds* sounds = &sounds_;
      p.onStart = [sounds] { sounds->kaching(); };
      engine_.tweens.to(s, p);
    }
    stars_.push_back(s);
  }
  // The score counts up from nothing.
  score_text_ = heading_text(st, group_, "Score 0", 480, 282, 34, {1, 1, 1, 1});
  // Negative scores show as 0, and fractions are dropped before the count begins.
  const double final_score = std::floor(std::max(0.0, r.score));
  // Shared because the callback needs a counter that lasts from one tick to the next.
  auto step = std::make_shared<int>(0);
  DisplayRef shown = score_text_, best;
  if (r.new_best) {
    best = heading_text(st, group_, "New best!", 690, 252, 30, {1, 0.45, 0.65, 1});
    best->rotation = -12;
    best->isVisible = false;
    new_best_ = best;
  }
  // Fires kCountSteps times. Halfway through, a final score of 1001 shows 500; the last step takes
  // the final score itself, so no rounding is left over, and only then reveals "New best!".
  count_timer_ = engine_.timers.after(kCountMs / kCountSteps, [shown, best, step, final_score] {
    ++*step;
    const double v = *step >= kCountSteps ? final_score : std::floor(final_score * *step / kCountSteps);
    shown->text = "Score " + number_comma_format(v);
    if (*step >= kCountSteps && best) best->isVisible = true;
  }, kCountSteps);
  // The full coin: frame 1 of the coin sheet.
  auto sheet = std::make_shared<ImageSheet>();
  sheet->file = st.images_dir.empty() ? "coin_sheet.png" : st.images_dir + "/coin_sheet.png";
  sheet->frames = {{94, 2, 40, 41}};
  sheet->sheetContentWidth = 144;
  sheet->sheetContentHeight = 47;
  auto coin = st.new_sheet_image(group_, sheet, 1, 34, 35);
  coin->x = 350, coin->y = 340;
  heading_text(st, group_, "+" + format_number(r.coins), 410, 342, 32, {1, 0.84, 0.27, 1});
  // The heroes freed from their cages on the way.
  heading_text(st, group_, std::to_string(r.followers) + (r.followers == 1 ? " friend" : " friends") + " rescued",
               600, 342, 30, {0.6, 1, 1, 1});

  buttons_.clear();
  // A tap before the panel has settled does nothing.
  if (level_) {
    for (const char* n : {"btn_home", "btn_level_select", "btn_retry"}) {
      auto o = level_->find_object(n);
      if (!o) continue;
      // The cast is unchecked, so these three layout objects must have a Button as their view.
      buttons_.emplace_back(n, std::static_pointer_cast<Button>(o->view));
      bind_release(o, [this, n] {
        if (settled()) act(n);
      });
    }
  }
  if (r.next_level) {
    // A green caption button in the row, after Retry.
    auto b = caption_button(st, group_, 728, 552, "Next Level");
    b->name = "btn_next";
    b->onRelease = [this](Event& e) {
      if (e.phase == "ended" && settled()) act("btn_next");
      return true;
    };
    // Added last on purpose: the settle callback finds Next Level as the back of the list.
    buttons_.emplace_back("btn_next", b);
  }
  // The group is a child of the layout's view and fades with it; without a layout it is faded
  // itself.
  fade_in(engine_, level_ ? level_->view : group_, kFadeMs);
  const bool has_next = r.next_level != 0;
  settle_.start(level_, [this, has_next] {
    std::vector<Focusable> f;
    for (auto& [n, b] : buttons_) f.emplace_back(DisplayRef(b));
    cursor_.add_objects(level_.get(), f);
    Focusable first = has_next ? Focusable(DisplayRef(buttons_.back().second))
                               : Focusable(level_->find_object("btn_level_select"));
    cursor_.set_target(level_.get(), first);
  });
}

void WinScreen::close() {
  settle_.stop();
  // The count-up holds references to its texts and would go on changing them after the screen has
  // closed.
  if (count_timer_) engine_.timers.cancel(count_timer_);
  count_timer_ = 0;
  score_text_ = new_best_ = nullptr;
  if (level_) {
    cursor_.pop_level(level_.get());
    level_->remove();
    level_.reset();
  }
  // Removed separately, as the group has no layout above it when loading failed.
  if (group_) group_->remove();
  if (shade_) shade_->remove();
  group_ = shade_ = nullptr;
  stars_.clear();
  buttons_.clear();
}

// Only names in buttons_ get through, so the final branch below can only mean "btn_retry".
bool WinScreen::act(const std::string& name) {
  const bool offered = std::any_of(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b.first == name; });
  if (!offered) return false;
  // A copy: each way on closes this screen.
  std::function<void()> fn = name == "btn_next"           ? hooks_.next
                             : name == "btn_home"         ? hooks_.main_menu
                             : name == "btn_level_select" ? hooks_.level_screen
                                                          : hooks_.retry;
  if (fn) fn();
  return true;
}

bool WinScreen::press(const std::string& name) { return act(name); }

}  // namespace wb
