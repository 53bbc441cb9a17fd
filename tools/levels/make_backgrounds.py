#!/usr/bin/env python3
"""Writes the background layouts of levels/ ("... BG" and "... BG Lite").

The layout files are committed; this script is the recipe they come from.
Run it from anywhere:  python3 tools/levels/make_backgrounds.py  (--check compares)
Then check them:       build/wingbeat-layout-check levels/*.json

Every background shares one frame: a 30000 x 640 canvas that scrolls without
end, a screen-fixed "Sky" rectangle at the back, scenery layers in between and
an empty "game" layer in front. Objects are pictures and rectangles only, with
no bodies. A " Lite" form is its full form with layers or objects left out,
never moved or added; `lite()` builds it from the full form so the two cannot
drift apart.
"""

import copy
import os
import sys

import levelgen as G
from levelgen import GREY, ROOT, key_of

LEVELS = os.path.join(ROOT, "levels")


num = G.editor_num


def c8(r, g, b):
    return (r / 255, g / 255, b / 255)


# ---- records --------------------------------------------------------------

engine = G.engine_record

RECT_SHAPE = G.shape("Rectangle", 0, 0, 0, 0)


def asset_physics(shapes=()):
    return G.body(False, source="Asset", shapes=shapes)


object_physics = G.no_body


class Assets(G.AssetTable):
    """The asset table: sheets first, then picture records in order."""

    def sheet(self, key, w, h, rects):
        self.sheets[key] = G.sprite_sheet(rects, w, h)

    def picture(self, file, w, h, shapes=()):
        key = key_of(file)
        self.records[key] = G.asset_record(key, file, "", w, h, default="", play=False,
                                           physics=asset_physics(shapes))
        return key

    def frame(self, key, file, sheet, n):
        r = self.sheets[sheet]["frames"]["rects"]
        f = r[n - 1]
        self.records[key] = G.asset_record(key, file, "", f["width"], f["height"], frame=n, sheet=sheet,
                                           frame_count=len(r), default="", play=False)
        return key

    def size(self, key):
        r = self.records[key]
        return r["width"], r["height"]


def rect(name, w, h, x, y, fill, end=None, direction=0, stroke=(1, 1, 1, 0), cls=""):
    """An opaque rectangle, its gradient running to `end` (white if none)."""
    o = G.object_head(name, "ObjectRectangle", cls, w, h, x, y)
    return G.shape_record(o, (*fill, 1), object_physics(), stroke=stroke,
                          grad=G.gradient_props(direction, (*(end if end else (1, 1, 1)), 1)))


def image(assets, name, key, w, h, x, y, mirror=False, flip=False):
    """A picture shown w x h at (x, y); mirror and flip turn it over along x and y."""
    pw, ph = assets.size(key)
    o = G.object_head(name, "ObjectImage", "", w, h, x, y, num((-1 if mirror else 1) * w / pw),
                      num((-1 if flip else 1) * h / ph), asset=key)
    return G.finish_object(o, object_physics())


def layer(name, sx, sy, repeated, objects):
    return {"name": name, "speed": {"x": sx, "y": sy}, "repeated": repeated, "cullingMethod": 0,
            "objects": objects}


def sky(w, h, x, y, fill, end, direction, stroke=(1, 1, 1, 0), cls="", name="rect_1"):
    return layer("Sky", 0, 0, False, [rect(name, w, h, x, y, fill, end, direction, stroke, cls)])


def game_layer():
    return layer("game", 0, 0, False, [])


def strip(assets, key, shown_h, y, names, mirror_right=False, flip=False):
    """Two screen-wide copies of a 960-wide picture, edge to edge over x 0 to 1920."""
    return [image(assets, names[0], key, 960, shown_h, 480, y, flip=flip),
            image(assets, names[1], key, 960, shown_h, 1440, y, mirror=mirror_right, flip=flip)]


def layout(name, assets, layers, music, bg=GREY, infinite=True, width=30000, properties=None):
    props = properties if properties is not None else ([["music", music]] if music else [])
    return {"name": name, "engine": engine(bg), "assets": assets.table(), "parallaxEnabled": True,
            "layers": layers, "canvasWidth": width, "canvasHeight": 640, "parallaxInfinite": infinite,
            "parallaxDamping": 1, "properties": props}


def lite(full, drop_layers=(), keep=None, asset_changes=None, drop_assets=()):
    """The " Lite" form: the full form under another name, less some layers or objects.

    keep maps a layer name to a predicate on an object record; objects for
    which it is false are left out. Everything kept stays as it is, in order.
    """
    out = copy.deepcopy(full)
    out["name"] = full["name"] + " Lite"
    out["layers"] = [l for l in out["layers"] if l["name"] not in drop_layers]
    for l in out["layers"]:
        if keep and l["name"] in keep:
            l["objects"] = [o for o in l["objects"] if keep[l["name"]](o)]
    for k in drop_assets:
        del out["assets"][k]
    for k, change in (asset_changes or {}).items():
        change(out["assets"][k])
    return out


# ---- writing --------------------------------------------------------------

