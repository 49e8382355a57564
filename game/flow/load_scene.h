#pragma once
// The loading scene's one behaviour: loads the main scene in the background and shows the
// progress on a fill bar. When the main scene is ready it replaces every loaded scene, this one
// included; the bar is not set to full at the end, it shows the progress of the frame before.
// When the main scene (or anything it pulls in) cannot be read, the status label shows the
// content error in place of "Loading...", over as many lines as it needs.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/async_operation.h"
#include "engine/core/behaviour.h"
#include "engine/ui/label.h"
#include "engine/ui/screen_image.h"

class LoadScene : public engine::Behaviour {
  ENGINE_TYPE(LoadScene, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<LoadScene>& t);

  static constexpr const char* MAIN_SCENE = "Main";

  engine::Ref<engine::ScreenImage> barFill;  // fill amount = load progress, as reported
  engine::Ref<engine::Label> statusLabel;    // "Loading..."; the error when the load fails

  // Shows `error` in place of the status text, wrapped into lines of at most `lineLength`.
  void ShowError(const std::string& error, size_t lineLength = 72);

  // How a scene is loaded in the background; the world's single-scene load unless a test
  // replaces it.
  using Loader = std::function<std::shared_ptr<engine::AsyncOperation>(const std::string&)>;
  static Loader& SceneLoader();

 protected:
  void Start() override;

 private:
  engine::Task Load();
  std::shared_ptr<engine::AsyncOperation> operation_;
};
