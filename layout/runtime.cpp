/*
 * Builds a live layout from its records and runs it. load_layout checks the name and reads the
 * text, and build_layout turns each record into a display object, an optional body and a
 * LayoutObject wrapper, grouped into layers. Repeated layers are tiled only once all objects
 * exist, because the tile period comes from their extents. Afterwards move_layout shifts the
 * camera and each layer's offset, and place_layers turns the offsets into view positions. Wrappers
 * point back to their layer, layout and record, so the layout keeps the file alive and clears the
 * layer and owner links when objects go.
 */
#include "layout/runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/shown_text.h"
#include "engine/sprite_sheet.h"
#include "layout/object_class.h"

namespace wb {

namespace {

using layout::ObjType;

Color to_color(const layout::RGBA& c) { return {c.r, c.g, c.b, c.a}; }
double sign_of(double v) { return v < 0 ? -1 : 1; }

// x modulo a positive period, in [0, period).
double wrap(double x, double period) {
  // fmod keeps the sign of x, so a negative remainder is moved up by one period: for x = -30 and
  // period 100, fmod gives -30 and the result is 70.
  double m = std::fmod(x, period);
  return m < 0 ? m + period : m;
}

// Horizontal extent of an object in its layer, from its record.
void record_extent(const layout::ObjectRecord& o, double& x0, double& x1) {
  // Only the spread of the points matters, neither their stored position nor the anchor. Points
  // from x = 10 to 50 on an object at x = 200 give 180 to 220. build_view centres the outline the
  // same way.
  if (o.pointProps && !o.pointProps->xPoints.empty()) {
    auto [lo, hi] = std::minmax_element(o.pointProps->xPoints.begin(), o.pointProps->xPoints.end());
    // Drawn with its box centred on the object.
    x0 = o.x - (*hi - *lo) / 2;
    x1 = o.x + (*hi - *lo) / 2;
    return;
  }
  // With x = 200, width 100 and anchorX 0.5 the extent is 150 to 250. Scale and rotation are not
  // counted.
  x0 = o.x - o.anchorX * o.width;
  x1 = x0 + o.width;
}

}  // namespace

// physics may be null; create_object then makes views without bodies.
Layout::Layout(Engine& engine, PhysicsWorld* physics) : engine_(engine), physics_(physics) {}
Layout::~Layout() = default;

// A run-time field hides the file's property of the same name completely. In the number reader
// below, a field that does not read as a number gives an empty result, not the property's value.
bool Layout::flag(std::string_view key) const { return fields.has(key) ? fields.flag(key) : properties.flag(key); }

std::string Layout::string(std::string_view key) const {
  return fields.has(key) ? fields.string(key) : properties.string(key);
}

std::optional<double> Layout::number_opt(std::string_view key) const {
  return fields.has(key) ? fields.number_opt(key) : properties.number_opt(key);
}

double Layout::get_number(std::string_view key) const { return number_opt(key).value_or(0); }
// Writes to the run-time fields only, so the value from the file stays in properties, hidden by
// the new one.
void Layout::set_number(std::string_view key, double v) { fields.set(key, v); }

// Gives an empty string when the file does not resolve to a path.
std::string Layout::image_path(const std::string& file) const {
  return engine_.system.resource_path("images", file).value_or(std::string());
}

// Sheets are shared by every object of this layout that uses the same sheet name and image, until
// remove() drops the cache. The newline in the key keeps the two parts apart, so "ab" with "c" and
// "a" with "bc" get different entries.
std::shared_ptr<ImageSheet> Layout::sheet_for(const layout::AssetRecord& a) {
  std::string key = a.spriteSheetName + '\n' + a.file;
  auto it = sheets_.find(key);
  if (it != sheets_.end()) return it->second;
  SheetFrameTable t;
  // A sheet name missing from the table still yields a sheet, made with no frames, and that one is
  // cached too.
  if (const layout::SheetData* s = assets().sheet(a.spriteSheetName)) {
    for (const auto& r : s->rects) t.frames.push_back({r.x, r.y, r.width, r.height});
    t.sheetContentWidth = s->sheetContentWidth;
    t.sheetContentHeight = s->sheetContentHeight;
  }
  auto sheet = make_image_sheet(image_path(a.file), t);
  sheets_.emplace(key, sheet);
  return sheet;
}

namespace {

// Borrowed pointers into one record, used only during a paint_for call. Button looks pass no
// gradient for the pressed state.
struct Look {
  const layout::StyleProps* style;
  const layout::FillProps* fill;
  const layout::GradientProps* gradient;  // may be null
};

}  // namespace

// How a shape is filled: a picture, a gradient or its plain fill colour.
static Paint paint_for(Layout& L, const Look& look,
                       const std::function<std::shared_ptr<ImageSheet>(const layout::AssetRecord&)>& sheet_of,
                       const std::function<std::string(const std::string&)>& path_of) {
  // The plain colour is set first and stands whenever nothing replaces it. A fill type other than
  // 0 rules out the gradient, even if its asset is not found.
  Paint p;
  p.color = to_color(look.style->fill);
  if (look.fill->fillType != 0) {
    if (const layout::AssetRecord* a = L.assets().find(look.fill->fillAssetName)) {
      p.type = Paint::Type::Image;
      // Only the alpha of the fill colour carries over to a picture; its red, green and blue are
      // replaced by white.
      p.color = Color{1, 1, 1, look.style->fill.a};
      p.image = path_of(a->file);
      if (!a->spriteSheetName.empty()) {
        p.sheet = sheet_of(*a);
        // A fillFrame of 0 means the record names no frame, so the asset's own frame is used.
        p.frame = look.fill->fillFrame ? look.fill->fillFrame : a->frame;
      }
    }
  } else if (look.gradient && look.gradient->direction != 0) {
    p.type = Paint::Type::Gradient;
    p.color2 = to_color(look.gradient->color);
    p.direction = look.gradient->direction;
  }
  return p;
}

// Makes the display object for a record, without body or custom fields, which the callers add.
// wrapper is null for tile copies, whose buttons then get no handlers. The optional parts read for
// each type (textProps, styleProps and so on) must be present in the record, since they are used
// without a check.
DisplayRef Layout::build_view(const layout::ObjectRecord& o, const DisplayRef& parent, const ObjectRef& wrapper) {
  Stage& st = engine_.stage;
  auto sheet_of = [this](const layout::AssetRecord& a) { return sheet_for(a); };
  auto path_of = [this](const std::string& f) { return image_path(f); };
  DisplayRef v;
  switch (o.objType) {
    case ObjType::Image: {
      const layout::AssetRecord* a = assets().find(o.assetName);  // the reader checked it exists
      if (!a->spriteSheetName.empty()) {
        auto sheet = sheet_for(*a);
        if (!a->sequenceData.empty()) {
          std::vector<wb::SequenceRecord> seqs;
          for (const auto& r : a->sequenceData) seqs.push_back({r.name, r.start, r.count, r.time, r.loopCount});
          auto s = new_sequence_sprite(engine_, parent, sheet, std::move(seqs));
          // The object's box is shown for the asset's own frame.
          if (a->width > 0 && a->height > 0) s->frameRefWidth = a->width, s->frameRefHeight = a->height;
          // The asset's still frame is the fallback both when no default sequence is named and
          // when the sprite does not accept that name. sequencePlay therefore counts only together
          // with a usable default.
          if (!a->sequenceDefault.empty() && s->set_sequence(a->sequenceDefault)) {
            if (a->sequencePlay) s->play();
          } else {
            s->set_frame(a->frame);
          }
          v = s;
        } else {
          v = st.new_sheet_image(parent, sheet, a->frame, o.width, o.height);
        }
      } else {
        v = st.new_image(parent, image_path(a->file), o.width, o.height);
      }
      break;
    }
    case ObjType::Rectangle:
      v = o.styleProps->cornerRadius > 0
              ? st.new_rounded_rect(parent, o.x, o.y, o.width, o.height, o.styleProps->cornerRadius)
              : st.new_rect(parent, o.x, o.y, o.width, o.height);
      v->cornerRadius = o.styleProps->cornerRadius;
      break;
    case ObjType::Ellipse:
      v = st.new_ellipse(parent, o.x, o.y, o.width, o.height);
      break;
    case ObjType::Polygon: {
      std::vector<Point> pts;
      const auto& pp = *o.pointProps;
      for (std::size_t i = 0; i < pp.xPoints.size(); ++i) pts.push_back({pp.xPoints[i], pp.yPoints[i]});
      // The editor may store an outline a little off its object; only its shape counts,
      // and it shows with its box centred on the object, where the body is.
      auto [x0, x1] = std::minmax_element(pp.xPoints.begin(), pp.xPoints.end());
      auto [y0, y1] = std::minmax_element(pp.yPoints.begin(), pp.yPoints.end());
      double cx = (*x0 + *x1) / 2, cy = (*y0 + *y1) / 2;
      // The points are first moved to where they show, then made relative to the object for
      // set_points. With x points 10 and 50 and the object at 200, cx is 30: the points become 180
      // and 220 here, and -20 and 20 below.
      for (auto& p : pts) p = {p.x - cx + o.x, p.y - cy + o.y};
      v = st.new_polygon(parent, pts);
      for (auto& p : pts) p = {p.x - o.x, p.y - o.y};
      v->set_points(std::move(pts));
      break;
    }
    case ObjType::Text: {
      const auto& t = *o.textProps;
      v = st.new_text(parent, t.text, o.x, o.y, t.font, t.size);
      // Starts from a fresh Paint so that nothing new_text put there survives beside the record's
      // colour.
      v->fill = Paint{};
      v->fill.color = to_color(o.styleProps->fill);
      v->embossed = t.embossed;
      v->embossHighlight = to_color(t.highlight);
      v->embossShadow = to_color(t.shadow);
      break;
    }
    case ObjType::Button: {
      auto b = st.new_button(parent);
      const auto& t = *o.textProps;
      // The looks and the caption sit centred on the button's box.
      double cx = (0.5 - o.anchorX) * o.width, cy = (0.5 - o.anchorY) * o.height;
      // Builds one background of the button with no parent; the caller inserts it. The position is
      // relative to the button: with anchorX 0 and width 100, cx is 50, so the centred look covers
      // 0 to 100.
      auto make_look = [&](const Look& look) {
        double r = look.style->cornerRadius;
        DisplayRef d = r > 0 ? st.new_rounded_rect(nullptr, cx, cy, o.width, o.height, r)
                             : st.new_rect(nullptr, cx, cy, o.width, o.height);
        d->x = cx;
        d->y = cy;
        d->width = o.width;
        d->height = o.height;
        d->anchorX = d->anchorY = 0.5;
        d->cornerRadius = r;
        d->fill = paint_for(*this, look, sheet_of, path_of);
        d->strokeWidth = look.style->strokeWidth;
        d->stroke = to_color(look.style->stroke);
        return d;
      };
      // The list is copied first because remove() takes children out of the button while the loop
      // runs.
      for (const auto& c : std::vector<DisplayRef>(b->children())) c->remove();
      // The normal look, the pressed look and the label go in one after the other, back to front
      // like the layers, so the caption lies over both backgrounds. The pressed look starts
      // hidden.
      b->normal = make_look({&*o.styleProps, &*o.fillProps, &*o.gradientProps});
      b->insert(b->normal);
      b->pressed = make_look({&o.btnProps->style, &o.btnProps->fill, nullptr});
      b->pressed->isVisible = false;
      b->insert(b->pressed);
      b->label = st.new_text(nullptr, t.text, cx, cy, t.font, t.size);
      b->label->x = cx;
      b->label->y = cy;
      b->label->anchorX = b->label->anchorY = 0.5;
      b->label->fill = Paint{};
      b->label->fill.color = Color{1, 1, 1, 1};
      b->label->embossed = t.embossed;
      b->label->embossHighlight = to_color(t.highlight);
      b->label->embossShadow = to_color(t.shadow);
      // The pressed caption colour is only stored on the label here. The caption itself starts out
      // white, whatever the record's fill is.
      b->label->fields.set("pressed_color_r", o.btnProps->textColor.r);
      b->label->fields.set("pressed_color_g", o.btnProps->textColor.g);
      b->label->fields.set("pressed_color_b", o.btnProps->textColor.b);
      b->label->fields.set("pressed_color_a", o.btnProps->textColor.a);
      b->insert(b->label);
      if (wrapper) {
        wrapper->button_label = b->label;
        // The wrapper owns the view, and the view owns these handlers, so a strong reference here
        // would form a cycle that never frees either. The weak one also lets an event arriving
        // after the wrapper is gone return false. The callbacks are looked up at the time of the
        // event, so they may be set after the button is built.
        std::weak_ptr<LayoutObject> w = wrapper;
        b->onEvent = [w](Event& e) {
          auto s = w.lock();
          return s && s->on_button_event ? s->on_button_event(e) : false;
        };
        b->onRelease = [w](Event& e) {
          auto s = w.lock();
          return s && s->on_button_release ? s->on_button_release(e) : false;
        };
      }
      v = b;
      break;
    }
  }
  // Images carry no fill of their own here, text got its colour above, and a button is painted
  // through its two looks. The three shape types left need style, fill and gradient records.
  if (o.objType != ObjType::Image && o.objType != ObjType::Text && o.objType != ObjType::Button) {
    v->fill = paint_for(*this, {&*o.styleProps, &*o.fillProps, &*o.gradientProps}, sheet_of, path_of);
    v->strokeWidth = o.styleProps->strokeWidth;
    v->stroke = to_color(o.styleProps->stroke);
  }
  v->x = o.x;
  v->y = o.y;
  v->anchorX = o.anchorX;
  v->anchorY = o.anchorY;
  // A text keeps the size it was created with; the record's width and height are not applied to
  // it.
  if (o.objType != ObjType::Text) {
    // width and height are the shown size; the scale keeps only its sign (mirroring).
    v->width = o.width;
    v->height = o.height;
  }
  // A scale of -2.5 becomes -1, and 0 counts as positive and becomes 1. add_body reads these signs
  // from the view, so they must be set before the body is made.
  v->xScale = sign_of(o.xScale);
  v->yScale = sign_of(o.yScale);
  v->rotation = o.rotation;
  v->alpha = o.alpha;
  v->isVisible = o.isVisible;
  v->name = o.name;
  set_object_class(*v, o.cls);
  return v;
}

// Needs a physics world and a finished view: the view supplies the mirroring and the name shown in
// warnings. create_object checks for the world before calling.
void Layout::add_body(const layout::ObjectRecord& o, const DisplayRef& view) {
  const auto& p = o.physics;
  BodyDef def;
  if (auto t = parse_body_type(p.bodyType)) {
    def.type = *t;
  } else {
    // The reader refuses such a layout; a record made by hand still gets a body.
    warn("unknown body types", shown_text(name) + ": object " + shown_text(o.name) + ": unknown body type '" +
                                   shown_text(p.bodyType) + "', using dynamic");
  }
  def.isFixedRotation = p.isFixedRotation;
  def.isSleepingAllowed = p.isSleepingAllowed;
  def.isBullet = p.isBullet;
  def.gravityScale = p.gravityScale;
  def.isSensor = p.isSensor;
  // A polygon is stored for the unmirrored picture: a mirrored object's body
  // is mirrored with it, so it stays where the picture shows.
  const double mx = view->xScale < 0 ? -1 : 1, my = view->yScale < 0 ? -1 : 1;
  for (const auto& s : p.shapes) {
    FixtureDef f;
    f.shape = s.bodyShape == "Round"       ? FixtureDef::Shape::Round
              : s.bodyShape == "Rectangle" ? FixtureDef::Shape::Rectangle
                                           : FixtureDef::Shape::Polygon;
    f.radius = s.radius;
    // The numbers are taken in pairs, and a last one without a partner is ignored. For a view
    // mirrored in x, the point (10, 5) becomes (-10, 5).
    for (std::size_t i = 0; i + 1 < s.shape.size(); i += 2) f.vertices.push_back({mx * s.shape[i], my * s.shape[i + 1]});
    f.bounce = s.bounce;
    f.friction = s.friction;
    f.density = s.density;
    // Category and mask are kept as 16 unsigned bits, so the default mask 65535 survives unchanged
    // and higher bits would be lost. groupIndex keeps its sign.
    f.categoryBits = static_cast<std::uint16_t>(s.categoryBits);
    f.maskBits = static_cast<std::uint16_t>(s.maskBits);
    f.groupIndex = static_cast<std::int16_t>(s.groupIndex);
    // The record has one sensor flag for the whole body, so every fixture gets the same value.
    f.isSensor = p.isSensor;
    def.fixtures.push_back(std::move(f));
  }
  // Errors and the body are checked separately, because refused parts are reported whether or not
  // a body came back.
  AddBodyResult r = physics_->add_body(view, def);
  // The object's own name: a copy of a record (a ring's coin) is named for itself.
  for (const auto& e : r.errors)
    warn("parts of bodies the physics world refused", shown_text(name) + ": object " + shown_text(view->name) + ": " + e);
  if (!r.body) warn("objects left with no body", shown_text(name) + ": object " + shown_text(view->name) + ": no body");
}

// Every line is kept in warnings, but take(kind) decides whether it is also logged, so one
// repeated problem need not flood the log. The line is moved into the list first, which is why the
// log call reads it back from there.
void Layout::warn(std::string_view kind, std::string line) {
  warnings.push_back(std::move(line));
  if (warned_.take(kind)) engine_.system.log(LogArea::Layout, LogLevel::Warn, "layout " + warnings.back());
}

// Logs what the per-kind limit has to say about lines held back. build_layout calls it once, after
// the last object is made.
void Layout::say_more_warnings() {
  for (const auto& more : warned_.more())
    engine_.system.log(LogArea::Layout, LogLevel::Warn, "layout " + shown_text(name) + ": " + more);
}

// The layer's group is created without naming a parent and joins the layout only in insert_layer.
// Without a speed in the record, the Layer's own default stands.
std::shared_ptr<Layer> Layout::new_layer(const layout::LayerFile& rec) {
  auto l = std::make_shared<Layer>();
  l->view = engine_.stage.new_group();
  l->name = rec.name;
  l->view->name = rec.name;
  if (rec.speed) l->speed = *rec.speed;
  l->repeated = rec.repeated.value_or(false);
  l->cullingMethod = rec.cullingMethod;
  return l;
}

ObjectRef Layout::create_object(Layer& layer, const layout::ObjectRecord& rec) {
  return create_object(layer, rec, rec.name);
}

// rec must outlive the returned object, because the wrapper keeps a pointer to it and tile_layer
// reads it again. For records from the file, the layout's hold on the file ensures this. Passing a
// separate name lets several objects share one record. Custom properties are not copied here.
ObjectRef Layout::create_object(Layer& layer, const layout::ObjectRecord& rec, const std::string& name) {
  auto w = std::make_shared<LayoutObject>();
  w->layer = &layer;
  w->owner = this;
  w->record = &rec;
  w->view = build_view(rec, layer.view, w);
  // The name is replaced before the body is made, so that physics warnings show this object's name
  // and not the record's.
  w->view->name = name;
  if (physics_ && rec.physics.isEnabled) add_body(rec, w->view);
  layer.objects.push_back(w);
  return w;
}

// Inserting a layer a second time moves it to the end of draw_order, the front, without listing it
// twice. If two layers share a name, both stay in draw_order, but lookups by name find the later
// one.
void Layout::insert_layer(const std::shared_ptr<Layer>& layer) {
  view->insert(layer->view);
  layers[layer->name] = layer;
  draw_order.erase(std::remove(draw_order.begin(), draw_order.end(), layer), draw_order.end());
  draw_order.push_back(layer);
}

void Layout::tile_layer(Layer& layer) {
  if (layer.objects.empty()) return;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const auto& o : layer.objects) {
    double a, b;
    record_extent(*o->record, a, b);
    lo = std::min(lo, a);
    hi = std::max(hi, b);
  }
  double screen = engine_.stage.content_width;
  // The period reaches from 0, or from the leftmost object if that is negative, to the right edge,
  // and is at least one screen. On a 480 wide screen, objects from 100 to 900 give 900, and
  // objects from -50 to 400 give 450, raised to 480.
  double period = std::max(hi - std::min(0.0, lo), screen);
  // Stops on a zero, infinite or NaN period, which would break the division below and the wrapping
  // in place_layers.
  if (!(period > 0) || !std::isfinite(period)) return;
  layer.repeat_width = period;
  layer.view->fields.set("repeat_width", period);
  // The originals are tile 0; picture-only copies fill the screen on both sides
  // while the layer's view wraps by whole periods.
  int last = static_cast<int>(std::ceil(screen / period)) + 1;
  // As the period is never less than the screen, a positive screen width gives last = 2, so the
  // copies are tiles -1, 1 and 2. For a period of 900 they sit at -900, 900 and 1800.
  for (int k = -1; k <= last; ++k) {
    if (k == 0) continue;
    DisplayRef g = engine_.stage.new_group(layer.view);
    g->x = k * period;
    g->fields.set("tile_copy", true);
    for (const auto& o : layer.objects) {
      // A copy gets no wrapper, so it is not in layer.objects: object lookups and deletion by
      // wrapper do not reach it. Its custom values are set here because build_view leaves them
      // out.
      DisplayRef c = build_view(*o->record, g, nullptr);
      for (const auto& [key, val] : o->record->custom) c->fields.set(key, val);
    }
  }
}

