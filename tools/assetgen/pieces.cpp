// Play pieces and effects: coins, pipes, the pole, monsters, enemies, the
// cage and the visual effects the scripts load by file name.
#include <algorithm>
#include <cmath>

#include "parts.h"

namespace ag {

namespace {
constexpr float kPi = 3.14159265f;
const RGBA kGold = hex(0xffc93c), kGoldDark = hex(0xd98a1a), kGoldLight = hex(0xfff1a0);

// Draws a pair of eyes centred on cx. The gap runs from cx to each eye's centre, so the centres
// are 2 * gap apart. A positive look moves both pupils right, as a fraction of r. At the default
// 0.25 the pupil reaches 0.75 r from the middle; past about 0.5 it would leave the white.
void eyes(View& v, float cx, float cy, float r, float gap, float look = 0.25f, bool angry = false) {
  for (int s : {-1, 1}) {
    float ex = cx + s * gap;
    draw(v, circle(ex, cy, r), hex(0xffffff), kInk, std::max(1.f, r * 0.18f));
    draw(v, circle(ex + r * look, cy + r * 0.1f, r * 0.5f), kInk);
    // The glint is placed relative to the pupil's centre, so it follows look. Its farthest point
    // is about 0.44 r from that centre, inside the pupil's 0.5 r.
    draw(v, circle(ex + r * look - r * 0.18f, cy - r * 0.12f, r * 0.16f), hex(0xffffff));
    if (angry)
      draw(v, capsule(ex - s * r * 1.0f, cy - r * 1.25f, ex + s * r * 0.8f, cy - r * 0.7f, std::max(1.f, r * 0.2f)), kInk);
  }
}
}  // namespace

Recipe coin_frame() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h);
    // The outline depends on height alone, so coins of one height but different widths, as in a
    // spin, keep the same outline thickness.
    float ow = std::clamp(H * 0.05f, 1.2f, 3.f);
    float ry = H / 2 - ow - 0.5f, rx = W / 2 - ow - 0.5f;
    // Too narrow for a readable ring and star, so a plain slab is drawn instead. With H = 40, ow
    // is 2 and this branch takes widths below 10.
    if (rx < 2.5f) {  // seen edge-on
      draw(v, rrect(ow, ow, std::max(1.f, W - 2 * ow), H - 2 * ow, 1.5f), vgrad(kGold, 0, kGoldDark, H), kInk, ow);
      return;
    }
    Shape face = ellipse(W / 2, H / 2, rx, ry);
    draw(v, face, radial(kGoldLight, W / 2 - rx * 0.3f, H / 2 - ry * 0.35f, std::max(rx, ry) * 1.5f, kGoldDark), kInk, ow);
    float k = rx / ry;
    // The engraved ring is a larger ellipse minus a smaller one, both scaled from rx and ry so the
    // ring narrows along with the coin.
    draw(v, subtract(ellipse(W / 2, H / 2, rx * 0.78f, ry * 0.78f), ellipse(W / 2, H / 2, rx * 0.68f, ry * 0.68f)),
         with_alpha(hex(0xb86a10), 0.7f));
    // The star is built from ry as if the coin faced us, then squeezed sideways by k. At 20 by 40,
    // rx is 7.5 and ry 17.5, so k is about 0.43.
    Shape emblem = scaled(star(W / 2, H / 2, ry * 0.45f, ry * 0.2f, 5), W / 2, H / 2, k, 1);
    draw(v, emblem, hex(0xfff6c8), with_alpha(hex(0xb86a10), 0.9f), 1.f);
    draw(v, ellipse(W / 2 - rx * 0.45f, H / 2 - ry * 0.5f, rx * 0.16f, ry * 0.1f), with_alpha(hex(0xffffff), 0.85f));
  };
}

Recipe retro_coin(int frame) {
  // Blocky coin for the retro levels: frames 1-2 gold with a travelling
  // glint, frames 3-4 the collected (silver) look.
  return [frame](View& v, int w, int h) {
    // Indexed as rows[y][x]. The loops below read exactly 8 by 8 characters, so each string must
    // stay 8 long. Here # is ink, Y the face, O the shaded side, W the glint, and a dot leaves the
    // cell unpainted.
    static const char* rows[] = {"..####..", ".#YYYY#.", "#YYWYYY#", "#YWYYYO#", "#YYYYYO#", "#YYYYOO#", ".#OOOO#.", "..####.."};
    float cw = w / 8.f, ch = h / 8.f;
    bool silver = frame >= 3;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        char c = rows[y][x];
        if (c == '.') continue;
        RGBA col = c == '#' ? kInk : c == 'W' ? hex(0xffffff) : c == 'O' ? (silver ? hex(0x8a94a8) : hex(0xd9801a))
                                                                           : (silver ? hex(0xd0d8e8) : hex(0xffd23a));
        // Even frames first paint the W cells back to the face colour, then light two other cells.
        // The glint thus moves two cells right, from x = 3 to 5 in row 2 and from x = 2 to 4 in
        // row 3.
        if (c == 'W' && (frame % 2 == 0)) col = silver ? hex(0xd0d8e8) : hex(0xffd23a);
        if ((frame % 2 == 0) && ((x == 5 && y == 2) || (x == 4 && y == 3))) col = hex(0xffffff);
        // Each cell reaches slightly into its right and lower neighbours, so fractional cell
        // sizes, such as 2.5 for a width of 20, leave no hairline gaps.
        draw(v, rrect(x * cw, y * ch, cw + 0.02f, ch + 0.02f, 0), col);
      }
  };
}