# ---- the retro background: flat bands fixed to the screen ------------------

def atari():
    a = Assets()
    bands = [  # creation order: name, top, bottom, colour
        ("rect_15", 224, 416, (0.30196078431372547, 0.30196078431372547, 0.7333333333333333)),
        ("rect_16", -112, 128, (0.5568627450980392, 0.5568627450980392, 0.9568627450980393)),
        ("rect_17", 128, 144, (0.6588235294117647, 0.4980392156862745, 0.9803921568627451)),
        ("rect_18", 144, 160, (0.7607843137254902, 0.4549019607843137, 0.9490196078431372)),
        ("rect_19", 160, 176, (0.8352941176470589, 0.4392156862745098, 0.8274509803921568)),
        ("rect_21", 176, 192, (0.8666666666666667, 0.47058823529411764, 0.5725490196078431)),
        ("rect_23", 192, 208, (0.8392156862745098, 0.5215686274509804, 0.396078431372549)),
        ("rect_25", 208, 224, (0.7647058823529411, 0.596078431372549, 0.21176470588235294)),
        ("rect_31", 416, 752, (0.39215686274509803, 0.5686274509803921, 0.1568627450980392)),
    ]
    objs = [rect(n, 960, b - t, 480, (t + b) / 2, c) for n, t, b, c in bands]
    return layout("Atari BG", a, [layer("background", 0, 1, False, objs), game_layer()], "atari_level_music",
                  width=4896)


# ---- candy ------------------------------------------------------------------

def candy_pictures(a):
    """The candy land's pictures, in the order both its layouts list them."""
    return (a.picture("cloud candy.png", 377, 157), a.picture("lolipop green.png", 71, 459),
            a.picture("lollipop blue.png", 206, 450), a.picture("lollipop peach.png", 134, 556),
            a.picture("mountain.png", 960, 555), a.picture("stage.png", 960, 132),
            a.picture("icecream.png", 960, 346))


def candy():
    a = Assets()
    a.picture("candy_cane.png", 64, 198)
    _, green, blue, peach, mountain, stage, ice = candy_pictures(a)
    lolly = [
        image(a, "img_1", blue, 208, 448, 120, 304, mirror=True),
        image(a, "img_2", peach, 128, 560, 624, 328),
        image(a, "img_3", green, 64, 464, 496, 296),
        image(a, "img_4", peach, 128, 560, 1472, 312, mirror=True),
        image(a, "img_5", blue, 208, 448, 1096, 352),
        image(a, "img_6", green, 64, 464, 1840, 328),
        image(a, "img_7", peach, 48, 208, 1672, 312),
    ]
    layers = [
        sky(960, 720, 480, 360, (0.9764705882352941, 0.7843137254901961, 1), (1, 0.9803921568627451, 0.7294117647058823), 2),
        layer("mountain", 0.4, 1, True, strip(a, mountain, 560, 360, ["img_16", "img_17"])),
        layer("lolipops", 0.5, 1, False, lolly),
        layer("hill", 0.6, 1, True, strip(a, ice, 352, 464, ["img_1", "img_2"])),
        layer("stage", 0.7, 1, True, strip(a, stage, 128, 576, ["img_1", "img_2"])),
        game_layer(),
    ]
    return layout("Candy BG", a, layers, "candy_level_music")


# ---- the cave ---------------------------------------------------------------

