#include "flow/save_parse.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/shown_text.h"
#include "engine/utf8.h"
#include "services/save_schema.h"

namespace wb {

using nlohmann::json;

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool number_char(char c) { return digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// True when `t` is a number as JSON writes one.
bool json_number(std::string_view t) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && t[i] == '-') ++i;
  if (i >= n || !digit(t[i])) return false;
  if (t[i] == '0') ++i;
  else
    while (i < n && digit(t[i])) ++i;
  if (i < n && t[i] == '.') {
    if (++i >= n || !digit(t[i])) return false;
    while (i < n && digit(t[i])) ++i;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    if (++i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (i >= n || !digit(t[i])) return false;
    while (i < n && digit(t[i])) ++i;
  }
  return i == n;
}

// True when the JSON number `t` is too large for a double, as the parser
// reads it (strtod under the current locale's decimal point).
bool overflows(std::string_view t) {
  // The power of ten of its first significant digit decides all but the edge.
  long mag = 0;
  bool seen = false, point = false;
  std::size_t i = t[0] == '-' ? 1 : 0;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      point = true;
    } else if (!seen && t[i] == '0') {
      if (point) --mag;
    } else if (!seen) {
      seen = true;
      if (point) --mag;
    } else if (!point) {
      ++mag;
    }
  }
  if (!seen) return false;  // zero
  long e = 0;
  if (i < t.size()) {
    std::size_t j = i + 1;
    const bool minus = j < t.size() && t[j] == '-';
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    for (; j < t.size(); ++j) e = std::min(e * 10 + (t[j] - '0'), 100000000L);
    if (minus) e = -e;
  }
  const long at = mag + e;
  if (at < 308) return false;
  if (at > 308) return true;
  std::string s(t);
  const char point_char = *std::localeconv()->decimal_point;
  for (char& c : s)
    if (c == '.') c = point_char;
  return !std::isfinite(std::strtod(s.c_str(), nullptr));
}

// The text as the parser will read it: each number too large to read
// written as null, and which nulls (by their order in the text) stand for
// one; each string that held half a character or bytes that are no UTF-8
// written with U+FFFD in their place, and which strings (keys among them,
// by their order in the text) they were.
struct Scanned {
  bool too_deep = false;
  std::string text;
  std::vector<std::size_t> overflow_nulls;
  std::vector<std::string> overflow_tokens;
  struct Mended {
    std::size_t string;  // its place among the text's strings
    std::string what;    // what was in it, for the log
  };
  std::vector<Mended> mended;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code of a \uXXXX escape at in[i] ('\\'), or -1.
long escape_at(std::string_view in, std::size_t i) {
  if (i + 6 > in.size() || in[i] != '\\' || in[i + 1] != 'u') return -1;
  long code = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int d = hex_digit(in[k]);
    if (d < 0) return -1;
    code = code * 16 + d;
  }
  return code;
}

// Copies the string at in[i] ('"') to `out` with U+FFFD for each half of a
// character (a \uD800...\uDFFF escape not in a pair) and each run of bytes
// that is no UTF-8; returns where it ends (its closing quote, or the end).
// `what` says what was mended, "" when nothing was.
std::size_t copy_string(std::string_view in, std::size_t i, std::string& out, std::string& what) {
  out.push_back('"');
  std::size_t j = i + 1;
  bool halves = false, bytes = false;
  while (j < in.size() && in[j] != '"') {
    const char c = in[j];
    if (c == '\\') {
      const long code = escape_at(in, j);
      if (code >= 0xD800 && code <= 0xDBFF) {
        const long low = escape_at(in, j + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          out.append(in.substr(j, 12));
          j += 12;
          continue;
        }
      }
      if (code >= 0xD800 && code <= 0xDFFF) {
        if (!halves) what += (what.empty() ? "" : " and ") + std::string(in.substr(j, 6)) + ", half of a character";
        halves = true;
        out.append("\\ufffd");
        j += 6;
        continue;
      }
      out.append(in.substr(j, std::min<std::size_t>(2, in.size() - j)));
      j += 2;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(c);
      ++j;
      continue;
    }
    // A run of bytes that starts a character and breaks off is one U+FFFD.
    const Utf8Unit u = utf8_unit(in, j);
    const std::size_t n = u.length;
    if (u.whole) {
      out.append(in.substr(j, n));
    } else {
      if (!bytes) what += (what.empty() ? "" : " and ") + std::string("bytes that are no UTF-8");
      bytes = true;
      out.append("\xEF\xBF\xBD");
    }
    j += n;
  }
  if (j < in.size()) out.push_back('"');
  return std::min(j, in.size() - 1);
}

Scanned scan(std::string_view in, int limit) {
  Scanned s;
  s.text.reserve(in.size());
  int depth = 0;
  std::size_t nulls = 0, strings = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char ch = in[i];
    if (ch == '"') {
      std::string what;
      i = copy_string(in, i, s.text, what);
      if (!what.empty()) s.mended.push_back({strings, std::move(what)});
      ++strings;
      continue;
    }
    if (ch == '{' || ch == '[') {
      if (++depth > limit) {
        s.too_deep = true;
        return s;
      }
    } else if (ch == '}' || ch == ']') {
      --depth;
    } else if (ch == 'n' && in.substr(i, 4) == "null") {
      ++nulls;
      s.text.append("null");
      i += 3;
      continue;
    } else if (ch == '-' || digit(ch)) {
      std::size_t j = i;
      while (j < in.size() && number_char(in[j])) ++j;
      const std::string_view token = in.substr(i, j - i);
      if (json_number(token) && overflows(token)) {
        s.overflow_nulls.push_back(nulls++);
        s.overflow_tokens.push_back(shown_text(token));
        s.text.append("null");
      } else {
        s.text.append(token);
      }
      i = j - 1;
      continue;
    }
    s.text.push_back(ch);
  }
  return s;
}

