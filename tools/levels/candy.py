"""What the two candy levels (make_level8.py, make_level9.py) share: the sweet
sheet and its twelve sweets with their bodies, the candy cane with its hook
and shaft, and the launch sets a thrown sweet of each picture may carry.
"""

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, shape, body

# The sweet sheet drawn into candies.png: frame n is the n-th rectangle.
CANDY_SHEET = ("candies_xml", 256, 256, [
    (2, 2, 71, 89), (126, 186, 56, 56), (126, 128, 56, 56), (137, 2, 60, 60), (75, 2, 60, 62),
    (186, 124, 58, 58), (186, 64, 60, 58), (199, 2, 50, 58), (2, 93, 58, 66), (124, 66, 60, 60),
    (64, 157, 60, 60), (62, 93, 60, 62), (2, 161, 60, 62),
])
CANDY_FILE = "candies.png"

# Each sweet: its frame of the sheet and its body at 64 units wide (the
# cherry 64 by 96): a radius, or an outline clockwise on screen. Of the
# frames of one size each sweet takes the one drawn as it.
SWEETS = {
    "cherry.png": (1, [(-32, 1), (-16, -20), (12, -22), (31, -3), (31, 24), (10, 48), (-9, 48), (-32, 21)]),
    "pastry_cookie01.png": (2, 26),
    "pastry_cookie02.png": (3, 26),
    "pastry_croissant.png": (4, [(-32, 14), (7, -32), (16, -32), (31, 3), (31, 10), (14, 32), (-14, 32), (-32, 20)]),
    "pastry_cupcake.png": (5, [(-29, -22), (-1, -31), (28, -22), (31, -6), (21, 27), (-1, 31), (-22, 28), (-31, -5)]),
    "pastry_donut.png": (6, 28),
    "pastry_macaroon.png": (8, [(-27, -15), (-15, -29), (13, -32), (27, -15), (27, 14), (17, 28), (-14, 28),
                                (-27, 14)]),
    "pastry_pie.png": (9, [(-31, 19), (7, -29), (14, -30), (29, -18), (29, 4), (13, 26), (-15, 32), (-29, 25)]),
    "pastry_poptart01.png": (10, [(-31, -25), (-22, -32), (23, -32), (31, -26), (31, 25), (25, 32), (-22, 32),
                                  (-31, 23)]),
    "pastry_poptart02.png": (11, [(-32, -22), (-26, -31), (25, -31), (31, -23), (31, 22), (25, 32), (-25, 32),
                                  (-32, 22)]),
    "pastry_starcookie01.png": (12, [(-32, -8), (-5, -32), (0, -32), (27, -8), (27, -6), (15, 30), (-19, 30),
                                     (-32, -6)]),
    "pastry_starcookie02.png": (13, [(-31, -10), (-5, -32), (1, -32), (27, -11), (27, -4), (16, 30), (-18, 30),
                                     (-31, -5)]),
}
BASE_HEIGHT = {"cherry.png": 96}  # the height the outline is given at; 64 otherwise

# The launch sets (initial_dx, initial_dy, initial_dr) a thrown sweet of
# each picture may carry.
LAUNCHES = {
    "cherry.png": {("-100", "-600", "40")},
    "pastry_cupcake.png": {("-100", "-500", "150"), ("-70", "-400", "150"), ("-100", "-540", "150")},
    "pastry_starcookie01.png": {("-100", "-650", "-60")},
    "pastry_starcookie02.png": {("-100", "-650", "-130")},
    "pastry_croissant.png": {("-100", "-620", "200")},
    "pastry_poptart01.png": {("-100", "-450", "90"), ("-100", "-490", "90")},
    "pastry_poptart02.png": {("-90", "-500", "-80")},
    "pastry_donut.png": {("-80", "-550", "220")},
    "pastry_pie.png": {("-95", "-500", "-150")},
    "pastry_cookie01.png": {("-100", "-580", "-100")},
    "pastry_cookie02.png": {("-105", "-640", "-43")},
    "pastry_macaroon.png": {("-100", "-450", "-70")},
}

# The order the throw is written in, where a picture's sweets differ.
THROW_ORDER = {"pastry_starcookie02.png": "rdx", "pastry_pie.png": "rdx", "pastry_cookie02.png": "drx"}

CANE_SIZE, CANE_SCALE = (128, 512), (2, 2.58585858585859)
CANE_HOOK = [(-44, -238), (-8, -256), (24, -254), (22, -205), (-23, -157), (-52, -143), (-64, -161), (-61, -210)]
CANE_SHAFT = [(23, -250), (54, -226), (61, -196), (53, 208), (44, 234), (20, 234), (14, 204)]


def frame_size(key):
    _, _, _, rects = CANDY_SHEET
    r = rects[SWEETS[key][0] - 1]
    return r[2], r[3]


def assets():
    """The candy levels' table: the coin and sweet sheets, then every record."""
    key, w, h, rects = CANDY_SHEET
    std = {r["name"]: r for r in G.standard_assets()}
    records = [std["star_png"], std["coin1.png"], std["ground_green_png"], std["pole_png"], std["pole_top_png"],
               G.picture_record("candy_cane_png", "candy_cane.png", 64, 198)]
    for name, (frame, _) in SWEETS.items():
        fw, fh = frame_size(name)
        records.append(G.asset_record(name, CANDY_FILE, "", fw, fh, frame=frame, sheet=key, default="", play=False))
    table = G.asset_table(records)
    table["spriteSheetData"][key] = G.sprite_sheet(rects, w, h)
    return table


def sweet_shape(key, w, h):
    """The sweet's body at its shown size: a round keeps its radius, an
    outline scales with the picture, each vertex to the nearest unit."""
    _, form = SWEETS[key]
    if not isinstance(form, list):
        return shape("Round", 0, 0, CAT_HAZARD, CAT_HERO, radius=form)
    kx, ky = w / 64, h / BASE_HEIGHT.get(key, 64)
    pts = [(nearest(x * kx), nearest(y * ky)) for x, y in form]
    return shape("Polygon", 0, 0, CAT_HAZARD, CAT_HERO, points=pts)


def nearest(v):
    """To the nearest whole unit, halves away from zero."""
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)


def scales(key, w, h):
    fw, fh = frame_size(key)
    return G.editor_num(w / fw), G.editor_num(h / fh)


def throw_props(key, dx, dy, dr):
    named = {"x": ("initial_dx", dx), "d": ("initial_dy", dy), "r": ("initial_dr", dr)}
    return [named[c] for c in THROW_ORDER.get(key, "xdr")]


def cane(L, at, rot, custom):
    """A candy cane: a static hook and shaft that only the hero meets."""
    phys = G.solid(G.polygon(CANE_HOOK), G.polygon(CANE_SHAFT))
    return L.image(None, "candy_cane_png", "NPC", *CANE_SIZE, *at, *CANE_SCALE, phys, custom, rot=rot)


def sweet(L, key, at, size, physics, custom):
    w, h = size
    physics["shapes"] = [sweet_shape(key, w, h)]
    return L.image(None, key, "NPC", w, h, *at, *scales(key, w, h), physics, custom)


def thrown(L, key, at, size, dx, dy, dr):
    """A sweet tossed up from below the ground: under gravity, meeting only the hero."""
    assert (dx, dy, dr) in LAUNCHES[key], "%s thrown with %s" % (key, (dx, dy, dr))
    return sweet(L, key, at, size, body(True, "dynamic"), throw_props(key, dx, dy, dr))
