/*
 * Reads a layout's JSON into a LayoutFile and refuses it at the first thing out of bounds, with a
 * message that names the place. read_layout_text parses the text into a JsonTree, and
 * read_document walks that tree from the top. The readers of the single records move a Fields
 * cursor through the members in their fixed order, so the order of calls in a reader is the order
 * in the file. Assets are read before layers because objects look up their images in the asset
 * table. Failures travel as exceptions up to read_layout_text, which turns them into the error
 * text of a ReadResult.
 */
#include "layout/layout_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/shown_text.h"
#include "engine/utf8.h"
#include "layout/coins_held.h"
#include "layout/json_tree.h"
#include "layout/level_shapes.h"

namespace wb::layout {

namespace {

using Json = JsonNode;

// Something wrong in the layout's content. A type of its own lets read_layout_text tell it from
// JSON that would not parse.
struct LayoutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  // The path is empty for the document itself; the message then stands alone.
  throw LayoutError(path.empty() ? what : path + ": " + what);
}

// Quoted for a message, as every message shows outside text (a name, a
// value, a key).
std::string qt(std::string_view text) { return quoted_text(text); }

// Paths in messages are put together from join, index and keyed, as in
// layers[1].objects[3].physics.
std::string join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }
std::string keyed(const std::string& path, std::string_view key) { return path + "[" + qt(key) + "]"; }

std::string type_of(const Json& j) {
  if (j.is_number()) return "a number";
  if (j.is_string()) return "a string";
  if (j.is_boolean()) return "a boolean";
  if (j.is_object()) return "an object";
  if (j.is_array()) return "a list";
  return "null";
}

[[noreturn]] void wrong_type(const std::string& path, const char* want, const Json& j) {
  fail(path, std::string("expected ") + want + ", found " + type_of(j));
}

std::string bound_text(double v) {
  char buf[32];
  // Whole numbers below 1e15 are written out in full: 1000000 stays 1000000, where %g would give
  // 1e+06. The bound also keeps the text well inside the buffer.
  std::snprintf(buf, sizeof buf, v == std::floor(v) && std::fabs(v) < 1e15 ? "%.0f" : "%g", v);
  return buf;
}

[[noreturn]] void out_of_range(const std::string& path, double lo, double hi) {
  fail(path, "out of range " + bound_text(lo) + " to " + bound_text(hi));
}

// Every number a layout holds is a place, a size, a time or a factor; none
// needs more than this, and beyond it the physics and drawing lose their sense.
double as_number(const Json& j, const std::string& path) {
  if (!j.is_number()) wrong_type(path, "a number", j);
  double v = j.get<double>();
  // Tested before the range, so that an infinity gets a message of its own.
  if (!std::isfinite(v)) fail(path, "not a finite number");
  if (v < -kMaxCoordinate || v > kMaxCoordinate) out_of_range(path, -kMaxCoordinate, kMaxCoordinate);
  return v;
}

