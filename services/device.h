// What kind of device the game runs on, worked out once from the platform's
// model name, environment name and screen size.
#pragma once

#include <string>

#include "engine/system.h"

namespace wb {

struct DeviceFlags {
  bool isSimulator = false;
  bool isTall = false;  // pixel height / width above 1.5
  bool isApple = false;
  bool is_iPad = false;
  bool isAndroid = false;
  bool isGoogle = false;  // Android but neither Kindle Fire nor Nook
  bool isOuya = false;
  bool isKindleFire = false;
  bool isNook = false;
  bool operator==(const DeviceFlags&) const = default;
};

// The detection itself. `log`, when given, receives the "model = ..." line
// written for every non-Apple device.
DeviceFlags detect_device(const std::string& model, const std::string& environment,
                          int pixel_width, int pixel_height, System* log = nullptr);
// From the engine's System facts; the desktop and headless runs report the
// simulator environment.
DeviceFlags detect_device(System& system);

}  // namespace wb
