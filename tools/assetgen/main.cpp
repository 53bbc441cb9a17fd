// wingbeat-assetgen: draws every picture and synthesises every sound of the
// game from the recipes in this folder.
//
//   wingbeat-assetgen --images DIR --sounds DIR [--levels DIR]...
//                     [--contact-sheet OUT.png] [--no-sounds]
//
// The picture table gives each file a default size. The layouts in --levels
// (every folder given: levels/ and root/)
// have the last word: a plain picture is drawn at the size its asset records
// give, a sheet at the sheet size and frame rectangles of its layouts, and a
// picture that a layout names and the table lacks gets a recipe picked by the
// words in its name, so every named file exists at its recorded size.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "art.h"
#include "sound.h"

namespace fs = std::filesystem;
using namespace ag;

namespace {

struct Rect {
  int x, y, w, h;
  bool operator<(const Rect& o) const { return std::tie(x, y, w, h) < std::tie(o.x, o.y, o.w, o.h); }
};

struct SheetUse {
  int w = 0, h = 0;
  std::vector<Rect> frames;
  std::map<int, std::string> frame_names;  // frame number -> asset key naming it
};

struct LevelNeeds {
  std::map<std::string, std::map<std::pair<int, int>, int>> plain;  // file -> size -> count
  std::map<std::string, SheetUse> sheets;                           // file -> sheet
  // How the layouts' image objects show each picture: file -> sheet frame
  // (0 for a plain picture) -> shown width and height -> how many objects.
  std::map<std::string, std::map<int, std::map<std::pair<int, int>, int>>> shown;
  std::vector<std::string> warnings;
};

LevelNeeds read_levels(const std::vector<fs::path>& dirs) {
  LevelNeeds out;
  std::vector<fs::path> files;
  for (const auto& dir : dirs) {
    if (dir.empty() || !fs::is_directory(dir)) continue;
    std::vector<fs::path> here;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".json") here.push_back(e.path());
    std::sort(here.begin(), here.end());
    files.insert(files.end(), here.begin(), here.end());
  }
  for (auto& p : files) {
    nlohmann::json j;
    try {
      std::ifstream in(p);
      j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
      out.warnings.push_back(p.filename().string() + ": unreadable (" + e.what() + ")");
      continue;
    }
    if (!j.is_object() || !j.contains("assets") || !j["assets"].is_object()) continue;
    const auto& assets = j["assets"];
    nlohmann::json sheets = assets.value("spriteSheetData", nlohmann::json::object());
    if (sheets.is_array()) {  // [key, sheet] pairs as assigned: the last of a key stands
      nlohmann::json by_key = nlohmann::json::object();
      for (const auto& pair : sheets)
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string()) by_key[pair[0].get<std::string>()] = pair[1];
      sheets = std::move(by_key);
    }
    if (!sheets.is_object()) sheets = nlohmann::json::object();
    for (auto it = assets.begin(); it != assets.end(); ++it) {
      if (it.key() == "spriteSheetData" || !it->is_object()) continue;
      const auto& rec = *it;
      std::string file = rec.value("file", std::string());
      if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos) continue;
      std::string sheet = rec.value("spriteSheetName", std::string());
      int frame = rec.value("frame", 0);
      if (sheet.empty() || frame == 0) {
        int w = rec.value("width", 0), h = rec.value("height", 0);
        if (w > 0 && h > 0) out.plain[file][{w, h}]++;
        continue;
      }
      if (!sheets.contains(sheet) || !sheets[sheet].contains("frames")) continue;
      const auto& fr = sheets[sheet]["frames"];
      SheetUse use;
      if (fr.is_object()) {  // {"rects": [...], "sheetContentWidth": .., ...}
        use.w = fr.value("sheetContentWidth", 0);
        use.h = fr.value("sheetContentHeight", 0);
        for (auto& r : fr.value("rects", nlohmann::json::array()))
          use.frames.push_back({r.value("x", 0), r.value("y", 0), r.value("width", 0), r.value("height", 0)});
      }
      if (use.w <= 0 || use.h <= 0) continue;
      auto& known = out.sheets[file];
      if (known.w == 0) {
        known = use;
      } else if (known.w != use.w || known.h != use.h || known.frames.size() != use.frames.size()) {
        out.warnings.push_back(p.filename().string() + ": sheet " + file + " recorded as " + std::to_string(use.w) + "x" +
                               std::to_string(use.h) + ", keeping " + std::to_string(known.w) + "x" + std::to_string(known.h));
      }
      known.frame_names[frame] = it.key();
    }
    for (const auto& layer : j.value("layers", nlohmann::json::array()))
      for (const auto& o : layer.value("objects", nlohmann::json::array())) {
        if (o.value("objType", std::string()) != "ObjectImage") continue;
        const std::string key = o.value("assetName", std::string());
        if (!assets.contains(key) || !assets[key].is_object()) continue;
        const auto& rec = assets[key];
        const std::string file = rec.value("file", std::string());
        const int frame = rec.value("spriteSheetName", std::string()).empty() ? 0 : rec.value("frame", 0);
        const int w = int(std::lround(o.value("width", 0.0))), h = int(std::lround(o.value("height", 0.0)));
        if (!file.empty() && w > 0 && h > 0) out.shown[file][frame][{w, h}]++;
      }
  }
  return out;
}

