/*
 * Shoots screens, story scenes and levels into full-size PNG files in a scratch folder, then
 * shrinks those files onto one captioned sheet. The three gathering functions each fill one
 * Section through the same Shots object, and write_sheet reads the files back, so Shots has to
 * live until the sheet is written. Scenes and levels are played twice in fresh engines with the
 * same seed: the first pass measures the length, the second shoots at frames worked out from it. A
 * shot that cannot be taken ends the run before any sheet is written.
 */
#include "tools/play/contact_sheet.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/png_file.h"
#include "engine/shown_text.h"
#include "engine/whole_file.h"
#include "flow/game.h"
#include "app/play.h"
#include "app/screens_flow.h"
#include "screens/frontend.h"
#include "screens/scene_runner.h"

namespace fs = std::filesystem;

namespace wb::contact_sheet {
namespace {

constexpr int kShrink = 3;                    // a tile is a third of the screen
// Integer division: 960 / 3 is 320 and 640 / 3 is 213, so the last row of a 640-high shot is left
// out of its tile.
constexpr int kTileW = 960 / kShrink, kTileH = 640 / kShrink;
constexpr int kCaptionH = 22, kHeadingH = 34, kGap = 6, kColumns = 6;
constexpr int kScreenFrames = 40;             // past every drop-in and fade

// Holds only a path, not pixels, so a long run does not keep full-size pictures in memory. The
// path is good only while the Shots that made it exists.
struct Tile {
  std::string caption;
  std::string file;  // the shot, full size
};

struct Section {
  std::string heading;
  std::vector<Tile> tiles;
};

// One shot after another, each into its own file in a scratch folder.
class Shots {
 public:
  explicit Shots(const Options& o) : opts_(o) {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("wingbeat-sheet-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~Shots() {
    // The error_code form does not report a failed removal by throwing, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  EngineOptions engine_options() const {
    EngineOptions e;
    e.headless = true;
    e.data_dir = opts_.data_dir;
    // Every engine gets the same seed, which the two-pass functions rely on: the second pass has
    // to last as long as the first one measured.
    e.seed = opts_.seed;
    e.draws = true;  // every level is shot: its pictures are read as it is set up
    return e;
  }
  // A fresh file name for the next shot.
  std::string next() { return (dir_ / ("shot" + std::to_string(count_++) + ".png")).string(); }
  // Adds the tile only once its file is written, so a section never lists a shot that failed.
  bool take(Engine& engine, const std::string& caption, std::vector<Tile>& into) {
    const std::string file = next();
    if (!engine.screenshot(file)) {
      std::fprintf(stderr, "wingbeat-play: contact sheet: cannot shoot %s\n", caption.c_str());
      return false;
    }
    into.push_back({caption, file});
    return true;
  }

 private:
  // A reference, so the Options given to the constructor must outlive this object.
  const Options& opts_;
  fs::path dir_;
  int count_ = 0;
};

bool screens(Shots& shots, Section& s) {
  struct Screen {
    const char* name;
    int page;
    const char* caption;
  };
  // The name and page are handed to show_screen and the caption goes under the tile. Main Menu
  // appears five times, once for each page from 1 to 5. Row order is the order on the sheet.
  static const Screen kScreens[] = {
      {"Logo Screen", 1, "Logo Screen"},  {"Loading Screen", 1, "Loading Screen"},
      {"Title", 1, "Title (intro demo)"}, {"Main Menu", 1, "Main Menu: title"},
      {"Main Menu", 2, "Main Menu: hero"}, {"Main Menu", 3, "Main Menu: world"},
      {"Main Menu", 4, "Main Menu: level"}, {"Main Menu", 5, "Main Menu: customize"},
      {"Settings", 1, "Settings"},         {"About", 1, "About"},
      {"Achievements", 1, "Achievements"}, {"Daily Gift", 1, "Daily Gift"},
      {"Keyboard", 1, "Keyboard"},         {"Quit Confirm", 1, "Quit Confirm"},
      {"Message", 1, "Message"},           {"Question", 1, "Question"},
      {"Feedback", 1, "Feedback"},         {"Last Level", 1, "Last Level"},
      {"Freebee", 1, "Freebee"},           {"HUD", 1, "HUD (Level1)"},
      {"Pause", 1, "Pause"},               {"LoseScreen", 1, "Lose"},
      {"Continue", 1, "Lose with Continue"}, {"Won", 1, "Won"},
  };
  for (const Screen& sc : kScreens) {
    Engine engine(shots.engine_options());
    Game game(engine);
    ScreensFlow flow(game);
    std::string error;
    if (!show_screen(flow, game, sc.name, sc.page, &error)) {
      std::fprintf(stderr, "wingbeat-play: contact sheet: screen \"%s\": %s\n", sc.name, error.c_str());
      return false;
    }
    engine.run_frames(kScreenFrames);
    if (!shots.take(engine, sc.caption, s.tiles)) return false;
  }
  return true;
}

// Layouts in levels/ whose names match `pattern`, in the order `key` gives.
std::vector<std::string> layouts_named(const std::string& data_dir, const std::regex& pattern,
                                       const std::function<std::pair<int, std::string>(const std::smatch&)>& key) {
  // Each entry is the key followed by the name, so sorting compares the number first, then the
  // key's string, then the name. As numbers, 2 comes before 10, which a plain sort of the names
  // would reverse.
  std::vector<std::pair<std::pair<int, std::string>, std::string>> found;
  std::error_code ec;
  // If the folder cannot be opened, the loop has nothing to visit and the result is an empty list,
  // not an exception.
  for (const auto& e : fs::directory_iterator(fs::path(data_dir) / "levels", ec)) {
    if (e.path().extension() != ".json") continue;
    const std::string name = e.path().stem().string();
    std::smatch m;
    if (std::regex_match(name, m, pattern)) found.push_back({key(m), name});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& f : found) names.push_back(f.second);
  return names;
}

bool scenes(Shots& shots, const Options& o, Section& s) {
  // Groups 1 and 2 are set for a cutscene, 3 and 4 for a card. The number leads the key and the
  // letter only settles ties, so the order is Cutscene 1, Boss1 VS Screen, Cutscene 2.
  const auto names = layouts_named(o.data_dir, std::regex(R"((Cutscene (\d+))|(Boss(\d+) VS Screen))"),
                                   [](const std::smatch& m) {
                                     // The cutscenes first, then the cards, each by number.
                                     return m[1].matched ? std::pair{std::stoi(m[2]), std::string("a")}
                                                         : std::pair{std::stoi(m[4]), std::string("b")};
                                   });
  for (const std::string& name : names) {
    const bool card = name.find("VS Screen") != std::string::npos;
    // Played once to learn its length, then again for the shots.
    long length = 0;
    for (int pass = 0; pass < 2; ++pass) {
      Engine engine(shots.engine_options());
      Game game(engine);
      game.startup();
      FrontEnd frontend(game);
      Story story(game, *frontend.cursor);
      std::string error;
      if (!(card ? story.cards.show(name, 17, {}, &error) : story.scenes.play(name, {}, &error))) {
        std::fprintf(stderr, "wingbeat-play: contact sheet: scene \"%s\": %s\n", name.c_str(), error.c_str());
        return false;
      }
      auto running = [&] { return card ? story.cards.shown() : story.scenes.running(); };
      // For a length of 100 the stops are frames 0, 50 and 98. The last is two short of the length
      // so that the scene is still running when it is reached, and max keeps it from going
      // negative in a very short scene. The first pass computes stops too but does not use them.
      const long stops[] = {0, length / 2, std::max(0L, length - 2)};
      const char* const when[] = {"start", "middle", "end"};
      int next = 0;
      // The frame cap ends the loop even if a scene never finishes by itself.
      for (long f = 0; running() && f < static_cast<long>(kPlayMaxFrames); ++f) {
        // A while and not an if, because stops can coincide: with a length of 1 all three are
        // frame 0 and are shot one after another. The shot comes before the frame is run, so stop
        // 0 shows the scene as first put up.
        while (pass == 1 && next < 3 && stops[next] == f)
          if (!shots.take(engine, name + ": " + when[next++], s.tiles)) return false;
        engine.run_frames(1);
        if (pass == 0) length = f + 1;
      }
    }
  }
  return true;
}

bool levels(Shots& shots, const Options& o, Section& s) {
  // The suffix is the second part of the key, and an empty one sorts first, so Level3 comes just
  // before Level3_r. The whole name has to match, so other layouts starting with Level are left
  // out.
  const auto names = layouts_named(o.data_dir, std::regex(R"(Level(\d+)(_r)?)"), [](const std::smatch& m) {
    return std::pair{std::stoi(m[1]), m[2].str()};
  });
  for (const std::string& name : names) {
    std::uint64_t length = 0;
    for (int pass = 0; pass < 2; ++pass) {
      Engine engine(shots.engine_options());
      // Leaves only the pass loop, so a layout that cannot be played is passed over without an
      // error and the next name is tried.
      if (!is_playable_layout(engine, name)) break;
      Game game(engine);
      PlayOptions play;
      play.layout = name;
      play.autopilot = true;
      play.never_die = true;
      // The lower bounds keep the stops rising even for a short run: a length of 100 gives 15, 50
      // and 100, and a length of 20 gives 15, 16 and 20.
      const std::uint64_t stops[] = {15, std::max<std::uint64_t>(16, length / 2), std::max<std::uint64_t>(17, length)};
      const char* const when[] = {"start", "middle", "flag"};
      int next = 0;
      bool ok = true;
      std::string error;
      // The first pass keeps the last frame number reported as the length. The second shoots when
      // a stop comes up and returns false if that fails, with ok carrying the failure out to the
      // checks after the call.
      auto out = play_level(game, play, [&](std::uint64_t f) {
        if (pass == 0) length = f;
        while (pass == 1 && next < 3 && stops[next] == f)
          if (!(ok = shots.take(engine, name + ": " + when[next++], s.tiles))) return false;
        return true;
      }, &error);
      if (out.is_null()) {
        std::fprintf(stderr, "wingbeat-play: contact sheet: level \"%s\": %s\n", name.c_str(), error.c_str());
        return false;
      }
      // A run that ended before a stop (it cannot, played the same way) still shows its last frame.
      while (ok && pass == 1 && next < 3) ok = shots.take(engine, name + ": " + when[next++], s.tiles);
      if (!ok) return false;
      game.leave_level();
    }
  }
  return true;
}

// The shot shrunk by kShrink (each tile pixel the mean of its block), at x, y.
bool paste(SDL_Surface* sheet, const std::string& file, int x, int y) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return false;
  // The arithmetic below counts on four bytes a pixel in red, green, blue, alpha order, whatever
  // format the PNG was loaded in.
  SDL_Surface* src = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!src) return false;
  // A shot smaller than the screen fills only part of its tile, and the sheet's background shows
  // in the rest.
  const int w = std::min(kTileW, src->w / kShrink), h = std::min(kTileH, src->h / kShrink);
  for (int ty = 0; ty < h; ++ty)
    for (int tx = 0; tx < w; ++tx) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < kShrink; ++dy) {
        // Rows are stepped by pitch, in bytes, since a surface may pad its rows. Tile pixel 2
        // averages source columns 6 to 8, and tile row 2 likewise rows 6 to 8.
        const Uint8* row = static_cast<const Uint8*>(src->pixels) + (ty * kShrink + dy) * src->pitch;
        for (int dx = 0; dx < kShrink; ++dx)
          for (int c = 0; c < 3; ++c) sum[c] += row[4 * (tx * kShrink + dx) + c];
      }
      // Nothing here clips, so x and y must place the tile inside the sheet, and the sheet must be
      // RGBA32 as well.
      Uint8* out = static_cast<Uint8*>(sheet->pixels) + (y + ty) * sheet->pitch + 4 * (x + tx);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<Uint8>(sum[c] / (kShrink * kShrink));
      out[3] = 255;
    }
  SDL_FreeSurface(src);
  return true;
}

