// Named custom fields carried by display objects, layouts and plain records.
// Layouts write strings; scripts write numbers, flags and references.
#pragma once

#include <algorithm>
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace wb {

class DisplayObject;

using Value = std::variant<std::monostate, bool, double, std::string,
                           std::shared_ptr<DisplayObject>, std::any>;

// Converts a layout string the way the layouts expect: "-0" is 0, ".15" is 0.15,
// leading/trailing blanks ignored. Returns nullopt for anything that is not a number.
std::optional<double> parse_number(std::string_view s);

class PropStore {
 public:
  PropStore() = default;
  PropStore(const PropStore&) = default;
  PropStore(PropStore&&) noexcept = default;
  // An assigned store counts as changed, whatever version it came with.
  PropStore& operator=(const PropStore& o) {
    if (this != &o) {
      map_ = o.map_;
      keys_ = o.keys_;
      version_ = std::max(version_, o.version_) + 1;
    }
    return *this;
  }
  PropStore& operator=(PropStore&& o) noexcept {
    if (this != &o) {
      map_ = std::move(o.map_);
      keys_ = o.keys_;
      version_ = std::max(version_, o.version_) + 1;
    }
    return *this;
  }

  bool has(std::string_view key) const;
  const Value* get(std::string_view key) const;
  void set(std::string_view key, Value v);
  void erase(std::string_view key);

  // Number of a field: doubles as is, bools as 0/1, strings parsed; `fallback` otherwise.
  double number(std::string_view key, double fallback = 0) const;
  std::optional<double> number_opt(std::string_view key) const;
  // Text of a field: strings as is, numbers by format_number; "" when absent.
  std::string string(std::string_view key) const;
  // A flag is set by presence (layouts write "1" or "true"); an explicit false or
  // monostate clears it.
  bool flag(std::string_view key) const;
  std::shared_ptr<DisplayObject> object(std::string_view key) const;
  template <class T>
  T* any_ptr(std::string_view key) {
    if (!maybe_has(key)) return nullptr;
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    if (auto* a = std::get_if<std::any>(&it->second)) return std::any_cast<T>(a);
    return nullptr;
  }

  const std::map<std::string, Value, std::less<>>& all() const { return map_; }
  void clear() {
    map_.clear();
    keys_ = 0;
    ++version_;
  }
  // Bumped by every write, so a reader can keep what it converted from a
  // field and read it again only when the store changed.
  std::uint64_t version() const { return version_; }

  // A field's place, for a reader that writes the field again and again.
  // It stays valid until the field is erased or the store cleared or
  // assigned; each of those moves version() on. Null when absent.
  Value* slot(std::string_view key) {
    if (!maybe_has(key)) return nullptr;
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  // set(), for a reader that read the store at version `seen` and found the
  // field at `slot`: while nothing else wrote since, the write goes straight
  // there and `seen` moves on with it, so the reader's own writes keep what
  // it read current. Otherwise (or with no slot) it is a plain set().
  void set_seen(std::string_view key, Value* slot, std::uint64_t& seen, Value v) {
    if (!slot || seen != version_) {
      set(key, std::move(v));
      return;
    }
    *slot = std::move(v);
    seen = ++version_;
  }

 private:
  // One bit per key present, chosen by a cheap hash of its text: most
  // look-ups ask for a field the object does not have (every object is asked
  // for clipW when touched, drawn or hit), and a clear bit answers them
  // without walking the map's string comparisons.
  static std::uint64_t key_bit(std::string_view key) {
    if (key.empty()) return 1;
    const auto n = key.size();
    const unsigned h = static_cast<unsigned char>(key[0]) * 7u + static_cast<unsigned char>(key[n - 1]) * 31u +
                       static_cast<unsigned char>(key[n / 2]) * 131u + static_cast<unsigned>(n) * 17u;
    return std::uint64_t{1} << (h % 64);
  }
  bool maybe_has(std::string_view key) const { return (keys_ & key_bit(key)) != 0; }

  std::map<std::string, Value, std::less<>> map_;
  std::uint64_t keys_ = 0;  // key_bit of every key in map_ (erasing recomputes it)
  std::uint64_t version_ = 0;
};

// Anything whose numeric properties a tween may animate by name.
class Tweenable {
 public:
  virtual ~Tweenable() = default;
  virtual double get_number(std::string_view key) const = 0;
  virtual void set_number(std::string_view key, double v) = 0;
  // A removed target ends its tweens silently.
  virtual bool is_removed() const { return false; }
};

// A plain record of named fields (layouts, state tables) that tweens can animate.
class Record : public Tweenable {
 public:
  PropStore fields;
  double get_number(std::string_view key) const override { return fields.number(key); }
  void set_number(std::string_view key, double v) override { fields.set(key, v); }
};

// A number as text that reads back as it was: whole numbers in full, digit by
// digit ("100000", "-1000000000"), others in their shortest form ("0.5").
std::string format_number(double v);

}  // namespace wb
