"""House section: the things a player can carry, and where they lie at the start.

Each item is a prefab (assets/prefabs/items/<Name>.json) drawn by its model, with its own
drop sound recipe (assets/sounds/items/<name>.json); build() writes both and places one of each
in the house. Two items start in drawers and ride with them once they have settled there.
"""
import json
import math
import os

from houselib import *  # noqa: F401,F403

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")


def model_parts(item):
    """An item's look: its Blender model (tools/art/props.py), one child per primitive."""
    file = f"models/Item{ITEMS[item].get('model', item)}.glb"
    return [{"name": f"Part{i}", "components": [
        {"type": "MeshFilter", "mesh": f"{file}#{i}"}, {"type": "MeshRenderer", "enableInstancing": True},
        {"type": "ModelMaterial"}]} for i in range(model_primitives(file))]


# Item -> shape. model: the model's name when it is not the item's; size: the collider box;
# held: (LocalPos, Localrot) under the hold point; sound: (caption, partial Hz, ring s, bounces, thud Hz, seed).
ITEMS = {
    "Gear": dict(name="Gear", size=(0.22, 0.03, 0.22), mass=0.4,
                 held=((0, 0, 0), (70, 0, 0)), sound=("[metal clinks]", 1850, 0.35, 3, 220, 61)),
    "Screwdriver": dict(name="Screwdriver", size=(0.24, 0.04, 0.04), mass=0.2, held=((0, 0, 0), (0, 90, 20)),
                        sound=("[a screwdriver clatters]", 2600, 0.18, 3, 300, 62)),
    "FrontDoorKey": dict(name="Front door key", size=(0.1, 0.012, 0.04), mass=0.05, held=((0, 0.02, 0), (80, 0, 0)),
                         sound=("[keys jingle]", 4200, 0.25, 4, 0, 63)),
    "Crowbar": dict(name="Crowbar", size=(0.66, 0.056, 0.05), center=(0, 0.017, 0), mass=1.5,
                    held=((0, 0, 0.1), (0, 80, 30)), sound=("[a crowbar clangs]", 820, 0.7, 2, 140, 64)),
    "BoltCutter": dict(name="Bolt cutter", size=(0.72, 0.05, 0.14), mass=2.0,
                       held=((0, 0, 0.15), (0, 80, 0)), sound=("[heavy metal clanks]", 640, 0.45, 2, 120, 65)),
    "Fuse": dict(name="Fuse", size=(0.07, 0.024, 0.024), mass=0.03, held=((0, 0.02, 0), (0, 30, 0)),
                 sound=("[something small ticks]", 3400, 0.08, 3, 0, 66)),
    "Jack": dict(name="Car jack", size=(0.3, 0.13, 0.1), mass=3.0, held=((0, -0.05, 0.1), (0, 70, 0)),
                 sound=("[heavy metal clunks]", 430, 0.3, 2, 90, 67)),
    "Wheel": dict(name="Spare wheel", model="SpareWheel", size=(0.6, 0.2, 0.6), mass=8.0,
                  held=((-0.1, -0.1, 0.3), (80, 0, 0)), sound=("[a tyre thumps]", 0, 0, 3, 70, 68)),
    "CarKey": dict(name="Car key", size=(0.1, 0.016, 0.03), mass=0.04,
                   held=((0, 0.02, 0), (80, 0, 0)), sound=("[keys jingle]", 3800, 0.22, 4, 0, 69)),
    "Cup": dict(name="Cup", size=(0.12, 0.1, 0.08), mass=0.25, held=((0, 0, 0), (0, 0, 0)),
                sound=("[a cup clatters]", 2350, 0.25, 4, 180, 70)),
    "Vase": dict(name="Vase", size=(0.17, 0.305, 0.17), center=(0, 0.0125, 0), mass=0.6, held=((0, 0, 0.05), (0, 0, 0)),
                 sound=("[a vase clatters]", 1500, 0.4, 3, 160, 71)),
}

# Speed a throw gives, whatever the item weighs.
THROW_SPEED = 3.0

