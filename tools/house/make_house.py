#!/usr/bin/env python3
"""Writes assets/scenes/House.json from the floor plan below.

The plan is data (rooms, walls with door openings, furniture, lights); this script turns it into
scene objects. Run it after changing the plan:  python3 tools/house/make_house.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from houselib import *  # noqa: E402,F401,F403
import sections  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "scenes", "House.json")


# Rooms: name -> (x0, z0, x1, z1), floor texture, floor colour.
ROOMS = {
    "Living": ((0, 0, 9, 8), "wood", [0.55, 0.42, 0.30]),
    "Kitchen": ((9, 0, 19, 8), "tiles", [0.75, 0.74, 0.70]),
    "Corridor": ((0, 8, 19, 10), "wood", [0.45, 0.34, 0.24]),
    "Bedroom": ((0, 10, 7, 18), "wood", [0.50, 0.38, 0.27]),
    "Bathroom": ((7, 10, 11, 18), "tiles", [0.70, 0.78, 0.80]),
    "Study": ((11, 10, 19, 18), "wood", [0.42, 0.30, 0.20]),
    "Garage": ((19, 0, 25, 18), "concrete", [0.62, 0.62, 0.60]),
}
WALLPAPER = {
    "Living": [0.55, 0.46, 0.38], "Kitchen": [0.80, 0.78, 0.70], "Corridor": [0.48, 0.40, 0.34],
    "Bedroom": [0.46, 0.50, 0.58], "Bathroom": [0.80, 0.85, 0.86], "Study": [0.42, 0.46, 0.36],
    "Garage": [0.55, 0.55, 0.52],
}

# Walls as (axis, fixed, from, to, openings): axis "x" runs along x at z=fixed, "z" along z at x=fixed.
# Openings: (centre, width, height, kind) where kind names the door that fills it.
WALLS = [
    ("x", 0, 0, 19, [(4.5, DOOR_W, DOOR_H, "front")]),
    ("x", 18, 0, 19, []),
    ("z", 0, 0, 18, []),
    # The living room's door stands east of the bedroom's: in line, the two let her see from the
    # living room into the room the player wakes in.
    ("x", 8, 0, 19, [(6.5, DOOR_W, DOOR_H, "living"), (14, DOOR_W, DOOR_H, "kitchen")]),
    ("x", 10, 0, 19, [(3.5, DOOR_W, DOOR_H, "bedroom"), (9, DOOR_W, DOOR_H, "bathroom"), (15, DOOR_W, DOOR_H, "study")]),
    ("z", 9, 0, 8, []),
    ("z", 7, 10, 18, []),
    ("z", 11, 10, 18, []),
    ("z", 19, 0, 18, [(9, DOOR_W, DOOR_H, "garage")]),
    # The garage's own shell.
    ("x", 0, 19, 25, []),
    ("x", 18, 19, 25, []),
    ("z", 25, 0, 18, [(9, 6.0, 2.6, "garagedoor")]),
]


# Room doors: opening kind -> (hinge position, closed yaw, open yaw, isMax, locked).
# A leaf reaches along the hinge's +X; yaw +90 swings it towards -Z.
DOORS = {
    "bedroom": ((2.9, 0, 10), 0, -95, True, False),
    "bathroom": ((8.4, 0, 10), 0, -95, True, False),
    "study": ((14.4, 0, 10), 0, -95, True, True),
    "living": ((5.9, 0, 8), 0, 95, False, False),
    "kitchen": ((13.4, 0, 8), 0, 95, False, False),
    # Hinged at the opening's south jamb, the leaf fills the opening and swings into the garage
    # until it lies by the wall, clear of the way round the car.
    "garage": ((19, 0, 8.4), 270, 435, False, False),
}


def doorway_centres():
    """Room door kind -> (x, z, wall runs along x) of its opening's middle."""
    out = {}
    for axis, fixed, _a, _b, openings in WALLS:
        for c, _w, _h, kind in openings:
            if kind in DOORS:
                out[kind] = (c, fixed, True) if axis == "x" else (fixed, c, False)
    return out


def build_doors(scene):
    out = []
    for kind, (hinge, closed, opened, is_max, locked) in DOORS.items():
        door = {"type": "DoorScript", "axis": "Y", "degreeRotation": opened, "state": "Close"}
        if is_max:
            door["isMax"] = True
        if locked:
            door["isLocked"] = True
        name = kind.capitalize() + "Door"
        out.append(obj(scene, name, oid=kind + "Door", prefab="prefabs/RoomDoor.json", pos=hinge, rot=(0, closed, 0),
                       comps=[door]))
    return out


def build_door_frames(scene):
    """An architrave around every 1.2-wide doorway, on both faces of its wall."""
    out = []
    for axis, fixed, a, b, openings in WALLS:
        for c, w, h, kind in openings:
            if w != DOOR_W:
                continue
            pos, yaw = ((c, 0, fixed), 0) if axis == "x" else ((fixed, 0, c), 90)
            out.append(model(scene, f"Frame{kind.capitalize()}", "models/DoorFrame.glb", pos, yaw))
    return out


GARAGE_X = 19  # the garage starts east of this wall


