// The achievements kept on this device (services/achievements.h) in the
// game's achievements slot, so that what play unlocks, a count's threshold
// among it, goes into the save beside the count. The game's front end lends
// its own; a level played without the front end (the headless runner's) owns
// one, so its stats never pass a threshold without the key.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "flow/systems.h"
#include "services/achievements.h"

namespace wb {

class LocalAchievements final : public AchievementsSystem {
 public:
  // `a` outlives this.
  explicit LocalAchievements(Achievements& a) : a_(a) {}
  explicit LocalAchievements(std::unique_ptr<Achievements> own) : own_(std::move(own)), a_(*own_) {}
  void init() override { a_.init(); }
  void unlock(const std::string& key) override { a_.unlock(key); }

 private:
  std::unique_ptr<Achievements> own_;
  Achievements& a_;
};

}  // namespace wb
