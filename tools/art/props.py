"""Models the house's props in Blender and exports each as a glTF binary under assets/models/.

Run through tools/art/make_models (it installs Blender if needed):
    blender -b --factory-startup --python tools/art/props.py
Each prop is built from bevelled primitives, joined into one object whose material slots become
the glTF primitives. Material names that match the game's procedural textures (wood, tiles,
stains, plaster, wallpaper, brick, concrete...) are drawn with that texture. Units are metres; a
prop's origin is at its footprint's centre on the floor, its front faces Blender's -Y (the game's
+Z).
"""
import math
import os
import sys

import bpy

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "models")

MATERIALS = {}


def mat(name, rgb, rough=0.7):
    """A material; name doubles as the texture name when the game has a texture of that name."""
    key = (name, tuple(rgb), rough)
    if key in MATERIALS:
        return MATERIALS[key]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    # Colours are given as the picture shows them; the exporter writes linear factors.
    bsdf.inputs["Base Color"].default_value = (*(c ** 2.2 for c in rgb), 1.0)
    bsdf.inputs["Roughness"].default_value = rough
    bsdf.inputs["Specular"].default_value = 0.3
    MATERIALS[key] = m
    return m


def clear():
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    for block in (bpy.data.meshes, bpy.data.materials):
        for b in list(block):
            block.remove(b)
    MATERIALS.clear()


def _finish(o, material, bevel):
    o.data.materials.append(material)
    if bevel > 0:
        m = o.modifiers.new("bevel", "BEVEL")
        m.width = bevel
        m.segments = 1
        m.limit_method = "ANGLE"
    return o


def box(size, loc, material, bevel=0.01, rot=(0, 0, 0)):
    """A box of size (x, y, z) whose centre is at loc (Blender axes: y is depth, z is up)."""
    bpy.ops.mesh.primitive_cube_add(size=1, location=loc, rotation=[math.radians(a) for a in rot])
    o = bpy.context.object
    o.scale = size
    bpy.ops.object.transform_apply(scale=True)
    return _finish(o, material, min(bevel, min(size) / 3))


def cyl(radius, depth, loc, material, rot=(0, 0, 0), verts=24, bevel=0.0):
    bpy.ops.mesh.primitive_cylinder_add(vertices=verts, radius=radius, depth=depth, location=loc,
                                        rotation=[math.radians(a) for a in rot])
    o = bpy.context.object
    bpy.ops.object.shade_smooth()
    return _finish(o, material, bevel)


def cone(r1, r2, depth, loc, material, rot=(0, 0, 0), verts=24):
    bpy.ops.mesh.primitive_cone_add(vertices=verts, radius1=r1, radius2=r2, depth=depth, location=loc,
                                    rotation=[math.radians(a) for a in rot])
    o = bpy.context.object
    bpy.ops.object.shade_smooth()
    return _finish(o, material, 0)


def sphere(radius, loc, material, scale=(1, 1, 1), segs=16):
    bpy.ops.mesh.primitive_uv_sphere_add(segments=segs, ring_count=segs // 2, radius=radius, location=loc)
    o = bpy.context.object
    o.scale = scale
    bpy.ops.object.transform_apply(scale=True)
    bpy.ops.object.shade_smooth()
    return _finish(o, material, 0)


def torus(major, minor, loc, material, rot=(0, 0, 0)):
    bpy.ops.mesh.primitive_torus_add(major_radius=major, minor_radius=minor, location=loc,
                                     rotation=[math.radians(a) for a in rot], major_segments=32,
                                     minor_segments=12)
    o = bpy.context.object
    bpy.ops.object.shade_smooth()
    return _finish(o, material, 0)


def rumple(o, amount, seed):
    """Lumps a soft surface (sheets, cushions) so it does not read as a box."""
    sub = o.modifiers.new("sub", "SUBSURF")
    sub.levels = 1
    tex = bpy.data.textures.new(f"noise{seed}", "CLOUDS")
    tex.noise_scale = 0.25
    d = o.modifiers.new("disp", "DISPLACE")
    d.texture = tex
    d.strength = amount
    d.mid_level = 0.5
    return o


def export(name):
    objs = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
        bpy.context.view_layer.objects.active = o
        for m in list(o.modifiers):
            bpy.ops.object.modifier_apply(modifier=m.name)
    bpy.ops.object.join()
    o = bpy.context.object
    o.name = name
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    # Merge duplicate vertices of touching parts and drop empty material slots.
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.mesh.remove_doubles(threshold=0.0001)
    bpy.ops.object.mode_set(mode="OBJECT")
    bpy.ops.object.material_slot_remove_unused()
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_yup=True,
                              export_apply=True, export_texcoords=True, export_normals=True,
                              export_materials="EXPORT", export_colors=False, export_cameras=False,
                              export_lights=False, export_animations=False)
    print(f"wrote {path}")


