#pragma once
// Observable shared values: a value asset holds one value that any number of components share;
// every write tells each registered callback the new value at once. Listener components turn a
// value asset into authored responses.
//
// The value is runtime state: it is not read from the asset file and starts at the held type's
// zero in every run (for rotations all four components 0, not the identity). Writes are never
// checked or clamped.

#include <stdexcept>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/event.h"
#include "engine/math/quaternion.h"

namespace Kavel::Base {

// The value a never-written value asset holds: T{}, except for rotations, whose default is the
// identity but whose unwritten value is all zeros.
template <class T>
T ZeroValue() {
  if constexpr (std::is_same_v<T, engine::Quaternion>)
    return engine::Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
  else
    return T{};
}

template <class T>
class BaseValue : public engine::Asset {
  ENGINE_GENERIC_TYPE(BaseValue, "BaseValue", engine::Asset)
 public:
  using Callback = engine::Delegate<void(T)>;

  // The stored value, whether or not it was ever written.
  const T& Value() const { return value_; }
  // Stores the value, marks it set, then calls every callback in the order they were added with
  // the stored value. Notifies on every write, also when the value did not change. A callback
  // that throws is logged and the others still run.
  void SetValue(T value) {
    value_ = std::move(value);
    hasBeenSet_ = true;
    changed_.Invoke(value_);
  }
  // Stores the value and marks it set, telling nobody.
  void SetSilently(T value) {
    value_ = std::move(value);
    hasBeenSet_ = true;
  }
  // False until the first write of either kind; never reset.
  bool HasBeenSet() const { return hasBeenSet_; }

  void AddListener(Callback callback) { changed_.AddListener(std::move(callback)); }
  // Removes every registration equal to the callback (same target, same method).
  void RemoveListener(const Callback& callback) { changed_.RemoveListener(callback); }
  size_t listenerCount() const { return changed_.listenerCount(); }

 private:
  T value_ = ZeroValue<T>();
  bool hasBeenSet_ = false;
  engine::Event<T> changed_;
};

// A component that forwards each write of `value` to its authored `onValueChanged` responses
// while it is enabled. Registration happens on enable and is undone on disable, so a disabled
// listener hears nothing, and enabling it replays nothing: it hears the writes from then on.
// D is the concrete value asset type.
template <class T, class D>
class BaseValueListener : public engine::Behaviour {
  ENGINE_GENERIC_TYPE(BaseValueListener, "BaseValueListener", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<BaseValueListener>& t) {
    t.Field("value", &BaseValueListener::value)
        .Field("onValueChanged", &BaseValueListener::onValueChanged);
  }

  // Authored: the value asset listened to (may be none: then the listener does nothing) and the
  // responses each write is passed to.
  engine::Ref<D> value;
  engine::Event<T> onValueChanged;

  // Invokes onValueChanged with the value.
  void OnValueChanged(T newValue) { onValueChanged.Invoke(newValue); }

  // The asset's stored value. Throws std::logic_error when no value asset is set.
  const T& CurrentValue() const {
    D* asset = value.Get();
    if (!asset)
      throw std::logic_error("CurrentValue of " + Type().name() + " on \"" + sceneObject().name() +
                             "\": no value asset is set");
    return asset->Value();
  }

 protected:
  void OnEnable() override {
    registeredOn_ = value;
    if (D* asset = registeredOn_.Get()) asset->AddListener(MakeCallback());
  }
  // Unregisters from the asset it registered on, even if `value` was changed meanwhile.
  void OnDisable() override {
    if (D* asset = registeredOn_.Get()) asset->RemoveListener(MakeCallback());
    registeredOn_ = nullptr;
  }

 private:
  engine::Ref<D> registeredOn_;
  engine::Delegate<void(T)> MakeCallback() {
    return engine::Delegate<void(T)>(this, &BaseValueListener::OnValueChanged);
  }
};

}  // namespace Kavel::Base
