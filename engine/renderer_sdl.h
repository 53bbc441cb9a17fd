// Draws a stage with an SDL_Renderer. Shapes become vertex-coloured
// triangles; pictures that are still rectangles on screen (scaled, turned,
// mirrored) are copied with an angle and flip flags, turned ones filtered
// by our own copier (picture_copy.h) where it can reach the pixels (on a
// graphics device, its upright copy in a see-through ring, which the
// device's filter fades the edges into), and only sheared ones become
// textured triangles. Rotation, mirroring, alpha, tints and gradients
// look the same in the window and in headless screenshots.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/draw_queue.h"
#include "engine/resources_sdl.h"

namespace wb {

class SdlRenderer : public Painter {
 public:
  SdlRenderer(SDL_Renderer* renderer, SdlResources& resources);

  // Clears to the stage background and draws the whole tree (no present).
  void draw(const Stage& stage);
  // Reads every picture the tree's objects draw (an emitter's too, before
  // its first particle), and the pictures `also`, and keeps them until the
  // next call: a level set up then shows them without reading a file in
  // any frame.
  void prepare(const Stage& stage, const std::vector<std::string>& also = {});

  // Painter, for custom objects; coordinates in content units.
  void fill_polygon(const std::vector<Point>& pts, const std::vector<Color>& colors) override;
  void image_quad(const std::string& path, FrameRect src, const std::array<Point, 4>& quad,
                  Color modulate) override;
  void moving_quad(const std::string& path, FrameRect src, const std::array<Point, 4>& quad,
                   Color modulate) override;
  void shade_around(Point centre, double lit, double fade, Color shade) override;

  // The surface a software renderer draws into, when known: opaque
  // triangles are then written straight into it, as SDL would.
  void set_surface(SDL_Surface* s) { queue_.set_surface(s); }

  // Output pixels per content unit; texts are rendered at this resolution.
  double pixel_scale = 1;

  // Software drawing, unscaled: what later opaque draws cover is left out
  // (the screen looks the same; tests and benchmarks compare it off).
  bool leave_out_covered = true;
  // Groups whose kept extent lies wholly off screen are passed by without
  // looking inside (tests and benchmarks compare it off).
  bool pass_by_kept_extents = true;
  // Objects passed by so during the last draw (their subtrees not counted).
  std::size_t last_passed_by() const { return passed_by_; }
  // Pixels of fills and picture copies sent and left out during the last draw.
  std::uint64_t last_sent_pixels() const { return queue_.sent_pixels(); }
  std::uint64_t last_hidden_pixels() const { return queue_.hidden_pixels(); }

  // Triangles sent during the last draw (benchmarks, tests); a picture
  // copied in one go counts as its two.
  std::size_t last_triangles() const { return triangles_; }

 private:
  // An upright box on screen, content units.
  struct View {
    double x0, y0, x1, y1;
  };
  // A screen point with its texture coordinates.
  struct UvPoint {
    double x, y, u, v;
  };

  SDL_Renderer* r_;
  SdlResources& res_;
  SDL_Texture* batch_tex_ = nullptr;
  bool batch_opaque_ = false;  // the batch is untextured and wholly opaque
  DrawQueue queue_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
  std::size_t triangles_ = 0;
  std::size_t passed_by_ = 0;
  bool wireframe_ = false;  // the stage asks for outlines instead of fills
  // The clip rectangle in force (content units), while a clipping group draws.
  bool clipping_ = false;
  SDL_Rect clip_{};
  View view_{0, 0, 960, 640};  // the viewport, content units
  Point copy_ex_shift_{0, 0};   // undoes a back end's misplacement of flipped copies
  bool nearest_ = false;        // copies sample the nearest texture pixel
  bool pieces_ok_ = false;      // software drawing, unscaled: pictures go as pieces
  bool moving_ = false;         // drawing a moving_quad: its turned copy is not kept

