#!/usr/bin/env python3
"""Writes levels/Level24b.json, a scratch layout beside Level24: one longboat
picture stretched to a screen's width on a canvas five screens wide. It has
no bodies, no properties and none of a playable level's layers.
Run it from anywhere:  python3 tools/levels/make_level24b.py  (--check compares)
"""

import sys

import levelgen as G

NAME = "Level24b"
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
        "parallaxEnabled": True,
        "layers": [{"name": "Layer 1", "speed": {"x": 1, "y": 1}, "repeated": False, "cullingMethod": 0,
                    "objects": [boat]}],
        "canvasWidth": CANVAS[0],
        "canvasHeight": CANVAS[1],
        "parallaxInfinite": False,
        "parallaxDamping": 1,
        "properties": [],
    }
    check(doc)
    return doc


def check(doc):
    (o,) = doc["layers"][0]["objects"]
    a = doc["assets"][o["assetName"]]
    assert abs(a["width"] * o["xScale"] - o["width"]) < 1e-9 and a["height"] * o["yScale"] == o["height"]
    # The second of the canvas's five screens, standing on its lower edge.
    assert o["x"] - o["width"] / 2 == 960 and o["x"] + o["width"] / 2 == 1920 and o["y"] + o["height"] / 2 == 640


if __name__ == "__main__":
    sys.exit(G.main(build()))
