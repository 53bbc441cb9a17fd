#include "level_rules.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"

namespace wb::level_rules {
namespace {

namespace fs = std::filesystem;

// ---- the layer set ---------------------------------------------------------------

struct LayerWant {
  std::string name;
  double sx, sy;
  std::optional<bool> repeated;  // unset: not fixed for this layer
};

std::vector<LayerWant> standard_layers() {
  std::vector<LayerWant> out;
  for (const LayerSpec& s : kPlayableLayers) out.push_back({s.name, s.speed_x, s.speed_y, s.repeated});
  return out;
}

void insert_after(std::vector<LayerWant>& set, const std::string& after, LayerWant layer) {
  auto it = std::find_if(set.begin(), set.end(), [&](const LayerWant& l) { return l.name == after; });
  set.insert(it == set.end() ? it : it + 1, std::move(layer));
}

// The layers a level shows, back first: the standard set, or the variant
// its course needs (darkness, a boss, a reverse layer, bounds fixed on screen, a score text of its own).
std::vector<LayerWant> layers_of(const std::string& level) {
  static const std::set<std::string> dark = {"Level13", "Level14", "Level15", "Level17", "Level18", "Level21"};
  std::vector<LayerWant> set = standard_layers();
  const LayerWant flag{layer_name::Flag, 1, 1, std::nullopt}, boss{layer_name::Boss, 0, 0, std::nullopt};
  if (dark.count(level)) set.push_back({layer_name::darkness, 1, 1, std::nullopt});
  if (level == "Level10") {
    std::erase_if(set, [](const LayerWant& l) {
      return l.name == layer_name::Powerups || l.name == layer_name::Walls || l.name == layer_name::Trail ||
             l.name == layer_name::fg;
    });
  } else if (level == "Level12") {
    auto keep = standard_layers();
    set.clear();
    for (const char* n : {layer_name::Triggers, layer_name::NPCs, layer_name::Player, layer_name::Save,
                          layer_name::Coins, layer_name::Boundries})
      for (const auto& l : keep)
        if (l.name == n) set.push_back(l);
    insert_after(set, layer_name::Triggers, flag);
    insert_after(set, layer_name::Flag, {layer_name::distant_boss, 0.5, 1, std::nullopt});
    insert_after(set, layer_name::NPCs, boss);
  } else if (level == "Level24") {
    insert_after(set, layer_name::Player, flag);
    set.push_back(boss);
  } else if (level == "Level30") {
    insert_after(set, layer_name::Player, boss);
    insert_after(set, layer_name::Player, flag);
  } else if (level == "Level20") {
    insert_after(set, layer_name::NPCs, {"reverse", -1, 1, std::nullopt});
  } else if (level == "Level29") {
    insert_after(set, layer_name::NPCs, {"Reverse", -1, 1, std::nullopt});
  } else if (level == "Level1POC" || level == "LevelPOC") {
    set.push_back({"Hud", 0, 0, false});  // the score text fixed to the screen
  } else if (level == "Level25" || level == "Level26" || level == "Level27") {
    set.back() = {layer_name::Boundries, 0, 1, std::nullopt};
  }
  return set;
}

// ---- bodies by class ---------------------------------------------------------------

struct Filter {
  int category, mask;
};

// The category and masks each class's bodies may carry (the start object is
// the "Hero" named Hero; any other "Hero" is a cage).
const std::vector<Filter>* allowed_filters(const std::string& cls, const std::string& name) {
  static const std::map<std::string, std::vector<Filter>> table = {
      {"start", {{category_hero, mask::start_object}}},
      {class_name::Hero, {{category_pickup, category_hero}}},
      {class_name::Coin, {{category_pickup, mask::coin}}},
      {class_name::Trigger, {{category_sensor, category_hero}, {category_hazard, category_hero}}},
      {class_name::ceiling, {{category_sensor, category_hero}, {category_sensor, category_hero | category_hazard}}},
      {class_name::floor, {{category_sensor, category_hero}, {category_sensor, category_hero | category_hazard}}},
      {class_name::powerup, {{category_pickup, category_hero}}},
      {class_name::ball, {{category_hazard, mask::ball}}},
      // An NPC of category 0 and mask 0 meets nothing: far scenery that only moves (Level12's distant dragon).
      {class_name::NPC,
       {{category_hazard, category_hero}, {category_hazard, category_hero | category_hazard}, {category_pickup, category_hero},
        {0, 0}}},
      {class_name::binder, {{category_pickup, category_hero}, {category_hazard, category_hero}}},
      // A rock's piece of category 0 and mask 0 meets nothing: rock drawn but not solid (Level17's shoulder).
      {"", {{category_hazard, category_hero}, {category_hazard, category_hero | category_hazard}, {0, 0}}},
      {class_name::CoinGenerator, {}},
  };
  auto it = table.find(cls == class_name::Hero && name == "Hero" ? "start" : cls);
  return it == table.end() ? nullptr : &it->second;
}

// Bodies that may reach past the box their object shows, and why ("" matches any).
struct BodyException {
  const char* layout;
  const char* cls;
  const char* asset;
  const char* why;
  const char* object = "";
};
const BodyException kBodyExceptions[] = {
    {"", class_name::Trigger, "", "a trigger shows nothing; its box is where it acts"},
    {"Level11", "", "monster_yellow.png", "the yellow giant's outline reaches 37 below and 12 right of its picture"},
    {"Level17", "", "", "the long ridges' first piece reaches 13 past their box, below the floor", "poly_87"},
    {"Level17", "", "", "the long ridges' first piece reaches 13 past their box, below the floor", "poly_181"},
    {"Level29", class_name::NPC, "pastry_cookie01.png", "the cookie's circle of 80 reaches a unit past its 158-high picture",
     "img_1439"},
};

// ---- pictures -----------------------------------------------------------------------

std::optional<std::pair<int, int>> png_size(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string b(24, '\0');
  if (!in.read(b.data(), 24) || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  auto be32 = [&](std::size_t at) {
    return int((unsigned(std::uint8_t(b[at])) << 24) | (unsigned(std::uint8_t(b[at + 1])) << 16) |
               (unsigned(std::uint8_t(b[at + 2])) << 8) | unsigned(std::uint8_t(b[at + 3])));
  };
  return std::make_pair(be32(16), be32(20));
}

// file -> the sizes the layouts of `levels` record it at, with one layout for each.
using Recorded = std::map<std::string, std::map<std::pair<int, int>, std::string>>;

const Recorded& recorded_sizes(const fs::path& levels) {
  static std::map<fs::path, Recorded> cache;
  auto [it, fresh] = cache.try_emplace(levels);
  if (!fresh || !fs::is_directory(levels)) return it->second;
  for (const auto& e : fs::directory_iterator(levels)) {
    if (e.path().extension() != ".json") continue;
    try {
      std::ifstream in(e.path());
      const auto j = nlohmann::json::parse(in);
      for (const auto& [key, a] : j.at("assets").items())
        if (key != "spriteSheetData" && a.is_object() && a.value("frame", 0) == 0)
          it->second[a.value("file", "")].try_emplace({a.value("width", 0), a.value("height", 0)},
                                                      e.path().stem().string());
    } catch (const std::exception&) {
    }
  }
  return it->second;
}

std::string num(double v) {
  std::ostringstream s;
  s.precision(15);
  s << v;
  return s.str();
}

std::string box(double x0, double y0, double x1, double y1) {
  std::ostringstream s;
  s << "(" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")";
  return s.str();
}

}  // namespace

namespace {

// Reads a layout only as far as its layer names: every test process asks
// which layouts are playable while it registers its tests, so a whole parse
// of every level there would cost more than most tests.
class PlayerLayerScan : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool found = false, broken = false;
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool string(string_t& s) override {
    if (depth_ == 3 && in_layers_ && key_ == "name" && s == layer_name::Player) found = true;
    return value() && !found;
  }
  bool start_object(std::size_t) override { return open(); }
  bool start_array(std::size_t) override {
    if (depth_ == 1 && key_ == "layers") in_layers_ = true;
    return open();
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    broken = true;
    return false;
  }

