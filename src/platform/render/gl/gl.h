// The one OpenGL ES 3.0 include of the renderer. Desktop (Mesa) and the browser (WebGL 2 through
// emscripten) both provide <GLES3/gl3.h>; the renderer only uses what ES 3.0 / WebGL 2 has.
#pragma once

#include <GLES3/gl3.h>
