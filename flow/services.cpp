/*
 * Works on the session and engine reached through Game: points go into the session's score and
 * appear as text, sounds play if the save's options allow, save points turn the session's state
 * into a checkpoint, and the hero's position builds a path that can be queried by x. The classes
 * do not call one another. Trail needs its points in increasing x, which add_point keeps and both
 * lookups depend on.
 */
#include "flow/services.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

// ---- score ----

ScoreAdd::ScoreAdd(Value p, const DisplayObject& at, bool in_its_parent)
    : points(std::move(p)), text_position{at.x, at.y} {
  if (in_its_parent) text_group = at.parent();
}

namespace {

std::optional<double> points_of(const Value& v) {
  // An infinite or NaN number yields nothing; once added to Score it could not be subtracted out
  // again.
  if (const double* d = std::get_if<double>(&v)) return std::isfinite(*d) ? std::optional(*d) : std::nullopt;
  if (const std::string* s = std::get_if<std::string>(&v)) return parse_number(*s);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

}  // namespace

double ScoreService::add(const ScoreAdd& a, DisplayRef* shown) {
  const auto pts = points_of(a.points);
  if (!pts) {
    g_.warn("points that are not a number", "score: points that are not a number");
    return 0;
  }
  g_.session->Score += *pts;

  DisplayRef group = a.text_group;
  if (!group || group->is_removed()) group = g_.session->Avatar_group;
  if (!group || group->is_removed()) group = g_.engine.stage.root();
  const double w = g_.engine.stage.content_width;
  const double size = a.text_size > 0 ? a.text_size : w * 0.04;
  const double ms = a.text_duration > 0 ? a.text_duration : kDefaultDurationMs;
  auto text = texts_.show(group, format_number(*pts), a.text_position, size, ms);
  if (shown) *shown = text;
  return *pts;
}

// ---- sounds ----

bool Sounds::sound_on() const {
  return g_.save.record().is_set({"options", "sound"});
}

bool Sounds::music_on() const {
  return g_.save.record().flag({"options", "music"}).value_or(false);
}

bool Sounds::play(const std::string& name) {
  if (!sound_on()) return false;
  auto path = g_.engine.system.resource_path("sounds", name + ".wav");
  if (!path) return false;
  g_.engine.audio().play_effect(*path);
  return true;
}

bool Sounds::play_music(const std::string& name, bool keep_if_same, bool loop) {
  if (!music_on() || name.empty()) return false;
  if (keep_if_same && current_ == name) return true;
  auto path = g_.engine.system.resource_path("sounds", name + ".wav");
  if (!path) return false;
  g_.engine.audio().play_music(*path, loop ? -1 : 0);
  // Set only once a file is found, so a missing track leaves the earlier name standing for the
  // keep_if_same test.
  current_ = name;
  if (g_.session->bgLevel) g_.session->bgLevel->fields.set("cur_music", name);
  return true;
}

void Sounds::stop_music() {
  g_.engine.audio().stop_music();
  current_.clear();
  if (g_.session->bgLevel) g_.session->bgLevel->fields.set("cur_music", std::string());
}

void Sounds::duck_music(bool ducked) { g_.engine.audio().set_music_volume(ducked ? kDuckedVolume : 1.0); }

// ---- save points ----

bool SavePoints::save(const DisplayRef& sp) {
  // insert reports false for a pointer already in the set, so meeting a save point again leaves
  // the checkpoint as it was.
  if (!sp || !stored_.insert(sp.get()).second) return false;
  Checkpoint c;
  c.save_point = sp->name;
  c.x = sp->x;
  c.y = sp->y;
  c.camera_x = g_.session->myLevel ? g_.session->myLevel->cameraPos.x : 0;
  c.score = g_.session->Score;
  c.coins = g_.session->Coins_collected;
  c.followers = int(g_.session->Followers.size());
  c.boss = sp->fields.flag("boss_save_point");
  last_ = c;
  return true;
}

void SavePoints::restore(const Checkpoint& c, const DisplayRef& sp) {
  last_ = c;
  // Counting it as met makes a later save there return false, so it cannot replace the restored
  // checkpoint.
  if (sp) stored_.insert(sp.get());
}

void SavePoints::reset() {
  last_.reset();
  stored_.clear();
}

// ---- trail ----

void Trail::update() {
  if (g_.session->Avatar && !g_.session->Avatar->is_removed()) add_point(g_.session->Avatar->x, g_.session->Avatar->y);
}

void Trail::add_point(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  // The path only runs forward; a step back replaces the newest points.
  while (!pts_.empty() && pts_.back().x >= x) pts_.pop_back();
  // With points at x 10, 20 and 30, adding x 20 has dropped the last two, so x stays strictly
  // increasing.
  pts_.push_back({x, y});
  const double keep_from = x - kKeepUnits;
  auto first = std::find_if(pts_.begin(), pts_.end(), [&](const Point& p) { return p.x >= keep_from; });
  // One point before the kept stretch stays, so heights at its edge can still be interpolated:
  // with the newest at 5000 and neighbours at 1990 and 2005, 1990 survives.
  if (first != pts_.begin() && first != pts_.end()) pts_.erase(pts_.begin(), first - 1);
}

std::optional<double> Trail::get_y(double x) const {
  if (pts_.empty() || x < pts_.front().x || x > pts_.back().x) return std::nullopt;
  auto hi = std::lower_bound(pts_.begin(), pts_.end(), x, [](const Point& p, double v) { return p.x < v; });
  if (hi->x == x || hi == pts_.begin()) return hi->y;
  auto lo = hi - 1;
  // Strictly increasing x keeps the divisor above zero. Between (10, 100) and (20, 140), x 15
  // gives t 0.5 and height 120.
  const double t = (x - lo->x) / (hi->x - lo->x);
  return lo->y + (hi->y - lo->y) * t;
}

std::optional<double> Trail::get_angle(double x) const {
  if (pts_.size() < 2 || x < pts_.front().x || x > pts_.back().x) return std::nullopt;
  auto hi = std::lower_bound(pts_.begin(), pts_.end(), x, [](const Point& p, double v) { return p.x < v; });
  // The first point has no segment before it, so it takes the one after.
  if (hi == pts_.begin()) ++hi;
  auto lo = hi - 1;
  return std::atan2(hi->y - lo->y, hi->x - lo->x) * 180.0 / M_PI;
}

}  // namespace wb
