// Backgrounds and scenery: strips that tile sideways, clouds, trees, rocks,
// sweets and the odd vehicle.
#include <algorithm>
#include <cmath>

#include "parts.h"

namespace ag {

const RGBA kInk = hex(0x2a1a2e);

// The outline grows with the shorter side: a 40 by 100 picture gets 1.8 pixels. Below about 27
// pixels it stays at 1.2, and above about 111 at 5, so small art keeps a visible rim and large art
// is not smothered.
float outline_for(int w, int h) {
  float m = float(std::min(w, h));
  return std::clamp(m * 0.045f, 1.2f, 5.f);
}

namespace {
constexpr float kPi = 3.14159265f;

// A periodic ridge over width w: a few sines of whole periods, so strips tile.
float ridge_wave(float x, float w, int seed, int kmin, int kmax) {
  float y = 0, norm = 0;
  for (int k = kmin; k <= kmax; ++k) {
    // Higher waves get smaller amplitudes, 1 / k times a random factor from 0.5 to 1.5, so the
    // broad shape dominates. kmin must be at least 1. The phase below comes from another hash row,
    // so it does not follow the amplitude.
    float a = 1.f / k * (0.5f + hash01(k, 3, seed));
    float ph = hash01(k, 7, seed) * 2 * kPi;
    y += a * std::sin(2 * kPi * k * x / w + ph);
    norm += a;
  }
  // Dividing by the sum of amplitudes keeps the result within -1..1 whatever the seed, which is
  // what the ridge formulas in band build on.
  return y / norm;
}

// Varies a paint's brightness with noise. The noise is centred on zero and doubled, so shade
// receives at most plus or minus amount: 0.06 means six per cent towards black or white. period
// counts noise cells along x, with 0 for no wrapping. The lambda keeps its own copy of the paint.
Paint noisy(const Paint& p, int seed, float scale, float amount, int period = 0) {
  return [=](float x, float y) {
    RGBA c = p(x, y);
    float n = fbm(x / scale, y / scale, seed, 3, period) - 0.5f;
    return shade(c, n * amount * 2);
  };
}
}  // namespace

// The gradient is built at draw time because it needs the height of the view; the recipe itself
// only stores the two colours.
Recipe sky_gradient(RGBA top, RGBA bottom) {
  return [=](View& v, int, int h) { fill_all(v, vgrad(top, 0, bottom, float(h))); };
}

// Draws one sideways-tiling strip, standing on the bottom edge or hanging from the top. It first
// measures the ridges of all layers to find a common squeeze, then paints the layers from back to
// front, adds the rim to the front one and scatters decoration last. Everything that varies with x
// must repeat after W, or the seam shows.
Recipe band(BandStyle s) {
  return [s](View& v, int w, int h) {
    float W = float(w), H = float(h);
    // The body's noise has a whole number of its cells (about 9 px) across
    // the strip and wraps there, so the strip's ends join.
    const int cells = std::max(1, int(std::lround(W / 9)));
    // Stretches the cells slightly so that they fit: a 100 pixel strip gets 11 cells of 9.09
    // pixels.
    const float cell = W / cells;
    // Gives the y of a layer's ridge before squeezing, where a smaller y is higher. Each case sets
    // t, the height above or below the base in units of amp. Drawing code goes through profile_at
    // instead, so that ridge, rim and decoration agree on one height.
    auto raw_profile = [&](float x, int seed, float lift) {
      float base = s.base * H + lift, amp = s.amp * H;
      float t = 0;
      switch (s.ridge) {
        case Ridge::Hills: t = ridge_wave(x, W, seed, 1, 4); break;
        // Raising 0..1 to the power 1.6 widens the troughs and narrows the crests. A wave value of
        // 0 becomes 0.33, then -0.34 after stretching back to -1..1.
        case Ridge::Dunes: t = std::pow(0.5f + 0.5f * ridge_wave(x, W, seed, 1, 3), 1.6f) * 2 - 1; break;
        case Ridge::Bumps: {
          // The number of domes must be whole, here 12 to 16 for a seed that is not negative, so
          // the last one ends exactly where the first begins.
          float n = 12 + (seed % 5);
          float u = std::fmod(x / W * n, 1.f);
          // A half-ellipse over each cell: 0 at u = 0, 1 at u = 0.5. The slope is also sampled
          // half a pixel left of the strip, where fmod gives a negative u, and the max keeps the
          // square root from a negative number there.
          t = std::sqrt(std::max(0.f, 1 - (2 * u - 1) * (2 * u - 1))) * 0.6f + 0.4f * ridge_wave(x, W, seed, 1, 3);
          break;
        }
        case Ridge::Canopy: {
          float n = 7 + (seed % 4);
          // The added wave shifts the dome boundaries, so crowns come out unequally wide. It is
          // periodic over W itself, so the strip still joins.
          float u = std::fmod(x / W * n + 0.3f * ridge_wave(x, W, seed + 1, 1, 2), 1.f);
          if (u < 0) u += 1;  // fmod keeps the sign: a wave below zero at one end would break the tiling
          float blob = std::sqrt(std::max(0.f, 1 - (2 * u - 1) * (2 * u - 1)));
          t = blob * 0.7f + 0.5f * ridge_wave(x, W, seed, 2, 5);
          break;
        }
        case Ridge::Scallops: {
          float n = 10;
          float u = std::fmod(x / W * n, 1.f);
          t = std::sqrt(std::max(0.f, 1 - (2 * u - 1) * (2 * u - 1)));
          break;
        }
        case Ridge::Jagged: {
          float n = 9 + (seed % 5);
          float u = std::fmod(x / W * n, 1.f);
          float tri = 1 - std::fabs(2 * u - 1);
          // Each tooth takes its own height from its index. tri is 0 at both ends of a tooth, so
          // the change of height from one to the next causes no step in the ridge.
          t = tri * (0.6f + 0.4f * hash01(int(x / W * n), 1, seed)) + 0.25f * ridge_wave(x, W, seed, 3, 7);
          break;
        }
        case Ridge::Spikes: {
          float n = 14 + (seed % 6);
          int i = int(x / W * n);
          float u = std::fmod(x / W * n, 1.f);
          float tri = 1 - std::fabs(2 * u - 1);
          // The power bends the flanks inward, which makes thin spikes from plain triangles.
          t = std::pow(tri, 1.8f) * (0.4f + 0.6f * hash01(i % int(n), 2, seed));
          // At x = W the index equals n; the modulo sends it back to spike 0, the one the next
          // tile starts with.
          break;
        }
        // Twelve whole ripples across the strip over a slower swell of one or two periods.
        case Ridge::Waves: t = 0.5f * std::sin(2 * kPi * 12 * x / W) + 0.5f * ridge_wave(x, W, seed, 1, 2); break;
        case Ridge::Flat: t = 0.08f * ridge_wave(x, W, seed, 4, 9); break;
      }
      return H - base - t * amp;  // the ridge's y; base is the filled fraction
    };
    // Two per cent of the height, held between 2 and 4 pixels; the measuring pass below needs it
    // before any drawing starts.
    float ow = std::clamp(H * 0.02f, 2.f, 4.f);
    // The highest ridge of every layer, outline included, keeps a margin
    // below the open edge: heights are scaled down towards the base when a
    // style asks for more than the strip holds, so no crest is sliced flat.
    // The outline is measured across the slope, so on a steep flank it
    // reaches up by ow / cos(slope): a sharp crest's outline rises well above it.
    float top_most = H;
    for (int layer = 0; layer < s.layers; ++layer)
      for (int x = 0; x <= w; ++x) {
        // Seed step and lift must match those in the drawing loop below, or the squeeze would be
        // measured on ridges other than those drawn.
        const int seed = s.seed + layer * 17;
        const float lift = layer * s.amp * H * 0.4f;
        const float slope = raw_profile(x + 0.5f, seed, lift) - raw_profile(x - 0.5f, seed, lift);
        top_most = std::min(top_most, raw_profile(float(x), seed, lift) - (ow + 1) * std::sqrt(1 + slope * slope));
      }
    const float margin = 3;
    // With H = 100 and a highest point of -17, squeeze is 97 / 117 = 0.83, and that point lands on
    // 3, the margin. Strips that fit already keep a factor of 1.
    const float squeeze = top_most < margin ? (H - margin) / (H - top_most) : 1.f;
    // Scales about the bottom edge, so y = H stays in place and heights shrink in proportion. All
    // layers share one factor and keep their order.
    auto profile_at = [&](float x, int seed, float lift) { return H - (H - raw_profile(x, seed, lift)) * squeeze; };
    // Back ridges first, darker and higher.
    for (int layer = s.layers - 1; layer >= 0; --layer) {
      // Layers further back rise by 0.4 of the amplitude each, so their crests show above the ones
      // in front.
      float lift = layer * s.amp * H * 0.4f;
      RGBA top = shade(s.top, -0.12f * layer), bottom = shade(s.bottom, -0.12f * layer);
      int seed = s.seed + layer * 17;
      // Darkening a near-white top would turn it grey, so back layers of such bands are mixed with
      // pale blue instead. The sum has a maximum of 3, so 2.6 means all channels are high.
      if (layer > 0 && s.top.r + s.top.g + s.top.b > 2.6f) top = mix(s.top, hex(0xbfdcff), 0.5f), bottom = mix(s.bottom, hex(0x9fc4f0), 0.5f);
      auto top_fn = [&, seed, lift](float x) {
        float d = profile_at(x, seed, lift);
        return s.hang ? 0.f : d;  // not used when hanging
      };
      // A hanging band has its ridge below and its root at the top edge, so the gradient is given
      // its end points in reverse; vgrad accepts y0 > y1. The noise wraps after the same number of
      // cells that cell was fitted to.
      Paint body = noisy(vgrad(top, s.hang ? H : 0, bottom, s.hang ? 0 : H), s.seed + 5, cell, 0.06f, cells);
      if (!s.hang) {
        draw_profile(v, top_fn, body, kInk, ow);
      } else {
        // Mirror the band: draw into a flipped coordinate system row by row.
        for (int x = 0; x < w; ++x) {
          float px = x + 0.5f;
          float t = profile_at(px, seed, lift);
          float slope = profile_at(px + 0.5f, seed, lift) - profile_at(px - 0.5f, seed, lift);
          // The same slope correction as in draw_profile, so hanging and standing bands have
          // outlines of equal width.
          float k = 1.f / std::sqrt(1 + slope * slope);
          // Ridge distance from the top edge is H - t measured from the bottom.
          float edge = H - t;
          for (int y = 0; y < h; ++y) {
            float py = y + 0.5f;
            float d = (py - edge) * k;  // negative above the ridge (inside)
            // Distance grows with y in a column, so once past the outline nothing further down can
            // be covered.
            if (d - ow > 1) break;
            RGBA& dst = v.img->at(v.ox + x, v.oy + y);
            // Same compositing as blend in the rasteriser, which is local to its own source file.
            // The body is laid over the ink afterwards, which leaves ink visible only past the
            // ridge.
            auto bl = [&](RGBA c, float cov) {
              float a = c.a * std::clamp(cov, 0.f, 1.f);
              dst.r = c.r * a + dst.r * (1 - a);
              dst.g = c.g * a + dst.g * (1 - a);
              dst.b = c.b * a + dst.b * (1 - a);
              dst.a = a + dst.a * (1 - a);
            };
            bl(kInk, 0.5f - (d - ow));
            bl(body(px, py), 0.5f - d);
          }
        }
      }
      // A lighter rim along the front ridge.
      if (layer == 0 && s.rim.a > 0) {
        // At least 3 pixels, so the rim does not vanish on low strips.
        float rim_h = std::max(3.f, H * s.rim_frac);
        for (int x = 0; x < w; ++x) {
          float px = x + 0.5f;
          float edge = s.hang ? H - profile_at(px, seed, 0) : profile_at(px, seed, 0);
          // Walks from the ridge into the body, down for a standing band and up for a hanging one;
          // the two spare steps cover the soft end.
          for (int i = 0; i < int(rim_h) + 2; ++i) {
            float py = s.hang ? edge - i - 0.5f : edge + i + 0.5f;
            int y = int(std::floor(py));
            if (y < 0 || y >= h) continue;
            float dist = std::fabs(py - edge);
            // Two ramps multiplied: one ends the rim at rim_h, the other holds it off the ridge by
            // most of an outline width. With ow = 2 and rim_h = 6 it fades in from 1.6 to 2.6
            // pixels, is full up to 5 and gone at 6.
            float cov = std::clamp(rim_h - dist, 0.f, 1.f) * std::clamp(dist - ow * 0.8f, 0.f, 1.f);
            RGBA c = s.rim;
            RGBA& dst = v.img->at(v.ox + x, v.oy + y);
            // Paints only where the pixel is more than half covered and leaves alpha alone, so the
            // light colour cannot spill past the band.
            float a = c.a * cov * (dst.a > 0.5f ? 1.f : 0.f);
            dst.r = c.r * a + dst.r * (1 - a);
            dst.g = c.g * a + dst.g * (1 - a);
            dst.b = c.b * a + dst.b * (1 - a);
          }
        }
      }
    }
    // Decoration, placed periodically so the strip still tiles.
    Rng rng(uint64_t(s.seed) * 7 + 3);
    // About one item per 40 pixels, but no fewer than 4 on a short strip.
    int count = std::max(4, w / 40);
    for (int i = 0; i < count; ++i) {
      // Each item stays in the first 80 per cent of its own slot, which spreads them out. At w =
      // 400 the slots are 40 wide, and item 2 lands between 80 and 112.
      const float x0 = (i + rng.f() * 0.8f) * W / count;
      // Takes the height at the unshifted position, so the copies drawn one width away sit at the
      // same level.
      float edge = s.hang ? H - profile_at(x0, s.seed, 0) : profile_at(x0, s.seed, 0);
      // Direction from the ridge into the body: down when standing, up when hanging.
      float inner = s.hang ? -1.f : 1.f;
      // Drawn again a strip's width to each side: what reaches past one end
      // comes back in at the other, as where the strip repeats.
      const Rng before = rng;
      for (float shift : {0.f, -W, W}) {
      // Rewinding the generator gives all three copies the same random sizes and offsets. Without
      // it, the half cut off at one end would not match the half that enters at the other.
      rng = before;
      const float x = x0 + shift;
      switch (s.decor) {
        case 1: {  // grass tufts on the ridge
          float th = std::max(4.f, H * 0.08f);
          // Three blades per tuft: the middle one is upright and tallest, the outer two lean away
          // from it. They start 2 pixels inside the ridge so no gap opens at the foot.
          for (int b = -1; b <= 1; ++b) {
            float bx = x + b * th * 0.45f;
            std::vector<Pt> blade = {{bx - th * 0.18f, edge + 2}, {bx + b * th * 0.25f, edge - th * (b ? 0.8f : 1.1f)},
                                     {bx + th * 0.18f, edge + 2}};
            draw(v, polygon(blade), shade(s.rim.a > 0 ? s.rim : s.top, 0.1f), kInk, 1.2f);
          }
          break;
        }
        case 2: {  // stones in the body
          float r = std::max(3.f, H * rng.range(0.04f, 0.08f));
          // The last factor is the depth of the body at this place, so the stone sits 15 to 60 per
          // cent of the way in, plus its own radius.
          float y = edge + inner * (r + rng.range(0.15f, 0.6f) * (s.hang ? edge : H - edge));
          // Leaves the switch, so a stone that would cross the top or bottom edge is left out. y
          // is the same in all three copies, so they are dropped together.
          if (y - r < 0 || y + r > H) break;
          draw(v, ellipse(x, y, r * 1.4f, r), vgrad(shade(s.bottom, 0.35f), y - r, shade(s.bottom, 0.1f), y + r),
               shade(s.bottom, -0.45f), 1.5f);
          break;
        }
        case 3: {  // icing drips hanging from the ridge into the body
          float r = std::clamp(H * 0.06f, 4.f, 9.f);
          // Starts halfway into the rim, in the rim's own colour, so drip and icing read as one
          // mass.
          float top_y = edge + H * s.rim_frac * 0.5f;
          float len = r * rng.range(1.f, 3.f);
          Shape drip = unite(capsule(x, top_y, x, top_y + len, r), circle(x, top_y + len, r * 1.2f));
          draw(v, drip, s.rim);
          break;
        }
        case 4: {  // speckles
          for (int k = 0; k < 3; ++k) {
            float sx = x + rng.range(-10, 10), sy = edge + inner * rng.range(0.2f, 0.9f) * (s.hang ? edge : H - edge);
            // Tests sy alone, which does not depend on the shift, so the copies skip the same
            // speckles and their random sequences stay in step.
            if (sy < 2 || sy > H - 2) continue;
            draw(v, circle(sx, sy, rng.range(1.f, 2.2f)), with_alpha(shade(s.bottom, -0.35f), 0.8f));
          }
          break;
        }
        case 5: {  // sparkles (crystals)
          float r = std::max(3.f, H * 0.05f);
          float y = edge + inner * rng.range(0.25f, 0.7f) * (s.hang ? edge : H - edge);
          if (y - r < 0 || y + r > H) break;
          // A star with four points and no rotation has its tips straight right, down, left and
          // up. Like the stones, it is dropped if it would cross an edge.
          draw(v, star(x, y, r, r * 0.4f, 4, 0), hex(0xd6f3ff), kInk, 1.2f);
          break;
        }
        default: break;
      }
      }
    }
  };
}

// Builds a cloud from overlapping circles on a flat base, united before drawing so that a single
// outline runs round the whole and none shows between the puffs. The seed varies only the puff
// sizes, and the placement that follows from them.
Recipe cloud(int seed, RGBA tint) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h) * 0.8f;
    Rng r{uint64_t(seed)};
    float pad = ow + 1.5f;
    float base = H - pad - H * 0.12f;
    std::vector<Shape> puffs;
    // Wider pictures get more puffs: 200 by 100 gives 4, and 3 is the least.
    int n = std::max(3, int(W / H * 2.2f));
    for (int i = 0; i < n; ++i) {
      float t = (i + 0.5f) / n;
      // A half sine over the width, so the puffs near the middle are larger and sit higher than
      // those at the ends.
      float bulge = std::sin(t * kPi);
      float rad = (H * 0.26f + H * 0.22f * bulge) * r.range(0.85f, 1.05f);
      float cx = pad + rad * 0.9f + t * (W - 2 * pad - rad * 1.8f) * 1.f;
      cx = std::clamp(cx, pad + rad, W - pad - rad);
      float cy = std::clamp(base - rad * 0.6f - bulge * H * 0.12f, pad + rad, H - pad - rad);
      puffs.push_back(circle(cx, cy, rad));
    }
    // The rounded bar closes the gaps between the puffs at the bottom and gives the cloud its flat
    // underside.
    puffs.push_back(rrect(pad + H * 0.1f, base - H * 0.25f, W - 2 * pad - H * 0.2f, H * 0.25f + H * 0.1f, H * 0.15f));
    Shape all = unite(puffs);
    // The tint is weak at the top and stronger at the bottom, so a coloured cloud still looks lit
    // from above.
    draw(v, all, vgrad(mix(hex(0xffffff), tint, 0.15f), pad, mix(hex(0xd3e6f7), tint, 0.5f), H - pad),
         with_alpha(mix(hex(0x7d93b8), tint, 0.3f), 1), ow);
    // A soft highlight on the upper puffs.
    shade_inside(v, translated(grow(all, -H * 0.12f), -H * 0.05f, -H * 0.07f), hex(0xffffff), 0.55f);
  };
}

