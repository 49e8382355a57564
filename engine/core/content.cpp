/*
 * Turns content paths into bytes, and JSON files into shared assets, template roots and the root
 * objects of a scene. A public load runs inside Guarded, which records the first error, and checks
 * its path before the matching Unguarded function does the work. That function holds a
 * LoadingGuard while a FileReader parses the file and builds from it. Assets and templates are
 * looked up by path first and stored only once reading has finished, so a failed read caches
 * nothing; scenes are read anew each time and handed to the caller. ReadFile and ReadAssetFile
 * both end in ReadRegularFile.
 */
#include "engine/core/content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/detail/content_file_reader.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#ifndef BRICKTOWN_CONTENT_DIR
// Used when the build defines no folder: a relative path, so it then depends on the directory the
// program is started in.
#define BRICKTOWN_CONTENT_DIR "content"
#endif

namespace engine {

// ---- reading files ----------------------------------------------------------------------------

namespace {
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Like RefuseSize, returns true when the file is refused, the reverse of ReadRegularFile. Joined
// with ||, the two stop at the first refusal, so `problem` keeps that reason.
bool RefuseKind(const struct stat& info, std::string& problem) {
  if (S_ISREG(info.st_mode)) return false;
  problem = "is " + KindOf(info.st_mode) + ", not a regular file (only regular files are read)";
  return true;
}

bool RefuseSize(unsigned long long bytes, size_t maxBytes, std::string& problem) {
  // The cap itself is allowed: with MAX_FILE_BYTES, 16777216 bytes pass and 16777217 are refused.
  if (bytes <= maxBytes) return false;
  problem = "is " + std::to_string(bytes) + " bytes, over the cap of " + std::to_string(maxBytes) +
            " bytes for this kind of file";
  return true;
}
}  // namespace

bool ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& bytes,
                     std::string& problem, bool& missing) {
  missing = false;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    // ENOTDIR counts as missing too: in "a.json/b", a file stands where a folder is needed, so
    // nothing can exist at that path.
    missing = errno == ENOENT || errno == ENOTDIR;
    problem = std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  if (RefuseKind(info, problem) || RefuseSize(info.st_size, maxBytes, problem)) return false;
  // Opened without waiting, and looked at again once open: a pipe put in the file's place after
  // the look above would otherwise block the open for as long as nobody writes to it.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    problem = std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  // Asks the open descriptor, not the path, so the kind and size checked belong to the very file
  // that is read below.
  bool ok = ::fstat(fd, &info) == 0 && !RefuseKind(info, problem) &&
            !RefuseSize(info.st_size, maxBytes, problem);
  // A refusal before this point leaves the caller's `bytes` as they were; a later one may leave
  // part of the file in them. Use them only when the result is true.
  bytes.clear();
  char buffer[1 << 16];
  while (ok) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before it delivered anything, so trying again loses no bytes.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::string("cannot be read: ") + std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else {
      bytes.append(buffer, static_cast<size_t>(got));
      // Checked after each piece, so `bytes` never exceeds the cap by more than one buffer (65536
      // bytes).
      ok = !RefuseSize(bytes.size(), maxBytes, problem);  // it grew while being read
    }
  }
  ::close(fd);
  return ok;
}

std::string ReadAssetFile(const Asset& asset, const char* field, const std::string& file,
                          size_t maxBytes) {
  // An asset made at run time has no path, so its errors begin with the field's name.
  const std::string place = (asset.path().empty() ? "" : asset.path() + ": ") + field + ": ";
  if (World* world = World::Current()) {
    try {
      return world->content().ReadFile(file, maxBytes);
    } catch (const ContentError& e) {
      // ReadFile's message already starts with the file's name, so only the asset and field are
      // put in front.
      throw ContentError(place + e.what());
    }
  }
  std::string bytes, problem;
  bool missing = false;
  if (!ReadRegularFile(file, maxBytes, bytes, problem, missing))
    throw ContentError(place + file + ": " + problem);
  return bytes;
}

// ---- Content ----------------------------------------------------------------------------------

Content::Content(World& world, std::filesystem::path root)
    : world_(world), root_(std::move(root)) {}
Content::~Content() = default;

std::filesystem::path Content::DefaultRoot() {
  return BRICKTOWN_CONTENT_DIR;
}

bool Content::Exists(const std::string& path) const {
  return std::filesystem::exists(Resolve(path));
}

