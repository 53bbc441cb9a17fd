// Interface pictures: buttons and their pressed forms, icons, the twenty
// hero portraits and the two logos.
#include <algorithm>
#include <cmath>

#include "parts.h"

namespace ag {

namespace {
constexpr float kPi = 3.14159265f;

// An icon glyph centred at cx, cy inside a square of side s.
void glyph(View& v, Glyph g, float cx, float cy, float s, RGBA c, float ow) {
  float t = s * 0.09f;  // stroke half-width
  // Parts are joined with unite before they reach ink where they should read as one body, because
  // each separate draw gets its own outline and would leave an ink line across the join. Details
  // in another colour are drawn afterwards, straight through draw.
  auto ink = [&](const Shape& sh) { draw(v, sh, c, kInk, ow); };
  switch (g) {
    case Glyph::Check: ink(stroke({{cx - s * 0.3f, cy}, {cx - s * 0.08f, cy + s * 0.22f}, {cx + s * 0.32f, cy - s * 0.25f}}, t)); break;
    case Glyph::Close:
      ink(unite(capsule(cx - s * 0.25f, cy - s * 0.25f, cx + s * 0.25f, cy + s * 0.25f, t),
                capsule(cx + s * 0.25f, cy - s * 0.25f, cx - s * 0.25f, cy + s * 0.25f, t)));
      break;
    case Glyph::Left:
      ink(unite(stroke({{cx + s * 0.05f, cy - s * 0.28f}, {cx - s * 0.25f, cy}, {cx + s * 0.05f, cy + s * 0.28f}}, t),
                capsule(cx - s * 0.22f, cy, cx + s * 0.3f, cy, t)));
      break;
    case Glyph::Play: ink(polygon({{cx - s * 0.2f, cy - s * 0.3f}, {cx + s * 0.3f, cy}, {cx - s * 0.2f, cy + s * 0.3f}})); break;
    case Glyph::Settings: {
      // The disc of 0.28 s is a little larger than the star's inner radius of 0.27 s, so the
      // notches between the teeth end on a round body instead of in sharp valleys.
      Shape gear = subtract(unite(star(cx, cy, s * 0.36f, s * 0.27f, 8, 0), circle(cx, cy, s * 0.28f)), circle(cx, cy, s * 0.12f));
      ink(gear);
      break;
    }
    case Glyph::Share: {  // three linked dots
      ink(unite({capsule(cx - s * 0.2f, cy, cx + s * 0.2f, cy - s * 0.22f, t * 0.5f), capsule(cx - s * 0.2f, cy, cx + s * 0.2f, cy + s * 0.22f, t * 0.5f),
                 circle(cx - s * 0.2f, cy, s * 0.12f), circle(cx + s * 0.2f, cy - s * 0.22f, s * 0.12f), circle(cx + s * 0.2f, cy + s * 0.22f, s * 0.12f)}));
      break;
    }
    case Glyph::Bird: {  // a round little songbird
      ink(unite({ellipse(cx, cy + s * 0.03f, s * 0.27f, s * 0.2f), circle(cx + s * 0.18f, cy - s * 0.1f, s * 0.13f),
                 polygon({{cx - s * 0.2f, cy}, {cx - s * 0.38f, cy - s * 0.18f}, {cx - s * 0.3f, cy + s * 0.06f}})}));
      // The beak needs its own colour, so it cannot join the united body. It starts at 0.3 s, just
      // inside the head's right edge at 0.18 + 0.13 = 0.31 s, which leaves no gap.
      draw(v, polygon({{cx + s * 0.3f, cy - s * 0.13f}, {cx + s * 0.4f, cy - s * 0.08f}, {cx + s * 0.3f, cy - s * 0.04f}}), hex(0xffb02e));
      break;
    }
    case Glyph::Grid:
      // i % 2 picks the column and i / 2 the row. Cells of 0.26 s at a step of 0.34 s leave gaps
      // of 0.08 s and end at -0.3 + 0.34 + 0.26 = 0.3 s, which keeps the block centred.
      for (int i = 0; i < 4; ++i)
        ink(rrect(cx - s * 0.3f + (i % 2) * s * 0.34f, cy - s * 0.3f + (i / 2) * s * 0.34f, s * 0.26f, s * 0.26f, s * 0.05f));
      break;
    case Glyph::Retry: {
      std::vector<Pt> a;
      for (int i = 0; i <= 20; ++i) {
        // The angle runs from -0.3 pi to 1.3 pi, that is -54 to 234 degrees. With y downwards this
        // goes clockwise from upper right, through the bottom, to upper left, and leaves a gap of
        // 72 degrees at the top.
        float ang = kPi * (-0.3f + 1.6f * i / 20.f);
        a.push_back({cx + std::cos(ang) * s * 0.25f, cy + std::sin(ang) * s * 0.25f});
      }
      // The arrowhead hangs on the first point of the arc by fixed offsets. A new start angle
      // would move the head along but not turn it, so its three corners have to be adjusted as
      // well.
      Pt e = a.front();
      ink(unite(stroke(a, t), polygon({{e.x - s * 0.16f, e.y - s * 0.02f}, {e.x + s * 0.14f, e.y - s * 0.08f}, {e.x + s * 0.02f, e.y + s * 0.2f}})));
      break;
    }
    case Glyph::Home:
      ink(unite(polygon({{cx, cy - s * 0.33f}, {cx + s * 0.35f, cy}, {cx - s * 0.35f, cy}}),
                rrect(cx - s * 0.23f, cy - s * 0.02f, s * 0.46f, s * 0.32f, s * 0.03f)));
      // The door ends at 0.1 + 0.2 = 0.3 s, level with the bottom of the wall at -0.02 + 0.32 =
      // 0.3 s. Change the two together.
      draw(v, rrect(cx - s * 0.07f, cy + s * 0.1f, s * 0.14f, s * 0.2f, s * 0.03f), kInk);
      break;
    case Glyph::Grow:
      ink(unite({polygon({{cx, cy - s * 0.36f}, {cx + s * 0.2f, cy - s * 0.12f}, {cx - s * 0.2f, cy - s * 0.12f}}),
                 rrect(cx - s * 0.07f, cy - s * 0.14f, s * 0.14f, s * 0.22f, 0),
                 rrect(cx - s * 0.3f, cy + s * 0.12f, s * 0.6f, s * 0.18f, s * 0.06f)}));
      break;
    case Glyph::Shield:
      ink(polygon({{cx, cy - s * 0.34f}, {cx + s * 0.28f, cy - s * 0.22f}, {cx + s * 0.24f, cy + s * 0.1f}, {cx, cy + s * 0.35f},
                   {cx - s * 0.24f, cy + s * 0.1f}, {cx - s * 0.28f, cy - s * 0.22f}}));
      // The highlight has two corners on the centre line and the rest to the right, so it lightens
      // one half of the shield and gives it a ridge.
      draw(v, polygon({{cx, cy - s * 0.24f}, {cx + s * 0.18f, cy - s * 0.16f}, {cx + s * 0.15f, cy + s * 0.06f}, {cx, cy + s * 0.24f}}),
           with_alpha(hex(0xffffff), 0.45f));
      break;
    case Glyph::Magnet: {
      std::vector<Pt> u;
      for (int i = 0; i <= 14; ++i) {
        // Angles 0 to pi trace the lower half circle, from the right end to the left, because y
        // grows downwards.
        float ang = kPi * i / 14.f;
        u.push_back({cx + std::cos(ang) * s * 0.2f, cy + std::sin(ang) * s * 0.2f});
      }
      // The legs must follow the direction of the arc: the right one goes before the first point
      // and the left one after the last. Swapped, the stroke would cross itself over the bend.
      u.insert(u.begin(), {cx + s * 0.2f, cy - s * 0.26f});
      u.push_back({cx - s * 0.2f, cy - s * 0.26f});
      ink(stroke(u, t * 1.2f));
      // The white pole tips are 0.22 s wide and start at -0.31 s and 0.09 s, so their middles fall
      // on the legs at -0.2 s and 0.2 s.
      draw(v, rrect(cx - s * 0.31f, cy - s * 0.34f, s * 0.22f, s * 0.12f, 1), hex(0xffffff), kInk, ow * 0.6f);
      draw(v, rrect(cx + s * 0.09f, cy - s * 0.34f, s * 0.22f, s * 0.12f, 1), hex(0xffffff), kInk, ow * 0.6f);
      break;
    }
    case Glyph::Control:
      for (int i = 0; i < 4; ++i) {
        // Each quarter turn gives a direction (dx, dy), and (-dy, dx) is the direction across it.
        // For i = 0 the tip is at (0.36 s, 0) and the base corners are at (0.18 s, 0.13 s) and
        // (0.18 s, -0.13 s).
        float a = i * kPi / 2;
        float dx = std::cos(a), dy = std::sin(a);
        Pt tip{cx + dx * s * 0.36f, cy + dy * s * 0.36f};
        ink(polygon({tip, {cx + dx * s * 0.18f - dy * s * 0.13f, cy + dy * s * 0.18f + dx * s * 0.13f},
                     {cx + dx * s * 0.18f + dy * s * 0.13f, cy + dy * s * 0.18f - dx * s * 0.13f}}));
      }
      ink(circle(cx, cy, s * 0.1f));
      break;
    case Glyph::Lock:
      // The inner cut reaches down to 0.15 s while the outer form stops at 0.05 s, so the shackle
      // is open below. Its ends lie behind the body, which starts at -0.05 s and therefore has to
      // be drawn second.
      ink(subtract(rrect(cx - s * 0.2f, cy - s * 0.35f, s * 0.4f, s * 0.4f, s * 0.2f), rrect(cx - s * 0.1f, cy - s * 0.25f, s * 0.2f, s * 0.4f, s * 0.1f)));
      ink(rrect(cx - s * 0.3f, cy - s * 0.05f, s * 0.6f, s * 0.4f, s * 0.06f));
      draw(v, circle(cx, cy + s * 0.13f, s * 0.06f), kInk);
      break;
    case Glyph::Gift:
      ink(rrect(cx - s * 0.3f, cy - s * 0.12f, s * 0.6f, s * 0.42f, s * 0.04f));
      draw(v, rrect(cx - s * 0.06f, cy - s * 0.12f, s * 0.12f, s * 0.42f, 0), hex(0xffe14d));
      break;
    case Glyph::Tv:
      ink(rrect(cx - s * 0.35f, cy - s * 0.25f, s * 0.7f, s * 0.48f, s * 0.08f));
      draw(v, polygon({{cx - s * 0.08f, cy - s * 0.12f}, {cx + s * 0.12f, cy}, {cx - s * 0.08f, cy + s * 0.12f}}), kInk);
      break;
    // None leaves the picture untouched; powerup_icon gives it a meaning of its own.
    case Glyph::None: break;
  }
}
}  // namespace

// The returned recipe holds copies of base and pressed, so it can run after this call has ended. A
// darker pill lies below the face as its edge. For H = 100, ow is 4.5 and bh is 84: the face sits
// at 4.5 and the edge at 11.5, ending at 95.5. Pressed, top becomes 11.5 and drop 0, so the face
// lands exactly on the edge and the outer size does not change.
Recipe pill_button(RGBA base, bool pressed) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = std::clamp(H * 0.045f, 2.f, 10.f);
    float drop = pressed ? 0 : H * 0.07f;
    float top = ow + (pressed ? H * 0.07f : 0);
    float bh = H - 2 * ow - H * 0.07f;
    draw(v, rrect(ow, top + drop, W - 2 * ow, bh, bh / 2), shade(base, -0.45f), kInk, ow);
    draw(v, rrect(ow, top, W - 2 * ow, bh, bh / 2), vgrad(shade(base, 0.3f), top, shade(base, -0.15f), top + bh), kInk, ow);
    // The gloss is inset by a quarter of bh on both sides to stay within the round ends, and it
    // has half the opacity when the button is pressed.
    draw(v, rrect(ow + bh * 0.25f, top + bh * 0.1f, W - 2 * ow - bh * 0.5f, bh * 0.32f, bh * 0.16f), with_alpha(hex(0xffffff), pressed ? 0.2f : 0.4f));
  };
}

