#include "engine/core/recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/json_text.h"
#include "engine/core/world.h"

namespace engine {
namespace {

constexpr char MAGIC[] = "bricktown-recording\n";
constexpr size_t MAGIC_SIZE = sizeof(MAGIC) - 1;
constexpr size_t CHECKSUM_SIZE = 8;
constexpr int MAX_HEADER_DEPTH = 8;

// What a frame record carries besides its flags byte.
enum FrameFlags : uint8_t {
  HAS_FRAME_TIME = 0x01,
  HAS_SCREEN_SIZE = 0x02,
  HAS_PAUSES = 0x04,
  HAS_EVENTS = 0x08,
  END_OF_FRAMES = 0x80,
};
// An event's tag byte: the kind in the low two bits, then these.
constexpr uint8_t EVENT_DOWN = 0x04;
constexpr uint8_t EVENT_SAME_POSITION = 0x08;  // where the same pointer or finger last was

void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void PutFloat(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutU32(out, bits);
}

uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

bool SameBits(Vector2 a, Vector2 b) {
  return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0;
}

// Where each pointer and finger last was, so a held finger costs no position.
struct LastPositions {
  std::optional<Vector2> pointer;
  std::map<int, Vector2> touches;
  std::optional<Vector2>* Find(const Input::RawEvent& e, std::optional<Vector2>& scratch) {
    if (e.kind == Input::RawEvent::PointerEvent) return &pointer;
    auto it = touches.find(e.id);
    scratch = it == touches.end() ? std::nullopt : std::optional<Vector2>(it->second);
    return &scratch;
  }
  void Set(const Input::RawEvent& e) {
    if (e.kind == Input::RawEvent::PointerEvent)
      pointer = e.position;
    else
      touches[e.id] = e.position;
  }
};

// Reads the bytes of a recording, failing with the place it stopped.
class Reader {
 public:
  Reader(const std::string& bytes, size_t begin, size_t end)
      : bytes_(bytes), at_(begin), end_(end) {}
  size_t at() const { return at_; }
  bool atEnd() const { return at_ >= end_; }
  size_t remaining() const { return end_ - at_; }
  uint8_t Byte(const char* what) {
    if (at_ >= end_) Fail(std::string("it ends inside ") + what);
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  uint64_t Varint(const char* what) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = Byte(what);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail(std::string("a number too long in ") + what);
  }
  float Float(const char* what) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte(what)) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) Fail(std::string(what) + " is not a finite number");
    return f;
  }
  std::string Bytes(size_t n, const char* what) {
    if (n > end_ - at_) Fail(std::string("it ends inside ") + what);
    std::string s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }
  [[noreturn]] void Fail(const std::string& why) const {
    throw RecordingError("it is damaged at byte " + std::to_string(at_) + ": " + why);
  }

 private:
  const std::string& bytes_;
  size_t at_, end_;
};

Json HeaderToJson(const RecordingHeader& h) {
  Json j;
  j["formatVersion"] = h.formatVersion;
  j["gameVersion"] = h.gameVersion;
  j["contentDigest"] = h.contentDigest;
  j["random"] = {h.randomState.x, h.randomState.y, h.randomState.z, h.randomState.w};
  j["seed"] = h.seed ? Json(*h.seed) : Json(nullptr);
  j["scene"] = h.scene;
  j["size"] = {h.width, h.height};
  Json files = Json::object();
  for (auto& [name, text] : h.startFiles) files[name] = text;
  j["startFiles"] = files;
  return j;
}

RecordingHeader HeaderFromJson(const Json& j) {
  auto fail = [](const std::string& why) -> void {
    throw RecordingError("its header is broken: " + why);
  };
  if (!j.is_object()) fail("it is not a JSON object");
  auto need = [&](const char* key) -> const Json& {
    if (!j.contains(key)) fail(std::string("\"") + key + "\" is missing");
    return j.at(key);
  };
  RecordingHeader h;
  const Json& version = need("formatVersion");
  if (!version.is_number_integer()) fail("\"formatVersion\" is not a whole number");
  h.formatVersion = version.get<int>();
  // The version decides how the rest reads: another one is refused before anything else.
  if (h.formatVersion != RecordingHeader::FORMAT_VERSION)
    throw RecordingError("it is a recording of format version " + std::to_string(h.formatVersion) +
                         "; this game plays back version " +
                         std::to_string(RecordingHeader::FORMAT_VERSION) +
                         " only (record it again with this game)");
  auto text = [&](const char* key) {
    const Json& v = need(key);
    if (!v.is_string()) fail(std::string("\"") + key + "\" is not a text");
    return v.get<std::string>();
  };
  h.gameVersion = text("gameVersion");
  h.contentDigest = text("contentDigest");
  h.scene = text("scene");
  const Json& random = need("random");
  if (!random.is_array() || random.size() != 4) fail("\"random\" is not a list of four numbers");
  uint32_t words[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!random[i].is_number_unsigned() || random[i].get<uint64_t>() > 0xffffffffull)
      fail("\"random\" holds something other than 32-bit whole numbers");
    words[i] = random[i].get<uint32_t>();
  }
  h.randomState = {words[0], words[1], words[2], words[3]};
  const Json& seed = need("seed");
  if (!seed.is_null()) {
    if (!seed.is_number_unsigned() || seed.get<uint64_t>() > 0xffffffffull)
      fail("\"seed\" is not a 32-bit whole number");
    h.seed = seed.get<uint32_t>();
  }
  const Json& size = need("size");
  if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
      !size[1].is_number_integer() || size[0].get<int64_t>() < 1 || size[1].get<int64_t>() < 1 ||
      size[0].get<int64_t>() > 16384 || size[1].get<int64_t>() > 16384)
    fail("\"size\" is not [width, height] in pixels from 1 to 16384");
  h.width = size[0].get<int>();
  h.height = size[1].get<int>();
  const Json& files = need("startFiles");
  if (!files.is_object()) fail("\"startFiles\" is not an object of file names and texts");
  for (auto& [name, content] : files.items()) {
    // Plain names only: a replay writes them into its data folder and nowhere else.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
      fail("\"startFiles\" names \"" + name + "\", which is not a plain file name");
    if (!content.is_string())
      fail("\"startFiles\" holds \"" + name + "\" as something other than a text");
    h.startFiles.emplace_back(name, content.get<std::string>());
  }
  return h;
}

}  // namespace

