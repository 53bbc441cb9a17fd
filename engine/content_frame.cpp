#include "engine/content_frame.h"

#include <SDL_image.h>

#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"

namespace wb {

ContentFrame::ContentFrame(const std::string& data_dir, std::function<void(const std::string&)> log) {
  // Nothing of SDL's video is needed; surfaces and the software renderer
  // work on their own.
  SDL_Init(0);
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  // Rows start on cache lines, so SDL's wide fills write whole lines
  // (unblended fills are cut to match: fill_unblended, draw_queue.cpp).
  pixels_ = std::make_unique<CacheLine[]>(static_cast<std::size_t>(kWidth) * kHeight / kLinePixels);
  surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.get(), kWidth, kHeight, 32, kWidth * 4,
                                                SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_ && log) log(std::string("off-screen renderer unavailable: ") + SDL_GetError());
  resources_ = std::make_unique<SdlResources>(renderer_, data_dir);
  resources_->log = std::move(log);
  if (renderer_) draw_ = std::make_unique<SdlRenderer>(renderer_, *resources_);
  if (draw_) draw_->set_surface(surface_);
}

ContentFrame::~ContentFrame() {
  draw_.reset();
  resources_.reset();  // textures go before their renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  pixels_.reset();
}

void ContentFrame::prepare(const Stage& stage, const std::vector<std::string>& also) {
  if (draw_) draw_->prepare(stage, also);
}

void ContentFrame::draw(const Stage& stage) {
  if (!draw_) return;
  draw_->draw(stage);
  SDL_RenderPresent(renderer_);
}

}  // namespace wb
