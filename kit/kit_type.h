/*
 * Gives a class its type description: StaticType builds it once under the given name, and the Type
 * override hands it out through a base reference. An ENGINE_TYPE_NAMED that is already defined is
 * left in place.
 */
#pragma once
// Kit types register under their namespaced names ("Stackyard.Save.SaveManager").
#include "engine/core/reflection.h"

#ifndef ENGINE_TYPE_NAMED
// The base comes last, as __VA_ARGS__, so one with commas in its template arguments stays whole.
// The expansion ends in private:, so members that follow are private until the class says
// otherwise.
#define ENGINE_TYPE_NAMED(Self, Name, ...)                                                      \
 public:                                                                                        \
  using Base = __VA_ARGS__;                                                                     \
  static const ::engine::TypeInfo& StaticType() {                                               \
    static const ::engine::TypeInfo& info = ::engine::detail::BuildType<Self>(Name, true);      \
    return info;                                                                                \
  }                                                                                             \
  const ::engine::TypeInfo& Type() const override { return StaticType(); }                      \
                                                                                                \
 private:
#endif
