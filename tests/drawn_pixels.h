// The pixels a headless engine drew last, for tests that compare two ways
// of drawing one frame.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine.h"

namespace wb {

// The stage drawn now, as RGBA bytes read back from a screenshot (empty
// when it could not be written or read).
inline std::vector<Uint8> frame_pixels(Engine& e, const std::filesystem::path& png) {
  std::vector<Uint8> px;
  if (!e.screenshot(png.string())) return px;
  SDL_Surface* s = IMG_Load(png.string().c_str());
  if (!s) return px;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return px;
  for (int y = 0; y < c->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
    px.insert(px.end(), row, row + 4 * c->w);
  }
  SDL_FreeSurface(c);
  return px;
}

struct PixelDiff {
  std::size_t differ = 0;  // pixels whose colour differs
  std::size_t first = 0;   // the first of them (index into the pixels), or the count when none
};

inline PixelDiff compare_pixels(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
  PixelDiff d;
  d.first = a.size() / 4;
  for (std::size_t k = 0; k + 3 < a.size() && k + 3 < b.size(); k += 4)
    if (a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2]) {
      if (d.differ++ == 0) d.first = k / 4;
    }
  return d;
}

// A test with a scratch folder of its own for the screenshots it compares
// (and any pictures it draws), removed after it.
class DrawnFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("wb_" + std::string(info->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

}  // namespace wb