// The edge disc stays put and the face moves over it. For a 100 by 100 picture ow is 4 and r is
// 42; the edge is centred at 53, the face at 48 when raised and at 52 when pressed, so a thin rim
// still shows below.
Recipe round_button(RGBA base, Glyph g, bool pressed) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = std::clamp(W * 0.04f, 2.f, 6.f);
    float r = std::min(W, H) / 2 - ow - std::min(W, H) * 0.04f;
    // The pressed branch subtracts a negative amount, which moves the face down by 2 percent of
    // the shorter side; the raised face goes up by as much.
    float cy = H / 2 - (pressed ? -std::min(W, H) * 0.02f : std::min(W, H) * 0.02f);
    draw(v, circle(W / 2, H / 2 + std::min(W, H) * 0.03f, r), shade(base, -0.5f), kInk, ow);
    RGBA face = pressed ? shade(base, -0.2f) : base;
    draw(v, circle(W / 2, cy, r), vgrad(shade(face, 0.35f), cy - r, shade(face, -0.2f), cy + r), kInk, ow);
    draw(v, ellipse(W / 2, cy - r * 0.5f, r * 0.6f, r * 0.28f), with_alpha(hex(0xffffff), pressed ? 0.15f : 0.35f));
    // The glyph is placed from cy and not from H / 2, so that it travels with the face when the
    // button is pressed.
    glyph(v, g, W / 2, cy, r * 1.5f, hex(0xffffff), ow * 0.8f);
  };
}

