#!/usr/bin/env python3
"""Writes the kit showcase: content/scenes/KitDemo.scene.json and its templates and assets under
content/kit_demo/. The chain: a mine spawns ore; the smelter turns ore into bars; the workshop
makes a gem from two bars and an ore; the gem shop buys gems (an icon flies to the money
counter), the market buys anything (floating numbers); three unlockers in a row upgrade the
stations and open a second mine. Run it after changing the layout; the files it writes are the
ones committed.

Two unlockers also hire an employee each (a worker carrying ore from a mine to the smelter on the
navigation mesh over the ground), and an entrance at the meadow's east edge builds an excursion
level: a road of tiles out over the edge whose groups (gem deposits to collect, rocks and fences
to walk around) follow the tier budget, with a treasure at the end, a portal home beyond it and a
back portal beside the start."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
K = "kit_demo/"  # the showcase's own folder under content/


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def asset(path, type_, **fields):
    write(K + path, dict({"asset": type_}, **fields))
    return K + path


# ---- shared data assets -------------------------------------------------------------------------

def material(name, color):
    return asset("materials/%s.asset.json" % name, "Material", color=color, shading="Lit")


MAT = {
    "ore": material("ore", [0.45, 0.55, 0.7, 1]),
    "bar": material("bar", [1.0, 0.72, 0.18, 1]),
    "gem": material("gem", [0.3, 0.95, 0.75, 1]),
    "coin": material("coin", [1.0, 0.82, 0.2, 1]),
    "pad": material("pad", [0.32, 0.36, 0.42, 1]),
    "padMine": material("pad_mine", [0.35, 0.42, 0.55, 1]),
    "padSmelter": material("pad_smelter", [0.62, 0.33, 0.2, 1]),
    "padWorkshop": material("pad_workshop", [0.25, 0.5, 0.42, 1]),
    "padShop": material("pad_shop", [0.5, 0.3, 0.6, 1]),
    "padMarket": material("pad_market", [0.7, 0.55, 0.2, 1]),
    "padUnlock": material("pad_unlock", [0.2, 0.55, 0.25, 1]),
    "ground": material("ground", [0.56, 0.72, 0.45, 1]),
    "skin": material("skin", [0.96, 0.78, 0.62, 1]),
    "shirt": material("shirt", [0.2, 0.45, 0.9, 1]),
    "dark": material("dark", [0.15, 0.16, 0.2, 1]),
    "furnace": material("furnace", [0.55, 0.25, 0.18, 1]),
    "earth": material("earth", [0.45, 0.33, 0.22, 1]),
    "workShirt": material("work_shirt", [0.95, 0.5, 0.12, 1]),
    "helmet": material("helmet", [1.0, 0.85, 0.1, 1]),
    "hut": material("hut", [0.7, 0.55, 0.38, 1]),
    "roof": material("roof", [0.55, 0.2, 0.18, 1]),
    "tile": material("tile", [0.6, 0.62, 0.68, 1]),
    "tileEdge": material("tile_edge", [0.42, 0.44, 0.5, 1]),
    "stone": material("stone", [0.5, 0.5, 0.54, 1]),
    "fence": material("fence", [0.6, 0.4, 0.22, 1]),
    "portal": material("portal", [0.55, 0.3, 0.95, 1]),
    "portalGlow": material("portal_glow", [0.8, 0.65, 1.0, 1]),
    "chest": material("chest", [0.62, 0.38, 0.16, 1]),
    "flag": material("flag", [0.9, 0.2, 0.25, 1]),
}

coin_sprite = asset("sprites/coin.asset.json", "Sprite", shape="Circle")
ring_sprite = asset("sprites/ring.asset.json", "Sprite", shape="Ring")
square_sprite = asset("sprites/square.asset.json", "Sprite", shape="Square")

data = {
    "ore": asset("data/ore.asset.json", "Stackyard.Pickables.PickableData", IsVisible=True, SellValue=1),
    "bar": asset("data/bar.asset.json", "Stackyard.Pickables.PickableData", IsVisible=True, SellValue=3),
    "gem": asset("data/gem.asset.json", "Stackyard.Pickables.PickableData", IsVisible=False, SellValue=12),
}


def mesh_child(name, primitive, material_, position=(0, 0, 0), scale=(1, 1, 1), rotation=None):
    o = {"name": name, "position": list(position), "scale": list(scale),
         "components": [{"component": "MeshFilter", "primitive": primitive},
                        {"component": "MeshRenderer", "sharedMaterial": material_}]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def pickable_template(name, primitive, scale, material_):
    write(K + "templates/%s.template.json" % name, {
        "name": name.capitalize(),
        "components": [{"component": "Stackyard.Pickables.Pickable", "_pickableData": data[name]}],
        "children": [mesh_child("Mesh", primitive, material_, (0, scale[1] / 2, 0), scale)]})
    return K + "templates/%s.template.json" % name


tpl = {
    "ore": pickable_template("ore", "Box", (0.32, 0.22, 0.32), MAT["ore"]),
    "bar": pickable_template("bar", "Box", (0.42, 0.16, 0.22), MAT["bar"]),
    "gem": pickable_template("gem", "Sphere", (0.3, 0.3, 0.3), MAT["gem"]),
}
write(K + "templates/coin_token.template.json", {
    "name": "Coin token",
    "components": [{"component": "Stackyard.Pickables.PickableResource"}],
    "children": [mesh_child("Mesh", "Cylinder", MAT["coin"], (0, 0, 0), (0.3, 0.04, 0.3), (90, 0, 0))]})
write(K + "templates/floating_number.template.json", {
    "name": "Floating number",
    "components": [{"component": "TextRenderer", "text": "0", "size": 0.6, "color": [1, 0.9, 0.3, 1]}]})
write(K + "templates/money_icon.template.json", {
    "name": "Money icon", "id": "icon",
    "components": [
        {"component": "RectLayout", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
         "size": [56, 56]},
        {"component": "ScreenImage", "sprite": coin_sprite, "color": [1, 0.8, 0.15, 1]},
        {"component": "Stackyard.Resources.MovableResource",
         "_resourceImage": {"ref": "icon", "component": "ScreenImage"},
         "_resourceData": K + "resources/money.asset.json"}]})

pool = {
    "ore": asset("pools/ore.asset.json", "Stackyard.Pickables.PickablePoolerSO", _maxSize=60, _behaviour=tpl["ore"]),
    "bar": asset("pools/bar.asset.json", "Stackyard.Pickables.PickablePoolerSO", _maxSize=60, _behaviour=tpl["bar"]),
    "gem": asset("pools/gem.asset.json", "Stackyard.Pickables.PickablePoolerSO", _maxSize=30, _behaviour=tpl["gem"]),
    "coin": asset("pools/coin_token.asset.json", "Stackyard.Pickables.PickableResourcePoolerSO", _maxSize=40,
                  _behaviour=K + "templates/coin_token.template.json"),
    "icon": asset("pools/money_icon.asset.json", "Stackyard.Resources.MovableResourcePoolerSO", _maxSize=20,
                  _behaviour=K + "templates/money_icon.template.json"),
    "text": asset("pools/floating_number.asset.json", "Stackyard.Pickables.TextPoolerSO", _maxSize=20,
                  _behaviour=K + "templates/floating_number.template.json"),
}


def variable(name, guid, initial=0):
    return asset("variables/%s.asset.json" % name, "Stackyard.Save.SaveableRuntimeIntVariable", _guid=guid,
                 _initialValue=initial)


var = {
    "money": variable("money", "kitdemo-money-5d1e2c"),
    "unlocks": variable("unlocks", "kitdemo-unlocks-8a40f3"),
    "ore": variable("carried_ore", "kitdemo-carried-ore-17b2"),
    "bar": variable("carried_bar", "kitdemo-carried-bar-2c9e"),
    "gem": variable("carried_gem", "kitdemo-carried-gem-41d7"),
}
# Only money and the unlock count are kept between runs: inventories are not saved, so carried
# counts restored from a file would show pickables the character no longer holds.
saveables = asset("variables/saveables.asset.json", "Stackyard.Save.SaveablesList",
                  _saveables=[var["money"], var["unlocks"]])
asset("resources/money.asset.json", "Stackyard.Resources.ResourceData", Sprite=coin_sprite,
      CollectedAmount=var["money"])
money_ui = asset("resources/money_counter.asset.json", "Stackyard.Resources.RuntimeResourceUIVariable")
visualizer = asset("resources/money_visualizer.asset.json", "Stackyard.Resources.ResourceMonitorVisualizer",
                   _movableResourcePool=pool["icon"], _resourceUIParentObject=money_ui, _resource=var["money"],
                   _visualizationDuration=0.6)
carried = asset("resources/carried.asset.json", "Stackyard.Resources.PickableResourceManager",
                _poolIntVariablePair=[{"Pool": pool[t], "CollectedAmountVariable": var[t]} for t in ("ore", "bar", "gem")])
smelt = asset("rules/smelt.asset.json", "Stackyard.Pickables.PickableCollectorStockpilerRuleset",
              InputPoolerSO=pool["ore"], OutputPoolerSO=pool["bar"])
craft = asset("rules/craft.asset.json", "Stackyard.Pickables.PickableCollectorMultipleConditionRuleset",
              TypeCountPairs=[{"PickablePooler": pool["bar"], "Count": 2}, {"PickablePooler": pool["ore"], "Count": 1}],
              OutputPooler=pool["gem"])
channel = asset("input/input_channel.asset.json", "Stackyard.Input.InputChannelSO")
movement = asset("input/movement.asset.json", "Stackyard.Input.MovementDataSO", SideMoveSpeed=6, ForwardMoveSpeed=6)

# ---- the scene ------------------------------------------------------------------------------------


def trigger(size):
    return {"component": "BoxCollider", "size": list(size), "center": [0, size[1] / 2, 0], "isTrigger": True}


def pad(material_, size):
    return mesh_child("Pad", "Box", material_, (0, 0.04, 0), (size[0], 0.08, size[2]))


def sign(text, height=2.6, size=0.55, color=(1, 1, 1, 1)):
    return {"name": "Sign", "position": [0, height, 0],
            "components": [{"component": "TextRenderer", "text": text, "size": size, "color": list(color),
                            "faceCamera": True}]}


def point(name, position, id_=None):
    o = {"name": name, "position": list(position)}
    if id_:
        o["id"] = id_
    return o


def collector_grid(rows, cols, height, offset, height_offset):
    return {"RowCount": rows, "ColumnCount": cols, "HeightCount": height, "RowColumnOffset": offset,
            "HeightOffset": height_offset}


# ---- employees -------------------------------------------------------------------------------------

navigation = asset("navigation.asset.json", "NavigationSettings", layers=[0], agentRadius=0.4, agentHeight=1.8,
                   agentMaxClimb=0.3, agentMaxSlope=40, maxAgents=16)


def keys(*pairs):
    return [[t, v] for t, v in pairs]


# "Move" 0 stands still, 1 walks: the body bobs and the legs swing.
employee_graph = asset("animations/employee.asset.json", "AnimationGraph",
                       parameters=[{"name": "Move", "type": "Float"}],
                       layers=[{"name": "Base", "defaultState": "Move", "states": [{
                           "name": "Move", "blendParameter": "Move", "blendClips": [
                               {"threshold": 0, "clip": {"length": 1, "tracks": [
                                   {"path": "Body", "property": "Position", "y": keys((0, 0), (1, 0))},
                                   {"path": "Body/LegL", "property": "Rotation", "x": keys((0, 0), (1, 0))},
                                   {"path": "Body/LegR", "property": "Rotation", "x": keys((0, 0), (1, 0))}]}},
                               {"threshold": 1, "clip": {"length": 0.5, "tracks": [
                                   {"path": "Body", "property": "Position",
                                    "y": keys((0, 0), (0.125, 0.06), (0.25, 0), (0.375, 0.06), (0.5, 0))},
                                   {"path": "Body/LegL", "property": "Rotation",
                                    "x": keys((0, 25), (0.25, -25), (0.5, 25))},
                                   {"path": "Body/LegR", "property": "Rotation",
                                    "x": keys((0, -25), (0.25, 25), (0.5, -25))}]}}]}]}])

# A worker: walks on the navigation mesh (PathAgent), a kinematic capsule so that stations see it
# in their triggers, and a carrier whose mover hands it pickables only while it stands at a stop.
write(K + "templates/employee.template.json", {
    "name": "Employee", "id": "employee",
    "components": [
        {"component": "PathAgent", "speed": 3.2, "acceleration": 12},
        {"component": "RigidBody", "mass": 1, "isKinematic": True},
        {"component": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
        {"component": "Stackyard.Employees.EmployeeMover"},
        {"component": "Stackyard.Inventory.InventoryManager",
         "_inventoryInvisible": {"stackingPoint": {"ref": "employeePocket", "component": "Transform"}, "_capacity": 6},
         "_inventoryVisible": {"stackingPoint": {"ref": "employeeBack", "component": "Transform"},
                               "_rowColumnHeight": collector_grid(1, 2, 6, 0.34, 0.22)}},
        {"component": "AnimationController", "graph": employee_graph},
        {"component": "Stackyard.Employees.EmployeeAnimationManager"}],
    "children": [
        {"name": "Body", "children": [
            mesh_child("Torso", "Capsule", MAT["workShirt"], (0, 0.8, 0), (0.56, 0.8, 0.46)),
            mesh_child("Head", "Sphere", MAT["skin"], (0, 1.5, 0), (0.4, 0.4, 0.4)),
            mesh_child("Helmet", "Sphere", MAT["helmet"], (0, 1.62, 0), (0.44, 0.26, 0.44)),
            mesh_child("Brim", "Cylinder", MAT["helmet"], (0, 1.58, 0.08), (0.5, 0.02, 0.5)),
            {"name": "LegL", "position": [-0.13, 0.45, 0],
             "children": [mesh_child("Leg", "Box", MAT["dark"], (0, -0.22, 0), (0.16, 0.45, 0.18))]},
            {"name": "LegR", "position": [0.13, 0.45, 0],
             "children": [mesh_child("Leg", "Box", MAT["dark"], (0, -0.22, 0), (0.16, 0.45, 0.18))]},
            mesh_child("Pack", "Box", MAT["dark"], (0, 0.95, -0.28), (0.5, 0.55, 0.1))]},
        point("Back", (-0.17, 0.7, -0.5), "employeeBack"),
        point("Pocket", (0, 1.1, 0), "employeePocket")]})
employee_template = K + "templates/employee.template.json"

# ---- the excursion level --------------------------------------------------------------------------

TILE_LENGTH = 8  # along +x
TILE_WIDTH = 7   # along z

write(K + "level/tile.template.json", {
    "name": "Tile",
    "components": [
        {"component": "Stackyard.LevelGeneration.Tile", "_spawnRange": [1.2, 0.7],
         "_centerPoint": {"ref": "tileCentre", "component": "Transform"},
         "_endPoint": {"ref": "tileEnd", "component": "Transform"}, "_heightOffsetForGroup": 0},
        {"component": "BoxCollider", "size": [TILE_LENGTH, 1, TILE_WIDTH], "center": [TILE_LENGTH / 2, -0.5, 0]}],
    "children": [
        mesh_child("Slab", "Box", MAT["tile"], (TILE_LENGTH / 2, -0.2, 0), (TILE_LENGTH - 0.1, 0.42, TILE_WIDTH - 0.1)),
        mesh_child("Edge left", "Box", MAT["tileEdge"], (TILE_LENGTH / 2, 0.02, TILE_WIDTH / 2 - 0.25),
                   (TILE_LENGTH - 0.1, 0.04, 0.4)),
        mesh_child("Edge right", "Box", MAT["tileEdge"], (TILE_LENGTH / 2, 0.02, -TILE_WIDTH / 2 + 0.25),
                   (TILE_LENGTH - 0.1, 0.04, 0.4)),
        mesh_child("Seam", "Box", MAT["tileEdge"], (0.1, 0.02, 0), (0.2, 0.04, TILE_WIDTH - 0.9)),
        point("Centre", (TILE_LENGTH / 2, 0, 0), "tileCentre"),
        point("End", (TILE_LENGTH, 0, 0), "tileEnd")]})

write(K + "level/portal.template.json", {
    "name": "Portal",
    "components": [trigger((1.6, 2.4, 1.6)), {"component": "Stackyard.LevelGeneration.Portal"}],
    "children": [
        mesh_child("Pad", "Cylinder", MAT["portal"], (0, 0.03, 0), (1.8, 0.06, 1.8)),
        mesh_child("Ring", "Cylinder", MAT["portal"], (0, 1.25, 0), (2.0, 0.12, 2.0), (0, 0, 90)),
        mesh_child("Glow", "Cylinder", MAT["portalGlow"], (0, 1.25, 0), (1.6, 0.16, 1.6), (0, 0, 90)),
        sign("PORTAL", 2.9, 0.45, (0.85, 0.75, 1, 1))]})


def group(name, children):
    path = K + "level/groups/%s.template.json" % name
    write(path, {"name": name.replace("_", " ").capitalize(),
                 "components": [{"component": "Stackyard.LevelGeneration.Group"}], "children": children})
    return path


def deposit(position, id_, grid=(2, 2, 1), every=0.5):
    """Gems to collect: stand in it and the crystals' pile flies onto the carrier."""
    return {
        "name": "Gem deposit", "position": list(position),
        "components": [
            trigger((2.0, 2, 2.0)),
            {"component": "Stackyard.Pickables.PickableSourceSpawner",
             "RowColumnHeight": collector_grid(grid[0], grid[1], grid[2], 0.4, 0.3), "JumpDuration": 0.35,
             "_poolerSO": pool["gem"], "_stackingPoint": {"ref": id_, "component": "Transform"},
             "_oreExtractionSec": every, "_pickingTime": 0.12}],
        "children": [
            mesh_child("Pad", "Cylinder", MAT["padWorkshop"], (0, 0.03, 0), (2.0, 0.06, 2.0)),
            mesh_child("Crystal", "Box", MAT["gem"], (-0.45, 0.45, 0.45), (0.35, 0.9, 0.35), (10, 30, 12)),
            mesh_child("Crystal small", "Box", MAT["gem"], (-0.1, 0.3, 0.6), (0.25, 0.6, 0.25), (-12, 10, -15)),
            point("Pile", (0.1, 0.1, -0.5), id_)]}


