// The application configuration: content area, scale mode and frame rate for
// the platform, and the folders the level-editor runtime reads layouts from.
// Header-only so the layout runtime can read it without linking services.
#pragma once

#include <memory>
#include <string>

namespace wb {

class DisplayObject;

struct ContentConfig {
  // Given in portrait terms; the game runs in landscape (see AppConfig).
  int width = 640;
  int height = 960;
  // The content area is scaled to fill the screen, stretched where the
  // screen's proportions differ.
  std::string scale = "zoomStretch";
  int fps = 30;
};

struct LayoutSettings {
  std::string imagesSubFolder = "images";
  std::string levelsSubFolder = "levels";
  // Unset: every layout builds its own display group.
  std::shared_ptr<DisplayObject> viewGroup;
};

struct AppConfig {
  ContentConfig content;
  LayoutSettings layout_settings;

  // The landscape area all code and layouts place things in: 960 by 640.
  int content_width() const { return content.width > content.height ? content.width : content.height; }
  int content_height() const { return content.width > content.height ? content.height : content.width; }
};

inline AppConfig app_config() { return AppConfig{}; }

}  // namespace wb