Recipe pipe(RGBA base, bool mouth_top) {
  // Everything is captured by value because the recipe runs after this function has returned.
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = std::clamp(W * 0.06f, 1.5f, 4.f);
    // Makes a fill that varies only with x and gives a rounded look. It is built once for the body
    // and once for the wider cap, so each gets the full range of light and dark over its own
    // width.
    auto shade_across = [=](float x0, float x1) {
      return [=](float x, float) {
        float t = std::clamp((x - x0) / (x1 - x0), 0.f, 1.f);
        // The shade climbs from 0 to 0.45 at t = 0.3, then falls evenly to -0.35 at the right
        // edge. At t = 0.65 it is 0.05, nearly the base colour.
        float k = t < 0.3f ? 0.45f * (t / 0.3f) : 0.45f - (t - 0.3f) / 0.7f * 0.8f;
        return shade(base, k);
      };
    };
    // The cap is a fifth of the height, but no more than 0.55 of the width, so long pipes don't
    // get huge caps. At 40 by 200 the limit gives 22 instead of 40.
    float cap_h = std::min(H * 0.2f, W * 0.55f);
    float inset = W * 0.09f;
    // The body tucks ow under the cap, which is painted later and hides the join. At the other end
    // it runs 2 * ow past the picture, so no closing outline shows and the pipe looks as if it
    // continues.
    float body_y0 = mouth_top ? cap_h - ow : -ow * 2, body_y1 = mouth_top ? H + ow * 2 : H - cap_h + ow;
    draw(v, rrect(inset + ow, body_y0, W - 2 * inset - 2 * ow, body_y1 - body_y0, 0), shade_across(inset, W - inset), kInk, ow);
    float cy0 = mouth_top ? ow : H - cap_h - ow + ow;
    draw(v, rrect(ow, cy0, W - 2 * ow, cap_h - ow, std::min(3.f, W * 0.08f)), shade_across(0, W), kInk, ow);
    // A dark band where the cap meets the body.
    float seam = mouth_top ? cy0 + cap_h - ow : cy0;
    // Painted last and half transparent, so the body's shading shows through. It lies on the body
    // side of the seam: below a top cap, above a bottom one.
    draw(v, rrect(inset + ow, mouth_top ? seam : seam - ow * 1.5f, W - 2 * inset - 2 * ow, ow * 1.5f, 0), with_alpha(shade(base, -0.5f), 0.6f));
  };
}

// A length of pipe with a mouth at both ends: one picture for pipes that
// stand, hang, lie or lean, with a turret or a gap at whichever end shows.
Recipe pipe_section(RGBA base) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = std::clamp(W * 0.06f, 1.5f, 4.f);
    // The same ramp as in pipe(). Change both together if the two kinds of pipe are to keep
    // matching.
    auto shade_across = [=](float x0, float x1) {
      return [=](float x, float) {
        float t = std::clamp((x - x0) / (x1 - x0), 0.f, 1.f);
        float k = t < 0.3f ? 0.45f * (t / 0.3f) : 0.45f - (t - 0.3f) / 0.7f * 0.8f;
        return shade(base, k);
      };
    };
    // Two caps of at most 0.2 H each leave at least 0.6 H between them for the body.
    float cap_h = std::min(H * 0.2f, W * 0.55f);
    float inset = W * 0.09f, round = std::min(3.f, W * 0.08f);
    // The body reaches ow under the cap at both ends, so it must be drawn before the caps for them
    // to cover its end outlines.
    draw(v, rrect(inset + ow, cap_h - ow, W - 2 * inset - 2 * ow, H - 2 * cap_h + 2 * ow, 0), shade_across(inset, W - inset),
         kInk, ow);
    const RGBA band = with_alpha(shade(base, -0.5f), 0.6f);  // where a cap meets the body
    draw(v, rrect(ow, ow, W - 2 * ow, cap_h - ow, round), shade_across(0, W), kInk, ow);
    draw(v, rrect(inset + ow, cap_h, W - 2 * inset - 2 * ow, ow * 1.5f, 0), band);
    draw(v, rrect(ow, H - cap_h, W - 2 * ow, cap_h - ow, round), shade_across(0, W), kInk, ow);
    draw(v, rrect(inset + ow, H - cap_h - ow * 1.5f, W - 2 * inset - 2 * ow, ow * 1.5f, 0), band);
  };
}

