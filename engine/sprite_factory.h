// Animated sprites of named entities: cut-out vector art made of parts, with
// actions (clips) and states (looping poses under the actions).
//
// An entity is a data file sprites/<entity>.json:
//   {
//     "width": 100, "height": 100,        nominal size, unscaled
//     "default": "idle",                  state looped from creation (optional)
//     "color_map": ["body"],              parts set_custom_color tints by default
//     "default_color": [r, g, b],         tint applied at creation (optional)
//     "variants": {"red": [r, g, b]},     colour variants by name (optional)
//     "parts": [ {                        drawn in order of "z", then file order
//        "name": "body", "group": "body", (group: a second name color_map may use)
//        "shape": "ellipse" | "circle" | "rect" | "polygon" | "image",
//        "x": 0, "y": 0, "w": 80, "h": 60, "r": 10 (circle radius or rect corner),
//        "points": [[x, y], ...]           polygon, entity coordinates
//        "image": "file.png" | "frame": "coin1" (a frame of the hero sheet)
//        "fill": [r, g, b, a], "gradient": {"to": [r, g, b, a], "direction": 2},
//        "stroke": [r, g, b, a], "strokeWidth": 3,
//        "pivot": [x, y],                  turning and scaling centre (default: x, y)
//        "rotation": 0, "xScale": 1, "yScale": 1, "alpha": 1, "visible": true,
//        "z": 0, "tint": true } ],         tint: listed in the default colour map
//     "actions": { "idle": { "duration": 800, "loop": true,
//        "tracks": { "<part>": [ {"t": 0, "x": 0, "y": 0, "rotation": 0,
//            "xScale": 1, "yScale": 1, "alpha": 1, "visible": true,
//            "fill": [r, g, b, a]}, ... ] } } }
//   }
// Geometry is in entity units with (0, 0) at the centre. Keyframe times "t"
// are ms from the start of the action; x and y are offsets from the part's
// place, rotation adds to its own, scales multiply its own, alpha, visible
// and fill replace. Values between keyframes are linear; visible steps.
// The track "root" moves the whole figure about (0, 0).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.h"
#include "engine/lines_per_kind.h"
#include "engine/sprite_sheet.h"

namespace wb {

class Engine;

struct EntityPart {
  std::string name, group;
  std::string shape = "rect";
  double x = 0, y = 0, w = 10, h = 10, r = 0;
  std::vector<Point> points;
  std::string image, frame_name;
  Paint fill;
  Color stroke{0, 0, 0, 1};
  double strokeWidth = 0;
  double px = 0, py = 0;  // pivot
  double rotation = 0, xScale = 1, yScale = 1, alpha = 1;
  bool visible = true;
  double z = 0;
  bool tint = false;
};

// One animated property of one part: (time ms, value) sorted by time.
template <class T>
using Keys = std::vector<std::pair<double, T>>;

struct PartTrack {
  Keys<double> x, y, rotation, xScale, yScale, alpha;
  Keys<bool> visible;
  Keys<Color> fill;
};

struct EntityAction {
  std::string name;
  double duration = 500;  // ms
  bool loop = false;
  std::map<int, PartTrack> tracks;  // by part index; kRootTrack for the whole figure
  static constexpr int kRootTrack = -1;
};

struct EntityDef {
  std::string name;
  double width = 64, height = 64;
  std::string default_action;
  std::vector<std::string> color_map;
  std::optional<Color> default_color;
  std::map<std::string, Color> variants;
  // The way the figure flies as drawn (degrees clockwise from +x): a shot of
  // it is turned from there to its flight. None: it is shown upright.
  std::optional<double> heading;
  std::vector<EntityPart> parts;
  std::map<std::string, EntityAction> actions;

  // Throws std::runtime_error (or a json exception) naming what is wrong.
  static EntityDef from_json(const std::string& name, const nlohmann::json& j);
  int part_index(const std::string& part) const;
};

// Where sprites report their problems once each, and a few of each kind: a
// layout can name a thousand entities no file holds.
struct SpriteDiagnostics {
  Engine* engine = nullptr;
  std::set<std::string> said;
  LinesPerKind kinds;
  void once(std::string_view kind, const std::string& line);
};

class Sprite : public DisplayObject {
 public:
  Sprite();

