// The level-editor runtime: builds a layout file into display objects and
// bodies, and answers the game's queries on a loaded layout (objects by name,
// layer and class; the camera and parallax scrolling).
//
// Building follows the layout's own steps in order: engine settings, each
// layer with its objects and their custom properties, the canvas, parallax,
// then the level properties. Every build applies the layout's engine
// settings; LoadOptions::apply_gravity = false keeps the world's gravity, so a
// HUD built over a level does not undo the gravity the level set up.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/lines_per_kind.h"
#include "engine/value.h"
#include "layout/layout_file.h"
#include "layout/module_folder.h"

namespace wb {

class Engine;
class PhysicsWorld;
class Layer;
class Layout;
struct LoadOptions;
struct LoadResult;

// What create_object returns and find_object finds.
struct LayoutObject {
  DisplayRef view;          // carries name, class and the custom properties as fields, and the body
  DisplayRef button_label;  // buttons: the caption's text object
  // Buttons: called for every press phase and on a release inside the button.
  std::function<bool(Event&)> on_button_event;
  std::function<bool(Event&)> on_button_release;
  Layer* layer = nullptr;                        // null once deleted
  Layout* owner = nullptr;                       // null once deleted
  const layout::ObjectRecord* record = nullptr;  // the record it was built from (kept by its layout)
};
using ObjectRef = std::shared_ptr<LayoutObject>;

struct CameraBounds {
  double x0, y0, x1, y1;  // limits of cameraPos
};

class Layer {
 public:
  DisplayRef view;
  std::string name;
  layout::Vec2 speed{1, 1};  // parallax factor; {1, 1} when the layout has no parallax
  bool repeated = false;
  int cullingMethod = 0;
  std::vector<ObjectRef> objects;  // creation order
  layout::Vec2 offset;             // how far the layer has scrolled
  // Repeated layers: the tile period in canvas units (0 when not tiled). The
  // same number sits on view->fields["repeat_width"], where physics tiles the
  // layer's bodies by it.
  double repeat_width = 0;
};

struct LoadOptions {
  PhysicsWorld* physics = nullptr;  // bodies are made only when a world is given
  bool apply_gravity = true;        // false: keep the world's current gravity
  DisplayRef view_group;            // build into this group instead of a new one
  DisplayRef parent;                // where a new group goes (default: the stage root)
  ModuleFolder folder = ModuleFolder::Levels;  // where the module is looked up
  // The module as its caller has read it already (to see what it holds):
  // built from this, so the file is not read and parsed a second time.
  std::shared_ptr<const layout::LayoutFile> file;
};

class Layout : public Tweenable {
 public:
  Layout(Engine& engine, PhysicsWorld* physics);
  ~Layout() override;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  // ---- the loaded layout record ----
  DisplayRef view;
  std::string name;
  std::shared_ptr<const layout::LayoutFile> file;  // assets and records, immutable
  const layout::AssetTable& assets() const { return file->assets; }
  bool parallaxEnabled = false;
  std::map<std::string, std::shared_ptr<Layer>> layers;
  std::vector<std::shared_ptr<Layer>> draw_order;  // back first
  double canvasWidth = 0, canvasHeight = 0;
  bool parallaxInfinite = false;
  double parallaxDamping = 1;
  PropStore properties;      // level properties, strings as written
  layout::Vec2 cameraPos;    // camera position (for a layer of speed 1)
  PropStore fields;          // run-time fields the game adds (level_speed, cur_music ...)

  // Field lookup across run-time fields first, then level properties.
  bool flag(std::string_view key) const;
  std::string string(std::string_view key) const;
  std::optional<double> number_opt(std::string_view key) const;

  // Tweens animate run-time fields by name (level_speed).
  double get_number(std::string_view key) const override;
  void set_number(std::string_view key, double v) override;
  bool is_removed() const override { return removed_; }