def obstacle(name, primitive, material_, position, size, mesh_scale=None):
    """A solid static block: the character walks around it."""
    return {"name": name, "position": list(position),
            "components": [{"component": "BoxCollider", "size": list(size), "center": [0, size[1] / 2, 0]}],
            "children": [mesh_child("Mesh", primitive, material_, (0, size[1] / 2, 0), mesh_scale or size)]}


def fence(position, length):
    return obstacle("Fence", "Box", MAT["fence"], position, (0.4, 1.0, length))


def rock(position):
    return obstacle("Rock", "Sphere", MAT["stone"], position, (1.2, 1.1, 1.2), (1.4, 1.2, 1.4))


tiers = [
    [group("gem_crystals", [deposit((0, 0, 0), "pile")])],
    [group("rock_and_crystals", [deposit((-1.3, 0, 0), "pile"), rock((1.6, 0, 0.8))])],
    [group("fence", [fence((0, 0, 1.2), 3.4), deposit((-2.1, 0, -1.6), "pile")])],
    [group("slalom", [fence((-1.8, 0, 1.3), 3.0), fence((1.8, 0, -1.3), 3.0)])],
]
treasure = group("treasure", [
    deposit((0, 0, 0), "pile", grid=(3, 3, 1), every=0.25),
    mesh_child("Chest", "Box", MAT["chest"], (1.0, 0.35, 1.2), (1.0, 0.7, 0.7)),
    mesh_child("Pole", "Cylinder", MAT["dark"], (-1.2, 1.0, 1.4), (0.08, 1.0, 0.08)),
    mesh_child("Flag", "Box", MAT["flag"], (-0.9, 1.7, 1.4), (0.6, 0.4, 0.04))])
