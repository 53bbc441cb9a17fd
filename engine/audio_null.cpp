#include "engine/audio.h"

namespace wb {

namespace {

// Plays nothing; remembers what the game asked for so tests can check it.
class NullAudio : public Audio {
 public:
  void play_effect(const std::string& path) override { note("effect:" + path); }
  void play_music(const std::string& path, int /*loops*/) override {
    music_ = path;
    note("music:" + path);
  }
  void stop_music() override {
    music_.clear();
    note("stop");
  }
  std::string current_music() const override { return music_; }
  void set_music_volume(double v) override { note("volume:" + std::to_string(int(v * 100 + 0.5))); }

 private:
  std::string music_;
};

}  // namespace

std::unique_ptr<Audio> make_null_audio() { return std::make_unique<NullAudio>(); }

}  // namespace wb
