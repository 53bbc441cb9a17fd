/*
 * Counts game events down in the save's JSON and asks for a full-screen ad once the count is zero
 * or below. The listener puts the count back when an ad event comes without error, so after a
 * failed ad the count stays low and the next counted event asks again.
 */
#include "services/interstatal_ads.h"
#include "engine/checked_int.h"

namespace wb {

InterstatalAds::InterstatalAds(nlohmann::json& savedata, DeviceFlags device, std::string ad_unit_id,
                               int events_between)
    : savedata_(savedata), device_(device), unit_id_(std::move(ad_unit_id)), events_between_(events_between) {}

void InterstatalAds::init() {
  ads_.init("admob", unit_id_, [this](const AdEvent& e) { listener(e); });
}

void InterstatalAds::listener(const AdEvent& event) {
  if (!event.isError) savedata_["next_interstatal_ad_counter"] = events_between_;
}

int InterstatalAds::counter() const {
  auto it = savedata_.find("next_interstatal_ad_counter");
  return it != savedata_.end() && it->is_number() ? checked_int(it->get<double>(), -(1 << 30), 1 << 30, 0) : 0;
}

void InterstatalAds::maybe_play_ad(const std::function<void()>& complete_cb) {
  auto done = [&] {
    if (complete_cb) complete_cb();
  };
  const bool disabled = savedata_.value("ads_disabled", false);
  if (disabled || device_.isOuya) {
    done();
    return;
  }
  // With 3 stored, the third call leaves 0 and asks; a missing counter reads as 0, so the first
  // call asks.
  const int left = counter() - 1;
  savedata_["next_interstatal_ad_counter"] = left;
  if (!device_.isSimulator && left <= 0) {
    ads_.set_provider("admob");
    ads_.show("interstitial", kTimeoutSeconds);
  }
  done();
}

}  // namespace wb