# Where each item starts: scene id -> (item, (x, height of the surface it lies on, z), yaw).
# Floor tops are at y 0; a drawer's bottom lies 0.41 up in the chests' middle row.
PLACES = {
    "itemGear": ("Gear", (0.40, 0.41, 11.25), 20),                  # the bedroom chest's middle drawer
    "itemScrewdriver": ("Screwdriver", (19.6, 0.9, 16.65), 35),      # the garage bench
    "itemFrontDoorKey": ("FrontDoorKey", (15.45, 0.76, 16.55), 40),  # the study desk
    "itemCrowbar": ("Crowbar", (18.6, 0.1, 3.4), 95),                # the kitchen cupboard's floor
    "itemBoltCutter": ("BoltCutter", (19.7, 0, 12.4), 75),           # garage floor by the fuse box wall
    "itemFuse": ("Fuse", (7.4, 0.41, 13.5), 60),                     # the bathroom cabinet's top drawer
    "itemJack": ("Jack", (21.7, 0, 16.5), 10),                       # garage floor by the bench
    "itemWheel": ("Wheel", (23.7, 0, 2.1), 0),                       # garage corner
    "itemCarKey": ("CarKey", (12.0, 0.6, 17.4), 120),                # the study's side table
    "itemCup": ("Cup", (11.2, 0.9, 0.45), 0),                        # kitchen counter
    "itemVase": ("Vase", (14.0, 0.76, 4.75), 0),                     # kitchen table
}


def resting_centre(item, x, surface, z):
    """The item's centre when its collider sits 3 mm above the surface, so it settles at once."""
    info = ITEMS[item]
    return x, surface - info.get("center", (0, 0, 0))[1] + info["size"][1] / 2 + 0.003, z


def sound_recipe(caption, partial, ring, bounces, thud, seed):
    layers = []
    rep = {"count": bounces, "every": 0.12, "jitter": 0.03, "gainStep": 0.55}
    if partial:
        layers.append({"source": "sine", "freq": partial, "gain": 0.6, "env": {"attack": 0.001, "decay": ring},
                       "repeat": dict(rep, freqs=[1, 1.07, 0.94, 1.03])})
        layers.append({"source": "sine", "freq": round(partial * 2.76), "gain": 0.25,
                       "env": {"attack": 0.001, "decay": ring * 0.5}, "repeat": dict(rep)})
    layers.append({"source": "noise", "length": 0.04, "gain": 0.5,
                   "filter": {"type": "highpass" if partial else "lowpass", "freq": max(partial, 400)},
                   "env": {"attack": 0.001, "decay": 0.03}, "repeat": dict(rep)})
    if thud:
        layers.append({"source": "sine", "freq": [[0, thud], [0.06, thud * 0.6]], "length": 0.18, "gain": 0.7,
                       "env": {"attack": 0.001, "decay": 0.12}, "repeat": dict(rep, count=min(bounces, 2))})
    length = round(0.12 * bounces + max(ring, 0.2) + 0.1, 2)
    return {"caption": caption, "length": length, "peak": 0.7, "seed": seed, "layers": layers}


def file_name(item):
    return "".join("_" + c.lower() if c.isupper() and i else c.lower() for i, c in enumerate(item))


def prefab(item):
    info = ITEMS[item]
    sx, sy, sz = info["size"]
    pos, rot = info["held"]
    return {"object": {
        "name": item, "layer": "Items",
        "components": [
            {"type": "Rigidbody", "mass": info["mass"], "angularDrag": 0.3},
            {"type": "BoxCollider", "center": vec(*info.get("center", (0, 0, 0))), "size": vec(sx, sy, sz)},
            {"type": "SoundSource", "clip": f"sounds/items/{file_name(item)}.json", "spatialBlend": 1},
            # Off until the stored outline setting switches it on, 2.5 s after the house loads.
            {"type": "Outline", "enabled": False, "color": [1.0, 0.85, 0.45, 1.0], "width": 2.5},
            {"type": "PickupItem", "nameItem": info["name"], "LocalPos": vec(*pos), "Localrot": vec(*rot),
             "dropForce": r(THROW_SPEED * info["mass"])},
        ],
        "children": model_parts(item)}}


def write(rel, doc):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(doc))
        f.write("\n")


def write_assets():
    for item, info in ITEMS.items():
        write(f"prefabs/items/{item}.json", prefab(item))
        write(f"sounds/items/{file_name(item)}.json", sound_recipe(*info["sound"]))


def build_fixtures(scene):
    """Furniture that exists for the items: the bathroom cabinet with the fuse's drawer and a
    side table in the study."""
    from make_house import chest  # the house's own chest of drawers; imported late, it imports us
    cabinet = chest(scene, "BathCabinet", (7.08, 0, 13.5), 90, 2, colour=[0.86, 0.86, 0.84])
    table = box(scene, "StudySideTable", (12.0, 0.3, 17.4), (0.5, 0.6, 0.5), [0.45, 0.30, 0.18], "wood", 1.0,
                nav=True)
    return [cabinet, table]


