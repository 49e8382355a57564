#!/usr/bin/env python3
"""scripts/check-layers on a small tree of its own: each planted wrong arrow fails, named by
file and line; the tree as planted first, and the real tree, pass."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(ROOT, "scripts", "check-layers")

# A tree the checker passes: three engine modules, the foundation library on top, the physics
# module's internals in its detail/ folder, and a physics test that may see them; the game in two
# ordered folders; the JSON library only in the reflection's JSON header and a detail/ header,
# each included by source files alone.
GOOD_TREE = {
    "engine/math/CMakeLists.txt": "bricktown_library(engine_math SOURCES vector3.cpp)\n",
    "engine/math/vector3.h": "#pragma once\n",
    "engine/core/CMakeLists.txt": "bricktown_library(engine_core\n  SOURCES world.cpp\n  DEPS engine_math)\n",
    "engine/core/world.h": '#pragma once\n#include <nlohmann/json_fwd.hpp>\n#include "engine/math/vector3.h"\n',
    "engine/core/world.cpp": '#include "engine/core/world.h"\n#include "engine/core/reflection_json.h"\n',
    "engine/core/reflection_json.h": '#pragma once\n#include <nlohmann/json.hpp>\n#include "engine/core/world.h"\n',
    "engine/physics/CMakeLists.txt":
        "# Bullet's own, found elsewhere\n"
        "bricktown_library(engine_physics SOURCES body.cpp DEPS engine_math engine_core PRIVATE_DEPS Bullet)\n",
    "engine/physics/body.h": '#pragma once\n#include "engine/core/world.h"\n#include "engine/math/vector3.h"\n',
    "engine/physics/detail/state.h": "#pragma once\n#include <nlohmann/json.hpp>\n",
    "engine/physics/body.cpp": '#include "engine/physics/body.h"\n#include "detail/state.h"\n',
    "foundation/CMakeLists.txt": "bricktown_library(foundation SOURCES base/box.cpp DEPS engine_core engine_physics)\n",
    "foundation/base/box.h": '#pragma once\n#include "engine/physics/body.h"\n',
    "foundation/base/box.cpp": '#include "foundation/base/box.h"\n#include "engine/core/world.h"\n',
    "game/CMakeLists.txt":
        "# shared first\nset(GAME_FOLDER_LAYERS shared flow)\n"
        "bricktown_library(game SOURCES flow/flow.cpp DEPS foundation engine_core)\n",
    "game/shared/level.h": "#pragma once\n",
    "game/flow/flow.h":
        '#pragma once\n#include "foundation/base/box.h"\n#include "engine/core/world.h"\n#include "game/shared/level.h"\n',
    "game/events.h": '#pragma once\n#include "game/flow/flow.h"\n',
    "kit/CMakeLists.txt": "bricktown_library(kit SOURCES pickable.cpp DEPS engine_core)\n",
    "kit/pickable.h": '#pragma once\n#include "engine/core/world.h"\n',
    "tests/engine/physics/body_test.cpp": '#include "engine/physics/detail/state.h"\n#include "engine/core/world.h"\n',
}


def run_checker(root):
    result = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


class CheckLayersTest(unittest.TestCase):
    def tree(self, changes):
        """A temporary copy of GOOD_TREE with `changes` (path -> text, or None to drop a file)."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        files = dict(GOOD_TREE)
        files.update(changes)
        for path, text in files.items():
            if text is None:
                continue
            full = os.path.join(folder.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return folder.name

    def test_the_planted_tree_and_the_real_tree_pass(self):
        for root in (self.tree({}), ROOT):
            status, output = run_checker(root)
            self.assertEqual(status, 0, f"{root}:\n{output}")

    def test_each_wrong_arrow_fails_naming_file_line_and_arrow(self):
        cases = [
            ("an engine module including the game",
             {"engine/core/world.cpp": '#include "engine/core/world.h"\n\n#include "game/flow/flow.h"\n'},
             "engine/core/world.cpp:3: includes game/flow/flow.h: engine/ may not use game/"),
            ("another module's internals",
             {"foundation/base/box.cpp": '#include "foundation/base/box.h"\n#include "engine/physics/detail/state.h"\n'},
             "foundation/base/box.cpp:2: includes engine/physics/detail/state.h: "
             "engine/physics/detail/ is internal to engine/physics/"),
            ("a module including one above it",
             {"engine/core/world.h": '#pragma once\n#include "engine/physics/body.h"\n'},
             "engine/core/world.h:2: includes engine/physics/body.h: engine_core may not use engine_physics"),
            ("a library it reaches only through another",
             {"game/flow/flow.h": '#pragma once\n#include "engine/physics/body.h"\n#include "foundation/base/box.h"\n'
                                  '#include "engine/core/world.h"\n#include "game/shared/level.h"\n'},
             "game/flow/flow.h:2: includes engine/physics/body.h: game does not link engine_physics"),
            ("a relative include into another module's internals",
             {"engine/core/world.cpp": '#include "engine/core/world.h"\n#include "../physics/detail/state.h"\n'},
             "engine/core/world.cpp:2: includes engine/physics/detail/state.h: "
             "engine/physics/detail/ is internal to engine/physics/"),
            ("an engine test including the kit",
             {"tests/engine/physics/body_test.cpp": '#include "kit/pickable.h"\n'},
             "tests/engine/physics/body_test.cpp:1: includes kit/pickable.h: tests/engine/ may not use kit/"),
            ("a link no include uses",
             {"foundation/CMakeLists.txt":
                  "bricktown_library(foundation SOURCES base/box.cpp DEPS engine_core engine_physics engine_math)\n"},
             "foundation/CMakeLists.txt: foundation links engine_math but includes none of its headers"),
            ("a module link the table does not list",
             {"engine/core/CMakeLists.txt": "bricktown_library(engine_core SOURCES world.cpp DEPS engine_math engine_physics)\n"},
             "engine/core/CMakeLists.txt: engine_core links engine_physics that the table does not list"),
            ("the kit including the foundation library",
             {"kit/pickable.cpp": '#include "kit/pickable.h"\n#include <foundation/base/box.h>\n'},
             "kit/pickable.cpp:2: includes foundation/base/box.h: kit/ may not use foundation/"),
            ("the game including the kit",
             {"game/flow/flow.cpp": '#include "game/flow/flow.h"\n#include "kit/pickable.h"\n'},
             "game/flow/flow.cpp:2: includes kit/pickable.h: game/ may not use kit/"),
            ("the kit linking the foundation library",
             {"kit/CMakeLists.txt": "bricktown_library(kit SOURCES pickable.cpp DEPS engine_core foundation)\n"},
             "kit/CMakeLists.txt: kit links foundation, but kit/ may not use foundation/"),
            ("a game folder including a later one",
             {"game/shared/level.h": '#pragma once\n#include "game/flow/flow.h"\n'},
             "game/shared/level.h:2: includes game/flow/flow.h: game/shared/ may not use game/flow/ "
             "(it comes later in GAME_FOLDER_LAYERS)"),
            ("a game folder missing from the order",
             {"game/bot/bot.h": '#pragma once\n#include "game/flow/flow.h"\n'},
             "game/bot: a folder of game/ without a place in GAME_FOLDER_LAYERS (game/CMakeLists.txt)"),
            ("a header including the JSON library",
             {"foundation/base/box.h": '#pragma once\n#include "engine/physics/body.h"\n#include <nlohmann/json.hpp>\n'},
             "foundation/base/box.h:3: includes <nlohmann/json.hpp>"),
            ("a header including the reflection's JSON header",
             {"game/flow/flow.h": '#pragma once\n#include "foundation/base/box.h"\n#include "engine/core/reflection_json.h"\n'
                                  '#include "game/shared/level.h"\n'},
             "game/flow/flow.h:3: brings in <nlohmann/json.hpp> through engine/core/reflection_json.h"),
            ("a public header including internals that bring the JSON library",
             {"engine/physics/body.h": '#pragma once\n#include "engine/core/world.h"\n#include "engine/math/vector3.h"\n'
                                       '#include "detail/state.h"\n'},
             "engine/physics/body.h:4: brings in <nlohmann/json.hpp> through engine/physics/detail/state.h"),
            ("modules that link in a cycle",
             {"engine/math/CMakeLists.txt": "bricktown_library(engine_math SOURCES vector3.cpp DEPS engine_core)\n"},
             "engine modules link in a cycle: engine_core -> engine_math -> engine_core"),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                status, output = run_checker(self.tree(changes))
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
