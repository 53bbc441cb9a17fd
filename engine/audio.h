// Sound effects and one streamed music track.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wb {

class Audio {
 public:
  virtual ~Audio() = default;
  // Loads once (by resolved path); playing overlaps earlier plays.
  virtual void play_effect(const std::string& path) = 0;
  // One track at a time; loops < 0 repeats forever, 0 plays once.
  virtual void play_music(const std::string& path, int loops = -1) = 0;
  virtual void stop_music() = 0;
  virtual std::string current_music() const = 0;
  // The music's loudness, 0 to 1 (the game ducks it while paused).
  virtual void set_music_volume(double volume) = 0;
  // What was played, for tests: "effect:<path>", "music:<path>", "stop",
  // "volume:<percent>". At least the latest kHistoryKept entries and at most
  // twice as many: a long session flaps and collects without end.
  const std::vector<std::string>& history() const { return history_; }
  static constexpr std::size_t kHistoryKept = 4096;

 protected:
  // Adds an entry to the history, dropping its oldest half once it is full.
  void note(std::string entry);

 private:
  std::vector<std::string> history_;
};

// Records what was asked and plays nothing (headless runs, tests).
std::unique_ptr<Audio> make_null_audio();
// SDL_mixer; falls back to the null device when no audio device opens.
std::unique_ptr<Audio> make_sdl_audio();
// The same, reporting problems (no device, unreadable files) through `log`.
std::unique_ptr<Audio> make_sdl_audio(std::function<void(const std::string&)> log);

}  // namespace wb
