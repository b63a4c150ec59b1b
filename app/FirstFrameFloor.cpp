// fendrix-first-frame-floor: how soon SDL and the system's GL, used plainly, present a first frame
// on this display: a 540x960 window with a GL 3.3 core context made like the game's, one small
// shader and one full-screen draw, then the swap. It prints the game window's line ("first frame
// presented after N ms", from the same process clock), so that the benchmark can set the game's
// figure beside the least a window of this kind costs here. A development tool: not installed.
#include "platform/core/ProcessClock.h"
#include "platform/render/gl/Gl.h"

#include <SDL.h>

#include <cstdio>

namespace {

// The sky's fade, about the size of the game's smallest shader.
const char* kVs = R"(
out float vY;
void main() {
    vec2 p = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, gl_VertexID >= 2 ? 1.0 : -1.0);
    vY = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kFs = R"(
in float vY;
out vec4 frag;
void main() {
    frag = vec4(mix(vec3(1.0), vec3(0.53, 0.75, 0.95), smoothstep(0.15, 0.6, vY)), 1.0);
}
)";

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    const char* parts[] = {fx::kGlslHeader, src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
}

int Fail(const char* what) {
    std::fprintf(stderr, "fendrix-first-frame-floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

} // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot start the video system");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("first frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) return Fail("cannot open the window");
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) return Fail("no OpenGL 3.3 core context");
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVs), fs = Compile(GL_FRAGMENT_SHADER, kFs);
    if (!vs || !fs) return Fail("the shader does not compile");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    std::fprintf(stderr, "first frame presented after %.0f ms\n", fx::MillisSinceProcessStart());
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
