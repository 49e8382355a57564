// Recordings: what a run is given comes back bit for bit, a replay reaches the recorded run's
// state digest frame by frame, and a damaged file is refused with a reason, never a crash.
#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/detail/recording_format.h"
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

// Files made by hand, record by record, to reach the bounds a recorder never writes past.
namespace forged {

using detail::PutFloat;
using detail::PutVarint;

nlohmann::json Header() {
  return {{"formatVersion", 1},
          {"gameVersion", "test 1"},
          {"contentDigest", "0123456789abcdef"},
          {"random", {1, 2, 3, 4}},
          {"seed", nullptr},
          {"scene", "Test"},
          {"size", {1280, 720}},
          {"startFiles", nlohmann::json::object()}};
}

// A frame record after `idleBefore` idle frames: the flags, then the payload.
std::string Record(uint64_t idleBefore, uint8_t flags, const std::string& payload = {}) {
  std::string out;
  PutVarint(out, idleBefore);
  out += static_cast<char>(flags);
  return out + payload;
}
std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) PutFloat(out, v);
  return out;
}
// The first frame as a recorder writes it: its frame time and screen size.
std::string First(float frameTime = 1.0f / 60, float width = 1280, float height = 720) {
  return Record(0, detail::HAS_FRAME_TIME | detail::HAS_SCREEN_SIZE,
                Floats({frameTime, width, height}));
}
std::string End(uint64_t idleBefore, uint64_t total) {
  std::string out;
  PutVarint(out, idleBefore);
  out += static_cast<char>(detail::END_OF_FRAMES);
  PutVarint(out, total);
  return out;
}

// The whole file: magic, header, the frames (ending with End) and the checksum.
std::string File(const std::string& frames, const nlohmann::json& header = Header()) {
  const std::string text = header.dump();
  std::string out(detail::MAGIC, detail::MAGIC_SIZE);
  PutVarint(out, text.size());
  out += text + frames;
  const uint64_t sum = Fnv1a64(out.data(), out.size());
  for (int i = 0; i < 8; ++i) out += static_cast<char>((sum >> (8 * i)) & 0xff);
  return out;
}

nlohmann::json WithStartFile(const std::string& name) {
  nlohmann::json h = Header();
  h["startFiles"][name] = "{}";
  return h;
}
nlohmann::json WithSize(int width, int height) {
  nlohmann::json h = Header();
  h["size"] = {width, height};
  return h;
}

}  // namespace forged

