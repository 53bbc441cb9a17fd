// Turning a save file's text into a record. The text is scanned before it is
// parsed, so a hostile file cannot exhaust the stack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace wb {

struct ParsedSave {
  bool ok = false;
  nlohmann::json record;     // an object when ok
  std::string why;           // why the text is no record at all
};

// The record in `text`: a JSON object nested no deeper than the schema's
// kMaxDepth.
ParsedSave parse_save_text(std::string_view text);

// True when the JSON text nests objects and arrays no deeper than `limit`;
// a quick scan that needs no parse.
bool nesting_within(std::string_view text, int limit);

}  // namespace wb
