// Texts a player reads over the moving course: the overlay's figures and
// the heroes' names read by the highlight and shadow of their emboss, as
// their layout and the hero's making give them, with no outline; the points
// that float up and the flap word carry an outline far from their fill in
// brightness, so one of the two stands out over any background; and
// floating points never cover each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/play.h"
#include "engine/engine.h"
#include "flow/floating_texts.h"
#include "flow/game.h"
#include "gameplay/hud.h"
#include "layout/runtime.h"
#include "test_avatar_fixture.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb::test {
namespace {

// ---- where floating texts go ----

FloatPath path(double left, double top, double w, double h, double ms = 800, double done = 0) {
  FloatPath p;
  p.left = left, p.right = left + w;
  p.top = top, p.bottom = top + h;
  p.rise = FloatingTexts::kRiseUnits;
  p.ms = ms;
  p.done = done;
  return p;
}

// The closest two texts come while both show (negative: they overlap), looked
// at every millisecond; a large number when they never share a column.
double closest(const FloatPath& a, double a_shift, const FloatPath& b) {
  if (a.right <= b.left || b.right <= a.left) return 1e9;
  double least = 1e9;
  for (double s = 0; s <= a.ms && b.shows(s) && a.shows(s); s += 1) {
    const double at = a.top + a_shift - a.risen(s), ab = a.bottom + a_shift - a.risen(s);
    const double bt = b.top - b.risen(s), bb = b.bottom - b.risen(s);
    least = std::min(least, std::max(bt - ab, at - bb));
  }
  return least;
}

TEST(FloatingTexts, ANewTextIsPlacedClearOfThoseShowingForAllItsFlight) {
  struct Case {
    const char* name;
    FloatPath fresh;
    std::vector<FloatPath> others;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"alone", path(0, 0, 110, 70), {}, false},
      {"beside another", path(0, 0, 110, 70), {path(120, 0, 110, 70)}, false},
      {"on another just made", path(0, 0, 110, 70), {path(30, 20, 110, 70)}, true},
      // Bonuses won 400 ms apart by heroes flying side by side.
      {"on one half way up", path(0, 0, 110, 70), {path(100, 20, 110, 70, 800, 0.5)}, true},
      // Below one it would catch up with: clear now, not on the way.
      {"catching one up", path(0, 110, 110, 70), {path(0, 60, 110, 70, 1000, 0.3)}, true},
      {"under one about to go", path(0, 60, 110, 70), {path(0, 0, 110, 70, 800, 0.99)}, false},
      // Coins of a column taken at once rise together.
      {"a column rising together", path(0, 64, 45, 36, 1000),
       {path(0, 0, 45, 36, 1000), path(0, 128, 45, 36, 1000)}, false},
      {"between two", path(0, 40, 110, 70), {path(0, 0, 110, 70, 800, 0.2), path(0, 80, 110, 70, 800, 0.2)}, true},
  };
  for (const Case& c : cases) {
    const double shift = clear_shift(c.fresh, c.others);
    EXPECT_EQ(shift != 0, c.moves) << c.name << ": moved " << shift;
    for (const FloatPath& o : c.others) EXPECT_GT(closest(c.fresh, shift, o), 0) << c.name;
    // Moved no further than past the others.
    EXPECT_LE(std::abs(shift), (c.fresh.bottom - c.fresh.top + 70 + 4 + FloatingTexts::kRiseUnits) *
                                   static_cast<double>(c.others.size()))
        << c.name;
  }
}

// Coins taken by the hundred at one place in one frame: each text weighs
// only the last ones shown in its group, so placing n of them costs n times
// the same.
TEST(FloatingTexts, TextsShownByTheThousandEachCostTheSame) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  constexpr double kMs = 1000;
  const std::uint64_t looks_each = FloatingTexts::kWeighed * static_cast<std::uint64_t>(kMs * 60 / 1000 + 1);
  for (const int n : {10, 100, 1000}) {
    SCOPED_TRACE(n);
    FloatingTexts texts(game);
    const DisplayRef group = engine.stage.new_group(engine.stage.root());
    ClearWork before;
    std::uint64_t most_again = 0;
    for (int i = 0; i < n; ++i) {
      texts.show(group, "100", {400, 300}, 28, kMs);
      const ClearWork& w = texts.work();
      EXPECT_LE(w.looks - before.looks, looks_each) << "text " << i;
      EXPECT_LE(w.passes - before.passes, FloatingTexts::kWeighed + 1) << "text " << i;
      most_again = std::max(most_again, w.looked_again - before.looked_again);
      before = w;
    }
    // Looked at again only where it may move past one: at most each
    // flight once a pass.
    EXPECT_LE(most_again, looks_each * (FloatingTexts::kWeighed + 1));
    EXPECT_EQ(group->children().size(), static_cast<std::size_t>(n)) << "every one shows";
    group->remove();
  }
}

