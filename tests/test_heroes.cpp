// The constant game data: hero catalogue, adjectives, bullet kinds and the
// sprite colour maps, checked against the catalogue as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "gameplay/heroes.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

// One expected record. The colour is given in bytes and divided by 256 before the comparison, the
// effects are written as effect_kind spells them, and constants is how many constant effects the
// hero carries.
struct HeroCase {
  int number;
  const char *adjective, *noun, *verb, *image;
  int r, g, b, cost;
  bool unlocked;
  const char* flap;  // "feather", "vfx:<name>" or "" for none
  const char* die;
  std::size_t constants;
  bool bubbles, rainbow;
  const char* achievement;
};

// One row per kind of record: feathers, a constant emitter, a vfx flap, no
// effects, five emitters with an explosion, bubbles, custom colours, rainbow.
const HeroCase kHeroes[] = {
    {1, "Majestic", "Eagle", "whoosh", "eagle", 255, 255, 51, 100, false, "feather", "feather", 0, false, false, "hero1"},
    {2, "Irritating", "Fairy", "Hey!,Listen!", "fairy", 128, 255, 255, 200, false, "", "", 1, false, false, "hero2"},
    {4, "Muffin", "Cat", "meow", "nyan", 200, 200, 200, 300, false, "vfx:pixeljump", "", 0, false, true, "hero4"},
    {6, "Sleepy", "Sheep", "zzz", "sheep", 255, 255, 255, 200, true, "", "", 0, false, false, ""},
    {7, "Legendary", "Phoenix", "flap", "phoenix", 255, 0, 0, 400, false, "", "vfx:explosion", 5, false, false,
     "hero7"},
    {13, "Bubbly", "Fish", "swim", "fish", 135, 205, 0, 200, false, "", "", 0, true, false, "hero13"},
    {14, "Beholding", "Mob", "look,gaze,behold,glance", "beholder", 135, 205, 60, 300, false, "", "", 0, false, false,
     "hero14"},
    {17, "Wingdash", "Chicken", "flap", "chicken", 255, 255, 255, 100, true, "feather", "feather", 0, false, false, ""},
    {18, "Rainbow", "Bee", "buzz", "bee", 0, 200, 255, 100, true, "", "", 0, false, true, ""},
    {19, "Adventure", "Duck", "flap", "adventure_duck", 255, 0, 200, 200, false, "vfx:pixeljump", "", 0, false, false,
     "hero19"},
    {20, "Crimson", "Dragon", "flap", "red_dragon", 237, 36, 37, 250, false, "", "", 0, false, false, "hero20"},
};

// Folds an optional effect into one text, so a single comparison covers whether it exists, its
// type and, for a vfx, its name. A vfx named pixeljump gives "vfx:pixeljump"; any other type gives
// the type alone, its name left out.
std::string effect_kind(const std::optional<EffectRecord>& e) {
  if (!e) return "";
  return e->type == "vfx" ? "vfx:" + e->name : e->type;
}

TEST(HeroCatalogue, RecordsMatchTheCatalogue) {
  ASSERT_EQ(Hero_defaults().size(), 20u);
  for (const HeroCase& c : kHeroes) {
    SCOPED_TRACE(c.number);
    const HeroRecord* h = hero_record(c.number);
    // The checks below read through the pointer, so a missing record has to stop the test here.
    ASSERT_TRUE(h);
    EXPECT_EQ(h->adjective, c.adjective);
    EXPECT_EQ(h->noun, c.noun);
    EXPECT_EQ(h->verb, c.verb);
    EXPECT_EQ(h->avatar_image, c.image);
    // Exact comparison works because both sides divide a whole number by 256, which a double holds
    // without rounding.
    EXPECT_EQ(h->color, (HeroColor{c.r / 256.0, c.g / 256.0, c.b / 256.0}));
    EXPECT_EQ(h->cost, c.cost);
    EXPECT_EQ(h->unlocked, c.unlocked);
    // A hero who starts unlocked also counts as purchased, and a locked one as not, so one column
    // of the table serves both fields.
    EXPECT_EQ(h->purchased, c.unlocked);
    EXPECT_EQ(h->level, 1);
    EXPECT_EQ(effect_kind(h->flap_effect), c.flap);
    EXPECT_EQ(effect_kind(h->die_effect), c.die);
    EXPECT_EQ(h->constant_effects.size(), c.constants);
    EXPECT_EQ(h->bubble_effect.has_value(), c.bubbles);
    EXPECT_EQ(h->rainbow_effect, c.rainbow);
    EXPECT_EQ(h->rainbow_effect_unlocked, c.rainbow);
    EXPECT_EQ(h->achievement, c.achievement);
  }
  // Numbers start at 1; the one before the first and the one after the last both give null, not a
  // neighbouring hero.
  EXPECT_EQ(hero_record(0), nullptr);
  EXPECT_EQ(hero_record(21), nullptr);
}

