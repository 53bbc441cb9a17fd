// Files the game writes for the player (screenshots, contact sheets): written
// whole or not at all, and never through something that is not a plain file.
//
// The target must be a regular file (replaced) or a name that does not exist
// yet. A FIFO would block the writer, a device such as /dev/full swallows or
// refuses the bytes, a folder cannot be written; a symbolic link is refused
// too rather than followed, so a planted link cannot turn a screenshot into
// an overwrite of some other file. The bytes go to a fresh file beside the
// target (created exclusively, never through a link) and are renamed over it
// once every byte is written, so a full disk or a crash leaves the old file
// or nothing, never a truncated one.
#pragma once

#include <string>
#include <string_view>

namespace wb {

// Why `path` may not be written ("is a FIFO, not a regular file"), or "" when
// it is a regular file or does not exist yet.
std::string unwritable_target(const std::string& path);

// Writes `bytes` to `path` as described above. False with `why` set when the
// target is refused or any step fails; nothing is left behind then.
bool write_whole_file(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace wb
