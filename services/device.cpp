/*
 * Sorts a model name into device flags by prefix or exact match. Names starting with "iP" are
 * Apple and return early; all others count as Android, and isGoogle is withdrawn for the Kindle
 * Fire and Nook names.
 */
#include "services/device.h"

namespace wb {

static bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

DeviceFlags detect_device(const std::string& model, const std::string& environment,
                          int pixel_width, int pixel_height, System* log) {
  DeviceFlags d;
  d.isSimulator = environment == "simulator";
  // The width test avoids dividing by zero, and the casts keep the fraction: 1920 / 1080 is 1.78,
  // tall, while 1024 / 768 is 1.33, not tall.
  d.isTall = pixel_width > 0 &&
             static_cast<double>(pixel_height) / static_cast<double>(pixel_width) > 1.5;
  if (starts_with(model, "iP")) {
    d.isApple = true;
    d.is_iPad = starts_with(model, "iPad");
    return d;
  }
  d.isAndroid = true;
  d.isGoogle = true;
  if (log) log->log(LogArea::General, LogLevel::Debug, "model = " + model);
  d.isOuya = model == "OUYA Console";
  if (model == "Kindle Fire" || model == "WFJWI" || starts_with(model, "KF")) {
    d.isKindleFire = true;
    d.isGoogle = false;
  }
  if (starts_with(model, "Nook") || starts_with(model, "BNRV")) {
    d.isNook = true;
    d.isGoogle = false;
  }
  return d;
}

DeviceFlags detect_device(System& system) {
  return detect_device(system.model, system.environment, system.pixel_width,
                       system.pixel_height, &system);
}

}  // namespace wb