 private:
  int depth_ = 0;
  bool in_layers_ = false;
  std::string key_;
  bool value() {
    key_.clear();
    return true;
  }
  bool open() {
    ++depth_;
    key_.clear();
    return true;
  }
  bool close() {
    --depth_;
    key_.clear();
    // The layer list is over: nothing after it can name a layer.
    if (depth_ == 1 && in_layers_) return false;
    return true;
  }
};

}  // namespace

std::vector<std::string> playable_layouts(const fs::path& levels_dir) {
  // Three test suites ask about the same folder while the tests register.
  static std::map<fs::path, std::vector<std::string>> known;
  if (auto it = known.find(levels_dir); it != known.end()) return it->second;
  std::vector<std::string> out;
  if (fs::is_directory(levels_dir)) {
    for (const auto& e : fs::directory_iterator(levels_dir)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("\"Player\"") == std::string::npos) continue;  // most layouts: no need to parse
      PlayerLayerScan scan;
      nlohmann::json::sax_parse(text.str(), &scan);
      // Unreadable counts as playable: the reader's rule then says what is wrong.
      if (scan.found || scan.broken) out.push_back(e.path().stem().string());
    }
  }
  std::sort(out.begin(), out.end());
  known.emplace(levels_dir, out);
  return out;
}

Loaded::Loaded(const fs::path& data, const fs::path& art, const std::string& layout_name, ModuleFolder folder)
    : name(layout_name), art_(art) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = data.string();
  engine_ = std::make_unique<Engine>(o);
  engine_->system.quiet = true;
  world_ = std::make_unique<PhysicsWorld>(*engine_);
  LoadOptions opts;
  opts.physics = world_.get();
  opts.folder = folder;
  auto r = load_layout(*engine_, name, opts);
  if (!r) {
    error_ = r.error;
    return;
  }
  layout_ = r.layout;
  if (Layer* player = layout_->find_layer(layer_name::Player)) world_->set_reference(player->view);
}

