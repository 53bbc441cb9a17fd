// Textures, fonts and rendered texts for one SDL_Renderer, shared by the
// window and the headless back ends. Also answers the stage's size questions.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/display.h"
#include "engine/first_asks.h"
#include "engine/raster/light_shade.h"
#include "engine/raster/picture_copy.h"
#include "engine/raster/text_layers.h"
#include "engine/raster/upright_copy.h"
#include "engine/wrapped_text_sdl.h"

namespace wb {

class SdlResources : public ResourceProvider {
 public:
  SdlResources(SDL_Renderer* renderer, std::string data_dir);
  ~SdlResources() override;
  SdlResources(const SdlResources&) = delete;
  SdlResources& operator=(const SdlResources&) = delete;

  // Problems (unreadable image, missing font) are reported once per file here.
  std::function<void(const std::string&)> log;

  bool image_size(const std::string& path, int& w, int& h) override;
  void text_size(const std::string& text, const std::string& font, double size, double box_width, double& w,
                 double& h) override;

  // An upright part of a picture, texture pixels: wholly opaque, or with
  // some pixels see-through. A picture's pieces cover every pixel that shows;
  // the fully see-through rest is in none of them.
  struct Piece {
    int x, y, w, h;
    bool opaque;
  };
  struct Texture {
    SDL_Texture* tex = nullptr;  // null: the file could not be read
    int w = 0, h = 0;
    bool opaque = false;  // every pixel fully opaque: may be copied without blending
    // Software drawing only: copying a picture one to one, its opaque pieces
    // are copied without blending and what is fully see-through not at all.
    std::shared_ptr<const std::vector<Piece>> pieces;
    // Software drawing only: its pixels as SDL holds them, for copying them one to one ourselves.
    std::shared_ptr<const TexturePixels> pixels;
    int margin = 0;  // a layered text: pixels its layers reach past the plain text on each side
    // A text: its picture holds only the columns its lines cover, `block_x`
    // pixels into the block `block_w` wide they are placed in (as wide as a
    // box of several lines).
    int block_x = 0, block_w = 0;
  };
  // The texture of an image file (relative paths resolve against data_dir);
  // a Texture with tex == nullptr when it cannot be read.
  const Texture& image(const std::string& path);

  // White text (the renderer colours it through vertex colours); null tex for
  // empty text or a font that cannot be opened. `align` places the lines of
  // wrapped text inside the texture. `scale` renders that many pixels per
  // content unit (a window larger than the content area stays sharp); the
  // texture's w and h are in pixels.
  const Texture& text(const std::string& text, const std::string& font, double size, double box_width,
                      const std::string& align, double scale = 1);

  // The same text in coloured, moved layers (an outline, an emboss, the
  // fill), composed once into one picture and kept while it is drawn; its
  // `margin` says how far the plain text lies inside. Null tex when the text
  // cannot be drawn or its layers move too far.
  const Texture& layered_text(const std::string& text, const std::string& font, double size, double box_width,
                              const std::string& align, double scale, const std::vector<TextLayer>& layers);

  // A part of a picture scaled (and mirrored: SDL_RendererFlip bits) once to
  // w by h pixels, kept while it is used. Software rendering blends an
  // unscaled copy many times faster than it scales and blends each frame.
  // Null when it cannot be made. Its texture may be a see-through column
  // wider than w: draw it by source rectangle. With `texture` false, for
  // software drawing that copies the pixels itself, it may come with its
  // pixels alone (null tex): a texture of them is made once one is asked for.
  const Texture* scaled(const Texture& from, const SDL_Rect& src, int w, int h, int flip, bool texture = true);
  // Columns [x0, x1) of that copy alone, for software drawing that copies
  // the pixels itself: its pixels and pieces (null tex), pixel for pixel
  // those columns of the whole copy. A large picture is made so a part at
  // a time, as it comes into view, not all of it in the frame it first
  // shows a sliver. Kept while any part of the copy is used; null when it
  // cannot be made.
  const Texture* scaled_columns(const Texture& from, const SDL_Rect& src, int w, int h, int flip, int x0, int x1);
  // That copy's texels, for software drawing that copies the pixels itself
  // straight from the picture's own (DrawQueue::copy_scaled): which texel
  // each of its pixels takes (nearest_texels()), and the pieces the copy
  // would have, without the copy. A picture magnified many times costs its
  // few texels, not a copy of many times their pixels made the frame it
  // first shows. Kept while it is used; null when it cannot be made.
  struct Texels {
    std::vector<int> cols, rows;
    std::shared_ptr<const std::vector<Piece>> pieces;  // null for an opaque picture
    const TexturePixels* pixels = nullptr;             // the picture's, the texels' own
    bool opaque = false;
  };
  const Texels* scaled_texels(const Texture& from, const SDL_Rect& src, int w, int h, int flip);
  // How that copy is held so far: whole (by scaled(), with its pixels), in
  // parts (by scaled_columns()), or not at all.
  enum class Made { None, Whole, Parts };
  Made made_scaled(const Texture& from, const SDL_Rect& src, int w, int h, int flip) const;

