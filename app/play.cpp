#include "app/play.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "engine/engine.h"
#include "engine/shown_text.h"
#include "app/autopilot.h"
#include "app/course.h"
#include "app/forecast.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "layout/layout_file.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"

namespace wb {

std::shared_ptr<const layout::LayoutFile> read_playable_layout(Engine& engine, const std::string& name,
                                                               ModuleFolder folder) {
  if (!module_name_problem(folder, name).empty()) return nullptr;
  auto path = engine.system.resource_path(folder_name(folder), name + ".json");
  if (!path) return nullptr;
  auto r = layout::read_layout_path(*path, module_file(folder, name));
  if (!r) return nullptr;
  bool playable = std::any_of(r.file->layers.begin(), r.file->layers.end(),
                              [](const layout::LayerFile& l) { return l.name == layer_name::Player; });
  return playable ? r.file : nullptr;
}

bool is_playable_layout(Engine& engine, const std::string& name, ModuleFolder folder) {
  return read_playable_layout(engine, name, folder) != nullptr;
}

int level_index_of(const std::string& layout) {
  const std::string prefix = "Level";
  if (layout.rfind(prefix, 0) != 0 || layout.size() == prefix.size() || layout[prefix.size()] == '0') return 0;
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

std::optional<DriveReply> parse_drive_reply(const std::string& line, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DriveReply> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::vector<std::string> words;
  {
    std::string w;
    for (char c : line) {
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
  return fail("unknown reply " + quoted_text(verb));
}

namespace {

// Three decimals, and no negative zero: equal runs print equal lines.
double drive_round(double v) {
  if (!std::isfinite(v)) return v;
  const double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0.0 : r;
}

nlohmann::ordered_json drive_number(double v) {
  if (!std::isfinite(v)) return nullptr;
  return drive_round(v);
}

struct AheadItem {
  Aabb box;
  const char* kind;
  std::string name;
  std::uint64_t id = 0;
  Point v{0, 0};
  double angle = 0;
  const char* harm = "harmless";
  const char* stomp_from = nullptr;
  std::vector<const FixtureShape*> shapes;
  bool hazard = false;
};

// The hero's solid body and its pick-up ring, from its fixtures; without a
// body, those of the plain-sized hero the tuning gives.
struct HeroSize {
  double radius = 0, pickup_reach = 0;
};

HeroSize hero_size(const Game& game, const std::vector<FixtureShape>& fixtures) {
  HeroSize s;
  for (const auto& f : fixtures) {
    if (!f.circle) continue;
    double& r = f.category & category_hero ? s.radius : s.pickup_reach;
    r = std::max(r, f.radius);
  }
  if (!(s.radius > 0)) s.radius = game.tweak.avatar.size / 2;
  if (!(s.pickup_reach > 0)) s.pickup_reach = game.tweak.avatar.size;
  return s;
}

bool hazard_harm(const std::string& h) {
  return h == "deadly" || h == "stomp" || h == "bound_deadly" || h == "shooter";
}

// Where the coming step tests the hero's contacts along x (the world's
// frame): where its body stands as the step begins. In a level being played
// the frame first moves the camera, then holds a ready or flying hero at its
// place on the screen, which a fight's glide or a fade-in may be moving, so
// the hero's x runs on by the camera's step plus its place's move.
double contact_test_x(Game& game, const DisplayRef& hero, double x) {
  const Layout* level = game.session->myLevel.get();
  const Layer* player = level ? level->find_layer(layer_name::Player) : nullptr;
  const HeroState state = game.avatar_state();
  if (!player || (state != HeroState::Normal && state != HeroState::Ready)) return x;
  const Point move = game.camera_move();
  const double layer_x = player->offset.x + (level->camera_after(move.x, move.y).x - level->cameraPos.x) * player->speed.x;
  return x + avatar_held_x(*game.session, hero, layer_x) - hero->x;
}

// Measured from frame to frame, the place of a body far along a level
// wavers by a fraction of a unit a second: a body within this of the hero's
// pace keeps pace with it.
constexpr double kKeepsPace = 1;  // units/s

}  // namespace

nlohmann::ordered_json drive_hello(Game& game) {
  Engine& engine = game.engine;
  nlohmann::ordered_json h;
  h["protocol"] = kDriveProtocol;
  h["level"] = game.session->myLevel ? game.session->myLevel->name : "";
  h["level_width"] = drive_number(game.session->Level_width);
  const DisplayRef hero = game.session->Avatar && !game.session->Avatar->is_removed() ? game.session->Avatar : nullptr;
  const Point gw = game.physics.gravity();
  const double scale = hero && game.physics.has_body(*hero) ? game.physics.gravity_scale(*hero) : game.tweak.avatar.gravity_scale;
  h["gravity"] = {{"x", drive_number(gw.x * kUnitsPerMetre * scale)}, {"y", drive_number(gw.y * kUnitsPerMetre * scale)}};
  const bool reversed = game.session->myLevel && game.session->myLevel->flag("gravity_reverse");
  nlohmann::ordered_json flap;
  flap["speed"] = drive_number(game.tweak.avatar.jump_speed);
  flap["reversed"] = reversed;
  flap["supersized_factor"] = 2;
  flap["rule"] = reversed ? "vy = max(vy + speed, speed)" : "vy = min(vy - speed, -speed)";
  h["flap"] = std::move(flap);
  const HeroSize size = hero_size(game, hero ? game.physics.fixtures(*hero) : std::vector<FixtureShape>{});
  h["hero_radius"] = drive_number(size.radius);
  h["pickup_reach"] = drive_number(size.pickup_reach);
  h["screen"] = {{"w", drive_number(engine.stage.content_width)}, {"h", drive_number(engine.stage.content_height)}};
  h["level_speed"] = drive_number(game.session->myLevel ? game.session->myLevel->fields.number("level_speed", 0) : 0.0);
  h["frame_seconds"] = drive_number(1.0 / std::max(1, engine.clock.fps()));
  nlohmann::ordered_json out;
  out["hello"] = std::move(h);
  return out;
}

nlohmann::ordered_json drive_state(Game& game, std::uint64_t frame, Course* course) {
  Engine& engine = game.engine;
  Course own;
  if (!course) course = &own;
  course->update(game);
  nlohmann::ordered_json st;
  st["frame"] = frame;
  st["state"] = to_string(game.avatar_state());
  const DisplayRef hero = game.session->Avatar && !game.session->Avatar->is_removed() ? game.session->Avatar : nullptr;
  const double speed = game.session->myLevel ? game.session->myLevel->fields.number("level_speed", 0) : 0.0;
  const HeroSize size = hero_size(game, course->hero().fixtures);
  Point at{0, 0};
  if (hero) {
    const Point c = hero->local_to_content(0, 0);
    at = game.physics.content_to_world(c.x, c.y);
    const Point v = game.physics.has_body(*hero) ? game.physics.linear_velocity(*hero) : Point{0, 0};
    st["x"] = drive_number(at.x);
    st["y"] = drive_number(at.y);
    st["vx"] = drive_number(v.x);
    st["vy"] = drive_number(v.y);
    // Where the coming step tests contacts: its y not yet moved by the step.
    st["test_x"] = drive_number(contact_test_x(game, hero, at.x));
    st["test_y"] = drive_number(at.y);
    // A supersize grows and shrinks the body frame by frame: the sizes as they stand.
    st["radius"] = drive_number(size.radius);
    st["pickup_reach"] = drive_number(size.pickup_reach);
    st["supersized"] = hero->fields.flag("supersized");
  } else {
    st["x"] = st["y"] = st["vx"] = st["vy"] = st["test_x"] = st["test_y"] = nullptr;
    st["radius"] = st["pickup_reach"] = nullptr;
    st["supersized"] = false;
  }
  st["camera_x"] = drive_number(game.session->myLevel ? game.session->myLevel->cameraPos.x : 0.0);
  st["level_speed"] = drive_number(speed);
  st["score"] = drive_number(game.session->Score);
  st["coins"] = drive_number(game.session->Coins_collected);
  st["followers"] = game.session->Followers.size();
  st["boss_hp"] = drive_number(game.session->Boss_enemy_hp);

  std::vector<AheadItem> items;
  if (hero && std::isfinite(at.x)) {
    const double from = at.x - size.radius, to = at.x + 2 * engine.stage.content_width;
    // Behind the hero, what can come at it (a cactus overtaking it, a dragon
    // and its fireballs from the left) is listed up to a screen away: what
    // closes on it along x, so that a body overtaking it while it climbs or
    // dives past stays listed until it is beside it; and what could touch
    // it and either keeps its pace (a dragon waiting at the screen's edge to
    // dash across) or is taken up to its place on the screen within the
    // autopilot's look-ahead by a tween or wave the game runs (the dragon
    // pulling back to dash).
    const double behind = at.x - engine.stage.content_width;
    const CourseHero& ch = course->hero();
    const double hero_vx = ch.moved ? ch.moved->x : speed;
    std::optional<CameraRun> camera;
    std::array<double, Autopilot::kHorizon> times{};
    for (int j = 0; j < Autopilot::kHorizon; ++j) times[j] = (j + 1.0) / std::max(1, engine.clock.fps());
    auto comes_at_hero = [&](const CourseBody& b, const AheadItem& item) {
      if (item.v.x > hero_vx) return true;
      if (std::string_view(item.harm) == "harmless") return false;
      if (item.v.x >= hero_vx - kKeepsPace) return true;
      if (!camera) camera.emplace(game, Autopilot::kHorizon);
      std::array<Point, Autopilot::kHorizon> shift{};
      if (!forecast_shift(game, b, *camera, times, shift).x) return false;
      for (int j = 0; j < Autopilot::kHorizon; ++j)
        if (item.box.x1 + shift[j].x >= from + camera->at(times[j])) return true;
      return false;
    };
    const bool hero_fixtures = !course->hero().fixtures.empty();
    for (const CourseBody& b : course->bodies()) {
      AheadItem base;
      base.kind = b.kind;
      base.name = b.obj->name;
      base.id = b.id;
      base.v = b.v;
      base.angle = b.angle;
      base.harm = hero_fixtures && !(b.reach > 0) ? "harmless" : contact_harm_name(b.harm);
      if (b.harm == ContactHarm::Stomp) base.stomp_from = b.stomp_above ? "above" : "below";
      base.hazard = hazard_harm(base.harm);
      // One item per tile copy, except that a bound's copies make one item.
      // A copy wholly behind the window counts only while it comes at the hero.
      const bool bound = std::string(b.kind) == "bound";
      std::map<int, AheadItem> copies, back;
      for (const FixtureShape& f : b.fixtures) {
        double x0 = f.circle ? f.centre.x - f.radius : 1e18, x1 = f.circle ? f.centre.x + f.radius : -1e18;
        double y0 = f.circle ? f.centre.y - f.radius : 1e18, y1 = f.circle ? f.centre.y + f.radius : -1e18;
        for (const Point& p : f.points) {
          x0 = std::min(x0, p.x);
          x1 = std::max(x1, p.x);
          y0 = std::min(y0, p.y);
          y1 = std::max(y1, p.y);
        }
        if (x0 > to || x1 < behind || (x1 < from && bound)) continue;
        const int key = bound ? 0 : f.copy;
        auto [it, fresh] = (x1 < from ? back : copies).emplace(key, base);
        AheadItem& item = it->second;
        if (fresh) item.box = {x0, y0, x1, y1};
        item.box = {std::min(item.box.x0, x0), std::min(item.box.y0, y0), std::max(item.box.x1, x1),
                    std::max(item.box.y1, y1)};
        item.shapes.push_back(&f);
      }
      for (auto& [k, item] : back)
        if (!copies.count(k) && comes_at_hero(b, item)) copies.emplace(k, std::move(item));
      for (auto& [k, item] : copies) items.push_back(std::move(item));
    }
    // Shooters without a body of their own.
    if (game.session->myLevel)
      for (const auto& o : game.session->myLevel->objects_with_class(class_name::NPC)) {
        const DisplayRef& v = o->view;
        if (!v || v->is_removed() || v->fields.string("bullet_type").empty() || game.physics.has_body(*v)) continue;
        const Point c = v->local_to_content(0, 0);
        const Point w = game.physics.content_to_world(c.x, c.y);
        if (w.x < from || w.x > to) continue;
        AheadItem item;
        item.box = {w.x, w.y, w.x, w.y};
        item.kind = "hazard";
        item.name = v->name;
        item.id = course->id_of(v);
        item.harm = "shooter";
        item.hazard = true;
        items.push_back(std::move(item));
      }
  }
  // Hazards first, then the rest, each nearest first: by the gap along x
  // between the hero and the box (none while the box spans the hero's x).
  auto gap = [&](const AheadItem& a) { return std::max({0.0, a.box.x0 - at.x, at.x - a.box.x1}); };
  std::stable_sort(items.begin(), items.end(), [&](const AheadItem& a, const AheadItem& b) {
    if (a.hazard != b.hazard) return a.hazard;
    if (gap(a) != gap(b)) return gap(a) < gap(b);
    if (a.box.x0 != b.box.x0) return a.box.x0 < b.box.x0;
    if (a.box.y0 != b.box.y0) return a.box.y0 < b.box.y0;
    return a.id < b.id;
  });
  if (items.size() > kDriveAheadMax) items.resize(kDriveAheadMax);
  nlohmann::ordered_json ahead = nlohmann::ordered_json::array();
  for (const auto& it : items) {
    nlohmann::ordered_json o;
    o["x"] = drive_number(it.box.x0);
    o["y"] = drive_number(it.box.y0);
    o["w"] = drive_number(it.box.x1 - it.box.x0);
    o["h"] = drive_number(it.box.y1 - it.box.y0);
    o["kind"] = it.kind;
    o["id"] = it.id;
    o["vx"] = drive_number(it.v.x);
    o["vy"] = drive_number(it.v.y);
    o["angle"] = drive_number(it.angle);
    o["harm"] = it.harm;
    if (it.stomp_from) o["stomp_from"] = it.stomp_from;
    if (it.shapes.size() == 1 && it.shapes[0]->circle) {
      o["shape"] = "circle";
      o["cx"] = drive_number(it.shapes[0]->centre.x);
      o["cy"] = drive_number(it.shapes[0]->centre.y);
      o["r"] = drive_number(it.shapes[0]->radius);
    } else if (it.shapes.empty()) {
      o["shape"] = "point";
    } else {
      o["shape"] = "poly";
      nlohmann::ordered_json polys = nlohmann::ordered_json::array(), circles = nlohmann::ordered_json::array();
      for (const FixtureShape* f : it.shapes) {
        if (f->circle) {
          circles.push_back({drive_number(f->centre.x), drive_number(f->centre.y), drive_number(f->radius)});
          continue;
        }
        nlohmann::ordered_json pts = nlohmann::ordered_json::array();
        for (const Point& p : f->points) pts.push_back({drive_number(p.x), drive_number(p.y)});
        polys.push_back(std::move(pts));
      }
      o["points"] = std::move(polys);
      if (!circles.empty()) o["circles"] = std::move(circles);
    }
    ahead.push_back(std::move(o));
  }
  st["ahead"] = std::move(ahead);
  return st;
}

nlohmann::ordered_json play_level(Game& game, const PlayOptions& opts,
                                  const std::function<bool(std::uint64_t)>& after_frame, std::string* error) {
  Engine& engine = game.engine;
  game.startup();
  game.globals.Never_die = opts.never_die;
  LevelRequest req;
  req.layout = opts.layout;
  req.folder = opts.folder;
  req.file = opts.file;
  // An early module of root/ is none of the numbered levels, whatever its name.
  req.level_index = opts.folder == ModuleFolder::Levels ? level_index_of(opts.layout) : 0;
  req.hero_index = opts.hero;
  req.powerups = opts.powerups;
  if (!game.setup_level(req, error)) return nullptr;
  nlohmann::ordered_json continued;
  if (opts.from_checkpoint > 0) {
    // The way there, flown by the autopilot that cannot die.
    PlayOptions there;
    there.layout = opts.layout;
    there.folder = opts.folder;
    there.file = opts.file;
    there.hero = opts.hero;
    there.autopilot = true;
    there.never_die = true;
    there.powerups = opts.powerups;
    const std::uint64_t want = opts.from_checkpoint;
    auto reached = play_level(game, there, [&](std::uint64_t) { return game.session->save_point.stored() < want; }, error);
    if (reached.is_null()) return nullptr;
    if (game.session->save_point.stored() < want || !game.session->save_point.last()) {
      if (error) *error = "the run met " + std::to_string(game.session->save_point.stored()) + " save points, not " +
                          std::to_string(want);
      return nullptr;
    }
    req.checkpoint = game.session->save_point.last();
    game.globals.Never_die = opts.never_die;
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
    if (opts.pause_at && opts.pause_at->first == frame + 1) {
      game.pause();
      engine.run_frames(int(std::min<std::uint64_t>(opts.pause_at->second, kPlayMaxFrames)));
      game.resume();
    }
    DriveReply reply;
    if (opts.drive) {
      reply = opts.drive(frame + 1);
      if (reply.kind == DriveReply::Kind::Quit) break;
    }
    ++frame;
    Point drive_tap_at{cx, cy};
    switch (reply.kind) {
      case DriveReply::Kind::Tap:
        if (game.session->Avatar && !game.session->Avatar->is_removed()) drive_tap_at = game.session->Avatar->local_to_content(0, 0);
        engine.touch("began", drive_tap_at.x, drive_tap_at.y, 1);
        break;
      case DriveReply::Kind::Touch:
      case DriveReply::Kind::Drag:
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
    if (!tap && opts.autopilot && frame >= opts.autopilot_from && game.session->Avatar && !game.session->Avatar->is_removed())
      tap = pilot.wants_tap(game);
    if (tap) {
      pilot.tapped();
      engine.touch("began", cx, cy);
    }
    engine.run_frames(1);
    pilot.frame_ran();
    if (tap) engine.touch("ended", cx, cy);
    if (reply.kind == DriveReply::Kind::Tap) engine.touch("ended", drive_tap_at.x, drive_tap_at.y, 1);
    if (after_frame && !after_frame(frame)) break;
    if (engine.quit_requested()) break;
    if ((!opts.frames || opts.drive) && game.result() != LevelResult::None) break;
  }

  nlohmann::ordered_json out;
  out["layout"] = opts.layout;
  if (opts.folder != ModuleFolder::Levels) out["folder"] = folder_name(opts.folder);
  out["frames"] = frame;
  out["result"] = game.result() == LevelResult::None ? "running" : to_string(game.result());
  out["score"] = game.session->Score;
  out["coins"] = game.session->Coins_collected;
  out["followers"] = game.session->Followers.size();
  out["state"] = to_string(game.avatar_state());
  out["level_width"] = game.session->Level_width;
  out["camera_x"] = game.session->myLevel ? game.session->myLevel->cameraPos.x : 0.0;
  if (!continued.is_null()) out["checkpoint"] = continued;
  return out;
}

}  // namespace wb
