// Draws every entity in sprites/*.json, a few frames of each of its actions,
// into one PNG grid labelled with the entity and action names, so the art
// can be looked over at a glance. Headless: no window, no display server.
//   wingbeat-sprites-sheet --out FILE.png [--data DIR] [--only NAME,...] [--actions NAME,...]
//                          [--frames N] [--cell PIXELS] [--wrap ACTIONS] [--no-clip]
// --wrap starts a new line of an entity's row after that many actions.
// Prints one line per entity with its actions and, when they stray, how far
// its drawn parts reach beyond the entity's nominal box.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"
#include "engine/shown_text.h"
#include "engine/sprite_factory.h"

namespace fs = std::filesystem;
using wb::Color;
using wb::DisplayRef;

namespace {

// Returns 2 so that main can report a problem and end with the bad-usage status in one statement.
// An entity list that ends up empty takes this way out too.
int usage(const std::string& problem) {
  std::fprintf(stderr,
               "wingbeat-sprites-sheet: %s\n"
               "usage: wingbeat-sprites-sheet --out FILE.png [--data DIR] [--only NAME,...] [--actions NAME,...]\n"
               "       [--frames N] [--cell PIXELS] [--wrap ACTIONS] [--no-clip]\n",
               problem.c_str());
  return 2;
}

// Tries the program's own folder, then its parent and grandparent: for /a/build/tools/x that is
// /a/build/tools, /a/build and /a. The count has to bound the climb, because the parent of "/" is
// "/" again and the path never becomes empty there. If none holds a sprites folder the current
// folder is returned unchecked; main tests it.
std::string default_data_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path dir = ec ? fs::current_path() : exe.parent_path();
  for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path())
    if (fs::is_directory(dir / "sprites", ec)) return dir.string();
  return fs::current_path().string();
}

// Writes `out` only on success, so a refused value leaves the caller's default alone. "12x" fails
// because `*end` is not the terminator, and the empty string needs its own test because strtol
// reads it as 0 with nothing left over. A number too big for long is clamped by strtol and then
// falls outside the range.
bool parse_int(const std::string& s, int lo, int hi, int& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || !end || *end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// Sheet layout in pixels; one content unit is one pixel.
constexpr double kNameColumn = 170, kLabelHeight = 18, kGap = 10, kRowGap = 8, kMargin = 10;

// One action of an entity. `duration` is in milliseconds, and an empty `action` marks the single
// column of an entity with no action to show.
struct Column {
  std::string action;
  bool loop = false;
  double duration = 0;
};

struct Row {
  std::string entity;
  // Null when the entity could not be read. The row is still drawn, so code using `def` has to
  // test it first.
  std::shared_ptr<const wb::EntityDef> def;
  std::vector<Column> columns;
};

// Frame k of n: loops spread over one cycle, clips run from their start to
// their held last frame.
double frame_ms(const Column& c, int k, int n) {
  // Divides by n, since a sample at the full duration would repeat frame 0: 600 ms in 3 frames
  // gives 0, 200 and 400.
  if (c.loop) return c.duration * k / n;
  // Divides by n - 1 so the last sample lands on the end: 600 ms in 3 frames gives 0, 300 and 600.
  // A single frame shows the end, which also avoids dividing by zero.
  return n > 1 ? c.duration * k / (n - 1) : c.duration;
}

DisplayRef label(wb::Stage& st, const DisplayRef& parent, const std::string& text, double x, double y,
                 double size, Color colour, double anchor_x) {
  auto t = st.new_text(parent, text, x, y, "", size);
  t->anchorX = anchor_x;
  t->anchorY = 0;
  t->fill.color = colour;
  return t;
}

// With both anchors at 0, `x` and `y` are the top left corner; they are assigned again once the
// anchors are changed.
DisplayRef box(wb::Stage& st, const DisplayRef& parent, double x, double y, double w, double h, Color c) {
  auto r = st.new_rect(parent, x, y, w, h);
  r->anchorX = r->anchorY = 0;
  r->x = x, r->y = y;
  r->fill.color = c;
  return r;
}

// Empty pieces are dropped, so "a,,b" gives a and b, and an empty string gives an empty list.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) out.push_back(part);
  return out;
}

}  // namespace

