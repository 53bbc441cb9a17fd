/*
 * Builds animated cut-out sprites from JSON entity files and poses them as time passes. The
 * factory parses an entity once, caches it and shares it read-only among its sprites; each part
 * becomes a holder group with the drawn shape inside. A tick advances a state clock and a clip
 * clock, then apply_pose samples both layers and writes the result to the holders. Poses are
 * computed from the definition, not from the previous pose, so rounding errors do not build up.
 */
#include "engine/sprite_factory.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/shown_text.h"

namespace wb {

using nlohmann::json;

namespace {

// How long, in ms, a clip that a loaded entity lacks counts as playing, so code waiting for
// on_action_end still hears its end.
constexpr double kMissingClipMs = 500;

// Takes "#rrggbb", "#rrggbbaa" or an array of three or four numbers. Hex pairs are divided by 255,
// so "#ff8000" gives about (1, 0.502, 0) with alpha 1; array numbers are used unscaled. Other JSON
// types and lengths throw, which makes the entity unreadable.
Color parse_color(const json& j) {
  Color c;
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) throw std::runtime_error("bad colour '" + s + "'");
    if (s[0] != '#') throw std::runtime_error("bad colour '" + s + "'");
    auto byte = [&](int i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0; };
    c = {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0};
    return c;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) throw std::runtime_error("bad colour " + j.dump());
  c.r = j[0].get<double>();
  c.g = j[1].get<double>();
  c.b = j[2].get<double>();
  c.a = j.size() == 4 ? j[3].get<double>() : 1.0;
  return c;
}

Color lerp(const Color& a, const Color& b, double f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}
double lerp(double a, double b, double f) { return a + (b - a) * f; }

// Linear between the surrounding keys, held before the first and after the last.
template <class T>
T sample(const Keys<T>& k, double t) {
  // The keys must be non-empty and sorted: apply_pose skips empty lists and from_json sorts them.
  // These two exits also make sure upper_bound lands inside the list, so it - 1 exists.
  if (t <= k.front().first) return k.front().second;
  if (t >= k.back().first) return k.back().second;
  // Finds the first key later than t. With keys (0, 0) and (400, 10) at t = 100, f is 0.25 and the
  // value 2.5. Two inner keys at one time make a jump, as the second is then the lower key.
  auto it = std::upper_bound(k.begin(), k.end(), t, [](double v, const auto& e) { return v < e.first; });
  const auto& hi = *it;
  const auto& lo = *(it - 1);
  double span = hi.first - lo.first;
  double f = span > 0 ? (t - lo.first) / span : 1.0;
  return lerp(lo.second, hi.second, f);
}

bool sample_step(const Keys<bool>& k, double t) {
  bool v = k.front().second;
  for (const auto& [kt, kv] : k) {
    if (kt > t) break;
    v = kv;
  }
  return v;
}

template <class T>
void sort_keys(Keys<T>& k) {
  // Stable, so keys that share a time keep their file order and a jump goes the way the file wrote
  // it.
  std::stable_sort(k.begin(), k.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace

// ---- entity data ----

int EntityDef::part_index(const std::string& part) const {
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].name == part) return static_cast<int>(i);
  // The same number as kRootTrack, so a caller filling tracks must tell a missing part from the
  // root by name, as from_json does.
  return -1;
}

