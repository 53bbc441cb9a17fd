#include "screens/logo_loading.h"

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

LogoLoading::LogoLoading(Game& game) : game_(game) {}

LogoLoading::~LogoLoading() {
  clear();
  if (key_) game_.engine.runtime.remove(key_);
  if (touch_) game_.engine.stage.global_touch.remove(touch_);
}

std::shared_ptr<Layout> LogoLoading::load_screen(Game& game, const std::string& name) {
  LoadOptions o;
  o.apply_gravity = false;
  auto r = load_layout(game.engine, name, o);
  if (!r) {
    game.log("start-up: " + r.error);
    return nullptr;
  }
  r.layout->init();
  // Their records hold black text, as every text record does; on black it
  // must be light to be read.
  for (const auto& layer : r.layout->draw_order)
    for (const auto& obj : layer->objects)
      if (obj->view->kind == Kind::Text) obj->view->fill.color = {0.93, 0.93, 0.93, 1};
  return r.layout;
}

void LogoLoading::start(std::function<void()> done) {
  clear();
  done_ = std::move(done);
  if (!key_)
    key_ = game_.engine.runtime.add("key", [this](Event& e) {
      if (e.phase == "down" && showing_ == "logo") skip();
      return false;
    });
  if (!touch_)
    touch_ = game_.engine.stage.global_touch.add("touch", [this](Event& e) {
      if (e.phase == "ended" && showing_ == "logo") skip();
      return false;
    });
  show("Logo Screen", kLogoMs, [this] { show("Loading Screen", kLoadingMs, [this] { finish(); }); });
}

void LogoLoading::skip() {
  if (showing_ != "logo") return;
  show("Loading Screen", kLoadingMs, [this] { finish(); });
}

void LogoLoading::show(const std::string& name, double ms, std::function<void()> next) {
  clear();
  showing_ = name == "Logo Screen" ? "logo" : "loading";
  level_ = load_screen(game_, name);
  if (level_) {
    level_->view->alpha = 0;
    TweenParams p;
    p.to["alpha"] = 1;
    p.time = kFadeMs;
    game_.engine.tweens.to(level_->view, p);
  }
  timer_ = game_.engine.timers.after(ms, next);
}

void LogoLoading::finish() {
  clear();
  showing_.clear();
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done();
}

void LogoLoading::clear() {
  if (timer_) game_.engine.timers.cancel(timer_);
  timer_ = 0;
  if (level_) level_->remove();
  level_.reset();
}

}  // namespace wb
