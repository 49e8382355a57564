#pragma once
// The web backend (Emscripten): a WebGL2 context on the page's canvas, the page's input turned
// into the world's input, and the page's life turned into the application's events:
//   page hidden (another tab, the phone's home screen)  → OnApplicationPause(true)
//   page shown again                                     → OnApplicationPause(false)
//   page left (closed, reloaded, navigated away)         → OnApplicationQuit
// These are delivered at once, from the browser's event (a hidden page gets no more frames),
// and the persistent folder is written back to the browser's storage right after each.
//
// Touches are fingers: each touch gets the lowest free finger index from 0. The mouse's left
// button is finger 0 where there is no touch. The canvas's framebuffer follows its CSS size
// times the device pixel ratio, so a phone in portrait gets a tall framebuffer.
//
// Built only for Emscripten.

#include <functional>
#include <string>

#include "engine/math/vector2.h"

namespace engine {

class Input;
class World;

struct WebPlatformSettings {
  std::string canvas = "#canvas";  // CSS selector of the canvas to draw on
  float maxPixelRatio = 2;         // framebuffer pixels per CSS pixel, at most (phones offer 3)
};

class WebPlatform {
 public:
  WebPlatform() = default;
  ~WebPlatform();
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // Makes a WebGL2 context on the canvas current and listens to the page; false with the reason
  // in error() when the browser has no WebGL2.
  bool Open(const WebPlatformSettings& settings);
  const std::string& error() const { return error_; }

  // The world that receives input and application events. Set it before the first frame; a
  // page event with no world attached is dropped.
  void Attach(World* world) { world_ = world; }

  // Feeds the input gathered since the last call (keys, pointer, touches) and the canvas's size
  // into the attached world. Call once per frame before World::Step.
  void PollEvents();
  Vector2 framebufferSize() const { return framebuffer_; }

  // Calls `frame` with the real seconds since the previous call once per display frame, for as
  // long as the page lives. Returns at once; the browser drives the frames from then on.
  static void RunFrames(std::function<void(float elapsedSeconds)> frame);

  // Mounts the browser's persistent storage (IndexedDB) at `folder` and reads into it what an
  // earlier visit saved; `ready(true)` runs once the files are there, `ready(false)` when the
  // browser offers no storage (private mode): the folder then lives for this visit only.
  static void MountPersistentFolder(const std::string& folder, std::function<void(bool ok)> ready);
  // Writes the persistent folder back to the browser's storage (finishes asynchronously; a write
  // asked for while one is running follows it).
  static void SavePersistentFolder();

  // Called right before a pause (true) or a resume (false) is sent to the world: a recorder
  // keeps them. None by default.
  std::function<void(bool paused)> onApplicationPause;

  // For the page's own events (declared for the JS listeners; not for the game).
  void OnPageHidden(bool hidden);
  void OnPageLeft(bool mayReturn);
  void OnPageReturned();

 private:
  void ResizeCanvas();
  static Input* AttachedInput();  // the attached world's input, or none

  World* world_ = nullptr;
  WebPlatformSettings settings_;
  std::string error_;
  int context_ = 0;
  bool paused_ = false;
  bool quitSent_ = false;
  Vector2 framebuffer_;
};

}  // namespace engine
