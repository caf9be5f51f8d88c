"""House section: the three puzzles and their stations.

The study door opens once a gear sits in the corridor's wall clock and its panel is screwed open;
the front door once its chain is cut, its plank prised off and its lock turned; the car leaves once
the fuse box is mended, the garage door raised, the missing wheel fitted and the key turned.
Station ids (studyClock, clockPanel, frontChain, frontPlank, frontKeyhole, fuseBox, garageSwitch,
carJack, carDoor) are what the player bot looks for. Items are placed by items.py.
"""
from houselib import *  # noqa: F401,F403

BRASS = [0.72, 0.56, 0.24]
STEEL = [0.55, 0.57, 0.6]
RUST = [0.42, 0.24, 0.14]
PLANK = [0.48, 0.34, 0.2]
RUBBER = [0.05, 0.05, 0.05]
CAR_RED = [0.25, 0.08, 0.08]

# The car stands with its bonnet towards the garage door (local +Z is the car's front).
CAR_POS = (22.4, 0.0, 8.5)
CAR_YAW = 90
WHEELS = [(-0.9, 1.3), (0.9, 1.3), (-0.9, -1.3)]  # the fourth, (0.9, -1.3), is missing
MISSING = (0.9, -1.3)
GARAGE_DOOR_SPEED = 0.25  # 5.943 units in 4 s


def deco(scene, name, center, size, colour, mesh="box", rot=None, texture=None, active=None, oid=False):
    """A piece that is only seen: no collider, so it never stops the ray or the player."""
    o = box(scene, name, center, size, colour, texture, None, collide=False, mesh=mesh, rot=rot)
    scene.ids.discard(o.pop("id"))
    if oid:
        o = dict({"id": scene.uid(oid)}, **o)
    if active is False:
        o["active"] = False
    return o


def station(scene, oid, name, center, size, colour, comps, rot=None, sound=None, children=(), mesh="box",
            visual=True):
    """A used object: an unscaled object whose box the ray hits, with the station's components.
    sound: None for no sound source, "" for one without a clip of its own."""
    parts = [{"type": "BoxCollider", "size": vec(*size)}]
    if sound is not None:
        src = {"type": "SoundSource", "spatialBlend": 1, "minDistance": 1, "maxDistance": 8}
        if sound:
            src["clip"] = sound
        parts.append(src)
    kids = [deco(scene, "Look", (0, 0, 0), size, colour, mesh=mesh)] if visual else []
    return obj(scene, name, oid=oid, pos=center, rot=rot, comps=parts + list(comps), children=kids + list(children))


def manager(scene, oid, name, steps, listeners):
    return obj(scene, name, oid=oid, comps=[{"type": "PuzzleManager", "madePuzzle": [False] * steps,
                                             "eventPuzzle": listeners}])


