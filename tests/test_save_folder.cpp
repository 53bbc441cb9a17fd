// Games sharing one save folder: only the game that holds the folder writes
// it, so neither loses what the other saved, and the one that may not save
// says so once. Temp files of saves cut short are cleared by the holder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>

#include "flow/level_record.h"
#include "tests/save_folder_fixture.h"
#include "tests/unprivileged.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two games, A and B, on one folder, step by step: "A:load", "B:win3" (B
// wins Level3 and takes 30 coins), "A:save" (the save must succeed),
// "B:refused" (it must not), "A:end" (A's game closes), "-:renew" (the
// folder is removed and made anew under the games).
struct Sharing {
  const char* name;
  bool folder_at_start;
  const char* steps;
  std::set<std::string> levels;  // the levels the folder holds at the end
  double coins;                  // and the coins earned
  const char* b_says;            // a line B's log must hold ("" for none)
  friend void PrintTo(const Sharing& c, std::ostream* os) { *os << c.name; }
};

class SaveFolder : public test::SaveFolderTest {
 protected:
  // What the games of some steps did: each one's log, the level it won last,
  // whether its last save went through and the step of its first that did
  // (0: none).
  struct Run {
    std::vector<std::string> log;
    std::string won;
    bool saved = false;
    int first_saved = 0;
  };
  // Plays `steps` (see Sharing; "A:save" and "A:refused" check what the save
  // answers, "A:try" only keeps it) and closes every game at the end.
  std::map<char, Run> play(const std::string& steps) {
    std::map<char, std::unique_ptr<Save>> saves;
    std::map<char, Run> games;
    std::istringstream in(steps);
    int n = 0;
    for (std::string step; in >> step;) {
      ++n;
      SCOPED_TRACE(step);
      const char who = step[0];
      const std::string what = step.substr(2);
      if (what == "renew") {
        fs::remove_all(dir);
        fs::create_directories(dir);
        continue;
      }
      auto& save = saves[who];
      Run& game = games[who];
      if (what == "load") {
        save = make(game.log);
        save->load();
      } else if (what.rfind("win", 0) == 0) {
        const int n = std::stoi(what.substr(3));
        game.won = "Level" + std::to_string(n);
        record_level_end(save->record(), {game.won, true, 1000.0 * n, 10.0 * n, 1});
      } else if (what == "save" || what == "refused" || what == "try") {
        game.saved = save->save();
        if (game.saved && game.first_saved == 0) game.first_saved = n;
        if (what == "save") {
          EXPECT_TRUE(game.saved) << save->last_error();
        } else if (what == "refused") {
          EXPECT_FALSE(game.saved);
        }
        if (!game.saved) {
          EXPECT_FALSE(save->last_error().empty());
        }
      } else if (what == "end") {
        save.reset();
      } else {
        ADD_FAILURE() << "no such step";
      }
    }
    return games;
  }
  std::set<std::string> levels_stored() const {
    const json got = stored();
    std::set<std::string> levels;
    for (const auto& [name, level] : got["levels"].items()) levels.insert(name);
    return levels;
  }
};
class SaveSharing : public SaveFolder, public ::testing::WithParamInterface<Sharing> {};

