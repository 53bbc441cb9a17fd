"""Shared pieces of the playable-level generators (make_level1.py and on).

A generator keeps its level as tables and turns them into records with the
helpers here: object and asset records with every field in file order, the
coin sheet, the fixed groups every playable level has (finish, start, cages,
save point, bounds), and the writer that lays the file out one object a line.

Numbers are written as the tables hold them (Python's shortest round-trip
form keeps literals such as 1.17073170731707 as typed); whole numbers are
written without a decimal point.
"""

import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

FONT = "Freaky Paper Cutouts"
GREY = [0.4117647058823529, 0.4117647058823529, 0.4117647058823529, 1]
GRAVITY = [0, 9.80000019073486]
CANVAS = (30000, 640)

WHITE = (1, 1, 1, 1)
CLEAR = (1, 1, 1, 0)  # a stroke of alpha 0: no outline
YELLOW = (1, 1, 0, 1)
RED = (1, 0, 0, 1)
GREEN = (0, 1, 0, 1)
GOLD = (1, 0.8431372549019608, 0, 1)
FLAG_BLUE = (0.11764705882352941, 0.5647058823529412, 1, 1)  # (30, 144, 255) / 255

# Collision categories shared with the game (layout/level_contract.h).
CAT_HERO, CAT_HAZARD, CAT_PICKUP, CAT_SENSOR = 1, 2, 4, 8
MASK_COIN = CAT_HERO | CAT_SENSOR
MASK_START = CAT_HAZARD | CAT_PICKUP

# Layers in draw order: name, speed x, speed y, repeated.
LAYERS = [
    ("Triggers", 1, 0, False),
    ("NPCs", 1, 1, False),
    ("Player", 1, 1, False),
    ("Save", 1, 1, False),
    ("Coins", 1, 1, False),
    ("Powerups", 1, 1, False),
    ("Walls", 1, 1, False),
    ("Trail", 1, 0, False),
    ("fg", 1.5, 1.5, True),
    ("Boundries", 2, 1, True),
]

# The coin sheet: frame n is the n-th rectangle (x, y, width, height). Frame 6
# repeats frame 2 so the turn runs back through the three-quarter view.
COIN_SHEET = ("coin_xml", 144, 47, [
    (94, 2, 40, 41),
    (58, 2, 34, 42),
    (30, 2, 26, 43),
    (136, 2, 6, 41),
    (2, 2, 26, 43),
    (58, 2, 34, 42),
])

COIN_SIZE = 48
COIN_X_SCALE = 1.2
COIN_Y_SCALE = 1.17073170731707  # the 41-high frame shown 48 high
GROUND_Y_SCALE = 1.04347826086957  # the 92-high strip shown 96 high

# Bounds: (name or None, class, x, y, friction, sleeping allowed); two tiles
# of 960 that the repeated layer spreads along the level.
BOUNDS = [
    ("ceiling", "ceiling", 480, -40, 0, False),
    ("floor", "floor", 480, 680, 0.7, True),
    ("rect_27", "floor", 1440, 680, 0.7, True),
    ("rect_28", "ceiling", 1440, -40, 0, False),
]
GROUND_STRIPS = [("img_46", 480, 672), ("img_47", 1440, 672)]

# ---- records ----------------------------------------------------------------


def shape(kind, bounce, friction, category, mask, radius=0, points=(), density=1):
    return {"bodyShape": kind, "shape": [c for p in points for c in p], "bounce": bounce, "friction": friction,
            "density": density, "radius": radius, "categoryBits": category, "maskBits": mask, "groupIndex": 0}


def polygon(points, category=CAT_HAZARD, mask=CAT_HERO):
    return shape("Polygon", 0, 0, category, mask, points=points)


def body(enabled, body_type="static", sensor=False, sleeping=True, shapes=(), source="Object"):
    rec = {"isEnabled": enabled, "source": source, "bodyType": body_type, "isFixedRotation": False,
           "isSleepingAllowed": sleeping, "isSensor": sensor, "isBullet": False}
    if source == "Object":
        rec["gravityScale"] = 1
    rec["shapes"] = list(shapes)
    return rec


def no_body():
    return body(False)


