// Files written for the player (screenshots, the contact sheet) go whole to a
// regular file or a new name, or not at all: a FIFO never blocks the writer,
// a link is never followed, a full disk leaves the old file or nothing.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "drawn_pixels.h"
#include "engine/png_file.h"
#include "engine/whole_file.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// What is beside the target once a write is over: no scratch file stays.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using WholeFile = DrawnFramesTest;

TEST_F(WholeFile, WritesRegularFilesAndNewNamesAndRefusesEverythingElse) {
  const fs::path file = dir_ / "old.png", link = dir_ / "link.png", dangling = dir_ / "dangling.png",
                 fifo = dir_ / "fifo.png", folder = dir_ / "folder";
  put(file, "old bytes");
  ::chmod(file.c_str(), 0640);
  fs::create_symlink(file, link);
  fs::create_symlink(dir_ / "nowhere.png", dangling);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(folder);
  struct Case {
    std::string path;
    std::string refusal;  // part of why; "" = written
  };
  const Case cases[] = {
      // The FIFO first: opening it for writing would block here for ever.
      {fifo.string(), "is a FIFO, not a regular file"},
      {link.string(), "is a symbolic link, not a regular file"},
      {dangling.string(), "is a symbolic link, not a regular file"},
      {folder.string(), "is a folder, not a regular file"},
      {folder.string() + "/", "names a folder"},
      {"/dev/full", "is a character device, not a regular file"},
      {"/dev/null", "is a character device, not a regular file"},
      {(dir_ / "no such folder" / "x.png").string(), "cannot create a file in"},
      {"", "no file name"},
      {(dir_ / "new.png").string(), ""},
      {file.string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    const bool ok = write_whole_file(c.path, "new bytes", why);
    EXPECT_EQ(ok, c.refusal.empty()) << why;
    EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    EXPECT_EQ(unwritable_target(c.path).empty(), c.refusal.empty() || c.refusal.find("create") != std::string::npos);
  }
  EXPECT_EQ(read_all(dir_ / "new.png"), "new bytes");
  EXPECT_EQ(read_all(file), "new bytes");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640)) << "a replaced file keeps its mode";
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.png")) << "a dangling link was followed";
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(names_in(dir_),
            (std::vector<std::string>{"dangling.png", "fifo.png", "folder", "link.png", "new.png", "old.png"}));
}

// A disk that fills up part way: the size limit of the process stands in for
// it (the write fails with EFBIG instead of ENOSPC, by the same path).
void with_file_size_limit(rlim_t bytes, const std::function<void()>& fn) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = bytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  fn();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
}

TEST_F(WholeFile, AFullDiskLeavesTheOldFileOrNothing) {
  const fs::path kept = dir_ / "kept.png", fresh = dir_ / "fresh.png";
  put(kept, "the picture before");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  // Noise, so the PNG cannot shrink below the limit.
  auto* px = static_cast<Uint32*>(s->pixels);
  Uint32 x = 12345;
  for (int i = 0; i < s->w * s->h; ++i) px[i] = (x = x * 1664525u + 1013904223u);
  std::string why_plain, why_png, why_fresh;
  with_file_size_limit(4096, [&] {
    EXPECT_FALSE(write_whole_file(kept.string(), std::string(10000, 'x'), why_plain));
    EXPECT_FALSE(write_png(s, kept.string(), why_png));
    EXPECT_FALSE(write_png(s, fresh.string(), why_fresh));
  });
  EXPECT_NE(why_plain.find("too large"), std::string::npos) << why_plain;
  EXPECT_NE(why_png.find("too large"), std::string::npos) << why_png;
  EXPECT_EQ(read_all(kept), "the picture before");
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"kept.png"});
  // With room, the same picture is written and reads back.
  std::string why;
  EXPECT_TRUE(write_png(s, fresh.string(), why)) << why;
  EXPECT_GT(fs::file_size(fresh), 4096u);
  SDL_FreeSurface(s);
}

// The runner's own targets: a shot or the contact sheet that may not be
// written ends the run with exit 1 and a message, at once and without
// touching what is there.
TEST_F(WholeFile, TheRunnerRefusesTargetsThatAreNotPlainFiles) {
  const fs::path fifo = dir_ / "fifo.png", victim = dir_ / "victim.txt", link = dir_ / "link.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  put(victim, "precious");
  fs::create_symlink(victim, link);
  const std::string data = std::string(" --data '") + WB_SOURCE_DIR + "'";
  struct Case {
    std::string args;
    std::string says;  // on stderr
  };
  const Case cases[] = {
      {" --layout 'Level Template' --frames 6 --shot 5:'" + fifo.string() + "'", "is a FIFO, not a regular file"},
      {" --layout 'Level Template' --frames 6 --shot 5:'" + link.string() + "'", "is a symbolic link"},
      {" --scene 'Cutscene 1' --frames 6 --shot 5:'" + fifo.string() + "'", "is a FIFO"},
      {" --contact-sheet /dev/full", "cannot write /dev/full: is a character device, not a regular file"},
      {" --contact-sheet '" + fifo.string() + "'", "is a FIFO, not a regular file"},
      {" --contact-sheet '" + link.string() + "'", "is a symbolic link, not a regular file"},
      {" --contact-sheet '" + dir_.string() + "'", "is a folder, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // timeout: a FIFO opened for writing would hang the run, not fail it.
    const std::string cmd = "timeout 60 " WB_PLAY_BIN + data + c.args + " 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) err += buf;
    const int st = pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), 1) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_EQ(read_all(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"fifo.png", "link.png", "victim.txt"}));
}

}  // namespace
}  // namespace wb
