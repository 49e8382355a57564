/*
 * Turns authored event calls from JSON into a target, an action name and an argument, copies them
 * between object graphs, and runs them. Loading checks the action against the target's type, at
 * once for a target given as a path and in a deferred callback for one given by reference. Running
 * looks the action up again by name and then decides which argument it receives.
 */
#include "engine/core/event.h"

#include "engine/core/reflection_json.h"

namespace engine {

namespace {
// Throws because it has no LoadContext to report to. The path branch of Load turns the exception
// into ctx.Fail; in the reference branch it leaves the callback.
void CheckAction(const Object& target, const std::string& action) {
  if (!target.Type().FindAction(action))
    throw std::invalid_argument(target.Type().name() + " has no action \"" + action + "\"");
}
}  // namespace

void FieldCodec<EventCall>::Load(const Json& j, EventCall& out, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("action"))
    ctx.Fail("an event call is {\"target\": reference, \"action\": name, \"argument\": value}");
  for (auto& [key, value] : j.items())
    if (key != "target" && key != "action" && key != "argument")
      ctx.Fail("unknown key \"" + key + "\" in an event call");
  {
    // The action is read before the target because both target branches check out.action.
    PathScope scope(ctx, "action");
    LoadValue(j["action"], out.action, ctx);
  }
  if (j.contains("argument")) {
    PathScope scope(ctx, "argument");
    LoadValue(j["argument"], out.argument, ctx);
  }
  PathScope scope(ctx, "target");
  const Json& target = j["target"];
  if (target.is_string()) {
    Object* o = ctx.LoadByPath(target.get<std::string>(), Object::StaticType());
    try {
      CheckAction(*o, out.action);
    } catch (const std::exception& e) {
      ctx.Fail(e.what());
    }
    out.target = o;
    return;
  }
  if (!target.is_object() || !target.contains("ref") || !target["ref"].is_string())
    ctx.Fail("the target is {\"ref\": id} or {\"ref\": id, \"component\": \"Type\"}");
  std::string component = target.contains("component") && target["component"].is_string()
                              ? target["component"].get<std::string>()
                              : "";
  // The callback holds `out` by reference, so the call must stay at this address until the
  // callback has run.
  ctx.ResolveLater(target["ref"].get<std::string>(), component, Object::StaticType(),
                   [&out](Object* o) {
                     CheckAction(*o, out.action);
                     out.target = o;
                   });
}

void FieldCodec<EventCall>::Copy(const EventCall& source, EventCall& copy, CopyContext& ctx) {
  copy.target = ctx.Remap(source.target.Get());
  copy.action = source.action;
  FieldCodec<ActionArg>::Copy(source.argument, copy.argument, ctx);
}

void InvokeEventCall(const EventCall& call, const ActionArg& eventArgument) {
  Object* target = call.target.Get();
  if (!target) throw MissingReference("the target of " + call.action + " has been destroyed");
  const ActionInfo* action = target->Type().FindAction(call.action);
  if (!action)
    throw std::invalid_argument(target->Type().name() + " has no action \"" + call.action + "\"");
  // For an event raised with 2, a call with constant 5 passes 5 and one without passes 2; an
  // action without parameters gets neither.
  if (action->argumentCount == 0) {
    action->invoke(*target, std::monostate{});
  } else if (!std::holds_alternative<std::monostate>(call.argument)) {
    action->invoke(*target, call.argument);
  } else {
    action->invoke(*target, eventArgument);
  }
}

void FieldCodec<ActionArg>::Load(const Json& j, ActionArg& out, LoadContext& ctx) {
  if (j.is_boolean()) {
    out = j.get<bool>();
  } else if (j.is_number_integer()) {
    out = j.get<int>();
  } else if (j.is_number_float()) {
    out = j.get<float>();
  } else if (j.is_string()) {
    out = j.get<std::string>();
  } else if (j.is_object() && j.contains("ref")) {
    // The variant must hold a Ref first, or std::get would throw.
    out = Ref<Object>();
    FieldCodec<Ref<Object>>::Load(j, std::get<Ref<Object>>(out), ctx);
  } else if (j.is_null()) {
    // Null equals no constant, so the event's own argument is passed on.
    out = std::monostate{};
  } else {
    ctx.Fail("an argument is true/false, a number, a text or a reference, not " + JsonKind(j));
  }
}

void FieldCodec<ActionArg>::Copy(const ActionArg& source, ActionArg& copy, CopyContext& ctx) {
  copy = source;
  if (auto* r = std::get_if<Ref<Object>>(&copy)) *r = ctx.Remap(r->Get());
}

}  // namespace engine