// Works in two passes: it first collects a row for each entity, because the sheet's size depends
// on all of them, then builds the stage and draws it once into a surface.
int main(int argc, char** argv) {
  std::string out, data_dir, only, actions;
  int frames = 3, cell = 100, wrap = 6;
  bool clip = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves `i` on, so the loop does not read the value again as an option. At the end of the
    // arguments it returns false and leaves `v` as it was.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--out") {
      if (!value(out)) return usage("--out needs a file");
    } else if (a == "--data") {
      if (!value(data_dir)) return usage("--data needs a folder");
    } else if (a == "--only") {
      if (!value(only)) return usage("--only needs entity names");
    } else if (a == "--actions") {
      if (!value(actions)) return usage("--actions needs action names");
    } else if (a == "--frames") {
      if (!value(v) || !parse_int(v, 1, 12, frames)) return usage("--frames takes 1 to 12");
    } else if (a == "--cell") {
      if (!value(v) || !parse_int(v, 32, 400, cell)) return usage("--cell takes 32 to 400 pixels");
    } else if (a == "--wrap") {
      if (!value(v) || !parse_int(v, 1, 100, wrap)) return usage("--wrap takes 1 to 100 actions");
    } else if (a == "--no-clip") {
      clip = false;
    } else {
      return usage("unknown argument " + wb::shown_text(a));
    }
  }
  if (out.empty()) return usage("no --out file");
  if (data_dir.empty()) data_dir = default_data_dir();
  const fs::path sprites_dir = fs::path(data_dir) / "sprites";
  std::error_code ec;
  if (!fs::is_directory(sprites_dir, ec)) return usage("no sprites folder in " + wb::shown_text(data_dir, wb::kPathCut));

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sprites_dir, ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  // Directory order is unspecified, and the binary search below needs sorted names. Erasing keeps
  // them sorted.
  std::sort(names.begin(), names.end());
  if (!only.empty()) {
    const auto wanted = split(only);
    const std::set<std::string> keep(wanted.begin(), wanted.end());
    std::erase_if(names, [&](const std::string& n) { return !keep.count(n); });
    // A name with no file is only reported; the run goes on as long as some entity is left.
    for (const auto& w : wanted)
      if (!std::binary_search(names.begin(), names.end(), w)) std::fprintf(stderr, "no entity %s\n", wb::shown_text(w).c_str());
  }
  if (names.empty()) return usage("no entities to draw");

  wb::EngineOptions opts;
  opts.headless = true;
  opts.data_dir = data_dir;
  wb::Engine engine(opts);
  engine.system.quiet = true;
  wb::SpriteFactory factory(engine);
  wb::Stage& st = engine.stage;

  const auto action_list = split(actions);
  // An empty set means no filter, so every action is shown.
  const std::set<std::string> wanted_actions(action_list.begin(), action_list.end());
  std::vector<Row> rows;
  int bad = 0;
  for (const auto& n : names) {
    Row r;
    r.entity = n;
    r.def = factory.entity(n);
    if (!r.def) {
      ++bad;
      std::printf("%s: cannot be read\n", n.c_str());
    } else {
      // The default state first, the rest in name order.
      for (const auto& [name, act] : r.def->actions) {
        if (!wanted_actions.empty() && !wanted_actions.count(name)) continue;
        Column c{name, act.loop, act.duration};
        if (name == r.def->default_action)
          r.columns.insert(r.columns.begin(), c);
        else
          r.columns.push_back(c);
      }
    }
    // Also reached when --actions leaves nothing of a readable entity. With at least one column, a
    // row always takes up at least one line.
    if (r.columns.empty()) r.columns.push_back({"", false, 0});  // the placeholder shows once
    rows.push_back(std::move(r));
  }

  const double block_w = frames * cell;
  const double line_h = kLabelHeight + cell;
  // Division rounded up: with a wrap of 6, 6 columns give 11 / 6 = 1 line and 7 give 12 / 6 = 2.
  auto lines_of = [&](const Row& r) { return (r.columns.size() + wrap - 1) / wrap; };
  double width = 0, height = 2 * kMargin;
  for (const auto& r : rows) {
    // The widest row decides, counting no more columns than fit before the wrap. With the
    // defaults, 3 actions need 170 + 3 * (300 + 10) = 1100 pixels, before the margins.
    width = std::max(width, kNameColumn + std::min<std::size_t>(r.columns.size(), wrap) * (block_w + kGap));
    height += lines_of(r) * line_h + kRowGap;
  }
  width += 2 * kMargin;
  st.content_width = width;
  st.content_height = height;
  st.background = {0.16, 0.17, 0.2, 1};
  st.default_anchor_x = st.default_anchor_y = 0.5;

  double top = kMargin;
  for (std::size_t ri = 0; ri < rows.size(); ++ri) {
    const Row& r = rows[ri];
    // Rows alternate in shade so a wrapped one reads as one entity.
    if (ri % 2) box(st, st.root(), 0, top - kRowGap / 2, width, lines_of(r) * line_h + kRowGap, {0.2, 0.21, 0.25, 1});
    auto row = st.new_group(st.root());
    row->x = kMargin, row->y = top;
    std::string title = r.entity;
    label(st, row, title, 0, kLabelHeight + cell / 2 - 9, 15, {1, 1, 1, 1}, 0);
    if (r.def) {
      std::ostringstream size;
      size << r.def->width << " x " << r.def->height << ", " << r.def->parts.size() << " parts";
      label(st, row, size.str(), 0, kLabelHeight + cell / 2 + 9, 11, {0.7, 0.7, 0.75, 1}, 0);
    }
    // Starts at 1, so a figure that stays inside its box never counts as straying. The largest
    // value over all the row's sampled frames is kept.
    double reach = 1;  // how far beyond the nominal half-size the figure draws, as a multiple
    for (std::size_t ci = 0; ci < r.columns.size(); ++ci) {
      const Column& c = r.columns[ci];
      const double left = kNameColumn + (ci % wrap) * (block_w + kGap);
      const double ctop = (ci / wrap) * line_h;
      std::string head = c.action;
      if (!c.action.empty()) head += c.loop ? " (loop)" : "";
      label(st, row, head, left + block_w / 2, ctop + 2, 12, {0.95, 0.85, 0.4, 1}, 0.5);
      for (int k = 0; k < frames; ++k) {
        const double cx = left + k * cell;
        const bool odd = (k % 2) != 0;
        box(st, row, cx, ctop + kLabelHeight, cell, cell, odd ? Color{0.30, 0.33, 0.38, 1} : Color{0.26, 0.29, 0.34, 1});
        auto frame = st.new_group(row);
        frame->x = cx, frame->y = ctop + kLabelHeight;
        if (clip) {
          frame->fields.set("clipW", static_cast<double>(cell));
          frame->fields.set("clipH", static_cast<double>(cell));
        }
        // Each cell gets a fresh sprite, so the tick below is the time since the action's start,
        // not a step from the previous cell.
        auto s = factory.new_sprite(r.entity, frame);
        s->x = s->y = cell / 2.0;
        const double nominal = r.def ? std::max({r.def->width, r.def->height, 1.0}) : 64;
        // The longer nominal side fills 0.6 of the cell, leaving room for parts that stray: at 200
        // x 100 in a 100-pixel cell the scale is 0.3, giving 60 x 30.
        s->xScale = s->yScale = 0.6 * cell / nominal;
        if (!c.action.empty()) {
          if (c.loop) {
            s->set_state(c.action);
          } else {
            s->play_action(c.action, true);
          }
          // Must follow the choice of action, which it advances; tick takes seconds.
          s->tick(frame_ms(c, k, frames) / 1000.0);
        }
        if (r.def) {
          double x0, y0, x1, y1;
          if (s->figure() && s->figure()->local_bounds(x0, y0, x1, y1)) {
            const double hw = r.def->width / 2, hh = r.def->height / 2;
            // Each side is measured from the centre against the half-size: a right edge at 80 on a
            // width of 100 gives 80 / 50 = 1.6.
            reach = std::max({reach, -x0 / hw, x1 / hw, -y0 / hh, y1 / hh});
          }
        }
        label(st, frame, std::to_string(static_cast<int>(std::lround(frame_ms(c, k, frames)))) + "ms", 3,
              cell - 13, 10, {0.75, 0.75, 0.8, 1}, 0);
      }
    }
    std::string line = r.entity + ":";
    for (const auto& c : r.columns) line += " " + c.action;
    if (reach > 1.3) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "  [draws to %.1fx its nominal half-size]", reach);
      line += buf;
    }
    std::printf("%s\n", line.c_str());
    // The same step as in the height sum above; the two must stay equal or the last rows miss the
    // sheet.
    top += lines_of(r) * line_h + kRowGap;
  }

  const int W = static_cast<int>(std::ceil(width)), H = static_cast<int>(std::ceil(height));
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  // A failed surface leaves the renderer null too, so one test covers both failures.
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "wingbeat-sprites-sheet: cannot draw a %dx%d sheet: %s\n", W, H, SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return 1;
  }
  bool ok = true;
  {
    // The inner scope ends the resources and the drawing object before the SDL renderer they were
    // given is destroyed.
    wb::SdlResources res(renderer, data_dir);
    res.log = [](const std::string& l) { std::fprintf(stderr, "%s\n", l.c_str()); };
    wb::SdlRenderer draw(renderer, res);
    draw.draw(st);
    // Finishes any queued drawing, so the surface holds the whole picture before it is saved.
    SDL_RenderPresent(renderer);
    if (IMG_SavePNG(surface, out.c_str()) != 0) {
      std::fprintf(stderr, "wingbeat-sprites-sheet: cannot write %s: %s\n", wb::shown_text(out, wb::kPathCut).c_str(),
                   wb::shown_text(IMG_GetError(), wb::kPathCut).c_str());
      ok = false;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  for (const auto& l : engine.system.log_lines()) std::fprintf(stderr, "%s\n", l.c_str());
  if (ok) std::printf("%s: %zu entities, %dx%d\n", wb::shown_text(out, wb::kPathCut).c_str(), rows.size(), W, H);
  // A sheet that was not written outranks unreadable entities: status 3 means the PNG exists but
  // some entity in it could not be read.
  return !ok ? 1 : bad ? 3 : 0;
}
