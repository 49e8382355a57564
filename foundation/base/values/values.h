#pragma once
// The concrete value assets and their listener components ("Kavel/Values/…" in content). Each
// only fixes the type arguments of BaseValue / BaseValueListener and gives the type its name.
//
// A never-written value holds its type's zero: false, 0, the zero vector, a colour and a
// rotation of four zeros (not the identity). StringValue holds a std::string: a never-written one
// reads as the empty text and HasBeenSet() tells "never written" from "written empty"; a plain
// string lets the listener's authored responses pass the text straight on to text actions.

#include <cstdint>
#include <string>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "foundation/base/values/base_value.h"

namespace Kavel::Base {

// clang-format off
class BoolValue : public BaseValue<bool> { ENGINE_TYPE(BoolValue, BaseValue<bool>) };
class ColorValue : public BaseValue<engine::Color> { ENGINE_TYPE(ColorValue, BaseValue<engine::Color>) };
class FloatValue : public BaseValue<float> { ENGINE_TYPE(FloatValue, BaseValue<float>) };
class IntValue : public BaseValue<int32_t> { ENGINE_TYPE(IntValue, BaseValue<int32_t>) };
class QuaternionValue : public BaseValue<engine::Quaternion> { ENGINE_TYPE(QuaternionValue, BaseValue<engine::Quaternion>) };
class StringValue : public BaseValue<std::string> { ENGINE_TYPE(StringValue, BaseValue<std::string>) };
class Vector3Value : public BaseValue<engine::Vector3> { ENGINE_TYPE(Vector3Value, BaseValue<engine::Vector3>) };

class BoolValueListener : public BaseValueListener<bool, BoolValue> { ENGINE_TYPE(BoolValueListener, BaseValueListener<bool, BoolValue>) };
class ColorValueListener : public BaseValueListener<engine::Color, ColorValue> { ENGINE_TYPE(ColorValueListener, BaseValueListener<engine::Color, ColorValue>) };
class FloatValueListener : public BaseValueListener<float, FloatValue> { ENGINE_TYPE(FloatValueListener, BaseValueListener<float, FloatValue>) };
class IntValueListener : public BaseValueListener<int32_t, IntValue> { ENGINE_TYPE(IntValueListener, BaseValueListener<int32_t, IntValue>) };
class QuaternionValueListener : public BaseValueListener<engine::Quaternion, QuaternionValue> { ENGINE_TYPE(QuaternionValueListener, BaseValueListener<engine::Quaternion, QuaternionValue>) };
class StringValueListener : public BaseValueListener<std::string, StringValue> { ENGINE_TYPE(StringValueListener, BaseValueListener<std::string, StringValue>) };
class Vector3ValueListener : public BaseValueListener<engine::Vector3, Vector3Value> { ENGINE_TYPE(Vector3ValueListener, BaseValueListener<engine::Vector3, Vector3Value>) };

// The published pose (a position with a rotation) joins this family with its own header, next
// to its record, as one pair of the same shape:
//   class PositionAndRotationValue : public BaseValue<PositionAndRotation> { … };
//   class PositionAndRotationValueListener
//       : public BaseValueListener<PositionAndRotation, PositionAndRotationValue> { … };
// and its two StaticType() lines in RegisterFoundationTypes(). BaseValue needs nothing more of
// the record than a value-initialised default of all zeros.
// clang-format on

}  // namespace Kavel::Base
