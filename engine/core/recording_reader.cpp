// Playing a recording back: the file checked and read into frames, and each frame's input
// queued again before the world's step.
#include "engine/core/recording.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/detail/recording_format.h"
#include "engine/core/world.h"

namespace engine {

using namespace detail;

namespace {

// The file's envelope: it begins as a recording and its checksum matches. Returns where the
// checksum begins (the end of what is read).
size_t CheckEnvelope(const std::string& bytes) {
  if (bytes.size() < MAGIC_SIZE || bytes.compare(0, MAGIC_SIZE, MAGIC) != 0)
    throw RecordingError("it is not a recording (it does not begin with \"bricktown-recording\")");
  if (bytes.size() < MAGIC_SIZE + CHECKSUM_SIZE + 3)
    throw RecordingError("it is cut short (" + std::to_string(bytes.size()) + " bytes)");
  const size_t end = bytes.size() - CHECKSUM_SIZE;
  uint64_t stored = 0;
  for (size_t i = 0; i < 8; ++i)
    stored |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[end + i])) << (8 * i);
  if (Fnv1a64(bytes.data(), end) != stored)
    throw RecordingError("it is cut short or damaged: its checksum does not match its content");
  return end;
}

RecordingHeader ReadHeader(Reader& in, size_t fileSize) {
  uint64_t headerSize = in.Varint("the header's length");
  std::string headerText =
      in.Bytes(static_cast<size_t>(std::min<uint64_t>(headerSize, fileSize)), "the header");
  return HeaderFromText(headerText);
}

// Reads the frame records into a recording; what a record leaves out (the frame time, the
// screen size, a finger's position) is what the records before it last said.
class FrameReader {
 public:
  FrameReader(Reader& in, std::vector<RecordedFrame>& frames) : in_(in), frames_(frames) {}

  // Every record up to the end marker, which must close the file.
  void ReadAll() {
    while (ReadRecord()) {
    }
  }

 private:
  // One record and the idle frames before it; false at the end marker.
  bool ReadRecord() {
    AddIdle(in_.Varint("a frame"));
    uint8_t flags = in_.Byte("a frame");
    if (flags == END_OF_FRAMES) {
      ReadEnd();
      return false;
    }
    if (flags & ~(HAS_FRAME_TIME | HAS_SCREEN_SIZE | HAS_PAUSES | HAS_EVENTS))
      in_.Fail("a frame of an unknown kind");
    if (flags == 0) in_.Fail("a frame record with nothing in it");
    if (count_ >= MAX_RECORDED_FRAMES) TooManyFrames();
    RecordedFrame f;
    if (flags & HAS_FRAME_TIME) {
      frameTime_ = in_.Float("a frame time");
      if (!FrameTimeInBounds(*frameTime_))
        in_.Fail(Frame() + "'s frame time is " + NumberText(*frameTime_) + " s, outside 0 to " +
                 NumberText(MAX_RECORDED_FRAME_TIME) + " s (a week)");
    }
    if (flags & HAS_SCREEN_SIZE) {
      Vector2 s;
      s.x = in_.Float("a screen size");
      s.y = in_.Float("a screen size");
      if (!ScreenSideInBounds(s.x) || !ScreenSideInBounds(s.y))
        in_.Fail(Frame() + "'s screen size is " + NumberText(s.x) + " x " + NumberText(s.y) +
                 ", not whole pixels from 1 to " + std::to_string(MAX_RECORDED_SCREEN_SIDE) +
                 " a side");
      screen_ = s;
    }
    if (!frameTime_ || !screen_) in_.Fail("the first frame has no frame time or screen size");
    f.frameTime = *frameTime_;
    f.screenSize = *screen_;
    if (flags & HAS_PAUSES) ReadPauses(f.pauses);
    if (flags & HAS_EVENTS) ReadEvents(f.events);
    frames_.push_back(std::move(f));
    ++count_;
    return true;
  }

  // Idle frames repeat the record before them, so none may come first, and a record is
  // followed by at most MAX_IDLE_FRAMES_IN_A_ROW: the frames of a file are bounded by its length.
  void AddIdle(uint64_t idle) {
    if (idle == 0) return;
    if (frames_.empty()) in_.Fail("idle frames come before the first frame");
    if (idle > MAX_IDLE_FRAMES_IN_A_ROW)
      in_.Fail("frame " + std::to_string(count_) + " is followed by " + std::to_string(idle) +
               " idle frames, more than the " + std::to_string(MAX_IDLE_FRAMES_IN_A_ROW) +
               " a frame record may be followed by");
    if (count_ + idle > MAX_RECORDED_FRAMES) TooManyFrames();
    frames_.back().idleAfter = static_cast<uint32_t>(idle);
    count_ += idle;
  }

