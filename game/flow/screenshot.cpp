/*
 * Renders the game off-screen at chosen pixel sizes and writes the pictures as PNG files.
 * LateUpdate polls the key and TakeScreenshot runs the enabled kinds. The phone and tablet set
 * loops over its own list of sizes, while the Android and PC shots share Shoot, which settles the
 * size and needs a main camera. Both paths end in Write, which makes the folder and logs the
 * outcome. A shot that fails is logged or skipped and does not stop the others.
 */
#include "game/flow/screenshot.h"

#include <ctime>
#include <filesystem>

#include "engine/camera/camera.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace {

// A name part that stays a plain file name: separators and anything but letters, digits and
// "-_.+" become "_", and ".." cannot survive.
std::string SafeName(const std::string& part) {
  std::string out;
  for (char c : part) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '+';
    out += plain ? c : '_';
  }
  // Each pass turns the first dot of a pair into "_", so the loop ends when no pair is left:
  // "a..b" becomes "a_.b" and "..." becomes "__.". Single dots stay, which keeps a name such as
  // "iPhone-6.5" readable.
  for (size_t at; (at = out.find("..")) != std::string::npos;) out[at] = '_';
  return out;
}

}  // namespace

template <>
struct engine::EnumNames<engine::PixelFormat> {
  static constexpr std::pair<const char*, engine::PixelFormat> entries[] = {
      {"RGB24", engine::PixelFormat::RGB24}, {"RGBA32", engine::PixelFormat::RGBA32}};
};

void Screenshot::Describe(engine::TypeBuilder<Screenshot>& t) {
  t.Field("screenshot_iOS", &Screenshot::screenshot_iOS)
      .Field("iOS_isPortrait", &Screenshot::iOS_isPortrait)
      .Field("icon", &Screenshot::icon)
      .Field("screenshot_Android", &Screenshot::screenshot_Android)
      .Field("screenshot_PC", &Screenshot::screenshot_PC)
      .Field("texFormat", &Screenshot::texFormat)
      .Field("android_width", &Screenshot::android_width)
      .Range(1, 16384)
      .Field("android_height", &Screenshot::android_height)
      .Range(1, 16384)
      .Field("pc_width", &Screenshot::pc_width)
      .Range(1, 16384)
      .Field("pc_height", &Screenshot::pc_height)
      .Range(1, 16384)
      .Field("enlarge", &Screenshot::enlarge)
      .Range(1, 16)
      .Field("screenshotKey", &Screenshot::screenshotKey)
      .Field("iosResolutions", &Screenshot::iosResolutions)
      .Field("iconResolution", &Screenshot::iconResolution);
}

std::string Screenshot::Folder() {
  std::filesystem::path data(engine::Application::PersistentDataPath());
  // Normalising works on the text alone, so the folder need not exist yet: "/data/app" gives
  // "/data/screenshots".
  return (data / ".." / "screenshots").lexically_normal().string();
}

std::string Screenshot::Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The text takes 19 characters and a terminator, so it fits.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return text;
}

// With "ANDROID+", 800 and 480 the name starts "ANDROID+screen_800x480_"; the plus sign passes
// SafeName unchanged.
std::string Screenshot::ScreenShotName(const std::string& platform, int width, int height) {
  return (std::filesystem::path(Folder()) /
          (SafeName(platform) + "screen_" + std::to_string(width) + "x" + std::to_string(height) +
           "_" + Timestamp() + ".png"))
      .string();
}

std::string Screenshot::IosScreenShotName(const std::string& device, const std::string& wildcard) {
  return (std::filesystem::path(Folder()) / (SafeName(device) + "_" + SafeName(wildcard) + ".png"))
      .string();
}

void Screenshot::LateUpdate() {
  if (engine::Input::GetKey(screenshotKey)) TakeScreenshot();
}

void Screenshot::TakeScreenshot() {
  if (screenshot_iOS) ScreenShotIos(iOS_isPortrait);
  if (screenshot_Android) ScreenShotAndroid();
  if (screenshot_PC) ScreenshotPC();
}

void Screenshot::ScreenShotIos(bool portrait) {
  // A copy, so the icon entry is not appended to the authored list again with each shot.
  std::vector<IosResolution> set = iosResolutions;
  if (icon) set.push_back(iconResolution);
  // Taken once before the loop, so the files of one set share a timestamp even when rendering runs
  // into the next second.
  const std::string stamp = Timestamp();
  engine::RenderSystem& renderer = engine::RenderSystem::Of(engine::World::Get());
  for (const IosResolution& entry : set) {
    // Landscape swaps the two sides: 1242x2208 in portrait becomes 2208x1242.
    int w = portrait ? entry.portraitWidth : entry.portraitHeight;
    int h = portrait ? entry.portraitHeight : entry.portraitWidth;
    if (w <= 0 || h <= 0) {
      engine::Log::Error("Screenshot: " + entry.name + " has no size");
      continue;
    }
    // Every live camera in its order, and the screens over them, as the player sees the game.
    engine::Image image = renderer.Capture(w, h, texFormat);
    if (image.empty()) continue;  // no picture could be drawn; the renderer said why
    Write(image, IosScreenShotName("iOS_" + entry.name, stamp));
  }
}

void Screenshot::ScreenShotAndroid() {
  Shoot("ANDROID+", android_width, android_height, 800, 480);
}
void Screenshot::ScreenshotPC() {
  Shoot("PC+", pc_width, pc_height, 1600, 900);
}

void Screenshot::Shoot(const std::string& prefix, int& width, int& height, int defaultWidth,
                       int defaultHeight) {
  // The references point at the component's own fields, so a default that replaces a zero stays
  // there for later shots. Only zero is replaced; a negative size goes on to the check below.
  if (width == 0) width = defaultWidth;
  if (height == 0) height = defaultHeight;
  // The file name carries this enlarged size: 800x480 with enlarge 2 is drawn and named as
  // 1600x960.
  int w = width * enlarge, h = height * enlarge;
  if (w <= 0 || h <= 0) {
    engine::Log::Error("Screenshot: " + prefix + " size " + std::to_string(w) + "x" +
                       std::to_string(h) + " cannot be drawn");
    return;
  }
  engine::Camera* main = engine::Camera::Main();
  if (!main) {
    engine::Log::Error("Screenshot: no main camera for the " + prefix + " shot");
    return;
  }
  engine::Image image =
      engine::RenderSystem::Of(engine::World::Get()).Capture(w, h, texFormat, main);
  if (image.empty()) return;
  Write(image, ScreenShotName(prefix, w, h));
}

void Screenshot::Write(const engine::Image& image, const std::string& path) {
  std::error_code ec;
  // With an error code the call reports failure instead of throwing. The code is not read here; a
  // folder that could not be made shows up as a failed write just below.
  std::filesystem::create_directories(Folder(), ec);
  std::string error;
  if (!engine::WritePng(path, image, &error)) {
    engine::Log::Error("Could not write screenshot to: " + path + ": " + error);
    return;
  }
  engine::Log::Info("Took screenshot to: " + path);
}