// Built like round_button, but the pressed face covers its edge completely. For 100 by 100, ow is
// 4 and s is 86; the face top is at 4 when raised and at 9 when pressed, and the edge is fixed at
// 9, ending at 95.
Recipe square_button(RGBA base, Glyph g, bool pressed) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = std::clamp(W * 0.04f, 2.f, 6.f);
    float s = std::min(W, H) - 2 * ow - std::min(W, H) * 0.06f;
    float x = (W - s) / 2, y = ow + (pressed ? std::min(W, H) * 0.05f : 0);
    draw(v, rrect(x, ow + std::min(W, H) * 0.05f, s, s, s * 0.22f), shade(base, -0.5f), kInk, ow);
    RGBA face = pressed ? shade(base, -0.2f) : base;
    draw(v, rrect(x, y, s, s, s * 0.22f), vgrad(shade(face, 0.35f), y, shade(face, -0.2f), y + s), kInk, ow);
    draw(v, rrect(x + s * 0.12f, y + s * 0.07f, s * 0.76f, s * 0.22f, s * 0.11f), with_alpha(hex(0xffffff), pressed ? 0.15f : 0.35f));
    glyph(v, g, W / 2, y + s / 2, s * 0.9f, hex(0xffffff), ow * 0.8f);
  };
}

// Here Glyph::None stands for the bundle of three power-ups and not for an empty badge. A caller
// that passes None gets shield, magnet and grow, each in its own colour, while other glyphs are
// drawn large and white.
Recipe powerup_icon(Glyph g, RGBA base) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) / 2 - ow - 1;
    draw(v, circle(W / 2, H / 2, r), radial(shade(base, 0.45f), W * 0.4f, H * 0.35f, r * 1.4f, shade(base, -0.25f)), kInk, ow);
    if (g == Glyph::None) {  // the bundle: three small glyphs
      glyph(v, Glyph::Shield, W * 0.35f, H * 0.4f, r * 0.8f, hex(0x7fd0ff), ow * 0.6f);
      glyph(v, Glyph::Magnet, W * 0.65f, H * 0.4f, r * 0.8f, hex(0xff6b6b), ow * 0.6f);
      glyph(v, Glyph::Grow, W * 0.5f, H * 0.68f, r * 0.8f, hex(0x8fe36b), ow * 0.6f);
      // Without this return the code would go on to the single large glyph, which the bundle does
      // not have.
      return;
    }
    glyph(v, g, W / 2, H / 2, r * 1.4f, hex(0xffffff), ow * 0.8f);
  };
}

// Painted from back to front: box, lid, ribbon, bow, knot. The lid spans 0.26 H to 0.42 H and so
// hides the top edge of the box at 0.38 H; the ribbon must come after both to run across them.
Recipe present() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    RGBA box = hex(0x9b5de5), ribbon = hex(0xffd23f);
    draw(v, rrect(pad + W * 0.05f, H * 0.38f, W * 0.9f - 2 * pad, H * 0.62f - pad, W * 0.05f), vgrad(shade(box, 0.2f), H * 0.4f, shade(box, -0.2f), H), kInk, ow);
    draw(v, rrect(pad, H * 0.26f, W - 2 * pad, H * 0.16f, W * 0.04f), shade(box, 0.3f), kInk, ow);
    draw(v, rrect(W / 2 - W * 0.08f, H * 0.26f, W * 0.16f, H * 0.74f - pad, 0), ribbon, kInk, ow * 0.7f);
    // The loops have their centres 0.16 W from the middle and a radius of 0.16 W, so their inner
    // ends meet there, and the knot drawn next covers the meeting point.
    for (int s : {-1, 1})
      draw(v, ellipse(W / 2 + s * W * 0.16f, H * 0.18f, W * 0.16f, H * 0.09f), ribbon, kInk, ow);
    draw(v, circle(W / 2, H * 0.22f, W * 0.07f), shade(ribbon, -0.1f), kInk, ow * 0.8f);
  };
}

Recipe padlock() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    float bw = W - 2 * pad, bh = H * 0.55f;
    // The same round-topped form, narrower and 0.14 W lower, is cut out of the larger one. That
    // leaves a bar 0.14 W thick, open at the bottom because the cut runs past the outer end; the
    // body drawn next hides both ends.
    draw(v, subtract(rrect(W * 0.18f, pad, W * 0.64f, H * 0.6f, W * 0.32f), rrect(W * 0.32f, pad + W * 0.14f, W * 0.36f, H * 0.6f, W * 0.18f)),
         vgrad(hex(0xe8ecf4), 0, hex(0x8890a4), H * 0.5f), kInk, ow);
    draw(v, rrect(pad, H - pad - bh, bw, bh, W * 0.14f), vgrad(hex(0xffd86a), H - bh, hex(0xd9901e), H), kInk, ow);
    // The slot starts at the centre of the round hole, so the two overlap and form one keyhole.
    draw(v, unite(circle(W / 2, H - pad - bh * 0.6f, W * 0.09f), rrect(W / 2 - W * 0.04f, H - pad - bh * 0.6f, W * 0.08f, bh * 0.35f, W * 0.03f)), kInk);
  };
}