std::string Content::PathProblem(const std::string& path) {
  const std::string rule = "; content paths are relative to the content folder and stay inside it";
  if (path.empty()) return "an empty path names no file" + rule;
  // The system calls take C strings, which end at the first NUL: without this check a different,
  // shorter path would be opened than the one named in errors.
  if (path.find('\0') != std::string::npos) return "a path cannot hold a NUL character" + rule;
  std::filesystem::path p(path);
  if (p.has_root_path()) return "is an absolute path" + rule;
  // Compares whole parts, so "a..b.json" is accepted, while "a/../b.json" is refused although it
  // would end up inside the folder.
  for (const auto& part : p)
    if (part == "..") return "climbs out with \"..\"" + rule;
  return {};
}

std::string Content::ReadFile(const std::string& path, size_t maxBytes) const {
  if (std::string problem = PathProblem(path); !problem.empty())
    throw ContentError(path + ": " + problem);
  std::string bytes, problem;
  bool missing = false;
  if (!ReadRegularFile(Resolve(path), maxBytes, bytes, problem, missing))
    throw ContentError(
        path + ": " +
        (missing ? "cannot open the file (looked in " + root_.string() + ")" : problem));
  return bytes;
}

Asset* Content::AdoptAsset(std::unique_ptr<Asset> asset, const std::string& path) {
  Asset* raw = asset.get();
  // Set before OnEnable, so an asset that reads further files there can name its own file in
  // errors (ReadAssetFile uses it).
  raw->path_ = path;
  // The list owns the asset through a pointer, so `raw` stays valid when the list grows.
  assets_.push_back(std::move(asset));
  if (!path.empty()) assetsByPath_[path] = raw;
  try {
    raw->OnEnable();
  } catch (...) {
    // An asset that refuses its loaded values (a ContentError) is not kept: asking for the
    // same path again reports the error again instead of handing out the refused asset.
    if (!path.empty()) assetsByPath_.erase(path);
    assets_.pop_back();
    throw;
  }
  return raw;
}

namespace {
struct LoadingGuard {
  std::set<std::string>& set;
  std::string key;
  // If either check throws, the destructor does not run, so the entry of the outer load still
  // reading this file stays in the set. With 32 files already in progress, a 33rd is refused.
  LoadingGuard(std::set<std::string>& s, std::string k) : set(s), key(std::move(k)) {
    if (set.size() >= Content::MAX_FILE_NESTING)
      throw ContentError(key + ": files load each other more than " +
                         std::to_string(Content::MAX_FILE_NESTING) + " deep");
    if (!set.insert(key).second)
      throw ContentError(key + ": refers to itself through its own references");
  }
  ~LoadingGuard() { set.erase(key); }
};

std::string StemOf(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // Cuts at the first dot, not the last: "templates/brick.template.json" gives "brick".
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name;
}
}  // namespace

// Runs one public load; the outermost one remembers the first error it lets out, so that a run
// can stop on it even when the caller (a creation step, a background scene load) only logs it.
template <class F>
auto Content::Guarded(const std::string& path, F&& load) {
  // Declared outside the try, so the count still includes this load while the handlers run:
  // loadDepth_ is 1 there only for the outermost load.
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(loadDepth_);
  try {
    return load();
  } catch (const LoadStopped&) {
    // LoadStopped derives from ContentError, so this handler must come before the next one, or a
    // quit would be recorded as the first error.
    throw;  // not the content's fault: no first error
  } catch (const ContentError& e) {
    if (loadDepth_ == 1 && firstError_.empty()) firstError_ = e.what();
    throw;
  } catch (const std::exception& e) {
    // Anything else a reader let slip is still this file's error, reported as one.
    ContentError error(path + ": cannot be read: " + e.what());
    if (loadDepth_ == 1 && firstError_.empty()) firstError_ = error.what();
    throw error;
  }
}

namespace {
// Called inside Guarded's function, so that a bad path also counts as a load error and can become
// the first one.
void CheckPath(const std::string& path) {
  if (std::string problem = Content::PathProblem(path); !problem.empty())
    throw ContentError(path + ": " + problem);
}
}  // namespace