// Draws one of several trees chosen by kind: 0 a round crown, 5 the same hanging from the top, 1 a
// pine, 2 a poplar, 4 a palm, and 6 and 7 the gate versions of 1 and 5. Other values fall through
// to the bare tree at the end. Each branch returns when done, so the order of the tests matters.
Recipe tree(int seed, int kind) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    Rng r(uint64_t(seed) * 13 + 5);
    RGBA bark = hex(0x8a5a34), bark_dark = hex(0x5e3b22);
    RGBA leaf = mix(hex(0x4fae4a), hex(0x2f8f5a), r.f()), leaf_light = shade(leaf, 0.3f), leaf_dark = shade(leaf, -0.3f);
    // Gate trees (6 pine, 7 hanging) stand in front of forest backdrops drawn
    // with the same recipe: a darker trunk, a heavier near-black rim and a
    // deeper olive crown keep them from melting into the trees behind.
    const bool gate = kind == 6 || kind == 7;
    // From here on shape_kind picks the silhouette, while gate only changes colours and outline
    // width.
    const int shape_kind = kind == 6 ? 1 : kind == 7 ? 5 : kind;
    // Hides the global ink under the same name, so the draw calls below use the gate's darker rim
    // without a test of their own.
    RGBA kInk = ag::kInk;
    if (gate) {
      bark = hex(0x5a3520), bark_dark = hex(0x2e1a0e);
      leaf = hex(0x3f7f24), leaf_light = hex(0x6aa83a), leaf_dark = hex(0x1f4a16);
      kInk = hex(0x120c08);
      ow *= 1.5f;
    }
    // Computed after the gate's outline has been widened, so the thicker rim still fits inside the
    // picture.
    float pad = ow + 1;
    bool hanging = shape_kind == 5;
    // Mirrors a height for the hanging tree. Trunk, crown, gradient and highlight all pass through
    // it; a new part that does not would end up at the wrong end.
    auto flipY = [&](float y) { return hanging ? H - y : y; };
    if (shape_kind == 0 || shape_kind == 5) {  // round broad crown
      float trunk_w = std::max(4.f, W * 0.14f);
      float crx = W * 0.5f - pad;
      float cry = std::min(H * 0.36f, crx * 1.4f);
      float crown_cy = pad + cry;
      // The trunk runs up to the middle of the crown and is drawn first, so the crown hides its
      // upper end. Flipping reverses the order of the corners, which polygon does not mind.
      Shape trunk = polygon({{W / 2 - trunk_w * 0.5f, flipY(H - pad)},
                             {W / 2 - trunk_w * 0.35f, flipY(crown_cy)},
                             {W / 2 + trunk_w * 0.35f, flipY(crown_cy)},
                             {W / 2 + trunk_w * 0.5f, flipY(H - pad)}});
      draw(v, trunk, hgrad(bark, W / 2 - trunk_w, bark_dark, W / 2 + trunk_w), kInk, ow);
      std::vector<Shape> blobs;
      int n = 7;
      float br0 = std::min(crx, cry) * 0.5f;
      for (int i = 0; i < n; ++i) {
        // Seven blobs spread around the crown with up to 0.4 radians of jitter. Their centres are
        // pulled in by their own radius, so they do not reach past crx and cry.
        float a = i * 2 * kPi / n + r.f() * 0.4f;
        float br = br0 * r.range(0.9f, 1.1f);
        float bx = W / 2 + std::cos(a) * (crx - br);
        float by = crown_cy + std::sin(a) * (cry - br);
        blobs.push_back(circle(bx, flipY(by), br));
      }
      // Fills the middle, which the ring of blobs could leave open.
      blobs.push_back(ellipse(W / 2, flipY(crown_cy), crx * 0.7f, cry * 0.7f));
      Shape crown = unite(blobs);
      draw(v, crown, vgrad(leaf_light, flipY(pad), leaf_dark, flipY(crown_cy + cry)), kInk, ow);
      shade_inside(v, ellipse(W / 2 - crx * 0.25f, flipY(crown_cy - cry * 0.35f), crx * 0.45f, cry * 0.35f), shade(leaf_light, 0.25f), 0.35f);
      return;
    }
    if (shape_kind == 1 || shape_kind == 2) {  // pine (tiers) or poplar (tall oval)
      float trunk_w = std::max(3.f, W * 0.16f);
      float trunk_h = H * 0.12f;
      // The trunk is 4 pixels longer than its visible part, so it reaches up under the crown and
      // no gap shows.
      draw(v, rrect(W / 2 - trunk_w / 2, H - pad - trunk_h - 4, trunk_w, trunk_h + 4, 2),
           hgrad(bark, W / 2 - trunk_w, bark_dark, W / 2 + trunk_w), kInk, ow);
      float top = pad, bottom = H - pad - trunk_h;
      if (shape_kind == 2) {
        Shape body = ellipse(W / 2, (top + bottom) / 2, W / 2 - pad, (bottom - top) / 2);
        draw(v, body, hgrad(leaf_light, pad, leaf_dark, W - pad), kInk, ow);
        for (int i = 1; i < 6; ++i) {
          float y = top + (bottom - top) * i / 6.f;
          // Half the width of the ellipse at this height, so the strokes follow the outline. At i
          // = 3 it is the full half width, at i = 1 about 0.75 of it. The max guards the square
          // root against rounding at the ends.
          float half = (W / 2 - pad) * std::sqrt(std::max(0.f, 1 - std::pow((y - (top + bottom) / 2) / ((bottom - top) / 2), 2.f)));
          draw(v, capsule(W / 2 - half * 0.5f, y, W / 2 + half * 0.1f, y + (bottom - top) * 0.04f, std::max(0.8f, W * 0.02f)),
               with_alpha(leaf_dark, 0.7f));
        }
        return;
      }
      // Slim pictures get more tiers: 50 by 200 gives 4, within limits of 3 and 7.
      int tiers = std::clamp(int(H / W * 1.2f), 3, 7);
      std::vector<Shape> tri;
      for (int i = 0; i < tiers; ++i) {
        // Each tier is one and a half steps tall but starts one step after the last, so neighbours
        // overlap by half a step. The extra 0.5 in the divisor makes the lowest tier end exactly
        // at bottom.
        float t0 = top + (bottom - top) * i / (tiers + 0.5f);
        float t1 = top + (bottom - top) * (i + 1.5f) / (tiers + 0.5f);
        // Tiers widen downward, and the lowest takes the full width. With four tiers, the top one
        // has 0.59 of it.
        float half = (W / 2 - pad) * (0.45f + 0.55f * (i + 1) / tiers);
        tri.push_back(polygon({{W / 2, t0}, {W / 2 + half, t1}, {W / 2 - half, t1}}));
      }
      // United first, so the outline follows the jagged silhouette and draws no lines between
      // tiers.
      Shape body = unite(tri);
      draw(v, body, hgrad(leaf_light, pad, leaf_dark, W - pad), kInk, ow);
      return;
    }
    if (kind == 4) {  // palm
      float trunk_top = H * 0.24f;
      float sway = W * 0.04f;
      std::vector<Pt> pts;
      for (int i = 0; i <= 10; ++i) {
        float t = i / 10.f;
        // Dividing by sin(2.2) makes the trunk end exactly sway to the right of the middle. On the
        // way it bulges a little further, which gives the curve.
        pts.push_back({W / 2 + std::sin(t * 2.2f) * sway / std::sin(2.2f), H - pad - t * (H - pad - trunk_top)});
      }
      float trunk_r = std::max(2.f, W * 0.06f);
      draw(v, stroke(pts, trunk_r), hgrad(hex(0xc08a4a), 0, hex(0x8a5a30), W), kInk, ow);
      for (int i = 1; i < 10; i += 2)  // bark rings
        draw(v, capsule(pts[i].x - trunk_r * 0.8f, pts[i].y, pts[i].x + trunk_r * 0.8f, pts[i].y + trunk_r * 0.3f,
                        std::max(0.8f, ow * 0.35f)),
             with_alpha(hex(0x6e4424), 0.8f));
      // Fronds: tapered drooping leaves whose reach is bounded by the nearer
      // side, so the crown never runs off the picture.
      float cx = pts.back().x, cy = trunk_top;
      float leaf_w = std::max(3.f, W * 0.085f);
      // Takes the distance to the nearer side and leaves room for the padding and the outline.
      float reach = std::min(cx, W - cx) - pad - ow - 1;
      float droop = std::min(H * 0.14f, reach * 0.7f);
      // Degrees, 0 = right; upright fronds first so the drooping ones overlap them.
      static const float angles[] = {-100, -75, -130, -45, -160, -18, -185, 5};
      for (float deg : angles) {
        float a = deg * kPi / 180;
        float dx = std::cos(a), dy = std::sin(a);
        // Level fronds get the full reach, upright ones 70 per cent.
        float len = reach * (0.7f + 0.3f * std::fabs(dx));
        // Quadratic curve: out along the angle, tip sagging down by `droop`.
        Pt p0{cx, cy}, p1{cx + dx * len * 0.55f, cy + dy * len * 0.55f - droop * 0.2f},
            p2{cx + dx * len, cy + dy * len * 0.45f + droop * std::fabs(dx)};
        // Point on the quadratic curve: p0 at t = 0, p2 at t = 1, with p1 pulling the middle
        // outward.
        auto at = [&](float t) {
          float u = 1 - t;
          return Pt{u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
        };
        std::vector<Pt> upper, lower, rib;
        for (int k = 0; k <= 12; ++k) {
          float t = k / 12.f;
          // Points just before and after t give the direction of the curve; at the two ends one of
          // them is held at the end point.
          Pt c = at(t), n = at(std::min(1.f, t + 0.02f)), b = at(std::max(0.f, t - 0.02f));
          // The lower limit keeps the division below from failing when a frond is so short that
          // both points coincide.
          float tx = n.x - b.x, ty = n.y - b.y, tl = std::max(1e-4f, std::hypot(tx, ty));
          // The width is zero at the stem, greatest near t = 0.45 and zero again from about 0.91
          // on. At these 13 samples the second factor alternates between 0.85 and 1, which gives
          // the leaf a notched edge.
          float half = leaf_w * std::sin(kPi * std::min(1.f, t * 1.1f)) * (0.85f + 0.15f * std::fabs(std::sin(t * kPi * 6)));
          auto inside = [&](float x) { return std::clamp(x, pad + ow, W - pad - ow); };
          upper.push_back({inside(c.x - ty / tl * half), c.y + tx / tl * half});
          lower.push_back({inside(c.x + ty / tl * half), c.y - tx / tl * half});
          rib.push_back(c);
        }
        std::vector<Pt> outline_pts = upper;
        // The lower edge is appended backwards so that the points run once round the leaf; in
        // forward order the outline would cross itself.
        outline_pts.insert(outline_pts.end(), lower.rbegin(), lower.rend());
        Shape frond = polygon(outline_pts);
        draw(v, frond, vgrad(leaf_light, cy - len * 0.5f, leaf_dark, cy + droop), kInk, ow);
        // Clipped to the frond, so the rib does not stick out where the leaf narrows to nothing.
        draw(v, intersect(stroke(rib, std::max(0.8f, ow * 0.3f)), frond), with_alpha(leaf_dark, 0.8f));
      }
      for (int i = 0; i < 3; ++i)  // coconuts
        draw(v, circle(cx + (i - 1) * leaf_w * 0.9f, cy + leaf_w * (i == 1 ? 1.1f : 0.7f), leaf_w * 0.6f),
             radial(hex(0x9a6a3a), cx - leaf_w, cy, leaf_w * 1.5f, hex(0x5e3b22)), kInk, ow * 0.7f);
      return;
    }
    // Bare tree.
    draw(v, stroke({{W / 2, H - pad}, {W / 2, H * 0.35f}}, std::max(2.f, W * 0.08f)), bark, kInk, ow);
    // Branches alternate left and right at 0.40, 0.52, 0.64 and 0.76 of the height, each rising
    // outward.
    for (int i = 0; i < 4; ++i) {
      float y = H * (0.4f + 0.12f * i);
      float s = (i % 2) ? 1.f : -1.f;
      draw(v, stroke({{W / 2, y}, {W / 2 + s * W * 0.3f, y - H * 0.1f}}, std::max(1.5f, W * 0.04f)), bark, kInk, ow);
    }
  };
}

