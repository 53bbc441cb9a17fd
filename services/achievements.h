// Achievements: sign-in to the platform's game service, its achievements
// view, and unlocking by key. The gameplay names achievements by key; this
// module turns a key into the identifier the device's service expects and
// skips keys the save record already lists as completed. In the simulator
// (desktop and headless builds) no service is used: a short notice shows
// the key instead.
//
// The identifiers belong to the game's service accounts, so they are
// settings read at start-up (see load_service_settings), never built in and
// never written to the log.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.h"
#include "engine/game_service.h"
#include "services/device.h"
#include "services/save_record.h"

namespace wb {

class Engine;
class System;

// The 63 achievement keys, in a fixed order.
const std::vector<std::string>& achievement_keys();

// The keys the save lists as completed, each once, in the order of
// achievement_keys(). A key this build does not know is left out: it has no
// place in that order, and it stays in the save untouched.
std::vector<std::string> completed_keys(SaveView record);

// The service accounts' settings.
struct ServiceSettings {
  std::map<std::string, std::string> achievement_ids;  // key -> Android service identifier
  std::string ad_unit_id;                              // the interstitial ad unit
};

// Reads the settings file named by the environment variable
// WINGBEAT_SERVICES_FILE, else <data dir>/services.json: a JSON object
// {"achievement_ids": {key: id, ...}, "ad_unit_id": "..."}. WINGBEAT_AD_UNIT_ID,
// when set, gives the ad unit instead. A missing file gives empty settings,
// and so does one that cannot be used (not JSON, not a regular file, over
// kMaxServicesFileBytes, unreadable): `problem` then receives why (never its
// values).
inline constexpr std::size_t kMaxServicesFileBytes = 1024 * 1024;
ServiceSettings load_service_settings(const System& system, std::string* problem = nullptr);

class Achievements {
 public:
  static constexpr double kNoticeFadeMs = 300;
  static constexpr double kNoticeHoldMs = 3000;

  // The save record's achievements.completed lists the keys that count as
  // unlocked. Both the record and the engine outlive this object.
  Achievements(Engine& engine, SaveRecord record, DeviceFlags device, ServiceSettings settings);
  ~Achievements();
  Achievements(const Achievements&) = delete;
  Achievements& operator=(const Achievements&) = delete;

  void init();
  // The view lists what the save holds as completed, so it shows this
  // device's unlocks from earlier runs and a notice's key at once.
  void show();
  void unlock(const std::string& key);

  // The identifier sent for a key on this device; "" in the simulator or
  // when the settings lack it.
  std::string identifier_for(const std::string& key) const;

  GameService& service() { return service_; }
  // The simulator notices currently on screen (their groups).
  std::vector<DisplayRef> notices() const;

 private:
  Engine& engine_;
  SaveRecord record_;
  DeviceFlags device_;
  ServiceSettings settings_;
  GameService service_;
  std::vector<std::weak_ptr<DisplayObject>> notices_;
  void show_notice(const std::string& key);
};

}  // namespace wb
