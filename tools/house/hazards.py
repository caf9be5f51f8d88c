"""House section: hazards. The level rows, the floor traps and their overlay, one object placed
at random."""
from houselib import *  # noqa: F401,F403

# The Wife per level: patrol speed, chase speed, pause at a target, seconds out of sight before
# she gives up. The player walks 3.0 (1.9 crouched). Tuned against the explorer player over 16
# seeds of 20 minutes (python3 tools/hazards/level_runs.py explorer build/test --seeds 16): level 0
# slow and soon gives up; level 1 a little faster, listening, slower to give up; level 2 faster
# again, with shorter pauses and a longer memory.
LEVELS = [
    {"followSpeed": 0.8, "followPlayerSpeed": 2.0, "timeStopped": 14.0, "timeStoppFollow": 0.6},
    {"followSpeed": 0.85, "followPlayerSpeed": 2.2, "timeStopped": 14.0, "timeStoppFollow": 0.8},
    {"followSpeed": 1.1, "followPlayerSpeed": 2.5, "timeStopped": 8.0, "timeStoppFollow": 2.0},
]

# Trap points, corridor / living room / kitchen in turn: the spawner fills the first points in
# child order, so a few traps still spread over the three.
TRAP_POINTS = [
    (2.0, 9.3), (6.5, 4.5), (11.5, 3.0),
    (7.0, 8.7), (3.0, 2.5), (16.5, 4.5),
    (12.8, 9.4), (1.2, 7.0), (14.0, 6.8),
    (16.5, 8.8), (7.5, 2.0), (17.5, 1.8),
    (10.5, 9.2), (5.0, 6.8),
]

# Where the car key may lie in the study (its resting centre): the side table, the desk in
# front of its lamp, the floor by the shelves, the floor inside the door.
KEY_PLACES = [(12.0, 0.611, 17.4), (16.25, 0.771, 16.55), (18.0, 0.011, 15.3), (13.0, 0.011, 11.0)]

STEEL = [0.42, 0.43, 0.45]
DARK_STEEL = [0.22, 0.22, 0.24]
RUST = [0.40, 0.24, 0.14]


def jaw(scene, name, side):
    """One jaw standing shut over the hinge line; the open pose lies it flat (the clips turn it
    80 degrees about Z). side -1 is the left jaw."""
    x = 0.012 * side
    parts = [
        box(scene, "PostFront", (x, 0.11, 0.24), (0.02, 0.22, 0.025), STEEL, None, None, collide=False),
        box(scene, "PostBack", (x, 0.11, -0.24), (0.02, 0.22, 0.025), STEEL, None, None, collide=False),
        box(scene, "Top", (x, 0.22, 0), (0.02, 0.025, 0.5), STEEL, None, None, collide=False),
    ]
    for i in range(6):
        z = -0.2 + i * 0.08
        parts.append(box(scene, "Tooth", (x, 0.19, z), (0.018, 0.05, 0.022), DARK_STEEL, None, None, collide=False,
                         rot=(45 * side, 0, 0)))
    for p in parts:
        p.pop("id", None)
    return obj(scene, name, oid=False, pos=(0, 0.03, 0), children=parts)


def trap_template(scene):
    base = [
        box(scene, "Plate", (0, 0.015, 0), (0.56, 0.03, 0.56), RUST, "stains", 0.5, collide=False, mesh="cylinder"),
        box(scene, "Pan", (0, 0.035, 0), (0.16, 0.012, 0.16), STEEL, None, None, collide=False, mesh="cylinder"),
        box(scene, "Spring", (0, 0.03, 0.34), (0.08, 0.04, 0.2), DARK_STEEL, None, None, collide=False),
        box(scene, "Chain", (0, 0.02, 0.5), (0.03, 0.02, 0.14), DARK_STEEL, None, None, collide=False),
    ]
    for p in base:
        p.pop("id", None)
    kids = base + [jaw(scene, "JawL", -1), jaw(scene, "JawR", 1)]
    # Under the floor until copied: a template that is never used stays out of the way.
    return obj(scene, "TrapTemplate", oid="trapTemplate", tag="Trap", pos=(22.0, -3.0, 2.0), children=kids, comps=[
        {"type": "BoxCollider", "center": [0, 0.06, 0], "size": [0.62, 0.12, 0.62]},
        {"type": "SoundSource", "spatialBlend": 1, "minDistance": 1.5, "maxDistance": 15},
        {"type": "AnimationController", "controller": "animations/Trap.controller.json"},
        {"type": "TrapScript", "UITrapedObject": "trapOverlay", "imageBarra": "trapBar", "btnRelease": "trapRelease",
         "clipTrap": "sounds/trap_snap.json", "clipRelease": "sounds/trap_release.json"}])