# Palette.
def WOOD():
    return mat("wood", (0.45, 0.30, 0.18), 0.6)


def DARKWOOD():
    return mat("wood", (0.28, 0.18, 0.11), 0.55)


def LINEN():
    return mat("stains", (0.78, 0.75, 0.70), 0.9)


def FABRIC():
    return mat("stains", (0.38, 0.14, 0.13), 0.95)


def METAL():
    return mat("metal", (0.62, 0.62, 0.64), 0.35)


def DARKMETAL():
    return mat("darkmetal", (0.16, 0.16, 0.17), 0.4)


def ENAMEL():
    return mat("enamel", (0.90, 0.90, 0.88), 0.25)


def BRASS():
    return mat("brass", (0.72, 0.58, 0.30), 0.35)


# Props. Sizes follow the house's layout (tools/house/make_house.py).

def bed():
    w, l = 1.6, 2.2
    for x in (-w / 2 + 0.05, w / 2 - 0.05):
        for y in (-l / 2 + 0.05, l / 2 - 0.05):
            box((0.08, 0.08, 0.3), (x, y, 0.15), DARKWOOD())
    box((w, l, 0.12), (0, 0, 0.32), DARKWOOD())
    box((w + 0.06, 0.08, 1.2), (0, l / 2, 0.6), DARKWOOD(), 0.02)          # headboard
    box((w - 0.1, 0.05, 0.7), (0, l / 2 - 0.05, 0.75), WOOD(), 0.01)       # its panel
    box((w + 0.04, 0.06, 0.55), (0, -l / 2, 0.3), DARKWOOD(), 0.02)        # footboard
    rumple(box((w - 0.06, l - 0.1, 0.18), (0, 0, 0.47), mat("stains", (0.80, 0.78, 0.72), 0.9), 0.04), 0.05, 1)
    rumple(box((w - 0.02, l * 0.6, 0.06), (0, -l * 0.18, 0.58), mat("stains", (0.55, 0.30, 0.28), 0.95), 0.02), 0.06, 2)
    for x in (-0.38, 0.38):
        rumple(box((0.6, 0.35, 0.14), (x, l / 2 - 0.3, 0.62), LINEN(), 0.05), 0.03, 3)
    export("Bed")


def nightstand():
    box((0.5, 0.45, 0.56), (0, 0, 0.3), WOOD(), 0.015)
    box((0.46, 0.02, 0.2), (0, -0.225, 0.42), DARKWOOD(), 0.005)           # drawer front
    sphere(0.02, (0, -0.245, 0.42), BRASS())
    for x in (-0.21, 0.21):
        for y in (-0.18, 0.18):
            box((0.04, 0.04, 0.04), (x, y, 0.02), DARKWOOD())
    # The lamp stands on the top: a turned base, a stem and a cloth shade.
    cyl(0.09, 0.03, (0, 0.05, 0.595), BRASS())
    sphere(0.07, (0, 0.05, 0.66), mat("ceramic", (0.55, 0.20, 0.15), 0.3), (1, 1, 1.2))
    cyl(0.012, 0.25, (0, 0.05, 0.82), BRASS())
    cone(0.17, 0.10, 0.2, (0, 0.05, 0.98), mat("shade", (0.92, 0.80, 0.55), 0.9), verts=32)
    export("Nightstand")


def sofa():
    w, d = 2.3, 0.9
    box((w, d, 0.25), (0, 0, 0.2), FABRIC(), 0.04)
    box((w, 0.22, 0.55), (0, d / 2 - 0.11, 0.55), FABRIC(), 0.06)          # back
    for x in (-w / 2 + 0.11, w / 2 - 0.11):
        box((0.22, d, 0.42), (x, 0, 0.45), FABRIC(), 0.06)                 # arms
    for i, x in enumerate((-0.5, 0.5)):
        rumple(box((0.96, d - 0.28, 0.16), (x * 0.98, -0.1, 0.41), FABRIC(), 0.05), 0.02, 10 + i)
        rumple(box((0.9, 0.16, 0.42), (x * 0.98, d / 2 - 0.3, 0.66), FABRIC(), 0.06), 0.02, 12 + i)
    for x in (-w / 2 + 0.1, w / 2 - 0.1):
        for y in (-d / 2 + 0.1, d / 2 - 0.1):
            cone(0.03, 0.02, 0.08, (x, y, 0.04), DARKWOOD(), verts=8)
    export("Sofa")