def cave():
    a = Assets()
    back_lo = a.picture("cave_back_bellow.png", 960, 264)
    back_up = a.picture("cave_back_up.png", 960, 180)
    front_lo = a.picture("cave_front_bellow.png", 960, 238)
    front_up = a.picture("cave_front_up.png", 960, 107)
    rock = a.picture("cave_rock.png", 231, 470)

    def r(name, w, h, x, top, bottom, mirror=False, flip=False):
        assert bottom - top == h
        return image(a, name, rock, w, h, x, (top + bottom) / 2, mirror, flip)

    back = [image(a, "img_1", back_lo, 960, 272, 480, 504), image(a, "img_2", back_up, 960, 176, 480, 56),
            image(a, "img_3", back_up, 960, 176, 1440, 56), image(a, "img_4", back_lo, 960, 272, 1440, 504)]
    p2 = [r("img_1", 128, 400, 320, -16, 384, mirror=True), r("img_2", 128, 400, 640, -32, 368),
          r("img_3", 128, 400, 1072, -32, 368, mirror=True), r("img_4", 128, 400, 1536, -48, 352),
          r("img_5", 128, 400, 464, 256, 656, mirror=True, flip=True), r("img_6", 128, 400, 992, 256, 656, flip=True),
          r("img_7", 128, 400, 1536, 224, 624, mirror=True, flip=True), r("img_8", 128, 400, 1824, 256, 656, flip=True)]
    # Two rocks of this layer share a name.
    p3 = [r("img_9", 224, 464, 176, -48, 416), r("img_10", 224, 560, 1424, -48, 512, flip=True),
          r("img_11", 224, 560, 496, -32, 528, mirror=True), r("img_12", 176, 336, 856, -32, 304),
          r("img_12", 176, 368, 584, -32, 336), r("img_13", 224, 464, 1680, -16, 448)]
    p4 = [r("img_14", 224, 464, 896, 176, 640, flip=True), r("img_15", 192, 368, 1536, -16, 352, mirror=True),
          r("img_16", 224, 464, 208, 128, 592, mirror=True, flip=True),
          r("img_17", 224, 464, 1648, 176, 640, mirror=True, flip=True)]
    p5 = [r("img_18", 128, 304, 1264, 240, 544, mirror=True, flip=True), r("img_19", 224, 464, 1792, 0, 464),
          r("img_20", 144, 336, 456, 256, 592, mirror=True, flip=True), r("img_21", 224, 464, 1168, 0, 464),
          r("img_22", 224, 464, 720, -32, 432), r("img_23", 224, 464, 1392, 112, 576, mirror=True, flip=True)]
    front = [image(a, "img_1", front_lo, 960, 240, 480, 552), image(a, "img_2", front_lo, 960, 240, 1440, 552),
             image(a, "img_3", front_up, 960, 112, 480, 8), image(a, "img_4", front_up, 960, 112, 1440, 8)]
    layers = [
        sky(960, 768, 480, 384, c8(59, 14, 13), c8(34, 16, 25), 1),
        layer("paralax 1", 0.4, 0.9, True, back),
        layer("paralax 2", 0.5, 1, True, p2),
        layer("paralax 3", 0.6, 0.93, True, p3),
        layer("paralax 4", 0.7, 0.95, True, p4),
        layer("paralax 5", 0.8, 0.95, True, p5),
        layer("paralax 6", 0.9, 0.97, True, front),
        game_layer(),
    ]
    return layout("Cave BG", a, layers, "general_level_music2")


# ---- the desert -------------------------------------------------------------

def desert():
    a = Assets()
    pyramid = a.picture("layer_desert2.png", 960, 248)
    hill = a.picture("layer_desert1.png", 960, 93)
    rocks = [a.picture("desert_rock%d.png" % (i + 1), w, h)
             for i, (w, h) in enumerate([(274, 60), (149, 116), (143, 107), (167, 191), (128, 169)])]

    def r(name, n, w, h, x, top, bottom, mirror=False):
        assert bottom - top == h
        return image(a, name, rocks[n - 1], w, h, x, (top + bottom) / 2, mirror)

    row = [r("img_1", 1, 464, 112, 616, 576, 688), r("img_2", 2, 208, 192, 232, 480, 672),
           r("img_3", 4, 256, 320, 1552, 400, 720, mirror=True), r("img_4", 3, 224, 224, 1168, 464, 688),
           r("img_5", 5, 240, 400, 2136, 304, 704), r("img_6", 2, 192, 208, 2400, 448, 656),
           r("img_7", 3, 208, 192, 2728, 464, 656, mirror=True)]
    layers = [
        sky(960, 720, 480, 360, c8(254, 136, 36), (1, 1, 1), 2),
        layer("paralax pyamid", 0.4, 1, True, strip(a, pyramid, 256, 496, ["img_1", "img_2"])),
        layer("paralax hill", 0.7, 1, True, strip(a, hill, 96, 592, ["img_1", "img_2"])),
        layer("paralax rock", 0.8, 1, True, row),
        game_layer(),
    ]
    return layout("Desert BG", a, layers, "general_level_music1")


# ---- the second forest and its tree-top cousin -------------------------------

FOREST2_SKY = ((0.7137254901960784, 0.9294117647058824, 0.8196078431372549), (1, 1, 0.47058823529411764))


def forest2_parts(a, cloud, top4, top3, hill):
    clouds = [image(a, "img_1", cloud, 128, 32, 160, 80), image(a, "img_3", cloud, 224, 80, 672, 72),
              image(a, "img_4", cloud, 224, 80, 1280, 88, mirror=True), image(a, "img_6", cloud, 128, 32, 1632, 144),
              image(a, "img_7", cloud, 128, 32, 944, 112, mirror=True)]
    return (sky(960, 640, 480, 320, FOREST2_SKY[0], FOREST2_SKY[1], 2), clouds,
            strip(a, top4, 192, 384, ["img_1", "img_3"]), strip(a, top3, 144, 472, ["img_1", "img_4"]),
            strip(a, hill, 144, 568, ["img_10", "img_11"]))