level_data = asset("level/data.asset.json", "Stackyard.LevelGeneration.LevelGeneratorData",
                   _spawnableGroups=[{"Groups": t} for t in tiers], _levelEndGroup={"Groups": [treasure]},
                   _tile=K + "level/tile.template.json")
generator = asset("level/generator.asset.json", "Stackyard.LevelGeneration.LevelGenerator", _datas=[level_data],
                  _townPortal=K + "level/portal.template.json")

def mine(name, id_, position, every, active=True):
    return {
        "name": name, "id": id_, "position": list(position), "active": active,
        "components": [
            trigger((2.6, 2, 2.6)),
            {"component": "Stackyard.Pickables.PickableSourceSpawner",
             "RowColumnHeight": collector_grid(3, 3, 4, 0.4, 0.26), "JumpDuration": 0.45,
             "_poolerSO": pool["ore"], "_stackingPoint": {"ref": id_ + "Pile", "component": "Transform"},
             "_oreExtractionSec": every, "_pickingTime": 0.15}],
        "children": [
            pad(MAT["padMine"], (2.6, 0, 2.6)),
            mesh_child("Rock", "Sphere", MAT["ore"], (-0.5, 0.5, 0.7), (1.3, 1.0, 1.1)),
            point("Pile", (0.35, 0.1, -0.8), id_ + "Pile"),
            sign(name.upper())]}


