#pragma once
// Whether a GL context is current on this thread. Platform backends set it once they have made
// a context current (and clear it before destroying it); the renderer draws nothing without one,
// which is how every logic test and a plain headless run stay free of OpenGL.

namespace engine {

class Graphics {
 public:
  static bool Ready();
  static void SetReady(bool ready);
  // The GL driver's renderer and version strings; empty without a context.
  static const char* DriverName();
};

}  // namespace engine