Recipe pole() {
  return [](View& v, int w, int h) {
    float W = float(w);
    // Colour depends on x alone and there are no end caps, so lengths of pole stack without a
    // visible joint. At a width of 50, x below 9 is clear, 9 to 13 is ink and 13 to 37 is metal,
    // mirrored on the right.
    fill_all(v, [&](float x, float) {
      float t = x / W;
      if (t < 0.18f || t > 0.82f) return RGBA{0, 0, 0, 0};
      if (t < 0.26f || t > 0.74f) return kInk;
      // A flat highlight up to t = 0.42, then a fall to about 0.04 where the right-hand ink
      // starts, so the metal stays no darker than its base colour.
      float k = t < 0.42f ? 0.55f : 0.55f - (t - 0.42f) * 1.6f;
      return shade(hex(0xb8c0cc), k);
    });
    (void)h;
  };
}

Recipe pole_top() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // The radius leaves room for the outline plus one pixel on the shorter side, so the ball stays
    // round in a picture that isn't square.
    float r = std::min(W, H) / 2 - ow - 1;
    draw(v, circle(W / 2, H / 2, r), radial(kGoldLight, W / 2 - r * 0.35f, H / 2 - r * 0.35f, r * 1.5f, kGoldDark), kInk, ow);
    draw(v, ellipse(W / 2 - r * 0.35f, H / 2 - r * 0.4f, r * 0.25f, r * 0.15f), with_alpha(hex(0xffffff), 0.85f));
  };
}

Recipe star_pic(RGBA c) {
  return [c](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) / 2 - ow - 0.5f;
    // The centre sits 0.08 r low. A five-pointed star standing on two points reaches r upwards but
    // only about 0.81 r downwards, so the shift evens out the margins.
    Shape s = star(W / 2, H / 2 + r * 0.08f, r, r * 0.48f, 5);
    draw(v, s, radial(shade(c, 0.5f), W / 2 - r * 0.2f, H / 2 - r * 0.3f, r * 1.3f, shade(c, -0.2f)), kInk, ow);
  };
}

// Independent remainders of variant mix the features: % 3 picks horns, antennae or a bare head, %
// 2 picks an oval or boxy body, and % 4 == 2 adds brows. Variant 3 has horns and a box; variant 6
// has horns, an oval and brows. The single big eye belongs to variant 4 itself, not to a
// remainder.
Recipe monster(RGBA c, int variant) {
  return [=](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    float rx = W / 2 - pad, ry = H / 2 - pad;
    float cx = W / 2, cy = H / 2;
    // Horns or ears first, behind the body.
    if (variant % 3 == 0) {
      for (int s : {-1, 1})
        draw(v, polygon({{cx + s * rx * 0.35f, cy - ry * 0.5f}, {cx + s * rx * 0.75f, pad}, {cx + s * rx * 0.7f, cy - ry * 0.2f}}),
             hex(0xfff0d0), kInk, ow);
    } else if (variant % 3 == 1) {
      // The knob's centre is 0.15 ry below pad and its radius 0.12 ry, so its top stays within the
      // margin.
      for (int s : {-1, 1}) {
        draw(v, capsule(cx + s * rx * 0.3f, cy - ry * 0.4f, cx + s * rx * 0.5f, pad + ry * 0.15f, std::max(1.f, rx * 0.05f)), kInk);
        draw(v, circle(cx + s * rx * 0.5f, pad + ry * 0.15f, ry * 0.12f), shade(c, 0.4f), kInk, ow * 0.6f);
      }
    }
    // Horned and antennaed bodies start 0.25 ry lower to make room for what stands on the head. A
    // bare head uses the full height.
    float body_top = variant % 3 == 2 ? pad : pad + ry * 0.25f;
    Shape body = ellipse(cx, (body_top + H - pad) / 2, rx, (H - pad - body_top) / 2);
    if (variant % 2 == 1) body = rrect(pad, body_top, rx * 2, H - pad - body_top, std::min(rx, ry) * 0.6f);
    // Little feet.
    for (int s : {-1, 1}) draw(v, ellipse(cx + s * rx * 0.45f, H - pad - ry * 0.08f, rx * 0.2f, ry * 0.12f), shade(c, -0.3f), kInk, ow);
    // Drawn after the horns or antennae and the feet, so the body covers their inner ends and they
    // seem to grow from behind it.
    draw(v, body, radial(shade(c, 0.35f), cx - rx * 0.3f, body_top + ry * 0.3f, std::max(rx, ry) * 1.6f, shade(c, -0.25f)), kInk, ow);
    // Belly spots.
    draw(v, ellipse(cx, cy + ry * 0.35f, rx * 0.45f, ry * 0.3f), with_alpha(shade(c, 0.45f), 0.7f));
    // Limited by both directions, so the eyes fit a wide, flat body too. With rx = 60 and ry = 20
    // the height decides: 6.4 rather than 13.2.
    float er = std::min(rx * 0.22f, ry * 0.32f);
    // Measured down the body, not the picture, so the face moves with body_top. The mouth is
    // placed from ey in turn.
    float ey = body_top + (H - pad - body_top) * 0.35f;
    if (variant == 4) {  // one big eye
      draw(v, circle(cx, ey, er * 1.5f), hex(0xffffff), kInk, std::max(1.f, er * 0.2f));
      draw(v, circle(cx + er * 0.3f, ey + er * 0.1f, er * 0.7f), kInk);
      draw(v, circle(cx + er * 0.05f, ey - er * 0.2f, er * 0.22f), hex(0xffffff));
    } else {
      // The eye radius is at most 0.22 rx and the gap 0.32 rx, so the two whites can't overlap.
      eyes(v, cx, ey, er, rx * 0.32f, 0.3f, variant % 4 == 2);
    }
    // Mouth with teeth.
    float my = ey + er * 1.6f + ry * 0.1f;
    // The rectangle starts at the ellipse's centre line and keeps only its lower half, which gives
    // the mouth a flat upper lip for the teeth to hang from.
    Shape mouth = intersect(ellipse(cx, my, rx * 0.4f, ry * 0.25f), rrect(cx - rx, my, rx * 2, ry, 0));
    draw(v, mouth, hex(0x7a1f3a), kInk, std::max(1.f, ow * 0.6f));
    for (int s : {-1, 1})
      draw(v, polygon({{cx + s * rx * 0.12f, my}, {cx + s * rx * 0.24f, my}, {cx + s * rx * 0.18f, my + ry * 0.12f}}), hex(0xffffff));
  };
}

