#include <algorithm>
#include <cctype>

#include "engine/engine.h"

namespace wb {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Names as SDL_GetKeyName reports them. The letters give left-handed players
// the usual WASD cluster next to the space bar.
std::string map_sdl_key_name(const std::string& sdl_name) {
  const std::string k = lower(sdl_name);
  if (k == "space") return "space";
  if (k == "up" || k == "w") return "up";
  if (k == "down" || k == "s") return "down";
  if (k == "left" || k == "a") return "left";
  if (k == "right" || k == "d") return "right";
  if (k == "return" || k == "keypad enter" || k == "return2") return "buttonA";
  if (k == "escape" || k == "ac back" || k == "backspace") return "back";
  return "";
}

// Names as SDL_GameControllerGetStringForButton reports them. Start confirms
// like A does, so a menu can be driven from either thumb.
std::string map_controller_button_name(const std::string& sdl_button) {
  const std::string b = lower(sdl_button);
  if (b == "a") return "buttonA";
  if (b == "b") return "buttonB";
  if (b == "x") return "buttonX";
  if (b == "y") return "buttonY";
  if (b == "dpup") return "up";
  if (b == "dpdown") return "down";
  if (b == "dpleft") return "left";
  if (b == "dpright") return "right";
  if (b == "start") return "buttonA";
  if (b == "back") return "back";
  return "";
}

}  // namespace wb
