// libFuzzer target for the layout reader: any bytes must give either a file
// or one error message, never a crash, a hang or a leak. Built by
// scripts/fuzz-layout with clang (-fsanitize=fuzzer,address,undefined).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout/layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = wb::layout::read_layout_text(text, "levels/fuzz.json");
  // Exactly one of the two outcomes, and errors always name the file.
  if (static_cast<bool>(r) == !r.error.empty()) __builtin_trap();
  if (!r && r.error.rfind("levels/fuzz.json: ", 0) != 0) __builtin_trap();
  return 0;
}
