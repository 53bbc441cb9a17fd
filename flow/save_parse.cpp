#include "flow/save_parse.h"

#include "services/save_schema.h"

namespace wb {

using nlohmann::json;

bool nesting_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (in_string) {
      if (ch == '\\') ++i;
      else if (ch == '"') in_string = false;
    } else if (ch == '"') {
      in_string = true;
    } else if (ch == '{' || ch == '[') {
      if (++depth > limit) return false;
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  return true;
}

ParsedSave parse_save_text(std::string_view text) {
  ParsedSave p;
  if (!nesting_within(text, save_schema::kMaxDepth)) {
    p.why = "nests deeper than " + std::to_string(save_schema::kMaxDepth) + " levels";
    return p;
  }
  try {
    p.record = json::parse(text);
  } catch (const json::exception& e) {
    p.why = std::string("is not valid JSON (") + e.what() + ")";
    return p;
  }
  if (!p.record.is_object()) {
    p.why = "does not hold a save record";
    return p;
  }
  p.ok = true;
  return p;
}

}  // namespace wb