def wall_pieces(a, b, openings):
    """A wall's solid pieces along its run: (from, to, bottom, top); lintels over openings."""
    cuts = sorted((c - w / 2, c + w / 2, h) for c, w, h, _ in openings)
    pos = a
    pieces = []
    for lo, hi, h in cuts:
        if lo > pos:
            pieces.append((pos, lo, 0, WALL_H))
        pieces.append((lo, hi, h, WALL_H))  # lintel above the opening
        pos = hi
    if pos < b:
        pieces.append((pos, b, 0, WALL_H))
    return pieces


def room_at(x, z):
    for name, ((x0, z0, x1, z1), _tex, _col) in ROOMS.items():
        if x0 < x < x1 and z0 < z < z1:
            return name
    return None


def build_skirting(scene):
    """A skirting board along the foot of every papered wall, inside the house, stopping at the
    door frames. One shared material, drawn instanced."""
    out = []
    h, t = 0.1, 0.015
    for axis, fixed, a, b, openings in WALLS:
        for lo, hi, y0, _y1 in wall_pieces(a, b, openings):
            if y0 > 0:
                continue
            mid = (lo + hi) / 2
            for side in (-1, 1):
                at = fixed + side * (WALL_T / 2 + t / 2)
                x, z = (mid, fixed + side * 0.3) if axis == "x" else (fixed + side * 0.3, mid)
                if room_at(x, z) in (None, "Garage"):
                    continue
                center, size = ((mid, h / 2, at), (hi - lo, h, t)) if axis == "x" else ((at, h / 2, mid), (t, h, hi - lo))
                board = box(scene, "Skirting", center, size, [0.24, 0.16, 0.1], "wood", 1.0, collide=False)
                board["components"][1]["enableInstancing"] = True
                board.pop("id", None)
                scene.ids.discard("Skirting")
                out.append(board)
    return out


def floor_plan():
    """The rooms and the doorways between them, for the renderer's room culling."""
    rooms = [{"name": n, "min": vec(x0, -0.2, z0), "max": vec(x1, WALL_H + 0.1, z1)}
             for n, ((x0, z0, x1, z1), _, _) in ROOMS.items()]
    portals = []
    for axis, fixed, _, _, openings in WALLS:
        for c, w, h, kind in openings:
            # The rooms on either side: their floors share this wall's line and hold the opening.
            sides = [n for n, ((x0, z0, x1, z1), _, _) in ROOMS.items()
                     if (axis == "x" and fixed in (z0, z1) and x0 < c < x1)
                     or (axis == "z" and fixed in (x0, x1) and z0 < c < z1)]
            if len(sides) != 2:
                continue  # to the outside, where there is nothing to see
            lo, hi = (c - w / 2, fixed - WALL_T / 2), (c + w / 2, fixed + WALL_T / 2)
            if axis == "z":
                lo, hi = lo[::-1], hi[::-1]
            portal = {"rooms": sides, "min": vec(lo[0], 0, lo[1]), "max": vec(hi[0], h, hi[1])}
            if kind in DOORS:
                portal["door"] = kind + "Door"
            portals.append(portal)
    return {"rooms": rooms, "portals": portals}


def build_walls(scene):
    out = []
    for axis, fixed, a, b, openings in WALLS:
        pieces = wall_pieces(a, b, openings)
        # The garage's own shell is bare brick; the wall it shares with the house gets a brick
        # facing on the garage side, so neither room is papered like the other.
        garage = (axis == "x" and a >= GARAGE_X) or (axis == "z" and fixed > GARAGE_X)
        faces = [(fixed, WALL_T, garage)]
        if axis == "z" and fixed == GARAGE_X:
            faces.append((fixed + WALL_T / 2 + 0.01, 0.02, True))
        for at, thick, brick in faces:
            for lo, hi, y0, y1 in pieces:
                length = hi - lo
                mid = (lo + hi) / 2
                if axis == "x":
                    center, size = (mid, (y0 + y1) / 2, at), (length + thick, y1 - y0, thick)
                else:
                    center, size = (at, (y0 + y1) / 2, mid), (thick, y1 - y0, length + thick)
                if brick:
                    w = box(scene, "Wall", center, size, [0.8, 0.74, 0.7], "brick", 1.2, nav=thick == WALL_T,
                            collide=thick == WALL_T)
                else:
                    w = box(scene, "Wall", center, size, [0.62, 0.58, 0.52], "wallpaper", 0.6, nav=True)
                w.pop("id", None)
                scene.ids.discard("Wall")
                out.append(w)
    return out


def build_rooms(scene):
    out = []
    for name, ((x0, z0, x1, z1), tex, col) in ROOMS.items():
        w, d = x1 - x0, z1 - z0
        floor = box(scene, f"Floor{name}", ((x0 + x1) / 2, -0.1, (z0 + z1) / 2), (w, 0.2, d), col, tex, 0.5,
                    tag="Floor", nav=True)
        ceiling = box(scene, f"Ceiling{name}", ((x0 + x1) / 2, WALL_H + 0.05, (z0 + z1) / 2), (w, 0.1, d),
                      [0.35, 0.34, 0.33], "plaster", 0.4)
        out.append(obj(scene, name, children=[floor, ceiling]))
    return out