// Kind 3 fills the view with texture and kind 4 draws a bar; both return early. The others share
// the path below: kind 2 is a spire, kind 1 a boulder whose width varies more, and any other value
// a plain boulder. The seed fixes the outline and the cracks.
Recipe rock(int seed, RGBA base, int kind) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    Rng r(uint64_t(seed) * 31 + 7);
    if (kind == 3) {  // tileable rock texture
      fill_all(v, [&](float x, float y) {
        // The period is the number of whole 24 pixel cells in the width, so the ends join exactly
        // when w is a multiple of 24. The cracks below use 40 pixel cells in the same way; a width
        // of 120 suits both.
        float n = fbm(x / 24, y / 24, seed, 4, std::max(1, w / 24));
        // Noise crosses 0.5 along winding lines, and the narrow band around that value becomes a
        // dark crack.
        float cracks = std::fabs(fbm(x / 40, y / 40, seed + 9, 3, std::max(1, w / 40)) - 0.5f) < 0.03f ? -0.35f : 0.f;
        return shade(base, (n - 0.5f) * 0.5f + cracks);
      });
      return;
    }
    if (kind == 4) {  // a bar of stone that fills its frame, as the turning bars' bodies do
      Shape body = rrect(pad, pad, W - 2 * pad, H - 2 * pad, std::min(W, H) * 0.12f);
      draw(v, body, hgrad(shade(base, 0.3f), pad, shade(base, -0.3f), W - pad), kInk, ow);
      // Intersecting with the body keeps the light stripe off the outline.
      shade_inside(v, intersect(body, rrect(W * 0.18f, pad, W * 0.16f, H - 2 * pad, 0)), shade(base, 0.5f), 0.4f);
      for (int i = 0; i < 4; ++i) {
        float y = H * (0.15f + 0.22f * i) + r.range(-H, H) * 0.03f;
        draw(v, stroke({{W * 0.35f, y}, {W * 0.55f, y + H * 0.04f}, {W * 0.7f, y + H * 0.02f}}, std::max(0.8f, ow * 0.35f)),
             with_alpha(shade(base, -0.5f), 0.7f));
      }
      return;
    }
    std::vector<Pt> pts;
    int n = 9;
    for (int i = 0; i < n; ++i) {
      // Angles from 180 to 360 degrees have a negative sine, which means upward here, so the first
      // and last points lie on the base line.
      float a = kPi + i * kPi / (n - 1);  // upper half outline, left to right
      float rx = (W / 2 - pad) * r.range(0.85f, 1.f), ry = (H - 2 * pad) * r.range(0.8f, 1.f);
      if (kind == 1) rx = (W / 2 - pad) * r.range(0.8f, 1.f);
      float px = W / 2 + std::cos(a) * rx;
      float py = H - pad + std::sin(a) * ry;
      if (kind == 2) py = H - pad + std::sin(a) * ry * (1 - 0.0f) - 0.f, px = W / 2 + std::cos(a) * rx * (0.3f + 0.7f * std::fabs(std::cos(a)));
      // Holds each point inside the padding so the outline is not cut off.
      pts.push_back({std::clamp(px, pad, W - pad), std::clamp(py, pad, H - pad)});
    }
    if (kind == 2) {  // stalagmite: a tall tapering spire
      // Replaces the outline made above. The loop has still used up random numbers, so the cracks
      // further down depend on it having run.
      pts = {{pad, H - pad}, {W * 0.25f, H * 0.55f}, {W * 0.4f, H * 0.2f}, {W * 0.5f, pad}, {W * 0.62f, H * 0.3f},
             {W * 0.78f, H * 0.6f}, {W - pad, H - pad}};
    }
    // Closes the base with square corners. For the spire these repeat existing points, and the
    // zero-length edges change neither the distance nor the sign in polygon.
    pts.push_back({W - pad, H - pad});
    pts.push_back({pad, H - pad});
    Shape body = polygon(pts);
    draw(v, body, vgrad(shade(base, 0.25f), pad, shade(base, -0.25f), H - pad), kInk, ow);
    // Facets: a light plane on the left, cracks.
    shade_inside(v, intersect(body, polygon({{0, 0}, {W * 0.45f, 0}, {W * 0.3f, H}, {0, H}})), shade(base, 0.45f), 0.35f);
    for (int i = 0; i < 3; ++i) {
      float x = r.range(W * 0.3f, W * 0.75f), y = r.range(H * 0.35f, H * 0.8f);
      draw(v, stroke({{x, y}, {x + r.range(-W, W) * 0.08f, y + H * 0.1f}, {x + r.range(-W, W) * 0.05f, y + H * 0.18f}},
                     std::max(0.8f, ow * 0.35f)),
           with_alpha(shade(base, -0.5f), 0.7f));
    }
  };
}

