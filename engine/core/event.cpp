#include "engine/core/event.h"

namespace engine {

void EventCall::Describe(StructBuilder<EventCall>& s) {
  s.Field("target", &EventCall::target);
  s.Field("action", &EventCall::action);
  s.Field("argument", &EventCall::argument);
}

void InvokeEventCall(const EventCall& call, const ActionArg& eventArgument) {
  Object* target = call.target.Get();
  if (!target) throw MissingReference("the target of " + call.action + " has been destroyed");
  const ActionInfo* action = target->Type().FindAction(call.action);
  if (!action)
    throw std::invalid_argument(target->Type().name() + " has no action \"" + call.action + "\"");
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
    out = Ref<Object>();
    FieldCodec<Ref<Object>>::Load(j, std::get<Ref<Object>>(out), ctx);
  } else if (j.is_null()) {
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
