// Content that would make a load wait for ever, read without end or build without end: paths
// outside the content folder, files that are not regular files, files over the cap and
// instances that multiply. Each is refused with the file, the place and the bound; and a quit
// asked for during a load stops it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "tests/engine/core/test_types.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::Holder;
using testing::TestWorld;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A template that instances `child` `count` times.
std::string Instances(const std::string& child, int count) {
  std::string children;
  for (int i = 0; i < count; ++i)
    children += (i ? ", " : "") + std::string("{\"template\": \"") + child + "\"}";
  return "{\"children\": [" + children + "]}";
}

// A content folder beside a file outside it, with a named pipe, a link to a device, a link to a
// socket and a sparse file over the cap in place of templates.
class ContentBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Holder::StaticType();
    Write(dir_ / "outside.template.json", "{}");
    Write(dir_ / "outside.asset.json", R"({"asset": "Settings"})");
    fs::create_directories(root_ / "templates");
    ASSERT_EQ(mkfifo((root_ / "templates/pipe.template.json").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", root_ / "templates/device.template.json");
    // A socket's path is short by law; the link to it need not be.
    socketPath_ = "/tmp/bricktown-socket-" + std::to_string(getpid());
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath_.copy(address.sun_path, sizeof address.sun_path - 1);
    ::unlink(socketPath_.c_str());
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(socketPath_, root_ / "templates/socket.template.json");
    Write(root_ / "templates/long.template.json", "");
    fs::resize_file(root_ / "templates/long.template.json", Content::MAX_FILE_BYTES + 1);
  }
  void TearDown() override {
    ::close(socket_);
    ::unlink(socketPath_.c_str());
    Application::ClearQuitRequest();
    fs::remove_all(dir_);
  }

  // The error of loading a scene whose one object is `object`.
  std::string SceneError(const std::string& object) {
    Write(root_ / "scenes/Bad.scene.json", "{\"objects\": [" + object + "]}");
    TestWorld w(Settings());
    try {
      w.world.LoadScene("Bad");
    } catch (const ContentError& e) {
      return e.what();
    }
    return "(loaded)";
  }
  WorldSettings Settings() const {
    WorldSettings s = TestWorld::DefaultSettings();
    s.contentRoot = root_;
    return s;
  }

  const fs::path dir_ = testing::FreshTempDir("content-bounds");
  const fs::path root_ = dir_ / "content";
  std::string socketPath_;
  int socket_ = -1;
};

TEST_F(ContentBoundsTest, PathsOutsideTheFolderAndFilesThatAreNotRegularAreRefused) {
  struct Case {
    std::string object;
    std::string expected;  // after "scenes/Bad.scene.json: objects[0]."
  };
  const std::string outside = (dir_ / "outside.template.json").string();
  const Case cases[] = {
      {R"({"template": ")" + outside + "\"}",
       "template: " + outside +
           ": is an absolute path; content paths are relative to the content folder and stay "
           "inside it"},
      {R"({"template": "../outside.template.json"})",
       "template: ../outside.template.json: climbs out with \"..\""},
      {R"({"template": "templates/../../outside.template.json"})",
       "template: templates/../../outside.template.json: climbs out with \"..\""},
      {R"({"components": [{"component": "Holder", "settings": "../outside.asset.json"}]})",
       "components[0].settings: ../outside.asset.json: climbs out with \"..\""},
      {R"({"template": "templates/pipe.template.json"})",
       "template: templates/pipe.template.json: is a named pipe, not a regular file"},
      {R"({"template": "templates/device.template.json"})",
       "template: templates/device.template.json: is a character device, not a regular file"},
      {R"({"template": "templates/socket.template.json"})",
       "template: templates/socket.template.json: is a socket, not a regular file"},
      {R"({"template": "templates/long.template.json"})",
       "template: templates/long.template.json: is 16777217 bytes, over the cap of 16777216 "
       "bytes"},
  };
  for (const Case& c : cases) {
    const std::string error = SceneError(c.object);
    EXPECT_EQ(error.rfind("scenes/Bad.scene.json: objects[0]." + c.expected, 0), 0u) << error;
  }
}