EntityDef EntityDef::from_json(const std::string& name, const json& j) {
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  EntityDef d;
  d.name = name;
  d.width = j.value("width", 64.0);
  d.height = j.value("height", d.width);
  d.default_action = j.value("default", std::string());
  if (j.contains("default_color")) d.default_color = parse_color(j["default_color"]);
  if (j.contains("variants"))
    for (const auto& [k, v] : j["variants"].items()) d.variants[k] = parse_color(v);
  if (j.contains("heading")) d.heading = j["heading"].get<double>();

  for (const auto& p : j.at("parts")) {
    EntityPart part;
    part.name = p.value("name", std::string());
    part.group = p.value("group", std::string());
    part.shape = p.value("shape", std::string("rect"));
    part.x = p.value("x", 0.0);
    part.y = p.value("y", 0.0);
    part.w = p.value("w", 10.0);
    part.h = p.value("h", part.w);
    part.r = p.value("r", 0.0);
    if (part.shape == "circle") part.w = part.h = 2 * part.r;
    if (p.contains("points")) {
      for (const auto& pt : p["points"]) part.points.push_back({pt.at(0).get<double>(), pt.at(1).get<double>()});
      if (part.points.size() < 3) throw std::runtime_error("part '" + part.name + "': polygon needs 3 points");
      // The box around the points replaces x, y, w and h: (0, 0), (40, 0) and (0, 20) give centre
      // (20, 10) and size 40 by 20.
      double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
      for (auto& q : part.points) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
      }
      part.x = (x0 + x1) / 2, part.y = (y0 + y1) / 2, part.w = x1 - x0, part.h = y1 - y0;
    } else if (part.shape == "polygon") {
      throw std::runtime_error("part '" + part.name + "': polygon without points");
    }
    static const std::set<std::string> shapes{"ellipse", "circle", "rect", "polygon", "image"};
    if (!shapes.count(part.shape)) throw std::runtime_error("part '" + part.name + "': unknown shape " + part.shape);
    part.image = p.value("image", std::string());
    part.frame_name = p.value("frame", std::string());
    if (p.contains("fill")) part.fill.color = parse_color(p["fill"]);
    if (p.contains("gradient")) {
      const auto& g = p["gradient"];
      part.fill.type = Paint::Type::Gradient;
      part.fill.color2 = parse_color(g.at("to"));
      part.fill.direction = g.value("direction", 2);
    }
    if (p.contains("stroke")) part.stroke = parse_color(p["stroke"]);
    part.strokeWidth = p.value("strokeWidth", p.contains("stroke") ? 2.0 : 0.0);
    // Must come after the polygon step, so that a polygon without a pivot turns about the centre
    // of its box.
    part.px = part.x, part.py = part.y;
    if (p.contains("pivot")) part.px = p["pivot"].at(0).get<double>(), part.py = p["pivot"].at(1).get<double>();
    part.rotation = p.value("rotation", 0.0);
    part.xScale = p.value("xScale", 1.0);
    part.yScale = p.value("yScale", 1.0);
    part.alpha = p.value("alpha", 1.0);
    part.visible = p.value("visible", true);
    part.z = p.value("z", 0.0);
    part.tint = p.value("tint", false);
    d.parts.push_back(std::move(part));
  }
  // part_index returns the first match, so a second part of the same name could not be reached by
  // a track or by part(). Unnamed parts may repeat.
  for (std::size_t i = 0; i < d.parts.size(); ++i)
    for (std::size_t k = 0; k < i; ++k)
      if (!d.parts[i].name.empty() && d.parts[i].name == d.parts[k].name)
        throw std::runtime_error("two parts named '" + d.parts[i].name + "'");

  if (j.contains("color_map")) {
    d.color_map = j["color_map"].get<std::vector<std::string>>();
  }
  for (const auto& part : d.parts)
    if (part.tint && std::find(d.color_map.begin(), d.color_map.end(), part.name) == d.color_map.end())
      d.color_map.push_back(part.name);

  if (j.contains("actions")) {
    for (const auto& [aname, a] : j["actions"].items()) {
      EntityAction act;
      act.name = aname;
      act.duration = a.value("duration", 500.0);
      act.loop = a.value("loop", false);
      // Sampling takes fmod by the duration, so zero must not get through; the negated test also
      // turns away NaN.
      if (!(act.duration > 0)) throw std::runtime_error("action '" + aname + "': duration must be > 0");
      if (a.contains("tracks")) {
        for (const auto& [pname, keys] : a["tracks"].items()) {
          // "root" means the figure even if a part bears that name. Both a missing part and the
          // root give a negative index, so the next check looks at the name again.
          int idx = pname == "root" ? EntityAction::kRootTrack : d.part_index(pname);
          if (idx < 0 && pname != "root") throw std::runtime_error("action '" + aname + "': no part '" + pname + "'");
          PartTrack& tr = act.tracks[idx];
          for (const auto& k : keys) {
            // Each property has its own list, so a keyframe that gives only x leaves rotation to
            // be interpolated between the keyframes that do name it.
            double t = k.value("t", 0.0);
            if (k.contains("x")) tr.x.emplace_back(t, k["x"].get<double>());
            if (k.contains("y")) tr.y.emplace_back(t, k["y"].get<double>());
            if (k.contains("rotation")) tr.rotation.emplace_back(t, k["rotation"].get<double>());
            if (k.contains("xScale")) tr.xScale.emplace_back(t, k["xScale"].get<double>());
            if (k.contains("yScale")) tr.yScale.emplace_back(t, k["yScale"].get<double>());
            if (k.contains("scale")) {
              tr.xScale.emplace_back(t, k["scale"].get<double>());
              tr.yScale.emplace_back(t, k["scale"].get<double>());
            }
            if (k.contains("alpha")) tr.alpha.emplace_back(t, k["alpha"].get<double>());
            if (k.contains("visible")) tr.visible.emplace_back(t, k["visible"].get<bool>());
            if (k.contains("fill")) tr.fill.emplace_back(t, parse_color(k["fill"]));
          }
          sort_keys(tr.x), sort_keys(tr.y), sort_keys(tr.rotation), sort_keys(tr.xScale);
          sort_keys(tr.yScale), sort_keys(tr.alpha), sort_keys(tr.visible), sort_keys(tr.fill);
        }
      }
      d.actions.emplace(aname, std::move(act));
    }
  }
  if (!d.default_action.empty() && !d.actions.count(d.default_action))
    throw std::runtime_error("default action '" + d.default_action + "' is not defined");
  return d;
}

