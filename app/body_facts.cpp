/*
 * Turns a body's text fields into typed facts and keeps them until something they came from is
 * written. The cache compares the stored class and field versions with the present ones, and on a
 * mismatch reads everything afresh and stamps the new versions. Facts may also come from a head or
 * binder object, so their versions count too.
 */
#include "app/body_facts.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/field_text.h"
#include "gameplay/ai.h"
#include "layout/object_class.h"

namespace wb {

BodyFacts read_body_facts(PlaySession& s, const DisplayObject& obj) {
  const PropStore& f = obj.fields;
  BodyFacts k;
  const std::string_view ai = field_text(f, "ai");
  // Presence is tested apart from the text, so an unrecognised behaviour, "boss..." included,
  // becomes Other and not None.
  if (!f.has("ai")) k.ai = BodyFacts::Ai::None;
  else if (ai == "follow") k.ai = BodyFacts::Ai::Follow;
  else if (ai == "pong") k.ai = BodyFacts::Ai::Pong;
  else if (ai == "flap") k.ai = BodyFacts::Ai::Flap;
  else if (ai == "bind") k.ai = BodyFacts::Ai::Bind;
  else k.ai = BodyFacts::Ai::Other;
  k.boss = ai.starts_with("boss");
  k.hovers = ai_hovers(obj);
  if (k.hovers) k.wave = ai_hover_wave(obj);
  k.dying = f.flag("dying");
  k.follow_no_rotate = f.flag("follow_no_rotate");
  k.flap_to_binder = f.flag("flap_to_binder");
  k.steady = !f.has("ai") && !f.has("speed_dx") && (f.has("speed_x") || f.has("speed_y"));
  k.stomp_above = field_text(f, "stomp") != "below";
  k.harm = avatar_contact_harm(s, obj, false);
  k.harm_big = avatar_contact_harm(s, obj, true);
  k.follow_speed = f.number("follow_speed", 0);
  const double n = f.number("coins", 1);
  // 50 coins count as 20; 0, -3 or an infinite number count as 1.
  k.coins = std::isfinite(n) && n > 0 ? std::min(n, 20.0) : 1;
  k.grow = std::max(0.0, f.number("grow_duration", 0));
  k.grow_duration = f.number_opt("grow_duration");
  k.awarded = f.flag("powerup_awarded");
  if (field_has_object(f, "snake_boss")) k.head = f.object("snake_boss").get();
  if (k.ai == BodyFacts::Ai::Bind) {
    k.binder = f.object("bind_target").get();
    k.binder_hovers = k.binder && ai_hovers(*k.binder);
    // A hovering binder's wave replaces the body's own, read above.
    if (k.binder_hovers) k.wave = ai_hover_wave(*k.binder);
  }
  return k;
}

// The body's own version is compared before head and binder are followed: they are raw pointers,
// and a mismatch stops the chain first.
bool BodyFactsCache::current(const DisplayObject& obj) const {
  // The objects named are held by the body's own fields, so while those
  // stand unwritten they are still there to ask.
  return read_ && obj.class_id == class_id_ && obj.fields.version() == version_ &&
         (!facts_.head || facts_.head->fields.version() == head_version_) &&
         (!facts_.binder || facts_.binder->fields.version() == binder_version_);
}

// The reference is to the cache's own copy, which a later re-read overwrites.
const BodyFacts& BodyFactsCache::get(PlaySession& s, const DisplayObject& obj) {
  if (current(obj)) return facts_;
  facts_ = read_body_facts(s, obj);
  read_ = true;
  class_id_ = obj.class_id;
  version_ = obj.fields.version();
  // The 0 for a null object is never compared, as current() skips nulls.
  head_version_ = facts_.head ? facts_.head->fields.version() : 0;
  binder_version_ = facts_.binder ? facts_.binder->fields.version() : 0;
  return facts_;
}

}  // namespace wb
