// The focus cursor: lets the arrow and select keys (keyboard, game pad)
// drive screens made for touch. Each open screen pushes its layout with its
// own candidates and focus; the screen on top receives the keys, and when it
// pops its layout the one below gets them back with its focus where it was.
//
// Only the television console and the desktop/headless builds (which report
// the simulator) use it; elsewhere every changing operation does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/value.h"
#include "layout/runtime.h"
#include "services/ctrans.h"
#include "services/device.h"

namespace wb {

class Engine;

// A control the cursor can focus: a layout object (its view is what shows)
// or a bare display object.
struct Focusable {
  ObjectRef object;
  DisplayRef bare;

  Focusable() = default;
  Focusable(ObjectRef o) : object(std::move(o)) {}
  Focusable(DisplayRef d) : bare(std::move(d)) {}
  Focusable(std::nullptr_t) {}

  DisplayRef view() const { return object ? object->view : bare; }
  explicit operator bool() const { return object || bare; }
  bool operator==(const Focusable& o) const { return object == o.object && bare == o.bare; }
  // Taken off the display (or deleted from its layout).
  bool removed() const;
};

struct CursorEntry {
  std::shared_ptr<Layout> level;
  Focusable target;
  std::vector<Focusable> objects;  // in the order they were added; repeats allowed
};

class Cursor : public Tweenable, public std::enable_shared_from_this<Cursor> {
 public:
  static constexpr double kGlideMs = 300;
  static constexpr double kFadePerSecond = 4;
  static constexpr double kMinStep = 4;  // closer than this along the key's axis is not "that way"

  // Decides from the device whether the cursor is used, once.
  Cursor(Engine& engine, Ctrans& ctrans, DeviceFlags device);
  ~Cursor() override;
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  bool enabled() const { return enabled_; }

  void init();
  void push_level(const std::shared_ptr<Layout>& level);
  void pop_level(const Layout* level);
  void set_target(const Layout* level, const Focusable& target);
  void add_objects(const Layout* level, const std::vector<ObjectRef>& objects);
  void add_objects(const Layout* level, const std::vector<Focusable>& objects);
  Focusable get_target(const Layout* level) const;
  std::shared_ptr<Layout> get_active_level() const;
  void to_front(const Layout* level);
  bool is_active() const { return !stack_.empty(); }
  void key_pressed(const std::string& key_name);
  void do_frame(double dt_seconds);

  // ---- state, for the game and its tests ----
  const DisplayRef& image() const { return image_; }
  const std::vector<CursorEntry>& stack() const { return stack_; }
  bool active() const { return active_; }
  double percent() const { return percent_; }

  double get_number(std::string_view key) const override;
  void set_number(std::string_view key, double v) override;

 private:
  Engine& engine_;
  Ctrans& ctrans_;
  bool enabled_;
  DisplayRef image_;
  Point start_pos_;
  std::vector<CursorEntry> stack_;
  double percent_ = 1;
  bool active_ = false;
  ListenerId touch_observer_ = 0;
  bool observing_ = false;

  CursorEntry* entry_of(const Layout* level);
  const CursorEntry* entry_of(const Layout* level) const;
  void glide();
  void press(const Focusable& target);
  Focusable choose(const CursorEntry& e, const std::string& key) const;
  void log_stack(const std::string& what, const Layout* level);
};

// What every screen does right after pushing its layout: its objects of
// class "button" become candidates and `first` the target.
void cursor_offer_buttons(Cursor& cursor, const std::shared_ptr<Layout>& level, const Focusable& first);

}  // namespace wb
