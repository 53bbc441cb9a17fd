/*
 * Pages a list of unlocked keys through a shared message dialog. `show` opens the dialog with
 * placeholder text, finds its text object, splits the keys by measuring them in that object, then
 * writes the first page. Arrow keys, the check and the panel all end in `turn`, which rewrites the
 * same text object. The dialog may move on to another layout, so `level` decides whether the view
 * still counts as showing.
 */
#include "screens/achievements_view.h"

#include "engine/engine.h"
#include "screens/dialog.h"
#include "services/achievements.h"

namespace wb {

namespace {

constexpr const char* kNoneYet = "None yet: win levels, free friends and try power-ups to earn them.";

std::string joined(const std::vector<std::string>& keys) {
  std::string s;
  for (std::size_t i = 0; i < keys.size(); ++i) s += (i ? ", " : "") + keys[i];
  return s;
}

}  // namespace

AchievementsView::AchievementsView(Engine& engine, Dialog& dialog)
    : engine_(engine), dialog_(dialog), self_(std::make_shared<AchievementsView*>(this)) {
  key_listener_ = engine_.runtime.add("key", [this](Event& e) {
    if (e.phase != "down" || !open()) return false;
    if (e.keyName == "right" || e.keyName == "down") turn(1);
    if (e.keyName == "left" || e.keyName == "up") turn(-1);
    return false;
  });
}

AchievementsView::~AchievementsView() { engine_.runtime.remove(key_listener_); }

std::shared_ptr<Layout> AchievementsView::level() const {
  auto l = level_.lock();
  // The weak pointer can still lock after the dialog has switched to another layout, so being
  // alive is not enough; it must also be the dialog's current one.
  return l && l == dialog_.get_dialog_level() ? l : nullptr;
}

bool AchievementsView::open() const { return level() && !dialog_.closing(); }

std::string AchievementsView::count_line(int page, int pages) const {
  std::string s = std::to_string(unlocked_) + " of " + std::to_string(achievement_keys().size()) + " unlocked";
  if (pages > 1) s += ", page " + std::to_string(page + 1) + "/" + std::to_string(pages);
  return s;
}

std::string AchievementsView::page_text(int page) const {
  if (unlocked_ == 0) return kNoneYet;
  // The count first: it reads at a glance.
  return count_line(page, pages()) + "\n" + joined(pages_[static_cast<std::size_t>(page)]);
}

// Fills pages greedily, using `text_` as the ruler, so `text_` and `unlocked_` must be set first
// and the caller must write the real text afterwards. If A and B fit but C overflows, the pages
// become {A, B} and {C}.
void AchievementsView::split_into_pages(const std::vector<std::string>& keys, double room) {
  pages_.assign(1, {});
  if (keys.empty()) return;
  // Measured as the dialog sets it, under the widest count line these keys
  // could give (no more pages than keys), so the real one takes no more room.
  const std::string head = count_line(static_cast<int>(keys.size()) - 1, static_cast<int>(keys.size())) + "\n";
  DisplayObject& t = *text_;
  for (const auto& key : keys) {
    auto& page = pages_.back();
    page.push_back(key);
    t.text = head + joined(page);
    engine_.stage.measure_text(t);
    // A page holds one key at the least, so every key shows.
    if (t.height > room && page.size() > 1) {
      // This must come before the push_back, which may reallocate `pages_` and leave `page`
      // dangling.
      page.pop_back();
      pages_.push_back({key});
    }
  }
}

void AchievementsView::show(const std::vector<std::string>& lines) {
  std::vector<std::string> keys;
  if (!(lines.size() < 2 || lines[1] == "none yet")) keys.assign(lines.begin() + 1, lines.end());
  unlocked_ = keys.size();
  page_ = 0;
  pages_.assign(1, {});
  text_.reset();

  DialogOptions o;
  o.title = "Achievements";
  o.msg = kNoneYet;
  auto l = dialog_.show_dialog(o);
  level_ = l;
  if (!l) return;
  for (const auto& c : l->view->children())
    if (c->name == "text_message") text_ = c;
  auto box = l->find_object("rect_content");
  if (!text_ || !box || !box->view) return;
  split_into_pages(keys, box->view->height);
  text_->text = page_text(0);
  engine_.stage.measure_text(*text_);
  if (pages() > 1) bind_page_turns(*l);
}

void AchievementsView::bind_page_turns(Layout& level) {
  std::weak_ptr<AchievementsView*> self = self_;
  // The check turns the page; on the last it closes the view as it would.
  if (auto check = level.find_object("btn_dismiss")) {
    // The capture saves the dialog's own handler before it is replaced. With three pages, a
    // release on page_ 0 or 1 turns; on page_ 2, and in other phases, the saved handler runs.
    check->on_button_event = [self, close = check->on_button_event](Event& e) {
      if (auto v = self.lock(); v && e.phase == "ended" && (*v)->open() && (*v)->page_ + 1 < (*v)->pages()) {
        (*v)->turn(1);
        return true;
      }
      return close ? close(e) : false;
    };
  }
  if (auto panel = level.find_object("rect_panel"); panel && panel->view) {
    panel->view->fields.set("isHitTestable", true);
    panel->view->listeners.add("touch", [self](Event& e) {
      if (auto v = self.lock(); v && e.phase == "ended") (*v)->turn(1);
      return true;
    });
  }
}

void AchievementsView::turn(int step) {
  const int n = pages();
  if (n < 2 || !open() || !text_) return;
  // C++ `%` keeps the sign, hence the added n: page 0, step -1, n 6 gives -1, then 5.
  page_ = ((page_ + step) % n + n) % n;
  text_->text = page_text(page_);
  engine_.stage.measure_text(*text_);
}

}  // namespace wb
