// Recordings: what a run is given comes back bit for bit, a replay reaches the recorded run's
// state digest frame by frame, and a damaged file is refused with a reason, never a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/recording.h"
#include "engine/core/state_digest.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Moves by the keys and the first finger, and draws random numbers, so that every input and
// the generator's state show in its pose; counts presses as described state.
class Steered : public Behaviour {
  ENGINE_TYPE(Steered, Behaviour)
 public:
  static void Describe(TypeBuilder<Steered>& t) { t.State(&Steered::presses); }
  int presses = 0;

 protected:
  void Update() override {
    Vector3 p = transform().localPosition();
    if (Input::GetKey(Key::Right)) p.x += 0.5f * Time::FrameTime();
    if (Input::GetKeyDown(Key::Space)) ++presses;
    for (const Finger& f : Input::Fingers())
      p.z += (f.screenPosition.x - f.startScreenPosition.x) * 0.001f;
    p.y = Random::Value();
    transform().SetLocalPosition(p);
  }
  void OnApplicationPause(bool paused) override { presses += paused ? 100 : 1000; }
};

struct Script {
  float frameTime = 1.0f / 60.0f;
  std::vector<Input::RawEvent> events;
  std::optional<Vector2> screen;
  std::optional<bool> pause;
};

// A run of a few frames with every kind of input: keys, the pointer, two fingers (one held
// still, so its position repeats), a pause and a resume, a resize and uneven frame times.
std::vector<Script> ScriptedRun() {
  using E = Input::RawEvent;
  std::vector<Script> frames(40);
  frames[2].events = {{E::KeyEvent, Key::Right, 0, {}, true}};
  frames[3].events = {{E::TouchEvent, Key::None, 1, {100.25f, 40}, true},
                      {E::KeyEvent, Key::Space, 0, {}, true}};
  for (int i = 4; i < 20; ++i)
    frames[static_cast<size_t>(i)].events = {
        {E::TouchEvent, Key::None, 1, {100.25f + i, 40}, true}};
  frames[8].events.push_back({E::TouchEvent, Key::None, 7, {5, 5}, true});
  frames[9].events.push_back({E::TouchEvent, Key::None, 7, {5, 5}, true});  // held still
  frames[10].events.push_back({E::TouchEvent, Key::None, 7, {5, 5}, false});
  frames[12].pause = true;
  frames[13].pause = false;
  frames[15].screen = Vector2{720, 1280};
  frames[16].frameTime = 0.031f;
  frames[17].frameTime = 0.002f;
  frames[21].events = {{E::TouchEvent, Key::None, 1, {130, 41}, false},
                       {E::PointerEvent, Key::None, 0, {3, 4}, true}};
  frames[22].events = {{E::PointerEvent, Key::None, 0, {3, 4}, false},
                       {E::KeyEvent, Key::Right, 0, {}, false}};
  return frames;
}

SceneObject* MakeScene(TestWorld& w) {
  SceneObject* o = w.Object("Steered");
  o->AddComponent<Steered>();
  w.Object("Still");
  return o;
}

// Runs the script with a recorder; the digest after every frame goes to `digests`.
std::string RecordScript(std::vector<uint64_t>& digests) {
  TestWorld w;
  Recorder recorder;
  recorder.Attach(w.world);
  MakeScene(w);
  for (const Script& s : ScriptedRun()) {
    if (s.screen) w.world.input().SetScreenSize(*s.screen);
    if (s.pause) {
      recorder.ApplicationPaused(*s.pause);
      w.world.SendApplicationPause(*s.pause);
    }
    for (const auto& e : s.events) w.world.input().Queue(e);
    recorder.BeforeStep(w.world, s.frameTime);
    w.world.Step(s.frameTime);
    digests.push_back(StateDigest(w.world));
  }
  RecordingHeader header;
  header.gameVersion = "test 1";
  header.contentDigest = "0123456789abcdef";
  header.scene = "Test";
  header.width = 1280;
  header.height = 720;
  header.startFiles = {{"savegame.json", "{\"a\": 1}"}};
  return recorder.Encode(header);
}

TEST(RecordingTest, AReplayReachesTheRecordedStateOnEveryFrame) {
  std::vector<uint64_t> recorded;
  std::string file = RecordScript(recorded);
  Recording r = DecodeRecording(file);
  EXPECT_EQ(r.frameCount(), ScriptedRun().size());
  EXPECT_EQ(r.header.gameVersion, "test 1");
  ASSERT_EQ(r.header.startFiles.size(), 1u);
  EXPECT_EQ(r.header.startFiles[0].second, "{\"a\": 1}");

  TestWorld w;
  Random::SetState(r.header.randomState);
  MakeScene(w);
  Replayer replayer(r);
  std::vector<uint64_t> replayed;
  while (!replayer.done()) {
    replayer.Step(w.world);
    replayed.push_back(StateDigest(w.world));
  }
  EXPECT_EQ(replayed, recorded);
  EXPECT_EQ(w.world.FindFirst<Steered>()->presses, 1 + 100 + 1000);
  // Idle frames cost next to nothing: 40 frames of a few events each.
  EXPECT_LT(file.size(), 600u);
}