Loaded::~Loaded() {
  if (layout_) layout_->remove();
}

std::vector<Fault> Loaded::reader() const {
  std::vector<Fault> out;
  if (!layout_) return {{"reader", error_}};
  for (const auto& w : layout_->warnings) out.push_back({"reader", w});
  return out;
}

std::vector<Fault> Loaded::contract() const {
  if (!layout_) return {{"reader", error_}};
  std::vector<Fault> out;
  const Layout& L = *layout_;

  // The layer set, in order, with its scrolling.
  const auto want = layers_of(name);
  std::string got_names, want_names;
  for (const auto& l : L.draw_order) got_names += (got_names.empty() ? "" : ", ") + l->name;
  for (const auto& l : want) want_names += (want_names.empty() ? "" : ", ") + l.name;
  if (got_names != want_names) {
    out.push_back({"layers", "layers are " + got_names + "; should be " + want_names});
  } else {
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Layer& g = *L.draw_order[i];
      if (g.speed.x != want[i].sx || g.speed.y != want[i].sy)
        out.push_back({"layers", g.name + " scrolls at " + num(g.speed.x) + ", " + num(g.speed.y) + "; should be " +
                                     num(want[i].sx) + ", " + num(want[i].sy)});
      if (want[i].repeated && g.repeated != *want[i].repeated)
        out.push_back({"layers", g.name + (g.repeated ? " repeats" : " does not repeat")});
      if (g.cullingMethod != 0) out.push_back({"layers", g.name + " has cullingMethod " + num(g.cullingMethod)});
    }
  }

  // The frame every level shares: a 30000 by 640 canvas scrolling without
  // end, and the usual gravity but under water.
  if (L.canvasWidth != 30000 || L.canvasHeight != 640)
    out.push_back({"settings", "canvas " + num(L.canvasWidth) + " by " + num(L.canvasHeight) + ", not 30000 by 640"});
  if (!L.parallaxEnabled || !L.parallaxInfinite || L.parallaxDamping != 1)
    out.push_back({"settings", "parallax is not enabled, endless and undamped"});
  const double gravity = name == "Level4" ? 0.980000019073486 : 9.80000019073486;
  if (L.file->engine.gravity.x != 0 || L.file->engine.gravity.y != gravity)
    out.push_back({"settings", "gravity " + num(L.file->engine.gravity.x) + ", " + num(L.file->engine.gravity.y) +
                                   "; should be 0, " + num(gravity)});

  // Three rising star scores and a background that is shipped.
  const LevelProps props = read_level_props(L);
  if (!props.star1 || !props.star2 || !props.star3 || !(*props.star1 < *props.star2 && *props.star2 < *props.star3))
    out.push_back({"properties", "star1, star2 and star3 are not three rising scores"});
  if (props.background.empty() || !fs::exists(art_ / "levels" / (props.background + ".json")))
    out.push_back({"properties", "background \"" + props.background + "\" is no layout in levels/"});

  // Every object by name, once each.
  std::multimap<std::string, ObjectRef> by_name;
  for (const auto& l : L.draw_order)
    for (const auto& o : l->objects) by_name.emplace(o->record->name, o);
  auto unique = [&](const char* n, const char* rule) -> ObjectRef {
    const auto count = by_name.count(n);
    if (count != 1) {
      std::ostringstream s;
      s << '"' << n << "\" appears " << count << " times, not once";
      out.push_back({rule, s.str()});
      return nullptr;
    }
    return by_name.find(n)->second;
  };

  // The start object, in the Player layer.
  if (ObjectRef hero = unique("Hero", "start")) {
    const auto& r = *hero->record;
    if (!hero->layer || hero->layer->name != layer_name::Player)
      out.push_back({"start", "Hero lies outside the Player layer"});
    if (r.cls != class_name::Hero || r.objType != layout::ObjType::Ellipse)
      out.push_back({"start", "Hero is not an ellipse of class Hero"});
    if (!r.physics.isEnabled || r.physics.bodyType != "dynamic")
      out.push_back({"start", "Hero has no dynamic body"});
  }

  // The flag and the trigger that wins the level, nothing but bounds beyond it.
  // The retro levels end at a plain red flag beside a grey divider the full
  // height of the field, in place of the flag sprite on its pole.
  const bool retro = name == "Level25" || name == "Level26" || name == "Level27";
  if (ObjectRef flag = unique("Flag", "flag")) {
    if (retro) {
      if (flag->record->cls != class_name::NPC || flag->record->objType != layout::ObjType::Rectangle ||
          flag->view->fields.has("sprite"))
        out.push_back({"flag", "Flag is not a plain NPC rectangle"});
    } else if (flag->record->cls != class_name::NPC || flag->view->fields.string("sprite") != "flag") {
      out.push_back({"flag", "Flag is not an NPC wearing the sprite flag"});
    }
    if (flag->record->physics.isEnabled) out.push_back({"flag", "Flag has a body"});
  }
  if (ObjectRef trigger = unique("Flag Trigger", "flag")) {
    const auto& t = *trigger->record;
    if (t.cls != class_name::Trigger || !read_trigger(*trigger->view).level_win)
      out.push_back({"flag", "Flag Trigger is not a Trigger with level_win"});
    // The trigger begins at the flag's pole.
    const double left = t.x - t.width / 2;
    bool at_pole = false;
    for (const auto& [n, o] : by_name)
      if (o->record->assetName == "pole_png")
        at_pole = at_pole || std::abs(o->record->x - left) <= o->record->width / 2 + 0.5;
      else if (retro && !o->record->physics.isEnabled && o->record->height >= L.canvasHeight)
        at_pole = at_pole || std::abs(o->record->x + o->record->width / 2 - left) < 0.5;
    if (!at_pole) out.push_back({"flag", "Flag Trigger's left edge " + num(left) + (retro ? " is at no divider" : " is at no pole")});
    const double edge = t.x + t.width / 2;
    for (const auto& l : L.draw_order) {
      if (l->name == layer_name::Boundries) continue;
      for (const auto& o : l->objects)
        if (o->record->x + o->record->width / 2 > edge + 0.5)
          out.push_back({"flag", o->record->name + " in " + l->name + " reaches past the Flag Trigger's right edge " +
                                     num(edge)});
    }
  }

  // A ceiling whose bottom edge is the top of the field, a floor whose top edge is its bottom;
  // the other way round in a level flown upside down.
  const bool reversed = L.flag("gravity_reverse");
  const std::string& over = reversed ? class_name::floor : class_name::ceiling;
  const std::string& under = reversed ? class_name::ceiling : class_name::floor;
  bool top = false, bottom = false;
  for (const auto& [n, o] : by_name) {
    const auto& r = *o->record;
    if (!r.physics.isEnabled || !o->layer || o->layer->name != layer_name::Boundries) continue;
    top = top || (r.cls == over && std::abs(r.y + r.height / 2) < 0.5);
    bottom = bottom || (r.cls == under && std::abs(r.y - r.height / 2 - L.canvasHeight) < 0.5);
  }
  for (const auto& [n, o] : by_name) {
    const auto& r = *o->record;
    const bool ceiling = r.cls == class_name::ceiling;
    if ((!ceiling && r.cls != class_name::floor) || !r.physics.isEnabled) continue;
    for (const auto& sh : r.physics.shapes)
      if (sh.friction != (ceiling ? 0 : 0.7) || sh.bounce != 0)
        out.push_back({"bounds", n + ": a " + r.cls + " with friction " + num(sh.friction) + " and bounce " +
                                     num(sh.bounce) + "; should be " + (ceiling ? "0" : "0.7") + " and 0"});
  }
  if (!top) out.push_back({"bounds", "no " + over + " in Boundries has its bottom edge at y 0"});
  if (!bottom) out.push_back({"bounds", "no " + under + " in Boundries has its top edge at y " + num(L.canvasHeight)});

  // Coins lie in the field: between its edges and clear of the ground the
  // bounds show (a strip turned over hangs from the top); but in the test
  // layout that keeps its pick-ups under the floor, out of reach.
  static const std::set<std::string> coins_out_of_reach = {"LevelT"};
  double field_top = 0, field_bottom = L.canvasHeight;
  if (Layer* b = L.find_layer(layer_name::Boundries))
    for (const auto& o : b->objects)
      if (o->record->objType == layout::ObjType::Image && !o->record->physics.isEnabled) {
        if (o->record->yScale < 0)
          field_top = std::max(field_top, o->record->y + o->record->height / 2);
        else
          field_bottom = std::min(field_bottom, o->record->y - o->record->height / 2);
      }
  if (Layer* coins = coins_out_of_reach.count(name) ? nullptr : L.find_layer(layer_name::Coins))
    for (const auto& o : coins->objects) {
      const auto& r = *o->record;
      if (r.cls == class_name::Coin && (r.y - r.height / 2 < field_top - 0.5 || r.y + r.height / 2 > field_bottom + 0.5))
        out.push_back({"coins", r.name + " at y " + num(r.y) + " reaches out of the field (" + num(field_top) + " to " +
                                    num(field_bottom) + ")"});
    }

  // Each body carries its class's category and mask.
  for (const auto& [n, o] : by_name) {
    const auto& r = *o->record;
    const auto* allowed = allowed_filters(r.cls, r.name);
    if (!allowed) {
      out.push_back({"category", r.name + ": class \"" + r.cls + "\" is none a level uses"});
      continue;
    }
    if (!r.physics.isEnabled) continue;
    if (allowed->empty()) out.push_back({"category", r.name + ": a " + r.cls + " has no body"});
    for (const auto& s : r.physics.shapes) {
      const bool ok = std::any_of(allowed->begin(), allowed->end(), [&](const Filter& f) {
        return f.category == s.categoryBits && f.mask == s.maskBits;
      });
      if (!ok && !allowed->empty())
        out.push_back({"category", r.name + " (class \"" + r.cls + "\"): category " + num(s.categoryBits) +
                                       " mask " + num(s.maskBits) + " is not its class's"});
    }
  }

  // An asset's ai stays on the asset: only an object's own ai is its behaviour.
  for (const auto& [n, o] : by_name) {
    const bool own = std::any_of(o->record->custom.begin(), o->record->custom.end(),
                                 [](const auto& kv) { return kv.first == "ai"; });
    if (o->view->fields.has("ai") != own)
      out.push_back({"reader", n + (own ? " lost its own ai" : " took an ai it does not carry")});
  }

  // Every sprite is a shipped entity.
  SpriteFactory sprites(*engine_, (art_ / "sprites").string());
  std::set<std::string> seen;
  for (const auto& [n, o] : by_name) {
    const std::string s = o->view->fields.string("sprite");
    if (s.empty() || !seen.insert(s).second) continue;
    if (!sprites.entity(s)) out.push_back({"sprite", n + ": sprite \"" + s + "\" is no entity in sprites/"});
  }

  // Every picture is in images/ at its recorded size.
  for (const auto& a : L.assets().records) {
    if (a.file.empty()) continue;
    const auto size = png_size(art_ / "images" / a.file);
    if (!size) {
      out.push_back({"picture", a.name + ": images/" + a.file + " is missing or no PNG"});
      continue;
    }
    int w = int(std::lround(a.width)), h = int(std::lround(a.height));
    if (!a.spriteSheetName.empty() && a.frame != 0) {
      const layout::SheetData* sheet = L.assets().sheet(a.spriteSheetName);
      if (!sheet) continue;  // the reader refuses it
      w = sheet->sheetContentWidth;
      h = sheet->sheetContentHeight;
    }
    // A picture has one size: where layouts record one file at different
    // sizes (each layout its own records), it may have another layout's.
    const auto& others = recorded_sizes(art_ / "levels");
    const auto other = others.find(a.file);
    const bool elsewhere = other != others.end() && a.frame == 0 && other->second.count(*size);
    if ((size->first != w || size->second != h) && !elsewhere)
      out.push_back({"picture", a.name + ": images/" + a.file + " is " + num(size->first) + "x" + num(size->second) +
                                    ", recorded as " + num(w) + "x" + num(h)});
  }
  return out;
}

