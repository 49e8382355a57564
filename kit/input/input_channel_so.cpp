/*
 * Describes the channel to the engine by name, its events as fields and its raising methods as
 * actions, except OnJoystickUpdated, which is left out and is called from code by UIJoystick.
 */
#include "kit/input/input_channel_so.h"

namespace Stackyard::Input {

void InputChannelSO::Describe(engine::TypeBuilder<InputChannelSO>& t) {
  t.Field("JoystickUpdate", &InputChannelSO::JoystickUpdate)
      .Field("PointerDown", &InputChannelSO::PointerDown)
      .Field("PointerUp", &InputChannelSO::PointerUp)
      .Field("Tap", &InputChannelSO::Tap)
      .Field("SetActiveInput", &InputChannelSO::SetActiveInput)
      .Action("OnPointerDown", &InputChannelSO::OnPointerDown)
      .Action("OnPointerUp", &InputChannelSO::OnPointerUp)
      .Action("OnTap", &InputChannelSO::OnTap)
      .Action("OnSetActiveInput", &InputChannelSO::OnSetActiveInput);
}

}  // namespace Stackyard::Input
