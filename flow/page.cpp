/*
 * Maps a page to a static string, which callers must not free.
 */
#include "flow/page.h"

namespace wb {

const char* to_string(Page page) {
  switch (page) {
    case Page::Start: return "start";
    case Page::Title: return "title";
    case Page::Menu: return "menu";
    case Page::Game: return "game";
    case Page::Scene: return "scene";
    case Page::LevelWon: return "level_won";
    case Page::LevelLost: return "level_lost";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace wb