void SpriteDiagnostics::once(std::string_view kind, const std::string& line) {
  // A line already said stops here and does not use up its kind's allowance.
  if (!said.insert(line).second) return;
  if (kinds.take(kind) && engine) engine->system.log(line);
}

// ---- sprite ----

Sprite::Sprite() : DisplayObject(Kind::Group) {}

// The pointer leads into def_'s map and stays valid while def_ is held, which is what lets
// state_def_ and action_def_ be kept between ticks.
const EntityAction* Sprite::find(const std::string& name) const {
  if (!def_) return nullptr;
  auto it = def_->actions.find(name);
  return it == def_->actions.end() ? nullptr : &it->second;
}

bool Sprite::has_action(const std::string& name) const { return find(name) != nullptr; }

bool Sprite::check(const std::string& name, const char* what) {
  if (find(name)) return true;
  // A placeholder already said its entity is unknown; its actions need no more lines.
  if (def_ && diag_) diag_->once("actions and states sprites lack",
                                "sprite '" + shown_text(entity_) + "': no " + what + " '" + shown_text(name) + "'");
  return false;
}

// Starts from zero even when the same clip is running, and the clip it replaces ends without
// on_action_end. An unknown name is stored with a null definition, which is how update_marker and
// tick recognise it. The whole pose is redone because parts the former clip moved may have no
// track in the new one.
void Sprite::play_action(const std::string& name, bool hold_last_frame) {
  check(name, "action");
  action_ = name;
  action_def_ = name.empty() ? nullptr : find(name);
  action_ms_ = 0;
  hold_ = hold_last_frame;
  held_ = false;
  apply_pose();
}