void Layout::create_parallax() {
  for (const auto& l : draw_order)
    if (l->repeated) tile_layer(*l);
  // Only the right side is limited, so that the screen does not pass the canvas edge: canvas 2000
  // and screen 480 allow camera x up to 1520. A canvas narrower than the screen gives 0. The left
  // side and both vertical directions stay open.
  if (!parallaxInfinite) {
    double inf = std::numeric_limits<double>::infinity();
    bounds_ = CameraBounds{-inf, -inf, std::max(0.0, canvasWidth - engine_.stage.content_width), inf};
  }
  place_layers();
}

void Layout::place_layers() {
  for (const auto& l : draw_order) {
    if (!l->view) continue;
    // Views move against the camera. A repeated layer stays within one period left of 0: offset
    // 1000 with period 900 puts it at -100, where tile 0 covers -100 to 800. The full offset is
    // kept in the layer, so wrapping loses nothing.
    l->view->x = l->repeat_width > 0 ? -wrap(l->offset.x, l->repeat_width) : -l->offset.x;
    l->view->y = -l->offset.y;
  }
}

// Searches the layers back to front and returns the first object whose view bears the name now, or
// null. With duplicate names the later ones are reachable only through their layer or class.
ObjectRef Layout::find_object(std::string_view n) const {
  for (const auto& l : draw_order)
    for (const auto& o : l->objects)
      if (o->view->name == n) return o;
  return nullptr;
}

