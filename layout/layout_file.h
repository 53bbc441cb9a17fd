// The layout file: one JSON document per layout in levels/, read into plain
// records. The reader is strict: every field must be present, in its fixed
// order, with its type; anything else is refused with one message naming the
// file and the place inside it, e.g.
//   levels/Level1.json: layers[1].objects[3] ("img_12"): missing "alpha"
// docs/layout-format.md describes the format for level authors.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/physics_bounds.h"

namespace wb::layout {

// Bounds no real layout comes near; the reader refuses numbers beyond them.
constexpr double kMaxCoordinate = 1e7;  // every number: places, sizes, times
constexpr double kMaxScale = 1e4;       // xScale, yScale, gravityScale, parallaxDamping
constexpr double kMaxAnchor = 10;       // anchorX, anchorY
constexpr int kMaxCount = 1000;         // custom properties that say how many things to make
constexpr double kMaxLevelSpeed = 1e4;  // a level's speed (units a second); the fastest shipped is 1400
constexpr double kMaxPanPercent = 1e4;  // where a scene pans to, in % of the screen's width
// A text is drawn into one picture of about its lines by its longest line's
// characters, each a square of its size (the game's fonts draw nothing wider
// than 1.8 sizes, their lines 1.2 apart): bounded so that one text costs a
// few megabytes at most. The biggest shipped is 12 characters at size 60,
// 43,200; one line of 333 characters at size 30 is within it.
constexpr double kMaxTextArea = 300000;  // lines x characters x size x size
// What one layout may hold, all its layers together. Every frame costs with
// these (bodies stacked at one place cost the physics step with the square of
// their number), so they bound a frame; the busiest shipped layouts hold 331
// objects, 301 body shapes and 40 dynamic bodies.
constexpr int kMaxObjects = 5000;
constexpr int kMaxBodyShapes = 1024;    // shapes of the objects' enabled bodies
constexpr int kMaxDynamicBodies = 128;  // enabled bodies of type "dynamic"
// Coins, as coins_held counts them: a coin with a body one, a chest its
// "coins", a CoinGenerator its ring's num_coins; the most a shipped level
// holds is 242. Each is a sprite. A chest's come out as pictures that fly to
// the hero, counted as it is taken; every other coin is a body, which
// kMaxLevelShapes bounds with the rest of the layout's.
constexpr int kMaxCoins = 5000;
// The shapes of the physics world a level takes as it starts (level_shapes.h
// says which): the world's own room but for a few the game makes before the
// rings (the playing hero's two circles). Within it every coin of a ring and
// every coin of its own gets its body; Level 16 takes the most shipped, 318.
constexpr int kGameShapes = 16;
constexpr int kMaxLevelShapes = kMaxWorldShapes - kGameShapes;

// Custom properties the game reads as a count (num_shots, num_coins, coins).
bool is_count_property(std::string_view name);

// Ordered [name, value] pairs: a name may repeat, the last assignment stands.
using Assignments = std::vector<std::pair<std::string, std::string>>;

struct SheetRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct SheetData {
  std::vector<SheetRect> rects;  // frame n (from 1) is rects[n - 1]
  int sheetContentWidth = 0, sheetContentHeight = 0;
};

struct SequenceRecord {
  std::string name;
  int start = 1;  // first sheet frame, from 1
  int count = 1;
  double time = 500;  // ms for the whole sequence
  int loopCount = 0;  // 0 = forever
};

struct ShapeRecord {
  std::string bodyShape;      // "Round", "Rectangle", "Polygon"
  std::vector<double> shape;  // Polygon: x1, y1, x2, y2 ... relative to the anchor point
  double bounce = 0, friction = 0, density = 1, radius = 0;
  int categoryBits = 1, maskBits = 0xFFFF, groupIndex = 0;
};

struct PhysicsRecord {
  bool isEnabled = false;
  std::string source;    // "Object" or "Asset"
  std::string bodyType;  // "static", "kinematic", "dynamic"
  bool isFixedRotation = false, isSleepingAllowed = true, isSensor = false, isBullet = false;
  double gravityScale = 1;  // object records only
  std::vector<ShapeRecord> shapes;
};

struct AssetRecord {
  std::string file;  // image file in images/ (the sheet image for a sheet frame)
  std::string name;  // the asset's key
  std::string cls;
  double anchorX = 0.5, anchorY = 0.5;
  double width = 0, height = 0;
  int frame = 0;                // 0: plain image
  std::string spriteSheetName;  // "" for a plain image
  int frameCount = 0;
  Assignments custom;  // editor defaults; never copied onto objects
  std::vector<SequenceRecord> sequenceData;
  std::string sequenceDefault;
  bool sequencePlay = false;
  PhysicsRecord physics;
};

struct AssetTable {
  // Sheets and assets in file order.
  std::vector<std::pair<std::string, SheetData>> spriteSheetData;
  std::vector<AssetRecord> records;
  const SheetData* sheet(std::string_view key) const;
  const AssetRecord* find(std::string_view key) const;
};

struct RGBA {
  double r = 0, g = 0, b = 0, a = 1;
};

struct StyleProps {
  double cornerRadius = 0, strokeWidth = 0;
  RGBA stroke, fill;
};

struct FillProps {
  int fillType = 0;  // 0 plain colour, 2 image texture, 4 image picture
  std::string fillAssetName;
  int fillFrame = 0;
};

struct GradientProps {
  int direction = 0;  // 0 none; 1, 2, 4
  RGBA color;
};

struct TextProps {
  std::string text, font;
  double size = 24;
  bool embossed = false;
  RGBA highlight, shadow;
};

struct BtnProps {
  RGBA textColor;
  FillProps fill;
  StyleProps style;
};

struct PointProps {
  std::string outputType;
  std::vector<double> xPoints, yPoints;  // canvas coordinates; drawn with their box centred on the object
};

enum class ObjType { Image, Ellipse, Rectangle, Text, Button, Polygon };
const char* obj_type_name(ObjType t);

struct ObjectRecord {
  std::string name;
  ObjType objType = ObjType::Image;
  std::string cls;
  double width = 0, height = 0, x = 0, y = 0;
  double xScale = 1, yScale = 1, rotation = 0;
  bool enableDrag = false;
  double anchorX = 0.5, anchorY = 0.5, alpha = 1;
  bool isVisible = true;
  std::string blendMode;
  std::string assetName;
  // Present by objType.
  std::optional<TextProps> textProps;
  std::optional<StyleProps> styleProps;
  std::optional<FillProps> fillProps;
  std::optional<GradientProps> gradientProps;
  std::optional<BtnProps> btnProps;
  std::optional<PointProps> pointProps;
  PhysicsRecord physics;
  Assignments custom;
};

struct Vec2 {
  double x = 0, y = 0;
};

struct LayerFile {
  std::string name;
  // Only when the layout's parallaxEnabled.
  std::optional<Vec2> speed;
  std::optional<bool> repeated;
  int cullingMethod = 0;
  std::vector<ObjectRecord> objects;
};

struct EngineSettings {
  RGBA backgroundColor{0.4117647058823529, 0.4117647058823529, 0.4117647058823529, 1};
  double anchorX = 0.5, anchorY = 0.5;
  bool wireframe = false;
  Vec2 gravity{0, 9.80000019073486};
  std::string drawMode = "normal";
  int positionIterations = 8, velocityIterations = 3;
};

struct LayoutFile {
  std::string name;
  EngineSettings engine;
  AssetTable assets;
  bool parallaxEnabled = false;
  std::vector<LayerFile> layers;  // draw order, back first
  double canvasWidth = 0, canvasHeight = 0;
  // Only when parallaxEnabled.
  std::optional<bool> parallaxInfinite;
  std::optional<double> parallaxDamping;
  Assignments properties;
};

struct ReadResult {
  std::shared_ptr<const LayoutFile> file;  // null on error
  std::string error;                       // "<shown_name>: <place>: <what>"
  explicit operator bool() const { return file != nullptr; }
};

// Reads a layout document. `shown_name` prefixes every error message
// ("levels/Level1.json"). Never throws.
ReadResult read_layout_text(std::string_view text, const std::string& shown_name);
// Reads a file from disk (the checker tool; tests).
ReadResult read_layout_path(const std::string& path, const std::string& shown_name);

}  // namespace wb::layout
