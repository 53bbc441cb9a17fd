/*
 * Answers game-service requests with error events, since there is no service to reach, and keeps
 * unlocks in a local list that can be shown. Init, login, unlock and show each build an event for
 * send(), which stamps the provider, records the event and calls the handler given to init().
 * Requests made before init() are recorded too, with no handler to hear them.
 */
#include "engine/game_service.h"

#include <algorithm>

#include "engine/engine.h"

namespace wb {

void GameService::send(ServiceEvent e) {
  e.provider = provider_;
  events_.push_back(e);
  if (handler_) handler_(events_.back());
}

// The handler is stored before sending, so it hears init's own answer before this returns.
void GameService::init(const std::string& provider, Handler handler) {
  provider_ = provider;
  handler_ = std::move(handler);
  started_ = true;
  ServiceEvent e;
  e.type = "init";
  e.isError = true;
  e.errorCode = kUnavailable;
  e.errorMessage = "game service '" + provider + "' is not available on this platform";
  send(e);
}

void GameService::login() {
  ServiceEvent e;
  e.type = "login";
  e.isError = true;
  e.errorCode = started_ ? kNotLoggedIn : kNotStarted;
  e.errorMessage = started_ ? "not logged in: no game service on this platform" : "game service not started";
  send(e);
}

void GameService::unlock(const std::string& identifier) {
  // A repeated unlock adds no second entry but still gets an answer.
  if (std::find(unlocked_.begin(), unlocked_.end(), identifier) == unlocked_.end())
    unlocked_.push_back(identifier);
  ServiceEvent e;
  e.type = "unlock";
  e.identifier = identifier;
  e.isError = true;
  e.errorCode = started_ ? kNotLoggedIn : kNotStarted;
  e.errorMessage = "kept locally; no game service to send it to";
  send(e);
}

std::vector<std::string> GameService::show_achievements(const std::vector<std::string>& kept) {
  std::vector<std::string> lines{"Achievements (this device)"};
  // The search starts after the heading, so only identifiers are compared: kept {a, b} and
  // unlocked {b, c} list as a, b, c.
  for (const auto& id : kept)
    if (std::find(lines.begin() + 1, lines.end(), id) == lines.end()) lines.push_back(id);
  for (const auto& id : unlocked_)
    if (std::find(lines.begin() + 1, lines.end(), id) == lines.end()) lines.push_back(id);
  if (lines.size() == 1) lines.push_back("none yet");

  if (present) {
    present(lines);
  } else if (engine_) {
    // Takes down an earlier panel first, so two never stack up.
    hide_achievements();
    Stage& st = engine_->stage;
    auto group = st.new_group(st.root());
    double w = st.content_width * 0.5;
    double line_h = 28;
    // One line more than the text needs, shared as margin: three lines give h = 112, and the text
    // sits at -28, 0 and +28 from the centre.
    double h = line_h * (lines.size() + 1);
    auto panel = st.new_rounded_rect(group, st.content_width / 2, st.content_height / 2, w, h, 12);
    panel->x = st.content_width / 2, panel->y = st.content_height / 2;
    panel->width = w, panel->height = h;
    panel->fill = Paint{};
    panel->fill.color = {0, 0, 0, 0.8};
    panel->stroke = {0, 1, 1, 1};
    panel->strokeWidth = 3;
    double top = st.content_height / 2 - h / 2 + line_h;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto t = st.new_text(group, lines[i], st.content_width / 2, top + i * line_h, "", i == 0 ? 22 : 18);
      t->fill = Paint{};
      t->fill.color = {1, 1, 1, 1};
    }
    // A tap anywhere on the panel closes it.
    std::weak_ptr<DisplayObject> weak = group;
    // The listener lives on a panel inside the group, so a strong pointer here would let the group
    // keep itself alive.
    panel->listeners.add("tap", [weak](Event&) {
      if (auto g = weak.lock()) g->remove();
      return true;
    });
    view_ = group;
  }
  ServiceEvent e;
  e.type = "showAchievements";
  e.isError = true;
  e.errorCode = kUnavailable;
  e.errorMessage = "shown by the local stand-in";
  send(e);
  return lines;
}

void GameService::hide_achievements() {
  if (auto g = std::static_pointer_cast<DisplayObject>(view_)) g->remove();
  view_.reset();
}

}  // namespace wb