def build_items(scene):
    out = []
    for oid, (item, (x, surface, z), yaw) in PLACES.items():
        out.append(obj(scene, oid[0].upper() + oid[1:], oid=oid, prefab=f"prefabs/items/{item}.json",
                       pos=resting_centre(item, x, surface, z), rot=(0, yaw, 0),
                       comps=[{"type": "PickupItem", "DropButtonObj": "dropButton", "outline": oid}]))
    return out


HIDE_SOUND = {"caption": "[clothes rustle]", "length": 0.7, "peak": 0.5, "seed": 81, "layers": [
    {"source": "noise", "color": "pink", "gain": 1.0, "filter": {"type": "bandpass", "freq": [[0, 1800], [0.6, 900]], "q": 1.2},
     "tremolo": {"rate": 13, "depth": 0.7}, "env": {"attack": 0.05, "decay": 0.55}},
    {"source": "sine", "freq": [[0, 120], [0.08, 80]], "start": 0.5, "length": 0.15, "gain": 0.3,
     "env": {"attack": 0.002, "decay": 0.1}}]}

CLOTHES = [0.16, 0.14, 0.18]
CURTAIN = [0.62, 0.72, 0.74]

# Hiding places: id -> (the spot the ray hits: centre, size, colour; the view from inside:
# position, yaw, pitch; where a chasing Wife is sent: x, z). Wardrobe and pantry spots stand
# behind their leaves, so the player opens them first.
HIDES = {
    "hideWardrobe": (((0.4, 1.15, 15.2), (0.35, 1.7, 1.3), CLOTHES), ((0.62, 1.5, 15.05), 90, -8), (1.9, 14.6)),
    "hidePantry": (((18.6, 1.15, 6.6), (0.35, 1.8, 1.1), CLOTHES), ((18.4, 1.5, 6.75), -90, -8), (17.1, 6.0)),
    # The shower curtain, drawn but for a gap at the bath's door end.
    "hideBathroom": (((9.6, 1.35, 16.35), (1.3, 1.5, 0.03), CURTAIN), ((10.58, 1.45, 16.85), 192, -6), (9.3, 14.8)),
    "hideGarage": (((21.0, 1.05, 0.2), (0.8, 1.9, 0.2), CLOTHES), ((21.0, 1.55, 0.42), 0, -6), (21.0, 1.9)),
}


def locker(scene):
    """A tall metal locker on the garage's south wall, its door standing open."""
    grey = [0.38, 0.42, 0.44]
    w, h, d, t = 0.9, 2.0, 0.6, 0.03
    kids = [box(scene, n, c, sz, grey, "plaster", 0.6, nav=True) for n, c, sz in [
        ("LockerBack", (0, h / 2, t / 2), (w, h, t)),
        ("LockerSideL", (-w / 2 + t / 2, h / 2, d / 2), (t, h, d)),
        ("LockerSideR", (w / 2 - t / 2, h / 2, d / 2), (t, h, d)),
        ("LockerTop", (0, h - t / 2, d / 2), (w, t, d)),
        ("LockerBottom", (0, 0.03, d / 2), (w, 0.06, d))]]
    # Hinged on the front's right edge and swung 110 degrees open.
    kids.append(box(scene, "LockerDoor", (w / 2 + 0.4, h / 2, d + 0.15), (t, h - 0.04, w - 0.04), grey, "plaster", 0.6,
                    rot=(0, 70, 0)))
    for k in kids:
        k.pop("id", None)
    return obj(scene, "GarageLocker", pos=(21.0, 0, 0.08), children=kids)


def build_hiding(scene):
    out = []
    for oid, ((centre, size, colour), (cam, yaw, pitch), (sx, sz)) in HIDES.items():
        view = obj(scene, "HideCamera", oid=oid + "Camera", pos=cam, rot=(-pitch, yaw, 0), active=False,
                   comps=[{"type": "Camera", "fieldOfView": 62, "nearClipPlane": 0.03, "depth": 4}])
        stop = obj(scene, "StopPoint", oid=oid + "Stop", pos=(sx, 0, sz))
        spot = box(scene, "HideSpot", centre, size, colour, "stains", None, nav=False, extra_comps=[
            {"type": "SoundSource", "clip": "sounds/items/hide_rustle.json", "spatialBlend": 1, "minDistance": 1,
             "maxDistance": 8},
            {"type": "HideScript", "cameraHideObject": oid + "Camera", "pointStoppHidde": oid + "Stop",
             "UIExitHide": "exitHideButton", "imageHide": "exitHideButton", "spriteExit": "rounded",
             "imagePointScreen": "crosshair"}])
        spot.pop("id", None)
        scene.ids.discard("HideSpot")
        out.append(obj(scene, oid[0].upper() + oid[1:], oid=oid, children=[spot, view, stop]))
    out.append(locker(scene))
    return out