// ---- heroes ----

namespace {

// Colours are 0xRRGGBB. The body colour also tints the tile in hero_icon, and kind selects the
// drawing. Entry 0 of the table is a blank that lets hero numbers index it directly, so hero n has
// kind n - 1.
struct HeroLook {
  uint32_t body, accent;
  int kind;  // see draw_hero
};

// Twenty heroes, by number (1-based).
const HeroLook kHeroes[21] = {
    {},
    {0x8a5a34, 0xffffff, 0},   // 1 eagle: brown, white head
    {0xffd6c4, 0xff8fd8, 1},   // 2 fairy
    {0xffe14d, 0xff8a1f, 2},   // 3 rubber duck
    {0xd9a066, 0xff9ed2, 3},   // 4 muffin cat
    {0xf4f4f8, 0xff9ec0, 4},   // 5 bunny
    {0xf2f0ea, 0x4a4458, 5},   // 6 sheep
    {0xff7a1f, 0xffe14d, 6},   // 7 phoenix
    {0x6a4a9a, 0xff5a7a, 7},   // 8 bat
    {0x3fbf5a, 0xe8283f, 8},   // 9 parrot
    {0xff9f4a, 0xffe0c0, 9},   // 10 curious cat
    {0x5a9a3a, 0xc8e07a, 10},  // 11 earth dragon
    {0xe8283f, 0x2a1a2e, 11},  // 12 angry bug
    {0x3f9fe8, 0xffd23f, 12},  // 13 fish
    {0x9b5de5, 0xc8ff7a, 13},  // 14 beholding mob
    {0xa07850, 0xf0dcc0, 14},  // 15 owl
    {0xc8ccd8, 0xf0c070, 15},  // 16 toaster
    {0xffffff, 0xe8283f, 16},  // 17 chicken
    {0xffd23f, 0x2a1a2e, 17},  // 18 rainbow bee
    {0x8fcf5a, 0xc89a5a, 18},  // 19 adventure duck
    {0xc8283a, 0xffb02e, 19},  // 20 crimson dragon
};

// Draws a pair of eyes around cx, with gap as the distance from cx to either eye. Both r and gap
// are enlarged first, so the drawn eyes are bigger than the arguments suggest: with a head of R =
// 100, r = 17 and gap = 28 become 22.1 and 30.8.
void hero_eyes(View& v, float cx, float cy, float r, float gap, int mood) {
  r *= 1.3f;
  gap *= 1.1f;
  // mood 0 normal, 1 sleepy, 2 angry, 3 wide
  for (int s : {-1, 1}) {
    float ex = cx + s * gap;
    if (mood == 1) {
      // Cutting the circle with a box that starts at cy keeps its lower half, and the bar on the
      // cut is the lid. The continue then skips pupil and glint, which a closed eye must not have.
      draw(v, intersect(circle(ex, cy, r), rrect(ex - r, cy, 2 * r, r, 0)), hex(0xffffff), kInk, std::max(1.f, r * 0.2f));
      draw(v, capsule(ex - r, cy, ex + r, cy, std::max(1.f, r * 0.15f)), kInk);
      continue;
    }
    float rr = mood == 3 ? r * 1.25f : r;
    draw(v, circle(ex, cy, rr), hex(0xffffff), kInk, std::max(1.f, r * 0.2f));
    // Both pupils are shifted to the right, the way the beaks and snouts point, so the pair looks
    // ahead instead of squinting. The pupil reaches 0.2 + 0.5 = 0.7 of rr and stays inside the
    // white.
    draw(v, circle(ex + rr * 0.2f, cy + rr * 0.05f, rr * 0.5f), kInk);
    draw(v, circle(ex + rr * 0.05f, cy - rr * 0.15f, rr * 0.17f), hex(0xffffff));
    if (mood == 2) draw(v, capsule(ex - s * r * 1.1f, cy - r * 1.3f, ex + s * r * 0.9f, cy - r * 0.75f, std::max(1.f, r * 0.22f)), kInk);
  }
}

// cx, cy and R describe the head, not the whole figure: ears, horns and wings go beyond R, and the
// bunny's ears reach 1.05 + 0.55 = 1.6 R above the centre. Callers need to leave that room. There
// is no depth, only order: parts behind the head are drawn before head(), and the face after it. n
// indexes kHeroes directly and has to be within 0 to 20.
void draw_hero(View& v, int n, float cx, float cy, float R, float ow) {
  const HeroLook& L = kHeroes[n];
  RGBA body = hex(L.body), acc = hex(L.accent);
  // The bright spot sits up and to the left of the centre for whatever part is filled, so that
  // separate parts of a figure look lit by the same light.
  auto fill = [&](RGBA c, float r0 = 1) { return radial(shade(c, 0.35f), cx - R * 0.3f, cy - R * 0.35f, R * 1.6f * r0, shade(c, -0.2f)); };
  auto head = [&](RGBA c) { draw(v, circle(cx, cy, R), fill(c), kInk, ow); };
  // len is how far the tip goes beyond 0.55 R, and hook how far it drops. The eagle's 0.5 and 0.25
  // put the tip at 1.05 R across and 0.35 R down, below the lower corner at 0.32 R, which makes it
  // look hooked.
  auto beak = [&](RGBA c, float len, float hook) {
    draw(v, polygon({{cx + R * 0.55f, cy - R * 0.05f}, {cx + R * (0.55f + len), cy + R * (0.1f + hook)}, {cx + R * 0.55f, cy + R * 0.32f}}), c, kInk, ow);
  };
  // A kind without a case draws nothing, so a new table row with a new kind needs a case here.
  switch (L.kind) {
    case 0:  // eagle
      head(body);
      // Intersecting with the head circle keeps the patch inside the head's rim. The same trick
      // clips wrappers, icing and stripes in the cases below.
      draw(v, intersect(circle(cx, cy, R), circle(cx + R * 0.3f, cy - R * 0.45f, R * 0.9f)), fill(acc));
      beak(hex(0xffc93c), 0.5f, 0.25f);
      hero_eyes(v, cx + R * 0.05f, cy - R * 0.15f, R * 0.17f, R * 0.28f, 2);
      break;
    case 1:  // fairy
      for (int s : {-1, 1}) draw(v, ellipse(cx + s * R * 0.9f, cy - R * 0.35f, R * 0.45f, R * 0.7f), hex(0xd6f3ff, 0.85f), kInk, ow);
      head(body);
      // The hair is a slightly larger circle than the head, cut off at cy - 2 R + 1.7 R = cy - 0.3
      // R. The box is oversized on purpose so that its lower edge is the only one that cuts.
      draw(v, intersect(circle(cx, cy - R * 0.2f, R * 1.05f), rrect(cx - R * 2, cy - R * 2, R * 4, R * 1.7f, 0)), fill(hex(0xffe066)), kInk, ow);
      hero_eyes(v, cx, cy + R * 0.05f, R * 0.17f, R * 0.3f, 0);
      draw(v, star(cx + R * 0.75f, cy - R * 0.8f, R * 0.28f, R * 0.12f, 5), acc, kInk, ow * 0.7f);
      break;
    case 2:  // rubber duck
      head(body);
      draw(v, ellipse(cx + R * 0.75f, cy + R * 0.2f, R * 0.45f, R * 0.2f), acc, kInk, ow);
      hero_eyes(v, cx + R * 0.1f, cy - R * 0.25f, R * 0.17f, R * 0.28f, 0);
      draw(v, capsule(cx - R * 0.1f, cy - R * 0.95f, cx + R * 0.15f, cy - R * 1.2f, R * 0.08f), body, kInk, ow * 0.7f);
      break;
    case 3:  // muffin cat: a cat face in a cupcake wrapper
      for (int s : {-1, 1}) draw(v, polygon({{cx + s * R * 0.35f, cy - R * 0.75f}, {cx + s * R * 0.85f, cy - R * 1.05f}, {cx + s * R * 0.85f, cy - R * 0.35f}}), body, kInk, ow);
      head(body);
      // The wrapper takes the part of the head below cy + 0.35 R, and the icing the part above cy
      // - 2 R + 1.25 R = cy - 0.75 R; the cat's face is what remains between them.
      draw(v, intersect(circle(cx, cy, R), rrect(cx - R * 2, cy + R * 0.35f, R * 4, R * 2, 0)), hex(0x5fb0e8), kInk, ow * 0.7f);
      draw(v, intersect(circle(cx, cy, R), rrect(cx - R * 2, cy - R * 2, R * 4, R * 1.25f, 0)), acc);
      hero_eyes(v, cx, cy - R * 0.05f, R * 0.16f, R * 0.3f, 0);
      draw(v, circle(cx, cy + R * 0.18f, R * 0.07f), hex(0xff6b8a));
      break;
    case 4:  // bunny
      for (int s : {-1, 1}) {
        draw(v, ellipse(cx + s * R * 0.35f, cy - R * 1.05f, R * 0.2f, R * 0.55f), body, kInk, ow);
        draw(v, ellipse(cx + s * R * 0.35f, cy - R * 1.0f, R * 0.09f, R * 0.38f), acc);
      }
      head(body);
      hero_eyes(v, cx, cy - R * 0.1f, R * 0.16f, R * 0.3f, 0);
      draw(v, ellipse(cx, cy + R * 0.22f, R * 0.1f, R * 0.07f), acc);
      draw(v, rrect(cx - R * 0.1f, cy + R * 0.32f, R * 0.2f, R * 0.14f, R * 0.03f), hex(0xffffff), kInk, ow * 0.5f);
      break;
    case 5: {  // sheep
      std::vector<Shape> wool;
      for (int i = 0; i < 9; ++i) {
        // Nine puffs of radius 0.35 R on a ring of 0.72 R overlap their neighbours but leave the
        // middle open. The face ellipse covers that hole, so it must not be made much smaller.
        float a = i * 2 * kPi / 9;
        wool.push_back(circle(cx + std::cos(a) * R * 0.72f, cy + std::sin(a) * R * 0.72f, R * 0.35f));
      }
      draw(v, unite(wool), fill(body), kInk, ow);
      draw(v, ellipse(cx, cy + R * 0.1f, R * 0.5f, R * 0.6f), fill(acc), kInk, ow);
      hero_eyes(v, cx, cy, R * 0.13f, R * 0.22f, 1);
      draw(v, text_shape("Z", cx + R * 0.6f, cy - R * 1.05f, R * 0.35f, R * 0.05f), hex(0xffffff), kInk, ow * 0.6f);
      break;
    }
    case 6:  // phoenix: flame crest
      // The plumes stand lower by 0.15 R for each step from the middle. Odd i gives yellow and
      // even i red; for i = -1 the remainder is -1, which still counts as true, so both sides
      // match.
      for (int i = -2; i <= 2; ++i)
        draw(v, ellipse(cx + i * R * 0.25f, cy - R * 0.95f + std::abs(i) * R * 0.15f, R * 0.16f, R * 0.42f), i % 2 ? hex(0xffe14d) : hex(0xff4a1f), kInk, ow * 0.8f);
      head(body);
      beak(acc, 0.4f, 0.15f);
      hero_eyes(v, cx + R * 0.05f, cy - R * 0.15f, R * 0.16f, R * 0.28f, 0);
      break;
    case 7:  // bat
      for (int s : {-1, 1}) draw(v, polygon({{cx + s * R * 0.25f, cy - R * 0.6f}, {cx + s * R * 0.75f, cy - R * 1.2f}, {cx + s * R * 0.85f, cy - R * 0.3f}}), body, kInk, ow);
      head(body);
      hero_eyes(v, cx, cy - R * 0.1f, R * 0.17f, R * 0.3f, 2);
      for (int s : {-1, 1}) draw(v, polygon({{cx + s * R * 0.06f, cy + R * 0.35f}, {cx + s * R * 0.2f, cy + R * 0.35f}, {cx + s * R * 0.13f, cy + R * 0.55f}}), hex(0xffffff), kInk, ow * 0.4f);
      break;
    case 8:  // parrot
      for (int i = 0; i < 3; ++i) draw(v, ellipse(cx - R * 0.2f + i * R * 0.22f, cy - R * 0.95f, R * 0.12f, R * 0.35f), acc, kInk, ow * 0.8f);
      head(body);
      draw(v, unite(circle(cx + R * 0.62f, cy + R * 0.05f, R * 0.3f), polygon({{cx + R * 0.6f, cy - R * 0.2f}, {cx + R * 1.05f, cy + R * 0.1f}, {cx + R * 0.8f, cy + R * 0.45f}})),
           hex(0xffc93c), kInk, ow);
      hero_eyes(v, cx - R * 0.05f, cy - R * 0.2f, R * 0.16f, R * 0.28f, 3);
      break;
    case 9:  // curious cat
      for (int s : {-1, 1}) draw(v, polygon({{cx + s * R * 0.3f, cy - R * 0.7f}, {cx + s * R * 0.85f, cy - R * 1.15f}, {cx + s * R * 0.9f, cy - R * 0.3f}}), body, kInk, ow);
      head(body);
      for (int i = -1; i <= 1; ++i) draw(v, capsule(cx + i * R * 0.25f, cy - R * 0.95f, cx + i * R * 0.2f, cy - R * 0.6f, R * 0.06f), shade(body, -0.3f));
      draw(v, ellipse(cx, cy + R * 0.35f, R * 0.45f, R * 0.3f), acc);
      hero_eyes(v, cx, cy - R * 0.1f, R * 0.18f, R * 0.32f, 3);
      draw(v, polygon({{cx - R * 0.08f, cy + R * 0.2f}, {cx + R * 0.08f, cy + R * 0.2f}, {cx, cy + R * 0.3f}}), hex(0xff6b8a));
      break;
    // Both dragons share one drawing and differ in horn colour and mood, apart from their colours
    // in the table. A change to the shape affects heroes 11 and 20 alike.
    case 10: case 19: {  // dragons
      RGBA horn = L.kind == 10 ? hex(0xf0e0b0) : hex(0x3a2030);
      for (int s : {-1, 1}) draw(v, polygon({{cx + s * R * 0.25f, cy - R * 0.7f}, {cx + s * R * 0.55f, cy - R * 1.3f}, {cx + s * R * 0.6f, cy - R * 0.55f}}), horn, kInk, ow);
      head(body);
      draw(v, ellipse(cx + R * 0.5f, cy + R * 0.3f, R * 0.5f, R * 0.35f), fill(shade(body, 0.15f)), kInk, ow);
      draw(v, circle(cx + R * 0.75f, cy + R * 0.25f, R * 0.06f), kInk);
      hero_eyes(v, cx - R * 0.1f, cy - R * 0.25f, R * 0.16f, R * 0.27f, L.kind == 19 ? 2 : 0);
      draw(v, ellipse(cx - R * 0.3f, cy + R * 0.45f, R * 0.3f, R * 0.2f), with_alpha(acc, 0.8f));
      break;
    }
    case 11:  // angry bug (ladybird)
      for (int s : {-1, 1}) {
        draw(v, capsule(cx + s * R * 0.2f, cy - R * 0.8f, cx + s * R * 0.5f, cy - R * 1.25f, R * 0.05f), kInk);
        draw(v, circle(cx + s * R * 0.5f, cy - R * 1.25f, R * 0.1f), kInk);
      }
      head(body);
      draw(v, capsule(cx, cy - R * 0.95f, cx, cy + R * 0.95f, R * 0.04f), kInk);
      // The spots are given in units of R and scaled at the draw, so they keep their place on the
      // shell at any size.
      for (auto p : {Pt{-0.5f, 0.45f}, Pt{0.5f, 0.45f}, Pt{-0.6f, -0.05f}, Pt{0.62f, -0.05f}}) draw(v, circle(cx + p.x * R, cy + p.y * R, R * 0.13f), kInk);
      hero_eyes(v, cx, cy - R * 0.35f, R * 0.15f, R * 0.25f, 2);
      break;
    case 12:  // fish
      draw(v, polygon({{cx - R * 0.7f, cy}, {cx - R * 1.25f, cy - R * 0.5f}, {cx - R * 1.2f, cy + R * 0.5f}}), acc, kInk, ow);
      draw(v, ellipse(cx, cy, R, R * 0.78f), fill(body), kInk, ow);
      draw(v, polygon({{cx - R * 0.2f, cy - R * 0.7f}, {cx + R * 0.2f, cy - R * 1.05f}, {cx + R * 0.35f, cy - R * 0.65f}}), acc, kInk, ow);
      // The gap is practically zero: at R = 100 the eyes are 0.11 pixels either side of the same
      // point. They fall on top of each other and show as the one eye of a fish seen from the
      // side.
      hero_eyes(v, cx + R * 0.4f, cy - R * 0.15f, R * 0.18f, R * 0.001f, 0);
      draw(v, circle(cx + R * 0.95f, cy - R * 0.7f, R * 0.12f), hex(0xd6f3ff, 0.7f), kInk, ow * 0.5f);
      draw(v, circle(cx + R * 1.05f, cy - R * 1.0f, R * 0.08f), hex(0xd6f3ff, 0.7f), kInk, ow * 0.5f);
      break;
    case 13:  // beholding mob: one great eye, small stalks
      for (int i = -2; i <= 2; ++i) {
        // The stalks fan out around straight up, which is -pi / 2 here, by up to 0.9 radians
        // either way. They start at 0.7 R, inside the head, so head() has to follow and hide their
        // roots.
        float a = -kPi / 2 + i * 0.45f;
        float ex = cx + std::cos(a) * R * 1.15f, ey = cy + std::sin(a) * R * 1.1f;
        draw(v, capsule(cx + std::cos(a) * R * 0.7f, cy + std::sin(a) * R * 0.7f, ex, ey, R * 0.06f), body, kInk, ow * 0.6f);
        draw(v, circle(ex, ey, R * 0.12f), hex(0xffffff), kInk, ow * 0.6f);
        draw(v, circle(ex, ey, R * 0.05f), kInk);
      }
      head(body);
      draw(v, circle(cx, cy - R * 0.05f, R * 0.5f), hex(0xffffff), kInk, ow);
      draw(v, circle(cx + R * 0.1f, cy, R * 0.28f), acc);
      draw(v, circle(cx + R * 0.1f, cy, R * 0.14f), kInk);
      draw(v, capsule(cx - R * 0.3f, cy + R * 0.65f, cx + R * 0.3f, cy + R * 0.65f, R * 0.05f), kInk);
      break;
    case 14:  // owl
      for (int s : {-1, 1}) draw(v, polygon({{cx + s * R * 0.3f, cy - R * 0.75f}, {cx + s * R * 0.8f, cy - R * 1.15f}, {cx + s * R * 0.75f, cy - R * 0.45f}}), body, kInk, ow);
      head(body);
      for (int s : {-1, 1}) draw(v, circle(cx + s * R * 0.36f, cy - R * 0.1f, R * 0.36f), acc, kInk, ow * 0.7f);
      // With the widening in hero_eyes the eyes sit 0.396 R from the middle and have a radius of
      // 0.26 R. They reach 0.656 R, which is still inside the pale discs that end at 0.72 R.
      hero_eyes(v, cx, cy - R * 0.1f, R * 0.2f, R * 0.36f, 0);
      draw(v, polygon({{cx - R * 0.1f, cy + R * 0.2f}, {cx + R * 0.1f, cy + R * 0.2f}, {cx, cy + R * 0.42f}}), hex(0xffb02e), kInk, ow * 0.6f);
      break;
    case 15: {  // one-winged toaster
      // No head() here, since the case is a box. Wing and toast come first so that the case covers
      // their near ends. The accent colours the toast, the metal has fixed greys, and the table's
      // body colour shows only in the tile.
      draw(v, ellipse(cx - R * 0.95f, cy - R * 0.2f, R * 0.45f, R * 0.3f), hex(0xffffff), kInk, ow);
      draw(v, rrect(cx - R * 0.45f, cy - R * 1.05f, R * 0.9f, R * 0.6f, R * 0.2f), acc, kInk, ow);
      draw(v, rrect(cx - R * 0.85f, cy - R * 0.6f, R * 1.7f, R * 1.3f, R * 0.3f), hgrad(hex(0xf4f6fa), cx - R, hex(0x9aa0b0), cx + R), kInk, ow);
      draw(v, rrect(cx - R * 0.55f, cy - R * 0.62f, R * 1.1f, R * 0.12f, R * 0.05f), kInk);
      hero_eyes(v, cx, cy + R * 0.05f, R * 0.16f, R * 0.32f, 0);
      draw(v, capsule(cx + R * 0.85f, cy + R * 0.1f, cx + R * 1.05f, cy + R * 0.1f, R * 0.08f), kInk);
      break;
    }
    case 16:  // chicken
      draw(v, star(cx - R * 0.05f, cy - R * 0.95f, R * 0.35f, R * 0.18f, 5), acc, kInk, ow);
      head(body);
      beak(hex(0xffb02e), 0.4f, 0.1f);
      draw(v, ellipse(cx + R * 0.62f, cy + R * 0.45f, R * 0.12f, R * 0.2f), acc, kInk, ow * 0.6f);
      hero_eyes(v, cx + R * 0.05f, cy - R * 0.15f, R * 0.16f, R * 0.28f, 0);
      break;
    case 17: {  // rainbow bee
      static const uint32_t rb[] = {0xff4d4d, 0xffe14d, 0x5fd35f, 0x4da6ff};
      // Each wing is four ellipses, largest first, so every smaller one leaves a band of the
      // previous colour visible. The half-width goes from 0.45 R to 0.18 R while the centre moves
      // outwards. Only the first is outlined; ink around the others would separate the bands.
      for (int s : {-1, 1})
        for (int i = 0; i < 4; ++i)
          draw(v, ellipse(cx + s * R * (0.55f + i * 0.08f), cy - R * (0.9f - i * 0.08f), R * (0.45f - i * 0.09f), R * (0.3f - i * 0.06f)), hex(rb[i], 0.9f), i ? RGBA{} : kInk, i ? 0 : ow);
      head(body);
      for (int i = 0; i < 2; ++i) draw(v, intersect(circle(cx, cy, R), rrect(cx - R, cy + R * (0.15f + i * 0.4f), R * 2, R * 0.18f, 0)), acc);
      hero_eyes(v, cx, cy - R * 0.3f, R * 0.16f, R * 0.3f, 0);
      break;
    }
    case 18:  // adventure duck: explorer hat
      head(body);
      draw(v, ellipse(cx + R * 0.75f, cy + R * 0.25f, R * 0.45f, R * 0.2f), hex(0xff9f1c), kInk, ow);
      hero_eyes(v, cx + R * 0.1f, cy - R * 0.1f, R * 0.16f, R * 0.28f, 0);
      draw(v, ellipse(cx, cy - R * 0.6f, R * 1.1f, R * 0.22f), acc, kInk, ow);
      // The box ends at cy - 2 R + 1.35 R = cy - 0.65 R, the middle of the ellipse, so only its
      // upper half remains as the crown. It follows the brim in order to stand on it.
      draw(v, intersect(ellipse(cx, cy - R * 0.65f, R * 0.65f, R * 0.6f), rrect(cx - R, cy - R * 2, R * 2, R * 1.35f, 0)), shade(acc, 0.1f), kInk, ow);
      draw(v, rrect(cx - R * 0.62f, cy - R * 0.85f, R * 1.24f, R * 0.14f, 0), hex(0x6b4526));
      break;
  }
}
}  // namespace

