// The flow's small services: scoring with floating texts, sound effects and
// music that honour the player's options, checkpoints at save points, the
// hero's recorded path, and the (empty) filters module.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/value.h"
#include "flow/floating_texts.h"

namespace wb {

class Game;

// One call of score.add. `points` may be a number or a layout string of digits.
struct ScoreAdd {
  Value points;
  Point text_position;
  double text_size = 0;       // units; 0: 4 % of the content width
  double text_duration = 0;   // ms; 0: the default
  DisplayRef text_group;      // null: the hero's group, else the stage

  ScoreAdd() = default;
  ScoreAdd(Value p, Point at) : points(std::move(p)), text_position(at) {}
  // The object's position at the call counts; its parent holds the text.
  ScoreAdd(Value p, const DisplayObject& at, bool in_its_parent = true);
};

class ScoreService {
 public:
  explicit ScoreService(Game& g) : g_(g), texts_(g) {}
  static constexpr double kDefaultDurationMs = 800;
  // Adds the points to Score and shows them; returns the points added (0 for
  // a value that is not a number). The text is returned through `shown` when given.
  double add(const ScoreAdd& a, DisplayRef* shown = nullptr);

 private:
  Game& g_;
  FloatingTexts texts_;
};

// Sound handles by name: bird_hit, checkpoint, coin, dlg_close, dlg_open,
// flap, kaching, rescue. Files are sounds/<name>.wav, music too.
class Sounds {
 public:
  explicit Sounds(Game& g) : g_(g) {}
  // Plays an effect when the `sound` option is set; false when it did not play.
  bool play(const std::string& name);
  bool bird_hit() { return play("bird_hit"); }
  bool checkpoint() { return play("checkpoint"); }
  bool coin() { return play("coin"); }
  bool dlg_close() { return play("dlg_close"); }
  bool dlg_open() { return play("dlg_open"); }
  bool flap() { return play("flap"); }
  bool kaching() { return play("kaching"); }
  bool rescue() { return play("rescue"); }

  // Music plays only when the `music` option is exactly true. `keep_if_same`:
  // a track already playing under that name goes on instead of restarting
  // (the level music after a boss); `loop`: repeat until stopped (the boss
  // music) rather than play once (the level-complete music). The name is
  // kept in cur_music of bgLevel whether or not it sounds.
  bool play_music(const std::string& name, bool keep_if_same = false, bool loop = false);
  void stop_music();
  // A paused game plays its music quietly underneath the pause panel.
  static constexpr double kDuckedVolume = 0.3;
  void duck_music(bool ducked);
  const std::string& current() const { return current_; }

  bool sound_on() const;
  bool music_on() const;

 private:
  Game& g_;
  std::string current_;
};

// Checkpoints at save points. A save point stores once per level run; the
// checkpoint keeps where the camera was, the score, the coins and how many
// followers flew in the line. It lives for the run only, never in the save
// record.
struct Checkpoint {
  std::string save_point;  // the view's name
  double x = 0, y = 0;     // the save point's place in its layer
  double camera_x = 0;
  double score = 0, coins = 0;
  int followers = 0;
  bool boss = false;       // a boss_save_point: continuing starts the fight afresh
};

class SavePoints {
 public:
  explicit SavePoints(Game& g) : g_(g) {}
  // Stores a checkpoint at the save point; true only the first time this
  // save point is met in the level (then the caller plays `checkpoint`).
  bool save(const DisplayRef& save_point);
  const std::optional<Checkpoint>& last() const { return last_; }
  // How many save points stored a checkpoint in this run.
  std::size_t stored() const { return stored_.size(); }
  // A run continued from `c`: it is the run's checkpoint again, and its save
  // point (when given) counts as met.
  void restore(const Checkpoint& c, const DisplayRef& save_point);
  void reset();

 private:
  Game& g_;
  std::optional<Checkpoint> last_;
  std::set<const DisplayObject*> stored_;
};

// The hero's recorded path in the coordinates of Avatar_group, by x.
class Trail {
 public:
  explicit Trail(Game& g) : g_(g) {}
  static constexpr double kKeepUnits = 3000;  // path kept behind the newest point
  // Records the playing hero's place (once a frame while it flies).
  void update();
  void add_point(double x, double y);
  // Height of the path at x, by straight lines between points; nothing
  // outside the recorded stretch.
  std::optional<double> get_y(double x) const;
  // Direction of the path at x in degrees (0 flat, positive nose down).
  std::optional<double> get_angle(double x) const;
  void clear() { pts_.clear(); }
  std::size_t size() const { return pts_.size(); }

 private:
  Game& g_;
  std::vector<Point> pts_;  // increasing x
};

}  // namespace wb
