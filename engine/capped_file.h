// Files from outside the game read with a bound: the save, the services
// settings. Only a regular file is read (a pipe would block start-up, a
// device could be read until memory runs out), and never past a size the
// caller names, so a file of gigabytes costs its refusal, not its size in
// memory.
#pragma once

#include <cstddef>
#include <string>

namespace wb {

enum class FileRead {
  Read,
  Absent,      // nothing lies at the name
  Refused,     // not a regular file, a link that leads nowhere, or too large (`why`)
  Unreadable,  // the system will not give its bytes (`why`: its reason)
};

// The bytes of the regular file `path` (a link followed) into `text` when
// there are at most `max_bytes` of them; otherwise why not, as a message
// goes on after the file's name ("is larger than 1 MB").
FileRead read_capped_file(const std::string& path, std::size_t max_bytes, std::string& text, std::string& why);

}  // namespace wb