def build_study(scene):
    """The wall clock in the corridor, beside the study door: a gear goes in, its panel is unscrewed."""
    x, y, z = 17.0, 1.65, 9.9  # on the corridor face of the study's wall
    out = [manager(scene, "studyPuzzle", "StudyPuzzle", 2,
                   [{"target": "studyDoor", "component": "DoorScript", "op": "LockOrDeslock", "arg": False}])]
    gear_in_place = obj(scene, "GearInPlace", oid="clockGear", active=False, children=[
        deco(scene, "Wheel", (0, 0, 0), (0.2, 0.015, 0.2), BRASS, mesh="cylinder", rot=(90, 0, 0)),
        deco(scene, "Hub", (0, 0, -0.01), (0.05, 0.02, 0.05), STEEL, mesh="cylinder", rot=(90, 0, 0))],
        pos=(0.0, 0.0, -0.075))
    out.append(obj(scene, "WallClock", pos=(x, y, z), children=[
        deco(scene, "Case", (0, 0, -0.02), (0.62, 0.02, 0.62), [0.35, 0.22, 0.12], mesh="cylinder", rot=(90, 0, 0),
             texture="wood"),
        deco(scene, "Face", (0, 0, -0.044), (0.54, 0.003, 0.54), [0.86, 0.82, 0.7], mesh="cylinder", rot=(90, 0, 0)),
        deco(scene, "HourHand", (0.0, 0.12, -0.05), (0.025, 0.12, 0.004), [0.08, 0.08, 0.08], rot=(0, 0, 30)),
        deco(scene, "MinuteHand", (0.1, -0.04, -0.052), (0.018, 0.18, 0.004), [0.08, 0.08, 0.08], rot=(0, 0, -110)),
        # The empty socket the gear is missing from, and the gear once it sits there.
        station(scene, "studyClock", "GearSocket", (0, 0, -0.055), (0.16, 0.16, 0.02), [0.12, 0.1, 0.08],
                [{"type": "ObjectPuzzle", "puzzleManager": "studyPuzzle", "pickupItem": "itemGear",
                  "message": "The clock has stopped. A gear is missing from it.", "objPuzzle": "clockGear"}],
                sound="sounds/item_clatter.json"),
        gear_in_place,
    ]))
    out.append(station(scene, "clockPanel", "ClockPanel", (x, 1.12, z - 0.03), (0.34, 0.2, 0.05), [0.3, 0.2, 0.12],
                       [{"type": "GlobalPuzzle", "puzzleManager": "studyPuzzle", "pickupItem": "itemScrewdriver",
                         "message": "The clock's panel is screwed shut. Fingers won't turn these screws."}],
                       sound="sounds/drawer_slide.json",
                       children=[deco(scene, f"Screw{i}", (sx, sy, -0.028), (0.03, 0.03, 0.012), STEEL, mesh="sphere")
                                 for i, (sx, sy) in enumerate([(-0.13, 0.06), (0.13, 0.06), (-0.13, -0.06), (0.13, -0.06)])]))
    return out


def build_front_door(scene):
    """Three locks on the inside of the front door: a chained padlock, a nailed plank, the keyhole."""
    z = 0.075  # just inside the door leaf
    out = [manager(scene, "frontDoorPuzzle", "FrontDoorPuzzle", 3,
                   [{"target": "frontDoor", "component": "DoorFrontEndGame", "op": "SetLayerDoorEnd"}])]
    links = [deco(scene, f"Link{i}", (-0.44 + 0.098 * i, 0, 0), (0.1, 0.03, 0.012) if i % 2 else (0.1, 0.012, 0.03),
                  STEEL) for i in range(10)]
    links.append(deco(scene, "Padlock", (0.05, -0.075, 0.012), (0.085, 0.085, 0.035), BRASS))
    links.append(deco(scene, "Shackle", (0.05, -0.02, 0.012), (0.05, 0.035, 0.012), STEEL))
    out.append(station(scene, "frontChain", "Chain", (4.5, 1.45, z + 0.02), (0.95, 0.1, 0.05), STEEL,
                       [{"type": "ChainCutter", "pickupItem": "itemBoltCutter", "puzzleManager": "frontDoorPuzzle",
                         "message": "A chain and padlock hold the door shut. Something has to cut through it.",
                         "clipCut": "sounds/chain_cut.json"}],
                       children=links, visual=False))
    # Local -Z faces the door, so the prise throws it back into the room (along -forward).
    out.append(station(scene, "frontPlank", "Plank", (4.5, 0.72, z + 0.04), (1.5, 0.18, 0.05), PLANK,
                       [{"type": "Rigidbody", "mass": 4.0, "useGravity": False, "isKinematic": True},
                        {"type": "Crowbar", "pickupItem": "itemCrowbar", "puzzleManager": "frontDoorPuzzle",
                         "forceFall": 1.5,
                         "message": "A plank is nailed across the door. It needs prising off."},
                        {"type": "DropObject", "clipDlop": "sounds/item_thud.json"}],
                       rot=(0, 180, 0), sound="sounds/item_thud.json",
                       children=[deco(scene, f"Nail{i}", (sx, 0, -0.03), (0.025, 0.025, 0.015), STEEL)
                                 for i, sx in enumerate([-0.68, 0.68])]))
    key_in_lock = obj(scene, "KeyInLock", oid="frontKeyInLock", active=False, pos=(0, 0, 0.03), children=[
        deco(scene, "Bow", (0, 0, 0.04), (0.05, 0.01, 0.05), BRASS, mesh="cylinder", rot=(90, 0, 0))])
    out.append(station(scene, "frontKeyhole", "Keyhole", (4.93, 1.08, z), (0.09, 0.16, 0.03), BRASS,
                       [{"type": "ObjectPuzzle", "puzzleManager": "frontDoorPuzzle", "pickupItem": "itemFrontDoorKey",
                         "message": "The door is locked. It needs its own key.", "objPuzzle": "frontKeyInLock"}],
                       sound="sounds/drawer_slide.json",
                       children=[key_in_lock, deco(scene, "Slot", (0, -0.01, 0.016), (0.02, 0.05, 0.004),
                                                   [0.05, 0.04, 0.03])]))
    return out


