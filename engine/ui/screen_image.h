#pragma once
// A screen image: a sprite (or a plain rectangle) in a colour, filling its rectangle, or only
// part of it: `fillAmount` (0..1) of it by `fillMethod`, e.g. a loading bar growing from the
// left, or a radial timer turning clockwise from the top.

#include "engine/math/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_element.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<const char*, FillMethod> entries[] = {
      {"None", FillMethod::None},
      {"Horizontal", FillMethod::Horizontal},
      {"Vertical", FillMethod::Vertical},
      {"Radial360", FillMethod::Radial360}};
};

class ScreenImage : public UiElement {
  ENGINE_TYPE(ScreenImage, UiElement)
 public:
  static void Describe(TypeBuilder<ScreenImage>& t);

  Ref<Sprite> sprite;  // none: a plain rectangle
  Color color = Color::White();
  FillMethod fillMethod = FillMethod::None;
  bool fillFromEnd = false;  // right / top / counter-clockwise instead of left / bottom / clockwise

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1

  void Draw(DrawList& list, const Rect& rect, float scale) override;

 private:
  void ClampFill() { SetFillAmount(fillAmount_); }
  float fillAmount_ = 1;
};

}  // namespace engine
