/*
 * Builds a scenery layout from an ordered list of candidate names, keeping the first that loads.
 * Showing one puts it in the session's bgLevel, which the move and remove functions handle
 * together with the globals' backLevel.
 */
#include "flow/background.h"

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

namespace {

constexpr std::string_view kLite = " Lite";

bool ends_with(std::string_view s, std::string_view tail) {
  // The size test comes first because the unsigned subtraction would wrap for a name shorter than
  // the tail.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool background_has_lite_form(std::string_view name) {
  return name != "Lake BG" && name != "Forest Top BG" && !ends_with(name, kLite);
}

std::vector<std::string> background_candidates(const std::string& name, bool lite) {
  // With lite on, "Cave BG" gives "Cave BG Lite", then "Cave BG"; a name already ending in " Lite"
  // is tried once as it stands.
  if (lite && background_has_lite_form(name)) return {name + std::string(kLite), name};
  return {name};
}

BackgroundLoad load_background(Engine& engine, const std::string& name, bool lite) {
  BackgroundLoad out;
  for (const auto& candidate : background_candidates(name, lite)) {
    LoadResult r = load_layout(engine, candidate);
    if (!r) {
      // The first error text is kept, so when both forms fail it normally tells of the Lite one.
      if (out.error.empty()) out.error = r.error;
      continue;
    }
    out.layout = std::move(r.layout);
    out.loaded = candidate;
    out.error.clear();
    break;
  }
  if (!out.layout) return out;
  init_layout(*out.layout);
  // Behind the layout it stands beneath, and behind a background already shown.
  out.layout->view->to_back();
  return out;
}

bool lite_graphics_on(const Save& save) { return save.record().flag({"options", "lite_graphics"}).value_or(false); }

bool lite_graphics_on(const Game& g) { return lite_graphics_on(g.save); }

std::shared_ptr<Layout> show_background(Game& g, const std::string& name, std::string* error) {
  BackgroundLoad b = load_background(g.engine, name, lite_graphics_on(g));
  if (!b) {
    if (error) *error = b.error;
    return nullptr;
  }
  // The old background goes only once the new one has loaded, so a failed load leaves it showing.
  if (g.session->bgLevel && g.session->bgLevel != b.layout) remove_layout(*g.session->bgLevel);
  g.session->bgLevel = b.layout;
  const std::string music = g.session->bgLevel->properties.string("music");
  g.session->bgLevel->fields.set("cur_music", music);
  // keep_if_same: a level started again over the same background keeps its tune going.
  if (!music.empty()) g.sounds.play_music(music, true, true);
  return g.session->bgLevel;
}

void move_backgrounds(Game& g, double dx, double dy) {
  if (g.session->bgLevel) g.session->bgLevel->move_layout(dx, dy);
  if (g.globals.backLevel) g.globals.backLevel->move_layout(dx, dy);
}

void remove_backgrounds(Game& g) {
  // Pointers to the owners themselves, so the reset empties the shared fields and not copies.
  for (auto* l : {&g.session->bgLevel, &g.globals.backLevel}) {
    if (*l) remove_layout(**l);
    l->reset();
  }
}

}  // namespace wb
