// The files that sprites, meshes and fonts name: read only when they are regular files inside
// the content folder and under their reader's cap, and refused otherwise as an error of the
// asset's file that names the field, the file and the bound.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/font.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Png(int width, int height) {
  auto bytes = EncodePng(Image(width, height));
  return std::string(bytes.begin(), bytes.end());
}

// A sparse file one byte over `cap`: it costs no disk.
void Longer(const fs::path& file, size_t cap) {
  Write(file, "");
  fs::resize_file(file, cap + 1);
}

class AssetFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sprite::StaticType();
    Mesh::StaticType();
    Font::StaticType();
    Write(dir_ / "outside.png", Png(2, 2));
    Write(root_ / "sprites/good.png", Png(3, 2));
    // The picture an 8192 × 8192 header claims is 256 MB of pixels; the file is 70 bytes.
    std::string huge = Png(1, 1);
    for (int at : {16, 20}) huge.replace(at, 4, std::string("\0\0\x20\0", 4));
    Write(root_ / "sprites/huge.png", huge);
    Write(root_ / "sprites/text.png", "a picture, honest");
    Longer(root_ / "sprites/long.png", MAX_PNG_BYTES);
    Longer(root_ / "models/long.obj", Mesh::MAX_FILE_BYTES);
    Longer(root_ / "fonts/long.ttf", Font::MAX_FILE_BYTES);
    Write(root_ / "fonts/text.ttf", "not glyphs at all");
    for (const char* pipe : {"sprites/pipe.png", "models/pipe.obj", "fonts/pipe.ttf"})
      ASSERT_EQ(mkfifo((root_ / pipe).c_str(), 0644), 0) << pipe;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The error of loading the asset file `name`, of `type`, whose "file" is `file`.
  std::string Error(const std::string& name, const char* type, const std::string& file) {
    Write(root_ / name, std::string("{\"asset\": \"") + type + "\", \"file\": \"" + file + "\"}");
    try {
      w_.world.content().LoadAsset<Asset>(name);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "(loaded)";
  }

  const fs::path dir_ = testing::FreshTempDir("asset-files");
  const fs::path root_ = dir_ / "content";
  testing::TestWorld w_{[this] {
    WorldSettings s = testing::TestWorld::DefaultSettings();
    s.contentRoot = root_;
    return s;
  }()};
};

TEST_F(AssetFilesTest, FilesThatCannotBeUsedAreErrorsOfTheAssetNamingTheFileAndTheBound) {
  const std::string outside = (dir_ / "outside.png").string();
  const std::string rule = "; content paths are relative to the content folder and stay inside it";
  struct Case {
    const char* type;
    std::string file;
    std::string expected;  // after "<asset file>: file: <file>: "
  };
  const Case cases[] = {
      {"Sprite", outside, "is an absolute path" + rule},
      {"Sprite", "../outside.png", "climbs out with \"..\"" + rule},
      {"Sprite", "sprites/pipe.png", "is a named pipe, not a regular file"},
      {"Sprite", "sprites/long.png", "is 16777217 bytes, over the cap of 16777216 bytes"},
      {"Sprite", "sprites/huge.png",
       "the picture is 8192×8192 pixels, over the cap of 16777216 pixels"},
      {"Sprite", "sprites/text.png", "not a PNG file"},
      {"Sprite", "sprites/none.png", "cannot open the file"},
      {"Mesh", "models/pipe.obj", "is a named pipe, not a regular file"},
      {"Mesh", "models/long.obj", "is 33554433 bytes, over the cap of 33554432 bytes"},
      {"Font", "fonts/pipe.ttf", "is a named pipe, not a regular file"},
      {"Font", "fonts/long.ttf", "is 33554433 bytes, over the cap of 33554432 bytes"},
      {"Font", "fonts/text.ttf", "not a TrueType font"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "a" + std::to_string(++n) + ".asset.json";
    const std::string error = Error(name, c.type, c.file);
    EXPECT_EQ(error.rfind(name + ": file: " + c.file + ": " + c.expected, 0), 0u) << error;
  }
}

TEST_F(AssetFilesTest, AReadablePictureLoads) {
  Write(root_ / "good.asset.json", R"({"asset": "Sprite", "file": "sprites/good.png"})");
  auto* sprite = w_.world.content().LoadAsset<Sprite>("good.asset.json");
  EXPECT_EQ(sprite->image().width, 3);
  EXPECT_EQ(sprite->image().height, 2);
}

}  // namespace
}  // namespace engine