Layer* Layout::find_layer(std::string_view n) const {
  auto it = layers.find(std::string(n));
  return it == layers.end() ? nullptr : it->second.get();
}

ObjectRef Layout::find_layer_object(std::string_view layer, std::string_view n) const {
  if (Layer* l = find_layer(layer))
    for (const auto& o : l->objects)
      if (o->view->name == n) return o;
  return nullptr;
}

// Compares the word, not the parsed number, so classes the game has no rules for can be found too.
// The result is a separate list, so a caller may delete objects while walking through it.
std::vector<ObjectRef> Layout::objects_with_class(std::string_view cls) const {
  std::vector<ObjectRef> out;
  for (const auto& l : draw_order)
    for (const auto& o : l->objects)
      if (o->view->cls == cls) out.push_back(o);
  return out;
}

std::vector<ObjectRef> Layout::layer_objects_with_class(std::string_view layer, std::string_view cls) const {
  std::vector<ObjectRef> out;
  if (Layer* l = find_layer(layer))
    for (const auto& o : l->objects)
      if (o->view->cls == cls) out.push_back(o);
  return out;
}

// Works out where a move would end without making it. clamp needs each lower bound to be no
// greater than its upper one, which set_camera_bounds and create_parallax both ensure.
layout::Vec2 Layout::camera_after(double dx, double dy) const {
  double nx = cameraPos.x + dx, ny = cameraPos.y + dy;
  if (bounds_) {
    nx = std::clamp(nx, bounds_->x0, bounds_->x1);
    ny = std::clamp(ny, bounds_->y0, bounds_->y1);
  }
  return {nx, ny};
}

