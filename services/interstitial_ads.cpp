/*
 * Keeps the ad countdown in a schema-checked save record: maybe_play_ad lowers it, and the
 * listener restores it on an event without error.
 */
#include "services/interstitial_ads.h"
#include "engine/checked_int.h"

namespace wb {

InterstitialAds::InterstitialAds(SaveRecord record, DeviceFlags device, std::string ad_unit_id, int events_between)
    : record_(record), device_(device), unit_id_(std::move(ad_unit_id)), events_between_(events_between) {}

void InterstitialAds::init() {
  ads_.init("admob", unit_id_, [this](const AdEvent& e) { listener(e); });
}

void InterstitialAds::listener(const AdEvent& event) {
  if (!event.isError) record_.set_number({"next_interstatal_ad_counter"}, events_between_);
}

int InterstitialAds::counter() const {
  return checked_int(record_.number({"next_interstatal_ad_counter"}).value_or(0), -(1 << 30), 1 << 30, 0);
}

void InterstitialAds::maybe_play_ad(const std::function<void()>& complete_cb) {
  auto done = [&] {
    if (complete_cb) complete_cb();
  };
  const bool disabled = record_.flag({"ads_disabled"}).value_or(false);
  if (disabled || device_.isOuya) {
    done();
    return;
  }
  const int left = counter() - 1;
  // Written before the ad is asked for, so a reset that arrives while show() runs is not
  // overwritten by the lower count.
  record_.set_number({"next_interstatal_ad_counter"}, left);
  if (!device_.isSimulator && left <= 0) {
    ads_.set_provider("admob");
    ads_.show("interstitial", kTimeoutSeconds);
  }
  done();
}

}  // namespace wb