def armchair():
    w, d = 0.95, 0.9
    box((w, d, 0.25), (0, 0, 0.2), FABRIC(), 0.04)
    box((w, 0.2, 0.6), (0, d / 2 - 0.1, 0.58), FABRIC(), 0.06)
    for x in (-w / 2 + 0.1, w / 2 - 0.1):
        box((0.2, d, 0.4), (x, 0, 0.45), FABRIC(), 0.06)
    rumple(box((w - 0.38, d - 0.26, 0.15), (0, -0.1, 0.4), FABRIC(), 0.05), 0.02, 20)
    for x in (-w / 2 + 0.08, w / 2 - 0.08):
        for y in (-d / 2 + 0.08, d / 2 - 0.08):
            cone(0.03, 0.02, 0.08, (x, y, 0.04), DARKWOOD(), verts=8)
    export("Armchair")


def table(name="Table", w=1.6, d=1.0, h=0.76):
    box((w, d, 0.05), (0, 0, h - 0.025), WOOD(), 0.01)
    box((w - 0.1, d - 0.1, 0.08), (0, 0, h - 0.09), DARKWOOD(), 0.005)    # apron
    for x in (-w / 2 + 0.07, w / 2 - 0.07):
        for y in (-d / 2 + 0.07, d / 2 - 0.07):
            cyl(0.03, h - 0.05, (x, y, (h - 0.05) / 2), DARKWOOD(), verts=10)
    export(name)


def chair():
    box((0.44, 0.42, 0.04), (0, 0, 0.45), WOOD(), 0.008)
    for x in (-0.19, 0.19):
        for y in (-0.18, 0.18):
            cyl(0.018, 0.45, (x, y, 0.225), DARKWOOD(), verts=8)
        cyl(0.018, 0.5, (x, 0.19, 0.7), DARKWOOD(), verts=8)
    for z in (0.72, 0.88):
        box((0.4, 0.03, 0.06), (0, 0.19, z), WOOD(), 0.005)
    export("Chair")


def counter(name, w, with_sink=False, with_hob=False, front=True):
    """A kitchen base unit run: carcass, doors with handles, a worktop, optional sink or hob."""
    d, h = 0.62, 0.9
    box((w, d - 0.04, h - 0.1), (0, 0.02, (h - 0.1) / 2 + 0.08), mat("wood", (0.52, 0.50, 0.45), 0.6), 0.005)
    box((w - 0.04, 0.04, 0.08), (0, -d / 2 + 0.06, 0.04), DARKMETAL(), 0)   # plinth
    n = max(1, round(w / 0.6))
    dw = w / n
    for i in range(n):
        x = -w / 2 + dw * (i + 0.5)
        if front:
            box((dw - 0.02, 0.02, h - 0.18), (x, -d / 2 + 0.02, (h - 0.18) / 2 + 0.1),
                mat("wood", (0.60, 0.58, 0.52), 0.55), 0.006)
            box((0.12, 0.025, 0.015), (x, -d / 2 - 0.005, h - 0.16), METAL(), 0.004)
    box((w + 0.02, d + 0.02, 0.04), (0, 0, h - 0.02), mat("tiles", (0.70, 0.68, 0.64), 0.4), 0.005)
    if with_sink:
        box((0.5, 0.4, 0.02), (0, 0.02, h + 0.001), METAL(), 0.004)
        box((0.44, 0.34, 0.02), (0, 0.02, h + 0.005), DARKMETAL(), 0.002)
        cyl(0.015, 0.28, (0, 0.25, h + 0.14), METAL(), verts=12)
        cyl(0.012, 0.16, (0, 0.18, h + 0.27), METAL(), rot=(90, 0, 0), verts=12)
    if with_hob:
        for dx, dy in ((-0.15, -0.12), (0.15, -0.12), (-0.15, 0.14), (0.15, 0.14)):
            torus(0.08, 0.012, (dx, dy, h + 0.01), DARKMETAL())
    export(name)


def stove():
    box((0.6, 0.6, 0.86), (0, 0, 0.45), ENAMEL(), 0.01)
    box((0.5, 0.02, 0.4), (0, -0.3, 0.38), mat("glass", (0.08, 0.08, 0.09), 0.1), 0.005)    # oven window
    box((0.42, 0.03, 0.02), (0, -0.32, 0.66), METAL(), 0.005)
    for i in range(4):
        cyl(0.02, 0.03, (-0.21 + i * 0.14, -0.31, 0.8), DARKMETAL(), rot=(90, 0, 0), verts=10)
    for dx, dy in ((-0.14, -0.12), (0.14, -0.12), (-0.14, 0.14), (0.14, 0.14)):
        cyl(0.07, 0.02, (dx, dy, 0.89), DARKMETAL(), verts=16)
    box((0.6, 0.04, 0.14), (0, 0.29, 0.95), ENAMEL(), 0.01)
    export("Stove")