# Ranges reach the far corners of each room with a little light (the falloff is steep near the end
# of the range), so a room reads dim rather than black.
LIGHTS = [
    # name, position, colour, intensity, range
    ("LampBedroom", (4.4, 0.95, 17.4), [1.0, 0.66, 0.38], 2.2, 7.5),
    ("LampBedroomCeiling", (2.5, 2.5, 13.0), [0.75, 0.8, 1.0], 1.6, 9.1),
    ("LampCorridorWest", (3.0, 2.5, 9.0), [1.0, 0.70, 0.45], 1.1, 7.0),
    ("LampCorridorEast", (14.0, 2.5, 9.0), [0.9, 0.75, 0.6], 0.9, 7.0),
    ("LampKitchen", (14.0, 2.5, 4.0), [0.85, 0.9, 1.0], 1.4, 9.8),
    ("LampLiving", (4.5, 2.4, 4.0), [1.0, 0.62, 0.38], 1.5, 9.8),
    ("LampStudy", (15.0, 2.4, 14.0), [1.0, 0.8, 0.55], 1.5, 11.2),
    ("LampStudyDesk", (16.6, 1.05, 16.85), [0.7, 1.0, 0.75], 0.8, 3.5),
    ("LampBathroom", (9.0, 2.5, 14.0), [0.8, 0.9, 1.0], 1.0, 7.0),
    ("LampGarage", (22.0, 2.6, 9.0), [0.75, 0.85, 1.0], 1.3, 12.6),
]


def build_lights(scene):
    out = []
    for name, p, col, inten, rng in LIGHTS:
        bulb = box(scene, "Bulb", (0, 0.12, 0), (0.18, 0.18, 0.18), col, None, None, collide=False, mesh="sphere",
                   extra={"_Emission": 1.0})
        out.append(obj(scene, name, pos=p, comps=[{"type": "Light", "type_": "Point"}], children=[bulb]))
    moon = obj(scene, "Moonlight", rot=(50, -30, 0),
               comps=[{"type": "Light", "type_": "Directional", "color": [0.35, 0.42, 0.6], "intensity": 0.12}])
    out.append(moon)
    # Light fields use "lightType" in data; fix the key name here in one place.
    for o in out:
        for c in o.get("components", []):
            if c.get("type") == "Light":
                c["lightType"] = c.pop("type_")
                if "color" not in c:
                    pass
    for (name, p, col, inten, rng), o in zip(LIGHTS, out):
        c = o["components"][0]
        c["color"] = vec(*col)
        c["intensity"] = inten
        c["range"] = rng
    return out


WOOD = [0.45, 0.30, 0.18]
DARKWOOD = [0.34, 0.22, 0.14]
FABRIC = [0.35, 0.12, 0.12]


def wardrobe(scene, name, back, yaw, width, height, depth, colour=DARKWOOD):
    """A carcass against a wall with two hinged leaves. back: middle of its back at floor level;
    yaw turns its front (local +Z) away from the wall."""
    t = 0.04
    kids = [
        panel(scene, "Back", (0, height / 2, t / 2), (width, height, t), colour),
        panel(scene, "SideL", (-width / 2 + t / 2, height / 2, depth / 2), (t, height, depth), colour),
        panel(scene, "SideR", (width / 2 - t / 2, height / 2, depth / 2), (t, height, depth), colour),
        panel(scene, "Top", (0, height - t / 2, depth / 2), (width, t, depth), colour),
        panel(scene, "Bottom", (0, 0.05, depth / 2), (width, 0.1, depth), colour),
    ]
    leaf_w = width / 2
    scale = leaf_w / 0.8
    # Leaves hinge on the outer edges and swing outwards (towards local +Z).
    kids.append(obj(scene, "LeafL", oid=f"{name}LeafL", prefab="prefabs/WardrobeLeaf.json",
                    pos=(-width / 2, 0, depth + 0.02), rot=(0, 0, 0), scale=(scale, height / 2.2, 1),
                    comps=[{"type": "DoorArmario", "degreeRotation": -100, "isMax": True}]))
    kids.append(obj(scene, "LeafR", oid=f"{name}LeafR", prefab="prefabs/WardrobeLeaf.json",
                    pos=(width / 2, 0, depth + 0.02), rot=(0, 180, 0), scale=(scale, height / 2.2, 1),
                    comps=[{"type": "DoorArmario", "degreeRotation": 280}]))
    return obj(scene, name, pos=back, rot=(0, yaw, 0), children=kids)


def chest(scene, name, back, yaw, drawers, colour=WOOD):
    """A chest of drawers against a wall; its drawers slide out along local +Z."""
    width, depth, t = 1.2, 0.6, 0.04
    height = 0.3 * drawers + 0.1
    kids = [
        panel(scene, "Back", (0, height / 2, t / 2), (width, height, t), colour),
        panel(scene, "SideL", (-width / 2 + t / 2, height / 2, depth / 2), (t, height, depth), colour),
        panel(scene, "SideR", (width / 2 - t / 2, height / 2, depth / 2), (t, height, depth), colour),
        panel(scene, "Top", (0, height - t / 2, depth / 2), (width + 0.04, t, depth + 0.02), colour),
    ]
    for i in range(drawers):
        shut = depth / 2 + 0.02
        kids.append(obj(scene, f"Drawer{i}", oid=f"{name}Drawer{i}", prefab="prefabs/Drawer.json",
                        pos=(0, 0.2 + 0.3 * i, shut), comps=[{"type": "DrawerScript", "targetPos": shut + 0.38}]))
    return obj(scene, name, pos=back, rot=(0, yaw, 0), children=kids)


