// Texts read the right way up whatever their parents do: a hero turned
// upside down in a reversed level, or mirrored to face left, still carries
// a name a player can read.
#pragma once

#include "engine/display.h"

namespace wb {

// `m` (a text's own frame to the screen) with what would show the text back
// to front or upside down undone: its across axis pointing left on the
// screen, or its down axis pointing up, is reversed about `centre` (own
// frame), so the text covers the same place. A mirrored text then reads
// forwards, one turned over by more than a quarter turn reads the right way
// up; one turned less keeps `m`.
Affine read_upright(const Affine& m, Point centre);

}  // namespace wb