  // A picture (its part `src`, shown w by h) turned `angle` degrees about
  // its centre once, by the renderer itself, as a copy turned that way on
  // screen would draw it; kept while it is used. `origin` is where the
  // unturned picture's top left corner lies in the result; as with scaled(),
  // its texture may be a column wider than its w. Null when it
  // cannot be made, and the first time it is asked for: a picture turning
  // from frame to frame is never worth keeping. A quarter turn in software
  // is made by us from the kept pixels, the first time; with `texture`
  // false it may come with its pixels alone, as from scaled().
  const Texture* turned(const Texture& from, const SDL_Rect& src, int w, int h, double angle, bool smooth,
                        SDL_Point& origin, bool texture = true);

  // A part of a picture scaled and mirrored as scaled() makes it, then
  // turned a quarter as turned() turns that, made in one pass from the
  // kept pixels, for software drawing that copies the pixels itself: its
  // pixels and pieces alone (null tex), `origin` as from turned(). Kept
  // while it is used; null when it cannot be made.
  const Texture* quarter_turned(const Texture& from, const SDL_Rect& src, int w, int h, int flip, SDL_Point& origin);

  // Texture pixels `src` of an image file's picture, premultiplied with its
  // smaller levels, for our own filtered copier (picture_copy.h); kept while
  // it is used. Null for a texture that is not an image file's.
  std::shared_ptr<const PmPicture> picture(const Texture& from, const SDL_Rect& src);

  // That picture drawn once by our copier onto its placed quad, modulated
  // by `mod`: its premultiplied pixels and, with `texture`, a texture of
  // them for drawing it with SDL. Kept while it is used; null when it
  // cannot be made, and the first time it is asked for: a picture turning
  // from frame to frame is never worth keeping.
  struct Kept {
    std::shared_ptr<const PmPixels> px;
    int x = 0, y = 0;  // the box pixel of px's top left
    Texture t;
  };
  // Without `texture`, only its box pixels `need` (box coordinates: what
  // shows of it) are sure to be drawn, each frame adding what it needs, and
  // its pixels may hold only the box around them, from box pixel (x, y): a
  // picture partly off screen costs no more than its part on screen.
  const Kept* kept_picture(const Texture& from, const SDL_Rect& src, const PmPicture& pic, const PlacedQuad& at,
                           std::uint32_t mod, bool texture, const SDL_Rect& need);

  // Texture pixels `src` of an image file's picture drawn upright by our
  // own copier at w by h pixels, premultiplied, inside a ring of one
  // see-through pixel: for a renderer that turns pictures on a graphics
  // device, whose filter then fades the picture's edges out over a pixel as
  // our copier does, where its outermost pixels would end in stair steps.
  // Blended by premultiplied(); kept while it is used. Null when the
  // picture's pixels cannot be had or the renderer cannot blend so, and the
  // first time it is asked for: a picture changing size from frame to frame
  // is never worth making.
  const Texture* ringed(const Texture& from, const SDL_Rect& src, int w, int h);
  // The blend mode of premultiplied colour over what is drawn.
  static SDL_BlendMode premultiplied();

  // A whole shade with its pool of light at the centre, for drawing it with
  // SDL in one copy: 2 * (w + fade) by 2 * (h + fade) units at a texel
  // every two (it is smooth), so any view of w by h units whose light lies
  // within `fade` of it fits inside. Kept while it is used.
  const Texture& light(int lit, int fade, std::uint32_t colour, int w, int h);

  // File a layout font name maps to.
  std::string font_file(const std::string& font_name) const;

  // Reads these pictures now and keeps them however long they go undrawn,
  // until the next call: a level's pictures, read as it is set up. Those
  // kept by the call before are kept no longer than any.
  void hold_images(const std::vector<std::string>& paths);

  // Picture files read so far (each read of a file, again after it was freed, counts).
  std::size_t files_read() const { return files_read_; }

  // Texts unused for a while are freed; the renderer calls this once per frame.
  void end_frame();
  std::size_t cached_texts() const { return texts_.size(); }

