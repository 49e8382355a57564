#pragma once
// TestVariable<T>: an authoring-time override record kept inside other assets ("use this value
// while testing"). The game never applies it: GetTestValue leaves the caller's value as it is.

#include "engine/core/reflection.h"

namespace Kavel::Base {

template <class T>
struct TestVariable {
  bool use = false;
  T value{};

  void GetTestValue(T& val) const {}

  static void Describe(engine::StructBuilder<TestVariable>& s) {
    s.Field("use", &TestVariable::use).Field("value", &TestVariable::value);
  }
};

}  // namespace Kavel::Base
