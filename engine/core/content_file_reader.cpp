/*
 * Turns the JSON of one content file into a tree of detached scene objects. Parse supplies the
 * JSON, and ReadObject walks it recursively, passing component entries and template overrides down
 * to ReadFields, which loads each value through the field's described loader. On the way, ids,
 * references still to be resolved and touched components pile up in ids_, fixups_ and loaded_.
 * Finish works through these and so has to run after the last ReadObject. The path stack follows
 * the walk, which lets a failure name the exact place in the file.
 */
#include "engine/core/detail/content_file_reader.h"

#include "engine/core/application.h"
#include "engine/core/content.h"
#include "engine/core/json_text.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
// Starts at the type itself and climbs the base chain, so a type also counts as its own base here.
bool IsNamedBase(const TypeInfo& t, const std::string& name) {
  for (const TypeInfo* b = &t; b; b = b->base())
    if (b->name() == name) return true;
  return false;
}
}  // namespace

// Loads another file; its errors are reported as this file's, at the place that asked for it,
// followed by the other file's own message.
template <class F>
auto FileReader::LoadNested(F&& load) {
  try {
    // The return type is deduced from this call, so the definition has to stand above the methods
    // that use it.
    return load();
  } catch (const LoadStopped&) {
    // A stop passes through unchanged, without gaining a prefix at every level of nesting.
    throw;
  } catch (const ContentError& e) {
    // The messages chain: a bad template inside a.template.json reads "a.template.json:
    // children[2].template: " followed by the inner file's message.
    throw ContentError(path_ + ": " + PathText() + e.what());
  }
}

Json FileReader::Parse() {
  StopIfQuitting();
  std::string text = content_.ReadFile(path_, Content::MAX_FILE_BYTES);
  try {
    // Only syntax errors need the file's name added here; the read above sits outside the try, so
    // its errors leave as they were thrown.
    return ParseJsonText(text, Content::MAX_JSON_DEPTH);
  } catch (const JsonTextError& e) {
    throw ContentError(path_ + ": " + e.what());
  }
}

// Checked at every object and component, so a quit asked for during a long load (a signal, a
// closed window) ends it within one object's work instead of at the end of the file.
void FileReader::StopIfQuitting() {
  if (Application::QuitRequested())
    throw LoadStopped(path_ + ": " + PathText() +
                      "the load was stopped: the program was asked to quit");
}

// Adds first and compares afterwards, so a file may reach a limit exactly and fails on the first
// object or component beyond it. Callers count before they build.
void FileReader::Count(int objects, int components) {
  objects_ += objects;
  components_ += components;
  if (objects_ > Content::MAX_OBJECTS)
    Fail("the file builds more than " + std::to_string(Content::MAX_OBJECTS) +
         " objects (a template instance counts with every object it copies)");
  if (components_ > Content::MAX_COMPONENTS)
    Fail("the file builds more than " + std::to_string(Content::MAX_COMPONENTS) +
         " components (a template instance counts with every component it copies)");
}

// Uses the path stack as it is at the moment of the call, so it has to be called while the scopes
// of the faulty value are still open.
void FileReader::Fail(const std::string& reason) {
  throw ContentError(path_ + ": " + PathText() + reason);
}

Object* FileReader::LoadByPath(const std::string& path, const TypeInfo& want) {
  if (path.ends_with(".asset.json")) {
    // Checked before loading, so a reference of the wrong kind fails without opening the other
    // file. A plain Object field accepts assets and templates alike.
    if (!want.IsA(Asset::StaticType()) && &want != &Object::StaticType())
      Fail("\"" + path + "\" is an asset, but a " + want.name() + " is wanted here");
    // Asks for any Asset rather than the wanted type, which lets the check below name the type the
    // file really holds.
    Asset* asset = LoadNested([&] { return content_.LoadAsset(path, Asset::StaticType()); });
    if (!asset->Type().IsA(want))
      Fail("\"" + path + "\" holds a " + asset->Type().name() + ", not a " + want.name());
    return asset;
  }
  if (path.ends_with(".template.json")) {
    SceneObject* root = LoadNested([&] { return content_.LoadTemplate(path); });
    if (want.IsA(SceneObject::StaticType()) || &want == &Object::StaticType()) return root;
    if (want.IsA(Component::StaticType())) {
      // Searches the root only, not its children, and takes the first component that fits.
      for (auto& c : root->components())
        if (c->Type().IsA(want)) return c.get();
      Fail("the root of \"" + path + "\" has no " + want.name());
    }
    Fail("\"" + path + "\" is a template, but a " + want.name() + " is wanted here");
  }
  Fail("\"" + path + "\" is neither an asset (*.asset.json) nor a template (*.template.json)");
}

