// Backgrounds: the scenery layouts ("... BG") that scroll by parallax behind a
// playable level, a story scene or the title.
//
// A background is loaded by name. With the save option lite_graphics on, its
// " Lite" form is asked for first and the full form stands in when there is
// none; "Lake BG" and "Forest Top BG" have no Lite form and load as they are.
// A loaded background goes behind everything on the stage, is started, and
// its camera then moves by the amounts the camera of the layout in front
// moves. Its level property `music` becomes cur_music and plays when the
// music option is on.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layout/runtime.h"

namespace wb {

class Engine;
class Game;
class Save;

// False for the backgrounds that exist in one form only.
bool background_has_lite_form(std::string_view name);

// Layout names to try for a background, first choice first.
std::vector<std::string> background_candidates(const std::string& name, bool lite);

struct BackgroundLoad {
  std::shared_ptr<Layout> layout;
  std::string loaded;  // the layout name that was built
  std::string error;   // why none was, when layout is null
  explicit operator bool() const { return layout != nullptr; }
};

// Loads and starts a background behind everything on the stage. No physics
// world is given: a background has no bodies and must not touch the gravity
// of the level in front of it. The stage's default background colour is the
// background's, as for any build.
BackgroundLoad load_background(Engine& engine, const std::string& name, bool lite);

// The save option lite_graphics (set only by a true boolean).
bool lite_graphics_on(const Save& save);
bool lite_graphics_on(const Game& g);

// Shows the named background as g.session->bgLevel, in place of the one shown before,
// sets its cur_music to its `music` and plays that when the music option is
// on. Returns null (with `error`) when no layout of that name exists.
std::shared_ptr<Layout> show_background(Game& g, const std::string& name, std::string* error = nullptr);

// Moves the cameras of bgLevel and, while one comes in, backLevel.
void move_backgrounds(Game& g, double dx, double dy);

// Removes bgLevel and backLevel.
void remove_backgrounds(Game& g);

}  // namespace wb