def fridge():
    box((0.78, 0.68, 1.8), (0, 0, 0.9), ENAMEL(), 0.04)
    box((0.76, 0.02, 0.01), (0, -0.345, 1.22), DARKMETAL(), 0)            # the gap between the doors
    for z0, z1 in ((1.3, 1.7), (0.4, 1.1)):
        box((0.03, 0.04, z1 - z0), (0.3, -0.37, (z0 + z1) / 2), METAL(), 0.01)
    box((0.1, 0.005, 0.14), (-0.2, -0.343, 1.45), mat("paper", (0.85, 0.80, 0.55), 0.9), 0)  # a note
    export("Fridge")


def island():
    """The kitchen island, with real doors and handles on its front."""
    counter("Island", 1.6, front=True)


def bath():
    l, w, h = 1.75, 0.78, 0.58
    # Shell: outer walls and a sunken basin, rounded.
    box((l, w, h), (0, 0, h / 2), ENAMEL(), 0.05)
    box((l - 0.14, w - 0.14, 0.1), (0, 0, h - 0.02), mat("water", (0.30, 0.34, 0.36), 0.05), 0.03)
    cyl(0.02, 0.16, (l / 2 - 0.12, 0, h + 0.08), METAL(), verts=12)
    cyl(0.015, 0.1, (l / 2 - 0.17, 0, h + 0.16), METAL(), rot=(0, 90, 0), verts=12)
    # Shower curtain on a rail along the open side: folds as a row of thin slanted panels.
    cyl(0.012, l, (0, -w / 2, 2.0), METAL(), rot=(0, 90, 0), verts=8)
    curtain = mat("curtain", (0.55, 0.62, 0.58), 0.9)
    n = 14
    for i in range(n):
        x = -l / 2 + 0.3 + i * (l - 0.3) / n * 0.45
        box((0.07, 0.012, 1.35), (x, -w / 2 + (0.02 if i % 2 else -0.02), 1.3), curtain, 0, rot=(0, 0, 30 if i % 2 else -30))
    export("Bath")


def basin():
    cyl(0.07, 0.75, (0, 0.05, 0.375), ENAMEL(), verts=16)                 # pedestal
    box((0.55, 0.42, 0.16), (0, 0, 0.8), ENAMEL(), 0.05)
    box((0.42, 0.28, 0.04), (0, -0.02, 0.87), mat("water", (0.55, 0.58, 0.6), 0.1), 0.02)
    cyl(0.015, 0.14, (0, 0.16, 0.94), METAL(), verts=12)
    box((0.5, 0.03, 0.65), (0, 0.2, 1.45), METAL(), 0.01)                 # mirror frame
    box((0.44, 0.01, 0.59), (0, 0.18, 1.45), mat("mirror", (0.65, 0.70, 0.74), 0.02), 0)
    export("Basin")


def desk():
    w, d, h = 2.0, 0.9, 0.76
    box((w, d, 0.05), (0, 0, h - 0.025), DARKWOOD(), 0.01)
    for x in (-w / 2 + 0.25, w / 2 - 0.25):
        box((0.46, d - 0.06, h - 0.05), (x, 0, (h - 0.05) / 2), DARKWOOD(), 0.01)
        for z in (0.18, 0.42, 0.62):
            box((0.42, 0.02, 0.18), (x, -d / 2 + 0.02, z), WOOD(), 0.005)
            sphere(0.015, (x, -d / 2 - 0.005, z), BRASS())
    # Papers and a desk lamp.
    box((0.3, 0.22, 0.01), (-0.2, -0.1, h + 0.005), mat("paper", (0.86, 0.83, 0.74), 0.9), 0, rot=(0, 0, 12))
    cyl(0.07, 0.02, (0.6, 0.2, h + 0.01), DARKMETAL(), verts=16)
    cyl(0.01, 0.35, (0.6, 0.2, h + 0.18), DARKMETAL(), verts=8)
    cone(0.1, 0.04, 0.12, (0.6, 0.12, h + 0.36), mat("lampgreen", (0.15, 0.35, 0.2), 0.4), rot=(-30, 0, 0))
    export("Desk")