def unlocker(name, id_, position, price, calls, active):
    return {
        "name": name, "id": id_, "position": list(position), "active": active,
        "components": [
            trigger((2.2, 2, 2.2)),
            {"component": "Stackyard.Resources.Unlocker",
             "_onUnlocked": calls,
             "_resourceCountText": {"ref": id_ + "Price", "component": "TextRenderer"},
             "_progressBar": {"ref": id_ + "Bar", "component": "SpriteRenderer"},
             "_neededResource": pool["coin"], "_spendingEase": "Linear", "_spendingSpeed": 1.5,
             "_requiredResource": price, "_canWorkMultipleTimes": False}],
        "children": [
            pad(MAT["padUnlock"], (2.2, 0, 2.2)),
            {"name": "Price", "id": id_ + "Price", "position": [0, 2.55, 0],
             "components": [{"component": "TextRenderer", "text": str(price), "size": 0.7, "faceCamera": True,
                             "color": [1, 0.9, 0.3, 1]}]},
            {"name": "Bar back", "position": [0, 2.1, 0],
             "components": [{"component": "SpriteRenderer", "sprite": square_sprite, "size": [1.6, 0.22],
                             "color": [0.1, 0.1, 0.12, 0.85], "faceCamera": True}]},
            {"name": "Bar", "id": id_ + "Bar", "position": [0, 2.1, -0.01],
             "components": [{"component": "SpriteRenderer", "sprite": square_sprite, "size": [1.6, 0.22],
                             "color": [0.3, 0.9, 0.35, 1], "faceCamera": True, "fillAmount": 0}]},
            sign(name.upper(), 3.2, 0.42)]}