// Goes into the fields the table above leaves out: how many particles, where the emitters sit and
// which colours replace those of the effect.
TEST(HeroCatalogue, EffectDetails) {
  const HeroRecord& eagle = *hero_record(1);
  EXPECT_EQ(eagle.flap_effect->min_effects, 1);
  EXPECT_EQ(eagle.flap_effect->max_effects, 2);
  EXPECT_EQ(eagle.die_effect->min_effects, 4);
  EXPECT_EQ(eagle.die_effect->max_effects, 8);

  const HeroRecord& phoenix = *hero_record(7);
  std::vector<double> xs;
  for (const auto& c : phoenix.constant_effects) {
    EXPECT_EQ(c.name, "phoenix");
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.particle_finish_color, "custom");
    EXPECT_EQ(c.end_on_death, 1);
    EXPECT_FALSE(c.active_only);
    xs.push_back(c.x);
  }
  // The whole list is compared, so the order of the five emitters counts as well as their places,
  // 10 apart and even about the hero's centre.
  EXPECT_EQ(xs, (std::vector<double>{-20, -10, 0, 10, 20}));
  EXPECT_EQ(phoenix.die_effect->particle_start_color, "");  // taken unchanged

  const auto& fairy = hero_record(2)->constant_effects.at(0);
  EXPECT_EQ(fairy.name, "fairy");
  EXPECT_EQ(fairy.particle_finish_color, "custom");

  EXPECT_EQ(hero_record(4)->flap_effect->particle_start_color, "");  // keeps its file's colours
  // Heroes 4 and 19 flap with the same vfx by name; only the colour fields tell them apart, so the
  // colours belong to the hero's record and not to the effect's name.
  EXPECT_EQ(hero_record(19)->flap_effect->particle_start_color, "custom");
  EXPECT_EQ(hero_record(19)->flap_effect->particle_finish_color, "custom");
  EXPECT_EQ(hero_record(13)->bubble_effect->x, 30);
  EXPECT_EQ(hero_record(13)->bubble_effect->y, 0);

  // Heroes without any effect at all.
  for (int n : {6, 8, 11, 12, 14, 20}) {
    const HeroRecord& h = *hero_record(n);
    EXPECT_FALSE(h.flap_effect || h.die_effect || h.bubble_effect || h.rainbow_effect) << n;
    EXPECT_TRUE(h.constant_effects.empty()) << n;
  }
}

// A byte of 255 gives 255 / 256 = 0.99609375, so a full channel stays just short of 1. Dividing by
// 255 instead would shift every hero's colour, and 128 would no longer be exactly 0.5.
TEST(HeroCatalogue, ColourBytesDivideBy256) {
  EXPECT_EQ(hero_record(5)->color.r, 0.99609375);
  EXPECT_NE(hero_record(5)->color.r, 1.0);
  EXPECT_EQ(hero_record(2)->color.r, 0.5);
  EXPECT_EQ(hero_record(1)->color.b, 0.19921875);
}

TEST(HeroCatalogue, AchievementsAreHeroAndNumberExceptThreeHeroes) {
  for (int n = 1; n <= kHeroCount; ++n) {
    const std::string& a = hero_record(n)->achievement;
    // The same three are the rows of kHeroes that start unlocked.
    if (n == 6 || n == 17 || n == 18)
      EXPECT_EQ(a, "") << n;
    else
      EXPECT_EQ(a, "hero" + std::to_string(n));
  }
}

// Empty pieces are dropped wherever they fall: "hip,,hop," has one between its commas and one
// after the last, and still gives just two words.
TEST(HeroCatalogue, VerbsSplitAtCommas) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Hey!,Listen!", {"Hey!", "Listen!"}},
      {"look,gaze,behold,glance", {"look", "gaze", "behold", "glance"}},
      {"quack", {"quack"}},
      {"hip,,hop,", {"hip", "hop"}},
      {"", {}},
  };
  for (const auto& [verb, words] : cases) EXPECT_EQ(hero_verbs(verb), words) << verb;
}

