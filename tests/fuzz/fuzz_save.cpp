// libFuzzer target for the save and everything that reads it: whatever bytes
// lie in savedata.json, loading must neither crash, hang nor leak and must
// leave a record the schema finds nothing to drop in; every reader of the
// record (the menus' level, world and hero rules, the daily gift, the free
// coins, the end of a level, the ads' counter, options, achievements and
// scenes) must then read and write it without a fault, and what they write
// must still be a record the schema takes whole, which saves and loads back
// unchanged. The same readers also run over the bytes parsed as they are,
// past the schema, as a record put together by hand. Built by
// scripts/fuzz-save with clang (-fsanitize=fuzzer,address,undefined).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "flow/save.h"
#include "services/level_catalogue.h"
#include "services/save_schema.h"
#include "tests/fuzz/save_readers.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The save folder of this process, removed when it ends.
const fs::path& folder() {
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("wb_fuzz_save_" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static const Folder dir;
  return dir.path;
}

const wb::LevelCatalogue& catalogue() {
  static const wb::LevelCatalogue cat = [] {
    std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/catalogue.jsonl");
    std::stringstream ss;
    ss << in.rdbuf();
    auto c = wb::LevelCatalogue::parse(ss.str(), "levels/catalogue.jsonl");
    if (!c) __builtin_trap();
    return *c;
  }();
  return cat;
}

void trap_unless(bool ok) {
  if (!ok) __builtin_trap();
}

volatile double sink;  // so that nothing read is left out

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
  trap_unless(how == "loaded" || how == "loaded (damaged fields reset)" || how == "fresh (corrupt file kept aside)");
  // Every field of the default record is there with a type the schema accepts.
  json copy = s.savedata;
  trap_unless(wb::save_schema::check(copy).empty());
  const json defaults = wb::Save::default_record();
  for (const auto& [key, value] : defaults.items()) {
    auto it = s.savedata.find(key);
    trap_unless(it != s.savedata.end());
    trap_unless(value.is_null() || it->type() == value.type() || (it->is_number() && value.is_number()));
  }
  // The readers, then the writers: what they write stays inside the rules.
  namespace sr = wb::save_readers;
  sink = sr::read_all(catalogue(), s.record());
  sr::write_all(catalogue(), s.record());
  copy = s.savedata;
  trap_unless(wb::save_schema::check(copy).empty());
  // What was loaded and written is saved and read back as it was.
  trap_unless(s.save());
  wb::Save again(dir.string(), [](const std::string&) {});
  trap_unless(again.load() == "loaded" && again.savedata == s.savedata);

  // The same readers and writers over the bytes as they parse, past the schema.
  json raw = json::parse(data, data + size, nullptr, false);
  if (!raw.is_discarded()) {
    sink = sr::read_all(catalogue(), raw);
    if (raw.is_object()) sr::write_all(catalogue(), raw);
  }
  return 0;
}