def solid(*shapes):
    """A static obstacle that only the hero meets."""
    return body(True, shapes=shapes)


def solid_rect():
    return solid(shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO))


def engine_record(background=GREY, gravity=GRAVITY):
    return {"backgroundColor": list(background), "anchorX": 0.5, "anchorY": 0.5, "wireframe": False,
            "gravity": list(gravity), "drawMode": "normal", "positionIterations": 8, "velocityIterations": 3}


def object_head(name, obj_type, cls, w, h, x, y, xs=1, ys=1, rot=0, alpha=1, visible=True, asset="", ax=0.5,
                ay=0.5):
    """The fields every object starts with, in file order."""
    return {"name": name, "objType": obj_type, "class": cls, "width": w, "height": h,
            "x": x, "y": y, "xScale": xs, "yScale": ys, "rotation": rot, "enableDrag": False,
            "anchorX": ax, "anchorY": ay, "alpha": alpha, "isVisible": visible, "blendMode": "normal",
            "assetName": asset}


def style_props(fill, stroke=CLEAR, stroke_width=1, radius=0):
    return {"cornerRadius": radius, "strokeWidth": stroke_width,
            "strokeColorR": stroke[0], "strokeColorG": stroke[1], "strokeColorB": stroke[2], "strokeColorA": stroke[3],
            "fillColorR": fill[0], "fillColorG": fill[1], "fillColorB": fill[2], "fillColorA": fill[3]}


def fill_props(asset="", frame=0):
    """A plain fill, or with an asset the picture fill (type 4)."""
    return {"fillType": 4 if asset else 0, "fillAssetName": asset, "fillFrame": frame}


def gradient_props(direction=0, end=WHITE):
    return {"direction": direction, "fillColorR": end[0], "fillColorG": end[1], "fillColorB": end[2],
            "fillColorA": end[3]}


def text_props(words, size, embossed, highlight, shadow, font=FONT):
    return {"text": words, "font": font, "size": size, "embossed": embossed,
            "embossHighlightColorR": highlight[0], "embossHighlightColorG": highlight[1],
            "embossHighlightColorB": highlight[2], "embossHighlightColorA": highlight[3],
            "embossShadowColorR": shadow[0], "embossShadowColorG": shadow[1], "embossShadowColorB": shadow[2],
            "embossShadowColorA": shadow[3]}


def finish_object(o, physics, custom=()):
    """Closes an object record: its body, then its custom properties."""
    o["physics"] = physics
    o["custom"] = [list(p) for p in custom]
    return o


def shape_record(head, fill, physics, custom=(), stroke=CLEAR, stroke_width=1, grad=None):
    """A rectangle or ellipse record on its head; no gradient unless `grad`."""
    head["styleProps"] = style_props(fill, stroke, stroke_width)
    head["fillProps"] = fill_props()
    head["gradientProps"] = grad if grad else gradient_props(0, CLEAR)
    return finish_object(head, physics, custom)


class Names:
    """Names for the objects a level leaves unnamed: "img_N", "rect_N" or
    "circle_N", N being 2000 plus the object's place in the file's build
    order, so they never meet the editor names the level keeps (all below
    2000)."""

    BASE = 2000

    def __init__(self, base=BASE, repeats=()):
        self.base = base
        self.count = 0
        self.given = set()
        self.repeats = set(repeats)  # editor names a level gives two objects

    def next(self, given, prefix):
        self.count += 1
        name = given if given is not None else "%s_%d" % (prefix, self.base + self.count)
        assert name not in self.given or name in self.repeats, "name %s twice" % name
        self.given.add(name)
        return name


