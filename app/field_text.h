// Reading a field many objects are asked for each frame without a copy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/value.h"

namespace wb {

// The text of a string field, empty when absent or of another kind: it
// equals a word that is no number, "true" or "false" exactly when
// PropStore::string does.
inline std::string_view field_text(const PropStore& f, std::string_view key) {
  const Value* v = f.get(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? std::string_view(*s) : std::string_view();
}

// Whether PropStore::string gives "" for the field (absent, an empty
// string, or a value no text, number or flag), without making the text.
inline bool field_blank(const PropStore& f, std::string_view key) {
  const Value* v = f.get(key);
  if (!v) return true;
  if (const auto* s = std::get_if<std::string>(v)) return s->empty();
  return !std::holds_alternative<double>(*v) && !std::holds_alternative<bool>(*v);
}

// Whether a field holds an object (PropStore::object's answer is not null).
inline bool field_has_object(const PropStore& f, std::string_view key) {
  const Value* v = f.get(key);
  const auto* o = v ? std::get_if<std::shared_ptr<DisplayObject>>(v) : nullptr;
  return o && *o;
}

}  // namespace wb
