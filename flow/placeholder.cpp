/*
 * Turns an entity name in a view's `sprite` field into an animated sprite, scaled and coloured by
 * the view's other fields and inserted as its child, while the view's own paint is made invisible.
 * The field then holds the sprite instead of the name, so a second call returns null and adds
 * nothing.
 */
#include "flow/placeholder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/sprite_factory.h"
#include "flow/game.h"

namespace wb {

namespace {

// A colour for sprite_color when the entity has no variant of that name.
std::optional<Color> named_color(std::string_view name) {
  static constexpr std::pair<std::string_view, Color> kColors[] = {
      {"red", {1, 0.25, 0.2, 1}},   {"green", {0.3, 0.85, 0.3, 1}}, {"yellow", {1, 0.9, 0.2, 1}},
      {"blue", {0.3, 0.5, 1, 1}},   {"purple", {0.7, 0.35, 0.9, 1}}, {"orange", {1, 0.6, 0.15, 1}},
      {"white", {1, 1, 1, 1}},      {"black", {0.15, 0.15, 0.15, 1}},
  };
  for (const auto& [n, c] : kColors)
    if (n == name) return c;
  return std::nullopt;
}

bool is_on(const DisplayObject& v, std::string_view key) {
  const std::string s = v.fields.string(key);
  return s == "1" || s == "true";
}

}  // namespace

std::shared_ptr<Sprite> dress_placeholder(GameArt& art, const DisplayRef& view) {
  if (!view) return nullptr;
  DisplayObject& v = *view;
  const Value* val = v.fields.get("sprite");
  const auto* name = val ? std::get_if<std::string>(val) : nullptr;
  if (!name || name->empty()) return nullptr;
  // Copied, because setting `sprite` below replaces the string `name` points to, and the entity is
  // compared after that.
  const std::string entity = *name;
  auto s = art.Sprite_factory.new_sprite(entity);
  double ew = 64, eh = 64;
  if (auto def = art.Sprite_factory.entity(entity)) {
    ew = def->width > 0 ? def->width : ew;
    eh = def->height > 0 ? def->height : eh;
  }
  // The smaller ratio keeps the proportions and fits both sides: a 128 by 64 view of a 64 by 64
  // entity gives min(2, 1) = 1. With one side set, that side decides.
  double k = 1;
  if (v.width > 0 && v.height > 0)
    k = std::min(v.width / ew, v.height / eh);
  else if (v.width > 0)
    k = v.width / ew;
  else if (v.height > 0)
    k = v.height / eh;
  const bool mirrored = is_on(v, "flip_x") || is_on(v, "flipx");
  s->xScale = mirrored ? -k : k;
  s->yScale = k;
  // Centres the sprite in the box, measured from the anchor: anchorX 0 and width 100 give x = 50.
  s->x = (0.5 - v.anchorX) * v.width;
  s->y = (0.5 - v.anchorY) * v.height;
  if (auto it = art.Sprite_info.find(entity); it != art.Sprite_info.end()) s->color_map = it->second.colors;
  const std::string color = v.fields.string("sprite_color");
  // The entity's own variant wins over the palette; a name in neither sets no custom colour.
  if (!color.empty() && !s->set_variant(color)) {
    if (auto c = named_color(color)) s->set_custom_color(c->r, c->g, c->b, c->a);
  }
  const std::string anim = v.fields.string("anim");
  if (!anim.empty()) s->set_state(anim);
  v.insert(s);
  v.fill.type = Paint::Type::Color;
  v.fill.color.a = 0;
  v.strokeWidth = 0;
  v.tint.a = 0;  // hides an image placeholder too; children are not tinted
  v.fields.set("sprite", DisplayRef(s));
  if (entity == "save_point") v.fields.set("save_point", true);
  return s;
}

std::shared_ptr<Sprite> dress_placeholder(Game& g, const DisplayRef& view) { return dress_placeholder(g.art, view); }

}  // namespace wb
