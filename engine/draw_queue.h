// A frame's software draws, held back and sent in their order, leaving out
// what a later opaque draw covers. A level's backdrop stacks screenfuls of
// trees, hills and sky over each other; software drawing writes every one
// of their pixels, though the player sees the front ones only.
//
// Fills and one-to-one picture copies are upright rectangles: a later
// draw written without blending replaces their pixels whatever they were,
// so the parts such draws cover are cut away and only the rest is sent.
// Triangle batches are sent whole, or dropped when their bounds are covered.
// The screen ends up with exactly the pixels drawing everything would give.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/raster/light_shade.h"
#include "engine/raster/picture_copy.h"
#include "engine/raster/upright_copy.h"

namespace wb {

class DrawQueue {
 public:
  explicit DrawQueue(SDL_Renderer* renderer) : r_(renderer) {}


  // Starts a frame on a target (the viewport) of w by h pixels; `hold`
  // false sends each draw at once, as it comes. Sends what is still held.
  void begin(int w, int h, bool hold, bool straight = false);

  // Cuts the draws that follow to `r` (nullptr: no clip), as SDL's clip
  // rectangle does.
  void clip(const SDL_Rect* r);

  // Texture pixels `src` copied one to one with their top left at (x, y),
  // modulated by `mod`, in `mode`. Unblended, it hides what is under it.
  // With the texture's pixels (`px`, which must outlive the frame like the
  // texture), a frame drawn straight into a known ARGB surface copies them
  // itself, as SDL would.
  void copy(SDL_Texture* t, const SDL_Rect& src, int x, int y, SDL_Color mod, SDL_BlendMode mode,
            const TexturePixels* px = nullptr);
  // Part `part` (its own pixels) of a picture of texels scaled, nearest,
  // with its top left at (x, y): its pixel (i, j) is texel (cols[i],
  // rows[j]) of `px`, modulated by `mod`, in `mode`, blended as one-to-one
  // copies of straight ARGB8888 pixels are. Unblended, it hides what is
  // under it. `px`, `cols` and `rows` (the whole picture's, each texel
  // inside `px`) must outlive the frame. False, with nothing drawn, unless
  // this frame copies pixels itself (writes_pixels()).
  bool copy_scaled(const TexturePixels& px, const int* cols, const int* rows, const SDL_Rect& part, int x, int y,
                   SDL_Color mod, SDL_BlendMode mode);
  // A filled rectangle; unblended, it hides what is under it.
  void fill(const SDL_Rect& r, SDL_Color c, SDL_BlendMode mode);
  // The draws that follow hide all of `r` together, opaque, though none of
  // them may cover a whole cell alone (a gradient's rows of one colour
  // each): what was drawn before is left out under it.
  void hide_next(const SDL_Rect& r);
  // A scaled, turned or mirrored copy, with the texture's modulation,
  // blending and sampling as they stand now: SDL_RenderCopyF when `turned`
  // is false, else SDL_RenderCopyExF about the centre of `dst`. `shift` is
  // how far from `dst` SDL puts it on screen.
  void copy_ex(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst, bool turned, double angle, int flip,
               SDL_FPoint shift);
  // Triangles (indices into `verts`), untextured (t null) or textured with
  // the texture's modulation as it stands now; `opaque` ones (untextured)
  // are written without blending.
  void geometry(SDL_Texture* t, const std::vector<SDL_Vertex>& verts, const std::vector<int>& idx, bool opaque);

  // A picture drawn by our own filtered copier onto its placed quad,
  // modulated by `mod` (0xAARRGGBB), or pixels it drew before (premultiplied)
  // laid down with their top left at (x, y). False, with nothing drawn,
  // unless this frame draws unscaled into a known ARGB surface.
  bool picture(std::shared_ptr<const PmPicture> pic, const PlacedQuad& at, std::uint32_t mod);
  bool pixels(std::shared_ptr<const PmPixels> px, int x, int y);
  // A shade with its pool of light over the whole target (and clip), under
  // the same condition.
  bool shade(const LightShade& s);

  // The surface SDL draws into (unscaled, no viewport offset), when it is
  // known: held opaque triangles are then filled straight into it.
  void set_surface(SDL_Surface* s) { surface_ = s; }

  // Sends everything held and forgets it.
  void send();

  // Whether this frame's copies with their texture's pixels are copied by
  // us (drawn unscaled straight into a known ARGB surface), needing no texture.
  bool writes_pixels() const { return writable_; }

