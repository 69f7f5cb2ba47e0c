#pragma once
// The OpenGL entry points: libepoxy's loader for GL 3.3 core on the desktop, the browser's WebGL2
// (GLES 3.0) when built for the web.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