// A property value as the game's readers take it: blanks around, a leading '+'.
std::optional<double> property_number(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  // from_chars takes a leading '-' but not a '+'.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The number must use up the whole text: "1e3" gives 1000, "12px" gives nothing.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The range of a property the game reads as a number.
struct PropertyRange {
  // Compared with the property's name exactly; lo and hi themselves are allowed.
  std::string_view name;
  double lo, hi;
};

// A count property makes that many things at run time: bounded so a typo
// cannot hang the level or exhaust memory. A trigger's pace is the level's
// speed in units a second and the time it eases to it in ms.
constexpr PropertyRange kObjectRanges[] = {
    {"level_speed", 0, kMaxLevelSpeed},
    {"level_speed_time", 0, kMaxCoordinate},
};

// The level properties the game reads as numbers: star scores; the hero's
// place as a fraction of the screen's width; the level's speed in units a
// second; a scene's times in ms and where it pans to, in % of the width.
// Past these a level plays with its camera thrown far off.
constexpr PropertyRange kLevelRanges[] = {
    {"star1", 0, kMaxCoordinate},    {"star2", 0, kMaxCoordinate},       {"star3", 0, kMaxCoordinate},
    {"restrict_x_pct", 0, 1},        {"default_level_speed", 0, kMaxLevelSpeed},
    {"duration", 0, kMaxCoordinate}, {"add_npcs_delay", 0, kMaxCoordinate}, {"pan_delay", 0, kMaxCoordinate},
    {"pan_time", 0, kMaxCoordinate}, {"pan_target_x", -kMaxPanPercent, kMaxPanPercent},
};

template <std::size_t N>
void check_range(const PropertyRange (&ranges)[N], const std::string& name, const std::string& value,
                 const std::string& path) {
  for (const PropertyRange& r : ranges) {
    if (r.name != name) continue;
    // What the game does not read as a number it leaves at its default.
    const auto v = property_number(value);
    if (v && std::isfinite(*v) && (*v < r.lo || *v > r.hi))
      fail(path, qt(name) + " is " + qt(value) + ", out of range " + bound_text(r.lo) + " to " + bound_text(r.hi));
    // A name stands once in a table, so the search can end at its entry.
    return;
  }
}

// Serves asset defaults, object properties and level properties. The flag picks the table of
// ranges, while the limit on counts holds for both kinds.
void check_property(const std::string& name, const std::string& value, const std::string& path, bool level) {
  if (level) check_range(kLevelRanges, name, value, path);
  else check_range(kObjectRanges, name, value, path);
  if (!is_count_property(name)) return;
  auto v = property_number(value);
  // Written as a negated <= so that a value read as nan is refused as well, since nan compares
  // false with everything.
  if (v && !(*v <= kMaxCount)) fail(path, qt(name) + " is " + qt(value) + ", more than " + std::to_string(kMaxCount));
}

long long as_integer(const Json& j, const std::string& path, long long lo, long long hi) {
  // Going through a double makes 3.0 count as whole, while 3.5 is refused. The range is tested
  // before the cast below, which is undefined for a value too large for long long.
  double v = as_number(j, path);
  if (v != std::floor(v)) fail(path, "expected a whole number");
  if (v < static_cast<double>(lo) || v > static_cast<double>(hi))
    fail(path, "out of range " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<long long>(v);
}

bool as_bool(const Json& j, const std::string& path) {
  if (!j.is_boolean()) wrong_type(path, "a boolean", j);
  return j.get<bool>();
}

std::string as_string(const Json& j, const std::string& path) {
  if (!j.is_string()) wrong_type(path, "a string", j);
  return j.get<std::string>();
}

// Walks the fields of one record in their fixed order.
class Fields {
 public:
  // Keeps a reference to the node, so the JsonTree must outlive the cursor.
  Fields(const Json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j.is_object()) wrong_type(path_, "an object", j);
    it_ = j.begin();
  }

  const std::string& path() const { return path_; }
  // Names the record in later messages: layers[1].objects[3] ("img_12").
  void label(const std::string& name) { path_ += " (" + qt(name) + ")"; }

  bool at_end() const { return it_ == j_.end(); }
  bool next_is(std::string_view key) const { return !at_end() && it_.key() == key; }
  std::string next_key() const { return at_end() ? std::string() : std::string(it_.key()); }

  // Steps forward only when key is the very next member, which is what enforces the fixed order.
  // If x is due and the record has y there, the message says x is out of order when x stands
  // anywhere in the record, and missing when it does not. The search through the members happens
  // only on this failing path.
  const Json& take(std::string_view key) {
    if (at_end() || it_.key() != key) {
      if (!at_end() && j_.contains(key))
        fail(path_, qt(key) + " out of order: found " + qt(it_.key()) + " in its place");
      fail(path_, "missing " + qt(key));
    }
    const Json& v = it_.value();
    ++it_;
    return v;
  }
  std::string sub(std::string_view key) const { return join(path_, key); }

  // Fast paths first: the place is spelled out only when something is wrong.
  double number(std::string_view key) {
    const Json& v = take(key);
    if (v.is_number()) {
      double d = v.get<double>();
      if (d >= -kMaxCoordinate && d <= kMaxCoordinate) return d;
    }
    return as_number(v, sub(key));
  }
  double within(std::string_view key, double limit) {
    double v = number(key);
    // number() has already held the value to kMaxCoordinate; this narrows it to a tighter limit,
    // the same on both sides of zero.
    if (v < -limit || v > limit) out_of_range(sub(key), -limit, limit);
    return v;
  }
  double anchor(std::string_view key) { return within(key, kMaxAnchor); }
  double scale(std::string_view key) { return within(key, kMaxScale); }
  double unit(std::string_view key) {
    double v = number(key);
    if (v < 0 || v > 1) fail(sub(key), "out of range 0 to 1");
    return v;
  }
  double size(std::string_view key) {
    double v = number(key);
    if (v < 0) fail(sub(key), "a size cannot be negative");
    return v;
  }
  int integer(std::string_view key, long long lo, long long hi) {
    const Json& v = take(key);
    // A whole number written as 3.0 is a float here. It takes the slow path through as_integer and
    // is accepted there.
    if (v.is_number_integer()) {
      // An unsigned value can exceed long long and would turn negative in the cast. Capped at 2^62
      // it stays positive and above the upper limits used in this file, so it is refused.
      long long n = v.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(v.get<std::uint64_t>(), 1ull << 62))
                                           : v.get<long long>();
      // The cast needs lo and hi to fit an int, as the limits passed in this file do.
      if (n >= lo && n <= hi) return static_cast<int>(n);
    }
    return static_cast<int>(as_integer(v, sub(key), lo, hi));
  }
  bool boolean(std::string_view key) {
    const Json& v = take(key);
    if (v.is_boolean()) return v.get<bool>();
    return as_bool(v, sub(key));
  }
  std::string string(std::string_view key) {
    const Json& v = take(key);
    if (v.is_string()) return v.get<std::string>();
    return as_string(v, sub(key));
  }

  // A field that only some records carry, refused where it does not belong.
  void forbid(std::string_view key, const std::string& why) {
    // Looks at the next member alone. The same field further on is caught by a later take() or by
    // done().
    if (next_is(key)) fail(path_, "unexpected " + qt(key) + ": " + why);
  }

  void done() {
    // A reader that left out this call would let extra members at the end of its record pass
    // unnoticed.
    if (!at_end()) fail(path_, "unexpected field " + qt(it_.key()));
  }

 private:
  const Json& j_;
  std::string path_;
  Json::const_iterator it_;
};

// Hands the same node back, so a check and a take() fit in one expression.
const Json& as_list(const Json& j, const std::string& path) {
  if (!j.is_array()) wrong_type(path, "a list", j);
  return j;
}