def build_garage(scene):
    out = [manager(scene, "carPuzzle", "CarPuzzle", 2, [])]
    # The fuse box on the west wall: its body, the empty socket sparking, and the fuse once in.
    out.append(box(scene, "FuseBox", (19.16, 1.5, 14.0), (0.16, 0.5, 0.4), [0.3, 0.32, 0.3], None, None))
    out.append(obj(scene, "FuseBroken", oid="fuseBroken", pos=(19.25, 1.5, 14.0), children=[
        deco(scene, "Wire", (0.045, -0.12, 0.05), (0.02, 0.14, 0.02), [0.8, 0.2, 0.1], rot=(30, 0, 0)),
        deco(scene, "Lamp", (0.0, 0.17, 0.12), (0.04, 0.04, 0.04), [0.9, 0.1, 0.05], mesh="sphere")]))
    out.append(obj(scene, "FuseFixed", oid="fuseFixed", active=False, pos=(19.25, 1.5, 14.0), children=[
        deco(scene, "Fuse", (0.045, 0.0, 0.0), (0.025, 0.05, 0.025), [0.75, 0.85, 0.88], mesh="cylinder"),
        deco(scene, "Lamp", (0.0, 0.17, 0.12), (0.04, 0.04, 0.04), [0.1, 0.9, 0.2], mesh="sphere")]))
    out.append(station(scene, "fuseBox", "FuseSocket", (19.26, 1.5, 14.0), (0.05, 0.2, 0.16), [0.12, 0.12, 0.12],
                       [{"type": "ThreadGarage", "pickupItem": "itemFuse", "objPuzzleFix": "fuseFixed",
                         "objError": "fuseBroken", "message": "The fuse box has an empty socket. A fuse belongs there."}],
                       sound="sounds/item_clatter.json"))
    # The garage door fills its opening and rises into the roof on its motor.
    door = obj(scene, "GarageDoor", oid="garageShutter", pos=(25.0, 0.0, 9.0), comps=[
        {"type": "SoundSource", "clip": "sounds/garage_motor.json", "loop": True, "spatialBlend": 1,
         "minDistance": 2, "maxDistance": 20}],
        children=[box(scene, "GarageDoorPanel", (0, 1.3, 0), (0.12, 2.6, 6.0), [0.32, 0.33, 0.34], "plaster", 0.8)] +
        [deco(scene, f"Rib{i}", (-0.07, 0.3 + 0.5 * i, 0), (0.03, 0.05, 5.9), [0.25, 0.26, 0.27]) for i in range(5)])
    out.append(door)
    out.append(station(scene, "garageSwitch", "GarageSwitch", (24.9, 1.3, 13.0), (0.06, 0.22, 0.14), [0.8, 0.78, 0.7],
                       [{"type": "DoorGarageTurnOn", "puzzleManager": "carPuzzle", "transDoorGarage": "garageShutter",
                         "audioDoorGarage": "garageShutter", "speedOpen": GARAGE_DOOR_SPEED,
                         "message": "The switch clicks, but nothing happens. No power reaches it."}],
                       children=[deco(scene, "Button", (-0.035, 0.04, 0), (0.02, 0.05, 0.05), [0.7, 0.1, 0.1])]))
    out.append(build_car(scene))
    return out


