// wingbeat-play --contact-sheet OUT.png: one picture of everything a player
// can see, to look the game over end to end. Every screen (as --screen puts
// it up), every story scene and versus card at its start, middle and end, and
// every built level (LevelN and LevelN_r in levels/) at its start, halfway
// and at its flag, as the autopilot (kept alive) flies it. Each is shot in a
// fresh engine, shown at a third of its size under a caption.
#pragma once

#include <string>

namespace wb::contact_sheet {

struct Options {
  std::string data_dir;
  std::string out;  // the PNG to write
  unsigned long long seed = 1;
};

// Writes the sheet; 0 on success, 1 (having said why on stderr) when a shot
// or the sheet cannot be made. The sheet goes whole to a regular file or a
// new name (engine/whole_file.h); any other target is refused before the
// first shot.
int run(const Options& options);

}  // namespace wb::contact_sheet
