/*
 * Tracks which GL context is live and releases mesh and texture objects against it, resetting the
 * handles whether or not GL could be called.
 */
#include "platform/render/GpuHandles.h"

#include <GLES3/gl3.h>

namespace platform::gpu {
namespace {
uint64_t g_live = 0;
uint64_t g_lastId = 0;
}  // namespace

uint64_t LiveContext() { return g_live; }
void SetLiveContext(uint64_t id) { g_live = id; }
// Counting up before returning makes the first id 1, which leaves 0 free to mean no context.
uint64_t NewContextId() { return ++g_lastId; }

MeshHandles::~MeshHandles() { Release(); }

void MeshHandles::Release() {
  if (context != 0 && context == g_live) {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
  }
  vao = vbo = ibo = 0;
  context = version = 0;
  vboBytes = iboBytes = 0;
  // Stays non-zero because indexCount() divides by it.
  indexBytes = 4;
  normalFormat = tangentFormat = colorFormat = AttribFormat::Float;
  valid = false;
}

TextureHandle::~TextureHandle() { Release(); }

void TextureHandle::Release() {
  if (context != 0 && context == g_live && id) glDeleteTextures(1, &id);
  id = 0;
  context = version = 0;
  width = height = 0;
  format = -1;
}

}  // namespace platform::gpu