// hero is the 1-based number. The tile is a centred square of side s, and the head has a radius of
// only 0.3 s, set 0.08 s low, to make room above it: the tallest ears reach 1.6 * 0.3 = 0.48 s up
// from 0.58 s and stop 0.1 s below the top edge.
Recipe hero_icon(int hero, bool dark) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h) * 0.7f;
    float pad = ow + 1;
    float s = std::min(W, H) - 2 * pad;
    RGBA back = dark ? hex(0x3a3450) : mix(hex(kHeroes[hero].body), hex(0xffffff), 0.65f);
    draw(v, rrect((W - s) / 2, (H - s) / 2, s, s, s * 0.2f), vgrad(shade(back, 0.2f), 0, shade(back, -0.15f), H), kInk, ow);
    View inner = v;
    draw_hero(inner, hero, W / 2, H / 2 + s * 0.08f, s * 0.3f, ow);
    if (dark) {
      // The locked form: the portrait as a dark silhouette on a dark tile.
      Image tmp(w, h);
      // The portrait is drawn alone on its own image, because the darkening is given just a view
      // and a colour and could not tell a figure from a tile beneath it. Size, position and radius
      // are the same as above, so the copy lands in place without scaling.
      View tv(tmp);
      draw_hero(tv, hero, W / 2, H / 2 + s * 0.08f, s * 0.3f, ow);
      darken_silhouette(tv, hex(0x1e1a2a));
      // Redraw the tile, then the silhouette over it.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.img->at(v.ox + x, v.oy + y) = RGBA{};
      // The clearing above removes the light tile and portrait, and adds ox and oy so that it
      // touches just this picture's w by h area of the image. The order from here matters: tile,
      // silhouette, then the lock on top in the lower right corner.
      draw(v, rrect((W - s) / 2, (H - s) / 2, s, s, s * 0.2f), vgrad(hex(0x5a5270), 0, hex(0x3a3450), H), kInk, ow);
      blit_scaled(v, tmp, 0, 0, W, H);
      glyph(v, Glyph::Lock, W - pad - s * 0.16f, H - pad - s * 0.18f, s * 0.3f, hex(0xffd23f), ow * 0.6f);
    }
  };
}