// The shape most of the layouts' objects show a picture (or a sheet frame)
// at, when that is more than half as wide or tall again as the picture's own
// shape: it is then drawn for that shape, squeezed into its own size, so it
// shows unstretched (a cactus shown four times as tall as it is drawn).
// Buttons are the menus' own pieces and poles a plain stretch, so both keep
// their shape.
float shown_aspect(const LevelNeeds& needs, const std::string& file, int frame, int w, int h) {
  if (file.rfind("Btn", 0) == 0 || file == "pole.png" || w <= 0 || h <= 0) return 0;
  auto f = needs.shown.find(file);
  if (f == needs.shown.end()) return 0;
  auto g = f->second.find(frame);
  if (g == f->second.end() || g->second.empty()) return 0;
  auto best = std::max_element(g->second.begin(), g->second.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  const float shown = float(best.first) / best.second, own = float(w) / h, k = shown / own;
  return k > 1.5f || k < 1 / 1.5f ? shown : 0;
}

// Pictures kept at the table's size whatever the layouts record: pipe.png is
// Level6's 32 by 128 pipe, which the Level01 prototypes record at 64 by 198
// (they show it stretched).
const std::set<std::string> kPinned = {"pipe.png"};

// Applies what the layouts record to the table, and adds what it lacks.
void apply_levels(std::vector<ImageSpec>& table, const LevelNeeds& needs) {
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < table.size(); ++i) index[table[i].file] = i;
  for (auto& [file, sizes] : needs.plain) {
    // The size most records give wins.
    auto best = std::max_element(sizes.begin(), sizes.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    auto it = index.find(file);
    if (it == index.end()) {
      table.push_back({file, best.first, best.second, recipe_by_name(file), {}, false, fit_by_name(file)});
      index[file] = table.size() - 1;
      continue;
    }
    ImageSpec& s = table[it->second];
    if (s.frames.empty() && !kPinned.count(file)) s.w = best.first, s.h = best.second;
  }
  for (auto& [file, use] : needs.sheets) {
    auto it = index.find(file);
    if (it == index.end()) {
      ImageSpec s{file, use.w, use.h, nullptr, {}, false, Fit::Free};
      for (size_t i = 0; i < use.frames.size(); ++i) {
        auto n = use.frame_names.find(int(i) + 1);
        std::string key = n != use.frame_names.end() ? n->second : file;
        s.frames.push_back({"", use.frames[i].x, use.frames[i].y, use.frames[i].w, use.frames[i].h, recipe_by_name(key)});
      }
      table.push_back(std::move(s));
      index[file] = table.size() - 1;
      continue;
    }
    ImageSpec& s = table[it->second];
    bool same = s.w == use.w && s.h == use.h && s.frames.size() == use.frames.size();
    for (size_t i = 0; same && i < use.frames.size(); ++i) {
      const auto& a = s.frames[i];
      const auto& b = use.frames[i];
      same = a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }
    if (same) continue;
    // Another packing of the same pictures: keep each frame's recipe by its
    // number and move it into the layout's rectangle.
    std::vector<FrameSpec> frames;
    for (size_t i = 0; i < use.frames.size(); ++i) {
      Recipe r = s.frames.empty() ? recipe_by_name(file) : s.frames[i % s.frames.size()].draw;
      std::string name = i < s.frames.size() ? s.frames[i].name : "";
      frames.push_back({name, use.frames[i].x, use.frames[i].y, use.frames[i].w, use.frames[i].h, r});
    }
    s.w = use.w, s.h = use.h, s.frames = std::move(frames);
  }
  for (auto& s : table) {
    s.shown_aspect = shown_aspect(needs, s.file, 0, s.w, s.h);
    for (std::size_t i = 0; i < s.frames.size(); ++i)
      s.frames[i].shown_aspect = shown_aspect(needs, s.file, int(i) + 1, s.frames[i].w, s.frames[i].h);
  }
}

void write_frame_table(const ImageSpec& s, const fs::path& dir) {
  nlohmann::json j;
  j["file"] = s.file;
  j["sheetContentWidth"] = s.w;
  j["sheetContentHeight"] = s.h;
  j["frames"] = nlohmann::json::array();
  for (auto& f : s.frames) j["frames"].push_back({{"name", f.name}, {"x", f.x}, {"y", f.y}, {"width", f.w}, {"height", f.h}});
  fs::path out = dir / (fs::path(s.file).stem().string() + ".json");
  fs::path tmp = out;
  tmp += "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream o(tmp);
    o << j.dump(1) << "\n";
  }
  fs::rename(tmp, out);
}