void FileReader::ResolveLater(std::string id, std::string component, const TypeInfo& want,
                              std::function<void(Object*)> assign) {
  // The path text is built now because the stack will have moved on by the time Finish reports a
  // problem. The type is kept by address and must outlive the fixup.
  fixups_.push_back({std::move(id), std::move(component), &want, std::move(assign), PathText()});
}

// ---- objects ----

std::unique_ptr<SceneObject> FileReader::ReadObject(const Json& j) {
  if (!j.is_object()) Fail("an object entry must be a JSON object, not " + JsonKind(j));
  if (objectDepth_ >= Content::MAX_OBJECT_DEPTH)
    Fail("children are nested more than " + std::to_string(Content::MAX_OBJECT_DEPTH) +
         " levels deep");
  StopIfQuitting();
  // The destructor lowers the depth on every way out, exceptions included, so siblings are
  // measured from the same level.
  struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
  } depthScope(objectDepth_);
  std::unique_ptr<SceneObject> object;
  if (j.contains("template")) {
    PathScope scope(*this, "template");
    if (!j["template"].is_string()) Fail("expected the template's content path");
    std::string templatePath = j["template"].get<std::string>();
    SceneObject* original = LoadNested([&] { return content_.LoadTemplate(templatePath); });
    // Relies on LoadTemplate having filed the entry under this same path text; at() throws if
    // there is none.
    const Content::Parts& parts = content_.templatesByPath_.at(templatePath);
    // Three instances of a template with 100 objects add 300, and a file over the limit fails
    // before the copy takes memory.
    Count(parts.objects, parts.components);  // before the copy is made
    CopyContext copy;
    object = SceneObject::CloneDetached(*original, copy);
  } else {
    Count(1, 0);
    // This name stays when the entry has no "name" key.
    object = SceneObject::NewDetached("Object");
  }
  SceneObject& o = *object;
  for (auto& [key, value] : j.items()) {
    PathScope scope(*this, key);
    // These keys are handled elsewhere because their order matters: the template is already
    // copied, then come overrides, components and children, whatever order the file lists them in.
    if (key == "template" || key == "components" || key == "children" || key == "overrides")
      continue;
    if (key == "name") {
      std::string name;
      LoadValue(value, name, *this);
      o.SetName(name);
    } else if (key == "id") {
      if (!value.is_string()) Fail("an id is a text");
      Register(value.get<std::string>(), &o);
    } else if (key == "layer") {
      int layer = 0;
      LoadValue(value, layer, *this);
      if (layer < 0 || layer > 31) Fail("a layer is 0 to 31, not " + std::to_string(layer));
      o.SetLayer(layer);
    } else if (key == "active") {
      bool active = true;
      LoadValue(value, active, *this);
      o.activeSelf_ = active;
    } else if (key == "position") {
      Vector3 p;
      LoadValue(value, p, *this);
      CheckRange(p, MAX_POSITION);
      o.transform().SetLocalPosition(p);
    } else if (key == "rotation") {
      Quaternion r;
      LoadValue(value, r, *this);
      o.transform().SetLocalRotation(r);
    } else if (key == "scale") {
      Vector3 s;
      LoadValue(value, s, *this);
      CheckRange(s, MAX_SCALE);
      o.transform().SetLocalScale(s);
    } else {
      Fail("unknown object key \"" + key +
           "\" (expected name, id, layer, active, position, rotation, "
           "scale, components, children, template, overrides)");
    }
  }
  if (j.contains("overrides")) {
    PathScope scope(*this, "overrides");
    if (!j.contains("template")) Fail("overrides apply to template instances only");
    // Runs before this entry's own components and children are added, so overrides can reach only
    // what came from the template.
    ReadOverrides(j["overrides"], o);
  }
  if (j.contains("components")) {
    PathScope scope(*this, "components");
    const Json& list = j["components"];
    if (!list.is_array()) Fail("expected a list of components");
    for (size_t i = 0; i < list.size(); ++i) {
      PathScope item(*this, "[" + std::to_string(i) + "]");
      ReadComponent(list[i], o);
    }
  }
  if (j.contains("children")) {
    PathScope scope(*this, "children");
    const Json& list = j["children"];
    if (!list.is_array()) Fail("expected a list of objects");
    for (size_t i = 0; i < list.size(); ++i) {
      PathScope item(*this, "[" + std::to_string(i) + "]");
      auto child = ReadObject(list[i]);
      // The parent is kept as a raw pointer. It stays valid when the unique_ptr is returned, since
      // moving that does not move the object. A child that fails to load is never linked.
      child->parent_ = &o;
      o.children_.push_back(std::move(child));
    }
  }
  return object;
}

