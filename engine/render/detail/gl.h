#pragma once
// The renderer's one window onto OpenGL: the GLES 3.0 API, which Mesa offers through EGL both
// headless and in a desktop window, and which WebGL2 mirrors. Private to engine/render.

#include <GLES3/gl3.h>