void Sprite::set_state(const std::string& name, double start_fraction) {
  const EntityAction* a = find(name);
  if (name == state_ && start_fraction == 0) return;
  check(name, "state");
  state_ = name;
  state_def_ = name.empty() ? nullptr : a;
  // A fraction of 0.25 in an 800 ms state starts at 200 ms. NaN and infinities become 0; a
  // fraction of 1 gives the full length, which fmod in apply_pose wraps to 0.
  double f = std::clamp(std::isfinite(start_fraction) ? start_fraction : 0.0, 0.0, 1.0);
  state_ms_ = a ? f * a->duration : 0;
  apply_pose();
}

void Sprite::clear_state() {
  state_.clear();
  state_def_ = nullptr;
  state_ms_ = 0;
  apply_pose();
}

// Drops the clip without calling on_action_end. The state's clock kept running underneath, so the
// loop shows at its current phase and not from its start.
void Sprite::stop_action() {
  action_.clear();
  action_def_ = nullptr;
  action_ms_ = 0;
  held_ = hold_ = false;
  apply_pose();
}

std::string Sprite::current_action() const { return action_.empty() ? state_ : action_; }

DisplayRef Sprite::part(const std::string& name) const {
  if (!def_) return nullptr;
  int i = def_->part_index(name);
  return i < 0 ? nullptr : shapes_[i];
}

DisplayRef Sprite::part_holder(const std::string& name) const {
  if (!def_) return nullptr;
  int i = def_->part_index(name);
  return i < 0 ? nullptr : holders_[i];
}

// Matches against the sprite's own copy of the colour map, so changing it affects this sprite
// alone. It writes tint and not fill: apply_pose rewrites fill.color but leaves tint alone, so the
// colour outlasts the animation. Parts not listed keep the tint they had.
void Sprite::set_custom_color(double r, double g, double b, double a) {
  if (!def_) return;
  for (std::size_t i = 0; i < def_->parts.size(); ++i) {
    const auto& p = def_->parts[i];
    bool listed = std::any_of(color_map.begin(), color_map.end(), [&](const std::string& n) {
      return n == p.name || (!p.group.empty() && n == p.group);
    });
    if (listed) shapes_[i]->tint = {r, g, b, a};
  }
}

bool Sprite::set_variant(const std::string& name) {
  if (!def_) return false;
  auto it = def_->variants.find(name);
  if (it == def_->variants.end()) return false;
  set_custom_color(it->second.r, it->second.g, it->second.b, it->second.a);
  return true;
}

void Sprite::update_marker() {
  if (!def_) return;
  // The layer on top decides: a known clip hides the marker even over an unknown state, and the
  // marker returns when that clip ends.
  bool missing = (!action_.empty() && !action_def_) || (action_.empty() && !state_.empty() && !state_def_);
  // Made at the first need, then only shown or hidden. A 100 wide entity gets a marker of 40;
  // below a width of 40 the minimum of 16 holds.
  if (missing && !marker_ && stage_) {
    marker_ = make_missing_marker(*stage_, shared_from_this(), std::max(16.0, def_->width * 0.4));
  }
  if (marker_) marker_->isVisible = missing;
}

