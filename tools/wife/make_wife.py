#!/usr/bin/env python3
"""Writes assets/prefabs/Wife.json: the Wife's body from primitives on the rig that
assets/animations/Wife.controller.json animates (names in assets/animations/README.md).

Tall and thin, long arms and fingers, a long dark dress, pale grey skin, hollow eyes and long
black hair; the head hangs cocked. Run it after changing the body:  python3 tools/wife/make_wife.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "prefabs", "Wife.json")

DRESS = [0.07, 0.06, 0.07]
SLEEVE = [0.09, 0.075, 0.085]
SKIN = [0.74, 0.76, 0.72]
BONY = [0.62, 0.63, 0.6]
HAIR = [0.025, 0.02, 0.02]
SHOE = [0.03, 0.03, 0.03]
SOCKET = [0.02, 0.0, 0.0]

# Instanced: her many capsules and boxes differ only in colour, so each shape is one draw.
def mesh(name, shape, pos, scale, color, rot=None, floats=None, tex=None, id=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshFilter", "mesh": shape} if shape != "box" else {"type": "MeshFilter"},
                        dict({"type": "MeshRenderer", "color": color, "enableInstancing": True},
                             **({"floats": floats} if floats else {}), **({"texture": tex} if tex else {}))]}
    if rot: o["rotation"] = rot
    if id: o["id"] = id
    return o

def node(name, pos, children, rot=None, id=None):
    o = {"name": name, "position": pos, "children": children}
    if rot: o["rotation"] = rot
    if id: o["id"] = id
    return o

cloth = {"_Glossiness": 0.1, "_Specular": 0.05}
skin = {"_Glossiness": 0.35, "_Specular": 0.15}

def seg(length, width, color=SKIN):
    return mesh("Seg", "capsule", [0, -length / 2, 0], [width, length / 2, width], color, floats=skin)

def finger(prefix, z, lengths):
    # R1 at the palm's lower edge; each joint hangs under the one before it.
    names = [prefix + str(i + 1) for i in range(len(lengths))]
    child = None
    for i in reversed(range(len(lengths))):
        kids = [seg(lengths[i], 0.017)]
        if child: kids.append(child)
        pos = [0, -0.088, z] if i == 0 else [0, -lengths[i - 1], 0]
        child = node(names[i], pos, kids)
    return child

hand_r = node("HandR", [0, -0.33, 0], [
    mesh("Palm", "box", [0, -0.045, 0], [0.028, 0.09, 0.075], SKIN, floats=skin),
    finger("IndexR", 0.027, [0.055, 0.045]),
    finger("MiddleR", 0.009, [0.06, 0.05]),
    finger("RingR", -0.009, [0.055, 0.045, 0.035]),
    finger("LittleR", -0.027, [0.045, 0.035, 0.03]),
    node("ThumbR1", [-0.012, -0.02, 0.036], [seg(0.05, 0.019)], rot=[-35, 0, 0]),
])

def arm(side, x, hand):
    s = side
    return node("Arm" + s, [x, 0.52, 0], [
        mesh("Sleeve", "capsule", [0, -0.16, 0], [0.085, 0.17, 0.085], SLEEVE, floats=cloth),
        node("Forearm" + s, [0, -0.34, 0], [
            mesh("Sleeve", "capsule", [0, -0.08, 0], [0.075, 0.09, 0.075], SLEEVE, floats=cloth),
            mesh("Wrist", "capsule", [0, -0.22, 0], [0.055, 0.11, 0.055], BONY, floats=skin),
            hand,
        ]),
    ])

# The left hand hangs open: long jointed fingers and bony knuckles, as the right one has.
hand_l = node("HandL", [0, -0.33, 0], [
    mesh("Palm", "box", [0, -0.045, 0], [0.028, 0.09, 0.075], SKIN, floats=skin),
    finger("IndexL", 0.027, [0.055, 0.045, 0.035]),
    finger("MiddleL", 0.009, [0.06, 0.05, 0.04]),
    finger("RingL", -0.009, [0.055, 0.045, 0.035]),
    finger("LittleL", -0.027, [0.045, 0.035, 0.03]),
    node("ThumbL1", [-0.012, -0.02, 0.036], [seg(0.05, 0.019)], rot=[-25, 0, 0]),
])

# The dress pieces the seasonal theme re-textures: the colour lives in the picture, so the
# swap shows (textures/WifeDress*.png, written by tools/menu/textures.py).
WHITE = [1, 1, 1]
DRESS_TEX = "textures/WifeDress.png"


def hat():
    red, fur = [0.6, 0.05, 0.06], [0.92, 0.9, 0.86]
    felt = {"_Glossiness": 0.1, "_Specular": 0.05}
    o = node("ChapeuNatal", [0, 0.2, -0.01], rot=[-12, 0, 8], id="chapeuNatal", children=[
        mesh("Brim", "cylinder", [0, 0, 0], [0.235, 0.045, 0.25], fur, floats=felt),
        mesh("Crown", "cylinder", [0, 0.07, 0], [0.2, 0.05, 0.21], red, floats=felt),
        mesh("Tip1", "cylinder", [0.01, 0.14, -0.01], [0.15, 0.05, 0.16], red, rot=[-10, 0, 6], floats=felt),
        mesh("Tip2", "cylinder", [0.035, 0.2, -0.04], [0.1, 0.045, 0.1], red, rot=[-25, 0, 14], floats=felt),
        mesh("Tip3", "cylinder", [0.07, 0.24, -0.08], [0.055, 0.04, 0.055], red, rot=[-40, 0, 24], floats=felt),
        mesh("Pompom", "sphere", [0.1, 0.26, -0.12], [0.06, 0.06, 0.06], fur, floats=felt),
    ])
    o["active"] = False
    return o


def leg(side, x):
    # The dress below the hips is one panel per leg, riding on the thigh, so a stride swings the
    # cloth with the leg instead of pushing the leg through it. Each panel covers the whole width,
    # so at rest they lie as one skirt; they flare towards the hem, which the bent knee stays behind.
    return node("Leg" + side, [x, -0.02, 0], [
        mesh("Thigh", "capsule", [0, -0.22, 0], [0.11, 0.23, 0.11], DRESS, floats=cloth),
        mesh("SkirtPanel", "cylinder", [-x * 0.85, -0.33, 0.0], [0.34, 0.24, 0.28], WHITE, floats=cloth, tex=DRESS_TEX,
             id="dressPanel" + side),
        mesh("SkirtFlare", "cylinder", [-x * 0.85, -0.62, -0.01], [0.4, 0.1, 0.34], DRESS, floats=cloth, tex="fabric"),
        mesh("Hem", "cylinder", [-x * 0.85, -0.725, -0.01], [0.41, 0.012, 0.35], [0.05, 0.045, 0.05], floats=cloth),
        node("Shin" + side, [0, -0.46, 0], [
            mesh("Calf", "capsule", [0, -0.24, 0], [0.07, 0.24, 0.07], BONY, floats=skin),
            mesh("Shoe", "box", [0, -0.505, 0.045], [0.085, 0.05, 0.21], SHOE, floats={"_Glossiness": 0.6, "_Specular": 0.3}),
        ]),
    ])

eye_glow = {"_Emission": 0.7, "_Glossiness": 0.9, "_Specular": 0.6}
head = node("Head", [0, 0.11, 0], [
    mesh("Skull", "sphere", [0, 0.125, 0.01], [0.185, 0.255, 0.205], SKIN, floats=skin),
    mesh("Jaw", "sphere", [0, 0.035, 0.03], [0.125, 0.13, 0.14], SKIN, floats=skin),
    # Hollow black sockets with a faint glint deep inside; a slack, open mouth.
    mesh("SocketL", "sphere", [-0.042, 0.138, 0.09], [0.06, 0.048, 0.04], SOCKET),
    mesh("SocketR", "sphere", [0.042, 0.138, 0.09], [0.06, 0.048, 0.04], SOCKET),
    mesh("EyeL", "sphere", [-0.042, 0.136, 0.104], [0.008, 0.008, 0.006], [0.8, 0.75, 0.55], floats=eye_glow),
    mesh("EyeR", "sphere", [0.042, 0.136, 0.104], [0.008, 0.008, 0.006], [0.8, 0.75, 0.55], floats=eye_glow),
    mesh("Mouth", "sphere", [0, 0.03, 0.094], [0.05, 0.035, 0.03], SOCKET),
    # A thin nose, a heavy brow over the sockets and sharp cheekbones: a face that holds up close.
    mesh("Nose", "box", [0, 0.095, 0.112], [0.018, 0.06, 0.02], SKIN, rot=[-12, 0, 0], floats=skin),
    mesh("Brow", "capsule", [0, 0.168, 0.093], [0.03, 0.07, 0.03], BONY, rot=[0, 0, 90], floats=skin),
    mesh("CheekL", "sphere", [-0.062, 0.095, 0.07], [0.045, 0.03, 0.05], BONY, floats=skin),
    mesh("CheekR", "sphere", [0.062, 0.095, 0.07], [0.045, 0.03, 0.05], BONY, floats=skin),
    mesh("Lips", "capsule", [0, 0.05, 0.099], [0.012, 0.03, 0.012], [0.35, 0.3, 0.3], rot=[0, 0, 90], floats=skin),
    mesh("HairTop", "sphere", [0, 0.19, -0.012], [0.205, 0.2, 0.225], HAIR, floats=cloth),
    mesh("HairBack", "box", [0, -0.09, -0.085], [0.23, 0.5, 0.07], HAIR, floats=cloth),
    mesh("HairL", "box", [-0.098, -0.1, 0.02], [0.035, 0.56, 0.15], HAIR, rot=[0, 0, -3], floats=cloth),
    mesh("HairR", "box", [0.098, -0.1, 0.02], [0.035, 0.56, 0.15], HAIR, rot=[0, 0, 3], floats=cloth),
    mesh("Strand", "box", [0.035, 0.06, 0.1], [0.03, 0.3, 0.012], HAIR, rot=[-8, 0, 4], floats=cloth),
    # The seasonal hat, off until the theme puts it on: a drooping red cap, fur brim, pompom.
    hat(),
])

spine = node("Spine", [0, 0.05, 0], [
    mesh("Torso", "capsule", [0, 0.29, 0], [0.27, 0.3, 0.18], WHITE, floats=cloth, tex=DRESS_TEX, id="dressTorso"),
    mesh("Shoulders", "capsule", [0, 0.5, -0.005], [0.11, 0.22, 0.11], DRESS, rot=[0, 0, 90], floats=cloth),
    mesh("Collar", "cylinder", [0, 0.58, 0], [0.13, 0.035, 0.12], DRESS, floats=cloth),
    # The head hangs cocked to one side.
    node("Neck", [0, 0.6, 0], rot=[10, 0, 9], children=[
        mesh("Throat", "cylinder", [0, 0.05, 0], [0.07, 0.06, 0.07], SKIN, floats=skin),
        head,
    ]),
    arm("L", -0.2, hand_l),
    arm("R", 0.2, hand_r),
])

hips = node("Hips", [0, 1.0, 0], [
    mesh("Waist", "sphere", [0, 0.03, 0], [0.3, 0.2, 0.22], DRESS, floats=cloth),
    mesh("SkirtUpper", "cylinder", [0, -0.16, 0], [0.34, 0.2, 0.27], WHITE, floats=cloth, tex=DRESS_TEX,
         id="dressSkirtUpper"),
    leg("L", -0.085),
    leg("R", 0.085),
    spine,
])

model = {
    "id": "model", "name": "Model",
    "components": [
        # The shared Wife controller with a walk whose footfalls call PlayStepp.
        {"type": "AnimationController", "controller": "animations/wife/Wife.controller.json"},
        {"type": "SoundSource", "spatialBlend": 1, "minDistance": 1.5, "maxDistance": 16, "volume": 0.9},
        {"type": "SteppController", "clipsWallk": ["sounds/wife/step_1.json", "sounds/wife/step_2.json"]},
        {"type": "LooktToPlayer", "transFingers": "fingerPose", "transformDedao": "thumbPose",
         "transformLookPoint": "lookPoint"},
    ],
    "children": [
        hips,
        # Pose sources for the right hand: a clawed curl of the fingers towards the palm.
        {"id": "fingerPose", "name": "FingerPose", "rotation": [0, 0, -38]},
        {"id": "thumbPose", "name": "ThumbPose", "rotation": [-40, 0, -25]},
    ],
}

prefab = {"object": {
    "name": "Wife",
    "components": [
        {"type": "NavAgent", "speed": 1.6, "angularSpeed": 300, "acceleration": 10, "stoppingDistance": 0.6,
         "radius": 0.3, "height": 2.0},
        {"type": "SoundSource", "clip": "sounds/wife_angry_breath.json", "spatialBlend": 1, "minDistance": 2,
         "maxDistance": 20},
        {"type": "WifeIA", "followSpeed": 1.6, "followPlayerSpeed": 3.3, "timeStopped": 3},
        # Sight: every layer except Ignore Raycast (2), Wife (12) and Items (13). Nine units in the
        # dark house: from further she spotted a player leaving the bedroom from the living room,
        # through both doors (tools/hazards/level_runs.py measured the levels with it).
        {"type": "ViewWife", "distanceView": 9, "degrees": 80, "timerStoppFollow": 5,
         "layerMaskIgnore": 0xFFFFFFFF & ~((1 << 2) | (1 << 12) | (1 << 13))},
    ],
    "children": [
        model,
        {"name": "Collider", "tag": "Wife", "layer": "Wife",
         "components": [{"type": "CapsuleCollider", "center": [0, 1.0, 0], "radius": 0.28, "height": 2.0}]},
        # Where her head turns during a chase; the house points it at the player's eyes.
        {"id": "lookPoint", "name": "LookPoint", "position": [0, 1.6, 3]},
    ],
}}

def fmt(o, ind=0):
    pad = "  " * ind
    if isinstance(o, dict) and ("children" in o or "object" in o):
        parts = []
        for k, v in o.items():
            if k == "children":
                kids = ",\n".join(pad + "    " + fmt(c, ind + 2) for c in v)
                parts.append(pad + '  "children": [\n' + kids + "\n" + pad + "  ]")
            elif k == "object":
                parts.append(pad + '  "object": ' + fmt(v, ind + 1).lstrip())
            elif k == "components":
                comps = ",\n".join(pad + "    " + json.dumps(c) for c in v)
                parts.append(pad + '  "components": [\n' + comps + "\n" + pad + "  ]")
            else:
                parts.append(pad + "  " + json.dumps(k) + ": " + json.dumps(v))
        return "{\n" + ",\n".join(parts) + "\n" + pad + "}"
    return json.dumps(o)

text = fmt(prefab) + "\n"
json.loads(text)
with open(OUT, "w") as f:
    f.write(text)
