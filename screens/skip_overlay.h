// The skip overlay "Cutscene UI": one button, btn_skip, in the lower right
// corner, shown over a story scene that may be cut short. A release on the
// button (by touch, or the focus cursor's select key) calls the scene's skip
// once; a press that is not released only shows the grey pressed picture.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "layout/runtime.h"

namespace wb {

class Engine;
class Cursor;

class SkipOverlay {
 public:
  SkipOverlay(Engine& engine, Cursor& cursor);
  ~SkipOverlay();
  SkipOverlay(const SkipOverlay&) = delete;
  SkipOverlay& operator=(const SkipOverlay&) = delete;

  // Loads the overlay in front of everything on the stage, gives it to the
  // focus cursor with btn_skip as the target and binds the button. False
  // (with `error`) when the layout cannot be loaded.
  bool show(std::function<void()> on_skip, std::string* error = nullptr);
  // Takes it off the cursor and the stage; a later press does nothing.
  void remove();

  bool shown() const { return layout_ != nullptr; }
  const std::shared_ptr<Layout>& layout() const { return layout_; }
  ObjectRef button() const;

 private:
  Engine& engine_;
  Cursor& cursor_;
  std::shared_ptr<Layout> layout_;
  std::function<void()> on_skip_;
};

}  // namespace wb
