/*
 * Turns JSON text into flat arrays through nlohmann's SAX interface, then reads values back out of
 * them. JsonTree::parse runs a JsonTreeBuilder, whose handlers append one node per value and put
 * characters into chars_; a container's list of children is written when it closes. At the end
 * parse gives each node a pointer to its tree, through which JsonNode finds children, names and
 * text. References and views taken from a tree therefore hold until it is parsed again or
 * destroyed.
 */
#include "layout/json_tree.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace wb::layout {

namespace {

// Cheap and good enough to tell most names apart before comparing them.
std::uint64_t name_hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  // Two names may share a hash; key() settles that by comparing the characters.
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

[[noreturn]] void wrong_kind(const char* want) {
  throw std::runtime_error(std::string("a value is not ") + want);
}

}  // namespace

// The handler nlohmann's parser calls for every token, in document order.
class JsonTreeBuilder {
 public:
  using Json = nlohmann::json;
  JsonTreeBuilder(JsonTree& t, int max_depth) : t_(t), max_depth_(max_depth) {}

  bool null() {
    value(JsonNode::Type::Null);
    return true;
  }
  bool boolean(bool v) {
    value(JsonNode::Type::Boolean).v_.b = v;
    return true;
  }
  bool number_integer(Json::number_integer_t v) {
    value(JsonNode::Type::Integer).v_.i = v;
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    value(JsonNode::Type::Unsigned).v_.u = v;
    return true;
  }
  bool number_float(Json::number_float_t v, const Json::string_t&) {
    value(JsonNode::Type::Float).v_.d = v;
    return true;
  }
  // The node keeps an offset and a length, not a pointer, because chars_ may move as it grows.
  bool string(Json::string_t& s) {
    JsonNode& n = value(JsonNode::Type::String);
    n.v_.s.at = static_cast<std::uint32_t>(t_.chars_.size());
    n.v_.s.len = static_cast<std::uint32_t>(s.size());
    t_.chars_ += s;
    return true;
  }
  bool binary(Json::binary_t&) { throw std::runtime_error("binary values are not JSON text"); }

