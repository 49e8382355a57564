#pragma once
// The content check: loads every scene, template and asset of a content folder and looks at
// every level the level lists (LevelGenerator assets) name, reporting what would leave a player
// stuck or show something wrong, before anyone plays it:
//   - a file that does not load (unknown types or fields, dangling references, bad values);
//   - prices above the coins the level holds (25 per chest and the coins lying in it), or a
//     buildable structure priced below 1 (it is never paid, so its blueprint never shows);
//   - a brick type a building wants more of than the level's piles and loose bricks hold;
//   - an instruction board with no row to show the building's brick types on;
//   - a blueprint authored inactive;
//   - a buildable structure without its blueprint, price tag, selection area or board, a chest
//     without its collider or camera, a level without a player.
// A level is checked as authored: what the game does at run time (pile order, falling items)
// does not enter. `bricktown --check-content [--content DIR]` prints the report and exits 1 when
// a file or a level fails.

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/world.h"

struct ContentFinding {
  std::string subject;                // a level's template path, or a content file's path
  std::vector<std::string> problems;  // empty: fine
};

struct ContentReport {
  std::vector<ContentFinding> files;   // content files that did not load (only those)
  std::vector<ContentFinding> levels;  // every level, in the order its list names it
  bool ok() const;
  // One line per level ("ok" or its problems, indented), the files that failed, a last line
  // with the totals.
  void Print(std::ostream& out) const;
};

// Checks the content of the world's content folder (types registered beforehand).
ContentReport CheckContent(engine::World& world);