// Builds the record from the parser's events. A value that cannot be kept
// costs only itself: a number too large to read and a key written twice in
// one object (the value written first stands) are left out, each noted with
// its path, as are the strings the scan mended.
class Builder {
 public:
  using string_t = json::string_t;
  Builder(const Scanned& s, ParsedSave& p) : s_(s), p_(p) {}

  bool null() {
    const bool overflow = next_overflow_ < s_.overflow_nulls.size() && s_.overflow_nulls[next_overflow_] == nulls_++;
    if (!overflow) return put(nullptr);
    const std::string& token = s_.overflow_tokens[next_overflow_++];
    if (skip_ == 0 && !take_skip()) {
      p_.dropped.push_back({"numbers too large to read", path() + " is " + token + ", a number too large to read; the default stands"});
      drop();
    }
    return true;
  }
  bool boolean(bool v) { return put(v); }
  bool number_integer(json::number_integer_t v) { return put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return put(v); }
  bool number_float(json::number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) {
    const std::string what = mended();
    if (skip_ == 0 && !open_.empty() && !open_.back().skip_next && !what.empty())
      p_.dropped.push_back({"strings read with U+FFFD", path() + " held " + what + ", read as U+FFFD"});
    return put(std::move(v));
  }
  bool binary(json::binary_t&) { return true; }  // not in JSON text

  bool key(string_t& k) {
    const std::string what = mended();
    if (skip_ > 0) return true;
    Open& o = open_.back();
    o.key = k;
    if (!what.empty()) p_.dropped.push_back({"keys read with U+FFFD", "the key " + path() + " held " + what + ", read as U+FFFD"});
    if (o.at->contains(k) || o.gone.count(k)) {
      p_.dropped.push_back({"keys written twice", path() + " is written twice; the value written first stands"});
      o.skip_next = true;
    }
    return true;
  }
  bool start_object(std::size_t) { return open(json::object(), false); }
  bool start_array(std::size_t) { return open(json::array(), true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    error = e.what();
    return false;
  }

  std::string error;

 private:
  struct Open {
    json* at;
    bool list;
    std::size_t index = 0;     // a list's place in the text, left-out items counted
    std::string key;           // an object's key being read
    bool skip_next = false;    // that key was written before: its value is left out
    std::set<std::string> gone;  // keys whose values were left out
  };
  const Scanned& s_;
  ParsedSave& p_;
  std::vector<Open> open_;
  int skip_ = 0;  // depth inside a value being left out
  std::size_t nulls_ = 0, next_overflow_ = 0, strings_ = 0, next_mended_ = 0;

  std::string mended() {
    const std::size_t at = strings_++;
    if (next_mended_ < s_.mended.size() && s_.mended[next_mended_].string == at) return s_.mended[next_mended_++].what;
    return {};
  }

  std::string path() const {
    std::string p;
    for (const Open& f : open_) {
      if (f.list) {
        p += '[' + std::to_string(f.index) + ']';
      } else {
        if (!p.empty()) p += '.';
        p += save_schema::shown_key(f.key);
      }
    }
    return p;
  }

  // True (and the mark cleared) when the value now read is one to leave out.
  bool take_skip() {
    if (open_.empty() || !open_.back().skip_next) return false;
    open_.back().skip_next = false;
    return true;
  }

  // The value now read ends its place in the enclosing list or object.
  void done() {
    if (open_.empty()) return;
    if (open_.back().list) ++open_.back().index;
  }
  void drop() {
    if (!open_.empty() && !open_.back().list) open_.back().gone.insert(open_.back().key);
    done();
  }

  json* place(json v) {
    if (open_.empty()) {
      p_.record = std::move(v);
      return &p_.record;
    }
    Open& o = open_.back();
    if (o.list) {
      o.at->push_back(std::move(v));
      return &o.at->back();
    }
    return &((*o.at)[o.key] = std::move(v));
  }

  bool put(json v) {
    if (skip_ > 0) return true;
    if (take_skip()) {
      done();
      return true;
    }
    place(std::move(v));
    done();
    return true;
  }

  bool open(json v, bool list) {
    if (skip_ > 0 || take_skip()) {
      ++skip_;
      return true;
    }
    json* at = place(std::move(v));
    open_.push_back(Open{at, list, 0, {}, false, {}});
    return true;
  }

  bool close() {
    if (skip_ > 0) {
      if (--skip_ == 0) done();
      return true;
    }
    open_.pop_back();
    done();
    return true;
  }
};

}  // namespace

ParsedSave parse_save_text(std::string_view text) {
  ParsedSave p;
  const Scanned s = scan(text, save_schema::kMaxDepth);
  if (s.too_deep) {
    p.why = "nests deeper than " + std::to_string(save_schema::kMaxDepth) + " levels";
    return p;
  }
  Builder b(s, p);
  bool parsed = false;
  try {
    parsed = json::sax_parse(s.text, &b);
  } catch (const json::exception& e) {
    b.error = e.what();
  }
  if (!parsed) {
    p.dropped.clear();
    p.why = "is not valid JSON (" + shown_parse_message(b.error) + ")";
    return p;
  }
  if (!p.record.is_object()) {
    p.dropped.clear();
    p.why = "does not hold a save record";
    return p;
  }
  p.ok = true;
  return p;
}

}  // namespace wb
