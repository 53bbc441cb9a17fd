#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/content_frame.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/png_file.h"
#include "engine/resources_sdl.h"
#include "engine/shown_text.h"

namespace wb {

void Backend::report(const std::string& line) const {
  if (log)
    log(line);
  else
    emit_log(LogArea::Render, LogLevel::Warn, line);
}

void Backend::deliver_injected(Engine& engine) {
  // Taken first: what the input sets off may inject more, for the next pump.
  auto events = std::move(injected_);
  injected_.clear();
  for (const auto& e : events) {
    if (e.kind == InputEvent::Kind::Text)
      engine.text(e.name);
    else
      engine.keyboard_key(e.name, e.down);
  }
}

namespace {

// Draws into a 960x640 surface with SDL's software renderer: no window, no
// display server, the same pixels on every machine.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(const std::string& data_dir)
      : frame_(data_dir, [this](const std::string& l) { report(l); }) {
    audio_ = make_null_audio();
  }

  bool headless() const override { return true; }
  ResourceProvider& resources() override { return frame_.resources(); }
  Audio& audio() override { return *audio_; }
  bool pump(Engine& engine) override {
    deliver_injected(engine);
    return true;
  }
  // Typed text arrives only by injection; the engine drops it while text input is off.
  void set_text_input(bool) override {}
  void render(const Stage& stage) override { frame_.draw(stage); }
  void prepare(const Stage& stage, const std::vector<std::string>& also) override { frame_.prepare(stage, also); }
  bool save_png(const std::string& path) override {
    std::string why;
    if (!write_png(frame_.surface(), path, why)) {
      report("cannot write " + shown_text(path, kPathCut) + ": " + why);
      return false;
    }
    return true;
  }
  void wait_next_frame(double) override {}
  SdlRenderer* renderer() override { return frame_.renderer(); }

 private:
  ContentFrame frame_;
  std::unique_ptr<Audio> audio_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const std::string& data_dir) {
  return std::make_unique<HeadlessBackend>(data_dir);
}

}  // namespace wb
