/*
 * Answers init and show with an error event: each fills in a phase and a reason, then send stamps
 * the provider, stores the event and calls the handler.
 */
#include "engine/ads.h"

namespace wb {

void Ads::send(AdEvent e) {
  e.provider = provider_;
  e.isError = true;  // nothing here can show an ad
  events_.push_back(e);
  // With no handler set, as before init, the event is still stored.
  if (handler_) handler_(events_.back());
}

void Ads::init(const std::string& provider, const std::string& unit_id, Handler handler) {
  provider_ = provider;
  unit_id_ = unit_id;
  handler_ = std::move(handler);
  started_ = true;
  AdEvent e;
  e.phase = "init";
  e.response = "unavailable: no ad service on this platform";
  send(e);
}

void Ads::set_provider(const std::string& provider) { provider_ = provider; }

void Ads::show(const std::string& type, double timeout_seconds) {
  requests_.push_back({provider_, unit_id_, type, timeout_seconds});
  AdEvent e;
  e.phase = "failed";
  e.type = type;
  e.response = started_ ? "unavailable: no ad service on this platform" : "ads not started";
  send(e);
}

}  // namespace wb
