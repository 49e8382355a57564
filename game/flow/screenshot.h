#pragma once
// Store screenshots, a development aid: while the screenshot key (F8) is held, every enabled kind
// of shot is rendered off-screen and written as a PNG into the "screenshots" folder beside the
// application's data folder:
//   - the phone and tablet set, one file per entry, "iOS_<name>_<timestamp>.png", portrait
//     (short side across) or landscape, with an icon-sized entry optionally added;
//   - an Android-sized and a PC-sized shot of the main camera,
//   "<prefix>screen_<W>x<H>_<timestamp>.png",
//     enlarged by an integer factor.
// The timestamp is the local time as "yyyy-MM-dd_HH-mm-ss", so shots of the same size within one
// second overwrite each other. Names are kept inside the folder: characters that could lead
// elsewhere (path separators, "..") are replaced.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/render/image.h"

struct IosResolution {
  std::string name;        // the label in the file name
  int portraitHeight = 0;  // pixels, the long side
  int portraitWidth = 0;   // pixels, the short side

  IosResolution() = default;
  IosResolution(std::string name, int portraitWidth, int portraitHeight)
      : name(std::move(name)), portraitHeight(portraitHeight), portraitWidth(portraitWidth) {}

  static void Describe(engine::StructBuilder<IosResolution>& s) {
    s.Field("name", &IosResolution::name)
        .Field("portraitHeight", &IosResolution::portraitHeight)
        .Range(1, 16384)
        .Field("portraitWidth", &IosResolution::portraitWidth)
        .Range(1, 16384);
  }
};

class Screenshot : public engine::Behaviour {
  ENGINE_TYPE(Screenshot, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Screenshot>& t);

  bool screenshot_iOS = true;
  bool iOS_isPortrait = true;
  bool icon = false;
  bool screenshot_Android = false;
  bool screenshot_PC = false;
  engine::PixelFormat texFormat = engine::PixelFormat::RGB24;
  int android_width = 800, android_height = 480;
  int pc_width = 1600, pc_height = 900;
  int enlarge = 1;
  engine::Key screenshotKey = engine::Key::F8;
  std::vector<IosResolution> iosResolutions{
      {"iPhone-5.5", 1242, 2208}, {"iPhone-6.5", 1242, 2688}, {"iPadPro-12.9", 2048, 2732}};
  IosResolution iconResolution{"Icon", 2048, 2048};

  // Every enabled kind, in the order phone/tablet set, Android, PC.
  void TakeScreenshot();
  void ScreenShotIos(bool portrait);
  void ScreenShotAndroid();
  void ScreenshotPC();

  // The folder the shots go to: "screenshots" beside the application's data folder.
  static std::string Folder();
  static std::string ScreenShotName(const std::string& platform, int width, int height);
  static std::string IosScreenShotName(const std::string& device, const std::string& wildcard);
  static std::string Timestamp();  // local time, "yyyy-MM-dd_HH-mm-ss"

 protected:
  void LateUpdate() override;

 private:
  void Shoot(const std::string& prefix, int& width, int& height, int defaultWidth,
             int defaultHeight);
  void Write(const engine::Image& image, const std::string& path);
};