Recipe ice_tower() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    Shape body = rrect(pad, pad, W - 2 * pad, H - 2 * pad, W * 0.2f);
    draw(v, body, hgrad(hex(0xe8fbff), pad, hex(0x7fc4e8), W - pad), hex(0x2d4a7a), ow);
    // One streak per 1.1 widths, enough to reach the foot: 50 by 200 gives 5. A streak that starts
    // below the picture is cut off by the clipping in draw.
    for (int i = 0; i < int(H / W) + 1; ++i) {
      float y = pad + (i + 0.5f) * W * 1.1f;
      draw(v, stroke({{W * 0.3f, y}, {W * 0.55f, y + W * 0.35f}}, std::max(1.f, W * 0.03f)), with_alpha(hex(0xffffff), 0.8f));
    }
    draw(v, rrect(W * 0.22f, pad + 4, W * 0.12f, H - 2 * pad - 8, W * 0.06f), with_alpha(hex(0xffffff), 0.55f));
  };
}

Recipe cactus() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    float tw = W * 0.36f;
    // Body and both arms are one shape, so no ink line separates them. Each arm is a bent stroke
    // that starts at the middle of the trunk, with its start hidden inside it.
    Shape s = unite({rrect(W / 2 - tw / 2, pad, tw, H - 2 * pad, tw / 2),
                     stroke({{W / 2, H * 0.55f}, {pad + W * 0.12f, H * 0.55f}, {pad + W * 0.12f, H * 0.3f}}, W * 0.1f),
                     stroke({{W / 2, H * 0.45f}, {W - pad - W * 0.12f, H * 0.45f}, {W - pad - W * 0.12f, H * 0.22f}}, W * 0.1f)});
    draw(v, s, hgrad(hex(0x7fd36b), 0, hex(0x3f9a4a), W), kInk, ow);
    // Six light dots, alternately 3 pixels left and right of the middle.
    for (int i = 0; i < 6; ++i) draw(v, circle(W / 2 + ((i % 2) ? 3.f : -3.f), H * (0.15f + i * 0.13f), 1.2f), hex(0xfff3c4));
  };
}