def forest2():
    a = Assets()
    a.picture("layer_forest_top1.png", 960, 193)
    top3 = a.picture("layer_forest_top3.png", 960, 150)
    top4 = a.picture("layer_forest_top4.png", 960, 193)
    cloud = a.picture("cloud3.png", 131, 39)
    near1 = a.picture("tree_near1.png", 141, 299)
    near2 = a.picture("tree_near2.png", 108, 299)
    sand = a.picture("layer_desert.png", 960, 24)
    hill = a.picture("layer_hill_grass_dark.png", 960, 151)
    sky_l, clouds, far, mid, near = forest2_parts(a, cloud, top4, top3, hill)
    trees = [image(a, "img_4", near1, 144, 304, 200, 488), image(a, "img_6", near2, 112, 304, 616, 488),
             image(a, "img_7", near1, 144, 304, 1192, 472), image(a, "img_8", near2, 112, 304, 1720, 472)]
    layers = [
        sky_l,
        layer("paralax clouds", 0.5, 0.8, True, clouds),
        layer("paralax 3", 0.7, 0.9, True, far),
        layer("paralax 2", 0.8, 0.95, True, mid),
        layer("paralax 1", 0.9, 1, True, near),
        layer("paralax trees", 1, 1, True, trees),
        layer("paralax desert", 1, 1, True, strip(a, sand, 32, 624, ["img_3", "img_5"])),
        game_layer(),
    ]
    return layout("Forest 2 BG", a, layers, "general_level_music1")


def forest_top():
    a = Assets()
    a.picture("layer_forest_top1.png", 960, 193)
    top3 = a.picture("layer_forest_top3.png", 960, 150)
    top4 = a.picture("layer_forest_top4.png", 960, 193)
    hill = a.picture("layer_hill_grass_dark.png", 960, 151)
    cloud = a.picture("cloud3.png", 131, 39)
    sky_l, clouds, far, mid, near = forest2_parts(a, cloud, top4, top3, hill)
    layers = [
        sky_l,
        layer("paralax clouds", 0.5, 1, True, clouds),
        layer("paralax 3", 0.7, 1, True, far),
        layer("paralax 2", 0.8, 1, True, mid),
        layer("paralax 1", 0.9, 1, True, near),
    ]
    # No music and no "game" layer; the camera stops at the canvas's end.
    return layout("Forest Top BG", a, layers, None, infinite=False)


# ---- the forest -------------------------------------------------------------

TREE_FRAMES = [  # frame rectangles of trees.png, in the byte order of the names
    ("tree1.png", 744, 2, 522, 409), ("tree10.png", 1354, 2, 91, 403), (None, 1530, 366, 36, 58),
    ("tree15.png", 518, 2, 103, 417), ("tree19.png", 1626, 2, 110, 357), ("tree21.png", 1268, 2, 84, 409),
    ("tree23.png", 2, 2, 142, 443), ("tree24.png", 670, 2, 72, 412), ("tree25.png", 146, 2, 47, 439),
    ("tree3.png", 322, 2, 194, 419), ("tree4.png", 1530, 2, 94, 362), (None, 623, 2, 45, 413),
    ("tree6.png", 1447, 2, 81, 391), (None, 1738, 2, 70, 357), ("tree9.png", 195, 2, 125, 421),
]


def shared_sheets(a):
    """The sheet tables that the forest and lake layouts carry beside their pictures."""
    coin, sw, sh, rects = G.COIN_SHEET
    a.sheet(coin, sw, sh, rects)
    a.sheet("level-sprites_xml", 256, 256, [(68, 2, 64, 194), (2, 2, 64, 198)])
    a.sheet("trees_xml", 1810, 447, [r[1:] for r in TREE_FRAMES])


