// Recording a run: each frame's time, screen size, pauses and input events as they come, in as
// few bytes as a replay needs (an idle frame costs a count).
#include "engine/core/recording.h"

#include <cstring>
#include <optional>
#include <string>

#include "engine/core/detail/recording_format.h"
#include "engine/core/world.h"

namespace engine {

using namespace detail;

struct Recorder::Encoder {
  std::optional<float> frameTime;
  std::optional<Vector2> screenSize;
  LastPositions last;
  uint64_t idle = 0;  // frames with nothing new since the last record

  // What a frame brings that the records before it did not say; 0 for an idle frame.
  uint8_t NewIn(float elapsed, Vector2 screen, bool pauses, bool events) const {
    uint8_t flags = 0;
    uint32_t timeBits = 0, lastBits = 0;
    std::memcpy(&timeBits, &elapsed, sizeof timeBits);
    if (frameTime) std::memcpy(&lastBits, &*frameTime, sizeof lastBits);
    if (!frameTime || timeBits != lastBits) flags |= HAS_FRAME_TIME;
    if (!screenSize || !SameBits(*screenSize, screen)) flags |= HAS_SCREEN_SIZE;
    if (pauses) flags |= HAS_PAUSES;
    if (events) flags |= HAS_EVENTS;
    return flags;
  }

  // An event; a pointer's or finger's position only when it moved since it was last written.
  void PutEvent(std::string& out, const Input::RawEvent& e) {
    uint8_t tag = static_cast<uint8_t>(e.kind) | (e.down ? EVENT_DOWN : 0);
    std::optional<Vector2> scratch;
    bool same = false;
    if (e.kind != Input::RawEvent::KeyEvent) {
      std::optional<Vector2>* before = last.Find(e, scratch);
      same = *before && SameBits(**before, e.position);
      if (same) tag |= EVENT_SAME_POSITION;
    }
    out += static_cast<char>(tag);
    if (e.kind == Input::RawEvent::KeyEvent) out += static_cast<char>(static_cast<int>(e.key));
    if (e.kind == Input::RawEvent::TouchEvent) PutVarint(out, ZigZag(e.id));
    if (e.kind != Input::RawEvent::KeyEvent && !same) {
      PutFloat(out, e.position.x);
      PutFloat(out, e.position.y);
      last.Set(e);
    }
  }
};

namespace {

// Why a frame cannot be recorded (`frame` counts from 1), or empty.
std::string BeyondBounds(float elapsed, Vector2 screen, uint64_t frame) {
  if (frame > MAX_RECORDED_FRAMES)
    return "the run is longer than a recording may hold (" + std::to_string(MAX_RECORDED_FRAMES) +
           " frames, a day at 60 frames a second)";
  if (!FrameTimeInBounds(elapsed))
    return "frame " + std::to_string(frame) + " was given a frame time of " + NumberText(elapsed) +
           " s, outside 0 to " + NumberText(MAX_RECORDED_FRAME_TIME) + " s (a week)";
  if (!ScreenSideInBounds(screen.x) || !ScreenSideInBounds(screen.y))
    return "frame " + std::to_string(frame) + " had a screen of " + NumberText(screen.x) + " x " +
           NumberText(screen.y) + " pixels, not whole pixels from 1 to " +
           std::to_string(MAX_RECORDED_SCREEN_SIDE) + " a side";
  return {};
}

}  // namespace

Recorder::Recorder() = default;
Recorder::~Recorder() {
  Detach();
}

void Recorder::Attach(World& world) {
  Detach();
  world_ = &world;
  randomState_ = Random::GetState();
  encoder_ = std::make_unique<Encoder>();
  body_.clear();
  frames_ = 0;
  problem_.clear();
  world.input().onQueued = [this](const Input::RawEvent& e) { pendingEvents_.push_back(e); };
}

void Recorder::Detach() {
  if (world_) world_->input().onQueued = nullptr;
  world_ = nullptr;
}

void Recorder::BeforeStep(World& world, float elapsed) {
  if (!encoder_ || !problem_.empty()) return;
  Encoder& enc = *encoder_;
  Vector2 screen = world.input().screenSize();
  problem_ = BeyondBounds(elapsed, screen, static_cast<uint64_t>(frames_) + 1);
  if (!problem_.empty()) return;
  uint8_t flags = enc.NewIn(elapsed, screen, !pendingPauses_.empty(), !pendingEvents_.empty());
  ++frames_;
  if (flags == 0 && enc.idle < MAX_IDLE_FRAMES_IN_A_ROW) {
    ++enc.idle;
    return;
  }
  // A long idle stretch is cut by a record that says the frame time again.
  if (flags == 0) flags = HAS_FRAME_TIME;
  PutVarint(body_, enc.idle);
  enc.idle = 0;
  body_ += static_cast<char>(flags);
  if (flags & HAS_FRAME_TIME) {
    PutFloat(body_, elapsed);
    enc.frameTime = elapsed;
  }
  if (flags & HAS_SCREEN_SIZE) {
    PutFloat(body_, screen.x);
    PutFloat(body_, screen.y);
    enc.screenSize = screen;
  }
  if (flags & HAS_PAUSES) {
    PutVarint(body_, pendingPauses_.size());
    for (bool p : pendingPauses_) body_ += static_cast<char>(p ? 1 : 0);
    pendingPauses_.clear();
  }
  if (flags & HAS_EVENTS) {
    PutVarint(body_, pendingEvents_.size());
    for (const Input::RawEvent& e : pendingEvents_) enc.PutEvent(body_, e);
    pendingEvents_.clear();
  }
}

std::string Recorder::Encode(RecordingHeader header) const {
  header.randomState = randomState_;
  std::string headerText = HeaderText(header);
  std::string out(MAGIC, MAGIC_SIZE);
  PutVarint(out, headerText.size());
  out += headerText;
  out += body_;
  PutVarint(out, encoder_ ? encoder_->idle : 0);
  out += static_cast<char>(END_OF_FRAMES);
  PutVarint(out, static_cast<uint64_t>(frames_));
  uint64_t sum = Fnv1a64(out.data(), out.size());
  for (int i = 0; i < 8; ++i) out += static_cast<char>((sum >> (8 * i)) & 0xff);
  return out;
}

}  // namespace engine