void caption(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int x, int y, SDL_Color colour) {
  // Without a font the text is skipped and the sheet is still made.
  if (!font) return;
  SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
  if (!t) return;
  SDL_Rect dst{x, y, t->w, t->h};
  SDL_BlitSurface(t, nullptr, sheet, &dst);
  SDL_FreeSurface(t);
}

std::string font_file(const std::string& data_dir) {
  for (const std::string& f : {data_dir + "/fonts/DejaVuSans-Bold.ttf",
                               std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")})
    if (fs::exists(f)) return f;
  return "";
}

bool write_sheet(const std::vector<Section>& sections, const Options& o) {
  int height = kGap;
  for (const Section& s : sections) {
    // Rounds up: 24 tiles take 4 rows, 25 take 5, and an empty section takes none and keeps just
    // its heading.
    const int rows = (static_cast<int>(s.tiles.size()) + kColumns - 1) / kColumns;
    height += kHeadingH + rows * (kTileH + kCaptionH + kGap);
  }
  // 6 + 6 * (320 + 6) makes the sheet 1962 pixels wide, with a gap at both edges.
  const int width = kGap + kColumns * (kTileW + kGap);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!sheet) return false;
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 34, 34, 40, 255));
  const bool ttf = TTF_WasInit() || TTF_Init() == 0;
  const std::string ff = font_file(o.data_dir);
  TTF_Font* small = ttf && !ff.empty() ? TTF_OpenFont(ff.c_str(), 14) : nullptr;
  TTF_Font* big = ttf && !ff.empty() ? TTF_OpenFont(ff.c_str(), 22) : nullptr;
  int y = kGap;
  bool ok = true;
  for (const Section& s : sections) {
    caption(sheet, big, s.heading, kGap, y + 4, {255, 220, 120, 255});
    y += kHeadingH;
    for (std::size_t i = 0; i < s.tiles.size(); ++i) {
      const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
      // Tile 7 goes to column 1, row 1: x is 6 + 326 = 332, and it sits 241 pixels below the
      // section's first row.
      const int x = kGap + col * (kTileW + kGap), ty = y + row * (kTileH + kCaptionH + kGap);
      if (!paste(sheet, s.tiles[i].file, x, ty)) {
        std::fprintf(stderr, "wingbeat-play: contact sheet: cannot read the shot of %s\n", s.tiles[i].caption.c_str());
        // The loop carries on so that each unreadable shot is named, but the sheet is then not
        // written.
        ok = false;
      }
      caption(sheet, small, s.tiles[i].caption, x + 2, ty + kTileH + 2, {235, 235, 235, 255});
    }
    // Must advance by the same amount that the height sum above allowed for each section, or later
    // tiles would land outside the surface.
    y += (static_cast<int>(s.tiles.size()) + kColumns - 1) / kColumns * (kTileH + kCaptionH + kGap);
  }
  if (small) TTF_CloseFont(small);
  if (big) TTF_CloseFont(big);
  if (std::string why; ok && !write_png(sheet, o.out, why)) {
    std::fprintf(stderr, "wingbeat-play: cannot write %s: %s\n", shown_text(o.out, kPathCut).c_str(), why.c_str());
    ok = false;
  }
  SDL_FreeSurface(sheet);
  return ok;
}

}  // namespace

int run(const Options& o) {
  // Refused at once rather than after every shot has been taken.
  if (std::string why = unwritable_target(o.out); !why.empty()) {
    std::fprintf(stderr, "wingbeat-play: cannot write %s: %s\n", shown_text(o.out, kPathCut).c_str(), why.c_str());
    return 1;
  }
  // Declared here so that the scratch files outlast write_sheet and are removed on every return
  // below.
  Shots shots(o);
  std::vector<Section> sections{{"Screens", {}}, {"Story scenes and versus cards", {}}, {"Levels", {}}};
  // The first group to fail stops the rest, and the scratch folder goes with it.
  if (!screens(shots, sections[0]) || !scenes(shots, o, sections[1]) || !levels(shots, o, sections[2])) return 1;
  if (!write_sheet(sections, o)) return 1;
  std::size_t n = 0;
  for (const auto& s : sections) n += s.tiles.size();
  nlohmann::ordered_json line;
  line["contact_sheet"] = o.out;
  line["shots"] = n;
  std::printf("%s\n", line.dump().c_str());
  return 0;
}

}  // namespace wb::contact_sheet