class Level:
    """One level under construction: its names and its asset table."""

    def __init__(self, name, name_base=Names.BASE, repeats=()):
        self.name = name
        self.names = Names(name_base, repeats)

    def common(self, name, obj_type, prefix, cls, w, h, x, y, xs=1, ys=1, rot=0, alpha=1, visible=True, asset=""):
        return object_head(self.names.next(name, prefix), obj_type, cls, w, h, x, y, xs, ys, rot, alpha, visible,
                           asset)

    def shape_object(self, obj_type, name, cls, w, h, x, y, fill, physics, custom=(), stroke=CLEAR, stroke_width=1,
                     xs=1, ys=1, rot=0, alpha=1, visible=True):
        prefix = "circle" if obj_type == "ObjectEllipse" else "rect"
        o = self.common(name, obj_type, prefix, cls, w, h, x, y, xs, ys, rot, alpha, visible)
        return shape_record(o, fill, physics, custom, stroke, stroke_width)

    def ellipse(self, name, cls, w, h, x, y, fill, physics, custom=(), **kw):
        return self.shape_object("ObjectEllipse", name, cls, w, h, x, y, fill, physics, custom, **kw)

    def rect(self, name, cls, w, h, x, y, fill, physics, custom=(), **kw):
        return self.shape_object("ObjectRectangle", name, cls, w, h, x, y, fill, physics, custom, **kw)

    def image(self, name, asset, cls, w, h, x, y, xs, ys, physics, custom=(), rot=0):
        o = self.common(name, "ObjectImage", "img", cls, w, h, x, y, xs, ys, rot, asset=asset)
        return finish_object(o, physics, custom)

    # ---- the groups every playable level has ----

    def flag_trigger(self, x):
        phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_SENSOR, CAT_HERO)])
        return self.rect("Flag Trigger", "Trigger", 224, 640, x, 320, WHITE, phys, [("level_win", "1")],
                         stroke_width=3, alpha=0, visible=False)

    def flag(self, x, y, **kw):
        phys = body(False, shapes=[shape("Round", 0, 0, 0, 0, radius=56)])
        return self.ellipse("Flag", "NPC", 112, 112, x, y, FLAG_BLUE, phys, [("sprite", "flag")], **kw)

    def pole(self, name, x, y):
        return self.image(name, "pole_png", "", 16, 8 * 78, x, y, 1, 78, no_body())

    def pole_top(self, name, x, y):
        return self.image(name, "pole_top_png", "", 48, 48, x, y, 1, 1, no_body())

    def start(self, x, y):
        phys = body(True, "dynamic", shapes=[shape("Round", 0.4, 0.6, CAT_HERO, MASK_START, radius=48)])
        return self.ellipse("Hero", "Hero", 96, 96, x, y, WHITE, phys, stroke=YELLOW, stroke_width=3)

    def cage(self, name, x, y, custom=()):
        phys = body(True, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        return self.ellipse(name, "Hero", 96, 96, x, y, WHITE, phys, custom)

    def save_point(self, x, y, name="save1"):
        """A save point; a level's second one takes an editor name (None)."""
        phys = body(True, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=128)])
        return self.ellipse(name, "NPC", 256, 256, x, y, YELLOW, phys, [("sprite", "save_point")])

    def bounds(self, table=BOUNDS, strips=GROUND_STRIPS, ground="ground_green_png", ground_y_scale=GROUND_Y_SCALE):
        """The boundary set, by default with the editor names of the level
        template and its grass strips (`ground`: another 960-wide picture
        shown 96 high by `ground_y_scale`)."""
        out = []
        for name, cls, x, y, friction, sleeping in table:
            phys = body(True, sleeping=sleeping, shapes=[shape("Rectangle", 0, friction, CAT_SENSOR, CAT_HERO)])
            out.append(self.rect(name, cls, 960, 80, x, y, WHITE, phys, visible=False))
        for name, x, y in strips:
            out.append(self.image(name, ground, "", 960, 96, x, y, 1, ground_y_scale, no_body()))
        return out

    def coin(self, name, x, y):
        phys = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, MASK_COIN, radius=20)])
        return self.image(name, "coin1.png", "Coin", COIN_SIZE, COIN_SIZE, x, y, COIN_X_SCALE, COIN_Y_SCALE, phys)

    def chest(self, name, x, y, sprite):
        phys = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, MASK_COIN, radius=40)])
        return self.ellipse(name, "Coin", 80, 80, x, y, GREEN, phys, [("coins", "20"), ("sprite", sprite)],
                            xs=COIN_X_SCALE, ys=COIN_Y_SCALE)

    def coin_generator(self, name, x, y, num_coins, radius, speed):
        custom = [("num_coins", num_coins), ("radius", radius), ("speed", speed)]
        return self.rect(name, "CoinGenerator", 32, 32, x, y, GOLD, no_body(), custom, xs=COIN_X_SCALE,
                         ys=COIN_Y_SCALE, visible=False)


