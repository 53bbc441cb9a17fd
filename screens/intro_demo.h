// The self-running scene behind the title: the "Title" layout over a
// background that scrolls and cross-fades to another every few seconds,
// gates held by hovering binders drifting in, and a flock of flyers
// flapping toward the gaps. A flyer that touches anything dies with a puff,
// falls off the screen and is launched again from the left.
//
// While it runs the demo drives the NPC runtime from its own frame listener
// and the game's play step stays out (game.globals.Intro_is_playing).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "layout/runtime.h"
#include "services/ctrans.h"

namespace wb {

class Game;

class IntroDemo {
 public:
  static constexpr double kMargin = 64;
  static constexpr double kScrollSpeed = 300;
  static constexpr double kFadeMs = 800;
  static constexpr double kPuffMs = 200;
  static constexpr const char* kTag = "intro_demo";

  // The game itself, not its services: the demo plays the title as the
  // game's level (the session's layouts, the NPC runtime, the physics).
  explicit IntroDemo(Game& game);
  ~IntroDemo();
  IntroDemo(const IntroDemo&) = delete;
  IntroDemo& operator=(const IntroDemo&) = delete;

  void start();
  // A background change at once; the pending one is rescheduled from now.
  void cycle();
  void stop();
  bool running() const { return running_; }

  // The backgrounds a pass draws from; the seven of the game unless a test
  // sets others before start.
  std::vector<std::string> background_names{"Candy BG",  "Cave BG",    "Desert BG", "Forest 2 BG",
                                            "Space BG",  "Space 2 BG", "Tropics BG"};
  std::string title_layout = "Title";

  const std::vector<std::string>& bag() const { return bag_; }
  // The layout names shown, in order (a skipped name is not listed).
  const std::vector<std::string>& shown() const { return shown_; }
  const std::vector<DisplayRef>& flyers() const { return flyers_; }
  const std::vector<DisplayRef>& binders() const { return binders_; }
  std::size_t puffs() const;

  // Where a flyer starts again: at most -64, and at least 15% of the
  // content width left of every flyer in the list.
  double relaunch_position();
  // What a collision does to a flyer.
  void flyer_death(const DisplayRef& flyer, double x, double y);

 private:
  Game& game_;
  bool running_ = false;
  std::vector<std::string> bag_;
  std::vector<std::string> shown_;
  std::vector<DisplayRef> flyers_, binders_;
  std::vector<std::weak_ptr<DisplayObject>> puffs_;
  CtransRef pending_;
  ListenerId frame_listener_ = 0;
  std::shared_ptr<Record> timer_target_ = std::make_shared<Record>();
  std::shared_ptr<Layout> own_title_, own_bg_, own_back_;  // for the destructor

  void change();
  void schedule();
  void frame();
  void finish_fade();
  void relaunch(const DisplayRef& flyer);
  int flyer_speed();
};

}  // namespace wb
