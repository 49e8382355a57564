#!/usr/bin/env python3
"""Writes the level content: the chest, the buildings (instances of one template), the mineable
piles that feed them, the five levels and the stress level. Run from the repository root after
changing a layout here; the JSON files it writes are the content the game loads.

  python3 scripts/make_levels.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
BRICK_SIZE = {  # width (x), height (y) of each brick mesh; all are 0.5 deep
    "long": (1.0, 0.5), "plank": (1.0, 0.25), "cube": (0.5, 0.5)}


def brick_path(kind):
    return "templates/bricks/%s.template.json" % kind


def size_of(kind):
    return BRICK_SIZE[kind.split("_")[1]]


def r(v):
    return round(v, 4)


def write(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dump(obj))


def dump(obj):
    # One template instance per line keeps a structure of 40 bricks at 40 short lines.
    return compact(obj, 0) + "\n"


def compact(o, depth):
    pad = " " * depth
    if isinstance(o, dict):
        flat = json.dumps(o, separators=(", ", ": "))
        if len(flat) + depth <= 110:
            return flat
        items = ["%s \"%s\": %s" % (pad, k, compact(v, depth + 1).lstrip()) for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(o, list):
        flat = json.dumps(o, separators=(", ", ": "))
        if len(flat) + depth <= 110:
            return flat
        items = [pad + " " + compact(v, depth + 1).lstrip() for v in o]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(o)


def instance(template, pos, **extra):
    o = {"template": template, "position": [r(p) for p in pos]}
    o.update(extra)
    return o


# ---- Buildable structures -------------------------------------------------------------------

# The one buildable structure template (the structure with its blueprint, selection area,
# instruction board, price tag and completion burst, laid out around whatever bricks an instance
# brings) is authored by hand; the buildings here are instances of it.
SITE = "templates/structures/buildable.template.json"


def buildable(name, price, bricks):
    """A buildable structure: the site template with its price and its bricks (bottom row
    first: that is the order the blueprint's slots fill in)."""
    return {"template": SITE, "name": name, "overrides": {"Structure": {"price": price}},
            "children": [instance(brick_path(k), (x, y, 0)) for k, x, y in bricks]}


def wall(rows):
    """rows: bottom to top, each a list of (kind, x); returns (kind, x, y) with y the centre."""
    out, y = [], 0.0
    for row in rows:
        h = max(size_of(k)[1] for k, _ in row)
        for kind, x in row:
            out.append((kind, x, y + size_of(kind)[1] / 2))
        y += h
    return out


TOWER = wall([[("blue_long", -0.5), ("blue_long", 0.5)]] * 6 +
             [[("red_cube", -0.75), ("yellow_long", 0), ("red_cube", 0.75)],
              [("yellow_long", 0)]])
HALL = wall(([[("red_long", -1.5), ("red_long", -0.5), ("red_long", 0.5), ("red_long", 1.5)],
              [("red_cube", -1.75), ("red_long", -1), ("red_long", 0), ("red_long", 1), ("red_cube", 1.75)]] * 4)[:7] +
            [[("blue_plank", -1.5), ("blue_plank", -0.5), ("blue_plank", 0.5), ("blue_plank", 1.5)],
             [("blue_plank", -1), ("blue_plank", 0), ("blue_plank", 1)],
             [("blue_plank", -0.5), ("blue_plank", 0.5)], [("blue_plank", 0)]])
HUT = [("red_long", -0.5, 0.25), ("red_long", 0.5, 0.25), ("red_long", -0.5, 0.75), ("red_long", 0.5, 0.75),
       ("yellow_cube", -0.75, 1.25), ("yellow_cube", 0.75, 1.25), ("red_long", 0, 1.25),
       ("blue_plank", -0.5, 1.625), ("blue_plank", 0.5, 1.625)]
PRICES = {"hut": 12, "tower": 20, "hall": 40}


# ---- Mineable piles -------------------------------------------------------------------------

def pile(name, release, width):
    """A mineable block of bricks on a grid `width` cells of 1 unit wide and two rows deep that
    gives its bricks up in the order `release`: chopping frees the last brick in hierarchy
    order, so the bricks are placed in the reverse order, each onto the lowest cell (cubes two
    to a cell), and the first to be freed ends up on top. Released in its buildings' slot
    order, a pile feeds walls before roofs."""
    kinds = list(reversed(release))
    # Cells 1.1 apart and layers 0.02 apart: a freed brick starts clear of its neighbours instead
    # of being pushed out of them sideways.
    cells = [(((c % width) - (width - 1) / 2) * 1.1, 0.31 if c < width else -0.31) for c in range(width * 2)]
    tops = [0.0] * len(cells)
    children = []
    pending = None  # a cell holding one cube on its left half, waiting for a second on the right
    for kind in kinds:
        w, h = size_of(kind)
        if w < 1 and pending is not None:
            c, y = pending
            children.append(instance(brick_path(kind), (cells[c][0] + 0.25, y, cells[c][1])))
            pending = None
            continue
        # The lowest cell, the middle ones first: the last bricks freed stand nearest the
        # middle, where a player chopping from the front still reaches them.
        c = min(range(len(cells)), key=lambda i: (round(tops[i], 3), abs(cells[i][0]), i))
        x = cells[c][0] - 0.25 if w < 1 else cells[c][0]
        children.append(instance(brick_path(kind), (x, tops[c] + h / 2, cells[c][1])))
        pending = (c, tops[c] + h / 2) if w < 1 else None
        tops[c] += h + 0.02
    return {
        "name": name, "layer": 11,
        "components": [
            {"component": "Structure", "type": "Mineable"},
            {"component": "TweenAnimation", "kind": "PunchScale", "amount": [0.08, 0.08, 0.08], "duration": 0.2,
             "vibrato": 8, "elasticity": 0.6, "playOnStart": False},
            {"component": "Outline", "color": [1, 1, 1, 1], "width": 5}],
        "children": children}


def release_order(*buildings, spare=1):
    """The bricks of the buildings a pile feeds, in their slot order (bottom rows first), then
    `spare` more of each kind (one may be lost over the rim before it comes back)."""
    ks = [b[0] for bricks in buildings for b in bricks]
    for k in sorted(set(ks)):
        ks += [k] * spare
    return ks


# ---- Chest ----------------------------------------------------------------------------------

CHEST = {
    "name": "Chest", "id": "chest", "layer": 9,
    "components": [
        {"component": "BoxCollider", "id": "box", "center": [0, 0.35, 0], "size": [0.9, 0.7, 0.6]},
        {"component": "AnimationController", "graph": "animations/chest.asset.json"},
        {"component": "Chest", "collider": {"ref": "chest", "component": "BoxCollider"},
         "chestCam": {"ref": "chestCam", "component": "VirtualCamera"}}],
    "children": [
        {"name": "Base", "position": [0, 0.25, 0], "scale": [0.9, 0.5, 0.6],
         "components": [{"component": "MeshFilter", "primitive": "Box"},
                        {"component": "MeshRenderer", "sharedMaterial": "materials/wood.asset.json"}]},
        {"name": "Band", "position": [0, 0.42, 0], "scale": [0.94, 0.08, 0.64],
         "components": [{"component": "MeshFilter", "primitive": "Box"},
                        {"component": "MeshRenderer", "sharedMaterial": "materials/gold.asset.json"}]},
        {"name": "Hinge", "position": [0, 0.5, 0.3], "children": [
            {"name": "Lid", "position": [0, 0.1, -0.31], "scale": [0.92, 0.2, 0.62],
             "components": [{"component": "MeshFilter", "primitive": "Box"},
                            {"component": "MeshRenderer", "sharedMaterial": "materials/wood.asset.json"}]},
            {"name": "Lock", "position": [0, 0.02, -0.63], "scale": [0.16, 0.2, 0.06],
             "components": [{"component": "MeshFilter", "primitive": "Box"},
                            {"component": "MeshRenderer", "sharedMaterial": "materials/gold.asset.json"}]}]},
        {"name": "ChestCam", "id": "chestCam", "position": [0, 2.6, -3.2], "rotation": [35, 0, 0],
         "components": [{"component": "VirtualCamera", "priority": 20, "lens": {"fieldOfView": 40}}]}]}

# The lid turns up and back about its hinge at the chest's back edge (a positive turn about x
# lifts what lies in front of the hinge), overshooting a little before it settles open.
CHEST_ANIMATION = {
    "asset": "AnimationGraph",
    "parameters": [{"name": "Open", "type": "Trigger"}],
    "layers": [{"name": "Base", "defaultState": "Closed",
                "states": [
                    {"name": "Closed", "clip": {"length": 1, "tracks": []}},
                    {"name": "Open", "clip": {"length": 0.4, "loop": False, "tracks": [
                        {"path": "Hinge", "property": "Rotation", "x": [[0, 0], [0.25, 120], [0.4, 105]]}]}}],
                "transitions": [{"from": "Closed", "to": "Open", "duration": 0,
                                 "conditions": [{"parameter": "Open", "mode": "If"}]}]}]}


# ---- Levels ---------------------------------------------------------------------------------

STRUCT = "templates/structures/%s.template.json"


def ground(width, depth, centre_z):
    """The island: a grass top on the ground's collider, a pale band along its rim and earth
    sides under it, so a player sees where the ground ends, and water far below it."""
    def part(name, primitive, material, pos, scale):
        return {"name": name, "position": [r(v) for v in pos], "scale": [r(v) for v in scale],
                "components": [{"component": "MeshFilter", "primitive": primitive},
                               {"component": "MeshRenderer", "sharedMaterial": "materials/%s.asset.json" % material}]}
    band = 0.35  # wide enough to read from the far camera, on the ground itself
    children = [part("Surface", "Plane", "ground", (0, 0.5, 0), (width, 1, depth)),
                part("Earth", "Box", "earth", (0, -0.33, 0), (width, 1.62, depth))]
    for name, x, z, sx, sz in [("RimNorth", 0, (depth - band) / 2, width, band), ("RimSouth", 0, -(depth - band) / 2, width, band),
                               ("RimEast", (width - band) / 2, 0, band, depth - 2 * band),
                               ("RimWest", -(width - band) / 2, 0, band, depth - 2 * band)]:
        children.append(part(name, "Plane", "rim", (x, 0.505, z), (sx, 1, sz)))
    children.append(part("Water", "Plane", "water", (0, -2.5, 0), (width * 10, 1, depth * 10)))
    return {"name": "Ground", "position": [0, -0.5, centre_z],
            "components": [{"component": "BoxCollider", "size": [width, 1, depth]}],
            "children": children}


def level(name, size, player, items):
    """A level; key A (a development aid) fills the player's stack with its first pile's bricks."""
    children = [ground(*size), instance("templates/player.template.json", player)]
    components = [{"component": "Level"}]
    for template, pos in items:
        children.append(instance(template, pos))
        if template.endswith("_pile.template.json") and len(components) == 1:
            children[-1]["id"] = "firstPile"
            components.append({"component": "BrickProvider", "structure": {"ref": "firstPile", "component": "Structure"}})
    return {"name": name, "components": components, "children": children}


def C():
    return "templates/chest.template.json"


def S(n):
    return STRUCT % n


# Chests and piles stand at least 5 units from the ground's rim: coins slide and freed bricks
# scatter a few units before they settle, and the edges are open. Every pile holds what its
# buildings want plus one spare brick per type (one may be lost over the rim); no pile holds
# bricks nobody wants, because the stack takes every loose brick and cannot drop any.
LEVELS = [
    # (ground width, depth, centre z), player, [(template, position)]
    ("Level1", (16, 16, 2), (0, 0, -1), [
        (S("hut_pile"), (-3, 0, 3)), (C(), (3, 0, -1)), (S("hut"), (3, 0, 5))]),
    ("Level2", (20, 20, 1), (0, 0, -2), [
        (S("hut_pile"), (-4.5, 0, 1)), (S("tower_pile"), (-4.5, 0, 5)),
        (C(), (1, 0, -3)), (C(), (5, 0, -3)),
        (S("hut"), (0, 0, 6)), (S("tower"), (4.5, 0, 6))]),
    ("Level3", (24, 22, 1), (0, 0, -3), [
        (S("hut_pile_double"), (-6, 0, 0)), (S("tower_pile"), (6, 0, 0)),
        (C(), (-2, 0, -4)), (C(), (2, 0, -4)),
        (S("hut"), (-6, 0, 7)), (S("tower"), (0, 0, 7)), (S("hut"), (6, 0, 7))]),
    ("Level4", (26, 26, 2), (0, 0, -4), [
        (S("hall_pile"), (-6.5, 0, -1)), (S("hut_pile"), (6.5, 0, -1)),
        (C(), (-3, 0, -6)), (C(), (0, 0, -6)), (C(), (3, 0, -6)),
        (S("hall"), (-4, 0, 9)), (S("hut"), (5, 0, 9))]),
    ("Level5", (32, 32, 3), (0, 0, -4), [
        (S("hall_pile"), (-9, 0, -2)), (S("tower_pile"), (9, 0, -2)),
        (S("hut_pile"), (-3.5, 0, 1)), (S("hut_pile"), (3.5, 0, 1)),
        (C(), (-9, 0, -7)), (C(), (-3, 0, -8)), (C(), (3, 0, -8)), (C(), (9, 0, -7)),
        (S("hall"), (-7, 0, 11)), (S("tower"), (1, 0, 11)), (S("hut"), (6, 0, 11)), (S("hut"), (11, 0, 5))]),
]


def stress():
    """2,000 loose bricks, 500 coins and 20 structures on one large ground, for benchmarks."""
    children = [ground(70, 70, 0), instance("templates/player.template.json", (0, 0, -30))]
    kinds = ["red_cube", "red_long", "yellow_cube", "yellow_long", "blue_long", "blue_plank", "crystal_cube"]
    for i in range(2000):
        gx, gz = i % 50, i // 50  # 50 x 40 grid, 1.2 apart
        kind = kinds[i % len(kinds)]
        children.append(instance(brick_path(kind), (-29.4 + gx * 1.2, size_of(kind)[1] / 2, -24 + gz * 1.2),
                                 layer=10, overrides={"RigidBody": {"isKinematic": False}}))
    for i in range(500):
        gx, gz = i % 25, i // 25  # 25 x 20 grid in front of the bricks
        children.append(instance("templates/coin.template.json", (-12 + gx, 0.25, 26 + gz * 0.4)))
    for i in range(20):
        x = -27 + (i % 10) * 6
        z = -30 if i < 10 else 31
        children.append(instance(S("quarry") if i % 2 == 0 else S("hut"), (x, 0, z)))
    return {"name": "StressLevel", "components": [{"component": "Level"}], "children": children}


def main():
    write("templates/chest.template.json", CHEST)
    write("animations/chest.asset.json", CHEST_ANIMATION)
    write("templates/structures/hut.template.json", buildable("Hut", PRICES["hut"], HUT))
    write("templates/structures/tower.template.json", buildable("Tower", PRICES["tower"], TOWER))
    write("templates/structures/hall.template.json", buildable("Hall", PRICES["hall"], HALL))
    write("templates/structures/hut_pile.template.json", pile("HutPile", release_order(HUT), 3))
    write("templates/structures/hut_pile_double.template.json", pile("HutPileDouble", release_order(HUT, HUT), 3))
    write("templates/structures/tower_pile.template.json", pile("TowerPile", release_order(TOWER), 3))
    write("templates/structures/hall_pile.template.json", pile("HallPile", release_order(HALL), 4))
    for i, (name, size, player, items) in enumerate(LEVELS):
        write("templates/levels/level%d.template.json" % (i + 1), level(name, size, player, items))
    write("templates/levels/stress.template.json", stress())
    write("assets/levels.asset.json", {"asset": "LevelGenerator",
                                       "levels": ["templates/levels/level%d.template.json" % (i + 1)
                                                  for i in range(len(LEVELS))]})


if __name__ == "__main__":
    main()
