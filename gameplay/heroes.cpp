/*
 * Builds the fixed list of heroes the player can choose from, with the lookups and text helpers
 * that go with it. Each hero is put together from a row of plain data and the story at the same
 * index; then the heroes with special effects are patched by number. The finished list is made
 * once, on first use, and both hero_record and the sprite tint table read it, so a change to a row
 * reaches both. Hero numbers start at 1, list indexes at 0. The text helpers work on the strings
 * they are given and keep no state.
 */
#include "gameplay/heroes.h"

namespace wb {

namespace {

// effect_feather_play draws its number of feathers between these two bounds.
EffectRecord feather(int lo, int hi) {
  EffectRecord e;
  e.type = "feather";
  e.min_effects = lo;
  e.max_effects = hi;
  return e;
}

// Colours are words, not values: custom_color later turns the exact word "custom" into the hero's
// colour, and any other word leaves the colour of the parameter file in place.
EffectRecord vfx(std::string name, std::string start = "", std::string finish = "") {
  EffectRecord e;
  e.type = "vfx";
  e.name = std::move(name);
  e.particle_start_color = std::move(start);
  e.particle_finish_color = std::move(finish);
  return e;
}

// An effect that runs along with the hero at the offset (x, y). Only the finish colour is set to
// the hero's own; the start colour is left at the record's default.
ConstantEffectRecord constant(std::string name, double x, double y) {
  ConstantEffectRecord c;
  c.name = std::move(name);
  c.x = x;
  c.y = y;
  c.particle_finish_color = "custom";
  c.end_on_death = 1;
  return c;
}

// The story texts, by hero number from 1. "_a_ _n_" is the hero's name.
const char* const kStories[kHeroCount] = {
    "The _a_ _n_ soared high above the clouds until pirates swooped in and caged its whole flock.  Talon-ted and fearless, it vows to out-fly the buccaneers and set every captive free!",  // 1
    "Hey!  Listen!  Pirates have caged the forest folk, and the _a_ _n_ is not one to keep quiet about it.  It will pester, flutter and fight until every captive flies free.",  // 2
    "Pirates took the _a_ _n_ for a bath toy and left it bobbing while they caged its friends.  Big mistake.  This duck is not afraid to make waves, and it will quack every cage wide open!",  // 3
    "Half cat, half muffin, all attitude: the _a_ _n_ leaves a rainbow wherever it goes.  When pirates caged its friends, things got crumby.  Now it will blaze a trail through them and free everyone.",  // 4
    "The _a_ _n_ was hopping through the meadow when pirates nabbed its whole warren.  No bunny messes with its family!  It will hop to it, fight the pirates fur real and free every captive.",  // 5
    "The _a_ _n_ was counting itself to sleep when pirates snuck off with the whole flock.  Now it is wide awake and not feeling sheepish at all.  It will fight ewe-nder any sky to free them.",  // 6
    "Pirates caged the friends of the _a_ _n_ and thought the matter was ashes.  But this bird always rises again, hotter than before.  It will burn through every pirate ship and set the captives free!",  // 7
    "The _a_ _n_ just hung around the caves until pirates caged its colony.  That really got under its wings.  It will fight them fang and claw, night after night, until every captive is free.",  // 8
    "The _a_ _n_ once rode on a pirate's shoulder, until the crew caged its feathered friends.  Now it has a new catchphrase: walk the plank!  It will fight until every captive is free.",  // 9
    "Curiosity got the _a_ _n_ into trouble, and the pirates caged its friends for it.  But cats have nine lives, and this one is feline fine.  It will pounce on the pirates and free every captive.",  // 10
    "The _a_ _n_ guarded its mountain home until pirates carted its friends off in cages.  That left it fuming.  With a puff of smoke it takes to the sky, ready to fight and free every one of them.",  // 11
    "Pirates squashed the peace of the garden and caged every critter they could catch.  This is one bug that will not be debugged.  It will zip into battle and free the captives, one cage at a time.",  // 12
    "The _a_ _n_ never meant to fly, but pirates caged its whole school.  It is a fish out of water with nothing to lose.  It will swim through the sky, fight the pirates and free its friends.",  // 13
    "The _a_ _n_ sees everything, so it saw the pirates cage its friends.  It did not like the look of that.  Keeping an eye on every ship, it will fight its way through and set the captives free.",  // 14
    "The _a_ _n_ knew the pirates were up to something, and sure enough they caged its friends.  Whooo do they think they are?  Owl be there, it hoots, to fight them and free every captive.",  // 15
    "The _a_ _n_ flies on one wing and a prayer.  When pirates caged its friends, it got toasty with rage.  It will pop up where they least expect it and free every captive, crumbs and all.",  // 16
    "Nobody calls this chicken chicken.  The pirates caged its whole flock, and it is done playing nice.  It will flap, dash and peck its way through every pirate until the captives are free.",  // 17
    "Pirates raided the hive and caged the whole colony.  Bee-lieve it or not, one bee got away, trailing a rainbow of pure resolve.  It will buzz into battle and free every last captive.",  // 18
    "The _a_ _n_ has been on many quests, but never one like this: pirates have caged its friends.  Armed with courage and a very loud quack, the _a_ _n_ sets out to fight them and free every captive.",  // 19
    "The _a_ _n_ was napping on its hoard when pirates stole its friends instead of its gold.  Now it is seeing red.  It will scorch a path through the pirate fleet and set every captive free.",  // 20
};

// The rows below fill this by position, so a member added or moved here means changing each row.
// Neighbours of the same type, such as noun and verb or the three colour bytes, can be swapped
// without the compiler noticing.
struct Row {
  const char *adjective, *noun, *verb, *image;
  int r, g, b, cost;
  bool unlocked;
  bool feathers;  // flap feather 1-2, die feather 4-8
  const char* achievement;
};

// The catalogue as the hero page lists it; the effects that are not plain
// feathers are added below by hero number.
const Row kRows[kHeroCount] = {
    {"Majestic", "Eagle", "whoosh", "eagle", 255, 255, 51, 100, false, true, "hero1"},
    {"Irritating", "Fairy", "Hey!,Listen!", "fairy", 128, 255, 255, 200, false, false, "hero2"},
    {"Rubber", "Ducky", "quack", "duck", 0, 200, 255, 100, false, true, "hero3"},
    {"Muffin", "Cat", "meow", "nyan", 200, 200, 200, 300, false, false, "hero4"},
    {"Fluffy", "Bunny", "hip,hop", "bunny", 255, 255, 255, 500, false, true, "hero5"},
    {"Sleepy", "Sheep", "zzz", "sheep", 255, 255, 255, 200, true, false, ""},
    {"Legendary", "Phoenix", "flap", "phoenix", 255, 0, 0, 400, false, false, "hero7"},
    {"Vampire", "Bat", "flap", "bat", 93, 139, 207, 150, false, false, "hero8"},
    {"Squawking", "Parrot", "squawk", "parrot", 255, 0, 255, 150, false, true, "hero9"},
    {"Curious", "Cat", "meow", "cat", 255, 255, 255, 125, false, true, "hero10"},
    {"Earth", "Dragon", "puff", "green_dragon", 153, 204, 51, 250, false, false, "hero11"},
    {"Angry", "Bug", "zip", "bug", 179, 142, 204, 200, false, false, "hero12"},
    {"Bubbly", "Fish", "swim", "fish", 135, 205, 0, 200, false, false, "hero13"},
    {"Beholding", "Mob", "look,gaze,behold,glance", "beholder", 135, 205, 60, 300, false, false, "hero14"},
    {"Wise", "Owl", "hoot", "owl", 181, 163, 152, 200, false, true, "hero15"},
    {"One-Winged", "Toaster", "fly", "toaster", 102, 102, 255, 200, false, true, "hero16"},
    {"Wingdash", "Chicken", "flap", "chicken", 255, 255, 255, 100, true, true, ""},
    {"Rainbow", "Bee", "buzz", "bee", 0, 200, 255, 100, true, false, ""},
    {"Adventure", "Duck", "flap", "adventure_duck", 255, 0, 200, 200, false, false, "hero19"},
    {"Crimson", "Dragon", "flap", "red_dragon", 237, 36, 37, 250, false, false, "hero20"},
};

// Works in two passes: first every row becomes a record, then single heroes get their special
// effects. The second pass has to come last because it addresses records that must already be in
// the list.
std::vector<HeroRecord> build_heroes() {
  std::vector<HeroRecord> out;
  out.reserve(kHeroCount);
  for (int i = 0; i < kHeroCount; ++i) {
    // The same index picks the row here and the story below, so the two tables must keep the same
    // order; a hero inserted in one needs its story at the same place in the other.
    const Row& r = kRows[i];
    HeroRecord h;
    h.adjective = r.adjective;
    h.noun = r.noun;
    h.verb = r.verb;
    h.avatar_image = r.image;
    h.color = hero_color_from_bytes(r.r, r.g, r.b);
    h.cost = r.cost;
    // A hero open from the start also counts as bought. In the table these are the sheep, the
    // chicken and the bee, numbers 6, 17 and 18.
    h.unlocked = h.purchased = r.unlocked;
    // Rows without feathers keep the record's default effects, unless the patches below give them
    // others.
    if (r.feathers) {
      h.flap_effect = feather(1, 2);
      h.die_effect = feather(4, 8);
    }
    h.level = 1;
    h.story = kStories[i];
    h.achievement = r.achievement;
    out.push_back(std::move(h));
  }
  // Takes the hero number, so hero(7) is out[6], the phoenix. The references stay good because the
  // list no longer grows at this point. Reordering the rows means changing the numbers used below.
  auto hero = [&](int number) -> HeroRecord& { return out[static_cast<std::size_t>(number - 1)]; };
  hero(2).constant_effects = {constant("fairy", 0, 0)};
  hero(4).flap_effect = vfx("pixeljump");  // keeps the parameter file's colours
  // Both flags are set together, so the ribbon needs no unlocking for this hero; hero 18 gets the
  // same.
  hero(4).rainbow_effect = hero(4).rainbow_effect_unlocked = true;
  hero(7).die_effect = vfx("explosion");
  // Five emitters side by side, 10 units apart and centred on the hero, make one wide flame.
  for (double x : {-20.0, -10.0, 0.0, 10.0, 20.0}) hero(7).constant_effects.push_back(constant("phoenix", x, 0));
  // The offset is given for an unturned hero; effect_bubble_spawn turns it with the hero's
  // rotation.
  hero(13).bubble_effect = BubbleEffect{30, 0};
  hero(18).rainbow_effect = hero(18).rainbow_effect_unlocked = true;
  // The same effect as hero 4's, but tinted at both ends with this hero's own colour, here (255,
  // 0, 200).
  hero(19).flap_effect = vfx("pixeljump", "custom", "custom");
  return out;
}

}  // namespace

// Built on the first call and kept until the program ends, so references and pointers into the
// list stay valid. It holds the starting values and is handed out as const; progress has to be
// kept in a copy.
const std::vector<HeroRecord>& Hero_defaults() {
  static const std::vector<HeroRecord> heroes = build_heroes();
  return heroes;
}

// Takes the number counted from 1 and gives null outside 1 to kHeroCount, so 0 is a harmless "no
// hero" as long as the caller checks the result.
const HeroRecord* hero_record(int number) {
  if (number < 1 || number > kHeroCount) return nullptr;
  return &Hero_defaults()[static_cast<std::size_t>(number - 1)];
}

// Splits at commas and keeps spaces as they are. "Hey!,Listen!" gives "Hey!" (from 0 to the comma
// at 4) and "Listen!" (from 5 to the end at 12).
std::vector<std::string> hero_verbs(std::string_view verb) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= verb.size()) {
    std::size_t comma = verb.find(',', start);
    // The last word has no comma after it, so the end of the text stands in for one. The step
    // below then moves start past the size, which ends the loop.
    if (comma == std::string_view::npos) comma = verb.size();
    // Empty pieces are dropped: "a,,b" gives two words, and an empty text gives an empty list, so
    // a caller picking a word at random must allow for none.
    if (comma > start) out.emplace_back(verb.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// Puts the given words in place of the markers, wherever and however often they occur; story 19
// names its hero twice. The words come from the caller and not from the record, so a renamed hero
// reads correctly. With "Majestic" and "Eagle", "The _a_ _n_ soared" becomes "The Majestic Eagle
// soared".
std::string hero_story(const HeroRecord& h, std::string_view adjective, std::string_view noun) {
  std::string out;
  const std::string& s = h.story;
  for (std::size_t i = 0; i < s.size();) {
    // Near the end of the text compare looks at the fewer characters left, which cannot match, so
    // no length check is needed. Inserted words go straight to the output and are not searched for
    // markers again.
    if (s.compare(i, 3, "_a_") == 0) {
      out += adjective;
      i += 3;
    } else if (s.compare(i, 3, "_n_") == 0) {
      out += noun;
      i += 3;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Pairs an adjective with the verb that suits it. Adjectives are unique but verbs are not (crazy,
// happy and wacky all share "jump"), so an entry can be found by its adjective only. The list is
// not strictly sorted, which rules out a binary search.
const std::vector<AdjectiveRecord>& Adjectives() {
  static const std::vector<AdjectiveRecord> list = {
      {"angry", "rage"},       {"bouncing", "bounce"}, {"crazy", "jump"},      {"crying", "cry"},
      {"wingdash", "flap"},    {"floating", "float"},  {"floppy", "flop"},     {"flying", "fly"},
      {"funky", "funk"},       {"funny", "laugh"},     {"giggling", "giggle"}, {"happy", "jump"},
      {"hoppy", "hop"},        {"howling", "howl"},    {"jamming", "jam"},     {"jiggly", "jiggle"},
      {"laughing", "laugh"},   {"leaping", "leap"},    {"raging", "rage"},     {"romping", "romp"},
      {"screaming", "scream"}, {"shiny", "shine"},     {"souring", "sour"},    {"swimming", "swim"},
      {"wacky", "jump"},       {"weeping", "weep"},
  };
  return list;
}

// Keyed by sprite name. The heroes' keys come from their avatar_image, so a new hero gets its
// entry without a change here, while sprites that are not heroes are added by hand.
SpriteInfoTable make_sprite_info() {
  SpriteInfoTable t;
  // Every hero entity tints its plumage; all are drawn at the nominal size.
  for (const HeroRecord& h : Hero_defaults()) t[h.avatar_image] = SpriteInfo{{"plumage"}, 1};
  t["enemy_chicken"] = SpriteInfo{{"plumage"}, 1};
  // effect_feather_play looks up this very name; without the entry its feathers would appear
  // untinted.
  t["effect_feather"] = SpriteInfo{{"feather"}, 1};
  return t;
}

}  // namespace wb
