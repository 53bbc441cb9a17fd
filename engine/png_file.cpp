#include "engine/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/whole_file.h"

namespace wb {

namespace {

// An SDL stream that writes into a string (and may seek back within it).
struct MemoryStream {
  std::string* out;
  Sint64 pos = 0;
};

SDL_RWops* memory_writer(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->hidden.unknown.data1 = new MemoryStream{&out};
  rw->size = [](SDL_RWops* r) -> Sint64 { return Sint64(static_cast<MemoryStream*>(r->hidden.unknown.data1)->out->size()); };
  rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
    auto& m = *static_cast<MemoryStream*>(r->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? m.pos : Sint64(m.out->size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    return m.pos = base + offset;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* r, const void* data, size_t size, size_t num) -> size_t {
    auto& m = *static_cast<MemoryStream*>(r->hidden.unknown.data1);
    const size_t n = size * num, at = size_t(m.pos);
    if (m.out->size() < at + n) m.out->resize(at + n);
    m.out->replace(at, n, static_cast<const char*>(data), n);
    m.pos += Sint64(n);
    return num;
  };
  rw->close = [](SDL_RWops* r) -> int {
    delete static_cast<MemoryStream*>(r->hidden.unknown.data1);
    SDL_FreeRW(r);
    return 0;
  };
  return rw;
}

}  // namespace

bool write_png(SDL_Surface* surface, const std::string& path, std::string& why) {
  // Refused before the encoding is paid for.
  if (why = unwritable_target(path); !why.empty()) return false;
  if (!surface) {
    why = "no picture to write";
    return false;
  }
  // SDL's own file writer does not report a failed flush, which left empty
  // pictures behind on a full disk while the write counted as done.
  std::string bytes;
  SDL_RWops* rw = memory_writer(bytes);
  if (!rw || IMG_SavePNG_RW(surface, rw, 1) != 0) {
    why = IMG_GetError();
    return false;
  }
  return write_whole_file(path, bytes, why);
}

}  // namespace wb
