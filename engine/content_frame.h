// The content area's frame, 960 by 640, drawn by SDL's software renderer
// into pixels of our own: the headless picture, and the window's wherever
// the window draws in software (window_picture.h then shows it scaled once).
// Drawn one to one into a surface we can write, every picture, fill and
// turned copy takes the same exact path in both.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"

namespace wb {

class SdlRenderer;
class SdlResources;

class ContentFrame {
 public:
  static constexpr int kWidth = 960, kHeight = 640;

  // `log` hears what cannot be drawn (an unreadable picture, no renderer).
  ContentFrame(const std::string& data_dir, std::function<void(const std::string&)> log);
  ~ContentFrame();
  ContentFrame(const ContentFrame&) = delete;
  ContentFrame& operator=(const ContentFrame&) = delete;

  // Whether anything can draw; the resources answer size questions all the same.
  bool ok() const { return draw_ != nullptr; }
  SdlResources& resources() { return *resources_; }
  SdlRenderer* renderer() { return draw_.get(); }
  // The frame's pixels, ARGB8888, rows on cache lines.
  SDL_Surface* surface() const { return surface_; }

  // Draws the stage into the frame.
  void draw(const Stage& stage);
  // Reads what drawing it will need (SdlRenderer::prepare).
  void prepare(const Stage& stage, const std::vector<std::string>& also);

 private:
  static constexpr int kLinePixels = 16;
  struct alignas(64) CacheLine {
    std::uint32_t px[kLinePixels];
  };
  static_assert(kWidth % kLinePixels == 0, "rows are whole cache lines");
  std::unique_ptr<CacheLine[]> pixels_;  // the surface's pixels; it does not own them
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlResources> resources_;
  std::unique_ptr<SdlRenderer> draw_;
};

}  // namespace wb
