// The "tap to flap" prompt: while the hero waits for the first tap, a line
// in the display font and a bobbing arrow point at it; both go at the tap.
#pragma once

namespace wb {

class Game;

// Puts the prompt up beside the waiting hero (a level's set-up calls it).
void start_prompt_show(Game& game);
// Every frame of play: bobs the arrow beside the hero while it waits, and
// fades the prompt out once the run has begun.
void start_prompt_frame(Game& game);
// Takes the prompt down at once (leaving the level).
void start_prompt_clear(Game& game);

}  // namespace wb
