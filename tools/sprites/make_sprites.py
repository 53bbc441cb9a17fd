#!/usr/bin/env python3
"""Writes sprites/<entity>.json: the game's animated cut-out figures.

Flat colours, a dark outline and big eyes. Parts that take the player's colour
are drawn in light greys and listed in the colour map; the entity's own colour
is applied at creation as its default tint.

    python3 tools/sprites/make_sprites.py [out_dir]
"""
import json
import math
import os
import sys

INK = [0.13, 0.10, 0.17]
SW = 3
WHITE = [1, 1, 1]
EYE = [0.1, 0.08, 0.14]
BEAK = [1.0, 0.72, 0.15]
BEAK_DARK = [0.85, 0.45, 0.08]
FEET = [1.0, 0.6, 0.1]
SHADE = [0.78, 0.78, 0.84]  # gradient end of tinted parts
BACK = [0.7, 0.7, 0.76]     # the far wing, in shadow


def byte_color(r, g, b):
    return [round(r / 256, 4), round(g / 256, 4), round(b / 256, 4)]


# ---------------------------------------------------------------- primitives

def _part(name, shape, fill, z, kw):
    p = {"name": name, "shape": shape, "fill": fill, "z": z}
    if kw.pop("outline", True):
        p["stroke"] = kw.pop("stroke", INK)
        p["strokeWidth"] = kw.pop("sw", SW)
    for k in ("stroke", "sw"):
        kw.pop(k, None)
    grad = kw.pop("grad", None)
    if grad is not None:
        p["gradient"] = {"to": grad, "direction": kw.pop("dir", 2)}
    p.update(kw)
    return p


def ellipse(name, x, y, w, h, fill, z=0, **kw):
    return _part(name, "ellipse", fill, z, dict(kw, x=x, y=y, w=w, h=h))


def circle(name, x, y, r, fill, z=0, **kw):
    return _part(name, "circle", fill, z, dict(kw, x=x, y=y, r=r))


def rect(name, x, y, w, h, fill, z=0, r=0, **kw):
    d = dict(kw, x=x, y=y, w=w, h=h)
    if r:
        d["r"] = r
    return _part(name, "rect", fill, z, d)


def poly(name, pts, fill, z=0, **kw):
    return _part(name, "polygon", fill, z, dict(kw, points=[[round(a, 2), round(b, 2)] for a, b in pts]))


def tinted(p, group="plumage"):
    p["tint"] = True
    p["group"] = group
    return p


def mirror(parts):
    """Faces a figure the other way (enemies come from the right)."""
    for p in parts:
        p["x"] = -p.get("x", 0)
        if "points" in p:
            p["points"] = [[-a, b] for a, b in p["points"]]
        if "pivot" in p:
            p["pivot"] = [-p["pivot"][0], p["pivot"][1]]
        if "rotation" in p:
            p["rotation"] = -p["rotation"]
    return parts


def keys(*frames):
    """keys((t, {...}), ...) -> keyframe list."""
    out = []
    for t, props in frames:
        k = {"t": t}
        k.update(props)
        out.append(k)
    return out


def merge_keys(a, b):
    """One track from two: keyframes at the same time are joined."""
    by_t = {}
    for k in a + b:
        by_t.setdefault(k["t"], {}).update(k)
    return [by_t[t] for t in sorted(by_t)]


def action(duration, loop, **tracks):
    return {"duration": duration, "loop": loop, "tracks": {k: v for k, v in tracks.items() if v}}


