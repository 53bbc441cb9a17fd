#!/usr/bin/env python3
"""Writes levels/Level50.json, a scratch layout without parallax: one longboat
picture stretched to a screen's width on a canvas five screens wide, in a
layer without speed, and no properties.
Run it from anywhere:  python3 tools/levels/make_level50.py  (--check compares)
"""

import sys

import levelgen as G

NAME = "Level50"
CANVAS = (4800, 640)
# The 302 by 112 picture shown 960 by 224: xScale is 960 / 302 to 15 digits.
BOAT = ("img_1", 1440, 528, 960, 224, 3.17880794701987, 2)


def build():
    assets = {"spriteSheetData": {}, "longboat_png": G.picture_record("longboat_png", "longboat.png", 302, 112)}
    L = G.Level(NAME)
    name, x, y, w, h, xs, ys = BOAT
    boat = L.image(name, "longboat_png", "", w, h, x, y, xs, ys, G.no_body())
    doc = {
        "name": NAME,
        "engine": G.engine_record(),
        "assets": assets,
        "parallaxEnabled": False,
        # Without parallax a layer has no speed and no repeat.
        "layers": [{"name": "Layer 1", "cullingMethod": 0, "objects": [boat]}],
        "canvasWidth": CANVAS[0],
        "canvasHeight": CANVAS[1],
        "properties": [],
    }
    check(doc)
    return doc


def check(doc):
    (o,) = doc["layers"][0]["objects"]
    assert o["x"] - o["width"] / 2 == 960 and o["x"] + o["width"] / 2 == 1920 and o["y"] + o["height"] / 2 == 640


if __name__ == "__main__":
    sys.exit(G.main(build()))