  // Pixels of copies and fills sent, and left out as hidden, since begin().
  std::uint64_t sent_pixels() const { return sent_px_; }
  std::uint64_t hidden_pixels() const { return hidden_px_; }

 private:
  enum class Kind : std::uint8_t { Copy, Scaled, Fill, Geometry, CopyEx, Picture, Shade, Hide };
  struct Item {
    Kind kind;
    bool shown;  // geometry, scaled or turned copies: not wholly covered
    bool turned;
    bool clipped;  // drawn under `clip` (SDL's clip rectangle)
    SDL_Rect clip;
    SDL_BlendMode mode;
    SDL_Texture* tex;
    const TexturePixels* px;  // a copy: the texture's pixels, when known
    const int* cols;          // a scaled copy: the texel column and row of each of its pixels
    const int* rows;
    SDL_Rect box;     // the pixels it may touch, cut to the target and clip
    SDL_Point from;   // a copy: the texture pixel for the box's top left (scaled: its own pixel)
    SDL_Color color;  // a copy's modulation, a fill's colour
    SDL_ScaleMode scale;  // textured geometry's sampling as it stood
    SDL_Rect src;         // a scaled or turned copy's texture pixels
    SDL_FRect dst;        // and where they go
    double angle;
    int flip;
    std::uint32_t vfirst, vcount, ifirst, icount;  // geometry; a picture or shade: its entry of pictures_, shades_
    std::uint32_t pfirst, pcount;                  // copies and fills: their visible parts
  };
  // A texture's modulation and blending, to put back after sending.
  struct TexState {
    SDL_Texture* tex;
    SDL_Color mod;
    SDL_BlendMode mode;
    SDL_ScaleMode scale;
  };

  SDL_Renderer* r_;
  SDL_Surface* surface_ = nullptr;
  bool hold_ = false;
  bool straight_ = false;  // triangles go straight into surface_ this frame
  bool writable_ = false;  // pictures and unblended fills may be written into surface_ this frame
  int w_ = 0, h_ = 0;
  bool clipping_ = false;  // draws that come are cut to clip_
  SDL_Rect clip_{};
  bool sdl_clipping_ = false;  // SDL's clip rectangle as last set
  SDL_Rect sdl_clip_{};
  std::vector<Item> items_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
  std::vector<SDL_Rect> parts_;
  TexturePixels line_;  // a scaled copy's row of texels, as it is copied
  struct Drawn {
    std::shared_ptr<const PmPicture> pic;  // drawn now, or
    std::shared_ptr<const PmPixels> px;    // drawn before
    PlacedQuad at;
    std::uint32_t mod;
  };
  std::vector<Drawn> pictures_;
  std::vector<LightShade> shades_;
  std::vector<TexState> states_;
  std::vector<std::pair<int, int>> row_, open_;  // spans of uncovered cells, while cutting
  std::vector<std::uint64_t> mask_, bits_;  // a box's columns of a row of cells, and those covered
  // Covered cells of kCellSize by kCellSize pixels, a bit each, row after
  // row; rows [dirty0_, dirty1_) may hold some. A cell counts as covered
  // only when one opaque draw covers it whole: what is left out is then
  // surely covered, and looking up whole cells is many times quicker than
  // looking up pixels.
  static constexpr int kCell = 2, kCellSize = 1 << kCell;
  static constexpr int kBridge = 8;  // covered gaps narrower than this many cells are drawn over
  int words_ = 0;
  std::vector<std::uint64_t> covered_;
  int dirty0_ = 0, dirty1_ = 0;
  // Per row of cells, a number it shares with the row above only when
  // their bits are the same: most rows of a box are passed by at a glance.
  std::vector<std::uint32_t> row_id_;
  std::uint32_t next_id_ = 0;
  std::uint64_t sent_px_ = 0, hidden_px_ = 0;

  // Its box to the target and the clip in force, which it keeps; false when nothing is left.
  bool cut(Item& it) const;
  bool add_picture(Drawn d);
  // Held till the frame's end, or drawn at once with its entry (the last of `entries`).
  template <class Entry>
  void hold_or_play(Item& it, std::vector<Entry>& entries);
  void add(const Item& it);
  void play(const Item& it);
  void set_sdl_clip(bool on, const SDL_Rect& r);
  void remember(SDL_Texture* t);
  // Appends to parts_ the parts of `box` not yet covered, as runs of rows
  // (as wide as the box, with `whole_rows`); returns how many.
  std::uint32_t uncovered(const SDL_Rect& box, bool whole_rows);
  bool all_covered(const SDL_Rect& box) const;
  void cover(const SDL_Rect& box);
};

}  // namespace wb