Recipe enemy_bird() {
  // A grumpy grey bird facing left; layouts mirror it to face right.
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 0.5f;
    RGBA body = hex(0x8a7fb8);
    // The tail goes first. Its two inner edges start at 0.7 W, inside the body's right edge at
    // 0.82 W, so the body hides where they meet.
    draw(v, polygon({{W * 0.7f, H * 0.45f}, {W - pad, H * 0.25f}, {W - pad, H * 0.7f}}), shade(body, -0.25f), kInk, ow);
    draw(v, ellipse(W * 0.5f, H * 0.55f, W * 0.32f, H * 0.36f), vgrad(shade(body, 0.3f), 0, shade(body, -0.2f), H), kInk, ow);
    draw(v, polygon({{W * 0.22f, H * 0.45f}, {pad, H * 0.55f}, {W * 0.22f, H * 0.65f}}), hex(0xffb02e), kInk, ow * 0.8f);
    draw(v, circle(W * 0.36f, H * 0.42f, H * 0.12f), hex(0xffffff), kInk, ow * 0.6f);
    // The pupil is a little left of the white's centre, so the bird looks where its beak points.
    draw(v, circle(W * 0.34f, H * 0.44f, H * 0.06f), kInk);
    draw(v, capsule(W * 0.28f, H * 0.25f, W * 0.46f, H * 0.33f, std::max(0.8f, H * 0.04f)), kInk);
    draw(v, ellipse(W * 0.56f, H * 0.62f, W * 0.14f, H * 0.12f), shade(body, -0.3f), kInk, ow * 0.6f);
  };
}

Recipe enemy_face() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) / 2 - ow - 1;
    draw(v, circle(W / 2, H / 2, r), radial(hex(0xff8a8a), W * 0.4f, H * 0.35f, r * 1.5f, hex(0xc8283a)), kInk, ow);
    eyes(v, W / 2, H * 0.45f, r * 0.22f, r * 0.38f, 0.2f, true);
    draw(v, capsule(W / 2 - r * 0.3f, H / 2 + r * 0.45f, W / 2 + r * 0.3f, H / 2 + r * 0.45f, std::max(1.f, r * 0.07f)), kInk);
  };
}

Recipe heart() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    float r = std::min(W * 0.27f, H * 0.3f);
    // The lobes overlap because their centres are less than r from the middle. The triangle's top
    // edge lies 0.3 r below those centres, where the lobes reach about 1.80 r sideways, so its
    // corners at 1.8 r meet their edges without a step.
    Shape s = unite({circle(W / 2 - r * 0.85f, pad + r, r), circle(W / 2 + r * 0.85f, pad + r, r),
                     polygon({{W / 2 - r * 1.8f, pad + r * 1.3f}, {W / 2 + r * 1.8f, pad + r * 1.3f}, {W / 2, H - pad}})});
    draw(v, s, radial(hex(0xff8fa8), W * 0.35f, H * 0.3f, W * 0.8f, hex(0xd81e48)), kInk, ow);
    draw(v, ellipse(W / 2 - r * 0.9f, pad + r * 0.75f, r * 0.35f, r * 0.22f), with_alpha(hex(0xffffff), 0.8f));
  };
}

Recipe map_player() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) / 2 - ow - 1;
    draw(v, circle(W / 2, H / 2, r), radial(hex(0xfff07a), W * 0.4f, H * 0.35f, r * 1.5f, hex(0xffa928)), kInk, ow);
    // The beak and the off-centre eye make this figure face right, the opposite way from
    // enemy_bird.
    draw(v, polygon({{W / 2 + r * 0.6f, H / 2 - r * 0.2f}, {W / 2 + r * 1.05f, H / 2}, {W / 2 + r * 0.6f, H / 2 + r * 0.2f}}), hex(0xff7a1f), kInk, ow * 0.6f);
    draw(v, circle(W / 2 + r * 0.25f, H / 2 - r * 0.2f, r * 0.16f), kInk);
  };
}