void FileReader::ReadComponent(const Json& j, SceneObject& o) {
  if (!j.is_object() || !j.contains("component") || !j["component"].is_string())
    Fail("a component entry is {\"component\": \"TypeName\", field: value, …}");
  std::string typeName = j["component"].get<std::string>();
  const TypeInfo* type = Registry::Instance().Find(typeName);
  if (!type) Fail("unknown component type \"" + typeName + "\"");
  if (!type->IsA(Component::StaticType())) Fail(typeName + " is not a component");
  StopIfQuitting();
  Component* c = nullptr;
  if (type == &Transform::StaticType()) {
    // The object already has its transform, so the entry configures that one; nothing is created
    // or counted.
    c = &o.transform();
  } else {
    Count(0, 1);
    auto made = type->Create();
    if (!made) Fail(typeName + " is abstract and cannot be placed");
    // The raw pointer is taken before ownership moves to the object. The casts rest on the IsA
    // check above.
    c = static_cast<Component*>(made.get());
    o.AttachDetached(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
  }
  // "component" and "id" belong to the entry itself and would otherwise fail as unknown fields.
  ReadFields(j, *c, {"component", "id"});
  if (j.contains("id")) {
    if (!j["id"].is_string()) Fail("an id is a text");
    Register(j["id"].get<std::string>(), c);
  }
  // Queued for the rules in Finish, which need the references in place first.
  loaded_.push_back(c);
}

void FileReader::ReadFields(const Json& j, Object& target,
                            std::initializer_list<const char*> skip) {
  for (auto& [key, value] : j.items()) {
    bool skipped = false;
    for (auto* s : skip) skipped |= key == s;
    if (skipped) continue;
    PathScope scope(*this, key);
    const FieldInfo* field = target.Type().FindField(key);
    // A misspelt key stops the load instead of being ignored.
    if (!field) Fail("unknown field \"" + key + "\" of " + target.Type().name());
    field->load(target, value, *this);
  }
}

// {"Type": {fields}, "Child/Path:Type": {fields}}: changes to an instance's components.
void FileReader::ReadOverrides(const Json& j, SceneObject& o) {
  if (!j.is_object()) Fail("overrides are an object of component type → fields");
  for (auto& [key, fields] : j.items()) {
    PathScope scope(*this, key);
    std::string childPath, typeName = key;
    // Splits at the last colon: "Arm/Hand:Light" gives the child path "Arm/Hand" and the type
    // "Light". Without a colon the path stays empty and the instance itself is meant.
    if (auto colon = key.rfind(':'); colon != std::string::npos) {
      childPath = key.substr(0, colon);
      typeName = key.substr(colon + 1);
    }
    SceneObject* at = childPath.empty() ? &o : o.Find(childPath);
    if (!at) Fail("the instance has no child \"" + childPath + "\"");
    const TypeInfo* type = Registry::Instance().Find(typeName);
    if (!type) Fail("unknown component type \"" + typeName + "\"");
    Component* c = nullptr;
    for (auto& comp : at->components())
      if (comp->Type().IsA(*type)) {
        c = comp.get();
        break;
      }
    if (!c) Fail("\"" + (childPath.empty() ? o.name() : childPath) + "\" has no " + typeName);
    if (!fields.is_object()) Fail("expected an object of fields");
    ReadFields(fields, *c, {});
    loaded_.push_back(c);
  }
}

// ---- once the file is read ----

void FileReader::Finish() {
  // References are all assigned before any rule runs, so a rule can look at them, and an entry may
  // refer to an id that appears later in the file. Errors use the path saved in the fixup, as the
  // stack no longer points at the reference.
  for (auto& f : fixups_) {
    auto it = ids_.find(f.id);
    if (it == ids_.end())
      throw ContentError(path_ + ": " + f.path + "no object or component has the id \"" + f.id +
                         "\"");
    Object* found = it->second;
    Object* result = nullptr;
    auto* asObject = dynamic_cast<SceneObject*>(found);
    // A component named in the reference is matched by type name, bases included, and the first
    // match wins.
    if (!f.component.empty()) {
      if (!asObject)
        throw ContentError(path_ + ": " + f.path + "\"" + f.id +
                           "\" names a component; \"component\" applies to objects");
      for (auto& c : asObject->components())
        if (c->Type().name() == f.component || IsNamedBase(c->Type(), f.component)) {
          result = c.get();
          break;
        }
      if (!result)
        throw ContentError(path_ + ": " + f.path + "\"" + f.id + "\" has no " + f.component);
    } else if (asObject && !f.want->IsA(SceneObject::StaticType()) &&
               f.want->IsA(Component::StaticType())) {
      // The id names an object but the field wants a component, so the first one of the wanted
      // type stands in for it.
      for (auto& c : asObject->components())
        if (c->Type().IsA(*f.want)) {
          result = c.get();
          break;
        }
      if (!result)
        throw ContentError(path_ + ": " + f.path + "\"" + f.id + "\" has no " + f.want->name());
    } else {
      result = found;
    }
    // Covers every branch above, for example a component that was found by name but does not fit
    // the field.
    if (!result->Type().IsA(*f.want))
      throw ContentError(path_ + ": " + f.path + "\"" + f.id + "\" is a " + result->Type().name() +
                         ", not a " + f.want->name());
    try {
      f.assign(result);
    } catch (const std::exception& e) {
      throw ContentError(path_ + ": " + f.path + e.what());
    }
  }
  fixups_.clear();
  for (Component* c : loaded_) {
    try {
      // Components copied from a template and left without overrides are not in this list.
      c->Type().ApplyLoadedRules(*c);
    } catch (const std::exception& e) {
      throw ContentError(path_ + ": " + c->Type().name() + " on \"" + c->sceneObject().name() +
                         "\": " + e.what());
    }
  }
  loaded_.clear();
}

void FileReader::CheckRange(const Vector3& v, double bound) {
  // Written as a negated test so that NaN, which fails every comparison, is rejected too. The
  // bounds themselves are allowed.
  for (float c : {v.x, v.y, v.z})
    if (!(c >= -bound && c <= bound)) Fail(RangeProblem(c, -bound, bound));
}

void FileReader::Register(const std::string& id, Object* o) {
  // Objects and components share one set of ids. emplace leaves the first entry in place and
  // reports the duplicate.
  if (!ids_.emplace(id, o).second) Fail("the id \"" + id + "\" is used twice in this file");
}

std::string FileReader::PathText() const {
  if (pathStack_.empty()) return "";
  std::string out;
  for (auto& s : pathStack_) {
    // Indexes attach without a dot: "children", "[2]", "name" become "children[2].name: ". An
    // empty stack gives no text at all, not even the colon.
    if (!out.empty() && s[0] != '[') out += '.';
    out += s;
  }
  return out + ": ";
}

}  // namespace engine