// Keeps the name to a single path component. Two dots in a row are refused even inside a name, as
// in a..b.png.
bool plain_file_name(const std::string& s) {
  if (s.empty() || s == "." || s == "..") return false;
  for (char c : s)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return s.find("..") == std::string::npos;
}

// The channels are four separate members sharing a prefix: "strokeColor" reads strokeColorR, then
// G, B and A.
RGBA read_color(Fields& f, const std::string& prefix) {
  RGBA c;
  c.r = f.unit(prefix + "R");
  c.g = f.unit(prefix + "G");
  c.b = f.unit(prefix + "B");
  c.a = f.unit(prefix + "A");
  return c;
}

// Pairs keep their order, and a name given in two pairs stays there twice: JsonTree notices
// repeated member names, not repeated pairs.
Assignments read_assignments(const Json& j, const std::string& path, bool level) {
  Assignments out;
  as_list(j, path);
  for (std::size_t i = 0; i < j.size(); ++i) {
    const Json& p = j[i];
    std::string at = index(path, i);
    if (!p.is_array() || p.size() != 2) fail(at, "expected a [name, string] pair");
    std::string name = as_string(p[0], at + "[0]");
    if (name.empty()) fail(at, "empty property name");
    std::string value = as_string(p[1], at + "[1]");
    check_property(name, value, at, level);
    out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

Vec2 read_vec2_list(const Json& j, const std::string& path) {
  as_list(j, path);
  if (j.size() != 2) fail(path, "expected 2 numbers");
  return {as_number(j[0], index(path, 0)), as_number(j[1], index(path, 1))};
}

EngineSettings read_engine(const Json& j, const std::string& path) {
  Fields f(j, path);
  EngineSettings e;
  {
    const Json& c = as_list(f.take("backgroundColor"), f.sub("backgroundColor"));
    if (c.size() != 4) fail(f.sub("backgroundColor"), "expected 4 numbers (red, green, blue, alpha)");
    // Lets one loop fill the channels, in the order in which the list gives them.
    double* ch[4] = {&e.backgroundColor.r, &e.backgroundColor.g, &e.backgroundColor.b, &e.backgroundColor.a};
    for (std::size_t i = 0; i < 4; ++i) {
      std::string at = index(f.sub("backgroundColor"), i);
      *ch[i] = as_number(c[i], at);
      if (*ch[i] < 0 || *ch[i] > 1) fail(at, "out of range 0 to 1");
    }
  }
  e.anchorX = f.anchor("anchorX");
  e.anchorY = f.anchor("anchorY");
  e.wireframe = f.boolean("wireframe");
  e.gravity = read_vec2_list(f.take("gravity"), f.sub("gravity"));
  e.drawMode = f.string("drawMode");
  if (e.drawMode != "normal" && e.drawMode != "hybrid" && e.drawMode != "debug")
    fail(f.sub("drawMode"), "unknown draw mode " + qt(e.drawMode));
  e.positionIterations = f.integer("positionIterations", 1, 100);
  e.velocityIterations = f.integer("velocityIterations", 1, 100);
  f.done();
  return e;
}

SheetData read_sheet(const Json& j, const std::string& path) {
  // An entry wraps its data in one member, "frames". Both levels get a done(), so neither can
  // carry extra fields.
  Fields entry(j, path);
  Fields f(entry.take("frames"), entry.sub("frames"));
  SheetData s;
  const Json& rects = as_list(f.take("rects"), f.sub("rects"));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    Fields r(rects[i], index(f.sub("rects"), i));
    SheetRect rc;
    rc.x = r.integer("x", 0, 1 << 16);
    rc.y = r.integer("y", 0, 1 << 16);
    rc.width = r.integer("width", 1, 1 << 16);
    rc.height = r.integer("height", 1, 1 << 16);
    r.done();
    s.rects.push_back(rc);
  }
  s.sheetContentWidth = f.integer("sheetContentWidth", 1, 1 << 16);
  s.sheetContentHeight = f.integer("sheetContentHeight", 1, 1 << 16);
  f.done();
  entry.done();
  // Left until now because the sheet's size is written after its rects. A frame may touch the
  // edge: x 64 with width 64 fits a sheet 128 wide, x 65 does not. The limits above keep these
  // sums far inside an int.
  for (std::size_t i = 0; i < s.rects.size(); ++i) {
    const SheetRect& rc = s.rects[i];
    if (rc.x + rc.width > s.sheetContentWidth || rc.y + rc.height > s.sheetContentHeight)
      fail(index(f.sub("rects"), i), "frame lies outside the sheet");
  }
  return s;
}

// Convex, counter- or clockwise, non-degenerate; collinear points allowed.
bool convex_outline(const std::vector<double>& v) {
  std::size_t n = v.size() / 2;
  double sign = 0, area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double ax = v[2 * i], ay = v[2 * i + 1];
    double bx = v[2 * ((i + 1) % n)], by = v[2 * ((i + 1) % n) + 1];
    double cx = v[2 * ((i + 2) % n)], cy = v[2 * ((i + 2) % n) + 1];
    // The turn from edge ab to edge bc, whose sign tells one direction from the other. In the
    // square (0,0) (1,0) (1,1) (0,1) it is 1 at each corner, so the signs agree.
    double cross = (bx - ax) * (cy - by) - (by - ay) * (cx - bx);
    // A nearly straight joint has no direction to compare. The first real turn sets the sign that
    // later ones must share.
    if (std::fabs(cross) > 1e-9) {
      if (sign == 0)
        sign = cross;
      else if ((cross > 0) != (sign > 0))
        return false;
    }
    area += ax * by - bx * ay;
  }
  // The sum is twice the signed area, 2 for that square. Points on a single line make no turn, so
  // this test is what refuses them.
  return std::fabs(area) > 1e-6;
}