def call(target, action, argument=None, component=None):
    t = {"ref": target}
    if component:
        t["component"] = component
    c = {"target": t, "action": action}
    if argument is not None:
        c["argument"] = argument
    return c


def add_unlock():
    return {"target": var["unlocks"], "action": "Add", "argument": 1}


def label(name, text, anchor, pivot, position, size, font_size, align="Left", id_=None, color=(1, 1, 1, 1)):
    o = {"name": name, "position": list(position),
         "components": [{"component": "RectLayout", "anchorMin": list(anchor), "anchorMax": list(anchor),
                         "pivot": list(pivot), "size": list(size)},
                        {"component": "Label", "text": text, "fontSize": font_size, "alignment": align,
                         "color": list(color)}]}
    if id_:
        o["id"] = id_
    return o


def panel(name, anchor, pivot, position, size, children, id_=None, extra=None):
    o = {"name": name, "position": list(position),
         "components": [{"component": "RectLayout", "anchorMin": list(anchor), "anchorMax": list(anchor),
                         "pivot": list(pivot), "size": list(size)},
                        {"component": "ScreenImage", "color": [0.08, 0.09, 0.14, 0.72]}] + (extra or []),
         "children": children}
    if id_:
        o["id"] = id_
    return o


def monitor_label(name, text, anchor, pivot, position, size, font_size, variable_, align="Right"):
    o = label(name, text, anchor, pivot, position, size, font_size, align, id_=name)
    o["components"].append({"component": "Stackyard.Save.SaveableIntVariableMonitor", "_monitorVariable": variable_,
                            "_monitorText": {"ref": name, "component": "Label"}})
    return o


def carried_row(y, title, var_name, color):
    return [label(title, title, (0, 1), (0, 1), (20, y, 0), (160, 44), 34, "Left", color=color),
            monitor_label("Carried" + title, "0", (0, 1), (1, 1), (250, y, 0), (80, 44), 34, var[var_name])]