Recipe lollipop(RGBA a, RGBA b) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    float r = W / 2 - pad;
    float stick_w = std::max(3.f, W * 0.1f);
    draw(v, rrect(W / 2 - stick_w / 2, pad + r, stick_w, H - 2 * pad - r, stick_w / 2), hgrad(hex(0xffffff), W / 2 - stick_w,
                                                                                              hex(0xd9cfc4), W / 2 + stick_w),
         kInk, ow);
    float cy = pad + r;
    // The disc is flattened when the frame is low for its width, as its half height is limited to
    // 0.3 of H. The spiral further down uses the same limit and must change along with it.
    Shape disc = ellipse(W / 2, cy, r, std::min(r, H * 0.3f));
    draw(v, disc, a, kInk, ow);
    // Swirl: a spiral stroke of the second colour.
    std::vector<Pt> sp;
    float ry = std::min(r, H * 0.3f);
    for (int i = 0; i <= 80; ++i) {
      // The radius grows evenly with t while the angle makes four and a half turns, reaching 0.9
      // of the disc. That is about 18 points per turn, enough to look round.
      float t = i / 80.f;
      float ang = t * 4.5f * 2 * kPi;
      sp.push_back({W / 2 + std::cos(ang) * r * t * 0.9f, cy + std::sin(ang) * ry * t * 0.9f});
    }
    // Clipped to the disc, so the swirl does not paint over the ink rim.
    draw(v, intersect(stroke(sp, std::max(1.5f, r * 0.09f)), disc), b);
    shade_inside(v, ellipse(W / 2 - r * 0.35f, cy - ry * 0.4f, r * 0.3f, ry * 0.18f), hex(0xffffff), 0.6f);
  };
}

