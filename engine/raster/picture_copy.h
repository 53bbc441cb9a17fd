// A picture turned, scaled or mirrored onto 32-bit ARGB pixels by our own
// filtered copier: each pixel takes the picture's colour at its centre,
// sampled between the four nearest texels from their premultiplied values
// (a see-through texel lends no colour, so no halo), and its share of the
// picture's edge (no stairs). SDL's software renderer samples turned copies
// nearest or through a rotated scratch surface made on every call, which
// both steps the edges and costs most of a busy frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/point.h"

namespace wb {

// Premultiplied ARGB pixels (0xAARRGGBB), row after row.
struct PmPixels {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  // Per row, the columns [first, past) outside which it is wholly
  // see-through (empty: every row whole).
  struct Span {
    int first, past;
  };
  std::vector<Span> shows;
  // A grey picture's (each texel's four channels alike, as a white one
  // faded at its edges) two by two texels from each texel on, one byte
  // each, [x, y] [x + 1, y] [x, y + 1] [x + 1, y + 1], clamped at its
  // edges: w + 1 by h + 1 of them, from texel (-1, -1). A turned copy of
  // it loads a pixel's four texels at once. Empty for any other picture.
  std::vector<std::uint32_t> quads;
};

// A part of a picture with its halves, quarters and so on: a copy shown at
// a fraction of its size samples the level nearest above it, so its pixels
// still take in every texel they cover.
struct PmPicture {
  std::vector<PmPixels> levels;
  // From straight (not premultiplied) ARGB pixels, `stride` pixels a row.
  static std::shared_ptr<const PmPicture> from_argb(const std::uint32_t* px, int w, int h, int stride);
};

// Where pixels go: ARGB, `stride` pixels a row, only inside the clip.
struct PixelTarget {
  std::uint32_t* px = nullptr;
  int stride = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the clip, pixels [x0, x1) x [y0, y1)
};

// A picture's corners (its top left, top right, bottom right and bottom
// left) in a box of w by h pixels whose top left pixel lands at (x, y).
// Its corner is kept to a 32nd of a pixel, so a picture that moves by
// whole pixels (or stands still) lands on the same pixels every time, and a
// copy drawn once can stand in for it.
struct PlacedQuad {
  std::array<Point, 4> q;
  int x = 0, y = 0, w = 0, h = 0;
};
// Null size for corners that are not finite or reach too far to draw.
PlacedQuad place_quad(const std::array<Point, 4>& q);

// Which way a picture is drawn: in the processor's wide lanes where it has
// them (engine/raster/lanes.h), else as Plain; or Plain, row by row by the
// copier's reference sums, which the wide lanes match to the bit. Plain
// still lays the inside of an opaque, unmodulated row in the 128-bit lanes
// every x86-64 has (two pixels at a time in 256-bit ones where the
// processor has them), by those same sums.
enum class PictureLanes { Widest, Plain };

// Blends the picture onto its placed quad (a parallelogram: its fourth
// corner follows from the other three), modulated by the colour `mod`
// (0xAARRGGBB, straight): premultiplied "over", so an opaque destination
// stays opaque. Returns the way it was drawn (Plain where nothing was).
PictureLanes draw_picture(const PixelTarget& to, const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod,
                          PictureLanes lanes = PictureLanes::Widest);

// The same drawn alone: the premultiplied pixels of its box, which
// composite() lays down exactly as draw_picture() would have.
PmPixels picture_pixels(const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod,
                        PictureLanes lanes = PictureLanes::Widest);
// The same made a part at a time. `out` holds box pixels [ox, ox + out.w)
// x [oy, oy + out.h), see-through where none are drawn yet (as
// picture_pixels_none() makes them); box pixels [lx0, lx1) x [ly0, ly1)
// (inside those, and none drawn before: the picture is laid "over" what
// is there) are drawn into it and their rows' shown spans widened to take
// them in. Each pixel comes out as the whole copy has it.
PmPixels picture_pixels_none(int w, int h);
void picture_pixels_part(PmPixels& out, int ox, int oy, const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod,
                         int lx0, int ly0, int lx1, int ly1, PictureLanes lanes = PictureLanes::Widest);
void composite(const PixelTarget& to, const PmPixels& p, int x, int y);

// Premultiplied to straight ARGB, for pixels given to a blender of straight colour.
std::uint32_t unpremultiply(std::uint32_t p);

}  // namespace wb