ROW = 4.5       # z of the production row
SHOP_ROW = -2.5  # z of the shops and the unlockers
EXCURSION = (22, 0, 1)  # where the excursion road starts: the meadow's east edge
objects = [
    {"name": "Camera", "id": "camera", "position": [0, 12, -13], "rotation": [45, 0, 0],
     "components": [{"component": "Camera", "fieldOfView": 50, "minHorizontalFieldOfView": 40,
                     "background": [0.55, 0.75, 0.95, 1]},
                    {"component": "CameraDriver"}]},
    {"name": "Follow camera", "position": [0, 12, -13], "rotation": [45, 0, 0],
     "components": [{"component": "VirtualCamera", "lens": {"fieldOfView": 50},
                     "follow": {"ref": "player", "component": "Transform"},
                     "lookAt": {"ref": "player", "component": "Transform"},
                     "followOffset": [0, 11, -10], "lookAtOffset": [0, 0.5, 1.5], "followDamping": 0.2}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [{"component": "Light"}]},
    {"name": "Kit", "components": [
        {"component": "Stackyard.Helpers.FrameRateUnlocker", "_targetFrameRate": 60},
        {"component": "Stackyard.Save.SaveManager", "_itemListToSave": saveables}]},
    # The meadow ends at x = 22, where the excursion road starts out over the edge; the grass runs
    # on to the west and the south beyond what the character can reach, so the camera never sees
    # an edge there. Workers walk its navigation mesh.
    {"name": "Ground", "position": [0, -0.5, 8],
     "components": [{"component": "BoxCollider", "size": [44, 1, 30]},
                    {"component": "NavigationSurface", "settings": navigation}],
     "children": [mesh_child("Surface", "Plane", MAT["ground"], (-19, 0.5, 0), (82, 1, 90)),
                  mesh_child("Earth", "Box", MAT["earth"], (-19, -1.01, 0), (82, 3, 90))]},
    {"name": "Staff", "id": "staff", "position": [-15, 0, 0.5],
     "components": [{"component": "Stackyard.Employees.EmployeeManager", "_employeeTemplate": employee_template}],
     "children": [
         mesh_child("Hut", "Box", MAT["hut"], (-1.2, 0.9, 0), (2.0, 1.8, 2.4)),
         mesh_child("Roof", "Box", MAT["roof"], (-1.2, 1.95, 0), (2.4, 0.3, 2.8)),
         mesh_child("Door", "Box", MAT["dark"], (-0.19, 0.6, 0), (0.04, 1.2, 0.7)),
         point("Door point", (1.2, 0, 0), "staffDoor"),
         sign("STAFF", 2.9, 0.5),
         # Worker 1 carries ore from the first mine to the smelter, worker 2 from the second
         # mine; their ways cross in front of the smelter, where they step round each other.
         {"name": "Hire worker 1", "id": "hire1",
          "components": [{"component": "Stackyard.Employees.EmployeeAssigner",
                          "_employeeManager": {"ref": "staff", "component": "Stackyard.Employees.EmployeeManager"},
                          "_instantiatingPoint": {"ref": "staffDoor", "component": "Transform"},
                          "_loadPoint": [-10.8, 0, ROW - 0.9], "_unloadTarget": [-4.4, 0, ROW - 0.8],
                          "_loadTime": 2, "_unloadTime": 2}]},
         {"name": "Hire worker 2", "id": "hire2",
          "components": [{"component": "Stackyard.Employees.EmployeeAssigner",
                          "_employeeManager": {"ref": "staff", "component": "Stackyard.Employees.EmployeeManager"},
                          "_instantiatingPoint": {"ref": "staffDoor", "component": "Transform"},
                          "_loadPoint": [-10.8, 0, SHOP_ROW - 0.9], "_unloadTarget": [-4.5, 0, ROW + 0.5],
                          "_loadTime": 2, "_unloadTime": 2}]}]},
    # The excursion: walking into the arch lays the road from the start point eastwards.
    {"name": "Excursion", "id": "entrance", "position": [EXCURSION[0] - 3.5, 0, EXCURSION[2]],
     "components": [
         trigger((2.2, 2, 2.2)),
         {"component": "Stackyard.LevelGeneration.LevelGenerationTrigger", "_levelGenerator": generator,
          "_levelStartingPoint": {"ref": "excursionStart", "component": "Transform"},
          "_backPortalSpawnPoint": [1.5, 0, 2.6], "_level": 0, "_difficulty": 6, "_tileLength": 4}],
     "children": [
         pad(MAT["portal"], (2.2, 0, 2.2)),
         mesh_child("Post left", "Box", MAT["stone"], (0, 1.2, 1.35), (0.4, 2.4, 0.4)),
         mesh_child("Post right", "Box", MAT["stone"], (0, 1.2, -1.35), (0.4, 2.4, 0.4)),
         mesh_child("Lintel", "Box", MAT["stone"], (0, 2.5, 0), (0.5, 0.3, 3.1)),
         sign("EXCURSION", 3.2, 0.5, (0.85, 0.75, 1, 1))]},
    point("Excursion start", EXCURSION, "excursionStart"),
    {"name": "Player", "id": "player", "position": [0, 0, -5.5],
     "components": [
         {"component": "RigidBody", "mass": 1, "freezeRotation": True},
         {"component": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
         {"component": "Stackyard.Input.ArcadeIdleMover", "_rbd": {"ref": "player", "component": "RigidBody"},
          "_movementDataSO": movement, "_inputChannelSo": channel},
         {"component": "Stackyard.Inventory.InventoryManager",
          "_inventoryInvisible": {"stackingPoint": {"ref": "pocket", "component": "Transform"}, "_capacity": 12},
          "_inventoryVisible": {"stackingPoint": {"ref": "back", "component": "Transform"},
                                "_rowColumnHeight": collector_grid(1, 2, 10, 0.34, 0.22)}},
         {"component": "Stackyard.Resources.ResourceController", "_pickableResourceManager": carried,
          "_inventoryManager": {"ref": "player", "component": "Stackyard.Inventory.InventoryManager"}},
         {"component": "Stackyard.Resources.ResourceSpender",
          "_resourceSpenderDatas": [{"SpendingResourcePool": pool["coin"], "ResourceVariable": var["money"]}],
          "_visualFeedbackSpawnRate": 38, "_jumpHeight": 1.5, "_jumpDuration": 0.35}],
     "children": [
         mesh_child("Body", "Capsule", MAT["shirt"], (0, 0.75, 0), (0.6, 1.0, 0.5)),
         mesh_child("Head", "Sphere", MAT["skin"], (0, 1.55, 0), (0.42, 0.42, 0.42)),
         mesh_child("Nose", "Box", MAT["skin"], (0, 1.55, 0.22), (0.08, 0.08, 0.08)),
         mesh_child("Pack", "Box", MAT["dark"], (0, 0.95, -0.3), (0.55, 0.6, 0.12)),
         point("Back", (-0.17, 0.75, -0.55), "back"),
         point("Pocket", (0, 1.1, 0), "pocket")]},
    mine("Mine", "mine", (-10, 0, ROW), 0.6),
    mine("Mine 2", "mine2", (-10, 0, SHOP_ROW), 0.45, active=False),
    {"name": "Smelter", "id": "smelter", "position": [-3.5, 0, ROW],
     "components": [
         trigger((2.6, 2, 2.6)),
         {"component": "Stackyard.Pickables.PickableCollectorStockpiler",
          "RowColumnHeight": collector_grid(3, 3, 3, 0.4, 0.26), "JumpDuration": 0.3,
          "_ruleset": smelt, "_modifiedStockpilePoint": {"ref": "smelterOut", "component": "Transform"},
          "_unmodifiedStockpilePoint": {"ref": "smelterIn", "component": "Transform"},
          "_modifyingTimePerItem": 0.7, "_stockpileEveryXSec": 0.15}],
     "children": [
         pad(MAT["padSmelter"], (2.6, 0, 2.6)),
         mesh_child("Furnace", "Box", MAT["furnace"], (0, 0.7, 1.6), (1.6, 1.4, 0.9)),
         mesh_child("Chimney", "Cylinder", MAT["dark"], (0.5, 1.8, 1.7), (0.3, 0.8, 0.3)),
         point("Input", (-0.4, 0.1, -0.9), "smelterIn"),
         point("Output", (2.4, 0.1, 0.6), "smelterOut"),
         sign("SMELTER"),
         {"name": "Bar pickup", "id": "smelterPickup", "position": [3.0, 0, 0],
          "components": [trigger((2.0, 2, 2.4)),
                         {"component": "Stackyard.Pickables.PickableSourceCollector",
                          "_pickableCollectorBase": {"ref": "smelter",
                                                     "component": "Stackyard.Pickables.PickableCollectorStockpiler"},
                          "_pickTime": 0.15}],
          "children": [pad(MAT["pad"], (2.0, 0, 2.4)), sign("BARS", 2.0, 0.4)]}]},
    {"name": "Workshop", "id": "workshop", "position": [4.5, 0, ROW],
     "components": [
         trigger((2.6, 2, 2.6)),
         {"component": "Stackyard.Pickables.PickableCollectorMultipleCondition",
          "RowColumnHeight": collector_grid(2, 2, 5, 0.42, 0.32), "JumpDuration": 0.4,
          "Ruleset": craft, "_modifiedStockpilePoint": {"ref": "workshopOut", "component": "Transform"},
          "_stockpileEveryXSec": 0.2, "_jumpHeight": 1.5}],
     "children": [
         pad(MAT["padWorkshop"], (2.6, 0, 2.6)),
         mesh_child("Bench", "Box", MAT["dark"], (0, 0.45, 1.5), (2.0, 0.9, 0.8)),
         {"name": "Display", "position": [0, 1.5, 1.5],
          "components": [{"component": "Stackyard.Helpers.InteractableTweener", "_tweenRotateEase": "Linear",
                          "_tweenMoveEase": "InOutSine"}],
          "children": [mesh_child("Gem", "Sphere", MAT["gem"], (0, 0, 0), (0.45, 0.45, 0.45))]},
         point("Output", (2.5, 0.1, 0.5), "workshopOut"),
         sign("WORKSHOP"),
         {"name": "Gem pickup", "id": "workshopPickup", "position": [3.0, 0, 0],
          "components": [trigger((2.0, 2, 2.4)),
                         {"component": "Stackyard.Pickables.PickableSourceCollector",
                          "_pickableCollectorBase": {"ref": "workshop",
                                                     "component": "Stackyard.Pickables.PickableCollectorMultipleCondition"},
                          "_pickTime": 0.15}],
          "children": [pad(MAT["pad"], (2.0, 0, 2.4)), sign("GEMS", 2.0, 0.4)]}]},
    {"name": "Gem shop", "id": "gemShop", "position": [-4.5, 0, SHOP_ROW],
     "components": [
         trigger((2.4, 2, 2.4)),
         {"component": "Stackyard.Pickables.PickableSellerFloatingImage",
          "_jumpDuration": 0.35, "_jumpHeight": 1.2, "_sellRate": 4, "_sellRandom": False,
          "_pickableToSell": pool["gem"], "_scoreMonitorVisualizer": visualizer}],
     "children": [pad(MAT["padShop"], (2.4, 0, 2.4)),
                  mesh_child("Counter", "Box", MAT["padShop"], (0, 0.5, 1.2), (2.0, 1.0, 0.5)),
                  sign("GEM SHOP")]},
    {"name": "Market", "id": "market", "position": [1.5, 0, SHOP_ROW],
     "components": [
         trigger((2.4, 2, 2.4)),
         {"component": "Stackyard.Pickables.PickableSellerFloatingText",
          "_jumpDuration": 0.35, "_jumpHeight": 1.2, "_sellRate": 6, "_sellRandom": True,
          "_incomeResource": var["money"], "_textPooler": pool["text"], "_feedbackXRandomRange": 0.6,
          "_feedbackUpMovementDistance": 2.5, "_feedbackShownDuration": 0.8}],
     "children": [pad(MAT["padMarket"], (2.4, 0, 2.4)),
                  mesh_child("Stall", "Box", MAT["padMarket"], (0, 0.5, 1.2), (2.0, 1.0, 0.5)),
                  sign("MARKET")]},
    unlocker("Mine 2 + worker", "unlock1", (8, 0, SHOP_ROW), 30,
             [call("mine", "Upgrade", component="Stackyard.Pickables.PickableSourceSpawner"),
              call("hire1", "Assign", component="Stackyard.Employees.EmployeeAssigner"),
              call("mine2", "SetActive", True), call("unlock2", "SetActive", True), add_unlock()], True),
    unlocker("Smelter + worker", "unlock2", (8, 0, SHOP_ROW), 60,
             [call("smelter", "Upgrade", component="Stackyard.Pickables.PickableCollectorStockpiler"),
              call("hire2", "Assign", component="Stackyard.Employees.EmployeeAssigner"),
              call("unlock3", "SetActive", True), add_unlock()], False),
    unlocker("Faster mines", "unlock3", (8, 0, SHOP_ROW), 100,
             [call("mine", "Upgrade", component="Stackyard.Pickables.PickableSourceSpawner"),
              call("mine2", "Upgrade", component="Stackyard.Pickables.PickableSourceSpawner"), add_unlock()], False),
    {"name": "UI", "components": [{"component": "Canvas"}], "children": [
        panel("Money", (0, 1), (0, 1), (24, -24, 0), (300, 96), [
            {"name": "Coin", "id": "coinIcon", "position": [52, 0, 0],
             "components": [{"component": "RectLayout", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                             "pivot": [0.5, 0.5], "size": [64, 64]},
                            {"component": "ScreenImage", "sprite": coin_sprite, "color": [1, 0.8, 0.15, 1]},
                            {"component": "Stackyard.Resources.ResourceUI",
                             "ResourceImageScalable": {"ref": "coinIcon", "component": "ScreenImage"},
                             "_runtimeResourceUIVariable": money_ui}]},
            monitor_label("MoneyCount", "0", (1, 0.5), (1, 0.5), (-20, 0, 0), (200, 80), 64, var["money"])]),
        panel("Carried", (0, 1), (0, 1), (24, -132, 0), (300, 170),
              carried_row(-12, "Ore", "ore", (0.65, 0.75, 0.95, 1)) +
              carried_row(-62, "Bars", "bar", (1, 0.78, 0.3, 1)) +
              carried_row(-112, "Gems", "gem", (0.45, 1, 0.8, 1))),
        panel("Unlocks", (0, 1), (0, 1), (24, -314, 0), (300, 60), [
            label("UnlocksTitle", "Unlocks", (0, 0.5), (0, 0.5), (20, 0, 0), (170, 44), 34),
            monitor_label("UnlocksCount", "0", (1, 0.5), (1, 0.5), (-20, 0, 0), (80, 44), 34, var["unlocks"])]),
        panel("Workshop needs", (1, 1), (1, 1), (-24, -24, 0), (330, 150), [
            label("NeedsTitle", "Workshop needs", (0.5, 1), (0.5, 1), (0, -8, 0), (300, 44), 34, "Center"),
            label("NeedBarsTitle", "Bars", (0, 1), (0, 1), (24, -58, 0), (160, 40), 32, "Left", color=(1, 0.78, 0.3, 1)),
            label("NeedBars", "2", (1, 1), (1, 1), (-24, -58, 0), (80, 40), 32, "Right", id_="needBars"),
            label("NeedOreTitle", "Ore", (0, 1), (0, 1), (24, -100, 0), (160, 40), 32, "Left", color=(0.65, 0.75, 0.95, 1)),
            label("NeedOre", "1", (1, 1), (1, 1), (-24, -100, 0), (80, 40), 32, "Right", id_="needOre")],
              extra=[{"component": "Stackyard.Pickables.MultipleConditionMonitor",
                      "_pickableCollectorMultipleCondition": {
                          "ref": "workshop", "component": "Stackyard.Pickables.PickableCollectorMultipleCondition"},
                      "_itemCountTexts": [{"ref": "needBars", "component": "Label"},
                                          {"ref": "needOre", "component": "Label"}]}]),
        {"name": "Joystick", "components": [
            {"component": "Stackyard.Input.UIJoystick", "_background": {"ref": "joystickBase", "component": "ScreenGroup"},
             "_inputChannelSO": channel, "_pressedOpacity": 0.9, "_maxRange": 80}],
         "children": [{"name": "Base", "id": "joystickBase", "position": [0, 0, 0],
                       "components": [{"component": "RectLayout", "anchorMin": [0.5, 0.2], "anchorMax": [0.5, 0.2],
                                       "pivot": [0.5, 0.5], "size": [200, 200]},
                                      {"component": "ScreenGroup", "alpha": 0},
                                      {"component": "Disc", "radius": 90, "thickness": 8, "color": [1, 1, 1, 0.8]}],
                       "children": [{"name": "Knob", "components": [
                           {"component": "RectLayout", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                            "pivot": [0.5, 0.5], "size": [90, 90]},
                           {"component": "Disc", "radius": 40, "color": [1, 1, 1, 0.9]}]}]}]}]},
]
write("scenes/KitDemo.scene.json", {"objects": objects})
print("wrote content/scenes/KitDemo.scene.json and content/" + K)