void Sprite::apply_pose(bool all_parts) {
  update_marker();
  if (!def_) return;
  const EntityAction* st = state_def_;
  const EntityAction* ac = action_def_;
  // The state wraps while the clip stops at its end: an 800 ms state at 1000 ms is sampled at 200,
  // an 800 ms clip at 800.
  double st_t = st ? std::fmod(state_ms_, st->duration) : 0;
  double ac_t = ac ? std::min(action_ms_, ac->duration) : 0;
  // Both layers' tracks are sorted by part, so one walk along them pairs
  // each part with its tracks without a look-up.
  using Tracks = std::map<int, PartTrack>::const_iterator;
  // Value-initialised iterators compare equal, so an absent layer looks like one already walked to
  // its end.
  Tracks si{}, se{}, ai{}, ae{};
  if (st) si = st->tracks.begin(), se = st->tracks.end();
  if (ac) ai = ac->tracks.begin(), ae = ac->tracks.end();
  const int n = static_cast<int>(def_->parts.size());
  for (int i = EntityAction::kRootTrack; i < n; ++i) {
    if (!all_parts) {
      // Only the tracked parts move; the others keep the rest pose the last
      // whole pass gave them.
      const int next = std::min(si != se ? si->first : n, ai != ae ? ai->first : n);
      // With tracks for parts 0 and 3 out of 5, the pass visits 0, then 3, then next is 5 and it
      // ends. This relies on the iterators below moving on once their part is met.
      if (next >= n) break;
      i = next;
    }
    const PartTrack* ts = si != se && si->first == i ? &(si++)->second : nullptr;
    const PartTrack* ta = ai != ae && ai->first == i ? &(ai++)->second : nullptr;
    // The root is no part of the file, so a default one stands in: pivot 0, scale 1, alpha 1,
    // visible.
    static const EntityPart kRoot{};
    const EntityPart& p = i < 0 ? kRoot : def_->parts[i];
    double ox = 0, oy = 0, rot = 0, xs = 1, ys = 1, al = p.alpha;
    bool vis = p.visible;
    Color fill = p.fill.color;
    // Each property a track holds replaces the value from the layer below, so the clip has to be
    // applied second. A clip that keys only rotation leaves the state's x and y in force.
    auto layer = [&](const PartTrack* tr, double t) {
      if (!tr) return;
      if (!tr->x.empty()) ox = sample(tr->x, t);
      if (!tr->y.empty()) oy = sample(tr->y, t);
      if (!tr->rotation.empty()) rot = sample(tr->rotation, t);
      if (!tr->xScale.empty()) xs = sample(tr->xScale, t);
      if (!tr->yScale.empty()) ys = sample(tr->yScale, t);
      if (!tr->alpha.empty()) al = sample(tr->alpha, t);
      if (!tr->visible.empty()) vis = sample_step(tr->visible, t);
      if (!tr->fill.empty()) fill = sample(tr->fill, t);
    };
    layer(ts, st_t);
    layer(ta, ac_t);
    DisplayObject& h = i < 0 ? *figure_ : *holders_[i];
    // The holder sits at the pivot and build_parts placed the shape relative to it, so turning and
    // scaling happen about the pivot.
    h.x = p.px + ox;
    h.y = p.py + oy;
    h.rotation = p.rotation + rot;
    h.xScale = p.xScale * xs;
    h.yScale = p.yScale * ys;
    h.alpha = std::clamp(al, 0.0, 1.0);
    h.isVisible = vis;
    // Only the first colour is animated; a gradient keeps its color2.
    if (i >= 0 && painted_[i]) shapes_[i]->fill.color = fill;
  }
}

void Sprite::tick(double dt) {
  if (is_removed() || !def_) return;
  double ms = dt * 1000.0 * time_scale;
  if (!state_.empty()) state_ms_ += ms;
  if (const EntityAction* st = state_def_)
    if (state_ms_ >= st->duration) state_ms_ = std::fmod(state_ms_, st->duration);
  std::string ended;
  if (!action_.empty() && !held_) {
    action_ms_ += ms;
    const EntityAction* ac = action_def_;
    double len = ac ? ac->duration : kMissingClipMs;
    if (action_ms_ >= len) {
      // Copied because action_ may be cleared below while the callback still needs the name. Time
      // past the clip's end is dropped.
      ended = action_;
      if (hold_) {
        action_ms_ = len;
        held_ = true;
      } else {
        action_.clear();
        action_def_ = nullptr;
        action_ms_ = 0;
      }
    }
  }
  // A clip that let go leaves its parts to the state: all of them are posed again.
  apply_pose(!ended.empty() && !held_);
  // Called last, with the clip released or held and the pose written, so a handler can start the
  // next clip with play_action and nothing here overwrites it.
  if (!ended.empty() && on_action_end) on_action_end(*this, ended);
}

// ---- factory ----

