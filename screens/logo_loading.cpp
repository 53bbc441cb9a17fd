#include "screens/logo_loading.h"

#include "engine/engine.h"
#include "layout/layout_file.h"

namespace wb {

namespace {

// The loading screen's layout shows the maker's logo half as big again as
// the logo screen does and its line small in the system font in a corner, so
// the logo jumped in size between the two. It takes the logo screen's logo
// box and the place and display font of its "Presents" line instead.
void match_logo_screen(Engine& engine, Layout& loading, std::shared_ptr<const layout::LayoutFile> logo) {
  if (!logo) {
    auto path = engine.system.resource_path("levels", "Logo Screen.json");
    if (!path) return;
    logo = layout::read_layout_path(*path, "Logo Screen").file;
    if (!logo) return;
  }
  const layout::ObjectRecord *image = nullptr, *line = nullptr;
  for (const auto& layer : logo->layers)
    for (const auto& o : layer.objects) {
      if (o.objType == layout::ObjType::Image && !image) image = &o;
      if (o.objType == layout::ObjType::Text && o.textProps && !line) line = &o;
    }
  for (const auto& layer : loading.draw_order)
    for (const auto& obj : layer->objects) {
      DisplayObject& v = *obj->view;
      if (v.kind == Kind::Image && image) {
        v.x = image->x, v.y = image->y, v.width = image->width, v.height = image->height;
      } else if (v.kind == Kind::Text && line) {
        v.x = line->x, v.y = line->y;
        v.font = line->textProps->font;
        v.fontSize = line->textProps->size;
        v.anchorX = v.anchorY = 0.5;
        engine.stage.measure_text(v);
      }
    }
}

}  // namespace

LogoLoading::LogoLoading(Engine& engine) : engine_(engine) {}

LogoLoading::~LogoLoading() {
  clear();
  if (key_) engine_.runtime.remove(key_);
  if (touch_) engine_.stage.global_touch.remove(touch_);
}

std::shared_ptr<Layout> LogoLoading::load_screen(Engine& engine, const std::string& name,
                                                 std::shared_ptr<const layout::LayoutFile> logo) {
  LoadOptions o;
  o.apply_gravity = false;
  auto r = load_layout(engine, name, o);
  if (!r) {
    engine.system.log(LogArea::Flow, LogLevel::Warn, "start-up: " + r.error);
    return nullptr;
  }
  r.layout->init();
  // Their records hold black text, as every text record does; on black it
  // must be light to be read.
  for (const auto& layer : r.layout->draw_order)
    for (const auto& obj : layer->objects)
      if (obj->view->kind == Kind::Text) obj->view->fill.color = {0.93, 0.93, 0.93, 1};
  if (name == "Loading Screen") match_logo_screen(engine, *r.layout, std::move(logo));
  return r.layout;
}

void LogoLoading::start(std::function<void()> done, std::function<void()> load) {
  clear();
  done_ = std::move(done);
  load_ = std::move(load);
  if (!key_)
    key_ = engine_.runtime.add("key", [this](Event& e) {
      if (e.phase == "down" && showing_ == "logo") skip();
      return false;
    });
  if (!touch_)
    touch_ = engine_.stage.global_touch.add("touch", [this](Event& e) {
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
  level_ = load_screen(engine_, name, logo_file_);
  if (level_ && name == "Logo Screen") logo_file_ = level_->file;
  // The logo is the first thing the window shows: it stands there whole from
  // the first frame, as a fade from nothing would show the grey behind its
  // black. The loading screen fades in over black.
  if (level_ && name != "Logo Screen") {
    level_->view->alpha = 0;
    TweenParams p;
    p.to["alpha"] = 1;
    p.time = kFadeMs;
    engine_.tweens.to(level_->view, p);
  }
  timer_ = engine_.timers.after(ms, next);
  if (showing_ == "loading" && load_)
    load_timer_ = engine_.timers.after(kFadeMs, [this] {
      load_timer_ = 0;
      run_load();
    });
}

void LogoLoading::finish() {
  clear();
  showing_.clear();
  run_load();  // what comes next needs it
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done();
}

void LogoLoading::run_load() {
  auto load = std::move(load_);
  load_ = nullptr;
  if (load) load();
}

void LogoLoading::clear() {
  if (timer_) engine_.timers.cancel(timer_);
  timer_ = 0;
  if (load_timer_) engine_.timers.cancel(load_timer_);
  load_timer_ = 0;
  if (level_) level_->remove();
  level_.reset();
}

}  // namespace wb
