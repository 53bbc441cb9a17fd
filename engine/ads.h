// Interstitial ads. Desktop and headless builds show none: every request is
// answered with an error ("unavailable"), recorded for tests, and nothing
// touches the network.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wb {

struct AdEvent {
  std::string name = "adsRequest";
  std::string phase;     // "init", "shown" (never here), "failed"
  std::string provider;
  std::string type;      // "interstitial" ...
  bool isError = true;
  std::string response;  // why it failed
};

struct AdRequest {
  std::string provider, unit_id, type;
  double timeout = 0;  // seconds, 0 = none given
};

class Ads {
 public:
  using Handler = std::function<void(const AdEvent&)>;

  void init(const std::string& provider, const std::string& unit_id, Handler handler);
  void set_provider(const std::string& provider);
  // Asks for an ad; no ad is shown and the handler hears a failure.
  void show(const std::string& type, double timeout_seconds = 0);

  bool started() const { return started_; }
  const std::string& provider() const { return provider_; }
  const std::vector<AdRequest>& requests() const { return requests_; }
  int ads_shown() const { return 0; }
  const std::vector<AdEvent>& events() const { return events_; }

 private:
  std::string provider_, unit_id_;
  Handler handler_;
  bool started_ = false;
  std::vector<AdRequest> requests_;
  std::vector<AdEvent> events_;
  void send(AdEvent e);
};

}  // namespace wb