// box_w and box_h are the size of the asset or object that owns the body. A Rectangle carries no
// points, so it is checked against them.
ShapeRecord read_shape(const Json& j, const std::string& path, double box_w, double box_h) {
  Fields f(j, path);
  ShapeRecord s;
  s.bodyShape = f.string("bodyShape");
  if (s.bodyShape != "Round" && s.bodyShape != "Rectangle" && s.bodyShape != "Polygon")
    fail(f.sub("bodyShape"), "unknown body shape " + qt(s.bodyShape));
  const Json& pts = as_list(f.take("shape"), f.sub("shape"));
  for (std::size_t i = 0; i < pts.size(); ++i) s.shape.push_back(as_number(pts[i], index(f.sub("shape"), i)));
  s.bounce = f.number("bounce");
  s.friction = f.number("friction");
  s.density = f.number("density");
  s.radius = f.number("radius");
  // The ranges are those of 16-bit numbers: unsigned for the category and the mask, signed for the
  // group.
  s.categoryBits = f.integer("categoryBits", 0, 0xFFFF);
  s.maskBits = f.integer("maskBits", 0, 0xFFFF);
  s.groupIndex = f.integer("groupIndex", -32768, 32767);
  f.done();
  if (s.bounce < 0 || s.friction < 0 || s.density < 0) fail(path, "bad shape: negative bounce, friction or density");
  if (s.bodyShape == "Polygon") {
    // The list runs x, y, x, y, so the count must be even before it is halved into vertices.
    if (s.shape.size() % 2 != 0) fail(path, "bad shape: odd number of coordinates");
    std::size_t n = s.shape.size() / 2;
    if (n < 3 || n > 8) fail(path, "bad shape: a Polygon needs 3 to 8 vertices, has " + std::to_string(n));
    if (!convex_outline(s.shape)) fail(path, "bad shape: the Polygon is not convex");
  } else {
    if (!s.shape.empty()) fail(path, "bad shape: only a Polygon has points");
    // The other shapes carry a radius too, which is read but not held to being positive.
    if (s.bodyShape == "Round" && s.radius <= 0) fail(path, "bad shape: a Round needs a positive radius");
    if (s.bodyShape == "Rectangle" && (box_w <= 0 || box_h <= 0))
      fail(path, "bad shape: a Rectangle needs a non-zero width and height");
  }
  return s;
}

// Serves assets and objects alike. The flag decides which source is expected and whether
// gravityScale must be present or must be absent. Shapes are checked even when the body is
// disabled.
PhysicsRecord read_physics(const Json& j, const std::string& path, bool object, double box_w, double box_h) {
  Fields f(j, path);
  PhysicsRecord p;
  p.isEnabled = f.boolean("isEnabled");
  p.source = f.string("source");
  const char* want = object ? "Object" : "Asset";
  if (p.source != want) fail(f.sub("source"), std::string("expected \"") + want + "\", found " + qt(p.source));
  p.bodyType = f.string("bodyType");
  if (p.bodyType != "static" && p.bodyType != "kinematic" && p.bodyType != "dynamic")
    fail(f.sub("bodyType"), "unknown body type " + qt(p.bodyType));
  p.isFixedRotation = f.boolean("isFixedRotation");
  p.isSleepingAllowed = f.boolean("isSleepingAllowed");
  p.isSensor = f.boolean("isSensor");
  p.isBullet = f.boolean("isBullet");
  if (object)
    p.gravityScale = f.scale("gravityScale");
  else
    f.forbid("gravityScale", "asset records carry no gravityScale");
  const Json& shapes = as_list(f.take("shapes"), f.sub("shapes"));
  for (std::size_t i = 0; i < shapes.size(); ++i)
    p.shapes.push_back(read_shape(shapes[i], index(f.sub("shapes"), i), box_w, box_h));
  f.done();
  // A disabled body may leave its list empty.
  if (p.isEnabled && p.shapes.empty()) fail(path, "bad shape: an enabled body needs at least one shape");
  return p;
}

