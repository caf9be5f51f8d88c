"""House section: the quiet bed of sound under everything, one looping source per area.

Each emitter is positional and plays under the effects volume, so the house never falls into
digital silence between events, and each room sounds like itself: the study's clock, the
kitchen's fridge, wind at the windows, the bathroom's pipes, the corridor's room tone.
"""
from houselib import *  # noqa: F401,F403

# name, clip, position, volume, reach (the distance where it fades out)
EMITTERS = [
    ("AmbStudyClock", "sounds/amb_clock.json", (11.3, 1.7, 13.0), 0.28, 7.0),
    ("AmbKitchenFridge", "sounds/amb_fridge.json", (9.5, 1.0, 0.7), 0.30, 6.5),
    ("AmbWindLiving", "sounds/amb_wind.json", (7.5, 1.5, 0.25), 0.22, 6.0),
    ("AmbWindBedroom", "sounds/amb_wind.json", (2.0, 1.5, 17.75), 0.18, 5.5),
    ("AmbWindGarage", "sounds/amb_wind.json", (22.0, 1.5, 17.75), 0.25, 8.0),
    ("AmbBathroomPipes", "sounds/amb_pipes.json", (9.0, 2.2, 17.6), 0.30, 5.5),
    ("AmbCorridorRoom", "sounds/amb_room.json", (9.5, 2.0, 9.0), 0.16, 12.0),
]


def build(scene):
    kids = []
    for name, clip, pos, volume, reach in EMITTERS:
        kids.append(obj(scene, name, oid=False, pos=pos, comps=[
            {"type": "SoundSource", "clip": clip, "loop": True, "playOnAwake": True, "volume": volume,
             "spatialBlend": 1.0, "minDistance": 1.0, "maxDistance": reach,
             "rolloff": 1}]))  # linear: silent at the edge of its reach
    return [obj(scene, "Ambience", oid="ambience", children=kids)]
