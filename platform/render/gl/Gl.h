#pragma once
// The one GL header of the renderer: desktop OpenGL 3.3 core, or OpenGL ES 3.0 (WebGL 2) in the
// browser build. Both run the same calls and the same shaders; a shader's source starts after its
// #version line, which kGlslHeader supplies for the platform.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/gl.h>
#include <GL/glext.h>
#endif

namespace fx {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
inline constexpr const char* kImGuiGlslVersion = "#version 300 es";
#else
inline constexpr const char* kGlslHeader = "#version 330 core\n";
inline constexpr const char* kImGuiGlslVersion = "#version 330 core";
#endif

} // namespace fx
