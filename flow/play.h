// Plays one level headless, as the game would, for the runner and tests:
// taps at chosen frames or an autopilot, and a summary of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wb {

class Engine;
class Game;

struct PlayOptions {
  std::string layout;
  int hero = 1;                        // index into the hero catalogue
  std::vector<std::uint64_t> taps;     // tap (touch began, then ended) at these frames
  // Taps to keep the hero near the middle of the next gate or on the next
  // coins. It steers the playing hero only: without one it does nothing.
  bool autopilot = false;
  bool never_die = false;
  std::vector<std::string> powerups;   // Pending_powerups
  // Exactly this many frames; unset: until game_win or game_die has run,
  // at most five minutes of game time.
  std::optional<std::uint64_t> frames;
};

constexpr std::uint64_t kPlayMaxFrames = 5 * 60 * 30;

// Whether levels/<name>.json reads as a layout with a Player layer.
bool is_playable_layout(Engine& engine, const std::string& name);
// "Level12" -> 12; anything else -> 0.
int level_index_of(const std::string& layout);
// "1,5,30" -> {1, 5, 30}; nullopt on anything but whole numbers.
std::optional<std::vector<std::uint64_t>> parse_frame_list(const std::string& text);
std::vector<std::string> parse_name_list(const std::string& text);

// Sets the level up on `game` and runs it. `after_frame` is called with 0
// before the first frame and then with each frame's number; answering false
// stops the run. Returns the summary: "layout", "frames", "result" ("win",
// "die" or "running"), "score", "coins", "followers", "state". On a level
// that cannot be set up, returns null and fills `error`.
nlohmann::ordered_json play_level(Game& game, const PlayOptions& opts,
                                  const std::function<bool(std::uint64_t)>& after_frame, std::string* error);

}  // namespace wb