TEST(RecordingTest, TheDigestSeesPosesDescribedStateAndTheGenerator) {
  TestWorld w;
  SceneObject* o = MakeScene(w);
  w.Frame();
  const uint64_t before = StateDigest(w.world);
  EXPECT_EQ(StateDigest(w.world), before);

  o->GetComponent<Steered>()->presses = 5;
  EXPECT_NE(StateDigest(w.world), before);
  o->GetComponent<Steered>()->presses = 0;
  EXPECT_EQ(StateDigest(w.world), before);

  Vector3 p = o->transform().localPosition();
  o->transform().SetLocalPosition({std::nextafter(p.x, 1.0f), p.y, p.z});
  EXPECT_NE(StateDigest(w.world), before);
  o->transform().SetLocalPosition(p);

  Random::State saved = Random::GetState();
  Random::NextBits();
  EXPECT_NE(StateDigest(w.world), before);
  Random::SetState(saved);
  EXPECT_EQ(StateDigest(w.world), before);

  // A count hashes the same whatever the width of its type (size_t is 32 bits on the web).
  StateHasher wide, narrow, negative, wideNegative;
  wide.Add(size_t{3});
  narrow.Add(uint32_t{3});
  negative.Add(int32_t{-2});
  wideNegative.Add(int64_t{-2});
  EXPECT_EQ(wide.value(), narrow.value());
  EXPECT_EQ(negative.value(), wideNegative.value());

  // The parts name where the state sits, so two runs that part can be told apart there.
  std::vector<StatePart> parts = StateDigestParts(w.world);
  auto steered = std::find_if(parts.begin(), parts.end(),
                              [](const StatePart& s) { return s.type == "Steered"; });
  ASSERT_NE(steered, parts.end());
  EXPECT_NE(steered->where.find("/Steered#1"), std::string::npos) << steered->where;
}

// Sets the checksum of a file whose bytes were changed, so the reader gets past it.
std::string Resealed(std::string bytes) {
  const size_t end = bytes.size() - 8;
  uint64_t sum = Fnv1a64(bytes.data(), end);
  for (size_t i = 0; i < 8; ++i) bytes[end + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
  return bytes;
}

std::string ErrorOf(const std::string& bytes) {
  try {
    DecodeRecording(bytes);
  } catch (const RecordingError& e) {
    return e.what();
  }
  return "";
}

TEST(RecordingTest, ACutOrDamagedFileIsRefusedWithItsReason) {
  std::vector<uint64_t> ignored;
  const std::string file = RecordScript(ignored);
  EXPECT_EQ(ErrorOf(""), "it is not a recording (it does not begin with \"bricktown-recording\")");
  EXPECT_EQ(ErrorOf("{\"level\": 3}"),
            "it is not a recording (it does not begin with \"bricktown-recording\")");
  for (size_t cut = 20; cut < file.size(); ++cut) {
    std::string why = ErrorOf(file.substr(0, cut));
    ASSERT_TRUE(why.find("cut short") != std::string::npos) << cut << ": " << why;
  }
  for (size_t at = 20; at < file.size(); ++at) {
    std::string bad = file;
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    ASSERT_NE(ErrorOf(bad), "") << at;
  }
  // Another format version is refused as such, before anything else of the header is read.
  std::string other = file;
  auto at = other.find("\"formatVersion\":1");
  ASSERT_NE(at, std::string::npos);
  other[at + std::strlen("\"formatVersion\":")] = '7';
  EXPECT_EQ(ErrorOf(Resealed(other)),
            "it is a recording of format version 7; this game plays back version 1 only (record it "
            "again with this game)");
}

// Mutations that keep the checksum right reach the header and frame readers: each must give a
// recording or a RecordingError, nothing else.
TEST(RecordingTest, MutatedFilesWithARightChecksumNeverCrashTheReader) {
  std::vector<uint64_t> ignored;
  const std::string file = RecordScript(ignored);
  Random::Seed(7);
  int refused = 0;
  for (int run = 0; run < 3000; ++run) {
    std::string bad = file;
    int edits = 1 + Random::Range(0, 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = 20 + static_cast<size_t>(Random::Range(0, static_cast<int>(bad.size()) - 28));
      switch (Random::Range(0, 3)) {
        case 0:
          bad[at] = static_cast<char>(Random::NextBits());
          break;
        case 1:
          bad.erase(at, 1 + static_cast<size_t>(Random::Range(0, 8)));
          break;
        default:
          bad.insert(at, 1 + static_cast<size_t>(Random::Range(0, 8)),
                     static_cast<char>(Random::NextBits()));
          break;
      }
      if (bad.size() < 40) break;
    }
    try {
      Recording r = DecodeRecording(Resealed(bad));
      (void)r.frameCount();
    } catch (const RecordingError&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace engine