  bool start_object(std::size_t) { return open(JsonNode::Type::Object); }
  bool start_array(std::size_t) { return open(JsonNode::Type::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // The name waits in key_at_ and key_len_ for the value that follows. add() copies it into that
  // value's node before the names of a nested object can overwrite it.
  bool key(Json::string_t& k) {
    inside();
    key_at_ = static_cast<std::uint32_t>(t_.chars_.size());
    key_len_ = static_cast<std::uint32_t>(k.size());
    key_hash_ = name_hash(k);
    t_.chars_ += k;
    if (t_.twice_.empty()) {
      // Names already given in this object: the members made since it opened.
      const std::size_t from = open_.back().first_kid;
      // The members made so far lie from first_kid to the end, and the new name has no node yet,
      // so a match is a true repeat. In {"a":1,"b":2,"a":3} the third name matches the first.
      for (std::size_t i = from; i < hashes_.size(); ++i) {
        if (hashes_[i] != key_hash_) continue;
        const JsonNode& m = t_.nodes_[kids_[i]];
        if (std::string_view(t_.chars_).substr(m.key_at_, m.key_len_) == k) {
          t_.twice_ = k;
          break;
        }
      }
    }
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    // Thrown by its own type, so a caller can catch nlohmann's parse_error.
    throw e;
  }

 private:
  struct Open {
    // An index, since a reference would dangle once nodes_ grows.
    std::uint32_t node;
    std::size_t first_kid;  // where its children start in kids_
  };
  JsonTree& t_;
  const int max_depth_;
  int depth_ = 0;
  std::vector<Open> open_;
  // A stack shared by the nested containers, with the innermost one's children at the end. hashes_
  // runs beside it, entry for entry.
  std::vector<std::uint32_t> kids_;    // children of the open containers
  std::vector<std::uint64_t> hashes_;  // their names' hashes (objects' members)
  std::uint32_t key_at_ = 0, key_len_ = 0;
  std::uint64_t key_hash_ = 0;

  void too_deep() const {
    throw std::runtime_error("nested deeper than " + std::to_string(max_depth_));
  }
  void inside() const {
    // With a limit of 1, [[]] is accepted and [[1]] is refused.
    if (depth_ > max_depth_) too_deep();
  }

  // A single value: refused below the depth limit, as in any container there.
  JsonNode& value(JsonNode::Type type) {
    inside();
    return add(type);
  }

  JsonNode& add(JsonNode::Type type) {
    const auto index = static_cast<std::uint32_t>(t_.nodes_.size());
    JsonNode& n = t_.nodes_.emplace_back();
    n.type_ = type;
    if (!open_.empty()) {
      if (t_.nodes_[open_.back().node].type_ == JsonNode::Type::Object) {
        n.key_at_ = key_at_;
        n.key_len_ = key_len_;
      }
      kids_.push_back(index);
      // Pushed for list items too, where it has no meaning, to keep hashes_ in step with kids_.
      hashes_.push_back(key_hash_);
    }
    return n;
  }

  bool open(JsonNode::Type type) {
    if (depth_ > max_depth_) too_deep();
    ++depth_;
    // Files the container among its parent's children first; the size of kids_ read after that
    // marks where its own children begin.
    add(type);
    open_.push_back({static_cast<std::uint32_t>(t_.nodes_.size() - 1), kids_.size()});
    return true;
  }

  bool close() {
    --depth_;
    const Open o = open_.back();
    open_.pop_back();
    JsonNode& n = t_.nodes_[o.node];
    // Inner containers close first, so their runs come first. For [1,[2,3]] the nodes are 0 to 4
    // in reading order; the inner list writes 3, 4 at place 0, then the outer one writes 1, 2 at
    // place 2.
    n.first_ = static_cast<std::uint32_t>(t_.kids_.size());
    n.count_ = static_cast<std::uint32_t>(kids_.size() - o.first_kid);
    t_.kids_.insert(t_.kids_.end(), kids_.begin() + static_cast<std::ptrdiff_t>(o.first_kid), kids_.end());
    kids_.resize(o.first_kid);
    hashes_.resize(o.first_kid);
    return true;
  }
};

void JsonTree::parse(std::string_view text, int max_depth) {
  // Places in the text are kept in 32 bits.
  if (text.size() >= 0xFFFFFFFFu) throw std::runtime_error("a text of 4 GB or more");
  nodes_.clear();
  kids_.clear();
  chars_.clear();
  twice_.clear();
  // About one node for every 12 bytes of a layout's text, a name or string
  // for every 10: reserving keeps the arrays from being copied as they grow.
  nodes_.reserve(text.size() / 12 + 16);
  kids_.reserve(text.size() / 12 + 16);
  chars_.reserve(text.size() / 2 + 16);
  JsonTreeBuilder b(*this, max_depth);
  nlohmann::json::sax_parse(text.begin(), text.end(), &b);
  // child() and text() work from here on. The pointer stays good because a JsonTree cannot be
  // copied or moved.
  for (JsonNode& n : nodes_) n.tree_ = this;
}

const JsonNode& JsonNode::child(std::uint32_t i) const { return tree_->nodes_[tree_->kids_[first_ + i]]; }

std::size_t JsonNode::size() const {
  if (is_structured()) return count_;
  return is_null() ? 0 : 1;
}

const JsonNode& JsonNode::operator[](std::size_t i) const {
  // Members of an object can be reached by position too. A single value throws, although its
  // size() may be 1.
  if (!is_structured() || i >= count_) throw std::runtime_error("no item " + std::to_string(i));
  return child(static_cast<std::uint32_t>(i));
}

bool JsonNode::contains(std::string_view key) const {
  if (!is_object()) return false;
  for (auto it = begin(); it != end(); ++it)
    if (it.key() == key) return true;
  return false;
}

std::string_view JsonNode::text() const {
  if (!is_string()) wrong_kind("a string");
  return std::string_view(tree_->chars_).substr(v_.s.at, v_.s.len);
}

std::string_view JsonNode::const_iterator::key() const {
  const JsonNode& m = owner_->child(pos_);
  return std::string_view(owner_->tree_->chars_).substr(m.key_at_, m.key_len_);
}

template <>
bool JsonNode::get<bool>() const {
  if (!is_boolean()) wrong_kind("a boolean");
  return v_.b;
}

template <>
double JsonNode::get<double>() const {
  switch (type_) {
    case Type::Integer: return static_cast<double>(v_.i);
    case Type::Unsigned: return static_cast<double>(v_.u);
    case Type::Float: return v_.d;
    // wrong_kind does not return, so this case needs no value.
    default: wrong_kind("a number");
  }
}

template <>
long long JsonNode::get<long long>() const {
  switch (type_) {
    case Type::Integer: return static_cast<long long>(v_.i);
    case Type::Unsigned: return static_cast<long long>(v_.u);
    // The fraction is cut off toward zero: 2.9 gives 2.
    case Type::Float: return static_cast<long long>(v_.d);
    default: wrong_kind("a number");
  }
}

template <>
std::uint64_t JsonNode::get<std::uint64_t>() const {
  switch (type_) {
    case Type::Integer: return static_cast<std::uint64_t>(v_.i);
    case Type::Unsigned: return v_.u;
    case Type::Float: return static_cast<std::uint64_t>(v_.d);
    default: wrong_kind("a number");
  }
}

template <>
std::string JsonNode::get<std::string>() const {
  return std::string(text());
}

}  // namespace wb::layout
