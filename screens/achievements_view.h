// Our own view of the achievements kept on this device: a message dialog like
// every other (its frame, its size of text, its check button), listing the
// unlocked keys a page at a time under the count line, each page as many keys
// as the message box holds. With more than one page the count line says
// which one shows ("63 of 63 unlocked, page 1/6").
//
// The check (a tap, or the select key on the focus cursor) turns to the next
// page, and on the last page closes the view, as a message's check does. A
// tap elsewhere on the panel turns to the next page and the arrows turn
// either way, both going round from the last page to the first; neither
// closes. Back closes the view from any page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"

namespace wb {

class Engine;
class Dialog;
class Layout;

class AchievementsView {
 public:
  // It shows through `dialog` on the engine's stage; both outlive it.
  AchievementsView(Engine& engine, Dialog& dialog);
  ~AchievementsView();
  AchievementsView(const AchievementsView&) = delete;
  AchievementsView& operator=(const AchievementsView&) = delete;

  // `lines` as the game service hands them: a heading, then one key a line
  // ("none yet" in place of keys when there are none).
  void show(const std::vector<std::string>& lines);

  // The dialog while it shows this view, sliding out included; else null.
  std::shared_ptr<Layout> level() const;
  // The page on show (from 0) and how many there are (1 with no keys).
  int page() const { return page_; }
  int pages() const { return static_cast<int>(pages_.size()); }
  // The keys of each page, in order.
  const std::vector<std::vector<std::string>>& keys_by_page() const { return pages_; }
  // Turns `step` pages on (back when negative), round; nothing while the
  // view is not open or has one page.
  void turn(int step);

 private:
  Engine& engine_;
  Dialog& dialog_;
  std::weak_ptr<Layout> level_;
  DisplayRef text_;  // the dialog's message
  std::vector<std::vector<std::string>> pages_;
  int page_ = 0;
  std::size_t unlocked_ = 0;
  ListenerId key_listener_ = 0;
  // Handlers set on the dialog's objects hold this weakly: the layout may
  // outlive the view.
  std::shared_ptr<AchievementsView*> self_;

  bool open() const;
  std::string count_line(int page, int pages) const;
  std::string page_text(int page) const;
  void split_into_pages(const std::vector<std::string>& keys, double room);
  void bind_page_turns(Layout& level);
};

}  // namespace wb
