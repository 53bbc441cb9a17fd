// libFuzzer target for the save reader: whatever bytes lie in savedata.json,
// loading must neither crash, hang nor leak, and must leave a record every
// reader can trust (the schema finds nothing to drop in it) that saves and
// loads back unchanged. Built by scripts/fuzz-save with clang
// (-fsanitize=fuzzer,address,undefined).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "flow/save.h"
#include "services/save_schema.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("wb_fuzz_save_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = folder();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  if (FILE* f = std::fopen((dir / "savedata.json").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  wb::Save s(dir.string(), [](const std::string&) {});
  const std::string how = s.load();
  if (how != "loaded" && how != "loaded (damaged fields reset)" && how != "fresh (corrupt file kept aside)")
    __builtin_trap();
  // Every field of the default record is there with a type the schema accepts.
  nlohmann::json copy = s.savedata;
  if (!wb::save_schema::check(copy).empty()) __builtin_trap();
  const nlohmann::json defaults = wb::Save::default_record();
  for (const auto& [key, value] : defaults.items()) {
    auto it = s.savedata.find(key);
    if (it == s.savedata.end()) __builtin_trap();
    if (!value.is_null() && it->type() != value.type() && !(it->is_number() && value.is_number())) __builtin_trap();
  }
  // What was loaded is written and read back as it was.
  if (!s.save()) __builtin_trap();
  wb::Save again(dir.string(), [](const std::string&) {});
  if (again.load() != "loaded" || again.savedata != s.savedata) __builtin_trap();
  return 0;
}