Recipe crab(int frame) {
  return [frame](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    RGBA c = hex(0xff6a4a);
    // Only the parity of frame matters, so there are two poses. Odd frames move the claws.
    float lift = (frame % 2) * H * 0.05f;
    // Legs, arms and claws come before the shell. Their roots at 0.2 W lie inside its ellipse, so
    // it covers the joints.
    for (int s : {-1, 1}) {
      for (int k = 0; k < 3; ++k)
        draw(v, stroke({{W / 2 + s * W * 0.2f, H * 0.65f}, {W / 2 + s * W * (0.32f + k * 0.05f), H * (0.72f + k * 0.03f)},
                        {W / 2 + s * W * (0.36f + k * 0.05f), H * 0.9f}},
                       std::max(1.5f, W * 0.015f)),
             shade(c, -0.2f), kInk, ow * 0.6f);
      // The claws move in opposite directions. In an odd frame at H = 100 the right one rises to
      // 25 and the left drops to 35; in even frames both are at 30.
      float cx = W / 2 + s * W * 0.38f, cy = H * 0.3f - lift * (s > 0 ? 1 : -1);
      draw(v, stroke({{W / 2 + s * W * 0.2f, H * 0.55f}, {cx, cy + H * 0.15f}}, std::max(2.f, W * 0.02f)), c, kInk, ow * 0.7f);
      // The pincer's opening is a wedge cut from the claw's centre outwards. It extends to 0.3 H,
      // well past the 0.14 H radius, so it cuts right through the rim.
      draw(v, subtract(circle(cx, cy, H * 0.14f), polygon({{cx, cy}, {cx + s * H * 0.3f, cy - H * 0.25f}, {cx + s * H * 0.3f, cy + H * 0.02f}})),
           c, kInk, ow);
    }
    draw(v, ellipse(W / 2, H * 0.6f, W * 0.26f, H * 0.22f), radial(shade(c, 0.3f), W * 0.45f, H * 0.5f, W * 0.3f, shade(c, -0.2f)), kInk, ow);
    for (int s : {-1, 1}) {
      // The stalks are drawn over the shell and before the eyeballs, which cover their upper ends.
      draw(v, capsule(W / 2 + s * W * 0.06f, H * 0.45f, W / 2 + s * W * 0.07f, H * 0.3f, std::max(1.5f, W * 0.01f)), kInk);
      draw(v, circle(W / 2 + s * W * 0.07f, H * 0.28f, H * 0.06f), hex(0xffffff), kInk, ow * 0.6f);
      draw(v, circle(W / 2 + s * W * 0.07f, H * 0.29f, H * 0.03f), kInk);
    }
  };
}

Recipe bug(int frame) {
  return [frame](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // Odd frames flatten the wings to 60 percent of their height about the same centre, giving a
    // two-step flutter.
    float flap = frame % 2 ? 0.6f : 1.f;
    for (int s : {-1, 1})
      draw(v, ellipse(W / 2 + s * W * 0.2f, H * 0.3f, W * 0.18f, H * 0.22f * flap), with_alpha(hex(0xd6f3ff), 0.8f), kInk, ow * 0.7f);
    draw(v, ellipse(W / 2, H * 0.58f, W * 0.24f, H * 0.28f), radial(hex(0x9be15d), W * 0.45f, H * 0.5f, W * 0.3f, hex(0x3f8f2a)), kInk, ow);
    // Stripes at 0.55 H and 0.67 H. Their ends at 0.28 W and 0.72 W are just inside the oval body
    // at both heights.
    for (int i = 0; i < 2; ++i) draw(v, capsule(W * 0.28f, H * (0.55f + i * 0.12f), W * 0.72f, H * (0.55f + i * 0.12f), std::max(1.f, H * 0.02f)), with_alpha(kInk, 0.7f));
    eyes(v, W / 2, H * 0.42f, W * 0.07f, W * 0.09f, 0.2f, true);
  };
}

Recipe cage_top() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = std::clamp(H * 0.12f, 1.2f, 3.f);
    draw(v, rrect(ow, ow, W - 2 * ow, H - 2 * ow, H * 0.3f), vgrad(hex(0xd9dee8), 0, hex(0x7a8296), H), kInk, ow);
    // Five rivets at sixths of the width, leaving a full step free at each end: 20, 40, 60, 80 and
    // 100 for a width of 120.
    for (int i = 1; i < 6; ++i) draw(v, circle(W * i / 6.f, H / 2, std::max(1.f, H * 0.12f)), hex(0x565d6e));
  };
}

