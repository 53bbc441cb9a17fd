/*
 * Plays a level with no hand on the screen and reports the run as JSON. play_level sets the level
 * up, then steps the engine one frame at a time, sending touches and keys from listed frames, the
 * autopilot or a driver callback, until a limit, a result or a caller ends it. The parsers turn
 * text into those inputs, and drive_state takes the snapshot of hero and surroundings that a
 * driver can answer. The run's state lives in the Game, so setup must come before frames, and a
 * checkpoint run plays the level twice.
 */
#include "flow/play.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "flow/autopilot.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "layout/layout_file.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"

namespace wb {

// A level file that is absent or fails to read counts as not playable, the same as one that reads
// but has no Player layer.
bool is_playable_layout(Engine& engine, const std::string& name) {
  auto path = engine.system.resource_path("levels", name + ".json");
  if (!path) return false;
  auto r = layout::read_layout_path(*path, "levels/" + name + ".json");
  if (!r) return false;
  return std::any_of(r.file->layers.begin(), r.file->layers.end(),
                     [](const layout::LayerFile& l) { return l.name == layer_name::Player; });
}

// The number after "Level", or 0 when the name is not exactly that prefix and digits: "Level12"
// gives 12, while "Level" and "Level3b" give 0.
int level_index_of(const std::string& layout) {
  const std::string prefix = "Level";
  if (layout.rfind(prefix, 0) != 0 || layout.size() == prefix.size()) return 0;
  int n = 0;
  for (std::size_t i = prefix.size(); i < layout.size(); ++i) {
    // The bound is tested before the multiply, so n is at most 100000 there and the largest
    // result, 1000009, fits an int.
    if (!std::isdigit(static_cast<unsigned char>(layout[i])) || n > 100000) return 0;
    n = n * 10 + (layout[i] - '0');
  }
  return n;
}

std::optional<std::vector<std::uint64_t>> parse_frame_list(const std::string& text) {
  std::vector<std::uint64_t> out;
  std::size_t i = 0;
  // With <= the turn after a trailing comma still runs: "5," leaves i at 2, the text's size, and
  // the empty item found there refuses the whole list, as empty text does.
  while (i <= text.size()) {
    std::size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    const std::string item = text.substr(i, j - i);
    if (item.empty() || item.size() > 12 ||
        !std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    // At most twelve digits get this far, so stoull can neither overflow nor meet a sign.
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
    // Unlike the frame list, empty items are passed over: "a,,b," gives a and b, and empty text
    // gives an empty list.
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Gives a reply only when the whole line fits one verb's form; otherwise nullopt, with the reason
// in `error` when the caller passed one. `error` is left untouched on success.
std::optional<DriveReply> parse_drive_reply(const std::string& line, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DriveReply> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::vector<std::string> words;
  {
    std::string w;
    for (char c : line) {
      // Splitting on a carriage return too lets a line with a CRLF ending parse like any other.
      if (c == ' ' || c == '\t' || c == '\r') {
        if (!w.empty()) words.push_back(std::move(w));
        w.clear();
      } else {
        w += c;
      }
    }
    if (!w.empty()) words.push_back(std::move(w));
  }
  if (words.empty()) return fail("empty reply");
  auto number = [](const std::string& w, double& out) {
    char* end = nullptr;
    out = std::strtod(w.c_str(), &end);
    // The whole word must be used up, so "12x" is refused, and so are "nan" and "inf", which
    // strtod itself accepts.
    return end && *end == '\0' && end != w.c_str() && std::isfinite(out);
  };
  DriveReply r;
  const std::string& verb = words[0];
  const std::size_t args = words.size() - 1;
  if (verb == "tap" || verb == "none" || verb == "release" || verb == "quit") {
    if (args) return fail("\"" + verb + "\" takes nothing after it");
    r.kind = verb == "tap"       ? DriveReply::Kind::Tap
             : verb == "none"    ? DriveReply::Kind::None
             : verb == "release" ? DriveReply::Kind::Release
                                 : DriveReply::Kind::Quit;
    return r;
  }
  if (verb == "touch" || verb == "drag") {
    if (args != 2 || !number(words[1], r.x) || !number(words[2], r.y))
      return fail("\"" + verb + "\" needs two numbers X Y");
    r.kind = verb == "touch" ? DriveReply::Kind::Touch : DriveReply::Kind::Drag;
    return r;
  }
  if (verb == "key") {
    if (args != 2 || (words[2] != "down" && words[2] != "up")) return fail("\"key\" needs a NAME and down or up");
    r.kind = DriveReply::Kind::Key;
    r.key = words[1];
    r.down = words[2] == "down";
    return r;
  }
  return fail("unknown reply \"" + verb + "\"");
}

namespace {

// Three decimals, and no negative zero: equal runs print equal lines.
double drive_round(double v) {
  if (!std::isfinite(v)) return v;
  const double r = std::round(v * 1000) / 1000;
  // Rounding -0.0002 gives -0.0, which equals 0 but would print with its sign; this returns plain
  // zero instead.
  return r == 0 ? 0.0 : r;
}

// JSON has no NaN or infinity, so such a value goes out as null.
nlohmann::ordered_json drive_number(double v) {
  if (!std::isfinite(v)) return nullptr;
  return drive_round(v);
}

// True for the group itself as well as anything below it; found by walking up the parents, so a
// null object is in no group.
bool inside(const DisplayObject* obj, const DisplayObject* group) {
  for (; obj; ) {
    if (obj == group) return true;
    auto p = obj->parent();
    obj = p.get();
  }
  return false;
}

// One box of the look-ahead. The name only settles the order of equal boxes and is not reported.
struct AheadItem {
  Aabb box;
  const char* kind;
  std::string name;
};

}  // namespace

nlohmann::ordered_json drive_state(Game& game, std::uint64_t frame) {
  Engine& engine = game.engine;
  nlohmann::ordered_json st;
  st["frame"] = frame;
  const std::string state = game.avatar_state();
  st["state"] = state.empty() ? "none" : state;
  const DisplayRef hero = game.Avatar && !game.Avatar->is_removed() ? game.Avatar : nullptr;
  Point at{0, 0};
  if (hero) {
    const Point c = hero->local_to_content(0, 0);
    at = game.physics.content_to_world(c.x, c.y);
    // A hero without a body reports a velocity of zero; null is kept for when there is no hero at
    // all.
    const Point v = game.physics.has_body(*hero) ? game.physics.linear_velocity(*hero) : Point{0, 0};
    st["x"] = drive_number(at.x);
    st["y"] = drive_number(at.y);
    st["vx"] = drive_number(v.x);
    st["vy"] = drive_number(v.y);
  } else {
    st["x"] = st["y"] = st["vx"] = st["vy"] = nullptr;
  }
  st["camera_x"] = drive_number(game.myLevel ? game.myLevel->cameraPos.x : 0.0);
  st["level_speed"] = drive_number(game.myLevel ? game.myLevel->fields.number("level_speed", 0) : 0.0);
  st["score"] = drive_number(game.Score);
  st["coins"] = drive_number(game.Coins_collected);
  st["followers"] = game.Followers.size();
  st["boss_hp"] = drive_number(game.Boss_enemy_hp);

  std::vector<AheadItem> items;
  if (hero && std::isfinite(at.x)) {
    // Which layer a body's object lies in decides a sensor's kind: the
    // Boundries layer's ceilings and floors are bounds, other sensors triggers.
    const DisplayObject* bounds_layer = nullptr;
    if (game.myLevel)
      if (Layer* l = game.myLevel->find_layer(layer_name::Boundries)) bounds_layer = l->view.get();
    const double from = at.x, to = at.x + 2 * engine.stage.content_width;
    game.physics.for_each_body([&](const DisplayRef& obj, const Aabb& box, bool, std::uint16_t category) {
      if (!obj || category == category_none || (category & category_hero)) return;
      if (!game.physics.is_active(*obj)) return;
      if (inside(obj.get(), hero.get())) return;
      for (const auto& f : game.Followers)
        if (f && inside(obj.get(), f.get())) return;
      const char* kind = nullptr;
      // The tests run in order of weight: a body with both the hazard and pickup bits is reported
      // as a hazard.
      if (category & category_hazard) {
        kind = "hazard";
      } else if (category & category_pickup) {
        kind = "pickup";
      } else if (obj->cls == class_name::ceiling || obj->cls == class_name::floor ||
                 (bounds_layer && inside(obj.get(), bounds_layer))) {
        kind = "bound";
      } else {
        kind = "trigger";
      }
      // A tiled layer's body stands for its copies one period apart: report
      // the ones that reach into the look-ahead.
      double step = 0;
      if (auto parent = obj->parent()) {
        const double period = parent->fields.number("repeat_width", 0);
        if (std::isfinite(period) && period > 0) {
          const Point a = parent->local_to_content(0, 0), b = parent->local_to_content(period, 0);
          // Converting both ends and subtracting drops the origin's offset and keeps the parent's
          // scale, so the step is the distance between copies in world units.
          step = game.physics.content_to_world(b.x, b.y).x - game.physics.content_to_world(a.x, a.y).x;
        }
      }
      // Written as a negation so that a NaN step also lands here and the body is treated as a
      // single box.
      if (!(std::abs(step) > 1)) {
        if (box.x1 >= from && box.x0 <= to) items.push_back({box, kind, obj->name});
        return;
      }
      step = std::abs(step);
      Aabb b = box;
      // With a step of 50 and the hero at 100, a box ending at 30 gets k = 2 and ends at 130; one
      // ending at 260 gets k = -3 and ends at 110, so copies behind the original are found too.
      const double k = std::floor((from - b.x1) / step) + 1;  // the first copy reaching past the hero
      b.x0 += k * step;
      b.x1 += k * step;
      for (int n = 0; n < 8 && b.x0 <= to; ++n, b.x0 += step, b.x1 += step) items.push_back({b, kind, obj->name});
    });
  }
  std::stable_sort(items.begin(), items.end(), [](const AheadItem& a, const AheadItem& b) {
    if (a.box.x0 != b.box.x0) return a.box.x0 < b.box.x0;
    if (a.box.y0 != b.box.y0) return a.box.y0 < b.box.y0;
    return a.name < b.name;
  });
  // Cut only after sorting by left edge, so what is dropped is what starts farthest ahead.
  if (items.size() > kDriveAheadMax) items.resize(kDriveAheadMax);
  nlohmann::ordered_json ahead = nlohmann::ordered_json::array();
  for (const auto& it : items) {
    nlohmann::ordered_json o;
    o["x"] = drive_number(it.box.x0);
    o["y"] = drive_number(it.box.y0);
    o["w"] = drive_number(it.box.x1 - it.box.x0);
    o["h"] = drive_number(it.box.y1 - it.box.y0);
    o["kind"] = it.kind;
    ahead.push_back(std::move(o));
  }
  st["ahead"] = std::move(ahead);
  return st;
}

// Returns JSON null when setup fails or the checkpoint is not reached, which is what the nested
// call below tests for. `after_frame` may be empty; returning false from it ends the run but still
// gives a report.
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
  nlohmann::ordered_json continued;
  if (opts.from_checkpoint > 0) {
    // The way there, flown by the autopilot that cannot die.
    PlayOptions there;
    there.layout = opts.layout;
    there.hero = opts.hero;
    there.autopilot = true;
    there.never_die = true;
    there.powerups = opts.powerups;
    const std::uint64_t want = opts.from_checkpoint;
    // The nested run stops as soon as enough save points are stored. It can also end early on a
    // result or the frame cap, so the count is checked again afterwards.
    auto reached = play_level(game, there, [&](std::uint64_t) { return game.save_point.stored() < want; }, error);
    if (reached.is_null()) return nullptr;
    if (game.save_point.stored() < want || !game.save_point.last()) {
      if (error) *error = "the run met " + std::to_string(game.save_point.stored()) + " save points, not " +
                          std::to_string(want);
      return nullptr;
    }
    // Taken before the second setup, which makes a new session with save points of its own. The
    // nested run also left Never_die on, so the caller's choice is put back.
    req.checkpoint = game.save_point.last();
    game.Never_die = opts.never_die;
    if (!game.setup_level(req, error)) return nullptr;
    const Checkpoint& c = *req.checkpoint;
    continued["save_point"] = c.save_point;
    continued["camera_x"] = c.camera_x;
    continued["score"] = c.score;
    continued["coins"] = c.coins;
    continued["followers"] = c.followers;
  }

  // The first tap only starts the run (the hero hovers in "ready" until it
  // comes), so a run given no taps gets that one at frame 1: no taps means
  // never flapping after the start, and the hero falls. Frame 0 never runs,
  // so taps {0} leave the hero waiting.
  std::set<std::uint64_t> taps(opts.taps.begin(), opts.taps.end());
  if (taps.empty() && !opts.autopilot && !opts.drive) taps.insert(1);
  const std::uint64_t limit = opts.frames.value_or(kPlayMaxFrames);
  const double cx = engine.stage.content_width / 2, cy = engine.stage.content_height / 2;
  std::uint64_t frame = 0;
  Autopilot pilot;
  bool ok = !after_frame || after_frame(0);
  // A driver's touch stays down from "touch" to "release" (touch id 0; its
  // taps use id 1 so they never end it).
  bool held = false;
  Point held_at{cx, cy};
  auto world_to_screen = [&](double x, double y) { return game.physics.world_to_content(x, y); };
  while (ok && frame < limit) {
    // Paused frames are run but not counted: with {10, 30} the engine runs 30 frames between
    // frames 9 and 10, and frame 10 keeps its number.
    if (opts.pause_at && opts.pause_at->first == frame + 1) {
      game.pause();
      engine.run_frames(int(std::min<std::uint64_t>(opts.pause_at->second, kPlayMaxFrames)));
      game.resume();
    }
    DriveReply reply;
    if (opts.drive) {
      reply = opts.drive(frame + 1);
      // Leaving before the count goes up keeps "frames" equal to the frames really played.
      if (reply.kind == DriveReply::Kind::Quit) break;
    }
    ++frame;
    Point drive_tap_at{cx, cy};
    switch (reply.kind) {
      case DriveReply::Kind::Tap:
        if (game.Avatar && !game.Avatar->is_removed()) drive_tap_at = game.Avatar->local_to_content(0, 0);
        engine.touch("began", drive_tap_at.x, drive_tap_at.y, 1);
        break;
      case DriveReply::Kind::Touch:
      case DriveReply::Kind::Drag:
        // A driver speaks in the world coordinates drive_state reports, while the engine takes
        // screen ones. The point is kept because "release" brings none of its own.
        held_at = world_to_screen(reply.x, reply.y);
        // A drag without a touch down starts one, as a finger would.
        engine.touch(reply.kind == DriveReply::Kind::Drag && held ? "moved" : "began", held_at.x, held_at.y);
        held = true;
        break;
      case DriveReply::Kind::Release:
        if (held) engine.touch("ended", held_at.x, held_at.y);
        held = false;
        break;
      case DriveReply::Kind::Key:
        engine.key(reply.key, reply.down);
        break;
      case DriveReply::Kind::None:
      case DriveReply::Kind::Quit:
        break;
    }
    bool tap = taps.count(frame) > 0;
    if (!tap && opts.autopilot && frame >= opts.autopilot_from && game.Avatar && !game.Avatar->is_removed())
      tap = pilot.wants_tap(game);
    if (tap) {
      // The pilot is told of listed taps as well as its own.
      pilot.tapped();
      engine.touch("began", cx, cy);
    }
    engine.run_frames(1);
    pilot.frame_ran();
    // A tap goes down before the frame and up after it, so the frame runs with the finger down.
    if (tap) engine.touch("ended", cx, cy);
    if (reply.kind == DriveReply::Kind::Tap) engine.touch("ended", drive_tap_at.x, drive_tap_at.y, 1);
    if (after_frame && !after_frame(frame)) break;
    if (engine.quit_requested()) break;
    // A plain run with a frame count plays it out even after a result: 600 frames with a loss at
    // 200 reports 600, while without a count it stops at 200. A driven run stops at the result
    // either way.
    if ((!opts.frames || opts.drive) && !game.result().empty()) break;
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
  if (!continued.is_null()) out["checkpoint"] = continued;
  return out;
}

}  // namespace wb