TEST_P(SaveSharing, NeitherGameLosesWhatTheOtherSaved) {
  const Sharing& c = GetParam();
  if (!c.folder_at_start) fs::remove_all(dir);
  const auto games = play(c.steps);
  EXPECT_EQ(levels_stored(), c.levels);
  EXPECT_EQ(stored()["coins"]["earned"], c.coins);
  if (*c.b_says) {
    EXPECT_TRUE(said(games.at('B').log, c.b_says)) << c.b_says;
  }
  // Each game says a thing once, however often it tries to save.
  for (auto& [who, game] : games) {
    std::vector<std::string> sorted = game.log;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << who << " said a line twice";
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveSharing,
    ::testing::Values(
        Sharing{"BothPlayingAtOnce", true, "A:load B:load A:win1 B:win3 A:save B:refused B:refused A:win2 A:save",
                {"Level1", "Level2"}, 30, "is in use by another game; this run saves nothing there"},
        Sharing{"OneAfterTheOther", true, "A:load A:win1 A:save A:end B:load B:win3 B:save", {"Level1", "Level3"}, 40,
                ""},
        // The first game's save came after the second read the file: the
        // second, free to take the folder, still must not write over it.
        Sharing{"FirstSavesThenCloses", true, "A:load B:load A:win1 A:save A:end B:win3 B:refused B:refused",
                {"Level1"}, 10, "holds what another game saved since this run read it"},
        Sharing{"FirstClosesWithoutSaving", true, "A:load B:load A:end B:win3 B:save", {"Level3"}, 30,
                "is free again: this run saves there from now on"},
        // No folder yet, as on a first start: the first save takes it.
        Sharing{"NoFolderYet", false, "A:load B:load A:win1 B:win3 A:save B:refused", {"Level1"}, 10,
                "is in use by another game"},
        Sharing{"NoFolderYetTheSecondSavesFirst", false, "A:load B:load B:win3 B:save A:win1 A:refused", {"Level3"},
                30, ""},
        // A folder made anew under a game is not the one it holds.
        Sharing{"FolderMadeAnew", true, "A:load A:win1 A:save -:renew B:load A:win2 A:refused B:win3 B:save",
                {"Level3"}, 30, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever lies at the lock file's name, two games on the folder never both
// write it: the game that saves second, in either order, writes nothing over
// the first one's win and says so; no win is lost without a line that says
// it. What lies there stays as it was: nothing is written through a link,
// and a FIFO is never opened. Where no lock can be had at all (a folder
// this user may not read, which cannot be locked, and a folder at the lock
// file's name), the second game still finds that the first saved since it
// read the file. Root opens any file: as root the body runs as "nobody",
// the file of another user left root's.
struct OddLock {
  const char* name;
  char kind;    // 'f' an empty file, 'd' a folder, 'l' a link to a file, 'n' a link to nothing,
                // 'p' a FIFO, 'u' a file of another user that may not be opened
  bool locks;   // false: no lock at all (the folder, too, refused)
};

class SaveLockTable : public SaveFolder {};

TEST_F(SaveLockTable, WhateverLiesAtTheLockFilesNameTheSecondGameWritesNothingOverTheFirstsWin) {
  const OddLock odd[] = {{"a plain file", 'f', true},
                         {"a folder", 'd', true},
                         {"a link to a file", 'l', true},
                         {"a link that leads nowhere", 'n', true},
                         {"a FIFO", 'p', true},
                         {"a file of another user that may not be opened", 'u', true},
                         {"a folder, in a folder that may not be read", 'd', false}};
  // The game that saves first, A or B; the last, the first closing before
  // the second saves, so the second takes the folder late.
  const char* const orders[] = {"A:load B:load A:win1 A:try B:win3 B:try B:try",
                                "A:load B:load B:win3 B:try A:win1 A:try A:try",
                                "A:load B:load A:win1 A:try A:end B:win3 B:try B:try"};
  const fs::path lock = dir / "savedata.json.lock", target = dir / "victim.txt";
  for (const OddLock& c : odd) {
    for (const char* steps : orders) {
      SCOPED_TRACE(std::string(c.name) + ": " + steps);
      fs::remove_all(dir);
      fs::create_directories(dir);
      write("victim.txt", "not a save");
      switch (c.kind) {
        case 'f': write("savedata.json.lock", ""); break;
        case 'd': fs::create_directory(lock); break;
        case 'l': fs::create_symlink(target, lock); break;
        case 'n': fs::create_symlink(dir / "nowhere", lock); break;
        case 'p': ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); break;
        case 'u':
          write("savedata.json.lock", "");
          fs::permissions(lock, fs::perms::none);
          break;
      }
      const std::string skipped = test::run_unprivileged(dir, [&] {
        if (!c.locks) fs::permissions(dir, fs::perms::owner_write | fs::perms::owner_exec);
        const auto games = play(steps);
        if (!c.locks) fs::permissions(dir, fs::perms::owner_all);
        // The first save that went through holds; every other was refused.
        const Run* first = nullptr;
        for (const auto& [who, game] : games)
          if (game.first_saved > 0 && (!first || game.first_saved < first->first_saved)) first = &game;
        ASSERT_NE(first, nullptr) << "neither game saved";
        EXPECT_EQ(levels_stored(), std::set<std::string>{first->won});
        for (const auto& [who, game] : games) {
          SCOPED_TRACE(who);
          if (&game == first) continue;
          EXPECT_FALSE(game.saved) << "wrote over the other's win";
          EXPECT_TRUE(said(game.log, "this run saves nothing")) << "lost its win without a word";
          EXPECT_EQ(said(game.log, "saves without a lock"), !c.locks);
        }
      }, c.kind == 'u' ? lock : fs::path());
      if (!skipped.empty()) GTEST_SKIP() << skipped;
      // What lay at the name lies there still, and what a link led to is untouched.
      const fs::file_status st = fs::symlink_status(lock);
      switch (c.kind) {
        case 'f': EXPECT_EQ(read(lock), ""); break;
        case 'd': EXPECT_TRUE(fs::is_directory(st)); break;
        case 'l': EXPECT_EQ(fs::read_symlink(lock), target); break;
        case 'n': EXPECT_FALSE(fs::exists(dir / "nowhere")); break;
        case 'p': EXPECT_EQ(st.type(), fs::file_type::fifo); break;
        case 'u': EXPECT_EQ(st.permissions(), fs::perms::none); break;
      }
      EXPECT_EQ(read(target), "not a save");
    }
  }
}

// A game of an earlier version takes the folder by a flock on the lock file
// alone: it and this one keep each other out, whichever came first. Where
// something else lies at that name, the earlier game saves without a lock,
// and this one still writes nothing over what it saved.
TEST_F(SaveFolder, AGameOfAnEarlierVersionAndThisOneKeepEachOtherOut) {
  const fs::path lock = dir / "savedata.json.lock";
  const auto earlier_game = [&] {
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  };
  {
    const int earlier = earlier_game();
    ASSERT_GE(earlier, 0);
    std::vector<std::string> log;
    auto s = make(log);
    s->load();
    record_level_end(s->record(), {"Level3", true, 3000, 30, 1});
    EXPECT_FALSE(s->save());
    EXPECT_TRUE(said(log, "is in use by another game"));
    ::close(earlier);
    EXPECT_TRUE(s->save()) << "free again, and the file is as it read it";
  }
  std::vector<std::string> log;
  auto s = make(log);
  s->load();
  EXPECT_EQ(earlier_game(), -1) << "this game holds the lock file too";
  s.reset();
  const int earlier = earlier_game();
  EXPECT_GE(earlier, 0);
  ::close(earlier);
  EXPECT_EQ(levels_stored(), std::set<std::string>{"Level3"});

  // A folder at the lock file's name: the earlier game finds no lock and
  // saves all the same. This one, holding the folder alone, writes nothing
  // over what it saved, and says so.
  fs::remove(lock);
  fs::create_directory(lock);
  log.clear();
  s = make(log);
  s->load();
  record_level_end(s->record(), {"Level2", true, 2000, 20, 1});
  EXPECT_TRUE(s->save());
  write("savedata.json", R"({"levels":{"Level1":{"completed":true}}})");  // the earlier game's save
  EXPECT_FALSE(s->save());
  EXPECT_TRUE(said(log, "holds what another game saved since this run read it"));
  s.reset();
  EXPECT_EQ(levels_stored(), std::set<std::string>{"Level1"});
}

// A game that does not hold the folder reads it and leaves everything in
// it as it is: a damaged file another game may still replace, its temp file.
TEST_F(SaveFolder, AGameThatDoesNotHoldTheFolderChangesNothingInIt) {
  std::vector<std::string> a_log, b_log;
  auto a = make(a_log);
  a->load();
  write("savedata.json", "{ not json");
  write("savedata.json.tmp-Ab12Cd", "half a save");
  auto b = make(b_log);
  EXPECT_EQ(b->load(), "fresh (corrupt file left in place)");
  EXPECT_TRUE(said(b_log, "left where it is, in a folder another game holds")) << b_log.front();
  EXPECT_EQ(read(dir / "savedata.json"), "{ not json");
  EXPECT_EQ(read(dir / "savedata.json.tmp-Ab12Cd"), "half a save");
  EXPECT_FALSE(b->save());
  // The holder replaces the damaged file, keeping it aside as ever.
  EXPECT_TRUE(a->save());
  a.reset();
  auto c = make(a_log);
  EXPECT_EQ(c->load(), "loaded");
  EXPECT_FALSE(fs::exists(dir / "savedata.json.tmp-Ab12Cd"));
}

// A copy of a save read into a record kept in memory (as a screen shown
// beside a save starts) reads the folder as the game would and touches
// nothing in it: no lock file made, no damaged file moved or copied aside,
// no temp file removed; and the levels of the game stand beside the others.
struct CopiedFolder {
  const char* name;
  std::map<std::string, std::string> files;  // the folder as found
  const char* how;                           // what the copy's load says
  const char* pointer;                       // a value of the copy ...
  json want;                                 // ... and what it holds
};

TEST_F(SaveFolder, ACopyReadsTheFolderAsTheGameDoesAndChangesNothingInIt) {
  std::string crowded = R"({"levels":{)";
  for (int i = 0; i < 300; ++i) crowded += "\"A" + std::to_string(1000 + i) + "\":{\"completed\":true},";
  crowded += R"("Level1":{"completed":true,"stars":2}}})";
  const CopiedFolder cases[] = {
      {"NotJsonWithABackup",
       {{"savedata.json", "{ not json"}, {"savedata.json.bak", R"({"coins":{"earned":7}})"}},
       "backup",
       "/coins/earned",
       7},
      {"ADamagedField", {{"savedata.json", R"({"coins":{"earned":"lots","spent":2}})"}},
       "loaded (damaged fields reset)", "/coins/spent", 2},
      {"ATempFileLeftBehind",
       {{"savedata.json", R"({"coins":{"earned":3}})"}, {"savedata.json.tmp-Ab12Cd", "half a save"}},
       "loaded",
       "/coins/earned",
       3},
      {"ALevelBehindThreeHundredOthers", {{"savedata.json", crowded}}, "loaded (damaged fields reset)",
       "/levels/Level1/stars", 2},
  };
  auto folder = [&] {
    std::map<std::string, std::string> got;
    for (const auto& e : fs::directory_iterator(dir)) got[e.path().filename().string()] = read(e.path());
    return got;
  };
  for (const CopiedFolder& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, text] : c.files) write(name, text);
    std::vector<std::string> log;
    Save copy("", [&log](const std::string& l) { log.push_back(l); });
    copy.set_levels(shipped_levels());
    EXPECT_EQ(copy.load_from(dir.string()), c.how);
    EXPECT_EQ(copy.savedata.value(json::json_pointer(c.pointer), json()), c.want);
    EXPECT_EQ(folder(), c.files);
    EXPECT_TRUE(copy.save()) << "the copy saves nowhere";
    EXPECT_EQ(folder(), c.files);
  }
}

// What lies in the folder under a temp file's name when a game takes it:
// only regular files named as the save names its temp files go.
struct Leftover {
  const char* name;
  char kind;  // 'f' a file, 'l' a link to a file beside, 'd' a folder, 'p' a pipe
  bool removed;
};

TEST_F(SaveFolder, TakingTheFolderRemovesOnlyTempFilesOfSavesCutShort) {
  const Leftover cases[] = {
      {"savedata.json.tmp-Ab12Cd", 'f', true},  {"savedata.json.tmp-ZZZZZZ", 'f', true},
      {"savedata.json.tmp-000000", 'f', true},  {"savedata.json.tmp-LnK456", 'l', false},
      {"savedata.json.tmp-Dir789", 'd', false}, {"savedata.json.tmp-Pip000", 'p', false},
      {"savedata.json.tmp-Ab12C", 'f', false},  {"savedata.json.tmp-Ab12Cde", 'f', false},
      {"savedata.json.tmp-Ab-2Cd", 'f', false}, {"savedata.json.tmp-Ab.2Cd", 'f', false},
      {"savedata.json.tmp", 'f', false},        {"other.json.tmp-Ab12Cd", 'f', false},
      {"savedata.json.bak.tmp-Ab12Cd", 'f', false}};
  write("victim.txt", "not a save");
  int made = 0;
  for (const Leftover& c : cases) {
    const fs::path p = dir / c.name;
    switch (c.kind) {
      case 'f': write(c.name, "{\"coins\":"); break;
      case 'l': fs::create_symlink(dir / "victim.txt", p); break;
      case 'd': fs::create_directory(p); break;
      case 'p': ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); break;
    }
    made += c.removed;
  }
  // Made as a save makes its own.
  std::string own = (dir / "savedata.json.tmp-XXXXXX").string();
  const int fd = ::mkostemp(own.data(), O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ++made;
  std::vector<std::string> log;
  auto s = make(log);
  EXPECT_EQ(s->load(), "fresh");
  EXPECT_TRUE(said(log, "removed " + std::to_string(made) + " temp files that a save cut short left in"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(own)));
  for (const Leftover& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed) << c.name;
  EXPECT_EQ(read(dir / "victim.txt"), "not a save");
}

// A game killed in the middle of a save lets the folder go with it, and
// what it left half written goes at the next start.
TEST_F(SaveFolder, AGameKilledWhileSavingLeavesNothingThatLasts) {
  {
    std::vector<std::string> log;
    auto s = make(log);
    s->load();
    record_level_end(s->record(), {"Level1", true, 900, 10, 1});
    ASSERT_TRUE(s->save());
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the folder and has a temp file half written, as a save does
    // before its rename, when the kill comes.
    std::vector<std::string> log;
    Save s(dir.string(), [&log](const std::string& l) { log.push_back(l); });
    s.load();
    std::string tmp = (dir / "savedata.json.tmp-XXXXXX").string();
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd >= 0 && ::write(fd, "{\"levels\":", 10) == 10) ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  std::vector<std::string> log;
  auto s = make(log);
  EXPECT_EQ(s->load(), "loaded");
  EXPECT_TRUE(said(log, "removed 1 temp file that a save cut short")) << (log.empty() ? "" : log.front());
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  record_level_end(s->record(), {"Level2", true, 900, 10, 1});
  EXPECT_TRUE(s->save());
  s.reset();
  const json got = stored();
  EXPECT_EQ(got["levels"]["Level1"]["completed"], true);
  EXPECT_EQ(got["levels"]["Level2"]["completed"], true);
}

}  // namespace
}  // namespace wb
