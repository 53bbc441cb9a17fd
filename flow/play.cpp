#include "flow/play.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "engine/engine.h"
#include "flow/game.h"
#include "layout/layout_file.h"
#include "layout/level_contract.h"

namespace wb {

bool is_playable_layout(Engine& engine, const std::string& name) {
  auto path = engine.system.resource_path("levels", name + ".json");
  if (!path) return false;
  auto r = layout::read_layout_path(*path, "levels/" + name + ".json");
  if (!r) return false;
  return std::any_of(r.file->layers.begin(), r.file->layers.end(),
                     [](const layout::LayerFile& l) { return l.name == layer_name::Player; });
}

int level_index_of(const std::string& layout) {
  const std::string prefix = "Level";
  if (layout.rfind(prefix, 0) != 0 || layout.size() == prefix.size()) return 0;
  int n = 0;
  for (std::size_t i = prefix.size(); i < layout.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(layout[i])) || n > 100000) return 0;
    n = n * 10 + (layout[i] - '0');
  }
  return n;
}

std::optional<std::vector<std::uint64_t>> parse_frame_list(const std::string& text) {
  std::vector<std::uint64_t> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    const std::string item = text.substr(i, j - i);
    if (item.empty() || item.size() > 12 ||
        !std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    out.push_back(std::stoull(item));
    i = j + 1;
  }
  return out;
}

std::vector<std::string> parse_name_list(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

namespace {

// The height the autopilot aims for: the next gate's middle or the next
// coin ahead of the hero, else the middle of the screen (content coordinates).
double autopilot_target(Game& g, const Point& hero) {
  double best_dx = 1e18, target = g.engine.stage.content_height / 2;
  auto consider = [&](const char* cls, double reach) {
    for (const auto& o : g.myLevel->objects_with_class(cls)) {
      if (!o->view || o->view->is_removed()) continue;
      const Point p = o->view->local_to_content(0, 0);
      const double dx = p.x - hero.x;
      if (dx > 0 && dx < reach && dx < best_dx) {
        best_dx = dx;
        target = p.y;
      }
    }
  };
  consider(class_name::binder, 700);
  consider(class_name::Coin, 250);
  return target;
}

}  // namespace

nlohmann::ordered_json play_level(Game& game, const PlayOptions& opts,
                                  const std::function<bool(std::uint64_t)>& after_frame, std::string* error) {
  Engine& engine = game.engine;
  game.startup();
  game.Never_die = opts.never_die;
  LevelRequest req;
  req.layout = opts.layout;
  req.level_index = level_index_of(opts.layout);
  req.hero_index = opts.hero;
  req.powerups = opts.powerups;
  if (!game.setup_level(req, error)) return nullptr;

  const std::set<std::uint64_t> taps(opts.taps.begin(), opts.taps.end());
  const std::uint64_t limit = opts.frames.value_or(kPlayMaxFrames);
  const double cx = engine.stage.content_width / 2, cy = engine.stage.content_height / 2;
  std::uint64_t frame = 0, last_auto_tap = 0;
  bool ok = !after_frame || after_frame(0);
  while (ok && frame < limit) {
    ++frame;
    bool tap = taps.count(frame) > 0;
    if (!tap && opts.autopilot && game.Avatar && !game.Avatar->is_removed() && frame > last_auto_tap + 5) {
      const Point hero = game.Avatar->local_to_content(0, 0);
      const std::string state = game.avatar_state();
      // One tap starts the run; then flap whenever the hero sinks below its aim.
      if (state == "ready" || (state == "normal" && hero.y > autopilot_target(game, hero) + 20)) tap = true;
    }
    if (tap) {
      if (!taps.count(frame)) last_auto_tap = frame;
      engine.touch("began", cx, cy);
    }
    engine.run_frames(1);
    if (tap) engine.touch("ended", cx, cy);
    if (after_frame && !after_frame(frame)) break;
    if (engine.quit_requested()) break;
    if (!opts.frames && !game.result().empty()) break;
  }

  nlohmann::ordered_json out;
  out["layout"] = opts.layout;
  out["frames"] = frame;
  out["result"] = game.result().empty() ? "running" : game.result();
  out["score"] = game.Score;
  out["coins"] = game.Coins_collected;
  out["followers"] = game.Followers.size();
  const std::string state = game.avatar_state();
  out["state"] = state.empty() ? "none" : state;
  out["level_width"] = game.Level_width;
  out["camera_x"] = game.myLevel ? game.myLevel->cameraPos.x : 0.0;
  return out;
}

}  // namespace wb