 private:
  SDL_Renderer* renderer_;
  std::string data_dir_;
  struct ImageEntry {
    Texture t;
    std::uint64_t used = 0;
    bool held = false;  // kept undrawn (hold_images)
  };
  std::unordered_map<std::string, ImageEntry> images_;
  std::pair<const std::string, ImageEntry>* last_image_ = nullptr;  // the last found, while it is kept
  struct TextEntry {
    Texture t;
    std::uint64_t used = 0;
  };
  std::unordered_map<std::string, TextEntry> texts_;
  // Layered texts' own pixels by the plain text's key, for composing them again.
  struct GlyphsEntry {
    std::shared_ptr<const TextGlyphs> g;
    std::uint64_t used = 0;
  };
  std::unordered_map<std::string, GlyphsEntry> glyphs_;
  struct ScaledKey {
    SDL_Texture* from;
    int x, y, sw, sh, w, h, flip;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledHash {
    std::size_t operator()(const ScaledKey& k) const;
  };
  std::unordered_map<ScaledKey, TextEntry, ScaledHash> scaled_;
  // The parts made of scaled copies made a part at a time (scaled_columns()),
  // kept together while any of them is used: a backdrop's part off screen
  // for a while shows again as it scrolls round.
  struct PartedEntry {
    std::vector<std::pair<int, int>> columns;  // of each part
    std::deque<Texture> parts;  // never moved: a frame holds them as it copies them
    std::uint64_t used = 0;
  };
  std::unordered_map<ScaledKey, PartedEntry, ScaledHash> parted_;
  struct TexelsEntry {
    Texels t;
    std::shared_ptr<const TexturePixels> pixels;  // held while the texels point into it
    std::uint64_t used = 0;
  };
  std::unordered_map<ScaledKey, TexelsEntry, ScaledHash> texels_;
  struct TurnedKey {
    SDL_Texture* from;
    int x, y, sw, sh, w, h;
    double angle;
    bool smooth;
    bool operator==(const TurnedKey&) const = default;
  };
  struct TurnedHash {
    std::size_t operator()(const TurnedKey& k) const;
  };
  struct TurnedEntry {
    TextEntry e;
    SDL_Point origin{0, 0};
  };
  std::unordered_map<TurnedKey, TurnedEntry, TurnedHash> turned_;
  std::unordered_map<TurnedKey, std::uint64_t, TurnedHash> asked_;  // turned pictures asked for once, and when
  std::unordered_map<ScaledKey, TurnedEntry, ScaledHash> quartered_;  // by the picture they are made from
  struct PictureKey {
    SDL_Texture* from;
    int x, y, w, h;
    bool operator==(const PictureKey&) const = default;
  };
  struct PictureHash {
    std::size_t operator()(const PictureKey& k) const;
  };
  struct PictureEntry {
    std::shared_ptr<const PmPicture> pic;
    std::uint64_t used = 0;
  };
  std::unordered_map<PictureKey, PictureEntry, PictureHash> pictures_;
  struct RingedKey {
    PictureKey pic;
    int w, h;
    bool operator==(const RingedKey&) const = default;
  };
  struct RingedHash {
    std::size_t operator()(const RingedKey& k) const;
  };
  std::unordered_map<RingedKey, TextEntry, RingedHash> ringed_;
  std::unordered_map<RingedKey, std::uint64_t, RingedHash> ringed_asked_;
  std::map<std::tuple<int, int, std::uint32_t, int, int>, TextEntry> lights_;
  struct ShapedKey {
    PictureKey pic;
    std::array<double, 6> q;  // the placed quad's first corner, its edges along x and y
    std::uint32_t mod;
    bool operator==(const ShapedKey&) const = default;
  };
  struct ShapedHash {
    std::size_t operator()(const ShapedKey& k) const;
  };
  struct ShapedEntry {
    Kept k;
    bool fits = false;  // small enough to keep
    std::uint64_t used = 0;
  };
  std::unordered_map<ShapedKey, ShapedEntry, ShapedHash> shaped_;
  FirstAsks<ShapedKey, ShapedHash> shaped_asked_;
  bool software_ = false;  // pieces are worth finding only for software drawing
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  // The same by the layout's font name: finding a name's file asks the file
  // system, which a text measured or drawn anew must not do every time.
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_by_name_;
  // Single-line measures by font, pixel size and text: a layout's buttons
  // and labels repeat their captions, and every visit to a screen builds it
  // again. Bounded: cleared when full.
  std::unordered_map<std::string, std::pair<int, int>> measured_;
  std::set<std::string> reported_;
  std::uint64_t frame_ = 0;
  std::size_t files_read_ = 0;
  bool ttf_ok_ = false;

  std::string resolve(const std::string& path) const;
  TTF_Font* open_font(const std::string& name, int px);
  // `wrap`: the box's width in pixels (wrap_pixels), 0 for no box. A text
  // of one line unboxed is its own block.
  WrappedText render_text(const std::string& text, const std::string& font, int px, int wrap,
                           const std::string& align);
  void report_once(const std::string& key, const std::string& line);
  // Drops what was made from a texture about to be destroyed: its scaled
  // copies and what was turned from it or from them.
  void forget_made_from(SDL_Texture* from);
  void forget_turned_from(SDL_Texture* from);
  // Drops the kept copies of our copier that `drop` picks.
  template <class Drop>
  void forget_shaped(Drop drop) {
    for (auto it = shaped_.begin(); it != shaped_.end();) {
      if (drop(it->first, it->second)) {
        if (it->second.k.t.tex) SDL_DestroyTexture(it->second.k.t.tex);
        it = shaped_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The pixels the renderer's current target holds (w by h).
  std::shared_ptr<const TexturePixels> target_pixels(int w, int h);
};

}  // namespace wb
