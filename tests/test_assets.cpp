// The generated art and sound: every picture a layout or script names exists
// at the size its records give, and every sound is a playable WAV file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Checks the assets in the source tree from their raw bytes and their JSON, without an image or
// audio library. Layout files are first gathered into one record keyed by picture file, and a
// single test compares that record with the sizes in the PNG headers. The parameterised suites
// below it check fixed lists of pictures, frame tables and sounds. The file-reading helpers return
// an empty optional on failure, which the tests must check before they use the bytes. Layout
// mismatches are collected into one message, so a single run shows them together.
const fs::path kRoot = WB_SOURCE_DIR;

struct Size {
  int w = 0, h = 0;
  // Orders by width, then height, so that a size can be a map key: 64x64 comes before 64x128.
  bool operator<(const Size& o) const { return std::tie(w, h) < std::tie(o.w, o.h); }
  bool operator==(const Size& o) const { return w == o.w && h == o.h; }
};

std::string str(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Returns at most max bytes from the start of the file. An empty optional means the file could not
// be opened; an empty or short file still gives a string, so a caller that indexes into it must
// check the length first.
std::optional<std::string> read_bytes(const fs::path& p, size_t max = size_t(-1)) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string s;
  // Capping at the file's length keeps padding out of the result: asking for 33 bytes of a 10-byte
  // file gives a string of 10.
  s.resize(std::min<size_t>(max, fs::file_size(p)));
  in.read(s.data(), std::streamsize(s.size()));
  return s;
}

// Most significant byte first, the order PNG uses: 00 00 02 80 gives 640. Each char passes through
// uint8_t because a signed char of 0x80 or more would otherwise spread its sign over the higher
// bytes. The caller must make sure that at + 3 lies inside the string.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint32_t(uint8_t(s[at + 3]));
}
// Least significant byte first, the order WAV uses: 44 AC 00 00 gives 44100.
uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | (uint32_t(uint8_t(s[at + 1])) << 8) | (uint32_t(uint8_t(s[at + 2])) << 16) |
         (uint32_t(uint8_t(s[at + 3])) << 24);
}
// The result is unsigned; the sound test casts it to int16_t to get a signed sample back.
uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8)); }

// Width and height from the PNG header, or nothing when it is no PNG.
std::optional<Size> png_size(const fs::path& p) {
  // 33 bytes cover the 8-byte signature and the whole IHDR chunk, so large pictures are not read
  // in full.
  auto b = read_bytes(p, 33);
  // Width occupies bytes 16 to 19 and height 20 to 23, so 24 bytes is the least that can be
  // decoded.
  if (!b || b->size() < 24 || b->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b->compare(12, 4, "IHDR") != 0) return std::nullopt;
  return Size{int(be32(*b, 16)), int(be32(*b, 20))};
}

fs::path image(const std::string& f) { return kRoot / "images" / f; }

// What the layouts record about their pictures.
struct Needs {
  // More than one size under a file means that layouts disagree about it; the layout names serve
  // the failure message.
  std::map<std::string, std::map<Size, std::set<std::string>>> plain;  // file -> size -> layouts
  struct Sheet {
    Size size;
    // Each rectangle is x, y, width, height, in pixels of a sheet of the recorded size.
    std::vector<std::array<int, 4>> frames;
    std::string layout, key;
  };
  // One entry per asset that shows a frame, so the same sheet of one layout can appear several
  // times.
  std::map<std::string, std::vector<Sheet>> sheets;  // file -> uses
  // Layouts that fail to parse are listed here instead of ending the scan, so the others are still
  // checked.
  std::vector<std::string> unreadable;
};

