// The hero controller: turns a hero record into a hero group (the playing
// hero, a caged hero, a follower or a menu preview), gives the playing hero
// its body, applies the power-ups, resolves its contacts, flies it every
// frame with its line of followers, and carries out its death and its
// victory at the flag.
//
// A hero group keeps its HeroState typed (flow/hero_state.h) and the rest in
// its own fields, by the names the rest of the game reads: "hp",
// "sprite", "supersized", "invincible", "dying", "is_follower" ... What the
// whole line has going in a level (laser, shield, steering, magnet, stomp
// combo) is the level's AvatarRun.
//
// Coordinates: hero groups sit in Avatar_group, inside the layer "Player",
// whose frame is also the physics world's. Places the game gives in screen
// units (percent of the content width or height) go through that layer's
// offset, so they stay where they are meant on the screen however far the
// camera has run.
//
// A contact never changes bodies inside the physics event: what it causes is
// deferred to a pausable ctrans timer of 0 to 10 ms; velocities are set at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/call_scope.h"
#include "engine/display.h"
#include "engine/emitter.h"
#include "engine/events.h"
#include "engine/sprite_factory.h"
#include "engine/sprite_sheet.h"
#include "engine/tween.h"
#include "engine/value.h"
#include "flow/hero_state.h"
#include "flow/level_part.h"
#include "gameplay/contact_handlers.h"
#include "gameplay/heroes.h"
#include "services/ctrans.h"

namespace wb {

class Game;
class HeroSystem;
struct PlaySession;

// A power-up: any of these, in seconds. Only the shield and the steering
// control take -1 as "no end"; any other duration <= 0 ends at once.
struct PowerupRecord {
  std::optional<double> grow_duration{}, laser_duration{}, shield_duration{}, control_duration{}, magnet_duration{};
  // A layout object's (or any record's) fields, strings read as numbers.
  static PowerupRecord from_fields(const PropStore& f);
  // A kind chosen before the level: "size" 8 s, "shield" until hit, "magnet"
  // 25 s, "control" for the rest of the level; nothing for anything else.
  static std::optional<PowerupRecord> from_kind(const std::string& kind);
};

// Plays a flap or death effect of a type other than "vfx" on a hero.
using HeroEffectFn = std::function<void(PlaySession&, const DisplayRef& hero, const EffectRecord&)>;

// What the hero's frame reads of a hero group (the playing hero or a
// follower) every frame, converted from its fields at `version` and read
// again once anything writes them; the frame's own writes (last_x ...) go
// straight to the field and keep it current.
struct HeroFacts {
  static constexpr std::uint64_t kUnread = ~std::uint64_t{0};
  DisplayRef hero;  // whose (held, so no other group takes its place)
  std::uint64_t version = kUnread;
  bool supersized = false;
  std::optional<double> grow_scale;
  double cur_grow_scale = 0;
  std::optional<double> fade_pct;  // avatar_fade_pct, while a follower glides into the lead
  double fade_start_x = 0;
  std::optional<double> fire_next;  // fire_next_timer
  Value* fire_next_slot = nullptr;
  std::optional<double> last_x, last_offset_x;
  Value* last_x_slot = nullptr;
  Value* last_offset_x_slot = nullptr;
  std::optional<double> fade_time_start;  // follower_fade_time_start
  double fade_time_end = 0;
  std::optional<double> fade_start_y;
  double hp = 0;
  std::shared_ptr<Sprite> sprite;
  std::vector<std::shared_ptr<Emitter>>* emitters = nullptr;
  // Each riding emitter's offset (vfx_x, vfx_y), read at its own fields' version.
  struct Ride {
    std::shared_ptr<Emitter> emitter;
    std::uint64_t version = kUnread;
    Point offset;
  };
  std::vector<Ride> rides;
};

// What the hero has going in one level, the hero's part of the level's
// session: made by the hero system's reset before the level is built and
// destroyed with the session, so no power-up, combo or steering carries over
// and none needs a reset of its own. The timers and tweens the hero starts
// for the level are its own: its end cancels those still pending, so none
// of their callbacks runs after the level (the tweens go with the level's
// call scope, the pausable timers with the run).
struct AvatarRun final : LevelPart {
  // `calls`: the level's own scope, which the run's tweens go through.
  AvatarRun(Ctrans& ctrans, CallScope& calls) : ctrans_(ctrans), calls_(calls) {}
  ~AvatarRun() override;
  AvatarRun(const AvatarRun&) = delete;
  AvatarRun& operator=(const AvatarRun&) = delete;

