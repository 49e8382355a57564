#pragma once
// The ordered list of level templates. Level numbers count from 1 and wrap around past the
// last template: with 5 templates level 6 plays the first again and level 12 the second;
// 0 and negative numbers give the first. A list file that names no level (or leaves an entry
// empty) is a load error naming the file and the entry.

#include <vector>

#include "engine/core/asset.h"
#include "foundation/base/values/test_variable.h"
#include "game/shared/level.h"

class LevelGenerator : public engine::Asset {
  ENGINE_TYPE(LevelGenerator, engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<LevelGenerator>& t);

  Kavel::Base::TestVariable<engine::Ref<Level>> testLevel;  // authoring only; not consulted
  std::vector<engine::Ref<Level>> levels;                   // templates; level 1 is the first

  // The template for a level number; nullptr (and an error line) when the list is empty.
  Level* GetLevelFab(int levelNr) const;

 protected:
  void OnEnable() override;
};