def bookcase():
    w, d, h = 0.9, 0.35, 2.0
    t = 0.03
    c = DARKWOOD()
    box((w, t, h), (0, d / 2 - t / 2, h / 2), c, 0)
    for x in (-w / 2 + t / 2, w / 2 - t / 2):
        box((t, d, h), (x, 0, h / 2), c, 0.005)
    shelves = 5
    import random
    rnd = random.Random(7)
    # Few colours: each is a primitive of its own, so a draw call.
    colours = [(0.45, 0.12, 0.10), (0.15, 0.22, 0.35), (0.50, 0.42, 0.25)]
    for i in range(shelves + 1):
        z = 0.05 + i * (h - 0.1) / shelves
        box((w - 2 * t, d - t, t), (0, 0, z), c, 0.003)
        if i == shelves:
            break
        x = -w / 2 + t + 0.02
        while x < w / 2 - t - 0.06:
            bw = rnd.uniform(0.025, 0.05)
            bh = rnd.uniform(0.2, 0.3)
            col = rnd.choice(colours)
            lean = rnd.choice([0, 0, 0, 8])
            box((bw, d - 0.1, bh), (x + bw / 2, -0.01, z + t / 2 + bh / 2), mat("book", col, 0.8), 0, rot=(0, lean, 0))
            x += bw + 0.004
            if rnd.random() < 0.12:
                x += 0.06
    export("Bookcase")


def workbench():
    w, d, h = 1.8, 0.8, 0.9
    box((w, d, 0.06), (0, 0, h - 0.03), mat("wood", (0.5, 0.38, 0.24), 0.8), 0.01)
    for x in (-w / 2 + 0.06, w / 2 - 0.06):
        for y in (-d / 2 + 0.06, d / 2 - 0.06):
            box((0.07, 0.07, h - 0.06), (x, y, (h - 0.06) / 2), mat("wood", (0.42, 0.3, 0.2), 0.8), 0.005)
    box((w - 0.1, d - 0.1, 0.03), (0, 0, 0.2), mat("wood", (0.42, 0.3, 0.2), 0.8), 0)   # lower shelf
    box((w, 0.03, 0.8), (0, d / 2 - 0.015, h + 0.4), mat("pegboard", (0.55, 0.45, 0.32), 0.9), 0)
    # A vice and a few tools on the board.
    box((0.12, 0.16, 0.08), (-w / 2 + 0.2, -d / 2 + 0.1, h + 0.04), mat("vice", (0.2, 0.3, 0.45), 0.5), 0.01)
    for i, x in enumerate((0.2, 0.35, 0.5)):
        box((0.03, 0.01, 0.25), (x, d / 2 - 0.04, h + 0.45), DARKMETAL(), 0.004, rot=(0, 10 * i, 0))
    export("Workbench")


def shelves_cans():
    w, d, h = 1.2, 0.45, 1.8
    for x in (-w / 2, w / 2):
        for y in (-d / 2, d / 2):
            box((0.035, 0.035, h), (x, y, h / 2), DARKMETAL(), 0)
    import random
    rnd = random.Random(3)
    for i in range(4):
        z = 0.1 + i * 0.55
        box((w, d, 0.02), (0, 0, z), METAL(), 0)
        x = -w / 2 + 0.1
        while x < w / 2 - 0.08 and i < 4:
            r = rnd.uniform(0.05, 0.08)
            hh = rnd.uniform(0.12, 0.22)
            col = rnd.choice([(0.6, 0.15, 0.1), (0.2, 0.35, 0.6), (0.75, 0.65, 0.2)])
            cyl(r, hh, (x + r, rnd.uniform(-0.08, 0.08), z + 0.01 + hh / 2), mat("paint", col, 0.5), verts=10)
            x += 2 * r + rnd.uniform(0.02, 0.1)
    export("ShelvesCans")


def picture(name, w, h, colour):
    box((w, 0.04, h), (0, 0, h / 2), mat("frame", (0.35, 0.25, 0.12), 0.5), 0.01)
    box((w - 0.1, 0.01, h - 0.1), (0, -0.022, h / 2), mat("stains", colour, 0.9), 0)
    export(name)


def window_frame():
    """A window: frame, cross bars and a pane that shows the moonlit night behind it."""
    w, h = 1.2, 1.3
    f = mat("paintwhite", (0.78, 0.76, 0.72), 0.5)
    box((w, 0.12, 0.08), (0, 0, 0.04), f, 0.01)
    box((w, 0.12, 0.08), (0, 0, h - 0.04), f, 0.01)
    for x in (-w / 2 + 0.04, w / 2 - 0.04):
        box((0.08, 0.12, h), (x, 0, h / 2), f, 0.01)
    box((0.04, 0.06, h), (0, -0.02, h / 2), f, 0.005)
    box((w, 0.06, 0.04), (0, -0.02, h / 2), f, 0.005)
    box((w - 0.08, 0.01, h - 0.08), (0, 0.03, h / 2), mat("moonglass", (0.22, 0.30, 0.48), 0.05), 0)
    box((w + 0.1, 0.2, 0.04), (0, -0.06, 0.0), f, 0.01)                     # sill
    export("Window")


def door_frame():
    """Architrave around a 1.2 x 2.1 doorway, both faces of a 0.15 wall."""
    f = mat("wood", (0.36, 0.24, 0.14), 0.6)
    for y in (-0.09, 0.09):
        for x in (-0.65, 0.65):
            box((0.1, 0.03, 2.15), (x, y, 1.075), f, 0.008)
        box((1.4, 0.03, 0.1), (0, y, 2.15), f, 0.008)
    export("DoorFrame")