// Sorts each asset into whole pictures or sheet uses. Only parsing is guarded: a sheet name with
// no data, or a sheet without frames or rects, throws out of here and fails the calling test.
Needs layout_needs() {
  Needs n;
  fs::path dir = kRoot / "levels";
  if (!fs::is_directory(dir)) return n;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".json") continue;
    std::string layout = e.path().stem().string();
    nlohmann::json j;
    try {
      std::ifstream in(e.path());
      j = nlohmann::json::parse(in);
    } catch (const std::exception&) {
      n.unreadable.push_back(layout);
      continue;
    }
    if (!j.contains("assets")) continue;
    const auto& assets = j["assets"];
    auto sheets = assets.value("spriteSheetData", nlohmann::json::object());
    if (sheets.is_array()) {  // [key, sheet] pairs as assigned: the last of a key stands
      nlohmann::json by_key = nlohmann::json::object();
      // Assigning by key lets later pairs overwrite earlier ones: [["a", A], ["a", B]] becomes
      // {"a": B}, the same shape as the object form used below.
      for (const auto& pair : sheets) by_key[pair.at(0).get<std::string>()] = pair.at(1);
      sheets = std::move(by_key);
    }
    for (auto it = assets.begin(); it != assets.end(); ++it) {
      // The sheet table sits among the assets but is not one, and value() throws on anything that
      // is not an object.
      if (it.key() == "spriteSheetData" || !it->is_object()) continue;
      std::string file = it->value("file", std::string());
      std::string sheet = it->value("spriteSheetName", std::string());
      if (file.empty()) continue;
      // Frame 0 or no frame means the whole picture is shown, even when a sheet is named, so the
      // asset's own width and height are the record to meet.
      if (sheet.empty() || it->value("frame", 0) == 0) {
        // A missing width or height is recorded as 0, which no valid PNG can match.
        n.plain[file][{it->value("width", 0), it->value("height", 0)}].insert(layout);
        continue;
      }
      const auto& fr = sheets.at(sheet).at("frames");
      Needs::Sheet s{{fr.value("sheetContentWidth", 0), fr.value("sheetContentHeight", 0)}, {}, layout, sheet};
      for (auto& r : fr.at("rects")) s.frames.push_back({r.value("x", 0), r.value("y", 0), r.value("width", 0), r.value("height", 0)});
      n.sheets[file].push_back(s);
    }
  }
  return n;
}

TEST(Assets, LayoutPicturesExistAtTheirRecordedSize) {
  Needs n = layout_needs();
  EXPECT_TRUE(n.unreadable.empty()) << "unreadable layouts: " << n.unreadable.size();
  std::ostringstream faults;
  for (auto& [file, sizes] : n.plain) {
    auto got = png_size(image(file));
    if (!got) {
      // Taking the first size and layout needs no check, because a file enters the map only
      // together with one of each.
      faults << "\n  " << file << ": missing or not a PNG (named by " << *sizes.begin()->second.begin() << ")";
      continue;
    }
    // Layouts that disagree on a picture's size cannot all be met; the
    // picture must match one of them and the scale of the others.
    if (!sizes.count(*got)) {
      faults << "\n  " << file << ": is " << str(*got) << ", recorded as";
      for (auto& [s, who] : sizes) faults << " " << str(s) << " (" << *who.begin() << ")";
    }
  }
  for (auto& [file, uses] : n.sheets) {
    auto got = png_size(image(file));
    if (!got) {
      faults << "\n  " << file << ": missing or not a PNG (sheet " << uses[0].key << " of " << uses[0].layout << ")";
      continue;
    }
    bool any = false;
    // One use that agrees with the picture is enough.
    for (auto& u : uses) any = any || u.size == *got;
    if (!any) faults << "\n  " << file << ": is " << str(*got) << ", sheet " << uses[0].key << " of " << uses[0].layout
                     << " says " << str(uses[0].size);
    // Frames are tested only for uses whose sheet size equals the picture's, since other
    // rectangles are measured on another scale. A frame may end exactly on the border: in a
    // 256-wide sheet, x 224 with width 32 passes and x 225 fails.
    for (auto& u : uses)
      for (auto& r : u.frames)
        if (u.size == *got && (r[0] < 0 || r[1] < 0 || r[0] + r[2] > got->w || r[1] + r[3] > got->h))
          faults << "\n  " << file << ": a frame of " << u.key << " in " << u.layout << " lies outside the sheet";
  }
  EXPECT_TRUE(faults.str().empty()) << "pictures that do not match their layouts:" << faults.str();
}

