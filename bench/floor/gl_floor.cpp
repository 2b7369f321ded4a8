// The floor of a frame on this machine's GL: a window and context made as the game makes its
// own, one shader, one textured full-screen quad a frame, glFinish before the swap as the game's
// offscreen present does. What the game's frames cost is read against this.
//
//   bench_gl_floor [--size WxH] [--frames N]   prints {"width","height","frames","medianMs","p95Ms","meanMs"}
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// GLSL ES 3.00 accepts the version directive only on the first line, so the raw string opens
// directly with it. Corners arrive in clip space; the uv maps -1..1 to 0..1, so corner (-1, 1)
// samples at (0, 1).
const char* kVert = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
out vec2 v_Uv;
void main() { v_Uv = a_Position * 0.5 + 0.5; gl_Position = vec4(a_Position, 0.0, 1.0); })";

const char* kFrag = R"(#version 300 es
precision mediump float;
in vec2 v_Uv;
uniform sampler2D u_Tex;
out vec4 o_Color;
void main() { o_Color = texture(u_Tex, v_Uv); })";

// Ends the process with the driver's log on a compile error, so callers attach the result
// unchecked.
GLuint Compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader: %s\n", log);
    std::exit(1);
  }
  return s;
}

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  int width = 540, height = 960, frames = 300;
  for (int i = 1; i + 1 < argc; i += 2) {
    // Both numbers must parse: "800" alone falls through to the usage message and exit code 2.
    if (!std::strcmp(argv[i], "--size") && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) continue;
    if (!std::strcmp(argv[i], "--frames")) {
      frames = std::atoi(argv[i + 1]);
      continue;
    }
    std::fprintf(stderr, "usage: %s [--size WxH] [--frames N]\n", argv[0]);
    return 2;
  }
  // atoi turns text into 0, which is refused here. A positive frame count also keeps `ms`
  // non-empty for the mean and the percentiles.
  if (width <= 0 || height <= 0 || frames <= 0) return 2;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  // SDL reads these when it creates the window and the context, so they have to be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
  // A failed window leaves the context null too, so one check covers both failures.
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "GL: %s\n", SDL_GetError());
    return 1;
  }
  // Asks for swaps that don't wait for the display's refresh, which would otherwise hide the
  // frame's own cost.
  SDL_GL_SetSwapInterval(0);

  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVert));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFrag));
  glLinkProgram(program);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_Tex"), 0);

  // Strip order: bottom left, bottom right, top left, top right, two triangles that cover the
  // viewport.
  const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // With a buffer bound, the null pointer means offset 0 in it; index 0 matches the shader's
  // layout location.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  std::vector<unsigned char> texels(256 * 256 * 4);
  // The same pattern on each run. i * 37 alone repeats its low byte every 256 bytes; the shifted
  // term changes that every 512, half a row: i = 512 gives 1 where i = 0 gives 0.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>((i * 37) ^ (i >> 9));
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // Only level 0 is uploaded, and the default minifying filter wants mipmaps: without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  glViewport(0, 0, width, height);
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(frames));
  // A few frames first, so that the shader's compile and the buffers' first use stay out of it.
  for (int i = -10; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Waits for the GPU, so the measured time holds the drawing and not just the queuing of
    // commands.
    glFinish();
    SDL_GL_SwapWindow(window);
    // The ten negative passes are dropped, so `ms` ends with exactly `frames` entries.
    if (i >= 0) ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= static_cast<double>(ms.size());
  std::printf("{\"width\": %d, \"height\": %d, \"frames\": %d, \"medianMs\": %.3f, \"p95Ms\": %.3f, \"meanMs\": %.3f}\n", width, height,
              frames, Percentile(ms, 0.5), Percentile(ms, 0.95), mean);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
