// A read-only JSON document for the layout reader. nlohmann's own lexer and
// parser read the text, so numbers, strings and syntax errors are exactly
// its own, but the values go into one flat array of nodes instead of a tree
// of maps, vectors and strings: building that tree is most of what a plain
// parse costs. Object members keep the order they were written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb::layout {

class JsonTree;

class JsonNode {
 public:
  enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Object, Array };

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::Null; }
  bool is_boolean() const { return type_ == Type::Boolean; }
  bool is_number() const { return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float; }
  bool is_number_integer() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
  bool is_number_unsigned() const { return type_ == Type::Unsigned; }
  bool is_string() const { return type_ == Type::String; }
  bool is_object() const { return type_ == Type::Object; }
  bool is_array() const { return type_ == Type::Array; }
  bool is_structured() const { return is_object() || is_array(); }

  // Members or items; 0 for null, 1 for any other single value.
  std::size_t size() const;
  // The i-th item of a list (or value of an object's i-th member); i < size().
  const JsonNode& operator[](std::size_t i) const;
  bool contains(std::string_view key) const;

  // The value as T: bool, double, long long, std::uint64_t or std::string.
  // Numbers convert between their kinds; any other mismatch throws.
  template <class T>
  T get() const;
  std::string_view text() const;  // a string's characters

  class const_iterator {
   public:
    const_iterator() = default;
    const JsonNode& operator*() const { return owner_->child(pos_); }
    const JsonNode* operator->() const { return &owner_->child(pos_); }
    const JsonNode& value() const { return owner_->child(pos_); }
    std::string_view key() const;  // an object member's name
    const_iterator& operator++() {
      ++pos_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return owner_ == o.owner_ && pos_ == o.pos_; }
    bool operator!=(const const_iterator& o) const { return !(*this == o); }

   private:
    friend class JsonNode;
    const_iterator(const JsonNode* owner, std::uint32_t pos) : owner_(owner), pos_(pos) {}
    const JsonNode* owner_ = nullptr;
    std::uint32_t pos_ = 0;
  };
  // Over an object's members or a list's items (nothing for single values).
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, is_structured() ? count_ : 0}; }

 private:
  friend class JsonTree;
  friend class JsonTreeBuilder;
  const JsonNode& child(std::uint32_t i) const;

  const JsonTree* tree_ = nullptr;
  Type type_ = Type::Null;
  std::uint32_t count_ = 0, first_ = 0;    // containers: their children in tree_->kids_
  std::uint32_t key_at_ = 0, key_len_ = 0;  // a member's name in tree_->chars_
  union {
    bool b;
    std::int64_t i;
    std::uint64_t u;
    double d;
    struct {
      std::uint32_t at, len;
    } s;
  } v_{};
};

template <>
bool JsonNode::get<bool>() const;
template <>
double JsonNode::get<double>() const;
template <>
long long JsonNode::get<long long>() const;
template <>
std::uint64_t JsonNode::get<std::uint64_t>() const;
template <>
std::string JsonNode::get<std::string>() const;

class JsonTree {
 public:
  JsonTree() = default;
  JsonTree(const JsonTree&) = delete;
  JsonTree& operator=(const JsonTree&) = delete;

  // Reads a whole document. Syntax errors throw nlohmann's parse_error, as
  // its parser does; containers nested deeper than max_depth throw
  // std::runtime_error("nested deeper than N").
  void parse(std::string_view text, int max_depth);

  const JsonNode& root() const { return nodes_.front(); }
  // The first name written twice in one object, in reading order ("" when
  // none): a plain parse would silently keep only the last.
  const std::string& written_twice() const { return twice_; }

 private:
  friend class JsonNode;
  friend class JsonTreeBuilder;
  std::vector<JsonNode> nodes_;
  std::vector<std::uint32_t> kids_;  // each container's children, in order
  std::string chars_;                // every string and member name, back to back
  std::string twice_;
};

}  // namespace wb::layout
