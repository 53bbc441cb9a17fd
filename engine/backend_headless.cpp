#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include "engine/log.h"
#include <string>

#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/png_file.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"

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

constexpr int kContentW = 960, kContentH = 640;

// Draws into a 960x640 surface with SDL's software renderer: no window, no
// display server, the same pixels on every machine.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(const std::string& data_dir) {
    // Nothing of SDL's video or audio is needed; surfaces and the software
    // renderer work on their own.
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Rows start on cache lines, so SDL's wide fills write whole lines
    // (unblended fills are cut to match: fill_unblended, draw_queue.cpp).
    pixels_ = std::make_unique<CacheLine[]>(static_cast<std::size_t>(kContentW) * kContentH / kLinePixels);
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.get(), kContentW, kContentH, 32, kContentW * 4,
                                                  SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) report(std::string("off-screen renderer unavailable: ") + SDL_GetError());
    resources_ = std::make_unique<SdlResources>(renderer_, data_dir);
    resources_->log = [this](const std::string& l) { report(l); };
    if (renderer_) draw_ = std::make_unique<SdlRenderer>(renderer_, *resources_);
    if (draw_) draw_->set_surface(surface_);
    audio_ = make_null_audio();
  }
  ~HeadlessBackend() override {
    draw_.reset();
    resources_.reset();  // textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    pixels_.reset();
  }

  bool headless() const override { return true; }
  ResourceProvider& resources() override { return *resources_; }
  Audio& audio() override { return *audio_; }
  bool pump(Engine& engine) override {
    deliver_injected(engine);
    return true;
  }
  // Typed text arrives only by injection; the engine drops it while text input is off.
  void set_text_input(bool) override {}
  void render(const Stage& stage) override {
    if (!draw_) return;
    draw_->draw(stage);
    SDL_RenderPresent(renderer_);
  }
  bool save_png(const std::string& path) override {
    std::string why;
    if (!write_png(surface_, path, why)) {
      report("cannot write " + path + ": " + why);
      return false;
    }
    return true;
  }
  void wait_next_frame(double) override {}
  SdlRenderer* renderer() override { return draw_.get(); }

 private:
  static constexpr int kLinePixels = 16;
  struct alignas(64) CacheLine {
    std::uint32_t px[kLinePixels];
  };
  static_assert(kContentW % kLinePixels == 0, "rows are whole cache lines");
  std::unique_ptr<CacheLine[]> pixels_;  // the surface's pixels; it does not own them
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlResources> resources_;
  std::unique_ptr<SdlRenderer> draw_;
  std::unique_ptr<Audio> audio_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const std::string& data_dir) {
  return std::make_unique<HeadlessBackend>(data_dir);
}

}  // namespace wb