  // Plays a clip once over the state; back to the state when it ends, or
  // kept on its last frame with hold_last_frame (until stop_action or the
  // next play_action).
  void play_action(const std::string& name, bool hold_last_frame = false);
  // Loops a named action under any clip, starting at a fraction of its
  // length. Asking again for the state already looping with fraction 0
  // keeps its phase.
  void set_state(const std::string& name, double start_fraction = 0);
  // No looping state any more: the parts rest in their own pose.
  void clear_state();
  // Ends the clip now (held or not).
  void stop_action();
  // The clip playing (or held), else the looping state, else "".
  std::string current_action() const;
  const std::string& state() const { return state_; }
  bool action_playing() const { return !action_.empty(); }

  // Tints the parts the colour map names (by part name or group).
  void set_custom_color(double r, double g, double b, double a = 1);
  // A named colour variant of the entity ("red", "green" ...); false if none.
  bool set_variant(const std::string& name);
  std::vector<std::string> color_map;

  const std::string& entity() const { return entity_; }
  bool is_placeholder() const { return !def_; }
  bool has_action(const std::string& name) const;
  // The drawn shape of a part (nullptr when there is none).
  DisplayRef part(const std::string& name) const;
  // The holder a part's shape sits in; animation moves this one.
  DisplayRef part_holder(const std::string& name) const;
  // The group holding every part ("root" in the entity's tracks).
  DisplayRef figure() const { return figure_; }
  // Visible while an unknown action or state was asked for.
  DisplayRef missing_marker() const { return marker_; }

  double time_scale = 1;
  // Called with the clip's name when a clip ends by itself (held or not).
  std::function<void(Sprite&, const std::string&)> on_action_end;

  void tick(double dt_seconds) override;

 private:
  friend class SpriteFactory;
  std::string entity_;
  std::shared_ptr<const EntityDef> def_;
  std::shared_ptr<SpriteDiagnostics> diag_;
  std::vector<DisplayRef> holders_, shapes_;
  std::vector<char> painted_;  // per part: its shape takes the animated fill (not a picture)
  DisplayRef marker_, figure_;
  Stage* stage_ = nullptr;

  std::string state_;
  double state_ms_ = 0;
  std::string action_;
  double action_ms_ = 0;
  // What state_ and action_ name in the entity, looked up when they are set
  // (the entity never changes), so a tick finds them without a look-up.
  const EntityAction* state_def_ = nullptr;
  const EntityAction* action_def_ = nullptr;
  bool hold_ = false;
  bool held_ = false;

  const EntityAction* find(const std::string& name) const;
  bool check(const std::string& name, const char* what);
  // Poses every part, or with all_parts false only those the state or the
  // clip tracks (a tick: the rest cannot have moved since the last whole pass).
  void apply_pose(bool all_parts = true);
  void update_marker();
};

class SpriteFactory {
 public:
  // Entities come from `dir` (default: <data dir>/sprites).
  explicit SpriteFactory(Engine& engine, std::string dir = "");

  // A sprite of the entity, inserted into `parent` when given, ticking with
  // the engine's stage. An unknown or unreadable entity gives a magenta box
  // with a cross and one log line.
  std::shared_ptr<Sprite> new_sprite(const std::string& entity, const DisplayRef& parent = nullptr);

  // The parsed entity, cached; nullptr when it cannot be had.
  std::shared_ptr<const EntityDef> entity(const std::string& name);
  // One line for each kind of problem that had more than its first few
  // said since the last call ("995 more unknown sprite entities, ...").
  std::vector<std::string> more_warnings() { return diag_->kinds.more(); }
  const std::string& dir() const { return dir_; }
  // The hero sheet (its frames also dress sprites) and the lightning ring's,
  // each read the first time it is asked for.
  const SheetData& hero_sheet();
  const SheetData& lightning_sheet();

 private:
  Engine& engine_;
  std::string dir_;
  std::map<std::string, std::shared_ptr<const EntityDef>> cache_;
  std::shared_ptr<SpriteDiagnostics> diag_;
  std::optional<SheetData> hero_sheet_, lightning_sheet_;
  void build_parts(Sprite& s, const EntityDef& def);
  void build_placeholder(Sprite& s);
};

// A magenta box with a dark cross, size by size, in `parent`.
DisplayRef make_missing_marker(Stage& stage, const DisplayRef& parent, double size);

}  // namespace wb