Recipe cage_bar() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = std::clamp(W * 0.15f, 1.f, 2.f);
    // The bar uses the full height, with no margin above or below. Half its width as corner radius
    // rounds the ends.
    draw(v, rrect(ow, 0, W - 2 * ow, H, (W - 2 * ow) / 2), hgrad(hex(0xe8ecf4), ow, hex(0x6e7689), W - ow), kInk, ow);
  };
}

Recipe feather(int variant) {
  return [variant](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h) * 0.7f;
    float bend = variant ? 0.12f : -0.12f;
    std::vector<Pt> pts;
    // The outline goes down the left edge here and back up the right edge below. Reversing the
    // second loop would make the polygon cross itself.
    for (int i = 0; i <= 10; ++i) {
      float t = i / 10.f;
      // The half-width is zero at both tips and largest in the middle. With the 0.12 W bend added,
      // the widest point is still 0.02 W from the picture's edge.
      float half = std::sin(t * kPi) * W * 0.36f;
      pts.push_back({W / 2 + bend * W * std::sin(t * kPi) - half, ow + 1 + t * (H - 2 * ow - 2)});
    }
    for (int i = 10; i >= 0; --i) {
      float t = i / 10.f;
      float half = std::sin(t * kPi) * W * 0.36f;
      pts.push_back({W / 2 + bend * W * std::sin(t * kPi) + half, ow + 1 + t * (H - 2 * ow - 2)});
    }
    draw(v, polygon(pts), vgrad(hex(0xffffff), 0, hex(0xe0e0e0), H), kInk, ow);
    draw(v, capsule(W / 2, ow + 2, W / 2 + bend * W, H - ow - 1, std::max(0.6f, W * 0.04f)), with_alpha(hex(0x8a8a8a), 0.8f));
  };
}

Recipe brick(RGBA c) {
  return [c](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    draw(v, rrect(ow, ow, W - 2 * ow, H - 2 * ow, std::min(W, H) * 0.15f), vgrad(shade(c, 0.3f), 0, shade(c, -0.25f), H), kInk, ow);
    // Inset by multiples of ow, so the gloss keeps clear of the outline as it thickens.
    draw(v, rrect(ow * 2.5f, ow * 2.2f, W - 5 * ow, std::max(1.f, H * 0.14f), H * 0.07f), with_alpha(hex(0xffffff), 0.45f));
    draw(v, capsule(W * 0.5f, ow * 2, W * 0.5f, H * 0.5f, std::max(0.6f, ow * 0.35f)), with_alpha(shade(c, -0.5f), 0.5f));
  };
}

Recipe ball() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) / 2 - ow - 0.5f;
    // The light's centre is up and to the left. The gradient radius of 1.6 r is longer than the
    // distance to the far rim, about 1.38 r in a square picture, so the darkest tone isn't quite
    // reached.
    draw(v, circle(W / 2, H / 2, r), radial(hex(0xffffff), W * 0.38f, H * 0.35f, r * 1.6f, hex(0xb8c4e0)), kInk, ow);
  };
}

Recipe paddle() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // Corner radius and gradient both follow the width, which suits an upright paddle.
    draw(v, rrect(ow, ow, W - 2 * ow, H - 2 * ow, W * 0.35f), hgrad(hex(0x8fe3ff), 0, hex(0x2f8fd8), W), kInk, ow);
  };
}

Recipe spiked_ball() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) / 2 - ow - 0.5f;
    draw(v, star(W / 2, H / 2, r, r * 0.72f, 10, 0), hex(0xd0d4dc), kInk, ow);
    // The ball's 0.62 r is smaller than the star's inner radius of 0.72 r, so a pale collar shows
    // between the spikes as well.
    draw(v, circle(W / 2, H / 2, r * 0.62f), radial(hex(0x9aa0b0), W * 0.4f, H * 0.38f, r, hex(0x3e4352)), kInk, ow * 0.7f);
  };
}

Recipe chicken(bool pirate) {
  return [pirate](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) * 0.36f;
    // The body sits below the middle to leave headroom. In a square picture the hat's tip at cy -
    // 1.5 r comes to 0.04 of the height.
    float cx = W * 0.5f, cy = H * 0.58f;
    draw(v, star(cx - r * 0.1f, cy - r * 0.95f, r * 0.35f, r * 0.2f, 5), hex(0xe8283f), kInk, ow);
    draw(v, ellipse(cx, cy, r * 1.1f, r), radial(hex(0xffffff), cx - r * 0.3f, cy - r * 0.3f, r * 1.5f, hex(0xdcd6cc)), kInk, ow);
    draw(v, polygon({{cx + r * 0.9f, cy - r * 0.1f}, {cx + r * 1.4f, cy + r * 0.05f}, {cx + r * 0.9f, cy + r * 0.25f}}), hex(0xffb02e), kInk, ow);
    draw(v, ellipse(cx + r * 0.95f, cy + r * 0.4f, r * 0.12f, r * 0.2f), hex(0xe8283f), kInk, ow * 0.6f);
    draw(v, circle(cx + r * 0.45f, cy - r * 0.2f, r * 0.16f), hex(0xffffff), kInk, ow * 0.6f);
    draw(v, circle(cx + r * 0.5f, cy - r * 0.18f, r * 0.08f), kInk);
    draw(v, ellipse(cx - r * 0.3f, cy + r * 0.2f, r * 0.45f, r * 0.3f), hex(0xf1ece4), kInk, ow * 0.8f);
    if (pirate) {
      // Drawn over the finished bird, the hat hides the comb, whose top is at 1.3 r against the
      // hat's 1.5 r.
      draw(v, polygon({{cx - r * 1.1f, cy - r * 0.55f}, {cx + r * 0.8f, cy - r * 0.55f}, {cx - r * 0.1f, cy - r * 1.5f}}), hex(0x2a2438), kInk, ow);
      draw(v, circle(cx - r * 0.15f, cy - r * 0.85f, r * 0.12f), hex(0xffffff));
      // The patch shares the eye's centre and is larger, 0.2 r against 0.16 r, so it covers both
      // white and pupil. It must follow them.
      draw(v, circle(cx + r * 0.45f, cy - r * 0.2f, r * 0.2f), kInk);
      draw(v, capsule(cx + r * 0.1f, cy - r * 0.5f, cx + r * 0.9f, cy + r * 0.05f, std::max(1.f, r * 0.05f)), kInk);
    }
  };
}

