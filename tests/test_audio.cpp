// The audio devices' history of what was played: in order, and bounded
// however long a session plays, for the silent device as for SDL_mixer's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio.h"

namespace wb {
namespace {

TEST(AudioHistory, KeepsTheLatestInOrderAndStaysBounded) {
  const std::pair<const char*, std::function<std::unique_ptr<Audio>()>> devices[] = {
      {"silent", [] { return make_null_audio(); }},
      // On the dummy driver (or its silent fallback, when none opens).
      {"SDL_mixer", [] { return make_sdl_audio([](const std::string&) {}); }},
  };
  for (const auto& [name, make] : devices) {
    SCOPED_TRACE(name);
    std::unique_ptr<Audio> a = make();
    a->play_music("/nonexistent/theme.ogg");
    // Hours of flapping: far more effects than the history keeps.
    const std::size_t played = 5 * Audio::kHistoryKept + 17;
    for (std::size_t i = 0; i < played; ++i) a->play_effect("/nonexistent/" + std::to_string(i) + ".wav");
    a->stop_music();
    const auto& h = a->history();
    ASSERT_GE(h.size(), Audio::kHistoryKept);
    EXPECT_LT(h.size(), 2 * Audio::kHistoryKept);
    EXPECT_EQ(h.back(), "stop");
    // The entries kept are the latest ones, in the order they were played.
    for (std::size_t k = 1; k < Audio::kHistoryKept; ++k)
      ASSERT_EQ(h[h.size() - 1 - k], "effect:/nonexistent/" + std::to_string(played - k) + ".wav") << k;
  }
}

}  // namespace
}  // namespace wb