// t must already hold the sheets, because the frame and the sequences are checked against the
// sheet this asset names.
AssetRecord read_asset(const Json& j, const std::string& path, const std::string& key, const AssetTable& t) {
  Fields f(j, path);
  AssetRecord a;
  a.file = f.string("file");
  if (!plain_file_name(a.file)) fail(f.sub("file"), "not a plain image name: " + qt(a.file));
  a.name = f.string("name");
  // AssetTable::find goes by the name inside the record, so it has to agree with the key.
  if (a.name != key) fail(f.sub("name"), qt(a.name) + " differs from its key " + qt(key));
  a.cls = f.string("class");
  a.anchorX = f.anchor("anchorX");
  a.anchorY = f.anchor("anchorY");
  a.width = f.size("width");
  a.height = f.size("height");
  a.frame = f.integer("frame", 0, 1 << 16);
  a.spriteSheetName = f.string("spriteSheetName");
  a.frameCount = f.integer("frameCount", 0, 1 << 16);
  // Editor defaults stand between frameCount and sequenceData.
  while (!f.at_end() && !f.next_is("sequenceData") && !f.next_is("sequenceInfo") && !f.next_is("physics")) {
    // The names are not known beforehand, so the key comes from the cursor itself, and the value
    // must be a string. The loop also stops at the two members that follow sequenceData; leaving
    // sequenceData out is then reported as missing, not as a property of the wrong type.
    std::string k = f.next_key();
    std::string value = f.string(k);
    check_property(k, value, f.sub(k), false);
    a.custom.emplace_back(k, std::move(value));
  }
  // Stays null for a plain image, which is how the sequences below are refused for one.
  const SheetData* sheet = nullptr;
  if (a.spriteSheetName.empty()) {
    if (a.frame != 0) fail(f.sub("frame"), "a plain image has frame 0");
  } else {
    sheet = t.sheet(a.spriteSheetName);
    if (!sheet) fail(f.sub("spriteSheetName"), "no sheet " + qt(a.spriteSheetName) + " in spriteSheetData");
    // Frames of a sheet count from 1: a sheet of 12 takes 1 to 12, while 0 is kept for plain
    // images.
    if (a.frame < 1 || a.frame > static_cast<int>(sheet->rects.size()))
      fail(f.sub("frame"), "sheet " + qt(a.spriteSheetName) + " has " + std::to_string(sheet->rects.size()) +
                               " frames, not frame " + std::to_string(a.frame));
  }
  const Json& seqs = as_list(f.take("sequenceData"), f.sub("sequenceData"));
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    Fields s(seqs[i], index(f.sub("sequenceData"), i));
    SequenceRecord r;
    r.name = s.string("name");
    r.start = s.integer("start", 1, 1 << 16);
    r.count = s.integer("count", 1, 1 << 16);
    r.time = s.number("time");
    if (r.time <= 0) fail(s.sub("time"), "a sequence needs a positive time");
    // Optional; without it the record keeps its default.
    if (s.next_is("loopCount")) r.loopCount = s.integer("loopCount", 0, 1 << 20);
    s.done();
    // Has to come before the next test, which reads through the pointer.
    if (!sheet) fail(s.path(), "a plain image has no sequences");
    // The start frame is part of the count: start 3 with count 4 covers 3 to 6 and needs a sheet
    // of at least six frames.
    if (r.start + r.count - 1 > static_cast<int>(sheet->rects.size()))
      fail(s.path(), "frames " + std::to_string(r.start) + " to " + std::to_string(r.start + r.count - 1) +
                         " lie outside sheet " + qt(a.spriteSheetName));
    a.sequenceData.push_back(std::move(r));
  }
  {
    Fields s(f.take("sequenceInfo"), f.sub("sequenceInfo"));
    a.sequenceDefault = s.string("default");
    a.sequencePlay = s.boolean("play");
    s.done();
    // The default is checked only when there are sequences to choose from; an asset without them
    // may still name one.
    if (!a.sequenceData.empty() && !a.sequenceDefault.empty()) {
      bool found = false;
      for (const auto& r : a.sequenceData) found = found || r.name == a.sequenceDefault;
      if (!found) fail(s.sub("default"), "no sequence " + qt(a.sequenceDefault));
    }
  }
  a.physics = read_physics(f.take("physics"), f.sub("physics"), false, a.width, a.height);
  f.done();
  return a;
}

AssetTable read_assets(const Json& j, const std::string& path) {
  if (!j.is_object()) wrong_type(path, "an object", j);
  AssetTable t;
  auto it = j.begin();
  // The sheets must come first because read_asset looks them up in t while the table is still
  // being filled. The end is tested before the key, which an empty object does not have.
  if (it == j.end() || it.key() != "spriteSheetData") fail(path, "missing \"spriteSheetData\" (written first)");
  {
    std::string sp = join(path, "spriteSheetData");
    const Json& sheets = it.value();
    if (sheets.is_object()) {
      // A key cannot repeat in this form, since read_layout_text has already refused names written
      // twice.
      for (auto s = sheets.begin(); s != sheets.end(); ++s)
        t.spriteSheetData.emplace_back(s.key(), read_sheet(s.value(), keyed(sp, s.key())));
    } else if (sheets.is_array()) {
      // The sheets as the editor assigned them, in order: a key assigned
      // again takes the earlier entry's place, so the last table stands.
      for (std::size_t i = 0; i < sheets.size(); ++i) {
        const Json& pair = sheets[i];
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string())
          fail(index(sp, i), "expected a [key, sheet] pair");
        const std::string key = pair[0].get<std::string>();
        SheetData sheet = read_sheet(pair[1], index(sp, i));
        // Pairs with the keys a, b, a end as two entries: a with the third pair's sheet, still in
        // first place, then b.
        auto same = std::find_if(t.spriteSheetData.begin(), t.spriteSheetData.end(),
                                 [&](const auto& e) { return e.first == key; });
        if (same != t.spriteSheetData.end()) same->second = std::move(sheet);
        else t.spriteSheetData.emplace_back(key, std::move(sheet));
      }
    } else {
      wrong_type(sp, "an object or a list of [key, sheet] pairs", sheets);
    }
  }
  for (++it; it != j.end(); ++it) {
    if (it.key() == "spriteSheetData") fail(path, "\"spriteSheetData\" written twice");
    t.records.push_back(read_asset(it.value(), keyed(path, it.key()), std::string(it.key()), t));
  }
  return t;
}