// Pictures the game needs whether or not a layout file names them yet: the
// sheets whose packing the frame tables fix, and the pictures scripts load.
struct Known {
  const char* file;
  int w, h;  // 0: any size
};
// GoogleTest finds this overload by argument type and prints the file name for a failing case, not
// the bytes of the struct.
void PrintTo(const Known& k, std::ostream* os) { *os << k.file; }

class KnownPicture : public ::testing::TestWithParam<Known> {};

TEST_P(KnownPicture, ExistsAtItsSize) {
  auto k = GetParam();
  auto got = png_size(image(k.file));
  // Must be an ASSERT, as the lines below dereference the optional.
  ASSERT_TRUE(got) << k.file << " is missing or not a PNG";
  EXPECT_GT(got->w, 0);
  EXPECT_GT(got->h, 0);
  // The width alone switches the size check on; with w at 0, h is not looked at.
  if (k.w) {
    EXPECT_EQ(str(*got), str({k.w, k.h})) << k.file;
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, KnownPicture,
                         ::testing::Values(Known{"coin_sheet.png", 144, 47}, Known{"atari_gold.png", 64, 64},
                                           Known{"trees.png", 1810, 447}, Known{"hero_icon.png", 1280, 512},
                                           Known{"funny monsters.png", 256, 512}, Known{"funny_monsters.png", 919, 95},
                                           Known{"candies.png", 256, 256}, Known{"level-sprites.png", 256, 256},
                                           Known{"quorvane-logo.png", 623, 134}, Known{"BtnGreen.png", 856, 240},
                                           Known{"BtnGrey.png", 856, 240}, Known{"BtnClose.png", 130, 130},
                                           Known{"BtnPowerupShield.png", 128, 127}, Known{"rainbow_effect.png", 2, 32},
                                           Known{"cursor.png", 0, 0}, Known{"explosion.png", 0, 0}, Known{"shield.png", 0, 0},
                                           Known{"bubble.png", 0, 0}, Known{"spr_hero.png", 0, 0},
                                           Known{"lightning_vfx.png", 0, 0}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique. A space therefore becomes S: "funny monsters.png" gives
                           // funnySmonsters_png, distinct from funny_monsters_png.
                           std::string n;
                           for (char c : std::string(info.param.file))
                             n += std::isalnum(static_cast<unsigned char>(c)) ? c : (c == ' ' ? 'S' : '_');
                           return n;
                         });

// The frame tables written next to the hero and lightning sheets.
struct TableCase {
  // Stem shared by the table and its picture; it also serves unchanged as the test name, so it
  // must be a valid identifier part.
  const char* module;
  std::vector<std::string> names;
  size_t frames;  // 0: at least the names
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.module; }

class FrameTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(FrameTable, NamesFramesInsideItsImage) {
  auto c = GetParam();
  auto text = read_bytes(kRoot / "images" / (std::string(c.module) + ".json"));
  ASSERT_TRUE(text) << c.module << ".json is missing";
  auto j = nlohmann::json::parse(*text);
  std::string file = j.at("file");
  EXPECT_EQ(file, std::string(c.module) + ".png");
  auto got = png_size(image(file));
  ASSERT_TRUE(got);
  EXPECT_EQ(str(*got), str({j.at("sheetContentWidth").get<int>(), j.at("sheetContentHeight").get<int>()}));
  // A set merges repeated names, while the frame count further down counts table entries, repeats
  // included.
  std::set<std::string> names;
  for (auto& f : j.at("frames")) {
    int x = f.at("x"), y = f.at("y"), w = f.at("width"), h = f.at("height");
    names.insert(f.at("name").get<std::string>());
    EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= got->w && y + h <= got->h) << f.dump();
  }
  if (c.frames) {
    EXPECT_EQ(j.at("frames").size(), c.frames);
  }
  for (auto& n : c.names) EXPECT_TRUE(names.count(n)) << c.module << " has no frame " << n;
}

