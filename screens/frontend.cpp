/*
 * Builds the services and modal screens shared by the front end and plugs three of them into the
 * Game. The constructor makes each object and passes it to the ones that need it; install then
 * fills the game's cursor, achievements and ads slots with small adapters. The adapters only refer
 * to objects owned here, so the destructor takes them out of the slots before those objects go.
 */
#include "screens/frontend.h"

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/local_achievements.h"
#include "flow/tweak.h"
#include "screens/about_screen.h"
#include "screens/achievements_view.h"
#include "screens/daily_gift_screen.h"
#include "screens/dialog.h"
#include "screens/intro_demo.h"
#include "screens/keyboard.h"

namespace wb {

namespace {

// A problem while loading is logged as a warning and does not stop the start: the settings
// returned are used either way.
ServiceSettings settings_for(Engine& engine) {
  std::string problem;
  ServiceSettings s = load_service_settings(engine.system, &problem);
  if (!problem.empty()) engine.system.log(LogArea::Flow, LogLevel::Warn, problem);
  return s;
}

}  // namespace

FrontEnd::FrontEnd(Game& game) : FrontEnd(game, detect_device(game.engine.system), settings_for(game.engine)) {}

// Members are built in the order the header declares them, whatever the order here. The cursor and
// dialog must stay declared ahead of the screens that take them, and are then destroyed after
// those screens. The gift screen keeps a reference to menuLevel itself, so it follows later
// changes of the menu.
FrontEnd::FrontEnd(Game& game, DeviceFlags d, ServiceSettings settings)
    : device(d),
      cursor(std::make_shared<Cursor>(game.engine, game.ctrans, d)),
      achievements(std::make_unique<Achievements>(game.engine, game.save.record(), d, settings)),
      interstatal_ads(std::make_unique<InterstitialAds>(game.save.record(), d, settings.ad_unit_id,
                                                       game.tweak.ads.events_between_interstatal_ads)),
      dialog(std::make_unique<Dialog>(game.engine, *cursor, game.sounds)),
      achievements_view(std::make_unique<AchievementsView>(game.engine, *dialog)),
      keyboard(std::make_unique<Keyboard>(game.engine, *cursor)),
      daily_gift_screen(std::make_unique<DailyGiftScreen>(game.engine, *cursor, game.ctrans, game.save, game.art,
                                                          game.globals, menuLevel)),
      about_screen(std::make_unique<AboutScreen>(game.engine, *cursor, game.sounds, game.globals)),
      intro_demo(std::make_unique<IntroDemo>(game)),
      game_(game) {
  // The unlocks kept on this device, in a message dialog like every other,
  // a page at a time.
  achievements->service().present = [this](const std::vector<std::string>& lines) {
    // Set in the body, once the view exists.
    achievements_view->show(lines);
  };
}

bool FrontEnd::modal_open() const {
  return (dialog && dialog->get_dialog_level()) || (keyboard && keyboard->is_open()) ||
         (daily_gift_screen && daily_gift_screen->get_dialog_level()) || (about_screen && about_screen->level());
}

namespace {

// Passes the game's cursor calls on to the Cursor, which it does not own.
class FocusCursor final : public CursorSystem {
 public:
  explicit FocusCursor(Cursor& c) : c_(c) {}
  void init() override { c_.init(); }
  void key_pressed(const std::string& key) override { c_.key_pressed(key); }
  void do_frame(double dt) override { c_.do_frame(dt); }

 private:
  Cursor& c_;
};

class AdPacing final : public AdsSystem {
 public:
  explicit AdPacing(InterstitialAds& ads) : ads_(ads) {}
  void init() override { ads_.init(); }

 private:
  InterstitialAds& ads_;
};

}  // namespace

// The adapters are made on the first call only, so a repeated call puts the same objects back into
// the slots.
void FrontEnd::install() {
  auto& s = game_.systems;
  if (!cursor_system_) cursor_system_ = std::make_shared<FocusCursor>(*cursor);
  if (!achievements_system_) achievements_system_ = std::make_shared<LocalAchievements>(*achievements);
  if (!ads_system_) ads_system_ = std::make_shared<AdPacing>(*interstatal_ads);
  s.cursor = cursor_system_;
  s.achievements = achievements_system_;
  s.ads = ads_system_;
}

FrontEnd::~FrontEnd() {
  // A game that lives on keeps no system bound to what goes now.
  auto& s = game_.systems;
  // A slot is cleared only while it still holds the adapter from here; a system someone else put
  // there since stays.
  if (cursor_system_ && s.cursor == cursor_system_) s.cursor.reset();
  if (achievements_system_ && s.achievements == achievements_system_) s.achievements.reset();
  if (ads_system_ && s.ads == ads_system_) s.ads.reset();
}

}  // namespace wb