// In the order of ObjType's values: read_object casts an index of this table to the enum and
// obj_type_name goes the other way. A change to one needs the same change to the other.
constexpr const char* kTypeNames[] = {"ObjectImage", "ObjectEllipse", "ObjectRectangle",
                                      "ObjectText",  "ObjectButton",  "ObjectPolygon"};

StyleProps read_style(const Json& j, const std::string& path) {
  Fields f(j, path);
  StyleProps s;
  s.cornerRadius = f.size("cornerRadius");
  s.strokeWidth = f.size("strokeWidth");
  s.stroke = read_color(f, "strokeColor");
  s.fill = read_color(f, "fillColor");
  f.done();
  return s;
}

void check_fill(const FillProps& p, const std::string& path, const AssetTable& t) {
  // The reader lets 0 to 16 through, so a 1 or a 3 is refused here, by name. Type 0 may go without
  // an asset, but one it does name must exist; types 2 and 4 need one.
  if (p.fillType != 0 && p.fillType != 2 && p.fillType != 4)
    fail(join(path, "fillType"), "unknown fill type " + std::to_string(p.fillType));
  if ((p.fillType != 0 || !p.fillAssetName.empty()) && !t.find(p.fillAssetName))
    fail(join(path, "fillAssetName"), "no asset " + qt(p.fillAssetName));
}

// Works on the caller's cursor because a button keeps these members among its others. It therefore
// leaves done() and check_fill to the caller.
FillProps read_fill_fields(Fields& f) {
  FillProps p;
  p.fillType = f.integer("fillType", 0, 16);
  p.fillAssetName = f.string("fillAssetName");
  p.fillFrame = f.integer("fillFrame", 0, 1 << 16);
  return p;
}

// Characters as utf8_unit reads them, a piece that is none counted as one:
// each is a glyph drawn. A newline ending the text starts no line.
void check_text_area(const TextProps& t, const std::string& path) {
  std::size_t lines = 1, longest = 0, here = 0;
  for (std::size_t i = 0; i < t.text.size(); i += utf8_unit(t.text, i).length) {
    if (t.text[i] != '\n') {
      longest = std::max(longest, ++here);
    } else if (i + 1 < t.text.size()) {
      // For "ab", a newline, "cd" and a final newline this counts two lines of at most two
      // characters. At size 10 the area below is 2 x 2 x 10 x 10 = 400.
      ++lines, here = 0;
    }
  }
  // An empty text is still a line of the font's height.
  const double area =
      static_cast<double>(lines) * static_cast<double>(std::max<std::size_t>(longest, 1)) * t.size * t.size;
  if (area > kMaxTextArea)
    fail(path, "too big to draw: " + std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of up to " +
                   std::to_string(longest) + (longest == 1 ? " character" : " characters") + " at size " +
                   bound_text(t.size) + " come to " + bound_text(area) + ", more than " + bound_text(kMaxTextArea) +
                   " (lines x characters x size x size)");
}

TextProps read_text(const Json& j, const std::string& path) {
  Fields f(j, path);
  TextProps t;
  t.text = f.string("text");
  t.font = f.string("font");
  t.size = f.number("size");
  // The area check squares the size and could not see a negative one, so the sign is tested before
  // it.
  if (t.size <= 0) fail(f.sub("size"), "a text needs a positive size");
  check_text_area(t, f.path());
  t.embossed = f.boolean("embossed");
  t.highlight = read_color(f, "embossHighlightColor");
  t.shadow = read_color(f, "embossShadowColor");
  f.done();
  return t;
}

