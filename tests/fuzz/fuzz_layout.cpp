// libFuzzer target for the layout reader: any bytes must give either a file
// or one error message, never a crash, a hang or a leak. Built by
// scripts/fuzz-layout with clang (-fsanitize=fuzzer,address,undefined).
//
// A layout it reads must keep the bounds of what one layout holds, and the
// same layout with one layer's objects stacked over themselves past those
// bounds must be refused for them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "layout/layout_file.h"

namespace {

void check_bounds(const wb::layout::LayoutFile& f) {
  int objects = 0, shapes = 0, dynamic = 0;
  for (const auto& l : f.layers)
    for (const auto& o : l.objects) {
      ++objects;
      if (!o.physics.isEnabled) continue;
      shapes += static_cast<int>(o.physics.shapes.size());
      dynamic += o.physics.bodyType == "dynamic";
    }
  if (objects > wb::layout::kMaxObjects || shapes > wb::layout::kMaxBodyShapes ||
      dynamic > wb::layout::kMaxDynamicBodies)
    __builtin_trap();
}

// The objects of the first layer that has any, stacked past the bounds.
// The count alone is refused before an object is read, so cheap stand-ins
// (zeros) make that list; the shapes take real copies of a body-carrying
// object, so only one valid input in 32 pays for them.
void check_stacked_refused(std::string_view text) {
  auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("layers")) return;
  for (auto& layer : doc["layers"]) {
    auto& objs = layer["objects"];
    if (objs.empty()) continue;
    const auto originals = objs;
    while (objs.size() <= static_cast<std::size_t>(wb::layout::kMaxObjects)) objs.push_back(0);
    auto r = wb::layout::read_layout_text(doc.dump(), "levels/fuzz.json");
    if (r || r.error.find(" more than " + std::to_string(wb::layout::kMaxObjects) + " objects") == std::string::npos)
      __builtin_trap();
    if (std::hash<std::string_view>{}(text) % 32 != 0) return;
    for (const auto& o : originals) {
      const auto& p = o["physics"];
      if (!p["isEnabled"].get<bool>() || p["shapes"].empty()) continue;
      objs = originals;
      for (int n = 0; n <= wb::layout::kMaxBodyShapes; n += static_cast<int>(p["shapes"].size())) objs.push_back(o);
      r = wb::layout::read_layout_text(doc.dump(), "levels/fuzz.json");
      if (r || r.error.find(" more than ") == std::string::npos) __builtin_trap();
      return;
    }
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = wb::layout::read_layout_text(text, "levels/fuzz.json");
  // Exactly one of the two outcomes, and errors always name the file.
  if (static_cast<bool>(r) == !r.error.empty()) __builtin_trap();
  if (!r && r.error.rfind("levels/fuzz.json: ", 0) != 0) __builtin_trap();
  if (r) {
    check_bounds(*r.file);
    check_stacked_refused(text);
  }
  return 0;
}