Recipe maker_logo() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h);
    float ow = std::clamp(H * 0.04f, 2.f, 6.f);
    // Emblem: a stylised feather in a ring.
    float er = H * 0.4f;
    // The layout runs from left to right: outline, ring, a space, then the name. With H = 100, ow
    // is 4, er is 40 and ex is 48, so the text starts at 48 + 40 + 12 = 100.
    float ex = ow + er + 4, ey = H / 2;
    draw(v, circle(ex, ey, er), radial(hex(0x8fe3ff), ex - er * 0.3f, ey - er * 0.3f, er * 1.4f, hex(0x3a5fd8)), kInk, ow);
    draw(v, polygon({{ex - er * 0.5f, ey + er * 0.55f}, {ex + er * 0.05f, ey - er * 0.7f}, {ex + er * 0.55f, ey - er * 0.55f}, {ex - er * 0.1f, ey + er * 0.2f}}),
         hex(0xffffff), kInk, ow * 0.6f);
    float th = H * 0.52f, weight = th * 0.11f;
    float tw = text_width("QUORVANE", th, weight);
    float avail = W - (ex + er + 12) - ow * 2;
    // The name is only ever shrunk, never stretched. With W = 400 and H = 100, avail is 400 - 100
    // - 8 = 292; a measured width of 365 gives k = 0.8, and th goes from 52 to 41.6. The picture
    // has to be wide enough for avail to be positive.
    float k = std::min(1.f, avail / tw);
    // Height and weight shrink by the same factor to keep the letters in proportion. This must
    // happen before text_shape and the centring below, which both use the final th.
    th *= k, weight *= k;
    Shape t = text_shape("QUORVANE", ex + er + 12, (H - th) / 2, th, weight);
    // The same letters, moved down and darkened, go first and show beneath the face as its
    // thickness.
    draw(v, translated(t, 0, H * 0.04f), shade(hex(0x3a5fd8), -0.4f), kInk, ow);
    draw(v, t, vgrad(hex(0xffffff), (H - th) / 2, hex(0xbfe4ff), (H + th) / 2), kInk, ow);
  };
}

