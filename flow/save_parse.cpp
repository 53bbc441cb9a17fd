#include "flow/save_parse.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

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
// written as null, and which nulls (by their order in the text) stand for one.
struct Scanned {
  bool too_deep = false;
  std::string text;
  std::vector<std::size_t> overflow_nulls;
  std::vector<std::string> overflow_tokens;
};

Scanned scan(std::string_view in, int limit) {
  Scanned s;
  s.text.reserve(in.size());
  int depth = 0;
  std::size_t nulls = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char ch = in[i];
    if (ch == '"') {
      // A string, copied whole.
      std::size_t j = i + 1;
      while (j < in.size() && in[j] != '"') j += in[j] == '\\' ? 2 : 1;
      j = std::min(j, in.size() - 1);
      s.text.append(in.substr(i, j - i + 1));
      i = j;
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
        s.overflow_tokens.emplace_back(token.size() > 40 ? std::string(token.substr(0, 37)) + "..." : token);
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

// Where the parse stands: one entry per open object or list.
struct Frame {
  bool list = false;
  std::size_t index = 0;
  std::string key;
};

std::string path_of(const std::vector<Frame>& frames) {
  std::string p;
  for (const Frame& f : frames) {
    if (f.list) {
      p += '[';
      p += std::to_string(f.index);
      p += ']';
    } else {
      if (!p.empty()) p += '.';
      p += f.key;
    }
  }
  return p;
}

}  // namespace

ParsedSave parse_save_text(std::string_view text) {
  ParsedSave p;
  const Scanned s = scan(text, save_schema::kMaxDepth);
  if (s.too_deep) {
    p.why = "nests deeper than " + std::to_string(save_schema::kMaxDepth) + " levels";
    return p;
  }
  // Each overflowing number is dropped where it stood, so it costs only its
  // own field (or list entry), like any other value that does not fit. The
  // parser's own discarding leaves marks in nested objects, so the places are
  // noted and the values erased after the parse.
  std::vector<Frame> frames;
  std::vector<std::vector<Frame>> places;
  std::size_t nulls = 0, next = 0;
  const auto done_one = [&frames] {
    if (!frames.empty() && frames.back().list) ++frames.back().index;
  };
  const json::parser_callback_t cb = [&](int, json::parse_event_t ev, json& parsed) {
    switch (ev) {
      case json::parse_event_t::object_start: frames.push_back({false, 0, ""}); return true;
      case json::parse_event_t::array_start: frames.push_back({true, 0, ""}); return true;
      case json::parse_event_t::key: frames.back().key = parsed.get<std::string>(); return true;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames.pop_back();
        done_one();
        return true;
      case json::parse_event_t::value: break;
    }
    if (parsed.is_null()) {
      if (next < s.overflow_nulls.size() && s.overflow_nulls[next] == nulls) {
        p.dropped.push_back(path_of(frames) + " is " + s.overflow_tokens[next] +
                            ", a number too large to read; the default stands");
        places.push_back(frames);
        ++next;
      }
      ++nulls;
    }
    done_one();
    return true;
  };
  try {
    p.record = json::parse(s.text, cb);
  } catch (const json::exception& e) {
    p.dropped.clear();
    p.why = std::string("is not valid JSON (") + e.what() + ")";
    return p;
  }
  // Last first, so a list's earlier places still hold. A number standing
  // alone is no record anyway.
  for (auto it = places.rbegin(); it != places.rend(); ++it) {
    if (it->empty()) continue;
    json* at = &p.record;
    for (std::size_t i = 0; at && i + 1 < it->size(); ++i) {
      const Frame& f = (*it)[i];
      at = f.list ? (at->is_array() && f.index < at->size() ? &(*at)[f.index] : nullptr)
                  : (at->is_object() && at->contains(f.key) ? &(*at)[f.key] : nullptr);
    }
    const Frame& last = it->back();
    if (!at) continue;
    if (last.list && at->is_array() && last.index < at->size()) at->erase(last.index);
    else if (!last.list && at->is_object()) at->erase(last.key);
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
