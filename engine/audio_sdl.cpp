/*
 * Plays sounds through SDL_mixer. The factory opens the device and hands out the null device if
 * that fails; otherwise the object it returns closes the device when destroyed. Effects stay
 * loaded by path until then, while one music track is held at a time and replaced by the next.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include "engine/log.h"
#include <map>
#include <set>

#include "engine/audio.h"

namespace wb {

namespace {

class SdlAudio : public Audio {
 public:
  explicit SdlAudio(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  ~SdlAudio() override {
    // Playback stops first, then sounds are freed while the mixer is still open, and the audio
    // subsystem goes last.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void play_effect(const std::string& path) override {
    note("effect:" + path);
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
      Mix_Chunk* c = Mix_LoadWAV(path.c_str());
      if (!c) report("sound not readable: " + path + " (" + Mix_GetError() + ")");
      // A failed load is stored as null too, so the file is not tried again on later plays.
      it = chunks_.emplace(path, c).first;
    }
    // Every free channel may play; when all are busy the effect is dropped.
    if (it->second) Mix_PlayChannel(-1, it->second, 0);
  }

  void play_music(const std::string& path, int loops) override {
    note("music:" + path);
    // Asking for the track already playing lets it run on instead of restarting it.
    if (path == current_ && music_ && Mix_PlayingMusic()) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(path.c_str());
    current_ = path;
    if (!music_) {
      report("music not readable: " + path + " (" + Mix_GetError() + ")");
      return;
    }
    // The mixer counts total plays, not repeats: 0 becomes 1, 2 becomes 3.
    Mix_PlayMusic(music_, loops < 0 ? -1 : loops + 1);
  }

  void stop_music() override {
    note("stop");
    Mix_HaltMusic();
    // The track stays loaded until the next play_music or the destructor frees it.
    current_.clear();
  }

  std::string current_music() const override { return current_; }
  void set_music_volume(double v) override {
    note("volume:" + std::to_string(int(v * 100 + 0.5)));
    Mix_VolumeMusic(int(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME));
  }

 private:
  std::function<void(const std::string&)> log_;
  std::map<std::string, Mix_Chunk*> chunks_;
  Mix_Music* music_ = nullptr;
  std::string current_;
  std::set<std::string> reported_;

  void report(const std::string& line) {
    // Each distinct line is reported once, so music that fails on every request does not flood the
    // log.
    if (!reported_.insert(line).second) return;
    if (log_)
      log_(line);
    else
      emit_log(LogArea::Audio, LogLevel::Warn, line);
  }
};

}  // namespace

std::unique_ptr<Audio> make_sdl_audio(std::function<void(const std::string&)> log) {
  auto say = [&](const std::string& line) {
    if (log)
      log(line);
    else
      emit_log(LogArea::Audio, LogLevel::Warn, line);
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    say(std::string("no audio device, playing silently (") + SDL_GetError() + ")");
    return make_null_audio();
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    say(std::string("no audio device, playing silently (") + Mix_GetError() + ")");
    // Undoes the two earlier steps, since no SdlAudio exists to do it.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return make_null_audio();
  }
  Mix_AllocateChannels(16);
  return std::make_unique<SdlAudio>(std::move(log));
}

std::unique_ptr<Audio> make_sdl_audio() { return make_sdl_audio(nullptr); }

}  // namespace wb
