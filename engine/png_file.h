// A picture written as a PNG file: encoded in memory, then written whole
// (engine/whole_file.h), so a full disk, a FIFO or a planted link never
// leaves a truncated picture or blocks, and every failure says why.
#pragma once

#include <string>

struct SDL_Surface;

namespace wb {

bool write_png(SDL_Surface* surface, const std::string& path, std::string& why);

}  // namespace wb
