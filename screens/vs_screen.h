// The boss versus cards: "Boss1 VS Screen" (the dragon), "Boss2 VS Screen"
// (the serpent) and "Boss3 VS Screen" (the chicken in its flying machine);
// the level catalogue's `vs_card` says which level shows which. The cards are
// numbered in play order, the bosses otherwise: "Boss2 VS Screen" shows boss
// object "boss3", "Boss3 VS Screen" "boss2".
//
// A card stays up for its `duration` while its `music` plays. The player's
// hero stands on "hero_circle" (its animated figure fitted into the disc),
// "text_adjective" and "text_noun" take the hero's two words, the figure its
// colour (both as the player customised them) and a ring of light about its
// silhouette (a red hero stays visible on the red half), each class "sprite"
// placeholder becomes its boss figure, an `emitter` runs at its placeholder,
// and `fire_effect` "1" lights flames under the boss's name ("text_fire").
// Emitters are left out under lite_graphics, as in play.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/emitter.h"
#include "engine/events.h"
#include "layout/runtime.h"
#include "services/level_catalogue.h"

namespace wb {

class Engine;
class Save;
class Sounds;
class Sprite;
struct GameArt;

// The versus card the catalogue gives the level (by layout or number); ""
// for a level without one.
std::string vs_screen_for_level(const LevelCatalogue& cat, const std::string& level);
std::string vs_screen_for_level(const LevelCatalogue& cat, int level_index);

class VsScreen {
 public:
  static constexpr double kHeroFill = 0.9;       // share of hero_circle the figure spans
  static constexpr int kFlamesUnderName = 5;     // fire_effect emitters along text_fire
  static constexpr double kFlameScale = 2;       // their flames, larger than a serpent segment's
  static constexpr double kHeroOutlineWidth = 4;  // screen units of light ringing the hero
  static constexpr Color kHeroOutline{1, 0.97, 0.88, 1};

  // It draws the hero as the save record has it (its words, its colour) and
  // the bosses and flames with the game's art, and plays the card's music.
  VsScreen(Engine& engine, Save& save, Sounds& sounds, GameArt& art);
  ~VsScreen();
  VsScreen(const VsScreen&) = delete;
  VsScreen& operator=(const VsScreen&) = delete;

  // Shows the card with the hero (an index into the catalogue); `done` runs
  // when its time is up. A card already up is taken down first (without its
  // `done`). False (with `error`) when the layout cannot be loaded.
  bool show(const std::string& layout, int hero_index, std::function<void()> done = {},
            std::string* error = nullptr);
  // Takes the card down now, without calling `done`.
  void close();

  bool shown() const { return layout_ != nullptr; }
  const std::shared_ptr<Layout>& layout() const { return layout_; }
  double elapsed_ms() const { return elapsed_ms_; }
  double duration_ms() const { return duration_ms_; }
  const std::shared_ptr<Sprite>& hero_sprite() const { return hero_; }
  // The ring of light under the hero: its figure again, strokes only.
  const std::shared_ptr<Sprite>& hero_outline() const { return hero_outline_; }
  const std::vector<std::shared_ptr<Sprite>>& boss_sprites() const { return bosses_; }
  const std::vector<std::shared_ptr<Emitter>>& emitters() const { return emitters_; }
  const std::vector<std::shared_ptr<Emitter>>& flames() const { return flames_; }

 private:
  Engine& engine_;
  Save& save_;
  Sounds& sounds_;
  GameArt& art_;
  std::shared_ptr<Layout> layout_;
  std::shared_ptr<Sprite> hero_, hero_outline_;
  std::vector<std::shared_ptr<Sprite>> bosses_;
  std::vector<std::shared_ptr<Emitter>> emitters_, flames_;
  std::function<void()> done_;
  double elapsed_ms_ = 0, duration_ms_ = 0;
  ListenerId frame_listener_ = 0;

  void place_hero(int hero_index);
  void frame(double dt_seconds);
  void finish();
};

}  // namespace wb
