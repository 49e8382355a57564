#include "game/flow/load_scene.h"

#include "engine/core/world.h"

void LoadScene::Describe(engine::TypeBuilder<LoadScene>& t) { t.Field("barFill", &LoadScene::barFill); }

LoadScene::Loader& LoadScene::SceneLoader() {
  static Loader loader;
  return loader;
}

void LoadScene::Start() { StartTask(Load()); }

engine::Task LoadScene::Load() {
  operation_ = SceneLoader() ? SceneLoader()(MAIN_SCENE) : engine::World::Get().LoadSceneAsync(MAIN_SCENE);
  if (!operation_) co_return;
  while (!operation_->isDone()) {
    if (engine::ScreenImage* bar = barFill.Get()) bar->SetFillAmount(operation_->progress());
    co_await engine::Wait::NextFrame();
  }
}