  // Batches what follows with `tex`; opaque colour triangles go in batches of their own.
  void use(SDL_Texture* tex, bool opaque = false);
  void close_batch();  // the batch goes to the queue, after what is there
  void flush();        // and the queue to SDL, before drawing with SDL directly
  int vertex(Point p, Color c, float u = 0, float v = 0);
  void tri(int a, int b, int c);
  // A picture on a quad: texture pixels (sx0,sy0)-(sx1,sy1) onto the screen
  // corners for its top left, top right, bottom right and bottom left.
  void textured_quad(const SdlResources::Texture& t, double sx0, double sy0, double sx1, double sy1,
                     const std::array<Point, 4>& q, Color c);
  // A picture turned off the quarter turns, by our own filtered copier;
  // false when it cannot draw there.
  bool draw_turned(const SdlResources::Texture& t, const SDL_Rect& frame, const std::array<Point, 4>& q, Color c);
  // The same on a graphics device, by its own filter; false when it cannot.
  bool draw_ringed(const SdlResources::Texture& t, const SDL_Rect& frame, const std::array<Point, 4>& q, Color c);
  bool copy_prescaled(const SdlResources::Texture& t, const SDL_Rect& frame, double lx, double ly, int flip,
                      double angle, Point centre, double x0, double y0, Color c, const View& view);
  void copy_pieces(const SdlResources::Texture& t, const SDL_Rect& src, int x, int y, Color c);
  void copy_texels(const SdlResources::Texels& tx, int x, int y, Color c);
  template <class Copy>
  static void copy_by_pieces(const std::vector<SdlResources::Piece>* pieces, bool opaque, Uint8 alpha,
                             const SDL_Rect& shown, Copy copy);
  // A large picture scaled upright and copied by us, made and kept in parts
  // of kScaledPart columns as they come into view; false when it cannot be.
  static constexpr int kScaledPart = 128;
  bool copy_scaled_parts(const SdlResources::Texture& t, const SDL_Rect& frame, int fw, int fh, int flip, double x0,
                         double y0, Color c, const View& view);
  // A large picture scaled by nearest texels and turned a quarter, as SDL
  // turns it, with only the part on screen made; false when it cannot be.
  bool copy_quarter_part(const SdlResources::Texture& t, const SDL_Rect& frame, int fw, int fh, int flip,
                         Point centre, Color c, const View& view);
  // The top left (along one axis) of a turned copy SDL would put with its
  // centre at `centre`, `size` across unturned, `origin` in from its box.
  static int turned_corner(double centre, int size, int origin, double shift);
  // Pixels made for this frame's draws alone, held till it is sent.
  std::vector<std::shared_ptr<const TexturePixels>> frame_pixels_;
  SDL_FRect on_pixels(const SDL_FRect& r) const;  // an upright copy's edges on whole output pixels
  SDL_FPoint out_scale_{1, 1};                     // output pixels per content unit, as SDL scales
  View visible_area() const;  // the clip in force, or the whole viewport
  // The part of `src` (in its own pixels) that shows with its top left at
  // (x, y) on screen; empty (w or h 0 or less) when none does.
  SDL_Rect shown_part(const SDL_Rect& src, int x, int y) const;
  static std::vector<UvPoint> cut_to(std::vector<UvPoint> poly, const View& box);

  // The children's kept extents gathered in their parent's frame, as the
  // walk passes them: the parent's own extent is known once all of theirs are.
  struct Gather {
    bool known = true, bounded = true, any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(const DisplayObject::Extent& e);
  };
  void draw_object(const DisplayObject& o, const Affine& parent, double alpha);
  bool off_screen(const DisplayObject& o, const Affine& parent) const;
  // Whether a kept extent (in the frame `parent` maps to the screen) lies
  // wholly off the visible area, or covers nothing at all.
  bool passed_by(const DisplayObject::Extent& e, const Affine& parent) const;
  void draw_children(const DisplayObject& o, const Affine& m, double alpha, Gather& g);
  void draw_kids(const DisplayObject& o, const Affine& m, double alpha, Gather& g);
  // Fills in the kept extent of `o` (own frame -> parent frame `local`)
  // from what it draws itself and its children's, when all are known.
  static void settle(const DisplayObject& o, const Affine& local, const Gather& g);
  // The same for a subtree not drawn (hidden or faded out), measured alone.
  static void measure(const DisplayObject& o);
  void set_clip(bool on, const SDL_Rect& r);
  void draw_image(const DisplayObject& o, const Affine& m, double alpha);
  void draw_text(const DisplayObject& o, const Affine& m, double alpha);
  // One layer of a text: moved dx, dy of its own units, in colour c.
  struct Layer {
    double dx, dy;
    Color c;
  };
  // A text's layers as one composed picture; false when they are to be
  // drawn one by one.
  bool draw_layered(const DisplayObject& o, const Affine& m, const SdlResources::Texture& t, double scale,
                    double x0, double y0, std::span<const Layer> layers, Color tint);
  // A filled outline (own frame) with the object's paint; `indices` are its triangles.
  void fill_shape(const DisplayObject& o, const Affine& m, double alpha, const std::vector<Point>& pts,
                  const std::vector<int>& indices);
  bool fill_rect_rows(const DisplayObject& o, const Affine& m, Color tint, const View& view);
  std::vector<std::pair<int, SDL_Color>> runs_;  // fill_rect_rows' runs, kept for their room
  void stroke_outline(const std::vector<Point>& ring, double width, const Affine& m, Color c);
  void wire(const std::vector<Point>& ring, const Affine& m, Color c);
  void placeholder(const Affine& m, double x0, double y0, double x1, double y1, double alpha);
};

// Ear-clipping triangulation of a simple polygon (either winding); indices
// into `pts`, three per triangle.
std::vector<int> triangulate(const std::vector<Point>& pts);

}  // namespace wb