// 76 KB of templates, ten instances of ten instances five deep, would make 111,111 objects; 300
// components instanced a thousand times would make 300,000.
TEST_F(ContentBoundsTest, InstancesCountWithEverythingTheyCopy) {
  Write(root_ / "templates/n0.template.json", "{}");
  for (int depth = 1; depth <= 5; ++depth)
    Write(root_ / ("templates/n" + std::to_string(depth) + ".template.json"),
          Instances("templates/n" + std::to_string(depth - 1) + ".template.json", 10));
  // The root and nine copies of n4 make 100,000 objects; the tenth copy passes the bound.
  EXPECT_EQ(SceneError(R"({"template": "templates/n5.template.json"})"),
            "scenes/Bad.scene.json: objects[0].template: templates/n5.template.json: "
            "children[9].template: the file builds more than 100000 objects (a template instance "
            "counts with every object it copies)");

  std::string components;
  for (int i = 0; i < 300; ++i)
    components += (i ? ", " : "") + std::string(R"({"component": "Holder"})");
  Write(root_ / "templates/busy.template.json", "{\"components\": [" + components + "]}");
  Write(root_ / "templates/crowd.template.json", Instances("templates/busy.template.json", 1000));
  EXPECT_EQ(SceneError(R"({"template": "templates/crowd.template.json"})"),
            "scenes/Bad.scene.json: objects[0].template: templates/crowd.template.json: "
            "children[833].template: the file builds more than 250000 components (a template "
            "instance counts with every component it copies)");
}

// A signal or a closed window asks the program to quit; a load under way then stops at its next
// object instead of reading on, it is not taken for bad content, and the scene in place stays.
TEST_F(ContentBoundsTest, AQuitStopsALoadWithoutCallingTheContentBad) {
  Write(root_ / "templates/one.template.json", R"({"components": [{"component": "Holder"}]})");
  Write(root_ / "scenes/Good.scene.json", R"({"objects": [{"name": "Kept"}]})");
  TestWorld w(Settings());
  w.world.LoadScene("Good");
  Application::Quit();
  try {
    w.world.content().LoadTemplate("templates/one.template.json");
    ADD_FAILURE() << "the load went on after the quit";
  } catch (const LoadStopped& e) {
    EXPECT_STREQ(
        e.what(),
        "templates/one.template.json: the load was stopped: the program was asked to quit");
  }
  EXPECT_THROW(w.world.LoadScene("Good"), LoadStopped);
  EXPECT_EQ(w.world.content().firstError(), "");
  EXPECT_TRUE(w.world.activeScene().roots().size() == 1 &&
              w.world.activeScene().roots()[0]->name() == "Kept");
  Application::ClearQuitRequest();
  EXPECT_NE(w.world.content().LoadTemplate("templates/one.template.json"), nullptr);
}

// Many components on one object load, and look-ups order them, in work that grows with their
// number: their places are known, not searched for in the object's list at each comparison
// (which made 32,000 of them take seconds).
TEST_F(ContentBoundsTest, TwentyThousandComponentsOnOneObjectCostWorkInProportion) {
  constexpr int N = 20000;
  std::string components;
  for (int i = 0; i < N; ++i)
    components += (i ? ", " : "") + std::string(R"({"component": "Holder", "count": )") +
                  std::to_string(i) + "}";
  Write(root_ / "templates/many.template.json", "{\"components\": [" + components + "]}");
  TestWorld w(Settings());
  const uint64_t before = SceneObject::componentRenumberCount();
  SceneObject* many = Instantiate(*w.world.content().LoadTemplate("templates/many.template.json"));
  w.Frame();  // every hook in hierarchy order
  auto holders = FindAll<Holder>();
  ASSERT_EQ(holders.size(), static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) ASSERT_EQ(holders[i]->count, i);
  EXPECT_EQ(SceneObject::componentRenumberCount(), before);

  // A change renumbers the list once, not at every comparison.
  Destroy(holders[N / 2]);
  many->AddComponent<Holder>()->count = N;
  w.Frame();
  holders = FindAll<Holder>();
  ASSERT_EQ(holders.size(), static_cast<size_t>(N));
  EXPECT_EQ(holders[N / 2]->count, N / 2 + 1);
  EXPECT_EQ(holders.back()->count, N);
  EXPECT_LE(SceneObject::componentRenumberCount() - before, static_cast<uint64_t>(N + 1));
}

}  // namespace
}  // namespace engine