def block(x0, y0, columns, rows, step=64):
    """A coin block's centres: the top row from left to right, then the next."""
    return [(x0 + step * (k % columns), y0 + step * (k // columns)) for k in range(columns * rows)]


# ---- assets -------------------------------------------------------------------


def key_of(file):
    """The asset key the editor gives a picture file."""
    return file.replace(".", "_").replace("-", "_")


def asset_record(key, file, cls, w, h, frame=0, sheet="", sequences=(), default="normal", play=True,
                 physics=None, custom=(), frame_count=0):
    rec = {"file": file, "name": key, "class": cls, "anchorX": 0.5, "anchorY": 0.5, "width": w, "height": h,
           "frame": frame, "spriteSheetName": sheet, "frameCount": frame_count}
    for k, v in custom:  # editor defaults stand between frameCount and sequenceData
        rec[k] = v
    rec["sequenceData"] = list(sequences)
    rec["sequenceInfo"] = {"default": default, "play": play}
    rec["physics"] = physics if physics else body(False, source="Asset")
    return rec


def picture_record(key, file, w, h):
    """A plain picture: no sheet, no sequence, no body."""
    return asset_record(key, file, "", w, h, default="", play=False)


def sprite_sheet(rects, w, h):
    """A sheet's frame table: frame n is the n-th rectangle (x, y, width, height)."""
    return {"frames": {"rects": [{"x": x, "y": y, "width": rw, "height": rh} for x, y, rw, rh in rects],
                       "sheetContentWidth": w, "sheetContentHeight": h}}


class AssetTable:
    """An asset table under construction: the sheets first, then the records
    in the order they are added."""

    def __init__(self):
        self.sheets = {}
        self.records = {}

    def table(self):
        t = {"spriteSheetData": self.sheets}
        t.update(self.records)
        return t


def asset_body(*shapes, sensor=False):
    return body(True, sensor=sensor, source="Asset", shapes=shapes)


def asset_rect():
    return asset_body(shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO))


def coin_sheet():
    key, sw, sh, rects = COIN_SHEET
    return {key: sprite_sheet(rects, sw, sh)}


def standard_assets():
    """The seven records every forest level starts its table with, in order."""
    key, _, _, rects = COIN_SHEET
    coin_body = asset_body(shape("Round", 0, 0, CAT_PICKUP, MASK_COIN, radius=20), sensor=True)
    return [
        asset_record("star_png", "star.png", "", 26, 24, default="", play=False),
        asset_record("coin1.png", "coin_sheet.png", "Coin", rects[0][2], rects[0][3], frame=1, sheet=key,
                     sequences=[{"name": "normal", "start": 1, "count": len(rects), "time": 500}],
                     physics=coin_body),
        asset_record("ground_green_png", "ground_green.png", "", 960, 92),
        asset_record("pipe_d_png", "pipe_d.png", "NPC", 32, 128, physics=asset_rect(), custom=[("ai", "bind")]),
        asset_record("pipe_u_png", "pipe_u.png", "NPC", 32, 128, physics=asset_rect(), custom=[("ai", "bind")]),
        asset_record("pole_png", "pole.png", "", 16, 8),
        asset_record("pole_top_png", "pole_top.png", "", 48, 48),
    ]


def asset_table(records):
    table = {"spriteSheetData": coin_sheet()}
    for rec in records:
        assert rec["name"] not in table, "asset %s twice" % rec["name"]
        table[rec["name"]] = rec
    return table


# ---- the document -----------------------------------------------------------------


def document(name, assets, content, properties, only=None, gravity=GRAVITY, layer_set=LAYERS):
    """The layout file: `content` maps a layer name to its objects. With
    `only` (layer names) the file holds just those layers of the set, in
    the set's draw order; by default it holds all ten. `layer_set` replaces
    the set for a level with layers of its own (a boss's, a dark level's),
    in the same (name, speed x, speed y, repeated) form. `gravity` is the
    world's, which the level sets when it is built."""
    layers = []
    for lname, sx, sy, repeated in layer_set:
        if only is not None and lname not in only:
            continue
        layers.append({"name": lname, "speed": {"x": sx, "y": sy}, "repeated": repeated, "cullingMethod": 0,
                       "objects": content.get(lname, [])})
    unknown = set(content) - {l["name"] for l in layers}
    assert not unknown, "unknown layers %s" % unknown
    return {
        "name": name,
        "engine": engine_record(gravity=gravity),
        "assets": assets,
        "parallaxEnabled": True,
        "layers": layers,
        "canvasWidth": CANVAS[0],
        "canvasHeight": CANVAS[1],
        "parallaxInfinite": True,
        "parallaxDamping": 1,
        "properties": [list(p) for p in properties],
    }


def check_frame(doc, counts, unique=("Flag", "Flag Trigger", "Hero", "ceiling"), repeats=()):
    """Checks every level's tables must pass: layer counts, unique names
    (but the `repeats`, each borne by exactly two objects), nothing past the
    trigger's right edge but the bounds, pictures exactly their asset size
    times their scales."""
    got = [len(l["objects"]) for l in doc["layers"]]
    assert got == list(counts), "layer counts %s, not %s" % (got, list(counts))
    objs = [o for l in doc["layers"] for o in l["objects"]]
    names = [o["name"] for o in objs]
    for r in repeats:
        assert names.count(r) == 2, "%s is not borne twice" % r
    names = [n for n in names if n not in repeats]
    assert len(set(names)) == len(names), "names repeat"
    for u in unique:
        assert names.count(u) == 1, "%s is not unique" % u
    trigger = next(o for o in objs if o["name"] == "Flag Trigger")
    edge = trigger["x"] + trigger["width"] / 2
    for l in doc["layers"]:
        if l["name"] == "Boundries":
            continue
        for o in l["objects"]:
            assert o["x"] + o["width"] / 2 <= edge, "%s lies beyond the finish" % o["name"]
    for o in objs:
        if o["objType"] != "ObjectImage":
            continue
        a = doc["assets"][o["assetName"]]
        for size, scale, own in (("width", "xScale", "width"), ("height", "yScale", "height")):
            assert abs(a[own] * abs(o[scale]) - o[size]) < 0.01, "%s: %s is not the asset's times the scale" % (
                o["name"], size)


def editor_num(v):
    """Whole numbers as ints; other values with the editor's 15 digits."""
    if isinstance(v, bool):
        return v
    if float(v) == int(v):
        return int(v)
    return float("%.15g" % v)


def dump(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def render(doc, inline_empty=True):
    """One asset record, one layer head and one object per line, as the editor's files.
    An empty layer closes on its head's line unless `inline_empty` is off; the
    parallax fields are written for a parallax layout only."""
    lines = ["{", '  "name": %s,' % dump(doc["name"]), '  "engine": %s,' % dump(doc["engine"]), '  "assets": {']
    items = list(doc["assets"].items())
    for i, (k, v) in enumerate(items):
        lines.append("    %s: %s%s" % (dump(k), dump(v), "," if i + 1 < len(items) else ""))
    lines += ["  },", '  "parallaxEnabled": %s,' % dump(doc["parallaxEnabled"]), '  "layers": [']
    for i, l in enumerate(doc["layers"]):
        head = dump({k: v for k, v in l.items() if k != "objects"})[:-1]
        end = "," if i + 1 < len(doc["layers"]) else ""
        if inline_empty and not l["objects"]:
            lines.append('    %s, "objects": []}%s' % (head, end))
            continue
        lines.append('    %s, "objects": [' % head)
        for j, o in enumerate(l["objects"]):
            lines.append("      %s%s" % (dump(o), "," if j + 1 < len(l["objects"]) else ""))
        lines.append("    ]}%s" % end)
    lines.append("  ],")
    keys = ["canvasWidth", "canvasHeight"] + (["parallaxInfinite", "parallaxDamping"] if doc["parallaxEnabled"] else [])
    for k in keys:
        lines.append('  "%s": %s,' % (k, dump(doc[k])))
    lines.append('  "properties": %s' % dump(doc["properties"]))
    lines.append("}")
    return "\n".join(lines) + "\n"


# ---- writing and checking -----------------------------------------------------------


def layout_text(doc, form="lines", inline_empty=True):
    """A layout file's text: "lines" is the editor's one-record-a-line form
    (see `render`), "indented" plain JSON indented by one (the front screens')."""
    if form == "indented":
        return json.dumps(doc, indent=1) + "\n"
    assert form == "lines", "unknown form %s" % form
    return render(doc, inline_empty)


def layout_path(doc, folder=None):
    return os.path.join(folder or os.path.join(ROOT, "levels"), doc["name"] + ".json")


def first_difference(old, new, path=""):
    """The first path at which two JSON values differ ("layers[4].objects[7].x"),
    with both values, or None when they are equal."""
    if isinstance(old, dict) and isinstance(new, dict):
        for (ka, va), (kb, vb) in zip(old.items(), new.items()):
            if ka != kb:
                return "%s: key %r, would be %r" % (path or "top", ka, kb)
            d = first_difference(va, vb, "%s.%s" % (path, ka) if path else ka)
            if d:
                return d
        if len(old) != len(new):
            extra = list(old)[len(new):] or list(new)[len(old):]
            return "%s: %d keys, would be %d (%r)" % (path or "top", len(old), len(new), extra[0])
        return None
    if isinstance(old, list) and isinstance(new, list):
        for i, (a, b) in enumerate(zip(old, new)):
            d = first_difference(a, b, "%s[%d]" % (path, i))
            if d:
                return d
        if len(old) != len(new):
            return "%s: %d entries, would be %d" % (path or "top", len(old), len(new))
        return None
    if old != new or type(old) is not type(new):
        return "%s: %s, would be %s" % (path or "top", json.dumps(old), json.dumps(new))
    return None


def text_difference(old, new):
    """Where a committed file's text leaves what the generator writes."""
    try:
        a, b = json.loads(old), json.loads(new)
    except ValueError:
        a = b = None
    if a is not None:
        d = first_difference(a, b)
        if d:
            return d
    for n, (la, lb) in enumerate(zip(old.split("\n"), new.split("\n")), 1):
        if la != lb:
            return "line %d" % n
    return "the end of the file"


def _write_file(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_outputs(outputs, argv=None):
    """The one writer of every generator: `outputs` are (path, text) pairs.
    Writes them; with --check writes nothing and says, for each file that is
    not what it would write, the first differing path; with --list only names
    them. Gives the exit status."""
    argv = sys.argv[1:] if argv is None else argv
    if "--list" in argv:  # the files it writes, one a line, for tools/levels/build-all
        for path, _ in outputs:
            print(os.path.abspath(path))
        return 0
    check = "--check" in argv
    stale = 0
    for path, text in outputs:
        rel = os.path.relpath(path, ROOT)
        if not check:
            _write_file(path, text)
            print("wrote " + rel)
            continue
        try:
            with open(path, encoding="utf-8") as f:
                old = f.read()
        except FileNotFoundError:
            print("%s: missing" % rel)
            stale += 1
            continue
        if old != text:
            print("%s: out of date at %s" % (rel, text_difference(old, text)))
            stale += 1
    if check:
        print("%d of %d files out of date" % (stale, len(outputs)) if stale else
              "%d files up to date" % len(outputs))
    return 1 if stale else 0


def write_layouts(docs, form="lines", inline_empty=True, folder=None, extra=(), argv=None):
    """Writes (or with --check compares) levels/<name>.json for every layout,
    then the `extra` (path, text) pairs."""
    outputs = [(layout_path(d, folder), layout_text(d, form, inline_empty)) for d in docs]
    return write_outputs(outputs + list(extra), argv)


def main(doc):
    """Writes levels/<name>.json, or with --check says whether it is current."""
    return write_layouts([doc])


def write_indented(doc):
    """Writes levels/<name>.json as plain indented JSON (the front screens'
    form) and gives the path."""
    path = layout_path(doc)
    _write_file(path, layout_text(doc, "indented"))
    return path