// ---- texts that read over anything ----

double brightness(Color c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

void expect_readable(const DisplayRef& t, const std::string& what) {
  ASSERT_TRUE(t) << what;
  ASSERT_EQ(t->kind, Kind::Text) << what;
  EXPECT_GE(t->strokeWidth, 2) << what << ": an outline all around";
  EXPECT_EQ(t->stroke.a, 1) << what;
  EXPECT_GE(std::abs(brightness(t->stroke) - brightness(t->fill.color)), 0.5)
      << what << ": its outline stands out where its fill does not";
}

Color color_of(const layout::RGBA& c) { return {c.r, c.g, c.b, c.a}; }

void expect_same(Color got, Color want, const std::string& what) {
  EXPECT_EQ(got.r, want.r) << what;
  EXPECT_EQ(got.g, want.g) << what;
  EXPECT_EQ(got.b, want.b) << what;
  EXPECT_EQ(got.a, want.a) << what;
}

// A text drawn by its own colours alone, embossed or not: no outline about it.
void expect_look(const DisplayRef& t, bool embossed, Color fill, Color highlight, Color shadow,
                 const std::string& what) {
  ASSERT_TRUE(t) << what;
  ASSERT_EQ(t->kind, Kind::Text) << what;
  EXPECT_EQ(t->strokeWidth, 0) << what << ": no outline";
  EXPECT_EQ(t->embossed, embossed) << what;
  expect_same(t->fill.color, fill, what + ": fill");
  expect_same(t->embossHighlight, highlight, what + ": highlight");
  expect_same(t->embossShadow, shadow, what + ": shadow");
}

// A bound overlay text shows as its layout lays it out.
void expect_as_laid_out(const Layout& layout, const char* layer, const char* name, const DisplayRef& shown) {
  auto o = layout.find_layer_object(layer, name);
  ASSERT_TRUE(o && o->record && o->record->textProps && o->record->styleProps) << name;
  const layout::ObjectRecord& r = *o->record;
  EXPECT_EQ(shown, o->view) << name;
  expect_look(shown, r.textProps->embossed, color_of(r.styleProps->fill), color_of(r.textProps->highlight),
              color_of(r.textProps->shadow), layout.name + " " + name);
}

// The shipped overlay's black figures, and a test one's white ones, keep the
// emboss their layout gives once bound.
TEST(ReadableTexts, TheOverlaysFiguresKeepTheEmbossTheirLayoutGives) {
  for (const std::string dir : {WB_SOURCE_DIR, WB_TEST_DATA}) {
    SCOPED_TRACE(dir);
    EngineOptions o;
    o.headless = true;
    o.data_dir = dir;
    Engine engine(o);
    engine.system.quiet = true;
    Game game(engine, no_save());
    auto hud = load_layout(engine, "HUD");
    ASSERT_TRUE(hud) << hud.error;
    game.session->hudLevel = hud.layout;
    game.session->parts.hud = hud_game_init(*game.session);
    const Hud& h = *level_hud(*game.session);
    expect_as_laid_out(*hud.layout, "Hud", "score", h.score);
    expect_as_laid_out(*hud.layout, "Hud", "coins", h.coins);
    expect_as_laid_out(*hud.layout, "Hud", "text_boss_time", h.text_boss_time);
  }
}

// A level with a score of its own shows the running score in it, in the
// level's look: embossed in one, plain in another.
TEST(ReadableTexts, ALevelsOwnScoreKeepsTheLookItsLayoutGives) {
  for (const char* level : {"Level Template", "Level01"}) {
    SCOPED_TRACE(level);
    Engine engine(source_options());
    engine.system.quiet = true;
    Game game(engine, no_save());
    LevelRequest req;
    req.layout = level;
    std::string error;
    ASSERT_TRUE(game.setup_level(req, &error)) << error;
    const Hud* h = level_hud(*game.session);
    ASSERT_TRUE(h && h->level_score);
    expect_as_laid_out(*game.session->myLevel, "Hud", "score", h->level_score);
    game.leave_level();
  }
}

bool is_points(const DisplayObject& t) {
  return t.kind == Kind::Text && !t.text.empty() &&
         std::all_of(t.text.begin(), t.text.end(), [](unsigned char c) { return std::isdigit(c) || c == ','; });
}

// The heroes' names are cyan, with a pale cyan highlight and a black shadow;
// the flap word and the points won are outlined.
TEST_F(HeroPlay, NamesReadByTheirEmbossWhatFloatsUpByItsOutline) {
  start();
  const Color cyan{0, 1, 1, 1}, pale{0.6, 1, 1, 1}, black{0, 0, 0, 1};
  expect_look(hero()->fields.object("name_text"), true, cyan, pale, black, "the hero's name");
  DisplayRef cage;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->name == "rescue 1") cage = c;
  ASSERT_TRUE(cage);
  expect_look(cage->fields.object("name_text"), true, cyan, pale, black, "a caged hero's name");
  tap();
  fly_at(320, 10);
  tap();
  frames(1);
  DisplayRef word;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->kind == Kind::Text && c != cage->fields.object("name_text") && !is_points(*c)) word = c;
  expect_readable(word, "the flap word");
  DisplayRef points;
  game.session->score.add(ScoreAdd(250.0, Point{300, 200}), &points);
  expect_readable(points, "points won");
}