Recipe candy_cane() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    float t = W * 0.17f;
    float hr = W / 2 - pad - t;
    // The shaft runs down the right-hand side and the hook curls over to the
    // left, where the levels' cane bodies have them.
    std::vector<Pt> pts;
    for (int i = 0; i <= 16; ++i) {
      float a = kPi + i * kPi / 16;
      // The minus sign makes the arc start on the right, pass over the top and end on the left.
      pts.push_back({W / 2 - std::cos(a) * hr, pad + t + hr + std::sin(a) * hr});
    }
    pts.push_back({W / 2 - hr, pad + t + hr + W * 0.12f});  // the tip stops where the body's hook does
    // The foot of the shaft comes first, so the segment from it to the first arc point forms the
    // whole straight part.
    std::vector<Pt> all = {{W / 2 + hr, H - pad - t}};
    all.insert(all.end(), pts.begin(), pts.end());
    Shape cane = stroke(all, t);
    draw(v, cane, hex(0xfff8f0), kInk, ow);
    std::vector<Shape> stripes;
    // Stripes rise by 0.6 W from left to right, so the range extends one width beyond both ends to
    // cover the corners. Each is t tall and repeats every 2.6 t.
    for (float y = -W; y < H + W; y += t * 2.6f) stripes.push_back(polygon({{0, y}, {W, y - W * 0.6f}, {W, y - W * 0.6f + t}, {0, y + t}}));
    // Uses the cane as mask, so the ink around it stays dark; at strength 1 the red fully replaces
    // the cream.
    shade_inside(v, intersect(cane, unite(stripes)), hex(0xe83a4f), 1.f);
  };
}

Recipe cherry() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // Limited by both sides, so two cherries fit next to each other and leave room for the stems.
    float r = std::min(W * 0.26f, H * 0.24f);
    float y = H - ow - 1 - r;
    // Stems and leaf come before the fruit, so the cherries cover the lower ends of the stems.
    draw(v, stroke({{W * 0.3f, y - r * 0.5f}, {W * 0.5f, H * 0.25f}, {W * 0.62f, ow + 2}}, std::max(1.5f, W * 0.03f)), hex(0x6a8f2a), kInk, ow * 0.7f);
    draw(v, stroke({{W * 0.7f, y - r * 0.5f}, {W * 0.62f, ow + 2}}, std::max(1.5f, W * 0.03f)), hex(0x6a8f2a), kInk, ow * 0.7f);
    draw(v, ellipse(W * 0.72f, ow + 2 + H * 0.07f, W * 0.16f, H * 0.06f), hex(0x5fbf45), kInk, ow * 0.7f);
    for (float cx : {W * 0.3f, W * 0.7f}) {
      // The centre of the gradient is shifted up and left, towards the white highlight.
      draw(v, circle(cx, y, r), radial(hex(0xff6b6b), cx - r * 0.3f, y - r * 0.3f, r * 1.4f, hex(0xb3142a)), kInk, ow);
      draw(v, ellipse(cx - r * 0.35f, y - r * 0.35f, r * 0.22f, r * 0.14f), with_alpha(hex(0xffffff), 0.8f));
    }
  };
}

// Picks a sweet by number; a value without a case gets the wrapped sweet. The fixed generator
// seeds make each kind look the same on every run.
Recipe pastry(int kind) {
  return [kind](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    float cx = W / 2, cy = H / 2, rx = W / 2 - pad, ry = H / 2 - pad;
    switch (kind) {
      case 0: case 1: {  // cookies with chips
        Shape c = ellipse(cx, cy, rx, ry);
        draw(v, c, radial(hex(0xf0c27a), cx - rx * 0.3f, cy - ry * 0.3f, rx * 1.3f, hex(0xc98a3e)), kInk, ow);
        // The seed differs between the two cookies, so their chips lie differently as well as
        // having another colour.
        Rng r(kind + 3);
        for (int i = 0; i < 6; ++i)
          draw(v, circle(cx + r.range(-0.6f, 0.6f) * rx, cy + r.range(-0.6f, 0.6f) * ry, rx * 0.1f), kind ? hex(0xff7eb6) : hex(0x5a3418));
        break;
      }
      case 2: {  // croissant
        std::vector<Pt> arc;
        for (int i = 0; i <= 12; ++i) {
          // Runs over the upper side from 198 to 342 degrees, so the tips point down. The arc's
          // centre is lowered to bring the curve to the middle of the frame.
          float a = kPi * (1.1f + 0.8f * i / 12.f);
          arc.push_back({cx + std::cos(a) * rx * 0.7f, cy + ry * 0.55f + std::sin(a) * ry * 0.8f});
        }
        Shape s = stroke(arc, ry * 0.35f);
        draw(v, s, vgrad(hex(0xf7c46a), pad, hex(0xc47a2c), H - pad), kInk, ow);
        // Creases at points 3, 6 and 9, leaving the tips plain.
        for (int i = 3; i < 11; i += 3) draw(v, capsule(arc[i].x, arc[i].y - ry * 0.3f, arc[i].x, arc[i].y + ry * 0.3f, 1), with_alpha(kInk, 0.5f));
        break;
      }
      case 3: {  // cupcake
        draw(v, polygon({{cx - rx * 0.75f, cy}, {cx + rx * 0.75f, cy}, {cx + rx * 0.55f, H - pad}, {cx - rx * 0.55f, H - pad}}),
             hex(0x5fb0e8), kInk, ow);
        Shape top = unite({ellipse(cx, cy - ry * 0.05f, rx * 0.9f, ry * 0.4f), circle(cx, cy - ry * 0.45f, rx * 0.5f)});
        draw(v, top, vgrad(hex(0xffd1ea), pad, hex(0xff8cc6), cy), kInk, ow);
        draw(v, circle(cx, pad + rx * 0.18f, rx * 0.18f), hex(0xe8283f), kInk, ow * 0.7f);
        break;
      }
      case 4: {  // donut
        // Cutting the hole out of the shape leaves it transparent and gives it an outline of its
        // own.
        Shape d = subtract(ellipse(cx, cy, rx, ry), ellipse(cx, cy, rx * 0.32f, ry * 0.32f));
        draw(v, d, hex(0xd99a55), kInk, ow);
        // The hole in the icing is larger than the one in the dough, 0.42 against 0.32, so a ring
        // of dough stays visible.
        Shape icing = subtract(ellipse(cx, cy - ry * 0.04f, rx * 0.85f, ry * 0.8f), ellipse(cx, cy, rx * 0.42f, ry * 0.42f));
        draw(v, icing, hex(0xff87c3));
        Rng r(9);
        for (int i = 0; i < 9; ++i) {
          // Between 0.5 and 0.75 of the radius the centres of the sprinkles lie on the icing.
          float a = r.f() * 2 * kPi, rr = r.range(0.5f, 0.75f);
          float sx = cx + std::cos(a) * rx * rr, sy = cy + std::sin(a) * ry * rr;
          draw(v, capsule(sx - 1.5f, sy, sx + 1.5f, sy + 1, 1), i % 2 ? hex(0xfff36b) : hex(0x6be3ff));
        }
        break;
      }
      case 5: {  // macaroon
        // The shells cover 0 to 0.85 and 1.1 to 1.95 of ry below the top padding. The filling,
        // drawn last, spans 0.82 to 1.18 and so closes the gap between them.
        for (int i = 0; i < 2; ++i) draw(v, rrect(pad, pad + i * ry * 1.1f, rx * 2, ry * 0.85f, ry * 0.4f), hex(0xa8e6a1), kInk, ow);
        draw(v, rrect(pad + rx * 0.1f, cy - ry * 0.18f, rx * 1.8f, ry * 0.36f, ry * 0.15f), hex(0xfff4e0), kInk, ow * 0.6f);
        break;
      }
      case 6: {  // pie slice
        draw(v, polygon({{pad, H - pad - ry * 0.5f}, {W - pad, pad + ry * 0.3f}, {W - pad, H - pad}, {pad, H - pad}}),
             vgrad(hex(0xf2c27c), pad, hex(0xc68643), H), kInk, ow);
        draw(v, polygon({{pad + 2, H - pad - ry * 0.5f}, {W - pad - 2, pad + ry * 0.3f}, {W - pad - 2, pad + ry * 0.75f}, {pad + 2, H - pad - ry * 0.15f}}),
             hex(0xb02a4a));
        break;
      }
      case 7: case 8: {  // pop tarts
        draw(v, rrect(pad, pad, rx * 2, ry * 2, rx * 0.15f), hex(0xf0c78a), kInk, ow);
        draw(v, rrect(pad + rx * 0.2f, pad + ry * 0.2f, rx * 1.6f, ry * 1.6f, rx * 0.15f), kind == 7 ? hex(0xff9ed2) : hex(0xb68cff));
        Rng r(kind);
        for (int i = 0; i < 7; ++i) {
          float sx = cx + r.range(-0.6f, 0.6f) * rx, sy = cy + r.range(-0.6f, 0.6f) * ry;
          draw(v, capsule(sx - 1.5f, sy, sx + 1.5f, sy, 1), i % 2 ? hex(0xffffff) : hex(0xff4f7a));
        }
        break;
      }
      case 9: case 10: {  // star cookies
        Shape s = star(cx, cy + ry * 0.05f, std::min(rx, ry), std::min(rx, ry) * 0.5f, 5);
        draw(v, s, radial(hex(0xf6d08a), cx, cy, rx, hex(0xcf8d3f)), kInk, ow);
        // A negative growth gives an inset star for the icing that keeps an even border of cookie.
        draw(v, grow(s, -std::min(rx, ry) * 0.2f), kind == 9 ? hex(0xfff0a8) : hex(0xa8e1ff));
        break;
      }
      default: {  // wrapped sweet
        // The tips of the wrapper reach 0.3 rx from the middle, inside the sweet's 0.5, so the
        // sweet drawn last hides them.
        draw(v, polygon({{pad, pad}, {cx - rx * 0.3f, cy}, {pad, H - pad}}), hex(0xffd23f), kInk, ow);
        draw(v, polygon({{W - pad, pad}, {cx + rx * 0.3f, cy}, {W - pad, H - pad}}), hex(0xffd23f), kInk, ow);
        draw(v, ellipse(cx, cy, rx * 0.5f, ry * 0.5f), hex(0xff5a7a), kInk, ow);
        break;
      }
    }
  };
}

