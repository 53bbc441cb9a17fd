// Paces full-screen interstitial ads: every counted event of the game flow
// brings the next ad one step closer, and an ad is asked for when the count
// in the save record runs out. Ads switched off in the save record, and the
// television console, never get one; the simulator never asks.
#pragma once

#include <functional>
#include <string>

#include "engine/ads.h"
#include "services/device.h"
#include "services/save_record.h"

namespace wb {

class InterstitialAds {
 public:
  static constexpr double kTimeoutSeconds = 10;

  // `events_between` is what the counter goes back to after a shown ad.
  InterstitialAds(SaveRecord record, DeviceFlags device, std::string ad_unit_id, int events_between);

  void init();
  // The ad service's event handler: only an event without error resets the count.
  void listener(const AdEvent& event);
  // Counts one event; calls `complete_cb` exactly once before returning, in every case.
  void maybe_play_ad(const std::function<void()>& complete_cb);

  int counter() const;
  Ads& service() { return ads_; }

 private:
  SaveRecord record_;
  DeviceFlags device_;
  std::string unit_id_;
  int events_between_;
  Ads ads_;
};

}  // namespace wb