constexpr int kThumb = 180;

struct Thumb {
  std::string file;
  Image img;
  int w, h;
};

Image thumbnail(const Image& src) {
  float k = std::min(1.f, std::min(float(kThumb) / src.w, float(kThumb) / src.h));
  int tw = std::max(1, int(src.w * k)), th = std::max(1, int(src.h * k));
  Image t(tw, th);
  View v(t);
  blit_scaled(v, src, 0, 0, float(tw), float(th));
  return t;
}

bool write_contact_sheet(std::vector<Thumb>& thumbs, const std::string& out) {
  std::sort(thumbs.begin(), thumbs.end(), [](const Thumb& a, const Thumb& b) { return a.file < b.file; });
  int cols = 12, cell = kThumb + 16;
  int rows = int((thumbs.size() + cols - 1) / cols);
  Image sheet(cols * cell, std::max(1, rows) * cell);
  View v(sheet);
  fill_all(v, solid(hex(0x4a4a58)));
  for (size_t i = 0; i < thumbs.size(); ++i) {
    int cx = int(i % cols) * cell, cy = int(i / cols) * cell;
    // Checkerboard behind each picture so transparency reads.
    for (int y = 0; y < cell - 8; ++y)
      for (int x = 0; x < cell - 8; ++x) {
        bool c = ((x / 12) + (y / 12)) % 2;
        sheet.at(cx + 4 + x, cy + 4 + y) = c ? hex(0xc8c8d0) : hex(0xe8e8ee);
      }
    const Image& t = thumbs[i].img;
    blit_scaled(v, t, float(cx + (cell - t.w) / 2), float(cy + (cell - t.h) / 2), float(t.w), float(t.h));
  }
  return save_png(sheet, out);
}