DisplayRef make_missing_marker(Stage& stage, const DisplayRef& parent, double size) {
  auto g = stage.new_group(parent);
  auto box = stage.new_rect(g, 0, 0, size, size);
  box->x = box->y = 0;
  box->anchorX = box->anchorY = 0.5;
  box->width = box->height = size;
  box->fill = Paint{};
  box->fill.color = {1, 0, 1, 1};
  box->stroke = {0.1, 0.1, 0.1, 1};
  box->strokeWidth = std::max(1.0, size / 16);
  double h = size / 2, t = std::max(2.0, size / 10);
  for (double sx : {1.0, -1.0}) {
    // A thin strip from corner to corner. For size 64, h = 32 and t = 6.4, giving (-32, -25.6),
    // (-25.6, -32), (32, 25.6) and (25.6, 32); sx = -1 mirrors it onto the other diagonal.
    std::vector<Point> bar{{-h * sx, -h + t}, {(-h + t) * sx, -h}, {h * sx, h - t}, {(h - t) * sx, h}};
    auto cross = stage.new_polygon(g, bar);
    cross->fill = Paint{};
    cross->fill.color = {0.1, 0.1, 0.1, 1};
  }
  return g;
}

// The diagnostics are shared with the sprites made here, so these can still report after the
// factory is gone. The engine behind them is a plain pointer and must outlive them all.
SpriteFactory::SpriteFactory(Engine& engine, std::string dir)
    : engine_(engine), dir_(std::move(dir)), diag_(std::make_shared<SpriteDiagnostics>()) {
  diag_->engine = &engine;
  if (dir_.empty()) dir_ = engine.system.data_dir + "/sprites";
}

std::shared_ptr<const EntityDef> SpriteFactory::entity(const std::string& name) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  std::shared_ptr<const EntityDef> def;
  // The name becomes part of a file path, so it has to pass this test before read_file is called.
  if (!is_plain_name(name)) {
    diag_->once("unknown sprite entities", "sprite: unknown entity '" + shown_text(name) + "'");
  } else if (auto text = engine_.system.read_file(dir_ + "/" + name + ".json"); !text) {
    diag_->once("unknown sprite entities",
                "sprite: unknown entity '" + shown_text(name) + "' (no " + shown_text(name + ".json") + ")");
  } else {
    // Syntax errors and wrong contents both end as a log line and a null definition, which
    // new_sprite turns into a placeholder.
    try {
      def = std::make_shared<const EntityDef>(EntityDef::from_json(name, json::parse(*text)));
    } catch (const std::exception& e) {
      diag_->once("unreadable sprite entities", "sprite: entity '" + shown_text(name) + "' unreadable: " + e.what());
    }
  }
  cache_[name] = def;  // a failure is remembered too: one line per entity
  return def;
}

void SpriteFactory::build_placeholder(Sprite& s) {
  make_missing_marker(engine_.stage, s.shared_from_this(), 64);
  s.width = s.height = 64;
}

