// What a text may cost: a layout's text at the reader's bound, drawn by the
// runner, and the achievements view in a dialog box as wide as a picture may
// be, each peak at about what the shipped layout takes; a text past the
// bound is refused by the checker and the runner with the same message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/achievements.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using J = nlohmann::ordered_json;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kQuarantine = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kQuarantine = true;
#else
constexpr bool kQuarantine = false;
#endif
#else
constexpr bool kQuarantine = false;
#endif

struct Ran {
  int status = -1;
  std::string out;  // stdout and stderr together
};

Ran run(const std::string& cmd) {
  Ran r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The shipped data with `layout` rewritten by `change`, in `dir`.
fs::path changed_copy(const fs::path& dir, const std::string& layout, const std::function<void(J&)>& change) {
  const fs::path src(WB_SOURCE_DIR);
  for (const char* sub : {"images", "sprites", "sounds", "fonts", "vfx", "root"})
    if (fs::exists(src / sub)) fs::create_directory_symlink(src / sub, dir / sub);
  fs::create_directories(dir / "levels");
  for (const auto& e : fs::directory_iterator(src / "levels"))
    if (e.path().filename() != layout + ".json") fs::create_symlink(e.path(), dir / "levels" / e.path().filename());
  std::ifstream in(src / "levels" / (layout + ".json"));
  J doc = J::parse(in);
  change(doc);
  std::ofstream(dir / "levels" / (layout + ".json")) << doc.dump();
  return dir;
}

J* object_named(J& doc, const std::string& name) {
  for (auto& layer : doc["layers"])
    for (auto& o : layer["objects"])
      if (o["name"] == name) return &o;
  return nullptr;
}

// The runner's peak resident memory, from its final line; 0 when it failed.
long peak_kb(const std::string& args) {
  const Ran r = run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 '" + std::string(WB_PLAY_BIN) + "' " +
                    args + " --draw --memory");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::size_t at = r.out.rfind("\"peak_rss_kb\":");
  if (r.status != 0 || at == std::string::npos) return 0;
  return std::stol(r.out.substr(at + 14));
}

// "Level Template"'s score caption as one line of `n` of the widest glyph
// the system font has (the per ten thousand sign, 1.74 sizes wide), embossed,
// so it is composed in layers too.
void widest_caption(J& doc, int n) {
  J* t = object_named(doc, "text_3");
  ASSERT_NE(t, nullptr);
  std::string s;
  for (int i = 0; i < n; ++i) s += "\xE2\x80\xB1";
  (*t)["textProps"]["text"] = s;
  (*t)["textProps"]["embossed"] = true;
}

TEST(TextMemory, ALayoutsTextAtItsBoundCostsAboutTheShippedLevelAndOnePastItIsRefusedByBothTools) {
  const test::ScratchDir at_bound("wb_text_bound"), past("wb_text_past");
  changed_copy(at_bound.path(), "Level Template", [](J& doc) { widest_caption(doc, 333); });
  changed_copy(past.path(), "Level Template", [](J& doc) { widest_caption(doc, 334); });

  // One message, the same from the checker a level author runs and the runner.
  const std::string says =
      "layers[5].objects[1] (\"text_3\").textProps: too big to draw: 1 line of up to 334 characters at size 30 "
      "come to 300600, more than 300000";
  const Ran checked = run("'" + std::string(WB_LAYOUT_CHECK_BIN) + "' " +
                          quoted(past.path() / "levels" / "Level Template.json"));
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.out.find(says), std::string::npos) << checked.out;
  const Ran played = run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(WB_PLAY_BIN) + "' --data " +
                         quoted(past.path()) + " --layout 'Level Template' --frames 5 --draw");
  EXPECT_NE(played.status, 0);
  EXPECT_NE(played.out.find(says), std::string::npos) << played.out;
  const Ran fits = run("'" + std::string(WB_LAYOUT_CHECK_BIN) + "' " +
                       quoted(at_bound.path() / "levels" / "Level Template.json"));
  EXPECT_EQ(fits.status, 0) << fits.out;

  if (kQuarantine) GTEST_SKIP() << "AddressSanitizer keeps what is freed: its peaks are not the game's";
  const long shipped = peak_kb("--data '" WB_SOURCE_DIR "' --layout 'Level Template' --frames 60");
  const long bound = peak_kb("--data " + quoted(at_bound.path()) + " --layout 'Level Template' --frames 60");
  ASSERT_GT(shipped, 0);
  ASSERT_GT(bound, 0);
  EXPECT_LE(bound, 2 * shipped) << "shipped " << shipped << " kB, at the bound " << bound << " kB";
}

// Every key unlocked, so the view measures a page key by key, in a content
// box 16,384 wide: each wrapped picture is as wide as its lines, not the box.
TEST(TextMemory, TheAchievementsViewInABoxAsWideAsAPictureMayBeCostsAboutTheShippedOne) {
  if (kQuarantine) GTEST_SKIP() << "AddressSanitizer keeps what is freed: its peaks are not the game's";
  const test::ScratchDir wide("wb_text_wide_box"), saves("wb_text_saves");
  changed_copy(wide.path(), "DialogScreen", [](J& doc) {
    J* box = object_named(doc, "rect_content");
    ASSERT_NE(box, nullptr);
    (*box)["width"] = 16384;
  });
  J completed = J::object();
  for (const auto& key : achievement_keys()) completed[key] = true;
  auto peak = [&](const fs::path& data, const char* tag) {
    // The runner only reads a save beside a screen; each run gets its own copy.
    const fs::path dir = saves.path() / tag;
    fs::create_directories(dir);
    std::ofstream(dir / "savedata.json") << J{{"achievements", {{"completed", completed}}}}.dump();
    return peak_kb("--data " + quoted(data) + " --screen Achievements --frames 30 --save-dir " + quoted(dir));
  };
  const long shipped = peak(WB_SOURCE_DIR, "shipped"), boxed = peak(wide.path(), "wide");
  ASSERT_GT(shipped, 0);
  ASSERT_GT(boxed, 0);
  EXPECT_LE(boxed, 2 * shipped) << "shipped " << shipped << " kB, in the wide box " << boxed << " kB";
}

}  // namespace
}  // namespace wb