// A story carries the marks _a_ and _n_ where the hero's adjective and noun go, and hero_story
// fills them in. The length limits are taken on the raw text, with the marks still in it.
TEST(HeroCatalogue, StoriesAreShortTalesWithTheNameWhereItBelongs) {
  for (int n = 1; n <= kHeroCount; ++n) {
    SCOPED_TRACE(n);
    const HeroRecord& h = *hero_record(n);
    EXPECT_GE(h.story.size(), 130u);
    EXPECT_LE(h.story.size(), 240u);
    std::size_t pairs = 0, singles = 0;
    // Each search resumes one character past the last find, which moves it on and keeps the same
    // place from being counted twice.
    for (std::size_t p = h.story.find("_a_ _n_"); p != std::string::npos; p = h.story.find("_a_ _n_", p + 1)) ++pairs;
    for (const char* mark : {"_a_", "_n_"})
      for (std::size_t p = h.story.find(mark); p != std::string::npos; p = h.story.find(mark, p + 1)) ++singles;
    // Each pair holds one mark of either kind, so one pair makes two single marks. A stray _n_
    // elsewhere would make it three against two and fail.
    EXPECT_EQ(singles, 2 * pairs);  // always as the pair
    // Hero 19's story names its hero twice, those of 12, 17 and 18 not at all, the rest once; a
    // new hero or a rewritten story must be matched here.
    const std::size_t want = n == 19 ? 2 : (n == 12 || n == 17 || n == 18) ? 0 : 1;
    EXPECT_EQ(pairs, want);
    EXPECT_NE(h.story.find(".  "), std::string::npos);  // sentences two blanks apart
    const std::string told = hero_story(h);
    // No underscore may remain, so a story cannot use one for anything but the marks.
    EXPECT_EQ(told.find('_'), std::string::npos);
    if (want) {
      EXPECT_NE(told.find(h.adjective + " " + h.noun), std::string::npos);
    }
  }
  // Given an adjective and a noun, hero_story puts those in place of the record's own.
  EXPECT_NE(hero_story(*hero_record(3), "Jiggly", "Goose").find("Jiggly Goose"), std::string::npos);
}

TEST(HeroCatalogue, AdjectivesInOrder) {
  const auto& a = Adjectives();
  // Stops the test if the size is off, since the places looked up below run to 25, the last of 26.
  ASSERT_EQ(a.size(), 26u);
  const std::vector<std::pair<std::size_t, std::pair<const char*, const char*>>> spots = {
      {0, {"angry", "rage"}},      {4, {"wingdash", "flap"}},  {9, {"funny", "laugh"}},
      {13, {"howling", "howl"}},   {22, {"souring", "sour"}},  {25, {"weeping", "weep"}},
  };
  for (const auto& [i, pair] : spots) {
    EXPECT_EQ(a[i].name, pair.first) << i;
    EXPECT_EQ(a[i].verb, pair.second) << i;
  }
  int jumps = 0;
  // Several adjectives share this verb, so a verb does not identify an entry.
  for (const auto& r : a) jumps += r.verb == "jump";
  EXPECT_EQ(jumps, 3);
}

TEST(BulletKinds, AllFiveAsListed) {
  // Each record lists sprite, duration, speed, scale, radius and body type. The kind is the key
  // and not the sprite: three kinds use the fireball sprite, and fireball_gravity differs from
  // fireball in its speed, 500 against 400, and its body type.
  const std::vector<std::pair<std::string, BulletRecord>> want = {
      {"fireball_gravity", {"fireball", 2500, 500, 0.7, 20, BodyType::Dynamic}},
      {"fireball", {"fireball", 2500, 400, 0.7, 20, BodyType::Kinematic}},
      {"boss1", {"fireball", 2500, 400, 0.7, 20, BodyType::Kinematic}},
      {"funny_monster", {"enemy_bullet", 2500, 400, 0.5, 5, BodyType::Kinematic}},
      {"laser", {"laser_bullet", 1500, 600, 0.75, 20, BodyType::Dynamic}},
  };
  // With the size equal and each of the five different kinds found below, the table can hold no
  // further kind.
  EXPECT_EQ(Bullet_types().size(), want.size());
  for (const auto& [kind, w] : want) {
    SCOPED_TRACE(kind);
    const BulletRecord* b = bullet_type(kind);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->sprite, w.sprite);
    EXPECT_EQ(b->duration, w.duration);
    EXPECT_EQ(b->speed, w.speed);
    EXPECT_EQ(b->scale, w.scale);
    EXPECT_EQ(b->radius, w.radius);
    EXPECT_EQ(b->body_type, w.body_type);
  }
  // An unknown kind gives null rather than a default bullet, so a caller has to check.
  EXPECT_EQ(bullet_type("plasma"), nullptr);
}

TEST(SpriteInfo, EveryHeroEntityHasColoursAndScale) {
  const SpriteInfoTable t = make_sprite_info();
  for (const HeroRecord& h : Hero_defaults()) {
    // The avatar image name ties three things together: the hero's record, the key in the sprite
    // table and the name of the sprite's file. Renaming one means renaming all three.
    auto it = t.find(h.avatar_image);
    ASSERT_NE(it, t.end()) << h.avatar_image;
    EXPECT_FALSE(it->second.colors.empty());
    EXPECT_GT(it->second.scale, 0);
    // The entity exists among the shipped sprites.
    EXPECT_TRUE(std::filesystem::exists(std::string(WB_SOURCE_DIR) + "/sprites/" + h.avatar_image + ".json"))
        << h.avatar_image;
  }
  EXPECT_EQ(t.at("effect_feather").colors, std::vector<std::string>{"feather"});
  // The table also covers sprites that are no hero's avatar, such as effects and enemies.
  EXPECT_TRUE(t.count("enemy_chicken"));
}

}  // namespace
}  // namespace wb