void Layout::move_layout(double dx, double dy) {
  const layout::Vec2 to = camera_after(dx, dy);
  // The step is worked out again after clamping, so layers stop together with the camera. At x =
  // 1500 with a limit of 1520, a step of 50 becomes 20, and a layer of speed 1.5 shifts by 30, not
  // 75.
  dx = to.x - cameraPos.x;
  dy = to.y - cameraPos.y;
  cameraPos = to;
  for (const auto& l : draw_order) {
    l->offset.x += dx * l->speed.x;
    l->offset.y += dy * l->speed.y;
  }
  place_layers();
}

void Layout::set_camera_bounds(std::optional<CameraBounds> b) {
  // Crossed bounds, such as x0 = 100 with x1 = 50, remove the limit altogether. New bounds do not
  // move the camera by themselves; they take effect at the next move.
  if (b && (b->x0 > b->x1 || b->y0 > b->y1)) b.reset();
  bounds_ = b;
}

void Layout::init() { initialized_ = true; }

void Layout::delete_object(const ObjectRef& obj) {
  // An object of another layout, or one already deleted, is left alone. Clearing owner below is
  // what makes a second call do nothing.
  if (!obj || obj->owner != this) return;
  if (Layer* l = obj->layer) l->objects.erase(std::remove(l->objects.begin(), l->objects.end(), obj), l->objects.end());
  if (obj->view) obj->view->remove();
  obj->layer = nullptr;
  obj->owner = nullptr;
}

