// Pictures of the modal screens as the player sees them, to look at by eye.
// Not part of the build (tools/levels is not scanned):
//   g++ -std=c++20 -I. tools/levels/screen_shots.cpp -Wl,--start-group build/libwb_*.a -Wl,--end-group \
//       $(pkg-config --libs sdl2 SDL2_image SDL2_ttf SDL2_mixer) -lbox2d -o /tmp/screen-shots
//   /tmp/screen-shots DATA_DIR OUT_DIR
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "screens/about_screen.h"
#include "screens/daily_gift_screen.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/intro_demo.h"
#include "screens/keyboard.h"

using namespace wb;

namespace {

// The members are declared in the order they need each other: the game is built on the engine and
// the front end on the game, and destruction runs the other way. Each block in main makes its own
// Shot, so no picture inherits state from the one before.
struct Shot {
  Engine engine;
  Game game;
  FrontEnd frontend;
  explicit Shot(const std::string& data) : engine(opts(data)), game(engine, gopts()), frontend(game) {
    engine.system.quiet = true;
    frontend.install();
    game.startup();
    // Something behind the modal screens, as the menus would be.
    auto bg = load_layout(engine, "Forest BG");
    if (bg) bg.layout->move_layout(400, 0);
    // Stored whether or not the load succeeded, so code that uses it tests it first, as the intro
    // block does.
    behind = bg.layout;
  }
  static EngineOptions opts(const std::string& data) {
    EngineOptions o;
    o.headless = true;
    o.data_dir = data;
    return o;
  }
  static GameOptions gopts() {
    GameOptions g;
    // Asks for a game without a stored save, so that earlier play does not show up in the
    // pictures.
    g.load_save = false;
    return g;
  }
  std::shared_ptr<Layout> behind;
};

// Runs 40 more frames before shooting, so whatever was just put up has had time to settle. Frames
// a caller has already run come on top of these.
bool save(Shot& s, const std::string& dir, const std::string& name) {
  s.engine.run_frames(40, true);
  std::string path = dir + "/" + name + ".png";
  bool ok = s.engine.screenshot(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screen-shots DATA_DIR OUT_DIR\n");
    return 2;
  }
  const std::string data = argv[1], out = argv[2];
  {
    Shot s(data);
    DialogOptions o;
    o.title = "Quit Level?";
    o.msg = "Your progress in this level will be lost.";
    o.yesno = true;
    s.frontend.dialog->show_dialog(o);
    save(s, out, "dialog_question");
  }
  {
    Shot s(data);
    DialogOptions o;
    o.title = "Well Done!";
    o.msg = "You rescued every hero in the forest.";
    s.frontend.dialog->show_dialog(o);
    save(s, out, "dialog_message");
  }
  {
    Shot s(data);
    DialogOptions o;
    // Names the layout for this dialog, where the two blocks above leave the field at its default.
    o.level = "Dialog Feedback Screen";
    o.title = "Enjoying Wingbeat?";
    o.msg = "Tell us what you think of the game so far.";
    o.yesno = true;
    s.frontend.dialog->show_dialog(o);
    save(s, out, "dialog_feedback");
  }
  {
    Shot s(data);
    DialogOptions o;
    o.level = "Freebee Screen";
    o.msg = "Pick one power-up for free!";
    s.frontend.dialog->show_dialog(o);
    save(s, out, "dialog_freebee");
  }
  {
    Shot s(data);
    DialogOptions o;
    o.level = "Last Level Dialog";
    o.title = "The End?";
    o.msg = "You have reached the last level. More worlds are on their way!";
    s.frontend.dialog->show_dialog(o);
    save(s, out, "dialog_last_level");
  }
  {
    Shot s(data);
    load_layout(s.engine, "Game Quit Confirm");
    save(s, out, "quit_confirm");
  }
  {
    Shot s(data);
    KeyboardOptions o;
    o.label = "Name";
    o.value = "Flappy";
    s.frontend.keyboard->show(o);
    save(s, out, "keyboard");
  }
  {
    Shot s(data);
    s.game.save.record().set_texts({"gifts"}, {"coin", "magnet"});
    auto& dg = *s.frontend.daily_gift_screen;
    // A fixed day number gives the same picture whatever the real date. The record below is given
    // the weekday of 19999, the day before 20000, so the screen opens as if the last gift was
    // taken yesterday. Both are set before show().
    dg.today_override = 20000;
    s.game.save.record().set_number({"last_gift_weekday"}, DailyGiftScreen::weekday_of(19999));
    dg.show();
    save(s, out, "daily_gift");
  }
  {
    Shot s(data);
    s.frontend.about_screen->show();
    // With the 40 frames in save, the picture is taken 240 frames after show().
    s.engine.run_frames(200);
    save(s, out, "about");
  }
  {
    Shot s(data);
    // The forest is taken away first, so the intro is shot without it behind.
    if (s.behind) s.behind->remove();
    s.frontend.intro_demo->start();
    s.engine.run_frames(120);
    save(s, out, "intro_demo");
  }
  return 0;
}