# Each row: (picture, shown w, shown h, [(x, y, mirrored) ...]), in creation order.
FOREST_ROWS = {
    "paralax_trees6": [
        ("tree21.png", 64, 608, (160, 288, 0)), ("tree9.png", 96, 592, (320, 248, 0)),
        ("tree6.png", 80, 560, (424, 264, 0)), ("tree21.png", 64, 608, (560, 240, 1)),
        ("tree9.png", 96, 592, (800, 264, 1)), ("tree25.png", 64, 544, (960, 256, 0)),
        ("tree21.png", 64, 608, (1072, 240, 0)), ("tree6.png", 80, 560, (1144, 280, 0)),
        ("tree21.png", 64, 608, (1264, 288, 0)), ("tree9.png", 96, 592, (1408, 296, 1)),
        ("tree6.png", 80, 560, (1528, 280, 0)), ("tree21.png", 64, 608, (1648, 256, 1)),
        ("tree9.png", 96, 592, (1808, 296, 0)),
    ],
    "paralax_trees5": [
        ("tree24.png", 80, 576, (136, 288, 1)), ("tree10.png", 80, 592, (280, 264, 0)),
        ("tree25.png", 80, 560, (408, 264, 0)), ("tree9.png", 80, 560, (520, 264, 1)),
        ("tree24.png", 80, 576, (632, 272, 0)), ("tree24.png", 80, 576, (776, 288, 1)),
        ("tree9.png", 80, 560, (872, 232, 0)), ("tree24.png", 80, 576, (1000, 272, 0)),
        ("tree15.png", 160, 544, (1216, 272, 0)), ("tree10.png", 80, 592, (1400, 264, 0)),
        ("tree24.png", 80, 576, (1544, 256, 1)), ("tree24.png", 80, 560, (1720, 280, 0)),
        ("tree25.png", 48, 592, (1816, 280, 0)), ("tree9.png", 80, 560, (1912, 264, 0)),
    ],
    "paralax_trees4": [
        ("tree9.png", 96, 576, (96, 256, 0)), ("tree21.png", 80, 576, (280, 272, 1)),
        ("tree10.png", 96, 592, (384, 280, 0)), ("tree21.png", 80, 576, (504, 256, 0)),
        ("tree10.png", 96, 592, (752, 280, 0)),
        # The mirrored tree10 overlaps the mirrored tree9 and is drawn over it.
        ("tree9.png", 96, 576, (1104, 256, 1)), ("tree10.png", 96, 592, (1040, 264, 1)),
        ("tree21.png", 80, 576, (1240, 256, 0)), ("tree21.png", 80, 576, (1368, 272, 1)),
        ("tree15.png", 96, 608, (1488, 240, 0)), ("tree10.png", 96, 592, (1712, 280, 0)),
    ],
    "paralax_trees3": [
        ("tree21.png", 96, 544, (112, 240, 0)), ("tree10.png", 128, 592, (336, 264, 0)),
        ("tree19.png", 128, 560, (576, 264, 0)), ("tree21.png", 112, 592, (904, 232, 0)),
        ("tree19.png", 128, 560, (1040, 280, 0)), ("tree10.png", 128, 592, (1184, 296, 1)),
        ("tree9.png", 112, 576, (1384, 256, 0)), ("tree6.png", 128, 576, (1472, 240, 0)),
        ("tree21.png", 96, 544, (1600, 256, 1)), ("tree19.png", 144, 656, (1832, 280, 0)),
    ],
    "paralax_trees2": [
        ("tree23.png", 176, 624, (200, 232, 0)), ("tree4.png", 112, 624, (392, 232, 0)),
        ("tree4.png", 112, 624, (776, 296, 1)), ("tree23.png", 176, 624, (1192, 296, 1)),
        ("tree4.png", 112, 624, (1480, 248, 0)),
    ],
    "paralax_trees1": [
        ("tree3.png", 288, 592, (816, 216, 0)), ("tree1.png", 832, 640, (2096, 240, 0)),
        ("tree3.png", 288, 592, (4208, 264, 1)), ("tree1.png", 832, 640, (5712, 240, 1)),
    ],
}

# Where the Lite form thins the forest: the trees and rocks it leaves out, by x.
FOREST_LITE_DROPS = {
    "paralax_trees6": {160, 320, 560, 960, 1144, 1264, 1808},
    "paralax_trees5": {136, 408, 520, 1216, 1400, 1544, 1912},
    "paralax_trees4": {96, 504, 1040, 1240, 1368, 1712},
    "paralax_trees3": {576, 1040, 1472, 1600, 1832},
    "paralax_trees2": {776, 1192},
    "paralax1": {2392, 4296},
}

# First object number of each tree row; names only need to be plausible.
FOREST_NAME_BASE = {"paralax_trees6": 40, "paralax_trees5": 60, "paralax_trees4": 80, "paralax_trees3": 1,
                    "paralax_trees2": 20, "paralax_trees1": 30}


def forest():
    a = Assets()
    shared_sheets(a)
    a.picture("bushes.png", 426, 138, shapes=[RECT_SHAPE])
    for n, rec in enumerate(TREE_FRAMES, start=1):
        if rec[0]:
            a.frame(rec[0], "trees.png", "trees_xml", n)
    dark = a.picture("layer_hill_grass_dark.png", 960, 151)
    green = a.picture("layer_hill_green.png", 960, 166)
    rock1 = a.picture("rock_green1.png", 241, 86)
    rock2 = a.picture("rock_green2.png", 373, 113)
    layers = [sky(960, 720, 480, 344, c8(46, 139, 87), c8(143, 188, 139), 2, stroke=(1, 1, 1, 1), cls="Coin")]
    for lname, sx in [("paralax_trees6", 0.4), ("paralax_trees5", 0.5), ("paralax_trees4", 0.6),
                      ("paralax_trees3", 0.65), ("paralax_trees2", 0.7), ("paralax_trees1", 0.8)]:
        objs = []
        for i, (pic, w, h, (x, y, m)) in enumerate(FOREST_ROWS[lname]):
            objs.append(image(a, "img_%d" % (FOREST_NAME_BASE[lname] + i), pic, w, h, x, y, mirror=bool(m)))
        layers.append(layer(lname, sx, 0.88, True, objs))
    layers.append(layer("paralax3", 0.8, 0.88, True, strip(a, dark, 144, 568, ["img_1", "img_2"])))
    layers.append(layer("paralax2", 0.9, 0.9, True, strip(a, green, 160, 592, ["img_3", "img_4"])))
    layers.append(layer("paralax1", 0.95, 1, True, [
        image(a, "img_1", rock1, 240, 80, 1608, 600), image(a, "img_2", rock2, 368, 112, 296, 584),
        image(a, "img_3", rock1, 240, 80, 2392, 584), image(a, "img_4", rock2, 368, 112, 4296, 520)]))
    layers.append(game_layer())
    props = [["star1", "500"], ["star2", "800"], ["star3", "1500"], ["fog_movement_speed", "100"],
             ["music", "general_level_music1"]]
    return layout("Forest BG", a, layers, None, bg=[1, 1, 1, 0], properties=props)