void Layout::remove() {
  if (removed_) return;
  removed_ = true;
  // Wrappers may be held elsewhere and outlive the layout, so their raw pointers are cleared
  // before the layers are dropped. A later delete_object on such a wrapper then returns at once.
  for (const auto& l : draw_order) {
    for (const auto& o : l->objects) {
      o->layer = nullptr;
      o->owner = nullptr;
    }
    if (l->view) l->view->remove();
  }
  // A group supplied by the caller stays in place; only the layers inside it are taken out.
  if (view && owns_view_) view->remove();
  layers.clear();
  draw_order.clear();
  sheets_.clear();
}

// Does nothing for null or for an object whose layout has let go of it.
void delete_object(const ObjectRef& obj) {
  if (obj && obj->owner) obj->owner->delete_object(obj);
}

// Builds everything in one call and fails only when there is no file. The order matters: the
// world's settings come before bodies, objects before tiling, and the tiling before the first
// placement.
LoadResult build_layout(Engine& engine, std::shared_ptr<const layout::LayoutFile> file, const LoadOptions& opts) {
  LoadResult r;
  if (!file) {
    r.error = "no layout file";
    return r;
  }
  const layout::LayoutFile& F = *file;
  Stage& st = engine.stage;
  auto L = std::make_shared<Layout>(engine, opts.physics);
  // 1. The group the layout is built in.
  if (opts.view_group) {
    L->view = opts.view_group;
    L->owns_view_ = false;
  } else {
    L->view = st.new_group(opts.parent ? opts.parent : st.root());
  }
  L->view->set_anchor_children(false);
  // 2. Display settings.
  st.background = to_color(F.engine.backgroundColor);
  // These settings belong to the stage, not to the layout, so building another layout replaces
  // them.
  st.default_anchor_x = F.engine.anchorX;
  st.default_anchor_y = F.engine.anchorY;
  st.wireframe = F.engine.wireframe;
  // 3, 4.
  L->name = F.name;
  L->view->name = F.name;
  L->file = file;
  // 5. Physics settings.
  if (opts.physics) {
    // apply_gravity lets a caller keep the world's present gravity; the iteration counts are set
    // either way.
    if (opts.apply_gravity) opts.physics->set_gravity(F.engine.gravity.x, F.engine.gravity.y);
    opts.physics->set_iterations(F.engine.positionIterations, F.engine.velocityIterations);
  }
  // 6, 7. Layers back to front, each object with its custom properties.
  L->parallaxEnabled = F.parallaxEnabled;
  for (const auto& lr : F.layers) {
    auto layer = L->new_layer(lr);
    L->layers[layer->name] = layer;
    for (const auto& orec : lr.objects) {
      ObjectRef o = L->create_object(*layer, orec);
      // Custom values arrive after the view and body exist, so neither is shaped by them. Pairs
      // are applied in file order, which lets a repeated name end with its last value.
      for (const auto& [key, val] : orec.custom) o->view->fields.set(key, val);
    }
    L->insert_layer(layer);
  }
  // 8. Canvas.
  L->canvasWidth = F.canvasWidth;
  L->canvasHeight = F.canvasHeight;
  // 9. Parallax.
  if (F.parallaxEnabled) {
    // A file that leaves this out counts as infinite, so no camera bounds are set.
    L->parallaxInfinite = F.parallaxInfinite.value_or(true);
    L->parallaxDamping = F.parallaxDamping.value_or(1);
    L->create_parallax();
  } else {
    L->place_layers();
  }
  // 10. Level properties, the last assignment of a name standing.
  for (const auto& [key, val] : F.properties) L->properties.set(key, val);
  L->say_more_warnings();
  r.layout = std::move(L);
  return r;
}

