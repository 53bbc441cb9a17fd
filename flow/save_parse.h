// Turning a save file's text into a record. The text is scanned before it is
// parsed, so a hostile file cannot exhaust the stack, and one odd value (a
// number too large to read, a key written twice, half of a character or
// bytes that are no UTF-8 in a string) costs only itself, not the whole file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/save_schema.h"

namespace wb {

struct ParsedSave {
  bool ok = false;
  nlohmann::json record;     // an object when ok
  std::string why;           // why the text is no record at all
  // One problem for each value left out (a number too large to read, the
  // value of a key written again in the same object: it costs only its own
  // field, or its entry of a list) and each string read with U+FFFD in places.
  std::vector<save_schema::Problem> dropped;
};

// The record in `text`: a JSON object nested no deeper than the schema's
// kMaxDepth.
ParsedSave parse_save_text(std::string_view text);

}  // namespace wb