def forest_lite(full):
    def keeps(lname):
        return lambda o: o["x"] not in FOREST_LITE_DROPS[lname]

    def no_shape(rec):
        rec["physics"]["shapes"] = []

    return lite(full, keep={k: keeps(k) for k in FOREST_LITE_DROPS}, asset_changes={"bushes_png": no_shape})


# ---- the lake ---------------------------------------------------------------

def lake():
    a = Assets()
    shared_sheets(a)
    c7 = a.picture("cloud7.png", 358, 114)
    band2 = a.picture("layer_cloud2.png", 960, 196)
    band1 = a.picture("layer_cloud1.png", 842, 122)
    water = a.picture("layer_water.png", 960, 90)
    island = a.picture("island1.png", 205, 84)
    boat = a.picture("boat.png", 118, 140)
    a.picture("rock-sprite.png", 296, 138, shapes=[RECT_SHAPE])
    layers = [
        sky(960, 720, 480, 344, (1, 1, 1), c8(99, 224, 255), 1, stroke=(1, 1, 1, 1), cls="Coin"),
        layer("paralax cloud 3", 0.45, 1, True, [
            image(a, "img_1", c7, 352, 112, 304, 104), image(a, "img_2", c7, 224, 80, 752, 88, mirror=True),
            image(a, "img_3", c7, 352, 112, 1232, 104, mirror=True), image(a, "img_4", c7, 272, 80, 1608, 72)]),
        layer("paralax cloud 2", 0.3, 1, True, strip(a, band2, 192, 432, ["img_5", "img_6"])),
        layer("paralax cloud 1", 0.4, 1, True, [image(a, "img_7", band1, 848, 128, 488, 464),
                                                image(a, "img_8", band1, 848, 128, 1448, 464)]),
        layer("paralax lake", 0.5, 1, True, strip(a, water, 112, 584, ["img_9", "img_10"])),
        layer("paralax island", 0.35, 1, False, [image(a, "img_11", island, 208, 80, 1160, 488),
                                                 image(a, "img_12", boat, 112, 144, 1464, 472)]),
        game_layer(),
    ]
    return layout("Lake BG", a, layers, "general_level_music1")


# ---- our own backgrounds ------------------------------------------------------
# Each: a gradient sky, four or five depths of scenery between x 0.3 and 0.9
# of the camera's pace, the far ones repeating every two screens and the near
# ones over a longer stretch, so the copies of different depths drift apart
# and the scenery does not visibly repeat as a whole.

def row(a, key, items, prefix_start):
    """items: (w, h, x, y[, 'm' mirrored][, 'f' flipped]) -> pictures named from prefix_start on."""
    out = []
    for i, it in enumerate(items):
        w, h, x, y = it[:4]
        flags = it[4] if len(it) > 4 else ""
        out.append(image(a, "img_%d" % (prefix_start + i), key, w, h, x, y, "m" in flags, "f" in flags))
    return out


def sky_bg():
    a = Assets()
    floor = a.picture("layer_cloud2.png", 960, 196)
    small = a.picture("cloud3.png", 131, 39)
    c7 = a.picture("cloud7.png", 358, 114)
    band = a.picture("layer_cloud1.png", 842, 122)
    large = a.picture("cloud_sprite_large.png", 374, 158)
    puff = a.picture("cloud_sprite_small.png", 217, 158)
    near = [image(a, "img_30", large, 368, 160, 400, 624), image(a, "img_31", puff, 208, 152, 1320, 40),
            image(a, "img_32", large, 448, 192, 2240, 640, mirror=True), image(a, "img_33", puff, 224, 160, 3000, 600)]
    layers = [
        sky(960, 768, 480, 320, c8(92, 172, 238), c8(214, 240, 255), 2),
        layer("paralax cloud floor", 0.3, 0.9, True, strip(a, floor, 192, 576, ["img_1", "img_2"])),
        layer("paralax clouds far", 0.4, 0.95, True, row(a, small, [
            (128, 32, 152, 88), (192, 56, 520, 176, "m"), (128, 32, 904, 64), (224, 64, 1296, 136),
            (160, 48, 1680, 232, "m")], 10)),
        layer("paralax clouds", 0.55, 1, True, row(a, c7, [
            (352, 112, 296, 168), (224, 72, 1000, 280, "m"), (352, 112, 1576, 120, "m"), (272, 88, 2184, 232)], 20)),
        layer("paralax cloud band", 0.7, 1, True, [image(a, "img_3", band, 848, 128, 488, 600),
                                                   image(a, "img_4", band, 848, 128, 1448, 600)]),
        layer("paralax clouds near", 0.9, 1, True, near),
        game_layer(),
    ]
    return layout("Sky BG", a, layers, "sky_level_music")


def sky_bg_lite(full):
    return lite(full, drop_layers=["paralax clouds far"], keep={"paralax clouds near": lambda o: o["x"] in (400, 2240)})