  // The frame about to be read, counted from 1 as a run counts its frames.
  std::string Frame() const { return "frame " + std::to_string(count_ + 1); }
  [[noreturn]] void TooManyFrames() const {
    in_.Fail("more frames than a recording may hold (" + std::to_string(MAX_RECORDED_FRAMES) +
             ", a day at 60 frames a second)");
  }

  // The end marker's frame count must be the frames read, and nothing may follow it.
  void ReadEnd() {
    uint64_t total = in_.Varint("the frame count");
    if (total != count_)
      in_.Fail("it says it holds " + std::to_string(total) + " frames but holds " +
               std::to_string(count_));
    if (!in_.atEnd()) in_.Fail("there is more after the last frame");
  }

  void ReadPauses(std::vector<bool>& pauses) {
    uint64_t n = in_.Varint("the pauses");
    if (n == 0) in_.Fail(Frame() + " says it has pauses but holds none");
    if (n > in_.remaining()) in_.Fail("more pauses than bytes");
    for (uint64_t i = 0; i < n; ++i) {
      uint8_t p = in_.Byte("the pauses");
      if (p > 1) in_.Fail("a pause that is neither on nor off");
      pauses.push_back(p == 1);
    }
  }

  void ReadEvents(std::vector<Input::RawEvent>& events) {
    uint64_t n = in_.Varint("the events");
    if (n == 0) in_.Fail(Frame() + " says it has events but holds none");
    if (n > in_.remaining()) in_.Fail("more events than bytes");
    events.reserve(static_cast<size_t>(n));
    for (uint64_t i = 0; i < n; ++i) events.push_back(ReadEvent());
  }

  Input::RawEvent ReadEvent() {
    uint8_t tag = in_.Byte("an event");
    Input::RawEvent e;
    uint8_t kind = tag & 0x03;
    if (kind > Input::RawEvent::TouchEvent || (tag & ~0x0f))
      in_.Fail("an event of an unknown kind");
    e.kind = static_cast<Input::RawEvent::Kind>(kind);
    e.down = (tag & EVENT_DOWN) != 0;
    if (e.kind == Input::RawEvent::KeyEvent) {
      if (tag & EVENT_SAME_POSITION) in_.Fail("a key event with a position");
      uint8_t key = in_.Byte("a key event");
      if (key == 0 || key >= static_cast<uint8_t>(Key::Count))
        in_.Fail("a key the game does not know");
      e.key = static_cast<Key>(key);
      return e;
    }
    if (e.kind == Input::RawEvent::TouchEvent) {
      int64_t id = UnZigZag(in_.Varint("a finger"));
      if (id < 0 || id > 1000) in_.Fail("a finger number outside 0 to 1000");
      e.id = static_cast<int>(id);
    }
    if (tag & EVENT_SAME_POSITION) {
      std::optional<Vector2> scratch;
      std::optional<Vector2>* before = last_.Find(e, scratch);
      if (!*before) in_.Fail("an event at the last position of a finger that has none");
      e.position = **before;
    } else {
      e.position.x = in_.Float("an event's position");
      e.position.y = in_.Float("an event's position");
      last_.Set(e);
    }
    return e;
  }

  Reader& in_;
  std::vector<RecordedFrame>& frames_;
  std::optional<float> frameTime_;
  std::optional<Vector2> screen_;
  LastPositions last_;
  uint64_t count_ = 0;  // frames read, idle ones included
};

}  // namespace

Recording DecodeRecording(const std::string& bytes) {
  const size_t end = CheckEnvelope(bytes);
  Reader in(bytes, MAGIC_SIZE, end);
  Recording r;
  r.header = ReadHeader(in, bytes.size());
  FrameReader(in, r.frames).ReadAll();
  return r;
}

void Replayer::Step(World& world) {
  if (done()) return;
  const RecordedFrame& f = recording_.frames[next_];
  if (!recordPlayed_) {
    for (bool paused : f.pauses) world.SendApplicationPause(paused);
    world.input().SetScreenSize(f.screenSize);
    for (const Input::RawEvent& e : f.events) world.input().Queue(e);
    recordPlayed_ = true;
    idlePlayed_ = 0;
  } else {
    ++idlePlayed_;
  }
  world.Step(f.frameTime);
  if (idlePlayed_ >= f.idleAfter) {
    ++next_;
    recordPlayed_ = false;
  }
}

}  // namespace engine
