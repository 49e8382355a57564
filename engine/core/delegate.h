#pragma once
// Delegates: a target and one of its methods, callable later.
//
// Two delegates are equal when they name the same target and the same method, however
// separately they were built; that is what lets code unsubscribe with a freshly made delegate.
// When the target is an engine::Object, the delegate holds it weakly: calling it after the
// target was destroyed throws MissingReference instead of touching freed memory.
// A delegate can also wrap a free callable (FromFunction); such a delegate equals only its
// own copies.

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"

namespace engine {

// Thrown when a delegate, event call or handle is used after its target was destroyed.
class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const> {
  using type = const C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) noexcept> {
  using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const noexcept> {
  using type = const C;
};
}  // namespace detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  // Binds `method` of `target`. The target is first converted to the class that declares the
  // method, so binding through a derived pointer equals binding through the base pointer.
  template <class T, class M>
  requires std::is_member_function_pointer_v<M> Delegate(T* target, M method) {
    using C = typename detail::MemberClass<M>::type;
    static_assert(sizeof(M) <= sizeof(method_), "member function pointer too large");
    C* bound = target;
    if constexpr (std::is_base_of_v<Object, std::remove_const_t<C>>) {
      objectTarget_ = bound ? static_cast<const Object*>(bound)->handle() : ObjectHandle{};
      isObject_ = true;
    }
    rawTarget_ = const_cast<std::remove_const_t<C>*>(bound);
    std::memcpy(method_, &method, sizeof(M));
    invoke_ = &InvokeMember<C, M>;
  }

  static Delegate FromFunction(std::function<R(Args...)> fn) {
    Delegate d;
    d.function_ = std::make_shared<std::function<R(Args...)>>(std::move(fn));
    d.invoke_ = &InvokeFunction;
    return d;
  }

  explicit operator bool() const { return invoke_ != nullptr; }

  // True when the target is an engine object that no longer exists.
  bool IsTargetDestroyed() const { return isObject_ && Object::Resolve(objectTarget_) == nullptr; }

  // The target object, when it is a live engine object; nullptr otherwise.
  Object* TargetObject() const { return isObject_ ? Object::Resolve(objectTarget_) : nullptr; }

  R operator()(Args... args) const {
    if (!invoke_) throw std::logic_error("call of an empty delegate");
    if (IsTargetDestroyed())
      throw MissingReference("the delegate's target object has been destroyed");
    return invoke_(*this, std::forward<Args>(args)...);
  }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    if (a.invoke_ != b.invoke_) return false;
    if (a.function_ || b.function_) return a.function_ == b.function_;
    return a.rawTarget_ == b.rawTarget_ && a.objectTarget_ == b.objectTarget_ &&
           std::memcmp(a.method_, b.method_, sizeof(method_)) == 0;
  }

 private:
  using Invoker = R (*)(const Delegate&, Args&&...);

  template <class T, class M>
  static R InvokeMember(const Delegate& d, Args&&... args) {
    M method;
    std::memcpy(&method, d.method_, sizeof(M));
    return (static_cast<T*>(d.rawTarget_)->*method)(std::forward<Args>(args)...);
  }

  static R InvokeFunction(const Delegate& d, Args&&... args) {
    return (*d.function_)(std::forward<Args>(args)...);
  }

  void* rawTarget_ = nullptr;
  ObjectHandle objectTarget_;
  bool isObject_ = false;
  alignas(void*) unsigned char method_[2 * sizeof(void*)] = {};
  std::shared_ptr<std::function<R(Args...)>> function_;
  Invoker invoke_ = nullptr;
};

// Deduces the signature from a member function pointer: MakeDelegate(this, &Player::OnKilled).
template <class T, class R, class C, class... Args>
requires std::is_base_of_v<C, T> Delegate<R(Args...)> MakeDelegate(T* target,
                                                                   R (C::*method)(Args...)) {
  return Delegate<R(Args...)>(target, method);
}

}  // namespace engine
