// The platform game service (achievements and sign-in). Desktop and headless
// builds have no such service: this stand-in keeps the unlocks it was asked
// for in a local list and shows them, after those the game keeps itself, in
// its own simple view, and it never tells the game that a login or an unlock
// reached a service.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wb {

class Engine;

struct ServiceEvent {
  std::string name = "gameNetwork";
  std::string type;        // "init", "login", "unlock", "showAchievements"
  bool isError = false;
  int errorCode = 0;
  std::string errorMessage;
  std::string provider;
  std::string identifier;  // unlock: the achievement asked for
};

class GameService {
 public:
  using Handler = std::function<void(const ServiceEvent&)>;
  // Error codes the stand-in reports.
  static constexpr int kUnavailable = 1;
  static constexpr int kNotLoggedIn = 2;
  static constexpr int kNotStarted = 3;

  // With an engine the achievements view is drawn on its stage.
  explicit GameService(Engine* engine = nullptr) : engine_(engine) {}

  // Starts the service; the handler hears every later answer too. There is
  // no remote service here, so the answer is an "unavailable" error.
  void init(const std::string& provider, Handler handler);
  // A login the player started: always "not logged in" here.
  void login();
  // Records the unlock locally (once per identifier) and answers that it did
  // not reach a service.
  void unlock(const std::string& identifier);
  // Our own view of the local unlocks: through `present` when set (the game
  // shows them in one of its dialogs), else a plain panel on the stage when
  // there is an engine. `kept` are the unlocks the game keeps on this device
  // (its save's); they come first, then those asked of the service that they
  // lack. Returns the lines it shows, the heading first.
  std::vector<std::string> show_achievements(const std::vector<std::string>& kept = {});
  std::function<void(const std::vector<std::string>& lines)> present;
  void hide_achievements();

  bool logged_in() const { return false; }
  bool started() const { return started_; }
  const std::string& provider() const { return provider_; }
  // Identifiers asked for, in order, without repeats.
  const std::vector<std::string>& unlocked() const { return unlocked_; }
  // Every event the stand-in sent, for tests and diagnostics.
  const std::vector<ServiceEvent>& events() const { return events_; }

 private:
  Engine* engine_;
  std::string provider_;
  Handler handler_;
  bool started_ = false;
  std::vector<std::string> unlocked_;
  std::vector<ServiceEvent> events_;
  std::shared_ptr<void> view_;  // the view's group while it is shown
  void send(ServiceEvent e);
};

}  // namespace wb