// Every value a replay would be given is bounded: screen sizes, frame times, the names of the
// files it writes, and the frames a file of its length may hold; each refusal names the field
// (and the frame), and what is within the bounds reads.
TEST(RecordingTest, ValuesBeyondTheBoundsAreRefusedNamingTheirField) {
  using namespace forged;
  const std::string idle = Record(0, detail::HAS_FRAME_TIME, Floats({1.0f / 60}));
  struct Case {
    const char* what;
    std::string file;
    const char* says;  // nullptr: it reads
  };
  const Case cases[] = {
      {"a plain recording", File(First() + End(5, 6)), nullptr},
      {"header size 0", File(First() + End(0, 1), WithSize(0, 720)),
       "its header is broken: \"size\" is not [width, height] in pixels from 1 to 16384"},
      {"header size -1", File(First() + End(0, 1), WithSize(1280, -1)),
       "its header is broken: \"size\" is not [width, height]"},
      {"a NUL in a start file's name", File(First() + End(0, 1), WithStartFile({"save\0x", 6})),
       "\"startFiles\" names \"save\\u0000x\", which is not a plain file name"},
      {"a folder in a start file's name", File(First() + End(0, 1), WithStartFile("../save")),
       "\"startFiles\" names \"../save\", which is not a plain file name"},
      {"an absolute start file", File(First() + End(0, 1), WithStartFile("/etc/save")),
       "\"startFiles\" names \"/etc/save\""},
      {"a start file named ..", File(First() + End(0, 1), WithStartFile("..")),
       "\"startFiles\" names \"..\""},
      {"frame time 1e30", File(First(1e30f) + End(0, 1)),
       "frame 1's frame time is 1e+30 s, outside 0 to 604800 s (a week)"},
      {"frame time -1", File(First(-1) + End(0, 1)), "frame 1's frame time is -1 s"},
      {"frame time a week", File(First(604800) + End(0, 1)), nullptr},
      {"frame time infinite", File(First(INFINITY) + End(0, 1)),
       "a frame time is not a finite number"},
      {"screen 0", File(First(1.0f / 60, 0, 720) + End(0, 1)),
       "frame 1's screen size is 0 x 720, not whole pixels from 1 to 16384 a side"},
      {"screen -1", File(First(1.0f / 60, 1280, -1) + End(0, 1)),
       "frame 1's screen size is 1280 x -1"},
      {"screen not whole", File(First(1.0f / 60, 1280.5f, 720) + End(0, 1)),
       "frame 1's screen size is 1280.5 x 720"},
      {"screen too large", File(First(1.0f / 60, 16385, 720) + End(0, 1)),
       "frame 1's screen size is 16385 x 720"},
      {"a later frame's screen",
       File(First() + Record(3, detail::HAS_SCREEN_SIZE, Floats({0, 0})) + End(0, 5)),
       "frame 5's screen size is 0 x 0"},
      {"10 million idle frames", File(First() + End(9'999'999, 10'000'000)),
       "frame 1 is followed by 9999999 idle frames, more than the 1000 a frame record may be "
       "followed by"},
      {"1001 idle frames in a row", File(First() + idle + End(1001, 1003)),
       "frame 2 is followed by 1001 idle frames"},
      {"1000 idle frames in a row", File(First() + idle + End(1000, 1002)), nullptr},
      {"pauses without a pause", File(First() + Record(0, detail::HAS_PAUSES, {'\0'}) + End(0, 2)),
       "frame 2 says it has pauses but holds none"},
      {"events without an event", File(First() + Record(0, detail::HAS_EVENTS, {'\0'}) + End(0, 2)),
       "frame 2 says it has events but holds none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = ErrorOf(c.file);
    if (!c.says)
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

// However its records are laid out, a file holds at most a day of frames at 60 a second.
TEST(RecordingTest, AFileHoldsAtMostADayOfFrames) {
  using namespace forged;
  const std::string again = Record(1000, detail::HAS_FRAME_TIME, Floats({1.0f / 60}));
  std::string frames = First();
  uint64_t total = 1;
  while (total + 1001 <= MAX_RECORDED_FRAMES) {
    frames += again;
    total += 1001;
  }
  const uint64_t rest = MAX_RECORDED_FRAMES - total;
  ASSERT_LT(rest, 1000u);
  Recording full = DecodeRecording(File(frames + End(rest, MAX_RECORDED_FRAMES)));
  EXPECT_EQ(full.frameCount(), MAX_RECORDED_FRAMES);
  EXPECT_NE(ErrorOf(File(frames + End(rest + 1, MAX_RECORDED_FRAMES + 1)))
                .find("more frames than a recording may hold (5184000, a day at 60 frames a "
                      "second)"),
            std::string::npos);
}

// The recorder writes within the same bounds: a long idle stretch costs a few bytes per 1,000
// frames and plays back frame for frame; a frame beyond the bounds ends the recording, saying
// why, so no file it writes is one the reader refuses.
TEST(RecordingTest, TheRecorderRecordsWithinTheBounds) {
  TestWorld w;
  w.world.input().SetScreenSize({1280, 720});
  Recorder recorder;
  recorder.Attach(w.world);
  for (int i = 0; i < 5000; ++i) recorder.BeforeStep(w.world, 1.0f / 60);
  EXPECT_EQ(recorder.problem(), "");
  RecordingHeader header;
  header.width = 1280;
  header.height = 720;
  std::string file = recorder.Encode(header);
  Recording r = DecodeRecording(file);
  EXPECT_EQ(r.frameCount(), 5000u);
  EXPECT_LT(file.size(), 300u);
  uint64_t stepped = 0;
  for (Replayer replayer(r); !replayer.done(); ++stepped) replayer.Step(w.world);
  EXPECT_EQ(stepped, 5000u);

  struct Case {
    const char* what;
    float frameTime;
    Vector2 screen;
    const char* says;
  } cases[] = {
      {"frame time 1e30",
       1e30f,
       {1280, 720},
       "frame 3 was given a frame time of 1e+30 s, outside 0 to 604800 s"},
      {"frame time NaN", NAN, {1280, 720}, "frame 3 was given a frame time of nan s"},
      {"no screen", 1.0f / 60, {0, 0}, "frame 3 had a screen of 0 x 0 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder bad;
    bad.Attach(w.world);
    w.world.input().SetScreenSize({1280, 720});
    bad.BeforeStep(w.world, 1.0f / 60);
    bad.BeforeStep(w.world, 0.02f);
    w.world.input().SetScreenSize(c.screen);
    bad.BeforeStep(w.world, c.frameTime);
    w.world.input().SetScreenSize({1280, 720});
    bad.BeforeStep(w.world, 1.0f / 60);
    EXPECT_NE(bad.problem().find(c.says), std::string::npos) << bad.problem();
    EXPECT_EQ(bad.frames(), 2) << "nothing is recorded after it";
    EXPECT_EQ(DecodeRecording(bad.Encode(header)).frameCount(), 2u);
  }

  Recorder day;
  day.Attach(w.world);
  for (uint64_t i = 0; i < MAX_RECORDED_FRAMES; ++i) day.BeforeStep(w.world, 1.0f / 60);
  EXPECT_EQ(day.problem(), "");
  day.BeforeStep(w.world, 1.0f / 60);
  EXPECT_NE(day.problem().find("the run is longer than a recording may hold"), std::string::npos);
  EXPECT_EQ(DecodeRecording(day.Encode(header)).frameCount(), MAX_RECORDED_FRAMES);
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