def space_bg():
    a = Assets()
    stars = a.picture("space_sky.png", 960, 640)
    planet = a.picture("planet.png", 256, 256)
    rock = a.picture("asteroid.png", 160, 144)
    ground = a.picture("cave_stage.png", 960, 130)
    layers = [
        sky(960, 768, 480, 320, c8(13, 11, 42), c8(42, 26, 90), 2),
        # The right copy mirrored: the two meet along the same edge, so no seam shows.
        layer("paralax stars", 0.3, 0.9, True, strip(a, stars, 704, 320, ["img_1", "img_2"], mirror_right=True)),
        layer("paralax planets", 0.35, 1, True, row(a, planet, [(96, 96, 520, 136, "m"), (256, 256, 2200, 208)], 3)),
        layer("paralax asteroids", 0.6, 1, True, row(a, rock, [
            (96, 88, 240, 152), (64, 56, 680, 440, "m"), (128, 112, 1160, 256), (48, 40, 1600, 104),
            (112, 104, 2080, 376, "m")], 5)),
        layer("paralax ground", 0.8, 1, True, strip(a, ground, 128, 576, ["img_10", "img_11"])),
        game_layer(),
    ]
    return layout("Space BG", a, layers, "space_level_music")


def space2_bg():
    a = Assets()
    stars = a.picture("space_sky.png", 960, 640)
    planet = a.picture("planet.png", 256, 256)
    rock = a.picture("asteroid.png", 160, 144)
    # Turned over, unlike "Space BG"'s; a little taller than the screen, so
    # that no flipped edge lies on the screen's edge.
    sky_copies = [image(a, "img_1", stars, 960, 704, 480, 320, flip=True),
                  image(a, "img_2", stars, 960, 704, 1440, 320, mirror=True, flip=True)]
    layers = [
        sky(960, 768, 480, 320, c8(42, 10, 60), c8(10, 20, 70), 1),
        layer("paralax stars", 0.3, 1, True, sky_copies),
        layer("paralax planet", 0.4, 1, True, row(a, planet, [(416, 416, 720, 48), (80, 80, 2400, 320, "m")], 3)),
        layer("paralax asteroids far", 0.55, 1, True, row(a, rock, [
            (48, 40, 120, 480), (64, 56, 440, 176, "m"), (48, 40, 760, 560), (80, 72, 1080, 384),
            (56, 48, 1440, 112, "m"), (64, 56, 1760, 520)], 5)),
        layer("paralax asteroids", 0.75, 1, True, row(a, rock, [
            (160, 144, 360, 72), (192, 176, 1240, 568, "m"), (144, 128, 2000, 200), (176, 160, 2800, 520, "m")], 11)),
        game_layer(),
    ]
    return layout("Space 2 BG", a, layers, "space_level_music")


def tropics_bg():
    a = Assets()
    c7 = a.picture("cloud7.png", 358, 114)
    small = a.picture("cloud3.png", 131, 39)
    water = a.picture("layer_water.png", 960, 90)
    island = a.picture("island1.png", 205, 84)
    boat = a.picture("boat.png", 118, 140)
    hills = a.picture("tropics_hills.png", 960, 220)
    palm = a.picture("palm.png", 200, 400)
    clouds = [image(a, "img_1", c7, 352, 112, 264, 120), image(a, "img_2", small, 192, 56, 736, 72, mirror=True),
              image(a, "img_3", c7, 272, 88, 1168, 168, mirror=True), image(a, "img_4", small, 128, 32, 1592, 96)]
    islands = [image(a, "img_7", island, 208, 80, 560, 400), image(a, "img_8", boat, 112, 144, 1160, 384),
               image(a, "img_9", island, 160, 64, 1680, 408, mirror=True)]
    layers = [
        sky(960, 768, 480, 320, c8(110, 205, 255), c8(255, 240, 190), 2),
        layer("paralax clouds", 0.3, 0.9, True, clouds),
        layer("paralax sea", 0.4, 1, True, strip(a, water, 160, 480, ["img_5", "img_6"])),
        layer("paralax islands", 0.5, 1, True, islands),
        layer("paralax hills", 0.7, 1, True, strip(a, hills, 192, 544, ["img_10", "img_11"])),
        layer("paralax palms", 0.9, 1, True, row(a, palm, [
            (160, 320, 136, 488), (200, 400, 760, 456, "m"), (136, 272, 1384, 512), (176, 352, 2000, 472, "m"),
            (160, 320, 2640, 488)], 12)),
        game_layer(),
    ]
    return layout("Tropics BG", a, layers, "tropics_level_music")


def tropics_bg_lite(full):
    return lite(full, drop_layers=["paralax clouds"], keep={"paralax palms": lambda o: o["x"] in (136, 1384, 2640)})