Recipe generic_prop(int seed) {
  // A faceted gem on a pedestal: readable at any size and clearly ours.
  return [seed](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float pad = ow + 1;
    static const uint32_t cols[] = {0x7fc8ff, 0xff9ed2, 0xa8e66b, 0xffc93c, 0xb68cff, 0x5ee0c8};
    // Seeds six apart share a colour; seed 8 takes entry 2. The seed must not be negative, since %
    // keeps the sign and the result is used as an index.
    RGBA c = hex(cols[seed % 6]);
    Shape gem = polygon({{W * 0.5f, pad}, {W - pad, H * 0.35f}, {W * 0.5f, H - pad}, {pad, H * 0.35f}});
    draw(v, gem, vgrad(shade(c, 0.4f), 0, shade(c, -0.3f), H), kInk, ow);
    // Lightens just the left half, sharing three corners with the gem. The hard edge down the
    // middle makes it look faceted.
    shade_inside(v, polygon({{W * 0.5f, pad}, {W * 0.5f, H - pad}, {pad, H * 0.35f}}), hex(0xffffff), 0.25f);
  };
}

// ---- effects ----

Recipe cursor_pic() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // A pointing arrow head, pointing right at the focused control.
    Shape a = polygon({{ow + 2, ow + 2}, {W - ow - 2, H / 2}, {ow + 2, H - ow - 2}, {W * 0.3f, H / 2}});
    draw(v, a, vgrad(hex(0xfff27a), 0, hex(0xffa21f), H), kInk, ow);
    draw(v, polygon({{ow + 6, ow + 8}, {W * 0.6f, H * 0.44f}, {W * 0.32f, H * 0.45f}}), with_alpha(hex(0xffffff), 0.6f));
  };
}

Recipe explosion() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    float r = std::min(W, H) / 2 - ow - 1;
    // A fixed seed gives the same cloud on every call. Each puff takes its angle and then its
    // radius from the sequence, so an extra draw would change all the later puffs.
    Rng rng(99);
    std::vector<Shape> puffs;
    for (int i = 0; i < 9; ++i) {
      float a = i * 2 * kPi / 9 + rng.f() * 0.3f;
      // Centres at 0.55 r plus a radius of up to 0.45 r keep the puffs within r.
      puffs.push_back(circle(W / 2 + std::cos(a) * r * 0.55f, H / 2 + std::sin(a) * r * 0.55f, r * rng.range(0.38f, 0.45f)));
    }
    // Closes the hole that the ring of puffs leaves in the middle.
    puffs.push_back(circle(W / 2, H / 2, r * 0.6f));
    Shape cloud = unite(puffs);
    draw(v, cloud, radial(hex(0xfff8e0), W / 2, H / 2, r, hex(0xffa03a)), kInk, ow);
    draw(v, star(W / 2, H / 2, r * 0.6f, r * 0.3f, 7), radial(hex(0xffffff), W / 2, H / 2, r * 0.6f, hex(0xfff08a)));
  };
}

Recipe shield_pic() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h);
    float r = std::min(W, H) / 2 - 2;
    draw(v, circle(W / 2, H / 2, r), [&](float x, float y) {
      float d = std::sqrt((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2)) / r;
      // The sixth power keeps the inside clear and gathers the colour at the rim: alpha is about
      // 0.13 halfway out, 0.44 at d = 0.9 and 0.72 at the edge.
      float a = 0.12f + 0.6f * std::pow(d, 6.f);
      return RGBA{0.55f, 0.85f, 1.f, std::min(1.f, a)};
    }, hex(0x2f6fd8, 0.9f), std::max(1.5f, r * 0.03f));
    draw(v, ellipse(W / 2 - r * 0.4f, H / 2 - r * 0.5f, r * 0.3f, r * 0.14f), with_alpha(hex(0xffffff), 0.75f));
  };
}