Recipe candy_mountains() {
  return [](View& v, int w, int h) {
    BandStyle far{hex(0xf3b6e6), hex(0xd98ad8), hex(0xffffff, 0.9f), Ridge::Jagged, 0.78f, 0.2f, 11, false, 0, 1};
    // Both ranges draw over the same view, so the far one must come first for the near hills to
    // cover its lower part.
    band(far)(v, w, h);
    BandStyle near{hex(0xffc6dd), hex(0xf29bc0), hex(0xfffbe8), Ridge::Hills, 0.45f, 0.12f, 12, false, 3, 1};
    band(near)(v, w, h);
  };
}

Recipe icecream_hills() {
  return [](View& v, int w, int h) {
    BandStyle s{hex(0xfff1c9), hex(0xf1c98a), hex(0xffffff, 0.9f), Ridge::Scallops, 0.72f, 0.16f, 21, false, 3, 1};
    band(s)(v, w, h);
    // The second band uses another seed and a lower ridge, so the scoops behind remain visible
    // above it.
    BandStyle c{hex(0xb5f0d8), hex(0x7cd8b5), hex(0xffffff, 0.8f), Ridge::Scallops, 0.42f, 0.12f, 22, false, 5, 1};
    band(c)(v, w, h);
  };
}

Recipe water_band() {
  return [](View& v, int w, int h) {
    BandStyle s{hex(0x7fd3f0), hex(0x2f7fbf), hex(0xdff7ff, 0.9f), Ridge::Waves, 0.88f, 0.08f, 41, false, 0, 1};
    band(s)(v, w, h);
    float W = float(w), H = float(h);
    Rng r(5);
    // One glint per 30 pixels of width. Those that run past the right edge are clipped, not
    // wrapped round.
    for (int i = 0; i < w / 30; ++i) {
      float x = r.f() * W, y = H * r.range(0.35f, 0.9f);
      draw(v, capsule(x, y, x + r.range(8, 22), y, 1.2f), with_alpha(hex(0xffffff), 0.6f));
    }
  };
}

Recipe island() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    draw(v, ellipse(W / 2, H - pad - H * 0.18f, W / 2 - pad, H * 0.2f), vgrad(hex(0xf6d58b), H * 0.6f, hex(0xd9a55a), H), kInk, ow);
    draw(v, ellipse(W * 0.55f, H - pad - H * 0.3f, W * 0.3f, H * 0.16f), hex(0x5fbf45), kInk, ow);
    // A smaller view over the same image, starting 20 per cent in from the left and covering the
    // upper 70 per cent, lets the palm recipe scale itself to that area. draw clips to the view
    // and not to the image, so a sub-view must lie within the image.
    View sub(*v.img, v.ox + int(W * 0.2f), v.oy, std::max(4, int(W * 0.3f)), std::max(4, int(H * 0.7f)));
    tree(4, 4)(sub, sub.w, sub.h);
  };
}

Recipe boat(bool longboat) {
  return [longboat](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    // The longboat's deck lies higher in the frame, which gives it a deeper hull.
    float deck = longboat ? H * 0.45f : H * 0.62f;
    draw(v, polygon({{pad, deck}, {W - pad, deck}, {W * 0.82f, H - pad}, {W * 0.18f, H - pad}}),
         vgrad(hex(0xb8753a), deck, hex(0x7a4520), H), kInk, ow);
    draw(v, rrect(pad + 2, deck, W - 2 * pad - 4, std::max(3.f, H * 0.06f), 2), hex(0xe0a25a));
    if (longboat) {
      for (int i = 0; i < 5; ++i) draw(v, circle(W * (0.2f + 0.15f * i), deck + H * 0.2f, std::max(2.f, H * 0.06f)), hex(0xf2e3c0), kInk, ow * 0.6f);
      // A mast standing up from the deck near the bow, a yard across it and a
      // square sail hanging from the yard, bellied by the wind, a pennant at
      // the top. Scenes seat captives along the middle of the deck, drawn
      // under the boat, so that stays open sky.
      const float mast_w = std::max(2.5f, H * 0.05f), mx = W * 0.86f, top = pad + 2;
      const float yard_y = top + (deck - top) * 0.3f, foot_y = deck - (deck - top) * 0.3f;
      // The sail's half width is limited by the mast's height too, so it stays in proportion in
      // low frames.
      const float half = std::min(W * 0.045f, (deck - top) * 0.4f);
      draw(v, rrect(mx - mast_w / 2, top, mast_w, deck - top + 2, mast_w / 2), hex(0x7a4a26), kInk, ow * 0.6f);
      std::vector<Pt> sail;
      for (int i = 0; i <= 12; ++i) sail.push_back({mx - half + 2 * half * i / 12.f, yard_y});
      for (int i = 0; i <= 12; ++i) {
        const float t = i / 12.f;
        // Runs back from right to left to close the sail. The foot is 6 per cent wider than the
        // top, and its middle is lifted slightly, which makes the cloth look full.
        sail.push_back({mx + half * 1.06f - 2 * half * 1.06f * t, foot_y - std::sin(t * 3.14159265f) * (deck - top) * 0.05f});
      }
      Shape cloth = polygon(sail);
      draw(v, cloth, vgrad(hex(0xfffaf0), yard_y, hex(0xe8dcc4), foot_y), kInk, ow * 0.8f);
      shade_inside(v, rrect(mx - half * 0.12f, yard_y, half * 0.24f, foot_y - yard_y, 0), hex(0xe85a4a), 0.9f);
      draw(v, rrect(mx - half * 1.12f, yard_y - mast_w * 0.4f, half * 2.24f, mast_w * 0.8f, mast_w * 0.4f), hex(0x7a4a26), kInk, ow * 0.5f);
      draw(v, polygon({{mx + mast_w / 2, top + 1}, {mx + mast_w / 2 + half * 0.45f, top + (yard_y - top) * 0.45f}, {mx + mast_w / 2, yard_y - mast_w}}),
           hex(0xe85a4a), kInk, ow * 0.5f);
    } else {
      draw(v, capsule(W * 0.5f, deck, W * 0.5f, pad + 2, std::max(1.5f, W * 0.025f)), hex(0x6b4526), kInk, ow * 0.6f);
      // Two triangular sails, each 2 pixels from the middle, so the mast shows between them.
      draw(v, polygon({{W * 0.5f - 2, pad + 4}, {W * 0.5f - 2, deck - 6}, {pad + 4, deck - 6}}), hex(0xfff6e8), kInk, ow);
      draw(v, polygon({{W * 0.5f + 2, pad + 10}, {W * 0.5f + 2, deck - 6}, {W - pad - 6, deck - 6}}), hex(0xe85a4a), kInk, ow);
    }
  };
}