std::vector<Fault> Loaded::bodies() const {
  if (!layout_) return {{"reader", error_}};
  std::vector<Fault> out;
  std::map<const DisplayObject*, const layout::ObjectRecord*> record_of;
  for (const auto& l : layout_->draw_order)
    for (const auto& o : l->objects) record_of[o->view.get()] = o->record;
  world_->for_each_body([&](const DisplayRef& v, const Aabb& b, bool, std::uint16_t) {
    const auto rec = record_of.find(v.get());
    const std::string asset = rec == record_of.end() ? "" : rec->second->assetName;
    for (const auto& e : kBodyExceptions)
      if ((!*e.layout || name == e.layout) && (!*e.cls || v->cls == e.cls) && (!*e.asset || asset == e.asset) &&
          (!*e.object || v->name == e.object))
        return;
    // The shown box: the object's own rectangle, turned and scaled as drawn.
    // An outline is traced on a picture at the picture's own size and does
    // not scale with the object, so a picture shown smaller than its own size
    // may carry a body up to that size.
    double w = v->width, h = v->height;
    if (rec != record_of.end() && rec->second->objType == layout::ObjType::Image)
      if (const layout::AssetRecord* a = layout_->assets().find(asset)) {
        w = std::max(w, a->width);
        h = std::max(h, a->height);
      }
    const Affine t = v->content_transform();
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (double fx : {-v->anchorX, 1 - v->anchorX})
      for (double fy : {-v->anchorY, 1 - v->anchorY}) {
        const Point p = t.apply({fx * w, fy * h});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
    const Point a = world_->world_to_content(b.x0, b.y0), c = world_->world_to_content(b.x1, b.y1);
    const double tol = 1;
    if (std::min(a.x, c.x) < x0 - tol || std::min(a.y, c.y) < y0 - tol || std::max(a.x, c.x) > x1 + tol ||
        std::max(a.y, c.y) > y1 + tol)
      out.push_back({"body", v->name + ": body " + box(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x),
                                                       std::max(a.y, c.y)) +
                                 " leaves the shown box " + box(x0, y0, x1, y1)});
  });
  return out;
}

std::string report(const std::string& layout, const std::vector<Fault>& faults) {
  std::string s;
  for (const auto& f : faults) s += layout + " breaks rule " + f.rule + ": " + f.detail + "\n";
  return s;
}

bool breaks(const std::vector<Fault>& faults, const std::string& rule) {
  return std::any_of(faults.begin(), faults.end(), [&](const Fault& f) { return f.rule == rule; });
}

}  // namespace wb::level_rules
