/*
 * Keeps named fields in an ordered map behind a 64-bit mask of key hashes, and converts them as
 * they are read. The typed readers go through get(), which tries the mask before the map, then
 * choose by the type held; strings turn into numbers by parse_number, numbers into text by
 * format_number. Writes must keep the mask covering every key in the map and move the version on,
 * or readers would miss fields or keep stale conversions.
 */
#include "engine/value.h"

#include <charconv>
#include <cmath>

namespace wb {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<double> parse_number(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  // from_chars refuses a leading '+', which layouts occasionally write.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // Without this, "+-5" would lose its plus and be read as -5.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Stopping early counts as failure, so "12px" gives nullopt, not 12.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // from_chars also accepts "inf" and "nan", which are no use as a field's number.
  if (!std::isfinite(v)) return std::nullopt;
  if (v == 0) v = 0;  // "-0" is plain 0
  return v;
}

std::string format_number(double v) {
  if (v == 0) return "0";  // no "-0"
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // A whole number is written in full (a balance of 100000, not "1e+05"):
  // the largest double has 309 digits. Anything else takes the shortest form
  // that reads back.
  char buf[400];
  const bool whole = std::trunc(v) == v;
  auto [end, ec] = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

bool PropStore::has(std::string_view key) const { return get(key) != nullptr; }

const Value* PropStore::get(std::string_view key) const {
  if (!maybe_has(key)) return nullptr;
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

void PropStore::set(std::string_view key, Value v) {
  ++version_;
  // A clear bit proves the key absent; a set one may belong to another key with the same hash, so
  // the map still decides.
  auto it = maybe_has(key) ? map_.find(key) : map_.end();
  if (it == map_.end()) {
    map_.emplace(std::string(key), std::move(v));
    keys_ |= key_bit(key);
  } else {
    it->second = std::move(v);
  }
}

void PropStore::erase(std::string_view key) {
  if (!maybe_has(key)) return;
  auto it = map_.find(key);
  if (it != map_.end()) {
    map_.erase(it);
    // Keys may share a bit, so the erased key's bit can't just be cleared; the mask is rebuilt
    // from the keys left.
    keys_ = 0;
    for (const auto& [k, v] : map_) keys_ |= key_bit(k);
    ++version_;
  }
}

std::optional<double> PropStore::number_opt(std::string_view key) const {
  const Value* v = get(key);
  if (!v) return std::nullopt;
  if (auto* d = std::get_if<double>(v)) return *d;
  if (auto* b = std::get_if<bool>(v)) return *b ? 1.0 : 0.0;
  if (auto* s = std::get_if<std::string>(v)) return parse_number(*s);
  return std::nullopt;
}

double PropStore::number(std::string_view key, double fallback) const {
  return number_opt(key).value_or(fallback);
}

std::string PropStore::string(std::string_view key) const {
  const Value* v = get(key);
  if (!v) return "";
  if (auto* s = std::get_if<std::string>(v)) return *s;
  if (auto* d = std::get_if<double>(v)) return format_number(*d);
  if (auto* b = std::get_if<bool>(v)) return *b ? "true" : "false";
  return "";
}

bool PropStore::flag(std::string_view key) const {
  const Value* v = get(key);
  if (!v) return false;
  // Past this and the bool, presence alone counts: the number 0 and the string "false" both read
  // as set.
  if (std::holds_alternative<std::monostate>(*v)) return false;
  if (auto* b = std::get_if<bool>(v)) return *b;
  return true;
}

std::shared_ptr<DisplayObject> PropStore::object(std::string_view key) const {
  const Value* v = get(key);
  if (!v) return nullptr;
  if (auto* o = std::get_if<std::shared_ptr<DisplayObject>>(v)) return *o;
  return nullptr;
}

}  // namespace wb
