// The start-up screens: the maker's logo with "Presents" under it, then the
// loading screen, then whatever comes next. A touch or a key cuts the logo
// short. The lines on black are drawn light so they can be read.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/tween.h"
#include "layout/runtime.h"

namespace wb {

class Engine;

class LogoLoading {
 public:
  static constexpr double kLogoMs = 1800;
  static constexpr double kLoadingMs = 900;
  static constexpr double kFadeMs = 250;

  explicit LogoLoading(Engine& engine);
  ~LogoLoading();
  LogoLoading(const LogoLoading&) = delete;
  LogoLoading& operator=(const LogoLoading&) = delete;

  // Shows the logo, then the loading screen, then calls `done` (once).
  // `load` runs once the loading screen stands faded in, where the time it
  // takes goes unseen.
  void start(std::function<void()> done, std::function<void()> load = nullptr);
  // Goes on from the logo to the loading screen at once.
  void skip();
  // "logo", "loading" or "" once done.
  const std::string& showing() const { return showing_; }
  const std::shared_ptr<Layout>& level() const { return level_; }

  // Loads one of the two screens as it shows at start-up (its texts light).
  // The loading screen takes its logo's place from the logo screen's file:
  // `logo` when it was read already, else read from disk.
  // A layout that cannot be loaded is logged and gives null.
  static std::shared_ptr<Layout> load_screen(Engine& engine, const std::string& name,
                                             std::shared_ptr<const layout::LayoutFile> logo = nullptr);

 private:
  Engine& engine_;
  std::function<void()> done_, load_;
  std::shared_ptr<Layout> level_;
  std::shared_ptr<const layout::LayoutFile> logo_file_;  // as the logo screen was built
  std::string showing_;
  TimerId timer_ = 0, load_timer_ = 0;
  ListenerId key_ = 0, touch_ = 0;

  void show(const std::string& name, double ms, std::function<void()> next);
  void finish();
  void run_load();  // once
  void clear();
};

}  // namespace wb
