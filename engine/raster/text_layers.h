// A text drawn in several coloured layers (an outline all around, an
// embossed shadow and highlight, the fill on top) composed once into one
// picture: drawing it then costs one copy instead of one per layer.
#pragma once

#include <cstdint>
#include <vector>

namespace wb {

// One layer: the text's coverage in one colour, moved (dx, dy) pixels.
struct TextLayer {
  int dx = 0, dy = 0;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const TextLayer&) const = default;
};

struct ComposedText {
  int w = 0, h = 0;  // pixels
  int margin = 0;    // the unmoved text's top left corner lies this far in, across and down
  std::vector<std::uint32_t> argb;  // w * h pixels, ARGB8888, colours not multiplied by alpha
};

// A text's own pixels as they are composed: its channels as fractions, and
// per row the columns outside which it covers nothing. Kept while the text
// is shown, so composing it again in other layers (it moved onto other
// whole-pixel offsets, it changed colour) starts from them.
struct TextGlyphs {
  int w = 0, h = 0;  // 0 for nothing to compose
  std::vector<float> a, r, g, b;  // w * h each
  struct Span {
    int first, past;  // first == past: the row covers nothing
  };
  std::vector<Span> rows;
};

// From the plain text, ARGB8888, `stride` pixels a row; nothing (w and h 0)
// for no pixels.
TextGlyphs glyphs_of(const std::uint32_t* coverage, int w, int h, int stride);

// The layers, the first lowest, over nothing: blending the result over a
// background gives what blending the layers one after another over it
// would (to within rounding). `coverage` is the plain text, ARGB8888, its
// colour multiplied into each layer's; `stride` counts pixels. A moved
// layer reaching past the text widens the result on every side alike; one
// moved more than 256 pixels makes nothing (w and h 0).
ComposedText compose_layers(const TextGlyphs& glyphs, const std::vector<TextLayer>& layers);
ComposedText compose_layers(const std::uint32_t* coverage, int w, int h, int stride,
                            const std::vector<TextLayer>& layers);

}  // namespace wb