  // ---- building ----
  std::shared_ptr<Layer> new_layer(const layout::LayerFile& rec);
  // Scripts may add objects at run time; `rec` must then outlive the object.
  ObjectRef create_object(Layer& layer, const layout::ObjectRecord& rec);
  // The same under a name of its own (a copy of a record), which its body's
  // warnings give.
  ObjectRef create_object(Layer& layer, const layout::ObjectRecord& rec, const std::string& name);
  void insert_layer(const std::shared_ptr<Layer>& layer);
  void create_parallax();

  // ---- queries ----
  ObjectRef find_object(std::string_view name) const;
  Layer* find_layer(std::string_view name) const;
  ObjectRef find_layer_object(std::string_view layer, std::string_view name) const;
  std::vector<ObjectRef> objects_with_class(std::string_view cls) const;
  std::vector<ObjectRef> layer_objects_with_class(std::string_view layer, std::string_view cls) const;

  // ---- camera ----
  // cameraPos moves by dx, dy (within the camera bounds); each layer's offset
  // by dx * speed.x, dy * speed.y.
  void move_layout(double dx, double dy);
  // Where move_layout(dx, dy) would put cameraPos.
  layout::Vec2 camera_after(double dx, double dy) const;
  // nullopt clears the limits (a non-infinite layout starts limited to its canvas's end).
  void set_camera_bounds(std::optional<CameraBounds> bounds);
  const std::optional<CameraBounds>& camera_bounds() const { return bounds_; }
  // Shows each layer's view at its offset (called after every camera move).
  void place_layers();

  // ---- lifetime ----
  void init();
  bool initialized() const { return initialized_; }
  void delete_object(const ObjectRef& obj);
  // Removes every display object and body of the layout.
  void remove();

  // Problems that did not stop the build (a fixture the physics refused),
  // every one; the log says a few of each kind.
  std::vector<std::string> warnings;

 private:
  friend LoadResult build_layout(Engine&, std::shared_ptr<const layout::LayoutFile>, const LoadOptions&);
  Engine& engine_;
  PhysicsWorld* physics_;
  bool owns_view_ = true;
  bool removed_ = false;
  bool initialized_ = false;
  std::optional<CameraBounds> bounds_;
  std::map<std::string, std::shared_ptr<ImageSheet>> sheets_;
  DisplayRef build_view(const layout::ObjectRecord& rec, const DisplayRef& parent, const ObjectRef& wrapper);
  void add_body(const layout::ObjectRecord& rec, const DisplayRef& view);
  // Keeps a warning of `kind` and logs it while its kind has had few.
  void warn(std::string_view kind, std::string line);
  // Logs how many warnings of each kind went unsaid (at the end of a build).
  void say_more_warnings();
  LinesPerKind warned_;
  void tile_layer(Layer& layer);
  std::shared_ptr<ImageSheet> sheet_for(const layout::AssetRecord& a);
  std::string image_path(const std::string& file) const;
};

struct LoadResult {
  std::shared_ptr<Layout> layout;
  std::string error;  // "levels/<name>.json: <place>: <what>" (or root/...)
  explicit operator bool() const { return layout != nullptr; }
};

// Reads levels/<name>.json (root/<name>.json with that folder in `opts`) from
// the engine's data folder and builds it.
LoadResult load_layout(Engine& engine, const std::string& name, const LoadOptions& opts = {});
// Builds an already read file (several builds of one file are independent).
LoadResult build_layout(Engine& engine, std::shared_ptr<const layout::LayoutFile> file,
                        const LoadOptions& opts = {});
// Loads on the next frame, then calls `done` with the result.
void stream_layout(Engine& engine, const std::string& name, std::function<void(LoadResult)> done,
                   LoadOptions opts = {});

inline void init_layout(Layout& l) { l.init(); }
inline void remove_layout(Layout& l) { l.remove(); }
// Removes the object from the layout that holds it.
void delete_object(const ObjectRef& obj);

}  // namespace wb