def car_body():
    """The car's body without its wheels (the wheels are the game's own objects, they turn)."""
    paint = mat("carpaint", (0.42, 0.10, 0.09), 0.3)
    glass = mat("carglass", (0.10, 0.12, 0.15), 0.05)
    chrome = METAL()
    # Blender: length along y (front at -y), width x, up z. Total length 4.0, width 1.8.
    box((1.8, 4.0, 0.55), (0, 0, 0.6), paint, 0.12)
    box((1.6, 2.1, 0.5), (0, 0.3, 1.1), paint, 0.15)                       # cabin
    box((1.5, 0.02, 0.42), (0, -0.76, 1.1), glass, 0.02, rot=(-35, 0, 0))  # windscreen
    box((1.5, 0.02, 0.38), (0, 1.36, 1.1), glass, 0.02, rot=(30, 0, 0))    # rear window
    for x in (-0.81, 0.81):
        box((0.02, 1.8, 0.38), (x, 0.3, 1.12), glass, 0.02)                 # side windows
        for y in (-1.3, 1.3):
            # Wheel arches, dark, where the wheels sit.
            cyl(0.42, 0.1, (x * 1.08, y, 0.35), DARKMETAL(), rot=(0, 90, 0), verts=20)
    for x in (-0.6, 0.6):
        cyl(0.1, 0.02, (x, -2.0, 0.65), mat("headlamp", (0.95, 0.92, 0.8), 0.1), rot=(90, 0, 0), verts=16)
        box((0.25, 0.02, 0.1), (x, 2.0, 0.68), mat("taillamp", (0.6, 0.05, 0.05), 0.2), 0.01)
    box((1.7, 0.08, 0.12), (0, -2.02, 0.42), chrome, 0.03)                   # bumpers
    box((1.7, 0.08, 0.12), (0, 2.02, 0.42), chrome, 0.03)
    box((0.5, 0.02, 0.14), (0, 2.01, 0.6), mat("plate", (0.85, 0.85, 0.75), 0.5), 0.005)
    export("CarBody")


def wheel():
    """A tyre with a hub: the car's wheels and the spare."""
    torus(0.27, 0.09, (0, 0, 0), mat("rubber", (0.06, 0.06, 0.06), 0.9), rot=(0, 90, 0))
    cyl(0.2, 0.16, (0, 0, 0), mat("rubber", (0.06, 0.06, 0.06), 0.9), rot=(0, 90, 0), verts=24)
    cyl(0.16, 0.18, (0, 0, 0), METAL(), rot=(0, 90, 0), verts=20)
    for i in range(5):
        a = i * 2 * math.pi / 5
        cyl(0.018, 0.2, (0, 0.09 * math.cos(a), 0.09 * math.sin(a)), DARKMETAL(), rot=(0, 90, 0), verts=8)
    cyl(0.04, 0.2, (0, 0, 0), DARKMETAL(), rot=(0, 90, 0), verts=12)
    export("Wheel")


def fir_tree():
    """The living room's potted fir: tiers of drooping branches on a trunk, in a pot."""
    needles = mat("fabric", (0.10, 0.26, 0.12), 0.9)
    cyl(0.2, 0.3, (0, 0, 0.15), mat("pot", (0.42, 0.22, 0.14), 0.6), verts=20, bevel=0.02)
    cyl(0.05, 0.5, (0, 0, 0.45), DARKWOOD(), verts=10)
    for i, (r, z) in enumerate([(0.72, 0.55), (0.62, 0.85), (0.5, 1.12), (0.38, 1.38), (0.25, 1.6)]):
        o = cone(r, 0.04, 0.5, (0, 0, z + 0.2), needles, verts=14)
        o.rotation_euler = (0, 0, math.radians(i * 17))
        rumple(o, 0.06, 40 + i)
    export("FirTree")


def tree_garland():
    """Gold tinsel spiralling down the fir (the seasonal decorations put it on the tree)."""
    gold = mat("tinsel", (0.85, 0.68, 0.25), 0.25)
    n = 90
    for k in range(n):
        t = k / (n - 1)
        a = t * 4 * 2 * math.pi
        r = 0.58 - 0.38 * t
        sphere(0.022, (r * math.cos(a), r * math.sin(a), 0.5 + 1.15 * t), gold, segs=6)
    export("TreeGarland")


# Carryable items. Each model's origin is the middle of the item's collider box; the long axis
# runs along x, flat items lie in the floor plane (Blender's xy).

def PAINT(rgb):
    return mat("paint", rgb, 0.45)


