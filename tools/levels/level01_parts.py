"""Shared pieces of the three prototypes of "Level01" (make_level01_copy.py,
make_level01_root.py, make_level01.py): the records they are built from,
written out field by field as the early editor wrote them, and the scenery
the second and third versions carry inside themselves instead of naming a
background.
"""

import levelgen as G
from levelgen import CLEAR, WHITE, body, no_body, shape

BLACK = (0, 0, 0, 1)
STROKE_BLACK = (0, 0, 0, 1)


def rgb(r, g, b, a=1):
    """A colour given in 255ths, stored as fractions."""
    return (r / 255, g / 255, b / 255, a)


def fill_props(asset=""):
    """A plain fill, or with an asset the texture fill (type 2) of the early editor."""
    return {"fillType": 2 if asset else 0, "fillAssetName": asset, "fillFrame": 0}


def shaped(head, fill, physics, custom=(), stroke=CLEAR, stroke_width=1, grad=None, texture=""):
    """A rectangle or ellipse: its style, fill and gradient groups, then the body."""
    head["styleProps"] = G.style_props(fill, stroke, stroke_width)
    head["fillProps"] = fill_props(texture)
    head["gradientProps"] = grad if grad else G.gradient_props(0, CLEAR)
    return G.finish_object(head, physics, custom)


def rect(name, cls, w, h, x, y, fill, physics, custom=(), xs=1, ys=1, rot=0, alpha=1, visible=True, **kw):
    return shaped(G.object_head(name, "ObjectRectangle", cls, w, h, x, y, xs, ys, rot, alpha, visible), fill,
                  physics, custom, **kw)


def ellipse(name, cls, w, h, x, y, fill, physics, custom=(), xs=1, ys=1, rot=0, alpha=1, visible=True, **kw):
    return shaped(G.object_head(name, "ObjectEllipse", cls, w, h, x, y, xs, ys, rot, alpha, visible), fill,
                  physics, custom, **kw)


def image(name, asset, cls, w, h, x, y, physics, custom=(), xs=1, ys=1):
    return G.finish_object(G.object_head(name, "ObjectImage", cls, w, h, x, y, xs, ys, asset=asset), physics, custom)


def text(name, words, w, h, x, y):
    """A black score text of the in-level display, in the system font."""
    o = G.object_head(name, "ObjectText", "", w, h, x, y)
    o["textProps"] = G.text_props(words, 30, False, WHITE, WHITE, font="system")
    o["styleProps"] = G.style_props(BLACK, STROKE_BLACK, 0)
    o["fillProps"] = fill_props()
    o["gradientProps"] = G.gradient_props(0, CLEAR)
    return G.finish_object(o, no_body(), ())


def score_texts():
    """The score display fixed at the top left of the screen: the six zeros, then the label."""
    return [text("score", "000000", 131, 43, 194, 38), text("text_3", "Score :", 125, 43, 78, 38)]


def hero_start(x, y, size=96, radius=48):
    phys = body(True, "dynamic", shapes=[shape("Round", 0.4, 0.6, G.CAT_HERO, G.MASK_START, radius=radius)])
    return ellipse("Hero", "Hero", size, size, x, y, WHITE, phys)


def cage(name, x, y, size=96, radius=48):
    phys = body(True, "kinematic", sensor=True,
                shapes=[shape("Round", 0.4, 0.6, G.CAT_PICKUP, G.CAT_HERO, radius=radius)])
    return ellipse(name, "Hero", size, size, x, y, WHITE, phys)


def kinematic(*shapes):
    return body(True, "kinematic", shapes=shapes)


def hazard(kind, radius=0, points=(), friction=0):
    """One fixture that meets only the hero's normal body (category 2, mask 1)."""
    return shape(kind, 0, friction, G.CAT_HAZARD, G.CAT_HERO, radius=radius, points=points)


# ---- the scenery of the second and third versions --------------------------------------

SKY_FILL = rgb(0, 191, 255)
SKY_END = rgb(240, 248, 255)
GREEN_2 = rgb(147, 201, 97)
GREEN_3 = rgb(124, 180, 87)

# Layers 1 to 6 by name: the speed of the second version (no vertical
# scroll), that of the third, repeated.
SCENERY_LAYERS = [
    ("Sky", (0, 0), (0, 0), False),
    ("Clouds", (0.4, 0), (0.4, 0.04), True),
    ("Mountains", (0.07, 0), (0.07, 0.07), True),
    ("paralax1", (0.3, 0), (0.3, 0.3), True),
    ("paralax2", (0.5, 0), (0.5, 0.5), True),
    ("paralax3", (0.8, 0), (0.8, 0.8), True),
]

# The editor names the scenery leaves to us; the same 21 objects in both
# versions, so the same names.
CLOUDS = [("img_3", "cloud_sprite_large_png", 699, 95), ("img_4", "cloud_sprite_small_png", 1100, 79),
          ("img_5", "cloud_sprite_small_png", 124, 95), ("img_6", "cloud_sprite_large_png", 1707, 111),
          ("img_9", "cloud_sprite_small_png", 1516, 79)]
CLOUD_SIZE = {"cloud_sprite_large_png": (374, 158), "cloud_sprite_small_png": (217, 158)}
MOUNTAINS = [("img_7", 266), ("img_11", 634), ("img_13", 1146), ("img_16", 1322), ("img_19", 1642)]


