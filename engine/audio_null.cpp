#include "engine/audio.h"

namespace wb {

namespace {

// Plays nothing; remembers what the game asked for so tests can check it.
class NullAudio : public Audio {
 public:
  void play_effect(const std::string& path) override { history_.push_back("effect:" + path); }
  void play_music(const std::string& path, int /*loops*/) override {
    music_ = path;
    history_.push_back("music:" + path);
  }
  void stop_music() override {
    music_.clear();
    history_.push_back("stop");
  }
  std::string current_music() const override { return music_; }
  void set_music_volume(double v) override { history_.push_back("volume:" + std::to_string(int(v * 100 + 0.5))); }
  const std::vector<std::string>& history() const override { return history_; }

 private:
  std::string music_;
  std::vector<std::string> history_;
};

}  // namespace

std::unique_ptr<Audio> make_null_audio() { return std::make_unique<NullAudio>(); }

}  // namespace wb