def item_gear():
    brass = BRASS()
    cyl(0.075, 0.014, (0, 0, 0), brass, verts=40, bevel=0.002)
    torus(0.06, 0.004, (0, 0, 0.007), brass)
    torus(0.06, 0.004, (0, 0, -0.007), brass)
    for i in range(5):
        # Spoke windows read as dark cut-outs between the hub and the rim.
        a = 2 * math.pi * (i + 0.5) / 5
        cyl(0.016, 0.0152, (0.042 * math.cos(a), 0.042 * math.sin(a), 0), DARKMETAL(), verts=12)
    for i in range(14):
        a = 2 * math.pi * i / 14
        box((0.026, 0.018, 0.014), (0.085 * math.cos(a), 0.085 * math.sin(a), 0), brass, 0.003,
            rot=(0, 0, math.degrees(a)))
    cyl(0.022, 0.022, (0, 0, 0), METAL(), verts=20, bevel=0.002)
    cyl(0.008, 0.023, (0, 0, 0), DARKMETAL(), verts=12)
    export("ItemGear")


def item_screwdriver():
    handle = PAINT((0.85, 0.66, 0.12))
    cyl(0.017, 0.1, (-0.05, 0, 0), handle, rot=(0, 90, 0), verts=20, bevel=0.004)
    for i in range(6):
        a = 2 * math.pi * i / 6
        box((0.09, 0.006, 0.006), (-0.05, 0.017 * math.cos(a), 0.017 * math.sin(a)), PAINT((0.62, 0.45, 0.06)), 0.002,
            rot=(math.degrees(a), 0, 0))
    cone(0.017, 0.009, 0.015, (0.007, 0, 0), handle, rot=(0, 90, 0), verts=20)
    cyl(0.0045, 0.13, (0.078, 0, 0), METAL(), rot=(0, 90, 0), verts=12)
    box((0.014, 0.009, 0.002), (0.145, 0, 0), METAL(), 0.0005)
    export("ItemScrewdriver")


def key_shape(metal, teeth, name):
    torus(0.016, 0.0055, (-0.034, 0, 0), metal)
    cyl(0.005, 0.06, (0.01, 0, 0), metal, rot=(0, 90, 0), verts=12)
    box((0.012, 0.009, 0.009), (-0.014, 0, 0), metal, 0.002)   # the collar
    for i, h in enumerate(teeth):
        box((0.008, h, 0.004), (0.02 + 0.01 * i, 0.005 + h / 2, 0), metal, 0.001)
    export(name)


def item_front_door_key():
    key_shape(BRASS(), (0.008, 0.012, 0.006, 0.01), "ItemFrontDoorKey")


def item_car_key():
    fob = mat("plastic", (0.06, 0.06, 0.07), 0.5)
    box((0.042, 0.028, 0.014), (-0.02, 0, 0), fob, 0.006)
    for x in (-0.03, -0.012):
        cyl(0.005, 0.016, (x, 0, 0.0), mat("rubber", (0.2, 0.2, 0.22), 0.8), verts=12)
    torus(0.009, 0.002, (-0.048, 0, 0), METAL())
    box((0.05, 0.011, 0.003), (0.024, 0, 0), METAL(), 0.001)
    for i in range(3):
        box((0.008, 0.004, 0.0032), (0.014 + 0.012 * i, -0.006, 0), METAL(), 0.0005)
    export("ItemCarKey")


def item_crowbar():
    red = PAINT((0.62, 0.10, 0.08))
    cyl(0.011, 0.52, (0.0, 0, 0), red, rot=(0, 90, 0), verts=6)
    # The claw: the bar curls up through a half turn at the near end and splits.
    for i in range(6):
        a = math.radians(15 + i * 22)
        cyl(0.011, 0.03, (-0.26 - 0.028 * math.sin(a), 0, 0.028 - 0.028 * math.cos(a)), red,
            rot=(0, 90 + math.degrees(a), 0), verts=6)
    for y in (-0.006, 0.006):
        box((0.025, 0.007, 0.01), (-0.262, y, 0.056), DARKMETAL(), 0.002, rot=(0, -20, 0))
    box((0.035, 0.022, 0.008), (0.275, 0, -0.002), DARKMETAL(), 0.002, rot=(0, 8, 0))   # the chisel end
    export("ItemCrowbar")