  // Hero groups' facts, in the order first met (a deque: a reference stays
  // good while others are added).
  std::deque<HeroFacts> facts;
  bool laser_on = false;
  DisplayRef magnet_circle;
  bool shield_on = false;
  DisplayRef shield_image;
  bool control_on = false;
  std::optional<Point> touch_target;  // in Avatar_group's frame
  double target_nudge = 0;            // px a frame, from the up and down keys
  int stomp_combo = 1;
  // Boss fights started in this level: a trigger met again (a body rebuilt
  // inside it) does not start the fight twice.
  std::set<int> bosses_started;
  CtransRef laser_timer, control_timer, shield_timer, magnet_timer;
  // The latest supersize; an earlier one's shrink no longer ends it.
  unsigned supersize_serial = 0;

  // Runs fn after ms on the pausable ctrans clock, unless `alive` (when
  // given) has been removed meanwhile.
  CtransRef later(double ms, const DisplayRef& alive, std::function<void()> fn);
  // A tween of the engine's (not paused with the game) for the level.
  TweenId tween(const DisplayRef& target, TweenParams p);
  // Same on the platform's clock: a tween without properties on `alive`, so
  // it ends silently with it.
  void plain_later(double ms, const DisplayRef& alive, std::function<void()> fn);

 private:
  Ctrans& ctrans_;
  CallScope& calls_;
  std::vector<CtransRef> timers_;
};

// Degrees a second the hero turns toward its heading: about ten degrees a
// frame at 30 fps, so a flap tips the nose up over a quarter second.
constexpr double kHeroTurnRate = 300;

// The hero's run of the level being played (the session's hero part);
// std::logic_error when no level has been set up for the hero.
AvatarRun& avatar_run(PlaySession& s);
// The same, or nullptr outside a level.
AvatarRun* find_avatar_run(PlaySession& s);
// A fresh run for the level about to be built.
std::unique_ptr<AvatarRun> make_avatar_run(PlaySession& s);

// The hero controller behind the game's hero slot (gameplay/avatar_system.cpp):
// it reaches the level being played through the game's current session.
std::shared_ptr<HeroSystem> make_avatar_system(Game& game);

// ---- creation, bodies and power-ups ----

DisplayRef avatar_create_from_data(PlaySession& s, const HeroRecord& entry, const DisplayRef& group, bool with_cage,
                                   bool with_name);
// mode "normal" or "invincible".
void avatar_create_physics(PlaySession& s, const DisplayRef& hero, const std::string& mode, double scale);
void avatar_make_invincible(PlaySession& s, const DisplayRef& hero);
// How long a hero made invincible blinks before hazards meet it again.
constexpr double kInvincibleMs = 1000;
void avatar_set_active(PlaySession& s, const DisplayRef& hero);
void avatar_apply_powerup(PlaySession& s, const DisplayRef& hero, const PowerupRecord& p);
std::string avatar_get_verb(PlaySession& s, const DisplayRef& hero);
// The hero's reset before a level: the followers' line emptied and a fresh
// run for the level returned, for its session to own.
std::unique_ptr<AvatarRun> avatar_game_init(PlaySession& s);
void avatar_group_destroy(PlaySession& s);
void avatar_start_effects(PlaySession& s, const DisplayRef& hero, bool active);
void avatar_hide_name(PlaySession& s, const DisplayRef& hero);
// Ends the shield now (timer or a hit): the picture fades, the ring's share ends.
void avatar_end_shield(PlaySession& s);

// ---- contacts ----

void avatar_on_collision(PlaySession& s, const DisplayRef& hero, Event& ev);

// What a contact with `other` would do to the playing hero as it is now, by
// the rules avatar_on_collision applies (whether the two fixtures meet at all
// is the filters' business). Stomp: harmless from the side the object's
// "stomp" field names, deadly from any other; BoundDeadly and BoundSafe are
// floors and ceilings; Harmless covers the rest that does nothing (a dying
// enemy, a save point, a knock-off while supersized, a collected coin).
enum class ContactHarm { Harmless, Deadly, Stomp, Pickup, Cage, BoundDeadly, BoundSafe, Trigger };
ContactHarm avatar_contact_harm(PlaySession& s, const DisplayObject& other);
// The same as if the hero were, or were not, supersized, whatever it is now.
ContactHarm avatar_contact_harm(PlaySession& s, const DisplayObject& other, bool supersized);
const char* contact_harm_name(ContactHarm h);
void avatar_on_post_collision(PlaySession& s, const DisplayRef& hero, Event& ev);
void laser_pre_collision(PlaySession& s, const DisplayRef& shot, Event& ev);
void avatar_dislodge(PlaySession& s, const DisplayRef& obj);

// ---- touch, frame, followers, death ----

// True (handled) while Game_page is Page::Game; nullopt otherwise. A touch with
// NaN coordinates counts as one without a position.
std::optional<bool> avatar_on_touch(PlaySession& s, const Event& ev);
void avatar_do_frame(PlaySession& s, double dt);
// The x the frame holds a ready or playing hero at, in its layer's frame:
// its place on the screen (Avatar_globals' restrict_x_pct of the width) on
// from the Player layer's offset `layer_x`, eased in from where a fade-in
// started.
double avatar_held_x(PlaySession& s, const DisplayRef& hero, double layer_x);
void avatar_add_follower(PlaySession& s, const DisplayRef& hero);
void avatar_die(PlaySession& s);
// One laser shot from the hero now (the frame update's auto-fire).
DisplayRef avatar_fire_laser(PlaySession& s, const DisplayRef& hero);

// ---- victory ----

void avatar_victory(PlaySession& s);

// ---- reading a hero group ----

const HeroRecord* avatar_data(const DisplayObject& hero);
std::shared_ptr<Sprite> avatar_sprite(const DisplayObject& hero);
// What the frame reads of a hero group, current with its fields.
HeroFacts& avatar_facts(PlaySession& s, const DisplayRef& hero);
std::vector<std::shared_ptr<Emitter>>* avatar_emitters(DisplayObject& hero);
std::vector<DisplayRef>* avatar_cage(DisplayObject& hero);
HeroState avatar_state(const DisplayObject& hero);

// ---- shared by the hero's files ----
namespace avatar_detail {
// The run's later and plain_later (AvatarRun) for the level being played.
CtransRef later(PlaySession& s, double ms, const DisplayRef& alive, std::function<void()> fn);
void plain_later(PlaySession& s, double ms, const DisplayRef& alive, std::function<void()> fn);
// Screen units (percent of the content width / height) in Avatar_group's frame.
Point screen_to_group(PlaySession& s, double x_pct, double y_pct);
// Where an object's anchor point shows on screen, and that point in a group's frame.
Point content_of(const DisplayObject& obj);
Point content_to(const DisplayObject& group, Point content);
bool gravity_reverse(PlaySession& s);
void unlock(PlaySession& s, const std::string& key);
// Adds one to a statistic of the save record; returns the new count.
double bump_stat(PlaySession& s, const std::string& name);
void remove_collision_handler(const DisplayRef& hero);
void play_effect(PlaySession& s, const DisplayRef& hero, const EffectRecord& e, bool flap);
// The hero and lightning sheets (read once, by the sprite factory), also
// put where the game's drawing of their frames finds them.
void ensure_sheets(PlaySession& s);
void ring_make(PlaySession& s, const DisplayRef& hero);
void install_supersize_pre_collision(const DisplayRef& hero);
void ring_end(PlaySession& s, const DisplayRef& hero);
}  // namespace avatar_detail

}  // namespace wb
