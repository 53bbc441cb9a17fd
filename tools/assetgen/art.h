// The picture recipes and the table of every generated image.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "raster.h"

namespace ag {

// Draws into a view of w by h pixels.
using Recipe = std::function<void(View&, int w, int h)>;

struct FrameSpec {
  std::string name;  // frame name for the written frame table ("" when none)
  int x = 0, y = 0, w = 0, h = 0;
  Recipe draw;
  float shown_aspect = 0;  // > 0: drawn for this width / height, squeezed into the frame
};

// How a picture meets its edges, which the art tests hold it to.
enum class Fit {
  Free,          // a free-standing object (each frame of a sheet too): clear along every edge
  Strip,         // tiles sideways standing on its bottom edge: its ends join, its top stays clear
  HangingStrip,  // the same hanging from its top edge: its bottom stays clear
  Fill,          // covers its picture or runs on past its edges (skies, textures, pipes)
};
const char* fit_name(Fit f);

struct ImageSpec {
  std::string file;
  int w = 0, h = 0;
  Recipe draw;                    // plain picture (frames empty)
  std::vector<FrameSpec> frames;  // sheet: each frame drawn in its rectangle
  bool write_table = false;       // also write <name>.json with the frame table
  Fit fit = Fit::Free;
  // > 0: the layouts show the picture at this width / height, far from its
  // own: it is drawn for that shape and squeezed into its own size.
  float shown_aspect = 0;
};

// Every picture the game names, with its default size.
std::vector<ImageSpec> image_table();

// A recipe picked by words in an asset name ("tree", "rock", "cloud" ...),
// for pictures that a layout names and the table does not know.
Recipe recipe_by_name(const std::string& name);
// The fit of the picture recipe_by_name draws for that name.
Fit fit_by_name(const std::string& name);

// Renders one spec into an image of its size.
Image render(const ImageSpec& spec);

}  // namespace ag
