// What the game keeps for its whole run beside its services: the art its
// heroes, NPCs and effects are drawn with, and the flow's globals that
// outlive a level, under the names the game gives them. The game holds one
// of each; a level's session reaches them by reference.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sprite_factory.h"
#include "engine/value.h"
#include "flow/page.h"
#include "layout/runtime.h"

namespace wb {

class Engine;

// One entity of Sprite_info: the parts set_custom_color tints and the extra
// size factor of a hero sprite.
struct SpriteInfo {
  std::vector<std::string> colors;
  double scale = 1;
};
using SpriteInfoTable = std::map<std::string, SpriteInfo>;

// The record whose restrict_x_pct places the hero on the screen (a fraction
// of the content width). Tweenable so the bosses can glide it.
class AvatarGlobals : public Tweenable {
 public:
  double restrict_x_pct = 0.25;
  PropStore fields;  // anything else the hero code keeps here
  double get_number(std::string_view key) const override;
  void set_number(std::string_view key, double v) override;
};

struct KeysDown {
  bool up = false;
  bool down = false;
};

// What the game draws its heroes, NPCs and effects with, read at start-up.
struct GameArt {
  explicit GameArt(Engine& engine) : Sprite_factory(engine) {}
  SpriteFactory Sprite_factory;
  SpriteInfoTable Sprite_info;
  std::shared_ptr<ImageSheet> Sprite_image_sheet, Lightning_image_sheet;
  // Particle-emitter parameters by effect name, read once (a file that
  // failed to read stays out of it).
  std::map<std::string, nlohmann::json> Emitter_params;
  bool emitters_loaded = false;
};

// The flow's globals that outlive a level, under the names the game gives
// them (a level's own are its PlaySession's).
struct FlowGlobals {
  Page Game_page = Page::Start;  // Page::Game while a level is played
  double Frametime = 0;             // seconds of the last frame
  double Frametime_total_ms = 0;    // grows by the frame time every frame
  // The layout behind the menus, scrolled while one comes in (flow/background.h).
  std::shared_ptr<Layout> backLevel;
  std::shared_ptr<AvatarGlobals> Avatar_globals = std::make_shared<AvatarGlobals>();
  const std::vector<std::string> powerup_types{"size", "shield", "magnet", "control"};
  KeysDown Keys_down;
  bool Never_die = false;
  bool Intro_is_playing = false;  // the title's demo plays (no play step runs)
};

}  // namespace wb