def build_furniture(scene):
    f = []
    # Bedroom: the bed the player wakes on (against the east wall, so waking up faces the
    # room), a wardrobe on the west wall, a chest of drawers by the door.
    # Props are glTF models from tools/art/props.py; their colliders are plain boxes (the bed's
    # starts above its legs, so there is room underneath).
    f.append(model(scene, "Bed", "models/Bed.glb", (5.6, 0, 15.9), 180, ((0, 0.44, 0), (1.6, 0.36, 2.2))))
    f.append(model(scene, "BedsideTable", "models/Nightstand.glb", (4.4, 0, 17.4), 180,
                   ((0, 0.3, 0), (0.5, 0.6, 0.45))))
    f.append(box(scene, "Rug", (3.6, 0.01, 14.6), (2.4, 0.02, 1.6), [0.4, 0.16, 0.14], "stains", None,
                 collide=False))
    f.append(wardrobe(scene, "Wardrobe", (0.08, 0, 15.2), 90, 1.6, 2.2, 0.95))
    f.append(chest(scene, "ChestOfDrawers", (0.08, 0, 11.4), 90, 3))
    f.append(model(scene, "PictureFrame", "models/PictureA.glb", (3.5, 1.3, 17.9), 180))
    # Kitchen.
    f.append(model(scene, "Counter", "models/CounterSink.glb", (11.5, 0, 0.42), 0, ((0, 0.45, 0), (3.0, 0.9, 0.62))))
    f.append(model(scene, "Stove", "models/Stove.glb", (13.35, 0, 0.42), 0, ((0, 0.45, 0), (0.6, 0.9, 0.6))))
    f.append(chest(scene, "KitchenDrawers", (15.6, 0, 0.08), 0, 2, colour=[0.5, 0.5, 0.46]))
    f.append(wardrobe(scene, "Cupboard", (18.92, 0, 3.5), -90, 1.6, 1.0, 0.6, colour=[0.5, 0.5, 0.46]))
    f.append(wardrobe(scene, "Pantry", (18.92, 0, 6.6), -90, 1.4, 2.3, 0.9))
    f.append(model(scene, "KitchenTable", "models/Table.glb", (13.5, 0, 4.5), 0, ((0, 0.38, 0), (1.6, 0.76, 1.0))))
    for i, (x, z, yaw) in enumerate([(12.9, 5.25, 180), (14.1, 3.75, 0)]):
        f.append(model(scene, f"KitchenChair{i}", "models/Chair.glb", (x, 0, z), yaw, ((0, 0.45, 0), (0.44, 0.9, 0.42))))
    f.append(model(scene, "Fridge", "models/Fridge.glb", (9.5, 0, 0.45), 0, ((0, 0.9, 0), (0.78, 1.8, 0.68))))
    # Living room.
    f.append(model(scene, "Sofa", "models/Sofa.glb", (2.0, 0, 5.5), 180, ((0, 0.4, 0), (2.3, 0.8, 0.9))))
    f.append(model(scene, "Armchair", "models/Armchair.glb", (0.7, 0, 3.0), 90, ((0, 0.4, 0), (0.95, 0.8, 0.9))))
    from frontend import TREE  # where the seasonal decorations hang; imported late, it imports us
    f.append(model(scene, "Tree", "models/FirTree.glb", (TREE[0], 0, TREE[1]), 0, ((0, 0.9, 0), (0.9, 1.8, 0.9))))
    f.append(box(scene, "TvStand", (2.0, 0.3, 1.2), (1.6, 0.6, 0.5), DARKWOOD, "wood", 1.0, nav=True))
    # Study.
    f.append(model(scene, "Desk", "models/Desk.glb", (16.0, 0, 16.8), 180, ((0, 0.38, 0), (2.0, 0.76, 0.9))))
    f.append(model(scene, "DeskChair", "models/Chair.glb", (16.0, 0, 15.9), 0, ((0, 0.45, 0), (0.44, 0.9, 0.42))))
    shelves = [model(scene, f"Bookcase{i}", "models/Bookcase.glb", (x, 0, 0), 0, ((0, 1.0, 0), (0.9, 2.0, 0.35)))
               for i, x in enumerate((-0.92, 0.0, 0.92))]
    f.append(obj(scene, "Shelves", pos=(18.75, 0, 13.0), rot=(0, -90, 0), children=shelves))
    # Bathroom.
    f.append(model(scene, "Bathtub", "models/Bath.glb", (9.9, 0, 17.45), 180, ((0, 0.3, 0), (1.75, 0.58, 0.78))))
    f.append(model(scene, "Sink", "models/Basin.glb", (7.3, 0, 12.0), 90, ((0, 0.45, 0), (0.55, 0.9, 0.42))))
    # Garage.
    # The car, the garage door and the fuse box are the garage route's stations (puzzles.py).
    f.append(box(scene, "Macaquinho", (20.3, 1.02, 16.8), (0.16, 0.24, 0.14), [0.45, 0.3, 0.18], "stains", None,
                 collide=False))
    f.append(model(scene, "Workbench", "models/Workbench.glb", (20.0, 0, 16.8), 180, ((0, 0.45, 0), (1.8, 0.9, 0.8))))
    f.append(model(scene, "CanShelves", "models/ShelvesCans.glb", (24.7, 0, 15.5), -90, ((0, 0.9, 0), (1.2, 1.8, 0.45))))
    # Windows and pictures: the night shows through the panes.
    for i, (x, z, yaw) in enumerate([(7.5, 0.14, 0), (17.5, 0.14, 0), (2.0, 17.86, 180), (13.0, 17.86, 180),
                                     (0.14, 6.5, 90), (22.0, 17.86, 180)]):
        f.append(model(scene, f"Window{i}", "models/Window.glb", (x, 0.9, z), yaw))
    f.append(model(scene, "PictureLiving", "models/PictureB.glb", (8.86, 1.2, 4.5), -90))
    f.append(model(scene, "PictureCorridor", "models/PictureA.glb", (10.0, 1.3, 9.86), 180))
    return f