INSTANTIATE_TEST_SUITE_P(Assets, FrameTable,
                         ::testing::Values(TableCase{"spr_hero", {"coin1", "atari_gold1", "cage_top", "cage_bar"}, 0},
                                           TableCase{"lightning_vfx", {"lightning1", "lightning18"}, 18}),
                         [](const auto& info) { return std::string(info.param.module); });

// Sounds: a PCM WAV of the rate and depth the mixer expects; music loops
// long enough not to nag.
struct SoundCase {
  const char* name;
  // Shortest and longest length allowed, in seconds, both inclusive.
  double min_s, max_s;
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class Sound : public ::testing::TestWithParam<SoundCase> {};

// The fixed offsets assume the plain 44-byte header: a 16-byte fmt body, then the data chunk at
// byte 36. A file with another chunk before its data fails here, even if a player would accept it.
TEST_P(Sound, IsAPlayableWav) {
  auto c = GetParam();
  auto b = read_bytes(kRoot / "sounds" / (std::string(c.name) + ".wav"));
  ASSERT_TRUE(b) << c.name << ".wav is missing";
  ASSERT_GE(b->size(), 44u);
  EXPECT_EQ(b->substr(0, 4), "RIFF");
  EXPECT_EQ(b->substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le16(*b, 20), 1) << "not PCM";
  int channels = le16(*b, 22), rate = int(le32(*b, 24)), bits = le16(*b, 34);
  EXPECT_TRUE(channels == 1 || channels == 2);
  EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
  EXPECT_EQ(bits, 16);
  // Stops the test if the chunk is elsewhere, because the length at 40 and the samples from 44
  // would then mean something else.
  ASSERT_EQ(b->substr(36, 4), "data");
  uint32_t data = le32(*b, 40);
  // The data must run exactly to the end of the file, so both a truncated file and trailing chunks
  // fail.
  EXPECT_EQ(size_t(data) + 44, b->size());
  // Bytes divided by bytes per second, at 2 bytes a sample: 88200 bytes of mono at 22050 Hz last 2
  // seconds.
  double seconds = double(data) / (rate * channels * 2);
  EXPECT_GE(seconds, c.min_s) << c.name;
  EXPECT_LE(seconds, c.max_s) << c.name;
  // Not silence.
  int peak = 0;
  // Steps through the samples of both channels alike, and the i + 1 bound skips an odd last byte.
  // Widening to int before abs lets -32768 become 32768, which int16_t cannot hold.
  for (size_t i = 44; i + 1 < b->size(); i += 2) peak = std::max(peak, std::abs(int(int16_t(le16(*b, i)))));
  // 8000 is about a quarter of the 16-bit full scale of 32767; a single sample above it is enough.
  EXPECT_GT(peak, 8000) << c.name << " is nearly silent";
}

INSTANTIATE_TEST_SUITE_P(
    Assets, Sound,
    ::testing::Values(SoundCase{"bird_hit", 0.05, 2}, SoundCase{"checkpoint", 0.05, 2}, SoundCase{"coin", 0.05, 2},
                      SoundCase{"dlg_close", 0.05, 2}, SoundCase{"dlg_open", 0.05, 2}, SoundCase{"flap", 0.05, 2},
                      SoundCase{"kaching", 0.05, 2}, SoundCase{"rescue", 0.05, 2},
                      SoundCase{"level_complete_music", 2, 10}, SoundCase{"atari_level_music", 15, 30},
                      SoundCase{"candy_level_music", 15, 30}, SoundCase{"general_level_music1", 15, 30},
                      SoundCase{"general_level_music2", 15, 30}, SoundCase{"sky_level_music", 15, 30},
                      SoundCase{"boss_music", 15, 30}, SoundCase{"space_level_music", 15, 30},
                      SoundCase{"underwater_level_music", 15, 30}, SoundCase{"tropics_level_music", 15, 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