// Failures in the name, the file or its contents are both logged and returned in error, with no
// layout. The name is checked even when opts.file supplies a file that is already read, in which
// case the disk is not touched.
LoadResult load_layout(Engine& engine, const std::string& name, const LoadOptions& opts) {
  LoadResult r;
  if (std::string why = module_name_problem(opts.folder, name); !why.empty()) {
    r.error = "layout name " + why;
    engine.system.log(LogArea::Layout, LogLevel::Warn, r.error);
    return r;
  }
  if (opts.file) return build_layout(engine, opts.file, opts);
  const auto path = engine.system.resource_path(folder_name(opts.folder), name + ".json");
  std::string shown = module_file(opts.folder, name);
  auto text = engine.system.read_file(*path);
  if (!text) {
    r.error = shown + ": no such layout";
    engine.system.log(LogArea::Layout, LogLevel::Warn, r.error);
    return r;
  }
  auto read = layout::read_layout_text(*text, shown);
  if (!read) {
    r.error = read.error;
    engine.system.log(LogArea::Layout, LogLevel::Warn, r.error);
    return r;
  }
  return build_layout(engine, read.file, opts);
}

// Queues the load on a timer with no delay, then does all of it in that one callback. Name and
// options are copied because the caller's may be gone by then; the engine is held by plain pointer
// and must still exist. done also receives failures, so it has to check the result. Without a
// done, the built layout is not handed to anyone.
void stream_layout(Engine& engine, const std::string& name, std::function<void(LoadResult)> done, LoadOptions opts) {
  Engine* e = &engine;
  engine.timers.after(0, [e, name, done = std::move(done), opts = std::move(opts)]() {
    LoadResult r = load_layout(*e, name, opts);
    if (done) done(std::move(r));
  });
}

}  // namespace wb