def build_hud(scene):
    """Crosshair, hand prompt, item name and the message line."""
    kids = [
        ui(scene, "Crosshair", CENTER, (0, 0), (12, 12), oid="crosshair",
           comps=[{"type": "Image", "picture": "dot", "color": [1, 1, 1, 0.85], "raycastTarget": False}]),
        ui(scene, "HandPrompt", CENTER, (0, -46), (44, 44), oid="handPrompt", active=False,
           comps=[{"type": "Image", "picture": "hand", "color": [1, 1, 1, 0.9], "raycastTarget": False}],
           # The keys that act on what the hand is over, as the player has them bound (options).
           children=[ui(scene, name, ((1, 0.5), (1, 0.5)), (110, 0), (200, 28), oid=oid, active=False,
                        comps=[{"type": "Text", "text": "", "fontSize": 20, "alignment": "Left",
                                "color": [0.92, 0.88, 0.8, 0.85], "raycastTarget": False},
                               {"type": "KeyPrompt", "text": prompt}])
                     for name, oid, prompt in [("PickUpKeys", "pickUpKeys", "{key_pick_up} / pad {pad_pick_up}"),
                                               ("UseKeys", "useKeys", "{key_use} / pad {pad_use}")]]),
        ui(scene, "ItemName", CENTER, (0, -90), (600, 40), oid="itemName",
           comps=[{"type": "Text", "text": "", "fontSize": 26, "alignment": "Center", "color": [0.92, 0.88, 0.8, 1],
                   "raycastTarget": False, "enabled": False}]),
        ui(scene, "ExitHideButton", ((1, 1), (1, 1)), (-90, -70), (120, 60), oid="exitHideButton", active=False,
           comps=[{"type": "Image", "picture": "rounded", "color": [0.2, 0.2, 0.22, 0.75]},
                  {"type": "Button", "onClick": [{"target": "gameRun", "component": "GameController", "op": "ExitHide"}]}],
           children=[ui(scene, "Label", ((0, 0), (1, 1)), (0, 0), (0, 0), oid=False,
                        comps=[{"type": "Text", "text": "Leave", "fontSize": 24, "alignment": "Center",
                                "color": [0.9, 0.9, 0.9, 1], "raycastTarget": False}]),
                     # The keys that leave too, as the player has them bound (options).
                     ui(scene, "Keys", ((0, 0), (1, 0)), (0, -14), (40, 24), oid="exitHideKeys",
                        comps=[{"type": "Text", "text": "", "fontSize": 18, "alignment": "Center",
                                "color": [0.9, 0.9, 0.9, 0.85], "raycastTarget": False},
                               {"type": "KeyPrompt", "text": "{key_leave} / pad {pad_use}"}])]),
        ui(scene, "Message", ((0.5, 0), (0.5, 0)), (0, 120), (1200, 48), oid="message",
           comps=[{"type": "Text", "text": "", "fontSize": 30, "alignment": "Center", "color": [0.95, 0.9, 0.85, 1],
                   "raycastTarget": False, "enabled": False}]),
    ]
    return obj(scene, "HUD", oid="hud",
               comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 1}], children=kids)


