/*
 * Drives the loading screen as a task that Start launches. Load requests the main scene, then once
 * per frame either copies the progress to the bar or, on a content error, hands the text to
 * ShowError and stops. ShowError wraps the text and stacks copies of the status label.
 */
#include "game/flow/load_scene.h"

#include <algorithm>
#include <vector>

#include "engine/core/world.h"

void LoadScene::Describe(engine::TypeBuilder<LoadScene>& t) {
  t.Field("barFill", &LoadScene::barFill).Field("statusLabel", &LoadScene::statusLabel);
}

LoadScene::Loader& LoadScene::SceneLoader() {
  static Loader loader;
  return loader;
}

void LoadScene::Start() {
  StartTask(Load());
}

engine::Task LoadScene::Load() {
  operation_ =
      SceneLoader() ? SceneLoader()(MAIN_SCENE) : engine::World::Get().LoadSceneAsync(MAIN_SCENE);
  if (!operation_) co_return;
  while (!operation_->isDone()) {
    // A failed load never finishes: the content's first error says why.
    if (const std::string& error = engine::World::Get().content().firstError(); !error.empty()) {
      ShowError(error);
      co_return;
    }
    if (engine::ScreenImage* bar = barFill.Get()) bar->SetFillAmount(operation_->progress());
    co_await engine::Wait::NextFrame();
  }
}

void LoadScene::ShowError(const std::string& error, size_t lineLength) {
  engine::Label* label = statusLabel.Get();
  if (!label) return;
  std::vector<std::string> lines{"Cannot start, the content has an error:"};
  std::string rest = error;
  while (!rest.empty()) {
    // The search includes index lineLength, since a space there still leaves a full line before
    // it. At width 10, "cannot open file" breaks at index 6 into "cannot" and "open file".
    size_t cut = rest.size() <= lineLength ? rest.size() : rest.rfind(' ', lineLength);
    // A word longer than the line is cut hard, which also keeps the loop advancing.
    if (cut == std::string::npos || cut == 0) cut = std::min(lineLength, rest.size());
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  }
  const float size = 20.0f;
  label->fontSize = size;
  label->SetText(lines[0]);
  engine::Vector3 at = label->transform().localPosition();
  // At most 11 lines follow the heading, 26 units apart; anything beyond is dropped.
  for (size_t i = 1; i < lines.size() && i < 12; ++i) {
    engine::Label* line =
        engine::Instantiate(*label, label->transform().position(), label->transform().rotation(),
                            label->sceneObject().parent());
    line->transform().SetLocalPosition(at -
                                       engine::Vector3{0, size * 1.3f * static_cast<float>(i), 0});
    line->SetText(lines[i]);
    line->fontSize = size;
  }
}