def star(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc_pts(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# ---------------------------------------------------------------- heroes

class Hero:
    """A flying hero facing right, built from interchangeable features."""

    def __init__(self, color):
        self.parts = []
        self.color = color
        self.wings = []      # (front, back) part names that flap
        self.eyes = []       # pupil names
        self.lids = []
        self.ko = []         # x-eye marks shown when knocked out
        self.head = None
        self.extras_idle = {}

    def add(self, *ps):
        self.parts.extend(ps)

    # body and head
    def body(self, w=70, h=58, x=-4, y=6, shape="ellipse", r=0):
        if shape == "ellipse":
            b = ellipse("body", x, y, w, h, WHITE, z=10, grad=SHADE)
        else:
            b = rect("body", x, y, w, h, WHITE, z=10, r=r, grad=SHADE)
        self.add(tinted(b))
        self.bx, self.by, self.bw, self.bh = x, y, w, h

    def belly(self, color=(1, 0.95, 0.82), w=40, h=28, dx=4, dy=12):
        self.add(ellipse("belly", self.bx + dx, self.by + dy, w, h, list(color), z=11, outline=False))

    def head_circle(self, r=22, x=24, y=-16):
        self.add(tinted(circle("head", x, y, r, WHITE, z=20, grad=SHADE)))
        self.head = (x, y, r)

    def merged_head(self):
        # The head is the front of the body.
        self.head = (self.bx + self.bw * 0.28, self.by - self.bh * 0.18, self.bh * 0.42)

    # eyes
    def eyes_round(self, size=9, dx=7, dy=-4, second=True, look=3, lid=True):
        hx, hy, hr = self.head
        spots = [(hx + dx, hy + dy)]
        if second:
            spots.append((hx + dx + size * 1.5, hy + dy + 1))
        for i, (ex, ey) in enumerate(spots):
            s = size if i == 0 else size * 0.8
            self.add(circle(f"eye{i}", ex, ey, s, WHITE, z=30, sw=2.5))
            self.add(circle(f"pupil{i}", ex + look * 0.6, ey, s * 0.5, EYE, z=31, outline=False))
            self.add(circle(f"shine{i}", ex + look * 0.6 + s * 0.18, ey - s * 0.22, s * 0.16, WHITE, z=32,
                            outline=False))
            self.eyes += [f"pupil{i}", f"shine{i}"]
            if lid:
                self.add(tinted(ellipse(f"lid{i}", ex, ey - s * 0.15, s * 2.2, s * 1.9, WHITE, z=33, sw=2,
                                        visible=False, grad=SHADE)))
                self.lids.append(f"lid{i}")
            for k, rot in enumerate((45, -45)):
                self.add(rect(f"ko{i}_{k}", ex, ey, s * 1.5, 2.6, EYE, z=34, outline=False, rotation=rot,
                              visible=False))
                self.ko.append(f"ko{i}_{k}")

    def eyes_sleepy(self):
        self.eyes_round(size=8, lid=True)
        # Half-closed all the time: the lids rest lower and no blink moves them.
        for p in self.parts:
            if p["name"] in self.lids:
                p["visible"] = True
                p["h"] = p["h"] * 0.55
                p["y"] -= 4
                p["name"] = "sleepy_" + p["name"]
        self.lids = []

    def brows(self, angry=True):
        hx, hy, hr = self.head
        tilt = 18 if angry else -12
        self.add(rect("brow", hx + 12, hy - 15, 22, 4, EYE, z=35, outline=False, rotation=tilt))

    # beaks and snouts
    def beak(self, kind="short", color=BEAK):
        hx, hy, hr = self.head
        fx = hx + hr - 3
        if kind == "short":
            pts = [(fx, hy - 3), (fx + 16, hy + 3), (fx, hy + 9)]
        elif kind == "hook":
            pts = [(fx - 2, hy - 6), (fx + 12, hy - 6), (fx + 20, hy + 2), (fx + 16, hy + 12), (fx + 12, hy + 4),
                   (fx - 2, hy + 8)]
        elif kind == "bill":
            pts = [(fx - 2, hy - 1), (fx + 18, hy - 2), (fx + 22, hy + 4), (fx + 18, hy + 9), (fx - 2, hy + 9)]
        elif kind == "tiny":
            pts = [(fx, hy + 1), (fx + 8, hy + 4), (fx, hy + 7)]
        elif kind == "long":
            pts = [(fx - 2, hy - 2), (fx + 30, hy + 4), (fx - 2, hy + 8)]
        else:
            raise ValueError(kind)
        self.add(poly("beak", pts, color, z=25, sw=2.5))
        if kind in ("bill", "hook"):
            self.add(poly("beak_line", [(fx, hy + 3.5), (fx + 16, hy + 3.5), (fx + 16, hy + 4.5), (fx, hy + 4.5)],
                          BEAK_DARK, z=26, outline=False))

    def snout(self, color=(1, 0.8, 0.8)):
        hx, hy, hr = self.head
        self.add(ellipse("snout", hx + hr - 4, hy + 8, 18, 12, list(color), z=25, sw=2))
        self.add(ellipse("nose", hx + hr + 2, hy + 5, 6, 4, [0.9, 0.35, 0.45], z=26, outline=False))

    def mouth_smile(self):
        hx, hy, hr = self.head
        pts = arc_pts(hx + hr * 0.55, hy + hr * 0.45, 7, 4, 10, 170, 6)
        pts += list(reversed(arc_pts(hx + hr * 0.55, hy + hr * 0.45, 7, 2.5, 10, 170, 6)))
        self.add(poly("smile", pts, EYE, z=26, outline=False))

    def fangs(self):
        hx, hy, hr = self.head
        for i, dx in enumerate((2, 9)):
            x = hx + hr * 0.4 + dx
            y = hy + hr * 0.5
            self.add(poly(f"fang{i}", [(x, y), (x + 4, y), (x + 2, y + 6)], WHITE, z=27, sw=1.5))

    # wings
    def wing(self, kind="feather", sx=-6, sy=2, size=1.0):
        s = size
        if kind == "feather":
            pts = [(6, -5), (-18, -20), (-40, -22), (-46, -12), (-40, -4), (-44, 4), (-34, 8), (-22, 12), (4, 9)]
        elif kind == "bat":
            pts = [(4, -6), (-14, -26), (-22, -16), (-32, -24), (-38, -10), (-50, -14), (-44, 6), (-30, 2),
                   (-22, 10), (-12, 2), (4, 8)]
        elif kind == "insect":
            pts = [(4, -2), (-14, -30), (-32, -38), (-42, -28), (-36, -12), (-16, 4), (4, 6)]
        elif kind == "small":
            pts = [(4, -4), (-14, -10), (-26, -6), (-22, 4), (-10, 8), (4, 6)]
        elif kind == "fin":
            pts = [(4, -4), (-12, -22), (-26, -20), (-20, -4), (-24, 8), (4, 6)]
        elif kind == "dragon":
            pts = [(4, -6), (-10, -34), (-20, -26), (-28, -32), (-36, -18), (-48, -20), (-42, -2), (-24, 4),
                   (-10, 10), (4, 8)]
        else:
            raise ValueError(kind)
        pts = [(sx + a * s, sy + b * s) for a, b in pts]
        fill_back = BACK if kind != "insect" else [0.85, 0.95, 1.0, 0.6]
        fill_front = WHITE if kind != "insect" else [0.9, 1.0, 1.0, 0.75]
        back = poly("wing_back", [(a + 8, b - 8) for a, b in pts], fill_back, z=2, pivot=[sx + 8, sy - 8])
        front = poly("wing_front", pts, fill_front, z=40, pivot=[sx, sy], grad=SHADE if kind != "insect" else None)
        if kind == "insect":
            front.pop("gradient", None)
            self.add(back, front)
        else:
            self.add(tinted(back), tinted(front))
        self.wings = ["wing_front", "wing_back"]

    def one_wing(self, sx=-6, sy=-8):
        """A single small wing (the toaster has only one)."""
        pts = [(6, -5), (-18, -20), (-36, -20), (-40, -8), (-30, 0), (4, 6)]
        self.add(tinted(poly("wing_front", [(sx + a, sy + b) for a, b in pts], WHITE, z=40, pivot=[sx, sy],
                             grad=SHADE)))
        self.wings = ["wing_front"]

    # tails
    def tail(self, kind="fan"):
        tx, ty = self.bx - self.bw / 2 + 6, self.by
        if kind == "fan":
            pts = [(tx + 4, ty - 8), (tx - 22, ty - 18), (tx - 28, ty - 4), (tx - 24, ty + 10), (tx + 4, ty + 8)]
        elif kind == "long":
            pts = [(tx + 4, ty - 6), (tx - 40, ty - 2), (tx - 52, ty + 10), (tx - 36, ty + 8), (tx + 4, ty + 8)]
        elif kind == "flame":
            pts = [(tx + 4, ty - 8), (tx - 20, ty - 24), (tx - 16, ty - 8), (tx - 38, ty - 10), (tx - 24, ty + 2),
                   (tx - 42, ty + 12), (tx - 14, ty + 10), (tx - 24, ty + 24), (tx + 4, ty + 10)]
        elif kind == "spiky":
            pts = [(tx + 4, ty - 6), (tx - 14, ty - 4), (tx - 20, ty - 14), (tx - 26, ty - 2), (tx - 40, ty + 4),
                   (tx - 26, ty + 8), (tx + 4, ty + 10)]
        elif kind == "fish":
            pts = [(tx + 6, ty), (tx - 22, ty - 22), (tx - 16, ty), (tx - 22, ty + 22)]
        elif kind == "stub":
            pts = [(tx + 4, ty - 4), (tx - 10, ty - 8), (tx - 12, ty + 4), (tx + 4, ty + 6)]
        elif kind == "cat":
            pts = [(tx + 4, ty + 2), (tx - 20, ty - 10), (tx - 30, ty - 30), (tx - 24, ty - 32), (tx - 12, ty - 16),
                   (tx + 4, ty - 6)]
        elif kind == "puff":
            self.add(tinted(circle("tail", tx - 4, ty - 2, 10, WHITE, z=5, grad=SHADE)))
            return
        elif kind == "stinger":
            self.add(poly("tail", [(tx + 4, ty - 6), (tx - 18, ty), (tx + 4, ty + 6)], EYE, z=5, sw=2))
            return
        else:
            raise ValueError(kind)
        self.add(tinted(poly("tail", pts, WHITE, z=5, pivot=[tx + 4, ty], grad=SHADE)))

    # crests and headwear
    def crest(self, kind):
        hx, hy, hr = self.head
        top = hy - hr
        if kind == "tuft":
            pts = [(hx - 6, top + 4), (hx - 2, top - 12), (hx + 2, top - 2), (hx + 8, top - 14), (hx + 8, top + 4)]
            self.add(tinted(poly("crest", pts, WHITE, z=15, pivot=[hx, top], grad=SHADE)))
        elif kind == "comb":
            pts = [(hx - 10, top + 4), (hx - 10, top - 6), (hx - 4, top - 12), (hx, top - 4), (hx + 4, top - 14),
                   (hx + 8, top - 4), (hx + 13, top - 10), (hx + 12, top + 5)]
            self.add(poly("crest", pts, [0.95, 0.15, 0.15], z=15, pivot=[hx, top]))
        elif kind == "flame":
            pts = [(hx - 14, top + 6), (hx - 20, top - 16), (hx - 8, top - 6), (hx - 6, top - 24), (hx + 2, top - 8),
                   (hx + 8, top - 20), (hx + 10, top + 4)]
            self.add(poly("crest", pts, [1.0, 0.75, 0.1], z=15, pivot=[hx, top], grad=[1.0, 0.35, 0.05]))
        elif kind == "cat_ears":
            for i, dx in enumerate((-12, 6)):
                pts = [(hx + dx - 4, top + 8), (hx + dx + 2, top - 14), (hx + dx + 12, top + 6)]
                self.add(tinted(poly(f"ear{i}", pts, WHITE, z=15 - i, pivot=[hx + dx + 4, top + 6])))
                inner = [(hx + dx, top + 6), (hx + dx + 3, top - 6), (hx + dx + 8, top + 5)]
                self.add(poly(f"ear_in{i}", inner, [1, 0.7, 0.78], z=16 - i, outline=False,
                              pivot=[hx + dx + 4, top + 6]))
        elif kind == "bunny_ears":
            for i, dx in enumerate((-10, 4)):
                e = tinted(ellipse(f"ear{i}", hx + dx, top - 18, 11, 38, WHITE, z=15 - i,
                                   pivot=[hx + dx, top + 2], rotation=-12 + 10 * i))
                self.add(e)
                self.add(ellipse(f"ear_in{i}", hx + dx, top - 18, 5, 28, [1, 0.72, 0.8], z=16 - i, outline=False,
                                 pivot=[hx + dx, top + 2], rotation=-12 + 10 * i))
        elif kind == "bat_ears":
            for i, dx in enumerate((-14, 4)):
                pts = [(hx + dx - 2, top + 10), (hx + dx + 2, top - 16), (hx + dx + 12, top + 8)]
                self.add(tinted(poly(f"ear{i}", pts, WHITE, z=15 - i, pivot=[hx + dx + 4, top + 8])))
        elif kind == "horns":
            for i, dx in enumerate((-12, 4)):
                pts = [(hx + dx, top + 6), (hx + dx - 8, top - 14), (hx + dx + 8, top + 4)]
                self.add(poly(f"horn{i}", pts, [1, 0.95, 0.8], z=15 - i, pivot=[hx + dx, top + 6]))
        elif kind == "antennae":
            for i, dx in enumerate((-6, 8)):
                self.add(rect(f"antenna{i}", hx + dx, top - 10, 3, 22, EYE, z=14, outline=False,
                              pivot=[hx + dx, top + 2], rotation=-20 + 30 * i))
                self.add(circle(f"antenna_tip{i}", hx + dx + (-7 + 10 * i), top - 20, 5, [1, 0.85, 0.2], z=15,
                                sw=2, pivot=[hx + dx, top + 2]))
        elif kind == "owl_tufts":
            for i, dx in enumerate((-16, 8)):
                pts = [(hx + dx, top + 8), (hx + dx - 4 + 8 * i, top - 14), (hx + dx + 10, top + 4)]
                self.add(tinted(poly(f"tuft{i}", pts, WHITE, z=15 - i, pivot=[hx + dx + 4, top + 6])))
        elif kind == "adventure_hat":
            self.add(ellipse("hat_brim", hx + 2, top + 4, 54, 10, [0.55, 0.35, 0.18], z=36))
            self.add(rect("hat_top", hx + 2, top - 6, 30, 20, [0.62, 0.42, 0.22], z=37, r=6))
            self.add(rect("hat_band", hx + 2, top + 0, 30, 5, [0.3, 0.18, 0.1], z=38, outline=False))
        elif kind == "tiara":
            self.add(poly("tiara", star(hx - 2, top - 4, 9, 4), [1, 0.9, 0.3], z=36, sw=2))
        elif kind == "wool":
            for i, (dx, dy, r) in enumerate([(-14, 2, 9), (-4, -4, 10), (8, -2, 9)]):
                self.add(circle(f"wool_head{i}", hx + dx, top + dy, r, [1, 1, 1], z=21, sw=2.5))
        elif kind == "spikes":
            pts = []
            for i in range(4):
                x0 = hx - 18 + i * 9
                pts += [(x0, top + 6), (x0 + 4, top - 8)]
            pts.append((hx + 18, top + 6))
            self.add(poly("crest", pts, [1, 0.85, 0.3], z=15, pivot=[hx, top]))
        else:
            raise ValueError(kind)

    def feet(self):
        fy = self.by + self.bh / 2 - 2
        for i, dx in enumerate((-8, 6)):
            x = self.bx + dx
            self.add(poly(f"foot{i}", [(x - 2, fy - 2), (x + 2, fy + 8), (x + 8, fy + 9), (x + 4, fy - 2)], FEET,
                          z=1, sw=2))

    # ------------------------------------------------------------ animation

    def actions(self):
        w = self.wings
        eyes = self.eyes
        lids = self.lids
        ko = self.ko
        head_parts = [p["name"] for p in self.parts
                      if p.get("z", 0) >= 14 and p["name"] not in w and not p["name"].startswith("foot")]

        def wings(frames):
            d = {}
            for n, name in enumerate(w):
                # The far wing trails the near one a little.
                lag = 0.85 if n else 1.0
                d[name] = keys(*[(t, {"rotation": r * lag}) for t, r in frames])
            return d

        def all_of(names, frames):
            return {name: keys(*frames) for name in names}

        def blink(t0, t1, dur):
            return {name: keys((0, {"visible": False}), (t0, {"visible": True}), (t1, {"visible": False}),
                               (dur, {"visible": False})) for name in lids}

        acts = {}
        idle = dict(wings([(0, 0), (450, 18), (900, 0)]))
        idle["root"] = keys((0, {"y": 0}), (450, {"y": -3}), (900, {"y": 0}))
        idle.update(blink(700, 780, 900))
        acts["idle"] = action(900, True, **idle)

        flap = dict(wings([(0, 0), (90, 55), (200, -35), (300, 0)]))
        flap["root"] = keys((0, {"y": 0, "yScale": 1}), (90, {"y": -5, "yScale": 1.06}), (200, {"y": 2, "yScale": 0.95}),
                            (300, {"y": 0, "yScale": 1}))
        acts["flap"] = action(300, False, **flap)

        cage = dict(wings([(0, -30), (1200, -30)]))
        cage.update(all_of(eyes, [(0, {"x": -2}), (500, {"x": -2}), (600, {"x": 3}), (1100, {"x": 3}),
                                  (1200, {"x": -2})]))
        cage["root"] = keys((0, {"rotation": -3, "y": 2}), (600, {"rotation": 3, "y": 2}), (1200, {"rotation": -3, "y": 2}))
        acts["cage"] = action(1200, True, **cage)

        riding = dict(wings([(0, -20), (150, -10), (300, -20), (600, -20)]))
        riding["root"] = keys((0, {"y": 0}), (150, {"y": -4}), (300, {"y": 0}), (450, {"y": -2}), (600, {"y": 0}))
        acts["riding"] = action(600, True, **riding)

        kof = dict(wings([(0, -50), (300, -60), (600, -50)]))
        kof.update(all_of(ko, [(0, {"visible": True})]))
        kof.update(all_of(eyes, [(0, {"visible": False})]))
        kof.update(all_of(lids, [(0, {"visible": False})]))
        kof["root"] = keys((0, {"rotation": -12}), (300, {"rotation": 12}), (600, {"rotation": -12}))
        acts["ko"] = action(600, True, **kof)

        free = dict(wings([(0, 0), (120, 60), (240, -30), (360, 60), (480, -30), (600, 40), (800, 0)]))
        free["root"] = keys((0, {"y": 0, "xScale": 1, "yScale": 1}), (150, {"y": 4, "xScale": 1.12, "yScale": 0.88}),
                            (400, {"y": -18, "xScale": 0.92, "yScale": 1.1}), (650, {"y": 2, "xScale": 1.06, "yScale": 0.94}),
                            (800, {"y": 0, "xScale": 1, "yScale": 1}))
        acts["free"] = action(800, False, **free)

        free_idle = dict(wings([(0, 0), (250, 40), (500, -10), (750, 40), (1000, 0)]))
        free_idle["root"] = keys((0, {"y": 0, "rotation": 0}), (250, {"y": -6, "rotation": -4}), (500, {"y": 0, "rotation": 0}),
                                 (750, {"y": -6, "rotation": 4}), (1000, {"y": 0, "rotation": 0}))
        acts["free_idle"] = action(1000, True, **free_idle)

        f1 = all_of(head_parts, [(0, {"y": 0}), (150, {"y": -3}), (300, {"y": 1}), (450, {"y": -2}), (600, {"y": 0})])
        f1["root"] = keys((0, {"rotation": 0}), (150, {"rotation": -10}), (450, {"rotation": 8}), (600, {"rotation": 0}))
        # The lids bob with the head they sit on: their blink joins that track
        # instead of replacing it.
        for name, ks in blink(200, 320, 600).items():
            f1[name] = merge_keys(f1.get(name, []), ks)
        acts["fidget1"] = action(600, False, **f1)

        f2 = {}
        if w:
            f2[w[0]] = keys((0, {"rotation": 0}), (120, {"rotation": 70}), (240, {"rotation": 40}), (360, {"rotation": 70}),
                            (480, {"rotation": 40}), (700, {"rotation": 0}))
        f2["root"] = keys((0, {"x": 0}), (350, {"x": 3}), (700, {"x": 0}))
        acts["fidget2"] = action(700, False, **f2)

        fl = dict(wings([(0, 0), (80, 70), (400, 0)]))
        fl["root"] = keys((0, {"xScale": 1, "yScale": 1, "x": 0}), (80, {"xScale": 1.18, "yScale": 0.82, "x": -6}),
                          (250, {"xScale": 0.95, "yScale": 1.05, "x": -2}), (400, {"xScale": 1, "yScale": 1, "x": 0}))
        fl.update(all_of(lids, [(0, {"visible": True}), (300, {"visible": False})]))
        acts["flinch"] = action(400, False, **fl)
        return acts

    def entity(self, color_map=("plumage",), width=100, height=100):
        return {
            "width": width, "height": height, "default": "idle",
            "color_map": list(color_map), "default_color": self.color,
            "parts": self.parts, "actions": self.actions(),
        }


def bird(color, beak="short", crest=None, tail="fan", wing="feather", eyes="round", body=None, head=True,
         extras=(), feet=True):
    h = Hero(color)
    h.body(**(body or {}))
    if head:
        h.head_circle(**(head if isinstance(head, dict) else {}))
    else:
        h.merged_head()
    if "belly" in extras:
        h.belly()
    if tail:
        h.tail(tail)
    if wing == "one":
        h.one_wing()
    elif wing:
        h.wing(wing)
    if eyes == "round":
        h.eyes_round()
    elif eyes == "big":
        h.eyes_round(size=12, dx=2)
    elif eyes == "sleepy":
        h.eyes_sleepy()
    elif eyes == "single":
        h.eyes_round(size=10, second=False)
    if crest:
        for c in ([crest] if isinstance(crest, str) else crest):
            h.crest(c)
    if beak == "snout":
        h.snout()
    elif beak == "smile":
        h.mouth_smile()
    elif beak:
        h.beak(beak)
    if "angry" in extras:
        h.brows(True)
    if "fangs" in extras:
        h.fangs()
    if feet:
        h.feet()
    return h


def hero_entities():
    c = byte_color
    out = {}

    out["eagle"] = bird(c(255, 255, 51), beak="hook", crest="tuft", tail="fan", extras=("angry",)).entity()

    h = bird(c(128, 255, 255), beak="tiny", crest="tiara", tail=None, wing="insect", body={"w": 50, "h": 56},
             head={"r": 24, "x": 14, "y": -20}, feet=False)
    h.add(rect("wand", 22, 20, 3, 26, [0.6, 0.4, 0.2], z=45, outline=False, rotation=30, pivot=[22, 32]))
    h.add(poly("wand_star", star(28, 6, 8, 3.5), [1, 0.95, 0.3], z=46, sw=2, pivot=[22, 32]))
    out["fairy"] = h.entity()

    h = bird(c(0, 200, 255), beak="bill", tail="stub", wing="small", body={"w": 72, "h": 54},
             head={"r": 21, "x": 22, "y": -18}, extras=("belly",))
    out["duck"] = h.entity()

    h = Hero(c(200, 200, 200))
    h.add(rect("tart", -18, 6, 50, 40, [0.95, 0.75, 0.5], z=8, r=6))
    h.add(rect("frosting", -18, 6, 40, 30, [1, 0.55, 0.8], z=9, r=5, outline=False))
    for i, (dx, dy) in enumerate([(-10, -4), (4, 4), (-2, 12), (-26, 8), (-28, -6)]):
        h.add(rect(f"sprinkle{i}", -18 + dx + 8, 6 + dy - 4, 5, 2.5, [0.9, 0.2, 0.4], z=9.5, outline=False,
                   rotation=30 * i))
    h.bx, h.by, h.bw, h.bh = -18, 6, 50, 40
    h.add(tinted(rect("head", 20, 2, 34, 28, WHITE, z=20, r=10, grad=SHADE)))
    h.head = (20, 2, 14)
    h.crest("cat_ears")
    h.tail("cat")
    for i, dx in enumerate((-34, -24, -4, 6)):
        h.add(tinted(rect(f"paw{i}", dx, 28, 7, 10, WHITE, z=7, r=3, grad=SHADE)))
    h.eyes_round(size=5, dx=-4, dy=-2)
    h.mouth_smile()
    h.add(poly("wing_front", [(-10, -14), (-30, -28), (-40, -20), (-26, -8)], [1, 0.3, 0.3], z=40, pivot=[-10, -14]))
    h.wings = ["wing_front"]
    out["nyan"] = h.entity(color_map=("plumage",))

    h = bird(c(255, 255, 255), beak="snout", crest="bunny_ears", tail="puff", wing="small",
             body={"w": 64, "h": 60}, head={"r": 23, "x": 20, "y": -14}, feet=True)
    h.add(rect("tooth", 43, 0, 6, 6, WHITE, z=27, sw=1.5))
    out["bunny"] = h.entity()

    h = bird(c(255, 255, 255), beak=None, crest="wool", tail="puff", wing="small", eyes="sleepy",
             body={"w": 74, "h": 60}, head={"r": 19, "x": 26, "y": -10})
    for i, (dx, dy) in enumerate([(-30, -14), (-12, -26), (8, -22), (-34, 10), (-14, 28), (8, 26)]):
        h.add(tinted(circle(f"wool{i}", dx, dy + 6, 14, WHITE, z=9, grad=SHADE), "plumage"))
    h.add(ellipse("face", 30, -8, 26, 30, [0.35, 0.3, 0.35], z=19, sw=2))
    out["sheep"] = h.entity()

    out["phoenix"] = bird(c(255, 0, 0), beak="short", crest="flame", tail="flame", wing="feather",
                          body={"w": 64, "h": 50}, extras=("angry",)).entity()

    h = bird(c(93, 139, 207), beak=None, crest="bat_ears", tail=None, wing="bat", body={"w": 56, "h": 50},
             head={"r": 20, "x": 18, "y": -14}, extras=("fangs",), feet=False)
    out["bat"] = h.entity()

    out["parrot"] = bird(c(255, 0, 255), beak="hook", crest="spikes", tail="long", wing="feather",
                         body={"w": 60, "h": 60}, extras=("belly",)).entity()

    h = bird(c(255, 255, 255), beak="smile", crest="cat_ears", tail="cat", wing="small",
             body={"w": 66, "h": 52}, head={"r": 21, "x": 24, "y": -16})
    for i, dy in enumerate((-2, 4)):
        h.add(rect(f"whisker{i}", 52, -10 + dy, 16, 1.6, EYE, z=27, outline=False, rotation=-8 + 16 * i))
    out["cat"] = h.entity()

    out["green_dragon"] = bird(c(153, 204, 51), beak="snout", crest="horns", tail="spiky", wing="dragon",
                               body={"w": 68, "h": 54}, extras=("belly", "fangs")).entity()

    h = bird(c(179, 142, 204), beak=None, crest="antennae", tail="stinger", wing="insect", body={"w": 60, "h": 46},
             head={"r": 18, "x": 22, "y": -8}, extras=("angry",), feet=False)
    for i in range(3):
        h.add(rect(f"leg{i}", -12 + 10 * i, 30, 3, 12, EYE, z=1, outline=False, rotation=10))
    out["bug"] = h.entity()

    h = bird(c(135, 205, 0), beak=None, crest=None, tail="fish", wing="fin", body={"w": 76, "h": 50},
             head=False, feet=False)
    hx, hy, hr = h.head
    h.add(poly("mouth", [(hx + 18, hy + 12), (hx + 26, hy + 10), (hx + 24, hy + 16)], [0.9, 0.35, 0.45], z=26,
               sw=2))
    h.add(tinted(poly("dorsal", [(-16, -16), (-4, -32), (10, -18)], WHITE, z=5, grad=SHADE)))
    for i in range(3):
        h.add(poly(f"scale{i}", arc_pts(-12 + 10 * i, 6, 5, 5, -90, 90, 5), [1, 1, 1, 0.35], z=12, outline=False))
    out["fish"] = h.entity()

    h = Hero(byte_color(135, 205, 60))
    h.body(w=70, h=66, x=0, y=4)
    h.head = (0, 4, 33)
    h.add(circle("eye0", 0, 2, 20, WHITE, z=30))
    h.add(circle("pupil0", 4, 2, 9, EYE, z=31, outline=False))
    h.add(circle("shine0", 7, -2, 3, WHITE, z=32, outline=False))
    h.add(tinted(ellipse("lid0", 0, -2, 44, 40, WHITE, z=33, sw=2, visible=False, grad=SHADE)))
    for k, rot in enumerate((45, -45)):
        h.add(rect(f"ko0_{k}", 0, 2, 26, 4, EYE, z=34, outline=False, rotation=rot, visible=False))
    h.eyes, h.lids, h.ko = ["pupil0", "shine0"], ["lid0"], ["ko0_0", "ko0_1"]
    for i, (ax, ay) in enumerate([(-26, -38), (-8, -46), (12, -46), (28, -36)]):
        h.add(tinted(rect(f"stalk{i}", ax * 0.6, ay * 0.6 + 2, 4, 24, WHITE, z=8, outline=False,
                          rotation=math.degrees(math.atan2(ax, -ay)), pivot=[0, -24])))
        h.add(circle(f"stalk_eye{i}", ax, ay, 7, WHITE, z=9, sw=2, pivot=[0, -24]))
        h.add(circle(f"stalk_pupil{i}", ax + 2, ay, 3, EYE, z=10, outline=False, pivot=[0, -24]))
    h.add(poly("mouth", arc_pts(0, 24, 16, 8, 0, 180, 8), EYE, z=26, outline=False))
    for i in range(3):
        h.add(poly(f"tooth{i}", [(-10 + 8 * i, 24), (-4 + 8 * i, 24), (-7 + 8 * i, 30)], WHITE, z=27, outline=False))
    h.one_wing(sx=-30, sy=0)
    h.wings = ["wing_front"]
    out["beholder"] = h.entity()

    h = bird(c(181, 163, 152), beak="tiny", crest="owl_tufts", tail="fan", wing="feather", eyes="big",
             body={"w": 62, "h": 66, "y": 8}, head={"r": 26, "x": 16, "y": -18}, extras=("belly",))
    h.add(ellipse("mask", 24, -20, 40, 22, [1, 0.95, 0.85, 0.9], z=22, outline=False))
    out["owl"] = h.entity()

    h = Hero(c(102, 102, 255))
    h.body(w=70, h=52, x=0, y=10, shape="rect", r=10)
    h.head = (14, 0, 20)
    for i, dx in enumerate((-12, 8)):
        h.add(rect(f"slot{i}", dx, -15, 16, 5, EYE, z=12, r=2, outline=False))
        h.add(rect(f"toast{i}", dx, -22, 14, 14, [0.85, 0.6, 0.3], z=3, r=4, sw=2))
    h.add(rect("lever", 38, 14, 6, 14, [0.3, 0.3, 0.35], z=12, r=2, sw=2))
    h.add(rect("dial", -30, 22, 8, 8, [0.9, 0.2, 0.2], z=12, r=4, sw=1.5))
    h.eyes_round(size=7, dx=-4, dy=8, look=2)
    h.mouth_smile()
    h.one_wing(sx=-24, sy=0)
    for i, dx in enumerate((-22, 22)):
        h.add(rect(f"leg{i}", dx, 40, 6, 8, [0.3, 0.3, 0.35], z=1, sw=1.5))
    out["toaster"] = h.entity()

    h = bird(c(255, 255, 255), beak="short", crest="comb", tail="fan", wing="feather",
             body={"w": 66, "h": 58, "y": 8}, head={"r": 20, "x": 22, "y": -18})
    h.add(ellipse("wattle", 44, -2, 8, 12, [0.95, 0.15, 0.15], z=24, sw=2))
    out["chicken"] = h.entity()

    h = bird(c(0, 200, 255), beak=None, crest="antennae", tail="stinger", wing="insect",
             body={"w": 64, "h": 48}, head={"r": 18, "x": 24, "y": -10}, feet=False)
    for i in range(3):
        h.add(rect(f"stripe{i}", -22 + 14 * i, 6, 7, 44, EYE, z=11, outline=False))
    h.mouth_smile()
    out["bee"] = h.entity()

    h = bird(c(255, 0, 200), beak="bill", crest="adventure_hat", tail="stub", wing="small",
             body={"w": 64, "h": 54}, head={"r": 21, "x": 22, "y": -16}, extras=("belly",))
    h.add(rect("scarf", 8, -2, 26, 8, [0.95, 0.8, 0.2], z=21, r=3, sw=2))
    h.add(poly("scarf_tail", [(-4, -4), (-20, 4), (-16, 10), (-2, 2)], [0.95, 0.8, 0.2], z=21, sw=2,
               pivot=[-4, -2]))
    out["adventure_duck"] = h.entity()

    out["red_dragon"] = bird(c(237, 36, 37), beak="snout", crest=["horns", "spikes"], tail="spiky", wing="dragon",
                             body={"w": 72, "h": 56}, head={"r": 23, "x": 26, "y": -18},
                             extras=("angry", "fangs")).entity()
    return out


# ---------------------------------------------------------------- enemies and things

def enemy_bird(color, crest, beak, extras=(), width=100):
    """A flying enemy: a hero-style bird facing left with its own colours."""
    h = bird(color, beak=beak, crest=crest, tail="fan", wing="feather", body={"w": 66, "h": 56, "y": 8},
             head={"r": 20, "x": 22, "y": -16}, extras=extras)
    e = h.entity(width=width)
    mirror(e["parts"])
    for a in e["actions"].values():
        for part, ks in a["tracks"].items():
            for k in ks:
                if "x" in k:
                    k["x"] = -k["x"]
                if "rotation" in k:
                    k["rotation"] = -k["rotation"]
    # Enemies keep their own colour unless the game tints them.
    e["variants"] = {"red": [0.95, 0.25, 0.2], "green": [0.35, 0.8, 0.3], "yellow": [1, 0.85, 0.2]}
    return e


def simple(parts, actions, width=100, height=100, default="idle", color_map=(), variants=None, default_color=None):
    e = {"width": width, "height": height, "parts": parts, "actions": actions}
    if default:
        e["default"] = default
    if color_map:
        e["color_map"] = list(color_map)
    if variants:
        e["variants"] = variants
    if default_color:
        e["default_color"] = default_color
    return e


VARIANTS = {"red": [0.95, 0.25, 0.2], "green": [0.35, 0.8, 0.3], "yellow": [1, 0.85, 0.2]}


def bob(ms=1000, dy=4, rot=0):
    return keys((0, {"y": 0, "rotation": 0}), (ms / 2, {"y": -dy, "rotation": rot}), (ms, {"y": 0, "rotation": 0}))


def pixel_blocks(rows, cell, colors, z=10, prefix="px", tint_chars=""):
    """Retro figures from character rows; each run of one colour is one block."""
    parts = []
    h = len(rows)
    w = max(len(r) for r in rows)
    n = 0
    for j, row in enumerate(rows):
        i = 0
        while i < len(row):
            ch = row[i]
            if ch == ".":
                i += 1
                continue
            k = i
            while k < len(row) and row[k] == ch:
                k += 1
            x = (i + k) / 2 * cell - w * cell / 2
            y = (j + 0.5) * cell - h * cell / 2
            p = rect(f"{prefix}{n}", x, y, (k - i) * cell + 0.6, cell + 0.6, colors[ch], z=z, outline=False)
            if ch in tint_chars:
                tinted(p, "body")
            parts.append(p)
            n += 1
            i = k
    return parts


def other_entities():
    out = {}
    out["enemy_chicken"] = enemy_bird([0.95, 0.35, 0.25], "comb", "short")
    out["enemy_chicken"]["actions"]["boss_idle"] = dict(out["enemy_chicken"]["actions"]["idle"])
    out["enemy_dark"] = enemy_bird([0.35, 0.25, 0.5], "spikes", "hook", extras=("angry",))

    # Retro jouster: knight on a flying mount, faces left.
    rows = ["....hh....",
            "...hhhh...",
            "....ss..l.",
            "...bbbb.l.",
            "..wbbbbwl.",
            ".wwmmmmww.",
            "kmmmmmmm..",
            "..mmmmm...",
            "...f..f..."]
    cols = {"h": [0.8, 0.8, 0.9], "s": [1, 0.8, 0.6], "b": WHITE, "w": WHITE, "m": [0.95, 0.85, 0.3],
            "k": [1, 0.6, 0.1], "f": [1, 0.6, 0.1], "l": [0.75, 0.75, 0.8]}
    parts = pixel_blocks(rows, 10, cols, tint_chars="bw")
    acts = {
        "idle": action(600, True, root=bob(600, 3)),
        "flap": action(300, False, root=keys((0, {"yScale": 1}), (100, {"yScale": 0.85, "y": 3}), (300, {"yScale": 1, "y": 0}))),
    }
    for p in parts:
        if p["fill"] == WHITE and p["y"] >= 0:
            p["pivot"] = [p["x"], p["y"] - 5]
    out["atari_jouster"] = simple(parts, acts, width=100, color_map=["body"], variants=VARIANTS,
                                  default_color=[0.95, 0.25, 0.2])

    rows = ["..bbbbbb..",
            ".bbbbbbbb.",
            "bbewbbewbb",
            "bbbbbbbbbb",
            ".bbbmmbbb.",
            "...bbbb...",
            "..bbbbbb..",
            ".bb.bb.bb.",
            ".b..bb..b.",
            "...bb.bb.."]
    cols = {"b": WHITE, "e": EYE, "w": WHITE, "m": [0.4, 0.2, 0.2]}
    parts = pixel_blocks(rows, 10, cols, tint_chars="b")
    acts = {
        "idle": action(800, True, root=keys((0, {"yScale": 1}), (400, {"yScale": 1.08}), (800, {"yScale": 1}))),
        "flap": action(300, False, root=keys((0, {"y": 0}), (150, {"y": -8}), (300, {"y": 0}))),
    }
    out["atari_et"] = simple(parts, acts, color_map=["body"], variants=VARIANTS, default_color=[0.35, 0.8, 0.3])

    rows = ["..bb......",
            ".bebb.....",
            "bbbbb.....",
            "kk.bb.....",
            "...bbbbbb.",
            "...bbbbbbb",
            "....bbbbb.",
            "....b..b..",
            "...bb.bb.."]
    cols = {"b": WHITE, "e": EYE, "k": [1, 0.6, 0.1]}
    parts = pixel_blocks(rows, 10, cols, tint_chars="b")
    acts = {
        "idle": action(700, True, root=keys((0, {"rotation": 0}), (350, {"rotation": -6}), (700, {"rotation": 0}))),
        "flap": action(300, False, root=keys((0, {"y": 0}), (150, {"y": -6}), (300, {"y": 0}))),
    }
    out["atari_duck"] = simple(parts, acts, color_map=["body"], variants=VARIANTS, default_color=[1, 0.85, 0.2])

    # Seahorse: curled tail, long snout, fluttering fin; faces left.
    parts = [
        tinted(ellipse("belly", 4, 4, 36, 52, WHITE, z=10, grad=SHADE), "body"),
        tinted(circle("head", -4, -30, 18, WHITE, z=12, grad=SHADE), "body"),
        tinted(rect("snout", -24, -28, 24, 9, WHITE, z=11, r=4, grad=SHADE), "body"),
        tinted(poly("tail", [(8, 26), (16, 44), (6, 56), (-6, 50), (0, 44), (6, 48), (4, 38), (-4, 28)], WHITE, z=9,
                    pivot=[4, 26], grad=SHADE), "body"),
        poly("fin", [(18, -8), (34, -16), (36, 6), (20, 10)], [1, 0.9, 0.6, 0.9], z=8, pivot=[18, 0]),
        poly("crown", [(-10, -46), (-6, -54), (-2, -46), (2, -54), (6, -44)], [1, 0.9, 0.6], z=13, sw=2),
        circle("eye0", -8, -32, 7, WHITE, z=30, sw=2.5),
        circle("pupil0", -10, -32, 3.5, EYE, z=31, outline=False),
    ]
    for i in range(4):
        parts.append(rect(f"ridge{i}", -6, -12 + 10 * i, 16, 2.5, [1, 1, 1, 0.5], z=11, outline=False))
    acts = {
        "idle": action(900, True, root=bob(900, 5), fin=keys((0, {"xScale": 1}), (150, {"xScale": 0.5}), (300, {"xScale": 1}),
                                                            (450, {"xScale": 0.5}), (600, {"xScale": 1}), (900, {"xScale": 1})),
                       tail=keys((0, {"rotation": 0}), (450, {"rotation": 12}), (900, {"rotation": 0}))),
        "flap": action(300, False, fin=keys((0, {"xScale": 1}), (100, {"xScale": 0.3}), (300, {"xScale": 1})),
                       root=keys((0, {"y": 0}), (150, {"y": -6}), (300, {"y": 0}))),
    }
    out["enemy_seahorse"] = simple(parts, acts, width=80, height=110, color_map=["body"], variants=VARIANTS,
                                   default_color=[1, 0.6, 0.2])

    # Cactus: arms up, grumpy face.
    G = [0.35, 0.75, 0.3]
    parts = [
        tinted(rect("trunk", 0, 10, 36, 90, G, z=10, r=18, grad=[0.25, 0.6, 0.25]), "body"),
        tinted(rect("arm0", -26, 0, 16, 40, G, z=9, r=8, pivot=[-18, 20]), "body"),
        tinted(rect("arm1", 26, -10, 16, 40, G, z=9, r=8, pivot=[18, 10]), "body"),
        poly("flower", star(0, -38, 10, 5), [1, 0.4, 0.6], z=12, sw=2),
        circle("eye0", -7, -10, 6, WHITE, z=30, sw=2),
        circle("eye1", 8, -10, 6, WHITE, z=30, sw=2),
        circle("pupil0", -8, -9, 3, EYE, z=31, outline=False),
        circle("pupil1", 7, -9, 3, EYE, z=31, outline=False),
        rect("brow0", -7, -19, 10, 3, EYE, z=32, outline=False, rotation=20),
        rect("brow1", 8, -19, 10, 3, EYE, z=32, outline=False, rotation=-20),
        poly("mouth", arc_pts(0, 8, 8, 4, 180, 360, 6), EYE, z=31, outline=False),
    ]
    for i, (x, y) in enumerate([(-12, 20), (10, 34), (-8, 44), (12, 4)]):
        parts.append(poly(f"spine{i}", [(x, y), (x - 6, y - 3), (x, y - 1)], [1, 1, 0.85], z=11, outline=False))
    acts = {
        "idle": action(1200, True, root=keys((0, {"rotation": 0}), (600, {"rotation": 4}), (1200, {"rotation": 0})),
                       arm0=keys((0, {"rotation": 0}), (600, {"rotation": -10}), (1200, {"rotation": 0})),
                       arm1=keys((0, {"rotation": 0}), (600, {"rotation": 10}), (1200, {"rotation": 0}))),
        "flap": action(300, False, arm0=keys((0, {"rotation": 0}), (150, {"rotation": -30}), (300, {"rotation": 0})),
                       arm1=keys((0, {"rotation": 0}), (150, {"rotation": 30}), (300, {"rotation": 0}))),
    }
    out["enemy_cactus"] = simple(parts, acts, width=80, height=110, color_map=["body"], variants=VARIANTS)

    # Fireball: a hot core with flicking tongues.
    parts = [
        poly("flame_outer", [(-30, 0), (-10, -28), (0, -14), (12, -34), (16, -10), (32, 0), (14, 26), (-14, 26)],
             [1, 0.4, 0.05], z=1, grad=[1, 0.15, 0.05], pivot=[0, 0]),
        circle("flame_mid", 0, 2, 20, [1, 0.7, 0.1], z=2, outline=False),
        circle("core", 0, 4, 11, [1, 0.97, 0.7], z=3, outline=False),
        circle("eye0", -6, 0, 3, EYE, z=4, outline=False),
        circle("eye1", 6, 0, 3, EYE, z=4, outline=False),
    ]
    acts = {"idle": action(300, True,
                           flame_outer=keys((0, {"scale": 1, "rotation": 0}), (150, {"scale": 1.12, "rotation": 8}),
                                            (300, {"scale": 1, "rotation": 0})),
                           flame_mid=keys((0, {"scale": 1}), (100, {"scale": 0.9}), (300, {"scale": 1})))}
    out["fireball"] = simple(parts, acts, width=64, height=64)
    out["fireball"]["heading"] = 90  # drawn falling: its tongues trail upwards

    # Turret flower: petals around a biting mouth on a stem.
    parts = [rect("stem", 0, 30, 8, 44, [0.3, 0.7, 0.3], z=1, outline=False),
             poly("leaf0", [(0, 40), (-26, 28), (-30, 40), (-4, 48)], [0.35, 0.8, 0.3], z=2),
             poly("leaf1", [(0, 36), (26, 24), (30, 36), (4, 44)], [0.35, 0.8, 0.3], z=2)]
    for i in range(8):
        a = math.radians(45 * i)
        parts.append(tinted(ellipse(f"petal{i}", math.cos(a) * 22, math.sin(a) * 22 - 6, 22, 22, WHITE, z=3,
                                    grad=SHADE, pivot=[0, -6]), "body"))
    parts += [circle("face", 0, -6, 20, [1, 0.9, 0.5], z=5),
              poly("mouth", arc_pts(0, 0, 12, 9, 0, 180, 8), [0.5, 0.1, 0.15], z=6, outline=False, pivot=[0, 0]),
              circle("eye0", -7, -12, 4.5, WHITE, z=7, sw=2), circle("eye1", 7, -12, 4.5, WHITE, z=7, sw=2),
              circle("pupil0", -7, -12, 2.2, EYE, z=8, outline=False), circle("pupil1", 7, -12, 2.2, EYE, z=8, outline=False)]
    petal_spin = {f"petal{i}": keys((0, {"scale": 1}), (400, {"scale": 1.1}), (800, {"scale": 1})) for i in range(8)}
    acts = {"idle": action(800, True, mouth=keys((0, {"yScale": 1}), (400, {"yScale": 0.3}), (800, {"yScale": 1})), **petal_spin),
            "fire": action(250, False, mouth=keys((0, {"yScale": 1}), (80, {"yScale": 1.6}), (250, {"yScale": 1})))}
    out["npc_flower"] = simple(parts, acts, width=70, height=100, color_map=["body"], variants=VARIANTS,
                               default_color=[0.95, 0.25, 0.2])

    # Grow power-up: a glowing orb with an up arrow.
    parts = [circle("glow", 0, 0, 34, [1, 0.9, 0.4, 0.35], z=0, outline=False),
             circle("orb", 0, 0, 26, [1, 0.55, 0.2], z=1, grad=[0.9, 0.2, 0.1]),
             poly("arrow", [(0, -18), (14, -2), (6, -2), (6, 16), (-6, 16), (-6, -2), (-14, -2)], WHITE, z=2, sw=2.5),
             circle("shine", -10, -12, 5, [1, 1, 1, 0.7], z=3, outline=False)]
    acts = {"idle": action(800, True, glow=keys((0, {"scale": 1, "alpha": 0.6}), (400, {"scale": 1.2, "alpha": 0.2}),
                                               (800, {"scale": 1, "alpha": 0.6})),
                           root=keys((0, {"scale": 1}), (400, {"scale": 1.06}), (800, {"scale": 1})),
                           arrow=keys((0, {"y": 0}), (400, {"y": -3}), (800, {"y": 0})))}
    out["powerup_size"] = simple(parts, acts, width=80, height=80)

    # Boss 1: the Crimson Dragon, facing right, wings beating. Warm shading and
    # gold/ember accents keep the red from turning purple in the shadows.
    R = [0.8, 0.1, 0.14]
    R_SHADE = [0.72, 0.5, 0.46]   # gradient end of the red parts
    R_BACK = [0.66, 0.48, 0.44]   # far wing, in shadow
    BELLY = [1, 0.78, 0.38]
    HORN = [1, 0.88, 0.55]
    parts = [
        tinted(poly("wing_back", [(-10, -20), (-20, -90), (-50, -70), (-70, -90), (-90, -50), (-60, -30), (-30, -6)],
                    R_BACK, z=1, pivot=[-10, -20]), "body"),
        # A long back behind the body carries the two riders sitting astern
        # of the saddle (their seats lie 14 % and 18 % of the screen's width
        # behind the dragon's middle); only the spade beyond them swings.
        tinted(poly("back", [(-30, -14), (-70, -21), (-110, -23), (-140, -19), (-166, -11), (-176, -2), (-166, 10),
                             (-130, 16), (-90, 24), (-50, 40)], WHITE, z=3, grad=R_SHADE), "body"),
        tinted(poly("tail", [(-168, -6), (-196, -12), (-206, -26), (-222, -10), (-212, 2), (-196, 4), (-166, 6)], WHITE,
                    z=2, pivot=[-168, 0], grad=R_SHADE), "body"),
        poly("saddle_back", [(-94, -27), (-126, -27), (-160, -18), (-158, -10), (-126, -18), (-94, -18)],
             [0.45, 0.24, 0.12], z=13),
        tinted(ellipse("body", -10, 20, 110, 80, WHITE, z=10, grad=R_SHADE), "body"),
        ellipse("belly", 0, 34, 70, 40, BELLY, z=11, outline=False),
        tinted(poly("neck", [(20, -4), (50, -50), (74, -42), (50, 20)], WHITE, z=12, grad=R_SHADE), "body"),
        tinted(ellipse("head", 74, -52, 64, 44, WHITE, z=20, grad=R_SHADE), "body"),
        ellipse("snout", 100, -44, 30, 22, [1, 0.7, 0.36], z=21, sw=2.5),
        poly("horn0", [(60, -70), (44, -100), (72, -74)], HORN, z=19),
        poly("horn1", [(78, -72), (74, -104), (90, -74)], HORN, z=19),
        circle("eye0", 80, -58, 10, [1, 0.93, 0.55], z=30),
        circle("pupil0", 84, -58, 5, EYE, z=31, outline=False),
        circle("shine0", 86, -61, 1.8, WHITE, z=32, outline=False),
        rect("brow", 82, -70, 24, 5, EYE, z=33, outline=False, rotation=15),
        rect("ko0_0", 80, -58, 16, 3, EYE, z=34, outline=False, rotation=45, visible=False),
        rect("ko0_1", 80, -58, 16, 3, EYE, z=34, outline=False, rotation=-45, visible=False),
        poly("fang0", [(96, -36), (100, -36), (98, -28)], WHITE, z=22, sw=1.5),
        poly("fang1", [(106, -36), (110, -36), (108, -28)], WHITE, z=22, sw=1.5),
        tinted(poly("wing_front", [(0, -10), (10, -100), (-24, -76), (-40, -100), (-66, -60), (-40, -36), (-20, 0)],
                    WHITE, z=40, pivot=[0, -10], grad=R_SHADE), "body"),
        poly("saddle", [(-30, -12), (20, -16), (24, -4), (-34, -2)], [0.45, 0.24, 0.12], z=13),
        poly("leg0", [(-40, 50), (-30, 74), (-14, 74), (-20, 50)], BELLY, z=9),
        poly("leg1", [(10, 50), (20, 74), (36, 74), (30, 50)], BELLY, z=9),
    ]
    wings = lambda fr: {"wing_front": keys(*[(t, {"rotation": r}) for t, r in fr]),
                        "wing_back": keys(*[(t, {"rotation": r * 0.8}) for t, r in fr])}
    boss_idle = dict(wings([(0, 0), (400, 35), (800, 0)]))
    boss_idle["root"] = bob(800, 6)
    boss_idle["tail"] = keys((0, {"rotation": 0}), (400, {"rotation": -10}), (800, {"rotation": 0}))
    boss_ko = {"ko0_0": keys((0, {"visible": True})), "ko0_1": keys((0, {"visible": True})),
               "pupil0": keys((0, {"visible": False})), "shine0": keys((0, {"visible": False})),
               "root": keys((0, {"rotation": -6}), (400, {"rotation": 6}), (800, {"rotation": -6}))}
    boss_ko.update(wings([(0, -30), (800, -30)]))
    flinch = dict(wings([(0, 0), (100, 60), (500, 0)]))
    flinch["root"] = keys((0, {"x": 0, "xScale": 1, "yScale": 1}), (100, {"x": -14, "xScale": 1.12, "yScale": 0.88}),
                          (500, {"x": 0, "xScale": 1, "yScale": 1}))
    free = dict(wings([(0, 0), (200, 50), (400, -20), (600, 50), (1000, 0)]))
    free["root"] = keys((0, {"y": 0, "rotation": 0}), (300, {"y": -30, "rotation": -10}), (700, {"y": -10, "rotation": 8}),
                        (1000, {"y": 0, "rotation": 0}))
    free_idle = dict(wings([(0, 0), (500, 25), (1000, 0)]))
    free_idle["root"] = keys((0, {"y": 0}), (500, {"y": -8}), (1000, {"y": 0}))
    free_idle["brow"] = keys((0, {"visible": False}))
    acts = {"boss_idle": action(800, True, **boss_idle), "idle": action(800, True, **boss_idle),
            "flap": action(400, False, **wings([(0, 0), (120, 60), (260, -30), (400, 0)])),
            "boss_ko": action(800, True, **boss_ko), "flinch": action(500, False, **flinch),
            "free": action(1000, False, **free), "free_idle": action(1000, True, **free_idle)}
    out["boss_dragon"] = simple(parts, acts, width=260, height=220, color_map=["body"], default_color=R,
                                default="boss_idle")

    # Boss 3: serpent head (faces +x: it turns to its heading) and its body rings.
    S = [0.3, 0.65, 0.35]
    parts = [
        tinted(ellipse("skull", 0, 0, 110, 84, WHITE, z=10, grad=SHADE), "body"),
        tinted(poly("jaw", [(-10, 10), (60, 16), (50, 34), (-10, 36)], WHITE, z=9, pivot=[-10, 20], grad=SHADE), "body"),
        poly("fin0", [(-40, -30), (-60, -60), (-20, -40)], [1, 0.85, 0.3], z=8),
        poly("fin1", [(-20, -38), (-26, -72), (4, -42)], [1, 0.85, 0.3], z=8),
        circle("eye0", 20, -18, 13, [1, 0.95, 0.3], z=30),
        ellipse("pupil0", 22, -18, 6, 18, EYE, z=31, outline=False),
        rect("brow", 20, -34, 30, 6, EYE, z=32, outline=False, rotation=14),
        poly("fang0", [(38, 14), (44, 14), (41, 26)], WHITE, z=33, sw=1.5),
        poly("fang1", [(48, 15), (54, 15), (51, 27)], WHITE, z=33, sw=1.5),
        poly("tongue", [(54, 22), (80, 20), (88, 14), (84, 22), (90, 28), (80, 26), (54, 26)], [0.95, 0.2, 0.35],
             z=5, visible=False, outline=False),
    ]
    idle = {"jaw": keys((0, {"rotation": 0}), (500, {"rotation": 14}), (1000, {"rotation": 0})),
            "tongue": keys((0, {"visible": False}), (400, {"visible": True}), (700, {"visible": False}))}
    out["boss_snake"] = simple(parts, {"idle": action(1000, True, **idle), "boss_idle": action(1000, True, **idle)},
                               width=140, height=110, color_map=["body"], default_color=S)

    parts = [tinted(circle("ring", 0, 0, 56, WHITE, z=1, grad=SHADE), "body"),
             circle("plate", 0, 0, 34, [1, 0.9, 0.55], z=2, sw=2.5)]
    for i in range(6):
        a = math.radians(60 * i - 90)
        x, y = math.cos(a) * 56, math.sin(a) * 56
        parts.append(poly(f"spike{i}", [(x + math.cos(a + 1.57) * 8, y + math.sin(a + 1.57) * 8),
                                        (x * 1.3, y * 1.3),
                                        (x - math.cos(a + 1.57) * 8, y - math.sin(a + 1.57) * 8)],
                          [1, 0.85, 0.3], z=0, pivot=[0, 0]))
    acts = {"idle": action(900, True, plate=keys((0, {"scale": 1}), (450, {"scale": 0.9}), (900, {"scale": 1})),
                           root=keys((0, {"rotation": 0}), (450, {"rotation": 8}), (900, {"rotation": 0})))}
    out["boss_snake_segment"] = simple(parts, acts, width=120, height=120, color_map=["body"], default_color=S)

    # The chicken boss's flying machine.
    parts = [
        rect("mast", 0, -34, 6, 24, [0.4, 0.4, 0.45], z=1, outline=False),
        rect("rotor", 0, -46, 150, 8, [0.3, 0.3, 0.35], z=2, r=4, sw=2, pivot=[0, -46]),
        circle("hub", 0, -46, 7, [0.9, 0.2, 0.2], z=3, sw=2),
        poly("tub", [(-54, -20), (54, -20), (40, 26), (-40, 26)], [0.95, 0.75, 0.2], z=4, grad=[0.85, 0.5, 0.1]),
        rect("stripe", 0, 0, 100, 8, [0.9, 0.2, 0.2], z=5, outline=False),
        rect("skid", 0, 40, 100, 6, [0.3, 0.3, 0.35], z=0, r=3, outline=False),
        rect("strut0", -24, 32, 4, 14, [0.3, 0.3, 0.35], z=0, outline=False),
        rect("strut1", 24, 32, 4, 14, [0.3, 0.3, 0.35], z=0, outline=False),
    ]
    spin = {"rotor": keys((0, {"xScale": 1}), (60, {"xScale": 0.1}), (120, {"xScale": 1}), (180, {"xScale": 0.1}),
                          (240, {"xScale": 1}))}
    acts = {"boss_idle": action(240, True, **spin), "idle": action(240, True, **spin)}
    out["copter"] = simple(parts, acts, width=150, height=100, default=None)

    # Laser hit: a flash that grows and fades; invisible at rest.
    parts = [circle("flash", 0, 0, 30, [1, 1, 0.85], z=2, outline=False, alpha=0),
             circle("ring", 0, 0, 36, [1, 0.5, 0.1, 0.8], z=1, outline=False, alpha=0)]
    for i in range(6):
        a = math.radians(60 * i)
        parts.append(poly(f"spark{i}", [(0, -3), (40, 0), (0, 3)], [1, 0.85, 0.3], z=3, outline=False, alpha=0,
                          rotation=60 * i, pivot=[0, 0]))
    ex = {"flash": keys((0, {"alpha": 1, "scale": 0.3}), (120, {"alpha": 1, "scale": 1}), (350, {"alpha": 0, "scale": 1.2})),
          "ring": keys((0, {"alpha": 0.9, "scale": 0.4}), (350, {"alpha": 0, "scale": 1.8}))}
    for i in range(6):
        ex[f"spark{i}"] = keys((0, {"alpha": 1, "scale": 0.2}), (200, {"alpha": 1, "scale": 1}), (350, {"alpha": 0, "scale": 1.3}))
    out["laser_explosion"] = simple(parts, {"explode": action(350, False, **ex)}, width=80, height=80, default=None)

    parts = [ellipse("glow", 0, 0, 70, 22, [0.4, 1, 1, 0.35], z=0, outline=False),
             rect("bolt", 0, 0, 56, 10, [0.7, 1, 1], z=1, r=5, stroke=[0.1, 0.6, 0.9], sw=2),
             rect("core", 4, 0, 40, 4, WHITE, z=2, r=2, outline=False)]
    out["laser_bullet"] = simple(parts, {"idle": action(200, True, glow=keys((0, {"alpha": 1}), (100, {"alpha": 0.5}),
                                                                                (200, {"alpha": 1})))},
                                 width=60, height=20)

    parts = [circle("ball", 0, 0, 14, [0.75, 0.3, 0.95], z=1, grad=[0.45, 0.1, 0.7]),
             circle("eye0", -5, -2, 3.5, WHITE, z=2, outline=False), circle("eye1", 5, -2, 3.5, WHITE, z=2, outline=False),
             circle("pupil0", -5, -2, 1.6, EYE, z=3, outline=False), circle("pupil1", 5, -2, 1.6, EYE, z=3, outline=False)]
    out["enemy_bullet"] = simple(parts, {"idle": action(300, True, root=keys((0, {"scale": 1}), (150, {"scale": 1.15}),
                                                                                (300, {"scale": 1})))},
                                 width=30, height=30)

    # A feather that drifts: v1 sways, v2 tumbles.
    parts = [tinted(poly("vane", [(0, -24), (8, -12), (8, 10), (0, 24), (-8, 10), (-8, -12)], WHITE, z=1, sw=2,
                         grad=SHADE), "feather"),
             rect("shaft", 0, 2, 2, 46, [0.35, 0.3, 0.3], z=2, outline=False)]
    acts = {"v1": action(1200, True, root=keys((0, {"rotation": -30, "x": -6}), (600, {"rotation": 30, "x": 6}),
                                               (1200, {"rotation": -30, "x": -6}))),
            "v2": action(900, True, root=keys((0, {"rotation": 0, "xScale": 1}), (450, {"rotation": 180, "xScale": 0.4}),
                                              (900, {"rotation": 360, "xScale": 1})))}
    out["effect_feather"] = simple(parts, acts, width=20, height=50, default="v1", color_map=["feather"],
                                   default_color=[1, 1, 1])

    # The goal flag: cloth strips that ripple.
    parts = []
    strips = 6
    for i in range(strips):
        parts.append(rect(f"cloth{i}", -40 + 80 * (i + 0.5) / strips, 0, 80 / strips + 1, 60,
                          [0.95, 0.2, 0.25] if i % 2 == 0 else [0.9, 0.15, 0.2], z=1, outline=False))
    parts.append(rect("hem", 0, -31, 82, 4, INK, z=2, outline=False))
    parts.append(rect("hem2", 0, 31, 82, 4, INK, z=2, outline=False))
    parts.append(poly("star", star(0, 0, 16, 7), [1, 0.95, 0.4], z=3, sw=2))
    wave = {f"cloth{i}": keys((0, {"y": 0}), (250 + 60 * i, {"y": -4}), (700 + 60 * i, {"y": 4}), (1100, {"y": 0}))
            for i in range(strips)}
    wave["star"] = keys((0, {"rotation": 0}), (550, {"rotation": 8}), (1100, {"rotation": 0}))
    out["flag"] = simple(parts, {"idle": action(1100, True, **wave)}, width=80, height=64)

    # Treasure chest, floating on a cloud (or not).
    def chest(with_cloud):
        ps = []
        if with_cloud:
            for i, (x, y, r) in enumerate([(-30, 30, 18), (-10, 36, 20), (14, 36, 20), (32, 30, 16)]):
                ps.append(circle(f"cloud{i}", x, y, r, [1, 1, 1], z=0, stroke=[0.75, 0.8, 0.9]))
        ps += [rect("box", 0, 8, 64, 34, [0.65, 0.38, 0.18], z=2, r=4, grad=[0.5, 0.28, 0.12]),
               rect("band", 0, 8, 64, 6, [1, 0.8, 0.2], z=3, outline=False),
               rect("lid", 0, -16, 66, 18, [0.72, 0.42, 0.2], z=4, r=7, pivot=[-33, -8]),
               rect("lock", 0, -4, 10, 12, [1, 0.85, 0.25], z=5, r=2, sw=2),
               poly("gleam", star(18, -22, 7, 2.5, 4), [1, 1, 0.8], z=6, outline=False)]
        acts = {"idle": action(1400, True, root=bob(1400, 5),
                               gleam=keys((0, {"alpha": 0, "scale": 0.5}), (200, {"alpha": 1, "scale": 1}),
                                          (400, {"alpha": 0, "scale": 0.5}), (1400, {"alpha": 0}))),
                "unlock": action(500, False, lid=keys((0, {"rotation": 0}), (300, {"rotation": -70}), (500, {"rotation": -60})),
                                 lock=keys((0, {"alpha": 1}), (200, {"alpha": 0})))}
        return simple(ps, acts, width=80, height=80)

    out["chest"] = chest(True)
    out["chest_no_cloud"] = chest(False)

    # Checkpoint: a lantern on a post that lights when reached.
    parts = [rect("post", 0, 40, 10, 80, [0.5, 0.35, 0.25], z=0, sw=2),
             rect("base", 0, 82, 50, 10, [0.45, 0.45, 0.5], z=1, r=3),
             rect("cap", 0, -32, 50, 12, [0.3, 0.3, 0.35], z=3, r=4),
             rect("lantern", 0, -8, 38, 40, [0.35, 0.35, 0.45], z=2, r=8),
             circle("light", 0, -8, 12, [0.55, 0.55, 0.6], z=4, sw=2),
             circle("halo", 0, -8, 40, [1, 0.95, 0.5, 0.4], z=-1, outline=False, alpha=0),
             poly("pennant", [(5, 10), (40, 18), (5, 26)], [0.3, 0.85, 0.4], z=0, sw=2, yScale=0.1, pivot=[5, 10])]
    acts = {"idle": action(1600, True, light=keys((0, {"fill": [0.55, 0.55, 0.6]}), (800, {"fill": [0.65, 0.65, 0.7]}),
                                                  (1600, {"fill": [0.55, 0.55, 0.6]}))),
            "unlock": action(600, False, light=keys((0, {"fill": [0.55, 0.55, 0.6]}), (200, {"fill": [1, 0.95, 0.5]})),
                             halo=keys((0, {"alpha": 0, "scale": 0.5}), (300, {"alpha": 1, "scale": 1.2}), (600, {"alpha": 0.8, "scale": 1})),
                             pennant=keys((0, {"yScale": 1}), (400, {"yScale": 10}), (600, {"yScale": 10})))}
    out["save_point"] = simple(parts, acts, width=60, height=180)
    return out


def dump(ent):
    """One part per line and one track per line: small files, readable diffs."""
    c = lambda v: json.dumps(v, separators=(",", ":"))
    lines = ["{"]
    for k, v in ent.items():
        if k == "parts":
            lines.append(' "parts": [')
            lines.append(",\n".join("  " + c(p) for p in v))
            lines.append(" ],")
        elif k == "actions":
            lines.append(' "actions": {')
            acts = []
            for an, a in v.items():
                head = f'  {c(an)}: {{"duration":{c(a["duration"])},"loop":{c(a["loop"])},"tracks":{{'
                tracks = ",\n".join(f"    {c(tn)}:{c(tk)}" for tn, tk in a["tracks"].items())
                acts.append(head + "\n" + tracks + "}}")
            lines.append(",\n".join(acts))
            lines.append(" },")
        else:
            lines.append(f" {c(k)}: {c(v)},")
    lines[-1] = lines[-1].rstrip(",")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "sprites")
    os.makedirs(out_dir, exist_ok=True)
    entities = hero_entities()
    entities.update(other_entities())
    for name, ent in sorted(entities.items()):
        with open(os.path.join(out_dir, name + ".json"), "w") as f:
            f.write(dump(ent))
    print(f"wrote {len(entities)} entities to {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