def build_controls(scene):
    """The touch controls: stick, crouch, drop and the hand (south) button."""
    # The stick drags the knob inside the ring, which stays put.
    knob = ui(scene, "Knob", CENTER, (0, 0), (90, 90), oid="stickKnob",
              comps=[{"type": "Image", "picture": "knob", "color": [1, 1, 1, 0.55]},
                     {"type": "OnScreenStick", "movementRange": 70}])
    stick = ui(scene, "Stick", ((0, 0), (0, 0)), (170, 170), (230, 230), oid="stick",
               comps=[{"type": "Image", "picture": "ring", "color": [1, 1, 1, 0.35]}], children=[knob])
    # The player starts standing: the button shows the standing picture (onUpSprite).
    crouch = ui(scene, "CrouchButton", ((1, 0), (1, 0)), (-230, 110), (110, 110), oid="crouchButton",
                comps=[{"type": "Image", "picture": "ring", "color": [1, 1, 1, 0.4]},
                       {"type": "Button", "onClick": [{"target": "player", "component": "PlayerController",
                                                        "op": "Crouch"}]}])
    drop = ui(scene, "DropButton", ((1, 0), (1, 0)), (-110, 250), (100, 100), oid="dropButton", active=False,
              comps=[{"type": "Image", "picture": "rounded", "color": [0.9, 0.6, 0.5, 0.45]},
                     {"type": "OnScreenButton", "control": "East"}])
    hand = ui(scene, "HandButton", ((1, 0), (1, 0)), (-110, 110), (120, 120), oid="handButton",
              comps=[{"type": "Image", "picture": "hand", "color": [1, 1, 1, 0.5]},
                     {"type": "OnScreenButton", "control": "South"}])
    pause = ui(scene, "PauseButton", ((0, 1), (0, 1)), (60, -60), (70, 70), oid="pauseButton",
               comps=[{"type": "Image", "picture": "rounded", "color": [1, 1, 1, 0.4]},
                      {"type": "Button", "onClick": [{"target": "pause", "component": "PauseScript", "op": "PauseGame"}]}],
               children=[ui(scene, "Label", ((0, 0), (1, 1)), (0, 0), (0, 0), oid=False,
                            comps=[{"type": "Text", "text": "II", "fontSize": 34, "bold": True, "alignment": "Center",
                                    "color": [0.1, 0.1, 0.1, 1], "raycastTarget": False}])])
    return obj(scene, "Controls", oid="controls",
               comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 2}, {"type": "CanvasGroup"},
                      {"type": "TouchControls"}, {"type": "TouchButtonSize"},
                      {"type": "MobileControls", "analogicObject": "stick", "rectTransformAnalogic": "stickKnob",
                       "crouchBtn": "crouchButton", "dropItemObj": "dropButton"}],
               children=[stick, crouch, drop, hand, pause])


# None in the study (it starts locked) nor in the bedroom: the player wakes there, in a room with
# one door, and her walking in on a fresh wake-up left nowhere to go.
PATROL = [(1.5, 9.0), (9.0, 9.2), (17.5, 9.0), (14.5, 4.5), (3.5, 3.5), (9.0, 13.5),
          (7.5, 6.0), (21.5, 14.0), (6.5, 1.5)]
# Far from the bed, and with every door open still behind walls from the whole bedroom: the
# living room's west side (its door and the bedroom's do not line up from there), kitchen, garage.
WIFE_SPAWNS = [(1.5, 1.2), (17.0, 2.5), (22.5, 15.5)]
# Always-live spots stay away from the bedroom's door, so waking up does not call her there.
# Creaking spots as (x, z) or (x, z, depth across z). The corridor's boards take its south half
# only, clear of the doorways: a square one filled its whole width, and no care got past it.
NOISES = [(12.0, 8.5, 0.8), (10.5, 5.5), (2.5, 3.0)]
HARD_FLOOR = [(5.0, 8.5, 0.8), (4.5, 6.5), (16.5, 8.5, 0.8), (15.5, 5.5)]


def noise_spot(scene, name, x, z, depth=1.2):
    # The first child is where the Wife is sent: the spot itself.
    return obj(scene, name, oid=False, pos=(x, 0, z),
               comps=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0], "size": [1.2, 1.0, depth]},
                      {"type": "SoundSource", "clip": "sounds/floor_creak.json"},
                      {"type": "NoiseScript"}],
               children=[point(scene, "NoisePoint", 0, 0)])


def build_wife_world(scene):
    out = []
    out.append(obj(scene, "WayPoints", oid="wayPoints", comps=[{"type": "WayPoints", "radius": 0.4}],
                   children=[point(scene, f"Point{i}", x, z) for i, (x, z) in enumerate(PATROL)]))
    out.append(obj(scene, "WifeSpawns", children=[point(scene, f"WifeSpawn{i}", x, z, oid=f"wifeSpawn{i}")
                                                  for i, (x, z) in enumerate(WIFE_SPAWNS)]))
    # A respawn resets the look to angles 0, 0, which face +Z: from here that is into the room.
    out.append(obj(scene, "PlayerSpawn", oid="playerSpawn", pos=(4.4, 0.87, 11.6)))
    out.append(obj(scene, "Noises", oid="noises", children=[noise_spot(scene, f"Noise{i}", *spot)
                                                              for i, spot in enumerate(NOISES)]))
    out.append(obj(scene, "hardFloorNoise", oid="hardFloorNoise",
                   children=[noise_spot(scene, f"HardFloor{i}", *spot) for i, spot in enumerate(HARD_FLOOR)]))
    # A volume in every room doorway, as wide as the opening's middle and a little deeper than
    # the wall: only a walk through the door touches it, so she opens a closed door from either
    # side and passes the doors beside her way.
    volumes = []
    for kind, (cx, cz, along_x) in doorway_centres().items():
        size = [DOOR_W * 0.7, 2.0, 0.6] if along_x else [0.6, 2.0, DOOR_W * 0.7]
        volumes.append(obj(scene, f"CheckDoor{kind.capitalize()}", oid=False, pos=(cx, 0, cz),
                           comps=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.0, 0], "size": size},
                                  {"type": "CheckDoorWife", "doorScript": kind + "Door"}]))
    out.append(obj(scene, "DoorVolumes", children=volumes))
    out.append(obj(scene, "ChaseMusic", oid="chaseMusic",
                   comps=[{"type": "SoundSource", "clip": "sounds/chase_music.json", "category": 1,
                           "spatialBlend": 0, "volume": 0.7},
                          {"type": "MusicController"}]))
    out.append(obj(scene, "AdTrigger", oid="adTrigger", pos=(12.0, 0, 9.0),
                   comps=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.0, 0], "size": [1.0, 2.0, 2.0]},
                          {"type": "TriggerADS"}]))
    out.append(obj(scene, "Mediation", oid="mediation", comps=[{"type": "MediationScript"}]))
    return out