// Stacks pictures already in the images folder one under another on a sky
// colour, at full size, to look at strips and sheets closely.
bool write_preview(const fs::path& images, const std::string& list, const std::string& out) {
  std::vector<Image> imgs;
  int W = 0, H = 0;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t e = list.find(',', pos);
    if (e == std::string::npos) e = list.size();
    std::string f = list.substr(pos, e - pos);
    pos = e + 1;
    if (f.empty()) continue;
    SDL_Surface* s = IMG_Load((images / f).string().c_str());
    if (!s) continue;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) continue;
    Image img(c->w, c->h);
    for (int y = 0; y < c->h; ++y)
      for (int x = 0; x < c->w; ++x) {
        auto* p = static_cast<uint8_t*>(c->pixels) + y * c->pitch + x * 4;
        float a = p[3] / 255.f;
        img.at(x, y) = {p[0] / 255.f * a, p[1] / 255.f * a, p[2] / 255.f * a, a};
      }
    SDL_FreeSurface(c);
    W = std::max(W, img.w);
    H += img.h + 8;
    imgs.push_back(std::move(img));
  }
  if (imgs.empty()) return false;
  Image sheet(W, H);
  View v(sheet);
  fill_all(v, solid(hex(0x9fd8ff)));
  int y = 0;
  for (auto& i : imgs) {
    blit_scaled(v, i, 0, float(y), float(i.w), float(i.h));
    y += i.h + 8;
  }
  return save_png(sheet, out);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path images, sounds;
  std::vector<fs::path> levels;
  std::string contact;
  bool do_sounds = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--images") images = next();
    else if (a == "--sounds") sounds = next();
    else if (a == "--levels") levels.push_back(next());
    else if (a == "--contact-sheet") contact = next();
    else if (a == "--no-sounds") do_sounds = false;
    else if (a == "--fits") {
      // --fits [--levels DIR]: one JSON line per picture, how it meets its
      // edges and its frames (for the art tests); draws nothing.
      auto table = image_table();
      apply_levels(table, read_levels(levels));
      for (const auto& spec : table) {
        nlohmann::json j{{"file", spec.file}, {"w", spec.w}, {"h", spec.h}, {"fit", fit_name(spec.fit)}};
        if (spec.shown_aspect > 0) j["drawn_for_aspect"] = spec.shown_aspect;
        j["frames"] = nlohmann::json::array();
        for (const auto& f : spec.frames) {
          j["frames"].push_back({f.x, f.y, f.w, f.h});
          if (f.shown_aspect > 0) j["frames_drawn_for_aspect"][std::to_string(j["frames"].size())] = f.shown_aspect;
        }
        std::printf("%s\n", j.dump().c_str());
      }
      return 0;
    }
    else if (a == "--preview") {
      // --preview OUT.png a.png,b.png: look at generated pictures, draw nothing.
      std::string out = next(), list = next();
      if (images.empty()) images = "images";
      IMG_Init(IMG_INIT_PNG);
      bool ok = write_preview(images, list, out);
      IMG_Quit();
      return ok ? 0 : 1;
    }
    else {
      std::fprintf(stderr, "usage: %s --images DIR --sounds DIR [--levels DIR]... [--contact-sheet OUT.png] [--no-sounds]\n", argv[0]);
      return 2;
    }
  }
  if (images.empty()) images = "images";
  if (sounds.empty()) sounds = "sounds";
  fs::create_directories(images);
  if (do_sounds) fs::create_directories(sounds);
  if (IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "assetgen: SDL_image has no PNG support: %s\n", IMG_GetError());
    return 1;
  }

  auto table = image_table();
  LevelNeeds needs = read_levels(levels);
  for (auto& w : needs.warnings) std::fprintf(stderr, "assetgen: %s\n", w.c_str());
  apply_levels(table, needs);

  std::vector<SoundSpec> snd = do_sounds ? sound_table() : std::vector<SoundSpec>{};
  // Biggest jobs first so the threads finish together.
  std::vector<size_t> order(table.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return table[a].w * table[a].h > table[b].w * table[b].h; });
  size_t jobs = snd.size() + table.size();
  std::atomic<size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex mu;
  std::vector<Thumb> thumbs;
  auto worker = [&]() {
    for (;;) {
      size_t k = next++;
      if (k >= jobs) return;
      if (k < snd.size()) {  // sounds are the slowest: start them first
        auto& s = snd[k];
        if (!save_wav(s.make(), (sounds / (s.name + ".wav")).string())) {
          std::fprintf(stderr, "assetgen: cannot write %s.wav\n", s.name.c_str());
          failures++;
        }
        continue;
      }
      const ImageSpec& spec = table[order[k - snd.size()]];
      Image img = render(spec);
      if (!save_png(img, (images / spec.file).string())) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", spec.file.c_str(), IMG_GetError());
        failures++;
      }
      if (spec.write_table) write_frame_table(spec, images);
      if (!contact.empty()) {
        Image t = thumbnail(img);
        std::lock_guard<std::mutex> l(mu);
        thumbs.push_back({spec.file, std::move(t), spec.w, spec.h});
      }
    }
  };
  unsigned n = std::max(2u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < n; ++i) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  if (!contact.empty() && !write_contact_sheet(thumbs, contact)) {
    std::fprintf(stderr, "assetgen: cannot write contact sheet %s\n", contact.c_str());
    failures++;
  }
  IMG_Quit();
  std::printf("assetgen: %zu pictures, %zu sounds%s\n", table.size(), snd.size(), failures ? ", with failures" : "");
  return failures ? 1 : 0;
}
