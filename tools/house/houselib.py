"""Building blocks for the house generator: scene objects, boxes, UI rects and the JSON writer.

The generator's sections (make_house.py and the modules it imports) build on these.
"""
import functools
import json
import os

# Component that marks static geometry for the navigation mesh (None: leave it out).
NAV_SOURCE = os.environ.get("HOUSE_NAV_SOURCE", "NavMeshSource") or None

WALL_H = 2.8
WALL_T = 0.15
DOOR_W = 1.2
DOOR_H = 2.1

def r(v):
    return round(float(v), 3)


def vec(*xs):
    return [r(x) for x in xs]


class Scene:
    def __init__(self):
        self.objects = []
        self.ids = set()

    def uid(self, base):
        base = base.replace(" ", "")
        i, name = 1, base
        while name in self.ids:
            i += 1
            name = f"{base}{i}"
        self.ids.add(name)
        return name


def obj(scene, name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, layer=None,
        active=None, oid=None, prefab=None, overrides=None):
    o = {}
    if oid is not False:
        o["id"] = scene.uid(oid or name)
    if prefab:
        o["prefab"] = prefab
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is False:
        o["active"] = False
    if pos is not None:
        o["position"] = vec(*pos)
    if rot is not None and any(abs(a) > 1e-6 for a in rot):
        o["rotation"] = vec(*rot)
    if scale is not None:
        o["scale"] = vec(*scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    if overrides:
        o["overrides"] = overrides
    return o


def renderer(color, texture=None, uv=None, extra=None):
    c = {"type": "MeshRenderer", "color": vec(*color)}
    if texture:
        c["texture"] = texture
    floats = dict(extra or {})
    if uv:
        floats["_UVScale"] = uv
    if floats:
        c["floats"] = floats
    return c


def box(scene, name, center, size, color, texture=None, uv=None, collide=True, tag=None, nav=False,
        mesh="box", rot=None, extra_comps=None, extra=None, layer=None):
    comps = [{"type": "MeshFilter", "mesh": mesh} if mesh != "box" else {"type": "MeshFilter"},
             renderer(color, texture, uv, extra)]
    if collide:
        comps.append({"type": "BoxCollider"})
    if nav and NAV_SOURCE:
        comps.append({"type": NAV_SOURCE})
    comps += extra_comps or []
    return obj(scene, name, pos=center, scale=size, comps=comps, tag=tag, rot=rot, layer=layer)


def panel(scene, name, pos, size, colour, nav=True):
    p = box(scene, name, pos, size, colour, "wood", 1.2, nav=nav)
    p.pop("id", None)
    scene.ids.discard(name)
    return p


def ui(scene, name, anchor, pos, size, comps=None, children=None, active=None, pivot=None, oid=None):
    rt = {"type": "RectTransform", "anchorMin": list(anchor[0]), "anchorMax": list(anchor[1]),
          "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        rt["pivot"] = list(pivot)
    return obj(scene, name, comps=[rt] + (comps or []), children=children, active=active, oid=oid)


CENTER = ((0.5, 0.5), (0.5, 0.5))


def point(scene, name, x, z, oid=False):
    return obj(scene, name, oid=oid, pos=(x, 0, z))


def count(objs):
    return sum(1 + count(o.get("children", [])) for o in objs)


def dumps(v, indent=0):
    """JSON with one object per line group and short lists kept on one line."""
    pad = "    " * indent
    if isinstance(v, dict):
        if all(not isinstance(x, (dict, list)) or (isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x))
               for x in v.values()) and len(json.dumps(v)) < 110:
            return json.dumps(v)
        items = [f'{pad}    {json.dumps(k)}: {dumps(x, indent + 1)}' for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v):
            return json.dumps(v)
        items = [f"{pad}    {dumps(x, indent + 1)}" for x in v]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(v)


MODELS_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "assets",
                          "models")


@functools.lru_cache(maxsize=None)
def model_primitives(file):
    """How many primitives a .glb under assets/ holds, in the order the game's loader reads them."""
    import struct
    with open(os.path.join(os.path.dirname(MODELS_DIR), file), "rb") as f:
        data = f.read()
    length = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + length])
    nodes, meshes = doc.get("nodes", []), doc.get("meshes", [])
    count = 0

    def visit(i):
        nonlocal count
        n = nodes[i]
        if "mesh" in n:
            count += len(meshes[n["mesh"]]["primitives"])
        for c in n.get("children", []):
            visit(c)

    scene = doc.get("scenes", [{}])[doc.get("scene", 0)]
    for i in scene.get("nodes", []):
        visit(i)
    return count


def model(scene, name, file, pos, yaw=0, collider=None, nav=True, oid=None, extra_comps=None, children=None, tag=None):
    """A prop drawn from a glTF model: one child per primitive, each dressed by ModelMaterial.
    collider: (centre, size) of a box in the prop's own axes that physics and the navigation
    mesh use instead of the model's triangles."""
    comps = []
    if collider:
        comps.append({"type": "BoxCollider", "center": vec(*collider[0]), "size": vec(*collider[1])})
        if nav and NAV_SOURCE:
            comps.append({"type": NAV_SOURCE, "includeChildren": False})
    comps += extra_comps or []
    parts = [obj(scene, f"{name}Part{i}", oid=False,
                 comps=[{"type": "MeshFilter", "mesh": f"{file}#{i}"}, {"type": "MeshRenderer", "enableInstancing": True},
                        {"type": "ModelMaterial"}])
             for i in range(model_primitives(file))]
    return obj(scene, name, pos=pos, rot=(0, yaw, 0), comps=comps, children=parts + (children or []), oid=oid, tag=tag)