def build_run(scene):
    """The run: controller, fades and titles, the intro, the two cutscenes, the Wife, the front door."""
    out = []
    out.append(obj(scene, "GameRun", oid="gameRun", comps=[
        {"type": "GameController", "directiorGarage": "garageCutscene", "playerObj": "player",
         "cameraObjGarage": "garageCamera", "macaquinho": "Macaquinho", "canvasAllControlesObject": "controls",
         "btnExitHide": "exitHideButton", "spawnerWifePoints": ["wifeSpawn0", "wifeSpawn1", "wifeSpawn2"],
         "pointSpawnerPlayer": "playerSpawn", "textMeshProDay": "runCanvas/dayTitle",
         "animFadeScreen": "runCanvas/fadeScreen", "canvasEndGameobj": "runCanvas/endCanvas",
         "escapedMessageObj": "runCanvas/escapedMessage", "textGameOverobj": "runCanvas/gameOverText",
         "directorControllerGameOver": "gameOverDirector", "pointMorteJogador": "wife/deathPoint"},
        {"type": "SceneController"}]))
    out.append(obj(scene, "RunCanvas", oid="runCanvas", prefab="prefabs/RunCanvas.json"))
    # The intro: a camera on the bed, then control passes to the player near the end.
    intro_cam = obj(scene, "IntroCamera", oid="introCamera", active=False,
                    comps=[{"type": "Camera", "fieldOfView": 65, "depth": 5}])
    out.append(obj(scene, "Intro", oid="intro", children=[intro_cam], comps=[
        {"type": "TimelinePlayer", "timeline": "timelines/WakeUp.timeline.json",
         "bindings": [{"track": "IntroCamera", "object": "introCamera"}, {"track": "IntroCameraMove", "object": "introCamera"},
                      {"track": "WifeArrives", "object": "wife"},
                      {"track": "IntroSound", "object": "intro"}, {"track": "IntroEvents", "object": "intro"}]},
        {"type": "SoundSource", "spatialBlend": 0},
        {"type": "PlaySoundAnimation", "audioSource": "intro", "clip": "sounds/wife_angry_breath.json"},
        {"type": "WakeUp", "playerObject": "player", "playerController": "player"}]))
    over_cam = obj(scene, "GameOverCamera", oid="gameOverCamera", active=False,
                   comps=[{"type": "Camera", "fieldOfView": 60, "depth": 6}])
    out.append(obj(scene, "GameOverDirector", oid="gameOverDirector", active=False, children=[over_cam], comps=[
        {"type": "TimelinePlayer", "timeline": "timelines/GameOver.timeline.json",
         "bindings": [{"track": "GameOverCamera", "object": "gameOverCamera"},
                      {"track": "GameOverCameraMove", "object": "gameOverCamera"},
                      {"track": "GameOverSound", "object": "gameOverDirector"},
                      {"track": "GameOverEvents", "object": "gameOverDirector"}]},
        {"type": "SoundSource", "spatialBlend": 0},
        {"type": "PlaySoundAnimation", "audioSource": "gameOverDirector", "clip": "sounds/wife_angry_breath.json"},
        {"type": "DirectorController", "playableDirector": "gameOverDirector"}]))
    out.append(obj(scene, "GarageCamera", oid="garageCamera", active=False,
                   comps=[{"type": "Camera", "fieldOfView": 60, "depth": 6}]))
    out.append(obj(scene, "GarageCutscene", oid="garageCutscene", comps=[
        {"type": "TimelinePlayer", "timeline": "timelines/GarageEscape.timeline.json",
         "bindings": [{"track": "GarageCamera", "object": "garageCamera"},
                      {"track": "GarageCameraMove", "object": "garageCamera"},
                      {"track": "Car", "object": "car"}, {"track": "GarageSound", "object": "garageCutscene"}]},
        {"type": "SoundSource", "spatialBlend": 0}]))
    x0, x1, z = 4.5 - DOOR_W / 2, 4.5 + DOOR_W / 2, 0.0
    out.append(obj(scene, "FrontDoor", oid="frontDoor", layer="InterrompePorta", pos=(x0, 0, z), comps=[
        {"type": "BoxCollider", "center": [0.6, 1.05, 0], "size": [1.16, 2.08, 0.08]},
        {"type": "DoorFrontEndGame", "gameController": "gameRun"}],
        children=[box(scene, "FrontDoorLeaf", (0.6, 1.05, 0), (1.16, 2.08, 0.07), [0.3, 0.16, 0.1], "wood", 1.2,
                      collide=False)]))
    # She starts switched off and the intro switches her on as it hands over: her sight and
    # catch look the player up on her first frame, and he is off until then.
    out.append(obj(scene, "Wife", oid="wife", prefab="prefabs/Wife.json", active=False,
                   pos=(WIFE_SPAWNS[0][0], 0, WIFE_SPAWNS[0][1]),
                   comps=[{"type": "WifeIA", "gameController": "gameRun"}],
                   # Where a caught player is put: a step in front of her, so he looks her in the face.
                   children=[obj(scene, "DeathPoint", oid="deathPoint", pos=(0, 0, 1.0))],
                   overrides={"model": {"components": [{"type": "LooktToPlayer", "transformLookPoint": "playerCamera"}]}}))
    return out


