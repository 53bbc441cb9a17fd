// The behaviours of non-player objects: small per-frame steps chosen by the
// view's field `ai` and run by the NPC runtime once per frame.
//
// Every behaviour reads its parameters from the view's fields, which the
// layouts write as strings (converted where read; flags count by presence),
// and the shared clock and camera, and writes the view's x, y, rotation or
// velocity. None keeps state outside the view.
//
//   hover       y: a wave around start_y (hover_pct, hover_speed, hover_type
//               "linear", hover_offset, offset_by_player)
//   sin_rotate  rotation: a swing (sin_rotate_speed, _angle, _base)
//   rotate      rotation: a steady turn (rotate_speed, rotate_base)
//   flap        velocity: flaps up when sunk below next_flap_y (flap_speed,
//               flap_variance, flap_to_binder, flap_to_player)
//   bind        x, y, rotation held to bind_target
//   follow      y toward the hero, turning toward it (follow_speed,
//               follow_no_rotate)
//   pong        y toward the nearest ball (pong_speed)
//   orbit       x, y circling `anchor` (orbital_speed, _radius, _offset)
//
// The waves follow the camera with offset_by_player: the phase then depends
// on where the camera stands, and after the hero's death it runs on with the
// time. Phases are radians; angles degrees, clockwise on screen.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/display.h"
#include "engine/physics.h"
#include "engine/tween.h"
#include "services/ctrans.h"

namespace wb {

struct PlaySession;
class AiTable;

void ai_hover(PlaySession& s, const DisplayRef& view);
void ai_sin_rotate(PlaySession& s, const DisplayRef& view);
void ai_rotate(PlaySession& s, const DisplayRef& view);
void ai_flap(PlaySession& s, const DisplayRef& view);
void ai_follow(PlaySession& s, const DisplayRef& view);
void ai_pong(PlaySession& s, const DisplayRef& view);
void ai_orbit(PlaySession& s, const DisplayRef& view);
// `bind` is the NPC runtime's ai_bind (flow/npc.h).

// Where a hovering view's y will be with the camera at `camera_x` and the
// clock at `total_ms` (while the hero lives): the hover's own wave, so a
// planner sees its swing instead of its motion of the moment; `pct` is its
// swing then when it changes (the dragon's grows as it starts an attack).
// Nullopt for a view that does not hover (a hovering dragon does).
std::optional<double> ai_hover_y_at(const PlaySession& s, const DisplayObject& view, double camera_x, double total_ms,
                                    std::optional<double> pct = std::nullopt);
// Whether the view hovers: the two above give its height.
bool ai_hovers(const DisplayObject& view);
// The same at many places and clocks, camera_x[i] with total_ms[i] and the
// swing pct[i] (where given) giving out[i], the hover's settings read once;
// false (out untouched) for a view that does not hover.
bool ai_hover_ys_at(const PlaySession& s, const DisplayObject& view, std::span<const double> camera_x,
                    std::span<const double> total_ms, std::span<const std::optional<double>> pct,
                    std::span<double> out);
// A hovering view's wave as its fields give it, to be kept while they stand
// unwritten and asked for its heights at many places and clocks again and
// again; nullopt for a view that does not hover.
struct HoverWave {
  double pct = 0.02, k = 0.006, offset = 0;  // its swing (a share of the height), radians per ms, phase
  bool linear = false, by_player = false;
  double start_y = 0;
};
std::optional<HoverWave> ai_hover_wave(const DisplayObject& view);
// ai_hover_ys_at of a wave read before.
void ai_hover_ys_at(const PlaySession& s, const HoverWave& wave, std::span<const double> camera_x,
                    std::span<const double> total_ms, std::span<const std::optional<double>> pct,
                    std::span<double> out);

// Fills the table with every behaviour above and the three bosses' steps.
void register_behaviours(AiTable& ai);

// ---- shared by the three bosses ----
class Sprite;
namespace boss_detail {

// Screen units: percent of the content width or height.
double pct_w(const PlaySession& s, double pct);
double pct_h(const PlaySession& s, double pct);
// The animated sprite a view shows (its `sprite` field), or the view itself
// when it is one (the sub-bosses, the serpent's segments).
std::shared_ptr<Sprite> sprite_of(const DisplayRef& view);
// Loops `name`, or `fallback` when the entity has no such action.
void loop(const std::shared_ptr<Sprite>& s, const std::string& name, const std::string& fallback = "");
void play_once(const std::shared_ptr<Sprite>& s, const std::string& name);
// The horizontal parallax speed of the layer "Flag" (0 stops the level's end
// from approaching during a fight).
void set_flag_speed(PlaySession& s, double speed_x);
// restrict_x_pct of Avatar_globals glides to `to` on the pausable clock.
CtransRef glide_hero(PlaySession& s, double to, double ms, CtransEasing curve,
                     std::optional<std::string> group = std::nullopt);
// A pausable timer on `target` (cancelled with it by cancelItem).
CtransRef timer_on(PlaySession& s, const DisplayRef& target, double ms, std::optional<std::string> group,
                   std::function<void()> fn);
// A platform tween of the view's properties (no properties: a timer).
TweenId tween(PlaySession& s, const DisplayRef& target, std::map<std::string, double> to, double ms, double delay = 0,
              Easing curve = {}, std::string tag = "", std::function<void()> done = {}, int iterations = 1);
// Every follower fades out (they keep following, unseen).
void hide_followers(PlaySession& s);
// A circular body: static or kinematic sensor, or dynamic.
void round_body(PlaySession& s, const DisplayRef& view, BodyType type, double radius, std::uint16_t category,
                std::uint16_t mask, bool sensor = false, double density = 1, double friction = 0.2,
                double bounce = 0, double gravity_scale = 1);
// Stores the clean-up npc_deinit calls with the view.
void set_deinit(DisplayObject& view, std::function<void(PlaySession&, const DisplayRef&)> fn);
void unlock(PlaySession& s, const std::string& key);
// A module's state kept on its boss's view, typed (so a fresh game starts with none).
template <class T>
struct BossStateSlot : ObjectData {
  std::shared_ptr<T> state;
};
template <class T>
std::shared_ptr<T> state_of(const DisplayObject& view) {
  const auto* s = view.data.find<BossStateSlot<T>>();
  return s ? s->state : nullptr;
}
template <class T>
void set_state_of(DisplayObject& view, std::shared_ptr<T> st) {
  view.data.get<BossStateSlot<T>>().state = std::move(st);
}
// A boss's stage is typed on its state; its `ai` name follows it, because the
// NPC runtime steps the boss by that name and scripts read it. A stage whose
// name is "" leaves the boss without a behaviour. `held` is null on a boss
// whose state is gone: the name is still written.
template <class Stage>
void enter_stage(DisplayObject& boss, Stage* held, Stage stage) {
  if (held) *held = stage;
  const char* ai = to_string(stage);
  if (*ai) boss.fields.set("ai", std::string(ai));
  else boss.fields.erase("ai");
}

}  // namespace boss_detail

}  // namespace wb
