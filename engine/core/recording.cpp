// The recording format's shared parts: the header's JSON, the digests, the frame count.
#include "engine/core/recording.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/detail/recording_format.h"
#include "engine/core/json_text.h"

namespace engine {
namespace {

// Converts a recording's header to JSON text and back, and computes content digests and the frame
// count. HeaderText and HeaderFromText wrap the two JSON converters, which must agree on every
// key: one that only the writer knows is ignored on reading, and one that only the reader needs
// makes the header refused. Broken JSON and failed header checks surface as RecordingError.
// ContentDigest chains Fnv1a64 over a folder's files and spells the result with Hex64.
Json HeaderToJson(const RecordingHeader& h) {
  Json j;
  j["formatVersion"] = h.formatVersion;
  j["gameVersion"] = h.gameVersion;
  j["contentDigest"] = h.contentDigest;
  j["random"] = {h.randomState.x, h.randomState.y, h.randomState.z, h.randomState.w};
  // An absent seed is written as null, so it stays distinct from a seed of 0; the key itself must
  // be there for the reader.
  j["seed"] = h.seed ? Json(*h.seed) : Json(nullptr);
  j["scene"] = h.scene;
  j["size"] = {h.width, h.height};
  Json files = Json::object();
  for (auto& [name, text] : h.startFiles) files[name] = text;
  j["startFiles"] = files;
  return j;
}

RecordingHeader HeaderFromJson(const Json& j) {
  // Never returns normally, so the code after each check may rely on what was checked.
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
  // The parser stores whole numbers without a minus sign as unsigned, so -1 and 1.0 are refused
  // here. The range is tested at 64 bits because 4294967296 would become 0 once narrowed.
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
  // The order matters: shape and types are checked before any get, and the bounds are tested at 64
  // bits, so 4294967297 cannot pass as a width of 1.
  if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
      !size[1].is_number_integer() || size[0].get<int64_t>() < 1 || size[1].get<int64_t>() < 1 ||
      size[0].get<int64_t>() > 16384 || size[1].get<int64_t>() > 16384)
    fail("\"size\" is not [width, height] in pixels from 1 to 16384");
  h.width = size[0].get<int>();
  h.height = size[1].get<int>();
  const Json& files = need("startFiles");
  if (!files.is_object()) fail("\"startFiles\" is not an object of file names and texts");
  for (auto& [name, content] : files.items()) {
    // Plain names only: a replay writes them into its data folder and nowhere else (a NUL would
    // cut the name short where the system reads it).
    const std::string shown =  // quoted, a NUL as \u0000
        Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
    // The explicit length 3 keeps the NUL in the search set; without it the string would end after
    // the backslash.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
      fail("\"startFiles\" names " + shown +
           ", which is not a plain file name (no folder, no \"..\", no NUL)");
    if (!content.is_string())
      fail("\"startFiles\" holds " + shown + " as something other than a text");
    h.startFiles.emplace_back(name, content.get<std::string>());
  }
  return h;
}

}  // namespace

namespace detail {

std::string HeaderText(const RecordingHeader& header) {
  return HeaderToJson(header).dump();
}

RecordingHeader HeaderFromText(const std::string& text) {
  Json json;
  try {
    json = ParseJsonText(text, MAX_HEADER_DEPTH);
  } catch (const JsonTextError& e) {
    throw RecordingError(std::string("its header is broken: ") + e.what());
  }
  return HeaderFromJson(json);
}

}  // namespace detail

// Passing an earlier result as `hash` continues it, as if the pieces were one run of bytes; size 0
// returns `hash` unchanged.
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
  // Fills from the right, lowest four bits first, keeping leading zeros: 255 gives fourteen zeros,
  // then "ff".
  for (int i = 15; i >= 0; --i) {
    s[static_cast<size_t>(i)] = digits[value & 0xf];
    value >>= 4;
  }
  return s;
}

std::string ContentDigest(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code error;
  // An empty result means no digest could be made: no such folder, or a failure while listing or
  // opening files.
  if (!fs::is_directory(root, error)) return {};
  std::vector<std::string> files;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file(error))
      files.push_back(it->path().lexically_relative(root).generic_string());
  if (error) return {};
  // Directory iteration has no specified order, and the chained hash depends on order.
  std::sort(files.begin(), files.end());
  // This starting value gives a folder without files a full 16-digit digest, unlike the empty
  // failure result.
  uint64_t hash = Fnv1a64("content", 7);
  std::string bytes;
  for (const std::string& name : files) {
    std::ifstream in(root / name, std::ios::binary);
    if (!in) return {};
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The zero and the size below mark where name and content end, so file "a" holding "bc" and
    // file "ab" holding "c" feed different bytes.
    hash = Fnv1a64(name.data(), name.size() + 1, hash);  // with its terminating zero
    uint64_t size = bytes.size();
    hash = Fnv1a64(&size, sizeof size, hash);
    hash = Fnv1a64(bytes.data(), bytes.size(), hash);
  }
  return Hex64(hash);
}

uint64_t Recording::frameCount() const {
  uint64_t n = 0;
  // An entry stands for itself plus its idle frames: idleAfter values 0, 3 and 1 give 1 + 4 + 2 =
  // 7.
  for (const RecordedFrame& f : frames) n += 1 + f.idleAfter;
  return n;
}

}  // namespace engine