Recipe game_logo() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h);
    float ow = std::clamp(H * 0.025f, 2.f, 5.f);
    // Two wings behind the name.
    for (int s : {-1, 1}) {
      // s mirrors the wing. From one feather to the next the centre moves 0.025 W outwards and
      // 0.07 H down and the half-width loses 0.012 W, from 0.11 W to 0.074 W. Uniting the four
      // gives the wing a single outline.
      float cx = W / 2 + s * W * 0.36f, cy = H * 0.4f;
      std::vector<Shape> fe;
      for (int i = 0; i < 4; ++i)
        fe.push_back(ellipse(cx + s * i * W * 0.025f, cy - H * 0.12f + i * H * 0.07f, W * 0.11f - i * W * 0.012f, H * 0.06f));
      draw(v, unite(fe), vgrad(hex(0xffffff), cy - H * 0.2f, hex(0xcfe8ff), cy + H * 0.2f), kInk, ow);
    }
    float th = H * 0.34f, weight = th * 0.13f;
    // The words are centred separately, each by its own width. With H = 100 the letters are 34
    // high and the lines span 10 to 44 and 50 to 84; the lower copy adds 3, so the block ends at
    // 87 before its outline.
    for (int line = 0; line < 2; ++line) {
      const char* word = line ? "BEAT" : "WING";
      float tw = text_width(word, th, weight);
      float x = (W - tw) / 2, y = H * 0.1f + line * (th + H * 0.06f);
      Shape t = text_shape(word, x, y, th, weight);
      draw(v, translated(t, 0, H * 0.03f), hex(0xb8400e), kInk, ow);
      draw(v, t, vgrad(hex(0xfff27a), y, hex(0xff8a1f), y + th), kInk, ow);
      // The gloss covers the top 35 percent of the letters. Intersecting with the text keeps the
      // band off the background, and it has to come after the face, which would otherwise paint
      // over it.
      shade_inside(v, intersect(t, rrect(0, y, W, th * 0.35f, 0)), hex(0xffffff), 0.35f);
    }
  };
}

}  // namespace ag
