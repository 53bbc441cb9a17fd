/*
 * Runs one showing of the daily gift from opening to teardown. show loads the layout, lets the
 * daily_gift rules update the streak in the save record and sets out the five presents; collect
 * draws and grants today's gift, saves, and starts the timer that leads to reveal_complete_button.
 * close_dialog fades the screen out, and forget removes it when the fade ends. level_ stays set
 * through that fade, so show opens no second screen meanwhile, while closing_ and collect_started_
 * make repeated presses do nothing.
 */
#include "screens/daily_gift_screen.h"

#include "engine/engine.h"
#include "flow/globals.h"
#include "flow/save.h"
#include "gameplay/effects.h"
#include "screens/modal.h"
#include "services/cursor.h"

namespace wb {

namespace {

// The reward picture and count of `kind` on `day` are named img_ and text_
// with this: "d3_magnet". Appended piece by piece, as gcc 12 warns falsely
// (-Wrestrict) on the chain of + it inlines.
std::string reward_suffix(int day, const std::string& kind) {
  std::string s = "d";
  s += std::to_string(day);
  s += '_';
  s += kind;
  return s;
}

}  // namespace

// menu_level_ refers to the caller's pointer rather than copying it, so collect sees whichever
// menu layout is up at that moment. The pointer must outlive this screen.
DailyGiftScreen::DailyGiftScreen(Engine& engine, Cursor& cursor, Ctrans& ctrans, Save& save, GameArt& art,
                                 const FlowGlobals& globals, const std::shared_ptr<Layout>& menu_level)
    : engine_(engine),
      cursor_(cursor),
      ctrans_(ctrans),
      save_(save),
      art_(art),
      globals_(globals),
      menu_level_(menu_level) {}

DailyGiftScreen::~DailyGiftScreen() { drop_modal_now(engine_, level_, shade_); }

long DailyGiftScreen::today() const { return today_override ? *today_override : engine_.system.today(); }

bool DailyGiftScreen::due() const { return daily_gift::due(save_.record(), today()); }

int DailyGiftScreen::weekday_of(long day) { return daily_gift::weekday_of(day); }

const std::vector<std::string>& DailyGiftScreen::cheers() {
  static const std::vector<std::string> c{"Awesome!", "I'm Rich!",    "I love free stuff!", "Hazzah!",
                                          "Sweet!",   "Got it!",      "Gimme Gimme!",       "Time to Play!"};
  return c;
}

// collect draws one entry and gift_amount sets its size: day 3 gives 300 coins or 3 of one
// power-up, day 5 gives 1400 coins or 2 of each kind in the bundle.
std::vector<std::string> DailyGiftScreen::kinds_of_day(int day) {
  if (day >= 5) return {"coin", "bundle"};
  return {"coin", "size", "shield", "magnet", "control"};
}

void DailyGiftScreen::show() {
  if (level_) return;  // one screen at a time
  Engine& e = engine_;

  // Load first: a missing layout leaves nothing behind that swallows touches.
  LoadResult r = load_layout(e, "Daily Gift Screen");
  // Leaving before the visit also keeps the stored streak and the mark for today as they were, so
  // due can still hold.
  if (!r) return;

  // The streak, by weekday.
  const daily_gift::Visit visit = daily_gift::visit(save_.record(), today());
  const std::vector<std::string>& gifts = visit.gifts;

  level_ = r.layout;
  closing_ = false;
  collect_started_ = false;
  init_layout(*level_);
  level_->view->alpha = 0;
  TweenParams in;
  in.to = {{"alpha", 1}};
  in.time = kFadeInMs;
  e.tweens.to(level_->view, in);
  std::weak_ptr<Layout> weak = level_;
  // Held weakly, as the layout's own close action must not keep the layout alive. The comparison
  // makes a stale action from an earlier layout do nothing to the one now open.
  set_close_dialog(*level_, [this, weak] {
    if (weak.lock() == level_) close_dialog();
  });

  shade_ = dim_behind(e, *level_, kShadeAlpha, kShadeMs);

  auto dismiss = level_->find_object("btn_dismiss");
  auto collect_btn = level_->find_object("btn_collect");
  focus_modal(cursor_, level_, dismiss);

  auto on_ended = [](std::function<void()> fn) {
    return [fn = std::move(fn)](Event& ev) {
      if (ev.phase != "ended") return false;
      fn();
      return true;
    };
  };
  if (collect_btn) collect_btn->on_button_event = on_ended([this] { collect(); });
  if (dismiss) dismiss->on_button_event = on_ended([this] { close_dialog(); });

  const int c = int(gifts.size());
  // With two gifts kept, c is 2 and offered_ is 3: the rewards of days 1 and 2 are shown, present
  // 3 pulses, and presents 4 and 5 become small black shapes.
  offered_ = c + 1;  // the visit leaves at most four
  for (int n = 1; n <= kDays; ++n) {
    auto present = level_->find_object("img_gift" + std::to_string(n));
    if (n > c) {
      if (!present) continue;
      DisplayRef v = present->view;
      v->isVisible = true;
      if (n == offered_) {
        CtransParams p;
        p.to = {{"xScale", kPulseScale}, {"yScale", kPulseScale}};
        p.time = kPulseMs;
        p.transition = ctrans_easing::backnforth_sin;
        p.loops = 0;
        // The handle is kept so that collect and close_dialog can stop the pulse.
        pulse_ = ctrans_.to(v, p);
        v->listeners.add("touch", [this](Event& ev) {
          if (ev.phase == "ended") collect();
          return true;
        });
      } else {
        v->tint = {0, 0, 0, 1};
        v->xScale = v->yScale = 0.7;
      }
    } else {
      const std::string& kind = gifts[n - 1];
      const std::string suffix = reward_suffix(n, kind);
      for (const std::string& name : {"img_" + suffix, "text_" + suffix})
        if (auto o = level_->find_object(name)) o->view->isVisible = true;
    }
  }
}

void DailyGiftScreen::collect() {
  // The Collect button and a touch on the present both lead here, so the flag lets only the first
  // of them grant a gift. It stays set until the screen is gone.
  if (!level_ || closing_ || collect_started_ || offered_ == 0) return;
  collect_started_ = true;
  Engine& e = engine_;

  if (auto btn = level_->find_object("btn_collect")) {
    TweenParams fade;
    fade.to = {{"alpha", 0}};
    fade.time = 200;
    e.tweens.to(btn->view, fade);
  }
  const int day = offered_;
  const auto kinds = kinds_of_day(day);
  // On day 2 the list has five kinds, so the index runs from 0 to 4: index 0 gives 200 coins,
  // index 3 gives 2 magnets.
  const std::string kind = kinds[std::size_t(e.random.range(0, int(kinds.size()) - 1))];

  if (auto present = level_->find_object("img_gift" + std::to_string(day))) {
    DisplayRef v = present->view;
    // The pulse would otherwise go on scaling the present while it fades.
    if (pulse_) ctrans_.cancel(pulse_);
    pulse_.reset();
    TweenParams fade;
    fade.to = {{"alpha", 0}};
    fade.time = 400;
    e.tweens.to(v, fade);
    // The stars go into the present's own parent, where its x and y are valid as they stand.
    if (auto parent = v->parent()) spawn_emitter(engine_, art_, "level_star", parent, v->x, v->y);
  }
  const std::string suffix = reward_suffix(day, kind);
  for (const std::string& name : {"img_" + suffix, "text_" + suffix}) {
    auto o = level_->find_object(name);
    if (!o) continue;
    // Made transparent before it becomes visible, or the reward would show at full strength during
    // the 200 ms delay.
    o->view->alpha = 0;
    o->view->isVisible = true;
    TweenParams show;
    show.to = {{"alpha", 1}};
    show.time = 400;
    show.delay = 200;
    e.tweens.to(o->view, show);
    TweenParams grow;
    grow.to = {{"xScale", 1.4}, {"yScale", 1.4}};
    // The delay of 200 ms and the 800 ms of growth end at 1000 ms, just when kRevealMs brings in
    // the closing button.
    grow.time = 800;
    grow.delay = 200;
    e.tweens.to(o->view, grow);
  }

  // The gift itself, and the streak: the gift joins the days collected, and today is marked.
  daily_gift::collect(save_.record(), kind, day, today(), globals_.powerup_types);
  if (kind == "coin") {
    if (menu_level_)
      if (auto t = menu_level_->find_object("text_coins")) {
        // Read after the grant above, so the counter already includes the new coins.
        t->view->text = format_number(save_.get_coins());
        e.stage.measure_text(*t->view);
      }
  }

  reveal_ = ctrans_.timer(kRevealMs, [this] { reveal_complete_button(); });

  // Saved in the same call as the grant, without waiting for the reveal: closing the screen early
  // does not lose the gift.
  save_.save();
}

void DailyGiftScreen::reveal_complete_button() {
  // The timer has fired, so close_dialog must find no handle left to cancel.
  reveal_.reset();
  if (!level_ || closing_) return;
  auto btn = level_->find_object("btn_complete");
  if (!btn) return;
  Engine& e = engine_;
  btn->view->isVisible = true;
  btn->view->alpha = 0;
  TweenParams in;
  in.to = {{"alpha", 1}};
  in.time = 200;
  e.tweens.to(btn->view, in);
  btn->on_button_release = [this](Event&) {
    close_dialog();
    return true;
  };
  // A key that collected left the focus on the faded Collect, where Enter
  // does nothing more: it goes to the button shown in its place.
  if (auto collect_btn = level_->find_object("btn_collect");
      collect_btn && cursor_.get_target(level_.get()) == Focusable(collect_btn))
    cursor_.set_target(level_.get(), btn);
  if (btn->button_label) {
    const auto& c = cheers();
    btn->button_label->text = c[std::size_t(e.random.range(0, int(c.size()) - 1))];
    e.stage.measure_text(*btn->button_label);
  }
}

void DailyGiftScreen::close_dialog() {
  if (!level_ || closing_) return;
  closing_ = true;
  Engine& e = engine_;
  // The shade goes at once, while the screen itself takes kFadeOutMs to disappear.
  if (shade_) shade_->remove();
  shade_.reset();
  // Nothing pending may act on the screen once it goes.
  if (pulse_) ctrans_.cancel(pulse_);
  if (reveal_) ctrans_.cancel(reveal_);
  pulse_.reset();
  reveal_.reset();
  auto level = level_;
  // A close within the first 400 ms meets the fade-in still running, and the two would fight over
  // alpha. This has to come before the fade-out is started, or it would cancel that as well.
  e.tweens.cancel_target(level->view.get());
  TweenParams out;
  out.to = {{"alpha", 0}};
  out.time = kFadeOutMs;
  out.onComplete = [this, weak = std::weak_ptr<Layout>(level)] {
    if (auto l = weak.lock(); l && l == level_) forget();
  };
  e.tweens.to(level->view, out);
  // The focus leaves at once rather than after the fade, so the keys go back to what lies below.
  cursor_.pop_level(level.get());
}

// Runs when the fade-out completes. Clearing level_ lets show open the screen again, and offered_
// at 0 marks it as closed.
void DailyGiftScreen::forget() {
  if (level_) remove_layout(*level_);
  level_.reset();
  closing_ = false;
  collect_started_ = false;
  offered_ = 0;
}

}  // namespace wb