// The common members come first, then blocks that depend on the type: text for Text and Button;
// style, fill and gradient for everything but Image; then the block of a Button or a Polygon. A
// block on a type that has none makes the next take() fail as out of order.
ObjectRecord read_object(const Json& j, const std::string& path, const AssetTable& t) {
  Fields f(j, path);
  ObjectRecord o;
  o.name = f.string("name");
  // Done before the other members are read, so that their errors carry the name.
  f.label(o.name);
  std::string type = f.string("objType");
  bool known = false;
  for (int i = 0; i < 6; ++i)
    if (type == kTypeNames[i]) {
      o.objType = static_cast<ObjType>(i);
      known = true;
    }
  if (!known) fail(f.sub("objType"), "unknown object type " + qt(type));
  o.cls = f.string("class");
  o.width = f.size("width");
  o.height = f.size("height");
  o.x = f.number("x");
  o.y = f.number("y");
  o.xScale = f.scale("xScale");
  o.yScale = f.scale("yScale");
  o.rotation = f.number("rotation");
  o.enableDrag = f.boolean("enableDrag");
  o.anchorX = f.anchor("anchorX");
  o.anchorY = f.anchor("anchorY");
  o.alpha = f.unit("alpha");
  o.isVisible = f.boolean("isVisible");
  o.blendMode = f.string("blendMode");
  o.assetName = f.string("assetName");
  if (o.objType == ObjType::Image) {
    if (!t.find(o.assetName)) fail(f.sub("assetName"), "no asset " + qt(o.assetName));
  } else if (!o.assetName.empty()) {
    fail(f.sub("assetName"), std::string("only an image names an asset, not an ") + type);
  }
  if (o.objType == ObjType::Text || o.objType == ObjType::Button)
    o.textProps = read_text(f.take("textProps"), f.sub("textProps"));
  if (o.objType != ObjType::Image) {
    o.styleProps = read_style(f.take("styleProps"), f.sub("styleProps"));
    {
      Fields g(f.take("fillProps"), f.sub("fillProps"));
      o.fillProps = read_fill_fields(g);
      g.done();
      check_fill(*o.fillProps, g.path(), t);
    }
    {
      Fields g(f.take("gradientProps"), f.sub("gradientProps"));
      GradientProps gp;
      gp.direction = g.integer("direction", 0, 4);
      // integer() lets 0 to 4 through, and 3 is the one gap among them.
      if (gp.direction == 3) fail(g.sub("direction"), "unknown gradient direction 3");
      gp.color = read_color(g, "fillColor");
      g.done();
      o.gradientProps = gp;
    }
  }
  if (o.objType == ObjType::Button) {
    Fields g(f.take("btnProps"), f.sub("btnProps"));
    BtnProps b;
    b.textColor = read_color(g, "textColor");
    b.fill = read_fill_fields(g);
    check_fill(b.fill, g.path(), t);
    b.style = read_style(g.take("styleProps"), g.sub("styleProps"));
    g.done();
    o.btnProps = b;
  }
  if (o.objType == ObjType::Polygon) {
    Fields g(f.take("pointProps"), f.sub("pointProps"));
    PointProps p;
    p.outputType = g.string("outputType");
    const Json& xs = as_list(g.take("xPoints"), g.sub("xPoints"));
    for (std::size_t i = 0; i < xs.size(); ++i) p.xPoints.push_back(as_number(xs[i], index(g.sub("xPoints"), i)));
    const Json& ys = as_list(g.take("yPoints"), g.sub("yPoints"));
    for (std::size_t i = 0; i < ys.size(); ++i) p.yPoints.push_back(as_number(ys[i], index(g.sub("yPoints"), i)));
    g.done();
    // The two lists run side by side, the i-th x with the i-th y.
    if (p.xPoints.size() != p.yPoints.size()) fail(g.path(), "bad shape: xPoints and yPoints differ in length");
    if (p.xPoints.size() < 3) fail(g.path(), "bad shape: an outline needs at least 3 points");
    o.pointProps = std::move(p);
  }
  o.physics = read_physics(f.take("physics"), f.sub("physics"), true, o.width, o.height);
  o.custom = read_assignments(f.take("custom"), f.sub("custom"), false);
  f.done();
  return o;
}

// What the layers read so far hold, against the layout's bounds.
struct Totals {
  // Counts for the whole layout: read_document passes one Totals through its layers.
  int objects = 0, shapes = 0, dynamic = 0, coins = 0;
};

void count_object(const ObjectRecord& o, Totals& n, const std::string& path) {
  n.coins += coins_of(o);  // a generator has no body, yet makes its ring's
  if (n.coins > kMaxCoins) fail(path, "the layout has more than " + std::to_string(kMaxCoins) + " coins");
  if (!o.physics.isEnabled) return;
  n.shapes += static_cast<int>(o.physics.shapes.size());
  if (n.shapes > kMaxBodyShapes)
    fail(path, "the layout's bodies have more than " + std::to_string(kMaxBodyShapes) + " shapes");
  // && keeps the count from rising for other body types. The object that passes the limit is the
  // one the message names.
  if (o.physics.bodyType == "dynamic" && ++n.dynamic > kMaxDynamicBodies)
    fail(path, "the layout has more than " + std::to_string(kMaxDynamicBodies) + " dynamic bodies");
}

// Once every layer is read, since a ring copies a coin that may come later:
// what the level takes of the world's shapes, refused at the object that
// passes the room there is.
void check_level_shapes(const LayoutFile& L) {
  // Worked out once from the whole layout, then used in the count of each object.
  const int ring_coin = ring_coin_shapes(L);
  long total = 0;
  for (std::size_t i = 0; i < L.layers.size(); ++i) {
    const LayerFile& l = L.layers[i];
    for (std::size_t k = 0; k < l.objects.size(); ++k) {
      // A layer read without parallax has no repeated value and counts as not repeated.
      total += level_shapes_of(l.objects[k], l.repeated.value_or(false), ring_coin);
      // The cursors are gone by now, so the place is put together by hand, in the form that
      // Fields::label gives it.
      if (total > kMaxLevelShapes)
        fail(index(join(index("layers", i), "objects"), k) + " (" + qt(l.objects[k].name) + ")",
             "the layout's bodies and the coins of its rings take more than " + std::to_string(kMaxLevelShapes) +
                 " shapes, the physics world's room for a level");
    }
  }
}