uint64_t Fnv1a64(const void* data, size_t size, uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string Hex64(uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i) {
    s[static_cast<size_t>(i)] = digits[value & 0xf];
    value >>= 4;
  }
  return s;
}

std::string ContentDigest(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(root, error)) return {};
  std::vector<std::string> files;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file(error))
      files.push_back(it->path().lexically_relative(root).generic_string());
  if (error) return {};
  std::sort(files.begin(), files.end());
  uint64_t hash = Fnv1a64("content", 7);
  std::string bytes;
  for (const std::string& name : files) {
    std::ifstream in(root / name, std::ios::binary);
    if (!in) return {};
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    hash = Fnv1a64(name.data(), name.size() + 1, hash);  // with its terminating zero
    uint64_t size = bytes.size();
    hash = Fnv1a64(&size, sizeof size, hash);
    hash = Fnv1a64(bytes.data(), bytes.size(), hash);
  }
  return Hex64(hash);
}

uint64_t Recording::frameCount() const {
  uint64_t n = 0;
  for (const RecordedFrame& f : frames) n += 1 + f.idleAfter;
  return n;
}

// ---- recording --------------------------------------------------------------------------------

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
  world.input().onQueued = [this](const Input::RawEvent& e) { pendingEvents_.push_back(e); };
}

void Recorder::Detach() {
  if (world_) world_->input().onQueued = nullptr;
  world_ = nullptr;
}

void Recorder::BeforeStep(World& world, float elapsed) {
  if (!encoder_) return;
  Encoder& enc = *encoder_;
  Vector2 screen = world.input().screenSize();
  uint8_t flags = enc.NewIn(elapsed, screen, !pendingPauses_.empty(), !pendingEvents_.empty());
  ++frames_;
  if (flags == 0) {
    ++enc.idle;
    return;
  }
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
  std::string headerText = HeaderToJson(header).dump();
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

// ---- playing back -----------------------------------------------------------------------------

namespace {

constexpr uint64_t MAX_FRAMES = 0xffffffffull;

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
  Json headerJson;
  try {
    headerJson = ParseJsonText(headerText, MAX_HEADER_DEPTH);
  } catch (const JsonTextError& e) {
    throw RecordingError(std::string("its header is broken: ") + e.what());
  }
  return HeaderFromJson(headerJson);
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
    if (count_ >= MAX_FRAMES) in_.Fail("more frames than a recording may hold");
    RecordedFrame f;
    if (flags & HAS_FRAME_TIME) {
      frameTime_ = in_.Float("a frame time");
      if (*frameTime_ < 0) in_.Fail("a frame time is negative");
    }
    if (flags & HAS_SCREEN_SIZE) {
      Vector2 s;
      s.x = in_.Float("a screen size");
      s.y = in_.Float("a screen size");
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

  // Idle frames repeat the record before them, so none may come first.
  void AddIdle(uint64_t idle) {
    if (idle == 0) return;
    if (frames_.empty()) in_.Fail("idle frames come before the first frame");
    if (idle > MAX_FRAMES - frames_.back().idleAfter || count_ + idle > MAX_FRAMES)
      in_.Fail("more frames than a recording may hold");
    frames_.back().idleAfter += static_cast<uint32_t>(idle);
    count_ += idle;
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
    if (n > in_.remaining()) in_.Fail("more pauses than bytes");
    for (uint64_t i = 0; i < n; ++i) {
      uint8_t p = in_.Byte("the pauses");
      if (p > 1) in_.Fail("a pause that is neither on nor off");
      pauses.push_back(p == 1);
    }
  }

  void ReadEvents(std::vector<Input::RawEvent>& events) {
    uint64_t n = in_.Varint("the events");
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