Recipe bubble_pic() {
  return [](View& v, int w, int h) {
    float W = float(w), H = float(h);
    float r = std::min(W, H) / 2 - 1.5f;
    draw(v, circle(W / 2, H / 2, r), [&](float x, float y) {
      float d = std::sqrt((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2)) / r;
      // The fourth power spreads the rim further inwards than the shield's sixth does: alpha is
      // about 0.19 halfway out and 0.75 at the edge.
      return RGBA{0.8f, 0.95f, 1.f, 0.15f + 0.6f * std::pow(d, 4.f)};
    }, hex(0x3a7fc8, 0.9f), std::max(1.f, r * 0.07f));
    draw(v, ellipse(W / 2 - r * 0.35f, H / 2 - r * 0.4f, r * 0.25f, r * 0.15f), with_alpha(hex(0xffffff), 0.9f));
  };
}

Recipe rainbow_strip() {
  return [](View& v, int w, int h) {
    static const uint32_t bands[] = {0xff4d4d, 0xff9f1c, 0xffe14d, 0x5fd35f, 0x4da6ff, 0x9b6bff};
    fill_all(v, [&](float, float y) {
      // Maps the height to six equal bands, each 2 pixels deep when h is 12. The clamp keeps y ==
      // h, which would give 6, within the table.
      int i = std::clamp(int(y / h * 6), 0, 5);
      return hex(bands[i]);
    });
    (void)w;
  };
}

Recipe lightning(int frame) {
  // A crackling ring: jagged bolts around a circle, their kinks moving
  // from frame to frame.
  return [frame](View& v, int w, int h) {
    float W = float(w), H = float(h);
    // The 0.8 leaves room for the arms, whose last point at 1.24 r comes to 0.99 of the half side.
    float r = std::min(W, H) / 2 * 0.8f;
    // Seeded from the frame number, so frames differ from each other but any one frame is the same
    // each time it is drawn.
    Rng rng(uint64_t(frame) * 101 + 7);
    std::vector<Pt> pts;
    int n = 36;
    for (int i = 0; i <= n; ++i) {
      float a = (i % n) * 2 * kPi / n + frame * 0.05f;
      // The radius varies by up to 11 percent either way, which makes the kinks.
      float rr = r * (1 + (rng.f() - 0.5f) * 0.22f);
      pts.push_back({W / 2 + std::cos(a) * rr, H / 2 + std::sin(a) * rr});
    }
    // The last point has the first one's angle but its own random radius. Copying the first point
    // closes the ring without a jump.
    pts.back() = pts.front();
    // Soft glow, electric blue body, white-hot core.
    draw(v, stroke(pts, std::max(4.f, W * 0.06f)), hex(0x4fb8ff, 0.25f));
    // The same path is stroked three times, from wide and faint to thin and white, so the order
    // matters. The minimum widths keep each layer visible in small pictures.
    draw(v, stroke(pts, std::max(2.5f, W * 0.025f)), hex(0x6fd0ff, 0.9f));
    draw(v, stroke(pts, std::max(1.f, W * 0.009f)), hex(0xffffff));
    for (int i = 0; i < 4; ++i) {
      float a = rng.f() * 2 * kPi;
      std::vector<Pt> arm;
      float rr = r;
      // Each arm starts on the ring's mean radius and steps outwards by 0.08 r. Values in braces
      // are evaluated left to right, so x takes its random number before y and the shape is
      // repeatable.
      for (int k = 0; k < 4; ++k, rr += r * 0.08f)
        arm.push_back({W / 2 + std::cos(a + (rng.f() - 0.5f) * 0.2f) * rr, H / 2 + std::sin(a + (rng.f() - 0.5f) * 0.2f) * rr});
      draw(v, stroke(arm, std::max(1.5f, W * 0.015f)), hex(0x9fe0ff));
    }
  };
}

Recipe particle(int kind) {
  return [kind](View& v, int w, int h) {
    float W = float(w), H = float(h);
    float r = std::min(W, H) / 2;
    if (kind == 1) {
      draw(v, star(W / 2, H / 2, r * 0.95f, r * 0.4f, 5), hex(0xffffff));
      return;
    }
    if (kind == 2) {
      // The small inner radius, 0.15 r against 0.4 r for the star above, gives four thin rays.
      draw(v, star(W / 2, H / 2, r * 0.95f, r * 0.15f, 4, 0), hex(0xffffff));
      return;
    }
    draw(v, circle(W / 2, H / 2, r), [&](float x, float y) {
      float d = std::sqrt((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2)) / r;
      float a = std::clamp(1 - d, 0.f, 1.f);
      // White throughout, with the shape carried by alpha. Kind 3 squares the falloff for a
      // tighter core: 0.25 instead of 0.5 halfway out. Kinds other than 1, 2 and 3 get the plain
      // soft dot.
      return RGBA{1, 1, 1, kind == 3 ? a * a : a};
    });
  };
}

}  // namespace ag