def build_player(scene):
    cam = obj(scene, "PlayerCamera", oid="playerCamera", tag="MainCamera",
              comps=[{"type": "Camera", "fieldOfView": 65, "nearClipPlane": 0.03}])
    rig = obj(scene, "CameraRig", oid="cameraRig", pos=(0, 0.75, 0), children=[cam])
    anchor = obj(scene, "FerramentaItem", oid="holdPoint", pos=(0.28, -0.25, 0.55))
    # The gear trails the view: a root object that follows the camera rig's position with a
    # lag, while the controller turns it towards the view.
    gear = obj(scene, "Gear", oid="gear", pos=(4.4, 1.62, 15.4), children=[anchor],
               comps=[{"type": "ObjectHandFollow", "target": "cameraRig", "speed": 25}])
    # The body the walk and fall clips move; it stays out of the first-person view.
    arm_l = obj(scene, "ArmL", oid=False, pos=(-0.22, 0.4, 0.1))
    arm_r = obj(scene, "ArmR", oid=False, pos=(0.22, 0.4, 0.1))
    body = obj(scene, "Body", oid=False, children=[arm_l, arm_r])
    comps = [
        # The pivot is the capsule's centre, as the Wife's sight line and catch distance expect
        # (her line of sight ends at the player's pivot, which must lie inside the capsule).
        {"type": "CharacterCapsule", "radius": 0.3, "height": 1.7, "center": [0, 0, 0], "stepOffset": 0.3},
        {"type": "InputController", "enabled": False},
        {"type": "CrouchInput"},
        {"type": "GamepadUse"},
        {"type": "GamepadLook"},
        {"type": "PlayerController", "speed": 2.0, "gravityForce": 6.0, "gearDelayRot": 14,
         "GearTransform": "gear", "CrouChTransform": "cameraRig", "CrouchCamera": 0.1, "SpeedCrouch": 0.06,
         "SpeedWallkCrouch": 0.9, "imageCrouch": "crouchButton", "crouchSprite": "circle", "onUpSprite": "ring",
         "cameraSettings": {"CameraTransform": "playerCamera", "Sensitivity": 3, "MultiSensi": 3, "MouseX": -90}},
        {"type": "InteractiveScript", "range": 2.2, "handObjUI": "handPrompt", "textMessageInteractive": "message",
         "textNameItem": "itemName", "imagePointInteractive": "crosshair", "spritePoint": "dot",
         "keyHintItem": "pickUpKeys", "keyHintUse": "useKeys",
         "spriteInteractive": "ring"},
        {"type": "MobileRotateScreen", "GearTransform": "gear", "gearDelayRot": 14},
        {"type": "AnimationController", "controller": "animations/Player.controller.json"},
        {"type": "PlayerAnimation", "anim": "player"},
        # Footsteps: the walk clip's footfall events call PlayStepp on this object.
        {"type": "SoundSource", "spatialBlend": 0, "volume": 0.55},
        {"type": "SteppController", "clipsWallk": ["sounds/footstep_wood_1.json", "sounds/footstep_wood_2.json",
                                                   "sounds/footstep_wood_3.json"]},
    ]
    # Inactive until the wake-up intro hands over control.
    # The HUD rides on the player, so it shows only while the player is in play (not over the
    # intro or the cutscenes).
    player = obj(scene, "Player", oid="player", tag="Player", layer="Player", pos=(4.4, 0.87, 15.4), rot=(0, -90, 0),
                 comps=comps, children=[rig, body, build_hud(scene)], active=False)
    return [player, gear]


def main():
    scene = Scene()
    objects = []
    objects.append(obj(scene, "Rooms", children=build_rooms(scene)))
    objects.append(obj(scene, "Walls", children=build_walls(scene)))
    objects.append(obj(scene, "Furniture", children=build_furniture(scene)))
    objects.append(obj(scene, "Lights", children=build_lights(scene)))
    objects.append(obj(scene, "Doors", children=build_doors(scene)))
    objects.append(obj(scene, "DoorFrames", children=build_door_frames(scene)))
    objects.append(obj(scene, "Skirting", children=build_skirting(scene)))
    objects.extend(build_player(scene))
    objects.extend(build_wife_world(scene))
    objects.extend(build_run(scene))

    objects.append(build_controls(scene))
    # The later sections (items, puzzles, hazards, front end) each add their own objects.
    objects.extend(sections.build_all(scene))
    materials = sections.materials()
    doc = {"name": "House",
           # Trigger volumes (door checks, noise spots) must not stop the interaction ray.
           "settings": {"layers": {"11": "Player", "12": "Wife", "13": "Items"},
                        "physics": {"queriesHitTriggers": False},"render": dict({"ambientLight": [0.2, 0.2, 0.22, 1.0]}, **floor_plan(), **({"materials": materials} if materials else {}))},
           "objects": objects}
    with open(OUT, "w") as f:
        f.write(dumps(doc))
        f.write("\n")
    print(f"wrote {OUT}: {count(objects)} objects")


if __name__ == "__main__":
    main()