DOOR_SHUT = {"caption": "[a door shuts]", "length": 0.6, "peak": 0.75, "seed": 91, "layers": [
    {"source": "sine", "freq": [[0, 95], [0.12, 60]], "length": 0.35, "gain": 1.0, "env": {"attack": 0.002, "decay": 0.3}},
    {"source": "noise", "color": "brown", "length": 0.25, "gain": 0.7, "filter": {"type": "lowpass", "freq": 600},
     "env": {"attack": 0.001, "decay": 0.2}},
    {"source": "noise", "start": 0.02, "length": 0.05, "gain": 0.45, "filter": {"type": "bandpass", "freq": 2600, "q": 3},
     "env": {"attack": 0.001, "decay": 0.04}},
    {"source": "sine", "freq": 1900, "start": 0.03, "length": 0.08, "gain": 0.2, "env": {"attack": 0.001, "decay": 0.05}}]}

# Where a room door's leaf edge (the "CloseDoorBorder" collider of the RoomDoor prefab) lies, in
# the leaf's own space.
DOOR_EDGE = (1.14, 1.05, 0)


def edge_when_shut(hinge, yaw):
    a = math.radians(yaw)
    x, y, z = DOOR_EDGE
    return hinge[0] + x * math.cos(a) + z * math.sin(a), hinge[1] + y, hinge[2] - x * math.sin(a) + z * math.cos(a)


def build_door_shutting(scene):
    """A CheckCloseDoor volume round each room door's shut edge, and the bell ornament on the
    front door (a seasonal decoration: off until the seasonal theme switches it on)."""
    from make_house import DOORS  # imported late: it imports us
    out = []
    for kind, (hinge, closed, *_rest) in DOORS.items():
        out.append(obj(scene, f"CheckClose{kind.capitalize()}", oid=f"checkClose{kind.capitalize()}",
                       pos=edge_when_shut(hinge, closed), rot=(0, closed, 0), comps=[
                           {"type": "BoxCollider", "isTrigger": True, "size": [0.24, 1.6, 0.3]},
                           {"type": "SoundSource", "clip": "sounds/door_shut.json", "spatialBlend": 1},
                           {"type": "CheckCloseDoor"}]))
    # The front door never swings in this house (its locks end the run), but its volume and
    # bell are there for a door that does.
    bell = obj(scene, "EnfeitePortaNatalSino", oid="bellOrnament", pos=(4.5, 1.95, 0.09), active=False,
               comps=[{"type": "SoundSource", "clip": "sounds/bell.json", "spatialBlend": 1},
                      {"type": "EnfeitePortaNatalSino"}],
               children=[box(scene, "Bell", (0, -0.12, 0), (0.09, 0.1, 0.09), [0.85, 0.7, 0.2], None, None,
                             collide=False, mesh="sphere", extra={"_Glossiness": 0.8, "_Specular": 0.8}),
                         box(scene, "Bow", (0, 0, 0), (0.16, 0.08, 0.03), [0.65, 0.08, 0.08], None, None,
                             collide=False),
                         box(scene, "Holly", (0.09, -0.02, 0), (0.07, 0.07, 0.02), [0.1, 0.4, 0.12], None, None,
                             collide=False, rot=(0, 0, 30))])
    for k in bell["children"]:
        k.pop("id", None)
    out.append(bell)
    out.append(obj(scene, "CheckCloseFront", oid="checkCloseFront", pos=(4.5 + DOOR_W / 2 - 0.06, 1.05, 0), comps=[
        {"type": "BoxCollider", "isTrigger": True, "size": [0.3, 1.6, 0.24]},
        {"type": "SoundSource", "clip": "sounds/door_shut.json", "spatialBlend": 1},
        {"type": "CheckCloseDoor", "enfeitePortaNatalSino": "bellOrnament"}]))
    return out


def build(scene):
    write_assets()
    write("sounds/door_shut.json", DOOR_SHUT)
    write("sounds/items/hide_rustle.json", HIDE_SOUND)
    return [obj(scene, "ItemFixtures", children=build_fixtures(scene)),
            obj(scene, "Items", oid="items", children=build_items(scene)),
            obj(scene, "HidingPlaces", oid="hidingPlaces", children=build_hiding(scene)),
            obj(scene, "DoorShutting", oid="doorShutting", children=build_door_shutting(scene))]
