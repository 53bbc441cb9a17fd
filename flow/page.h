// The page the game is on, as the flow sets it: touches fly the hero only on
// Page::Game, and the frame step reads it every frame, so it is a number.
#pragma once

namespace wb {

enum class Page {
  Start,      // before start-up
  Title,      // start-up done, nothing else shown yet
  Menu,       // the main menu and the screens over it
  Game,       // a level is played
  Scene,      // a story scene or versus card runs
  LevelWon,   // the level ended in a win
  LevelLost,  // the level ended in a death
};

// "start", "title", "menu", "game", "scene", "level_won", "level_lost".
const char* to_string(Page page);

}  // namespace wb
