/*
 * Keeps the play history bounded as entries are added.
 */
#include "engine/audio.h"

namespace wb {

void Audio::note(std::string entry) {
  // At 8192 entries the oldest 4096 go, so the append leaves 4097.
  if (history_.size() >= 2 * kHistoryKept)
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(history_.size() - kHistoryKept));
  history_.push_back(std::move(entry));
}

}  // namespace wb