Asset* Content::LoadAsset(const std::string& path, const TypeInfo& want) {
  return Guarded(path, [&] {
    CheckPath(path);
    return LoadAssetUnguarded(path, want);
  });
}
SceneObject* Content::LoadTemplate(const std::string& path) {
  return Guarded(path, [&] {
    CheckPath(path);
    return LoadTemplateUnguarded(path);
  });
}
std::vector<std::unique_ptr<SceneObject>> Content::ReadScene(const std::string& sceneName) {
  const std::string path = "scenes/" + sceneName + ".scene.json";
  return Guarded(path, [&] {
    CheckPath(path);
    return ReadSceneUnguarded(sceneName);
  });
}

Asset* Content::LoadAssetUnguarded(const std::string& path, const TypeInfo& want) {
  // An asset enters the map only after its file is read, so a file that refers back to itself
  // misses here and is reported by the LoadingGuard.
  if (auto it = assetsByPath_.find(path); it != assetsByPath_.end()) {
    // The cache is keyed by path alone, so the type must be checked on each request: a later
    // caller may want another one.
    if (!it->second->Type().IsA(want))
      throw ContentError(path + ": holds a " + it->second->Type().name() + ", not a " +
                         want.name());
    return it->second;
  }
  LoadingGuard guard(loading_, path);
  FileReader reader(*this, path);
  Json j = reader.Parse();
  const std::string shape = "an asset file is {\"asset\": \"TypeName\", field: value, …}";
  if (!j.is_object())
    throw ContentError(path + ": " + shape + ", not " + std::string(j.type_name()));
  if (!j.contains("asset")) throw ContentError(path + ": asset: missing; " + shape);
  if (!j["asset"].is_string())
    throw ContentError(path + ": asset: expected the name of an asset type, got " +
                       std::string(j["asset"].type_name()) + "; " + shape);
  std::string typeName = j["asset"].get<std::string>();
  const TypeInfo* type = Registry::Instance().Find(typeName);
  if (!type) throw ContentError(path + ": asset: unknown asset type \"" + typeName + "\"");
  if (!type->IsA(Asset::StaticType()))
    throw ContentError(path + ": asset: " + typeName + " is not an asset type");
  if (!type->IsA(want))
    throw ContentError(path + ": holds a " + typeName + ", not a " + want.name());
  auto made = type->Create();
  if (!made) throw ContentError(path + ": asset: " + typeName + " is abstract");
  // The cast relies on the IsA check against Asset above.
  std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
  asset->SetName(StemOf(path));
  reader.ReadFields(j, *asset, {"asset"});
  reader.Finish();
  // Runs once the fields are filled in and before the asset is stored: a throw up to here drops
  // it, and the next request reads the file again.
  asset->Type().ApplyLoadedRules(*asset);
  return AdoptAsset(std::move(asset), path);
}

SceneObject* Content::LoadTemplateUnguarded(const std::string& path) {
  if (auto it = templatesByPath_.find(path); it != templatesByPath_.end()) return it->second.root;
  LoadingGuard guard(loading_, path);
  FileReader reader(*this, path);
  Json j = reader.Parse();
  auto root = reader.ReadObject(j);
  reader.Finish();
  // A name given in the file wins; the file's stem is only the fallback.
  if (!j.contains("name")) root->SetName(StemOf(path));
  SceneObject* raw = root.get();
  world_.templateStore().AdoptRoot(std::move(root));
  // The counts stay with the root because copies made by instances count towards the bounds of the
  // file that holds them.
  templatesByPath_[path] = {raw, reader.objectCount(), reader.componentCount()};
  return raw;
}

std::vector<std::unique_ptr<SceneObject>> Content::ReadSceneUnguarded(
    const std::string& sceneName) {
  std::string path = "scenes/" + sceneName + ".scene.json";
  LoadingGuard guard(loading_, path);
  FileReader reader(*this, path);
  Json j = reader.Parse();
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw ContentError(path + ": a scene file is {\"objects\": [object, …]}");
  // Any other key at the top level is an error, so a misspelt one is not silently ignored.
  for (auto& [key, value] : j.items())
    if (key != "objects") throw ContentError(path + ": unknown scene key \"" + key + "\"");
  std::vector<std::unique_ptr<SceneObject>> roots;
  reader.PushPath("objects");
  for (size_t i = 0; i < j["objects"].size(); ++i) {
    // Adds the index to the reader's JSON path for this one object, so an error in the third root
    // is placed at "objects" and "[2]".
    PathScope item(reader, "[" + std::to_string(i) + "]");
    roots.push_back(reader.ReadObject(j["objects"][i]));
  }
  reader.PopPath();
  reader.Finish();
  return roots;
}

}  // namespace engine