def wheel(scene, name, x, z, oid=False, active=None):
    w = deco(scene, name, (x, 0.35, z), (0.7, 0.25, 0.7), RUBBER, mesh="cylinder", rot=(0, 0, 90), oid=oid,
             active=active)
    # The cylinder's own Y is the axle.
    w["components"].append({"type": "RotateWheel", "speedRotation": 540, "axis": "Y"})
    w["children"] = [deco(scene, "Hub", (0, 0, 0), (0.6, 1.04, 0.6), STEEL, mesh="cylinder")]
    return w


def build_car(scene):
    mx, mz = MISSING
    kids = [
        # The body is modelled (tools/art/props.py); physics and navigation see its box.
        model(scene, "CarBody", "models/CarBody.glb", (0, 0, 0), 0, ((0, 0.75, 0), (1.8, 0.7, 4.0))),
    ]
    for i, (dx, dz) in enumerate(WHEELS):
        kids.append(wheel(scene, f"Wheel{i}", dx, dz))
    # The missing wheel: a pale ring where it belongs, the jack and wheel once fitted.
    kids.append(deco(scene, "WheelOutline", (mx + 0.05, 0.35, mz), (0.72, 0.02, 0.72), [0.85, 0.8, 0.35],
                     mesh="cylinder", rot=(0, 0, 90), oid="wheelOutline"))
    kids.append(wheel(scene, "FittedWheel", mx, mz, oid="fittedWheel", active=False))
    kids.append(obj(scene, "FittedJack", oid="fittedJack", active=False, pos=(mx - 0.2, 0, mz), children=[
        deco(scene, "Base", (0, 0.03, 0), (0.3, 0.06, 0.12), [0.22, 0.23, 0.25]),
        deco(scene, "Arms", (0, 0.2, 0), (0.1, 0.28, 0.08), [0.85, 0.66, 0.12]),
        deco(scene, "Pad", (0, 0.36, 0), (0.14, 0.04, 0.1), [0.22, 0.23, 0.25])]))
    kids.append(station(scene, "carJack", "JackPoint", (mx + 0.1, 0.4, mz), (0.25, 0.6, 0.8), [0.1, 0.1, 0.1],
                        [{"type": "CarJackScript", "puzzleManager": "carPuzzle", "pickupItemWheel": "itemWheel",
                          "pickupItemJack": "itemJack", "wheelOutline": "wheelOutline",
                          "messageMissingItens": "A wheel is missing. The car has to be lifted before one goes on.",
                          "messageJack": "The car sits too low for the wheel. Lift it first.",
                          "messageWheel": "The car is lifted. Now the wheel.",
                          "WheelObj": "fittedWheel", "JackObl": "fittedJack",
                          "clipPutWheel": "sounds/item_thud.json", "clipPutJack": "sounds/item_clatter.json"}],
                        sound="", visual=False))
    # The driver's door on the left and the bonnet, which only shows the hand.
    kids.append(station(scene, "carDoor", "DriverDoor", (-0.92, 0.95, 0.2), (0.05, 0.55, 1.1), [0.3, 0.1, 0.1],
                        [{"type": "DoorCar", "puzzleManager": "carPuzzle", "pickupItem": "itemCarKey",
                          "message": "It won't start: it needs its key, four wheels and the garage door open.",
                          "eventEnd": [{"target": "gameRun", "component": "GameController", "op": "EscapeGarage"}]}]))
    kids.append(station(scene, "carBonnet", "Bonnet", (0, 1.12, 1.5), (1.7, 0.04, 0.95), [0.28, 0.09, 0.09],
                        [{"type": "CarCheck"}]))
    return obj(scene, "Car", oid="car", pos=CAR_POS, rot=(0, CAR_YAW, 0), children=kids)


def build(scene):
    return [obj(scene, "Puzzles", children=build_study(scene) + build_front_door(scene) + build_garage(scene))]