def item_bolt_cutter():
    steel, dark = METAL(), DARKMETAL()
    grip = mat("rubber", (0.62, 0.1, 0.08), 0.8)
    # Jaws at +x, the pivot plates behind them, two long handles fanning out to red grips.
    for y in (-0.012, 0.012):
        box((0.06, 0.02, 0.018), (0.33, y, 0), steel, 0.004, rot=(0, 0, -y * 600))
    box((0.08, 0.05, 0.03), (0.27, 0, 0), dark, 0.008)
    cyl(0.01, 0.034, (0.27, 0, 0), steel, verts=12)
    for side in (-1, 1):
        cyl(0.011, 0.44, (0.02, side * 0.03, 0), dark, rot=(0, 90, side * -7), verts=10)
        cyl(0.016, 0.14, (-0.2, side * 0.058, 0), grip, rot=(0, 90, side * -7), verts=14, bevel=0.004)
    export("ItemBoltCutter")


def item_fuse():
    glass = mat("glass", (0.75, 0.85, 0.88), 0.05)
    cyl(0.0095, 0.042, (0, 0, 0), glass, rot=(0, 90, 0), verts=16)
    for x in (-0.026, 0.026):
        cyl(0.011, 0.014, (x, 0, 0), METAL(), rot=(0, 90, 0), verts=16, bevel=0.001)
    cyl(0.0009, 0.044, (0, 0, 0), DARKMETAL(), rot=(0, 90, 0), verts=6)
    export("ItemFuse")


def item_jack():
    yellow, dark, steel = PAINT((0.85, 0.66, 0.12)), DARKMETAL(), METAL()
    box((0.3, 0.1, 0.02), (0, 0, -0.055), dark, 0.004)
    box((0.12, 0.07, 0.016), (0, 0, 0.057), dark, 0.004)
    box((0.05, 0.075, 0.01), (0, 0, 0.068), mat("rubber", (0.08, 0.08, 0.08), 0.9), 0.002)
    for sx in (-1, 1):
        for sz in (-1, 1):
            box((0.12, 0.05, 0.016), (sx * 0.055, 0, sz * 0.027), yellow, 0.003, rot=(0, sx * sz * 25, 0))
    cyl(0.007, 0.2, (0.01, 0, 0), steel, rot=(0, 90, 0), verts=10)
    torus(0.012, 0.003, (0.12, 0, 0), steel, rot=(90, 0, 0))   # the eye the handle turns by
    export("ItemJack")


def item_spare_wheel():
    rubber = mat("rubber", (0.06, 0.06, 0.06), 0.9)
    torus(0.225, 0.075, (0, 0, 0), rubber)
    cyl(0.2, 0.14, (0, 0, 0), rubber, verts=32)
    cyl(0.17, 0.15, (0, 0, 0), METAL(), verts=28, bevel=0.01)
    for i in range(5):
        a = i * 2 * math.pi / 5
        cyl(0.016, 0.16, (0.08 * math.cos(a), 0.08 * math.sin(a), 0), DARKMETAL(), verts=8)
    cyl(0.04, 0.17, (0, 0, 0), DARKMETAL(), verts=16)
    export("ItemSpareWheel")


def item_cup():
    ceramic = mat("ceramic", (0.88, 0.86, 0.80), 0.3)
    cyl(0.04, 0.09, (0, 0, 0), ceramic, verts=28, bevel=0.003)
    cyl(0.034, 0.002, (0, 0, 0.038), mat("coffee", (0.22, 0.12, 0.06), 0.2), verts=24)
    torus(0.022, 0.006, (0.045, 0, 0.002), ceramic, rot=(90, 0, 0))
    export("ItemCup")


def item_vase():
    glaze = mat("glaze", (0.20, 0.32, 0.55), 0.15)
    sphere(0.085, (0, 0, -0.045), glaze, scale=(1, 1, 1.15), segs=24)
    cone(0.055, 0.03, 0.09, (0, 0, 0.07), glaze, verts=24)
    cyl(0.03, 0.04, (0, 0, 0.125), glaze, verts=24)
    torus(0.038, 0.008, (0, 0, 0.145), glaze)
    export("ItemVase")


ITEM_MODELS = [item_gear, item_screwdriver, item_front_door_key, item_car_key, item_crowbar, item_bolt_cutter,
               item_fuse, item_jack, item_spare_wheel, item_cup, item_vase]


PROPS = [bed, nightstand, sofa, armchair, table, chair, stove, fridge, island, bath, basin, desk, bookcase,
         workbench, shelves_cans, window_frame, door_frame, car_body, wheel, fir_tree, tree_garland,
         lambda: counter("CounterSink", 3.0, with_sink=True), lambda: counter("CounterHob", 3.0, with_hob=True),
         lambda: picture("PictureA", 0.8, 0.6, (0.35, 0.32, 0.25)),
         lambda: picture("PictureB", 0.5, 0.7, (0.25, 0.28, 0.35))] + ITEM_MODELS


def main():
    os.makedirs(OUT, exist_ok=True)
    only = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    for make in PROPS:
        name = getattr(make, "__name__", "")
        if only and name not in only:
            continue
        clear()
        make()


main()