LayerFile read_layer(const Json& j, const std::string& path, bool parallax, const AssetTable& t, Totals& n) {
  Fields f(j, path);
  LayerFile l;
  l.name = f.string("name");
  if (l.name.empty()) fail(f.sub("name"), "a layer needs a name");
  // With parallax both fields are required; without it both are refused, and repeated stays unset.
  if (parallax) {
    Fields s(f.take("speed"), f.sub("speed"));
    l.speed = Vec2{s.number("x"), s.number("y")};
    s.done();
    l.repeated = f.boolean("repeated");
  } else {
    f.forbid("speed", "only layouts with parallaxEnabled give layers a speed");
    f.forbid("repeated", "only layouts with parallaxEnabled repeat layers");
  }
  l.cullingMethod = f.integer("cullingMethod", 0, 16);
  const Json& objs = as_list(f.take("objects"), f.sub("objects"));
  // Refused before a single one is read.
  if (objs.size() > static_cast<std::size_t>(kMaxObjects - n.objects))
    fail(f.sub("objects"), "the layout has more than " + std::to_string(kMaxObjects) + " objects");
  // The test above keeps this sum at or below kMaxObjects. The room left for the next layer is
  // thus never negative when it is cast to an unsigned type.
  n.objects += static_cast<int>(objs.size());
  for (std::size_t i = 0; i < objs.size(); ++i) {
    const std::string at = index(f.sub("objects"), i);
    l.objects.push_back(read_object(objs[i], at, t));
    // Counted as soon as it is read, so an oversized layout stops here and its remaining objects
    // are not read.
    count_object(l.objects.back(), n, at + " (" + qt(l.objects.back().name) + ")");
  }
  f.done();
  return l;
}

std::shared_ptr<LayoutFile> read_document(const Json& j) {
  // With an empty path the top-level members appear in messages under their bare names, such as
  // canvasWidth.
  Fields f(j, "");
  auto out = std::make_shared<LayoutFile>();
  LayoutFile& L = *out;
  L.name = f.string("name");
  if (L.name.empty()) fail("name", "a layout needs a name");
  L.engine = read_engine(f.take("engine"), "engine");
  L.assets = read_assets(f.take("assets"), "assets");
  L.parallaxEnabled = f.boolean("parallaxEnabled");
  const Json& layers = as_list(f.take("layers"), "layers");
  std::set<std::string> names;
  Totals totals;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    L.layers.push_back(read_layer(layers[i], index("layers", i), L.parallaxEnabled, L.assets, totals));
    // Objects are looked up by layer name and object name, as the HUD does in its layer "Hud", so
    // two layers of one name would be ambiguous.
    if (!names.insert(L.layers.back().name).second)
      fail(index("layers", i), "layer name " + qt(L.layers.back().name) + " used twice");
  }
  L.canvasWidth = f.size("canvasWidth");
  L.canvasHeight = f.size("canvasHeight");
  if (L.parallaxEnabled) {
    L.parallaxInfinite = f.boolean("parallaxInfinite");
    L.parallaxDamping = f.scale("parallaxDamping");
  } else {
    f.forbid("parallaxInfinite", "only layouts with parallaxEnabled carry it");
    f.forbid("parallaxDamping", "only layouts with parallaxEnabled carry it");
  }
  L.properties = read_assignments(f.take("properties"), "properties", true);
  // The list has to be written in both cases; without parallax it must be empty.
  if (!L.parallaxEnabled && !L.properties.empty())
    fail("properties", "a layout without parallax carries no level properties");
  f.done();
  check_level_shapes(L);
  return out;
}

// A shape's point list is the deepest thing a layout holds, nine containers down counting the
// document itself, so this leaves ample room.
constexpr int kMaxDepth = 64;

}  // namespace

// check_property asks this for the properties of objects, assets and levels. A new count property
// has to be added here to be held to kMaxCount.
bool is_count_property(std::string_view name) {
  return name == "num_shots" || name == "num_coins" || name == "coins";
}

// Indexes the table unchecked, so t must be one of the six named kinds.
const char* obj_type_name(ObjType t) { return kTypeNames[static_cast<int>(t)]; }

// The pointer leads into the table and holds until spriteSheetData grows or the table goes.
// read_asset can keep one because the sheets are complete by then.
const SheetData* AssetTable::sheet(std::string_view key) const {
  for (const auto& [k, s] : spriteSheetData)
    if (k == key) return &s;
  return nullptr;
}

const AssetRecord* AssetTable::find(std::string_view key) const {
  // The first match is the only one in a table that read_assets filled: names equal their keys,
  // and repeated keys are refused before that.
  for (const auto& a : records)
    if (a.name == key) return &a;
  return nullptr;
}

// On return either the file or the error is set. The tree lives only inside the try block, so the
// readers copy strings into the records instead of keeping views of it.
ReadResult read_layout_text(std::string_view text, const std::string& shown_name) {
  ReadResult r;
  try {
    JsonTree doc;
    doc.parse(text, kMaxDepth);
    // A name written twice would silently hide a field; refuse it.
    if (!doc.written_twice().empty()) throw LayoutError("field " + qt(doc.written_twice()) + " written twice");
    r.file = read_document(doc.root());
  } catch (const LayoutError& e) {
    // This handler must stand before the one for std::exception, from which LayoutError also
    // derives; there the message would be called unreadable JSON. Nesting that is too deep does
    // end up in that last one.
    r.error = shown_name + ": " + e.what();
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    auto close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos) what = what.substr(close + 2);
    r.error = shown_name + ": unreadable JSON: " + shown_parse_message(what);
  } catch (const std::exception& e) {
    r.error = shown_name + ": unreadable JSON: " + e.what();
  }
  if (!r.error.empty()) r.file.reset();
  return r;
}

ReadResult read_layout_path(const std::string& path, const std::string& shown_name) {
  // Binary mode passes the bytes on as stored, with no conversion of line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReadResult r;
    // The message uses the shown name, so the path that was opened does not appear in it.
    r.error = shown_name + ": cannot be read";
    return r;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return read_layout_text(ss.str(), shown_name);
}

}  // namespace wb::layout
