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
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"

namespace wb {

void Backend::report(const std::string& line) const {
  if (log)
    log(line);
  else
    emit_log(LogArea::Render, LogLevel::Warn, line);
}

namespace {

// An SDL stream that writes into a string (and may seek back within it).
struct MemoryStream {
  std::string* out;
  Sint64 pos = 0;
};

SDL_RWops* memory_writer(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->hidden.unknown.data1 = new MemoryStream{&out};
  rw->size = [](SDL_RWops* r) -> Sint64 { return Sint64(static_cast<MemoryStream*>(r->hidden.unknown.data1)->out->size()); };
  rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
    auto& m = *static_cast<MemoryStream*>(r->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? m.pos : Sint64(m.out->size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    return m.pos = base + offset;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* r, const void* data, size_t size, size_t num) -> size_t {
    auto& m = *static_cast<MemoryStream*>(r->hidden.unknown.data1);
    const size_t n = size * num, at = size_t(m.pos);
    if (m.out->size() < at + n) m.out->resize(at + n);
    m.out->replace(at, n, static_cast<const char*>(data), n);
    m.pos += Sint64(n);
    return num;
  };
  rw->close = [](SDL_RWops* r) -> int {
    delete static_cast<MemoryStream*>(r->hidden.unknown.data1);
    SDL_FreeRW(r);
    return 0;
  };
  return rw;
}

// Writes all of `bytes` or reports why not; a partial file is removed.
bool write_whole_file(const std::string& path, const std::string& bytes, std::string& why) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  if (!ok) why = std::strerror(errno);
  if (std::fclose(f) != 0 && ok) {
    why = std::strerror(errno);
    ok = false;
  }
  std::error_code ec;
  if (!ok && std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return ok;
}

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
  bool pump(Engine&) override { return true; }
  void render(const Stage& stage) override {
    if (!draw_) return;
    draw_->draw(stage);
    SDL_RenderPresent(renderer_);
  }
  bool save_png(const std::string& path) override {
    if (!surface_) return false;
    // Encoded in memory first and written with every error checked: SDL's file
    // writer does not report a failed flush, which left empty pictures behind
    // on a full disk while the shot counted as taken.
    std::string bytes;
    SDL_RWops* rw = memory_writer(bytes);
    if (!rw || IMG_SavePNG_RW(surface_, rw, 1) != 0) {
      report("cannot write " + path + ": " + IMG_GetError());
      return false;
    }
    std::string why;
    if (!write_whole_file(path, bytes, why)) {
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