// Every floating number shown in `group` while it shows, with the box its
// outline reaches.
struct Shown {
  double x0, y0, x1, y1;
};
std::vector<Shown> floating_points(const DisplayObject& group) {
  std::vector<Shown> out;
  for (const auto& c : group.children()) {
    if (!is_points(*c) || c->is_removed() || c->alpha <= 0) continue;
    const double w = c->content_width(), h = c->content_height(), pad = c->strokeWidth;
    const double x0 = c->x - c->anchorX * w - pad, y0 = c->y - c->anchorY * h - pad;
    out.push_back({x0, y0, x0 + w + 2 * pad, y0 + h + 2 * pad});
  }
  return out;
}

// Level 1 won with three heroes rescued: the flag's bonus, then one for each
// hero flying its lap, all in the heroes' group; no two ever cover each other.
TEST(ReadableTexts, TheBonusesAtTheFlagNeverCoverEachOther) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level1";
  o.autopilot = true;
  o.never_die = true;
  int bonuses = 0, frames_checked = 0;
  std::vector<DisplayRef> seen;  // held, so no address is reused
  auto after = [&](std::uint64_t) {
    if (game.avatar_state() != HeroState::Victory || !game.session->Avatar_group) return true;
    const auto shown = floating_points(*game.session->Avatar_group);
    for (const auto& c : game.session->Avatar_group->children())
      if (is_points(*c) && std::find(seen.begin(), seen.end(), c) == seen.end()) {
        seen.push_back(c);
        ++bonuses;
      }
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const Shown &a = shown[i], &b = shown[j];
        EXPECT_TRUE(a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0)
            << "two bonuses overlap at " << a.x0 << "," << a.y0 << " and " << b.x0 << "," << b.y0;
      }
    ++frames_checked;
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, after, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win");
  EXPECT_EQ(out["followers"], 3);
  EXPECT_EQ(bonuses, 4) << "the flag's and three heroes'";
  EXPECT_GT(frames_checked, 100);
}

// Floating texts of shipped levels rise where they always have: near ties
// between the ways past another break as they did, so every text of these
// runs stands where it stood, frame by frame. A change to the sums that
// place them moves some (Level 6 moved 29 by up to 151 units).
TEST(FloatingTexts, AShippedLevelsTextsRiseWhereTheyAlwaysHave) {
  struct Case {
    const char* layout;
    std::uint64_t seed;
    std::size_t texts;     // floating points shown in the run
    std::uint64_t places;  // every one's place, frame by frame, hashed
  };
  const Case cases[] = {
      {"Level6", 1, 133, 9411434412311586614ull},
      {"Level9", 1, 113, 1504167252697674457ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EngineOptions eo = source_options();
    eo.seed = c.seed;
    Engine engine(eo);
    engine.system.quiet = true;
    Game game(engine, no_save());
    std::uint64_t places = 1469598103934665603ull;  // FNV-1a
    auto fold = [&](const std::string& word) {
      for (const unsigned char ch : word) places = (places ^ ch) * 1099511628211ull;
    };
    std::vector<DisplayRef> seen;  // held, so no address is reused
    std::vector<const DisplayObject*> stack;
    auto after = [&](std::uint64_t frame) {
      stack.assign(1, engine.stage.root().get());
      while (!stack.empty()) {
        const DisplayObject* o = stack.back();
        stack.pop_back();
        for (const auto& ch : o->children()) {
          stack.push_back(ch.get());
          if (!is_points(*ch) || ch->is_removed()) continue;
          if (std::find(seen.begin(), seen.end(), ch) == seen.end()) seen.push_back(ch);
          char line[128];
          std::snprintf(line, sizeof line, "%llu %s %.6f %.6f;", static_cast<unsigned long long>(frame),
                        ch->text.c_str(), ch->x.get(), ch->y.get());
          fold(line);
        }
      }
      return true;
    };
    std::string error;
    const auto out = play_level(game, autopilot_kept_alive(c.layout), after, &error);
    ASSERT_FALSE(out.is_null()) << error;
    EXPECT_EQ(out["result"], "win");
    EXPECT_EQ(seen.size(), c.texts);
    EXPECT_EQ(places, c.places);
  }
}

}  // namespace
}  // namespace wb::test