def underwater_bg():
    # It sets the usual gravity, as every layout but Level4 does; built after
    # Level4, it is the gravity that level plays under.
    a = Assets()
    light = a.picture("underwater_sky.png", 960, 640)
    weed = a.picture("seaweed.png", 90, 300)
    bed = a.picture("seabed.png", 960, 140)
    coral = a.picture("coral.png", 180, 160)
    near = [image(a, "img_20", coral, 176, 160, 248, 576), image(a, "img_21", weed, 96, 320, 664, 496),
            image(a, "img_22", coral, 128, 112, 1144, 592, mirror=True),
            image(a, "img_23", weed, 80, 272, 1560, 520, mirror=True), image(a, "img_24", coral, 224, 192, 2080, 560),
            image(a, "img_25", weed, 96, 320, 2640, 496)]
    layers = [
        sky(960, 768, 480, 320, c8(95, 208, 232), c8(15, 63, 122), 2),
        layer("paralax light", 0.3, 0.9, True, strip(a, light, 704, 320, ["img_1", "img_2"], mirror_right=True)),
        layer("paralax seaweed far", 0.5, 1, True, row(a, weed, [
            (64, 208, 104, 528), (48, 160, 392, 552, "m"), (64, 224, 712, 520), (48, 176, 1064, 544, "m"),
            (64, 208, 1400, 528), (56, 192, 1736, 536, "m")], 3)),
        layer("paralax seabed", 0.7, 1, True, strip(a, bed, 144, 568, ["img_10", "img_11"])),
        layer("paralax coral", 0.9, 1, True, near),
        game_layer(),
    ]
    return layout("Underwater BG", a, layers, "underwater_level_music")


def upside_down_candy_bg():
    a = Assets()
    cloud, green, blue, peach, mountain, stage, ice = candy_pictures(a)
    # The candy land turned over: everything hangs from above the top edge.
    lolly = [image(a, "img_1", blue, 208, 448, 184, 208, mirror=True, flip=True),
             image(a, "img_2", peach, 128, 560, 760, 264, flip=True),
             image(a, "img_3", green, 64, 464, 1200, 216, flip=True),
             image(a, "img_4", blue, 208, 448, 1664, 208, flip=True),
             image(a, "img_5", peach, 48, 208, 2040, 88, mirror=True, flip=True),
             image(a, "img_6", green, 64, 464, 2376, 216, flip=True)]
    layers = [
        sky(960, 720, 480, 280, c8(255, 250, 186), c8(249, 200, 255), 2),
        layer("clouds", 0.3, 1, True, row(a, cloud, [(240, 96, 200, 584), (368, 160, 840, 568, "m"),
                                                   (304, 128, 1520, 592)], 10)),
        layer("mountain", 0.4, 1, True, strip(a, mountain, 560, 264, ["img_16", "img_17"], flip=True)),
        layer("lolipops", 0.5, 1, True, lolly),
        layer("hill", 0.6, 1, True, strip(a, ice, 352, 160, ["img_1", "img_2"], flip=True)),
        layer("stage", 0.7, 1, True, strip(a, stage, 128, 48, ["img_1", "img_2"], flip=True)),
        game_layer(),
    ]
    return layout("Upside Down Candy BG", a, layers, "candy_level_music")


# ---- all of them --------------------------------------------------------------

def all_layouts():
    docs = []
    for full in [atari(), candy(), desert(), forest2()]:
        docs += [full, lite(full)]
    c = cave()
    docs += [c, lite(c, drop_layers=["paralax 2", "paralax 3", "paralax 4", "paralax 5"], drop_assets=["cave_rock_png"])]
    f = forest()
    docs += [f, forest_lite(f), lake(), forest_top()]
    s = sky_bg()
    docs += [s, sky_bg_lite(s)]
    sp = space_bg()
    docs += [sp, lite(sp, drop_layers=["paralax asteroids"])]
    sp2 = space2_bg()
    docs += [sp2, lite(sp2, drop_layers=["paralax asteroids far"])]
    t = tropics_bg()
    docs += [t, tropics_bg_lite(t)]
    u = underwater_bg()
    docs += [u, lite(u, drop_layers=["paralax seaweed far"])]
    ud = upside_down_candy_bg()
    docs += [ud, lite(ud, drop_layers=["clouds"])]
    return docs


OWN = ["Sky BG", "Space BG", "Space 2 BG", "Tropics BG", "Underwater BG", "Upside Down Candy BG"]


def picture_list(docs):
    """tools/levels/background_images.txt: "file width height" for every picture our own backgrounds show.

    Most are pictures that the other backgrounds already use; the art
    generator draws any it does not know at the size listed (and recorded).
    """
    sizes = {}
    for d in docs:
        if d["name"] not in OWN:
            continue
        for k, rec in d["assets"].items():
            if k != "spriteSheetData":
                sizes.setdefault(rec["file"], (rec["width"], rec["height"]))
    path = os.path.join(ROOT, "tools", "levels", "background_images.txt")
    return path, "".join("%s %d %d\n" % (file, sizes[file][0], sizes[file][1]) for file in sorted(sizes))


def main():
    docs = all_layouts()
    return G.write_layouts(docs, folder=LEVELS, extra=[picture_list(docs)])


if __name__ == "__main__":
    sys.exit(main())