Recipe truck_body() {
  // An open flatbed facing right: captives ride on the bed and the driver shows
  // through the cab's open window, so nothing here may be a closed box.
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    RGBA paint = hex(0xff8a3d), paint_dark = hex(0xd8552a), trim = hex(0x5a4a52);
    // Heights are fractions of the frame and shared by rails, cab and deck, so moving bed_y moves
    // all three together.
    float bed_y = H * 0.74f, frame_bot = H * 0.93f;
    float cab_x = W * 0.64f, roof_y = pad + H * 0.04f;
    // Low side rails along the bed, behind the chassis so the deck edge covers their feet.
    float rail_top = bed_y - H * 0.2f, rail_w = std::max(2.f, H * 0.03f);
    std::vector<Shape> rails = {rrect(pad, rail_top, W * 0.05f, bed_y - rail_top + 2, rail_w)};
    rails.push_back(rrect(pad, rail_top, cab_x - pad, rail_w * 2, rail_w));
    for (int i = 1; i < 4; ++i) {
      float x = pad + (cab_x - pad) * i / 4.f;
      // Posts reach 2 pixels below the deck line, where the deck drawn later covers their ends.
      rails.push_back(rrect(x - rail_w, rail_top, rail_w * 2, bed_y - rail_top + 2, rail_w));
    }
    draw(v, unite(rails), vgrad(shade(paint, 0.1f), rail_top, paint_dark, bed_y), kInk, ow * 0.8f);
    // Cab: a frame around a window, a short hood in front.
    Shape cabin = unite(polygon({{cab_x, bed_y + 2}, {cab_x, roof_y + H * 0.06f}, {cab_x + H * 0.06f, roof_y},
                                 {W * 0.9f, roof_y}, {W - pad, H * 0.46f}, {W - pad, bed_y + 2}}),
                        rrect(cab_x, roof_y, W * 0.2f, H * 0.3f, H * 0.06f));
    Shape window = polygon({{cab_x + W * 0.06f, roof_y + H * 0.08f}, {W * 0.88f, roof_y + H * 0.08f},
                            {W - pad - W * 0.035f, H * 0.5f}, {cab_x + W * 0.06f, H * 0.5f}});
    // Cutting the window out leaves real transparency, so a figure placed behind the truck is
    // visible. The outline also follows the edge of the opening.
    Shape cab = subtract(cabin, window);
    draw(v, cab, vgrad(hex(0xff9f50), roof_y, paint_dark, bed_y), kInk, ow);
    // A faint pane, so the hole reads as glass without hiding the driver.
    draw(v, window, with_alpha(hex(0xd8f2ff), 0.12f));
    draw(v, rrect(W * 0.86f, H * 0.58f, W * 0.08f, H * 0.05f, H * 0.025f), trim);  // door handle
    draw(v, rrect(W - pad - W * 0.03f, H * 0.56f, W * 0.03f, H * 0.08f, H * 0.02f), hex(0xfff3b0), kInk, ow * 0.6f);
    // Flat deck and chassis.
    draw(v, rrect(pad, bed_y, W - 2 * pad, frame_bot - bed_y, H * 0.05f), vgrad(paint, bed_y, paint_dark, frame_bot), kInk, ow);
    draw(v, rrect(pad + 4, bed_y + H * 0.03f, cab_x - pad - 8, H * 0.05f, H * 0.025f), with_alpha(hex(0xffffff), 0.45f));
    draw(v, rrect(pad + W * 0.02f, frame_bot - H * 0.07f, W * 0.96f - 2 * pad, H * 0.04f, H * 0.02f), with_alpha(trim, 0.55f));
  };
}

Recipe wheel() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // Leaves room for the outline and one more pixel, and uses the shorter side so the wheel stays
    // round.
    float r = std::min(W, H) / 2 - ow - 1;
    draw(v, circle(W / 2, H / 2, r), hex(0x3a3440), kInk, ow);
    draw(v, circle(W / 2, H / 2, r * 0.55f), radial(hex(0xe8e8f0), W / 2, H / 2, r * 0.6f, hex(0x9a9aaa)), kInk, ow * 0.7f);
    for (int i = 0; i < 5; ++i) {
      // Five bolts, 72 degrees apart, within the hub.
      float a = i * 2 * kPi / 5;
      draw(v, circle(W / 2 + std::cos(a) * r * 0.3f, H / 2 + std::sin(a) * r * 0.3f, r * 0.07f), hex(0x55505e));
    }
  };
}

Recipe asteroid(int seed) {
  return [seed](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    Rng r(uint64_t(seed) + 77);
    std::vector<Pt> pts;
    for (int i = 0; i < 11; ++i) {
      float a = i * 2 * kPi / 11;
      // Only the distance from the centre varies while the angles stay evenly spaced, so the
      // outline cannot cross itself.
      float k = r.range(0.8f, 1.f);
      pts.push_back({W / 2 + std::cos(a) * (W / 2 - pad) * k, H / 2 + std::sin(a) * (H / 2 - pad) * k});
    }
    Shape body = polygon(pts);
    draw(v, body, radial(hex(0xb09a8a), W * 0.35f, H * 0.3f, std::max(W, H) * 0.8f, hex(0x5e4d48)), kInk, ow);
    for (int i = 0; i < 4; ++i) {
      float cr = std::min(W, H) * r.range(0.06f, 0.14f);
      float cx = W / 2 + r.range(-0.3f, 0.3f) * W, cy = H / 2 + r.range(-0.3f, 0.3f) * H;
      draw(v, circle(cx, cy, cr), hex(0x6a5750), with_alpha(hex(0x4a3a36), 1), std::max(1.f, ow * 0.4f));
      // The lighter floor is shifted down and right. It reaches at most 0.88 of the crater's
      // radius, so a dark edge remains all round.
      draw(v, circle(cx + cr * 0.2f, cy + cr * 0.2f, cr * 0.6f), hex(0x85706a));
    }
  };
}

Recipe strawberry() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    // Round shoulders and a pointed tip as one shape, so no ink line runs where the circle meets
    // the triangle.
    Shape body = unite(circle(W / 2, H * 0.45f, W * 0.36f), polygon({{W * 0.16f, H * 0.5f}, {W * 0.84f, H * 0.5f}, {W / 2, H - pad}}));
    draw(v, body, radial(hex(0xff6b6b), W * 0.4f, H * 0.35f, W * 0.7f, hex(0xc81e3a)), kInk, ow);
    Rng r(3);
    // The fixed seed puts the nine pips in the same places every time, as fractions of the frame,
    // while their size stays in pixels.
    for (int i = 0; i < 9; ++i) draw(v, ellipse(W * r.range(0.3f, 0.7f), H * r.range(0.35f, 0.75f), 1.2f, 1.8f), hex(0xffe9a0));
    // The star's default rotation points one tip up, and being drawn last it covers the top of the
    // fruit like a leaf crown.
    draw(v, star(W / 2, H * 0.16f, W * 0.22f, W * 0.08f, 5), hex(0x5fbf45), kInk, ow * 0.7f);
  };
}

}  // namespace ag
