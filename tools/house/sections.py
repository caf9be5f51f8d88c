"""The house's later sections, one module each, so each concern keeps its objects in one place.

Each module has build(scene) -> list of top-level objects. Order matters only for ids.
"""
import importlib

SECTIONS = ["items", "puzzles", "hazards", "frontend", "options", "ambience"]


def build_all(scene):
    out = []
    for name in SECTIONS:
        out.extend(importlib.import_module(name).build(scene))
    return out


def materials():
    """Named shared materials the sections define (module-level MATERIALS), for the render settings."""
    out = {}
    for name in SECTIONS:
        out.update(getattr(importlib.import_module(name), "MATERIALS", {}))
    return out