// Needs s.def_ set already, because set_custom_color at the end reads it. The holders are not yet
// placed; the apply_pose that follows in new_sprite moves them to their pivots.
void SpriteFactory::build_parts(Sprite& s, const EntityDef& def) {
  Stage& st = engine_.stage;
  s.figure_ = st.new_group(s.shared_from_this());
  auto self = s.figure_;
  std::vector<std::size_t> order(def.parts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Only indices are sorted. The vectors below stay in file order, so a part index from a track
  // fits them directly.
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return def.parts[a].z < def.parts[b].z; });
  s.holders_.assign(def.parts.size(), nullptr);
  s.shapes_.assign(def.parts.size(), nullptr);
  s.painted_.assign(def.parts.size(), 0);
  for (std::size_t i = 0; i < def.parts.size(); ++i) s.painted_[i] = def.parts[i].shape != "image";
  for (std::size_t i : order) {
    const EntityPart& p = def.parts[i];
    auto holder = st.new_group(self);
    holder->name = p.name;
    // With x = 10 and a pivot of 0, cx is 10: the shape sits 10 to the right of the holder's
    // origin and swings around it.
    double cx = p.x - p.px, cy = p.y - p.py;  // shape centre in the holder's frame
    DisplayRef shape;
    if (p.shape == "polygon") {
      std::vector<Point> pts;
      for (const auto& q : p.points) pts.push_back({q.x - p.px, q.y - p.py});
      shape = st.new_polygon(holder, pts);
    } else if (p.shape == "image") {
      if (!p.frame_name.empty()) {
        const SheetData& sheet = hero_sheet();
        int f = sheet.getFrameIndex(p.frame_name);
        // Index 0 means the sheet has no such frame; frame 1 is then drawn in its place.
        if (f == 0)
          diag_->once("sheet frames sprites lack",
                      "sprite '" + shown_text(def.name) + "': no sheet frame '" + shown_text(p.frame_name) + "'");
        shape = st.new_sheet_image(holder, sheet.getSheet(), std::max(f, 1), p.w, p.h);
      } else {
        auto path = engine_.system.resource_path("images", p.image);
        shape = st.new_image(holder, path ? *path : p.image, p.w, p.h);
      }
    } else if (p.shape == "ellipse" || p.shape == "circle") {
      shape = st.new_ellipse(holder, cx, cy, p.w, p.h);
    } else if (p.r > 0) {
      shape = st.new_rounded_rect(holder, cx, cy, p.w, p.h, p.r);
    } else {
      shape = st.new_rect(holder, cx, cy, p.w, p.h);
    }
    // A polygon's points are already relative to the pivot, so it is given no position of its own
    // here.
    if (p.shape != "polygon") {
      shape->x = cx, shape->y = cy;
      shape->anchorX = shape->anchorY = 0.5;
      shape->width = p.w, shape->height = p.h;
      if (p.shape == "rect") shape->cornerRadius = p.r;
    }
    if (p.shape != "image") shape->fill = p.fill;
    shape->stroke = p.stroke;
    shape->strokeWidth = p.strokeWidth;
    shape->name = p.name;
    s.holders_[i] = holder;
    s.shapes_[i] = shape;
  }
  s.width = def.width;
  s.height = def.height;
  // Copied before the default colour is applied, since set_custom_color matches against this map.
  s.color_map = def.color_map;
  if (def.default_color) s.set_custom_color(def.default_color->r, def.default_color->g, def.default_color->b,
                                            def.default_color->a);
}

const SheetData& SpriteFactory::hero_sheet() {
  // Loaded on first use and kept, so the returned reference stays valid while the factory lives.
  if (!hero_sheet_) hero_sheet_ = load_hero_sheet(engine_);
  return *hero_sheet_;
}

const SheetData& SpriteFactory::lightning_sheet() {
  if (!lightning_sheet_) lightning_sheet_ = load_lightning_sheet(engine_);
  return *lightning_sheet_;
}

std::shared_ptr<Sprite> SpriteFactory::new_sprite(const std::string& name, const DisplayRef& parent) {
  auto s = std::make_shared<Sprite>();
  s->anchorX = engine_.stage.default_anchor_x;
  s->anchorY = engine_.stage.default_anchor_y;
  s->entity_ = name;
  s->diag_ = diag_;
  s->stage_ = &engine_.stage;
  if (parent) parent->insert(s);
  s->def_ = entity(name);
  // The shapes must exist before set_state, which poses the sprite. The whole pass after it serves
  // entities without a default state, whose holders would otherwise not be moved to their pivots.
  if (s->def_) {
    build_parts(*s, *s->def_);
    if (!s->def_->default_action.empty()) s->set_state(s->def_->default_action);
    s->apply_pose();
  } else {
    build_placeholder(*s);
  }
  engine_.stage.add_ticker(s);
  return s;
}

}  // namespace wb