def scenery(sky_class):
    """The objects of layers 1 to 6 by layer name, in creation order."""
    sky = rect("rect_1", sky_class, 960, 654, 480, 311, SKY_FILL, no_body(), grad=G.gradient_props(2, SKY_END))
    clouds = [image(n, a, "", CLOUD_SIZE[a][0], CLOUD_SIZE[a][1], x, y, no_body()) for n, a, x, y in CLOUDS]
    mountains = [image(n, "paralax_mountain_png", "", 500, 65, x, 544, no_body()) for n, x in MOUNTAINS]
    p1 = [image("img_18", "paralax1_png", "", 960, 70, 482, 563, no_body()),
          image("img_20", "paralax1_png", "", 960, 70, 1442, 563, no_body())]
    p2 = [image("img_21", "paralax2_png", "", 960, 46, 480, 567, no_body()),
          image("img_25", "paralax2_png", "", 960, 46, 1440, 567, no_body()),
          rect("rect_26", "", 960, 44, 1440, 610, GREEN_2, no_body()),
          rect("rect_29", "", 960, 44, 480, 610, GREEN_2, no_body())]
    p3 = [image("img_30", "paralax3_png", "", 960, 56, 480, 620, no_body()),
          image("img_31", "paralax3_png", "", 960, 56, 1440, 620, no_body()),
          rect("rect_32", "", 966, 100, 483, 674, GREEN_3, no_body()),
          rect("rect_33", "", 966, 100, 1443, 674, GREEN_3, no_body())]
    return {"Sky": [sky], "Clouds": clouds, "Mountains": mountains, "paralax1": p1, "paralax2": p2, "paralax3": p3}


# fg of the second and third versions: name, asset, shown size, x, y, scale.
FG = [
    ("img_1", "tree_sprite_png", 117, 217, 1050, 540, 1, 1),
    ("img_3", "rock_sprite_png", 296, 138, 2356, 581, 1, 1),
    ("img_10", "bushes_png", 426, 138, 4149, 581, 1, 1),
    ("img_12", "grass_large_png", 279, 116, 5356, 586, 1, 1),
    ("img_14", "tree_sprite_png", 117, 217, 4922, 540, 1, 1),
    ("img_17", "rock_sprite_png", 484, 238, 3282, 535, 1.63513513513514, 1.72463768115942),
    ("img_18", "rock_sprite_png", 380, 184, 3438, 556, 1.28378378378378, 1.33333333333333),
]


def fg():
    return [image(n, a, "", w, h, x, y, no_body(), xs=xs, ys=ys) for n, a, w, h, x, y, xs, ys in FG]


GRASS = [("img_7", 240), ("img_8", 720), ("img_10", 1200), ("img_11", 1680)]


def grass():
    """Four strips edge to edge from x 0 to 1920, y 608 to 648."""
    return [image(n, "grass_png", "", 480, 40, x, 628, no_body()) for n, x in GRASS]


# ---- assets ---------------------------------------------------------------------

def picture(key, file, w, h):
    return G.picture_record(key, file, w, h)


def given_pictures():
    """The three records the second and third versions give whole."""
    return [picture("bushes_png", "bushes.png", 426, 138),
            picture("cloud_sprite_large_png", "cloud-sprite-large.png", 374, 158),
            picture("cloud_sprite_small_png", "cloud-sprite-small.png", 217, 158)]


# The further pictures, by key: file (ours where the key leaves "-" or "_"
# open) and the picture's own size.
FURTHER = {
    "pipe_png": ("pipe.png", 64, 198),
    "pipe_down_png": ("pipe_down.png", 64, 198),
    "enemy_bird_png": ("enemy_bird.png", 40, 26),
    "spikedball_png": ("spikedball.png", 48, 46),
    "paralax_mountain_png": ("paralax_mountain.png", 500, 65),
    "paralax1_png": ("paralax1.png", 960, 70),
    "paralax2_png": ("paralax2.png", 960, 46),
    "paralax3_png": ("paralax3.png", 960, 56),
    "tree_sprite_png": ("tree-sprite.png", 117, 217),
    "rock_sprite_png": ("rock-sprite.png", 296, 138),
    "grass_large_png": ("grass-large.png", 279, 116),
    "grass_png": ("grass.png", 480, 40),
    "rock texture 1_png": ("rock texture 1.png", 256, 256),
}


def further(keys):
    return [picture(k, *FURTHER[k]) for k in keys]


def table(sheets, records):
    t = {"spriteSheetData": sheets}
    for r in records:
        assert r["name"] not in t, "asset %s twice" % r["name"]
        t[r["name"]] = r
    return t


CRAB_SHEET = ("crab_xml", [(2, 340, 216, 167), (2, 171, 216, 167), (2, 2, 216, 167)], 256, 512)


def sheet(rects, w, h):
    return G.sprite_sheet(rects, w, h)


# ---- the document -------------------------------------------------------------------


def document(name, assets, layer_set, content, canvas_width, properties):
    doc = G.document(name, assets, content, properties, layer_set=layer_set)
    doc["canvasWidth"] = canvas_width
    return doc


def check_images(doc):
    """Every picture shows its asset's size times its scales."""
    for layer in doc["layers"]:
        for o in layer["objects"]:
            if o["objType"] != "ObjectImage":
                continue
            a = doc["assets"][o["assetName"]]
            for size, scale, own in (("width", "xScale", "width"), ("height", "yScale", "height")):
                assert abs(a[own] * abs(o[scale]) - o[size]) < 0.01, "%s: %s is not the asset's times the scale" % (
                    o["name"], size)


def counts(doc):
    return [len(l["objects"]) for l in doc["layers"]]