RELEASE_KEYS = ["<Keyboard>/f", "<Gamepad>/rightShoulder"]
# The player's bindings for the release (options); the prompts name whatever they are bound to.
RELEASE_SLOTS = ["key_release", "pad_release"]


def trap_canvas(scene):
    text = {"type": "Text", "fontSize": 30, "alignment": "Center", "color": [0.95, 0.88, 0.8, 1],
            "raycastTarget": False}
    overlay = ui(scene, "TrapOverlay", ((0, 0), (1, 1)), (0, 0), (0, 0), oid="trapOverlay", active=False, children=[
        ui(scene, "Tint", ((0, 0), (1, 1)), (0, 0), (0, 0), oid=False,
           comps=[{"type": "Image", "color": [0.35, 0.0, 0.0, 0.22], "raycastTarget": False}]),
        ui(scene, "Caption", CENTER, (0, 150), (900, 44), oid=False,
           comps=[dict(text, text="Caught in a trap! Press F (pad RB) or tap to break free"),
                  {"type": "KeyPrompt",
                   "text": "Caught in a trap! Press {key_release} (pad {pad_release}) or tap to break free"}]),
        ui(scene, "BarBack", CENTER, (0, 95), (520, 30), oid=False,
           comps=[{"type": "Image", "picture": "rounded", "color": [0.1, 0.1, 0.1, 0.8], "raycastTarget": False}],
           children=[ui(scene, "Bar", ((0, 0), (1, 1)), (0, 0), (-8, -8), oid="trapBar",
                        comps=[{"type": "Image", "picture": "rounded", "color": [0.75, 0.16, 0.1, 0.95],
                                "fillMethod": "Horizontal", "raycastTarget": False}])]),
    ])
    release = ui(scene, "ReleaseButton", CENTER, (0, 20), (240, 80), oid="trapRelease", active=False,
                 comps=[{"type": "Image", "picture": "rounded", "color": [0.35, 0.08, 0.07, 0.9]},
                        {"type": "Button"},
                        # The key and pad button press it through its own click.
                        {"type": "Shortcut", "controls": RELEASE_KEYS}, {"type": "BoundShortcut", "slots": RELEASE_SLOTS}],
                 children=[ui(scene, "Label", ((0, 0), (1, 1)), (0, 0), (0, 0), oid=False,
                              comps=[dict(text, text="Break free [F]", fontSize=30),
                                     {"type": "KeyPrompt", "text": "Break free [{key_release}]"}])])
    return obj(scene, "TrapCanvas", oid="trapCanvas",
               comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 3}],
               children=[overlay, release])


def build(scene):
    points = [point(scene, f"Point{i}", x, z) for i, (x, z) in enumerate(TRAP_POINTS)]
    spawner = obj(scene, "TrapSpawner", oid="trapSpawner", children=points,
                  comps=[{"type": "SpawnerTraps", "TrapObject": "trapTemplate", "containerTraps": "traps"}])
    # The spawner's parent: level 0 removes it, the template and points with it.
    hazards = obj(scene, "TrapPoints", oid="trapPoints", children=[spawner, trap_template(scene)])
    traps = obj(scene, "Traps", oid="traps")
    level = obj(scene, "LevelController", oid="levelController", comps=[
        {"type": "LevelController", "wifeIA": "wife", "viewWife": "wife", "spawnerTraps": "trapSpawner",
         "hardFloorNoise": "hardFloorNoise", "levels": LEVELS}])
    key_places = obj(scene, "CarKeyPlaces", oid="carKeyPlaces",
                     children=[obj(scene, f"Place{i}", oid=False, pos=p) for i, p in enumerate(KEY_PLACES)],
                     comps=[{"type": "SpawnerObject", "color": [1, 0.8, 0.2, 1], "range": 0.25,
                             "objectTransformSpawner": "itemCarKey"}])
    out = [hazards, traps, trap_canvas(scene), level]
    if "itemCarKey" in scene.ids:
        out.append(key_places)
    return out
