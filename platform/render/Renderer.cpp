/*
 * Draws an engine's cameras with OpenGL ES, then shows the frame, paces it and keeps its timing.
 * Render is called first and Present after it; they share the statistics, the skipped-frame flag
 * and the frame clock. Render goes through DrawScene to DrawCamera, which runs the hooks, clears,
 * lays down occluder depth and issues the sorted list from BuildDrawList. Meshes and textures are
 * uploaded when a draw first needs them and again when their version or the GL context changes. Gl
 * owns the renderer's GL objects and remembers the last state sent, so code that changes that
 * state directly must update or reset the cache.
 */
#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuHandles.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RendererInternal.h"
#include "platform/render/VertexFormat.h"
#include "platform/render/Window.h"
#include "platform/core/ProcessState.h"

namespace platform {
namespace {
// The settings are static variables with no owning object to restore them, so their reset is
// registered while the program's statics are initialised.
const bool g_render_settingsReset = platform::ProcessState::RegisterLastingReset("render settings", [] {
  RenderSettings::Reset();
});
}  // namespace
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Attribute locations shared by every shader (see assets/shaders/README.md).
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kTangent = 3, kColor = 4, kInstancePosSize = 5, kInstanceColor = 6 };

GLenum IndexType(const gpu::MeshHandles& h) { return h.indexBytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT; }

// Tests the eight corners in clip space and rejects a box only when all of them lie beyond the
// same plane. A box larger than the view has corners beyond different planes and is kept. The test
// errs towards drawing: a box near a corner of the view may pass though no part of it shows.
bool OutsideFrustum(const Bounds& b, const glm::mat4& viewProj) {
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose the signs: i = 5 (binary 101) gives +x, -y, +z.
    const glm::vec3 corner = b.center + b.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const glm::vec4 c = viewProj * glm::vec4(corner, 1.0f);
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return true;
  return false;
}

/// The switches of `shader` that are on for a draw: a float above 0.5, the block's over the material's.
std::function<Renderer::ScreenOccluders(Engine&)>& OccluderSource() {
  // A function-local static is built on first use, so the source can be set during static
  // initialisation as well. It stays empty until SetScreenOccluderSource fills it.
  static std::function<Renderer::ScreenOccluders(Engine&)> source;
  return source;
}

}  // namespace

namespace render_internal {

/// `_Untextured` left unset is on by itself when the draw has no _MainTex or the plain white one:
/// sampling a white texel costs every pixel and changes none.
uint32_t SwitchMask(Shader& shader, const MaterialProperties* block, const MaterialProperties& material) {
  // Bit i stands for the i-th name in the shader's switch list: with three switches, the first and
  // third on give 5. The mask has 32 bits, so a shader can have no more than 32 switches.
  uint32_t mask = 0;
  const std::vector<std::string>& names = shader.switches();
  for (size_t i = 0; i < names.size(); ++i) {
    // A value in the block wins even when it turns the switch off; the material is asked only if
    // the block has no such float.
    const bool inBlock = block && block->Has(names[i], MaterialProperties::Kind::Float);
    if (!inBlock && !material.Has(names[i], MaterialProperties::Kind::Float) && names[i] == "_Untextured") {
      std::shared_ptr<Texture> tex = block ? block->GetTexture("_MainTex") : nullptr;
      if (!tex) tex = material.GetTexture("_MainTex");
      if (!tex || tex == Texture::White()) mask |= 1u << i;
      continue;
    }
    if ((inBlock ? block : &material)->GetFloat(names[i]) > 0.5f) mask |= 1u << i;
  }
  return mask;
}

void CallHooks(Camera& camera, bool pre) {
  for (const auto& c : camera.sceneObject().components()) {
    // A hook may destroy or disable other components of the same object, so the state is checked
    // right before each call.
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    try {
      if (pre)
        c->OnPreRender(camera);
      else
        c->OnPostRender(camera);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  try {
    (pre ? Camera::onPreRender() : Camera::onPostRender()).Invoke(camera);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

// A developer's switch for finding where a frame's fill goes: KEELHART_RENDER_SKIP lists shader or
// material names (comma-separated) whose draws are left out.
bool Skipped(const Material& m) {
  // Parsed once, at the first call; later changes to the environment have no effect in this run.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    const char* env = std::getenv("KEELHART_RENDER_SKIP");
    std::string list = env ? env : "";
    // Empty entries are dropped: "a,,b" yields "a" and "b". The last name has no comma after it,
    // so the failed search is clamped to the end of the list.
    for (size_t at = 0; at < list.size();) {
      const size_t end = std::min(list.find(',', at), list.size());
      if (end > at) out.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }();
  if (names.empty()) return false;
  return std::find(names.begin(), names.end(), m.shader->name()) != names.end() ||
         std::find(names.begin(), names.end(), m.name) != names.end();
}

}  // namespace render_internal

using render_internal::CallHooks;
using render_internal::Skipped;
using render_internal::SwitchMask;

// Holds the GL objects that belong to the renderer itself and a copy of the GL state it last set.
// In the cached state -1 means unknown, which differs from any real value and forces the next call
// through.
struct Renderer::Gl {
  GLuint instanceVbo = 0;
  size_t instanceBytes = 0;
  // State cache: skips redundant calls between draws.
  int blend = -1, cull = -1, depthWrite = -1, depthTest = -1;
  GLuint program = 0;
  std::vector<uint8_t> scratch;
  uint64_t reportedMesh = 0;  // a mesh version whose fault was already logged

  // The frame's target when it is drawn at another size than the window's.
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  glm::ivec2 frameSize{0, 0};

  ~Gl() {
    // Without a live context the names have gone with it, and calling GL would be invalid.
    if (!gpu::LiveContext()) return;
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    ReleaseFrameTarget();
  }

  void ReleaseFrameTarget() {
    if (frameFbo) glDeleteFramebuffers(1, &frameFbo);
    if (frameColor) glDeleteRenderbuffers(1, &frameColor);
    if (frameDepth) glDeleteRenderbuffers(1, &frameDepth);
    // Zeroed names make a second call harmless; BindFrameTarget relies on that when it cleans up
    // after a failure.
    frameFbo = frameColor = frameDepth = 0;
    frameSize = {0, 0};
  }

  // Binds a target of `size` to draw into; false (the window's own buffer bound) when it cannot be made.
  bool BindFrameTarget(glm::ivec2 size) {
    // The target is kept between frames and rebuilt only when the size changes.
    if (frameFbo && frameSize == size) {
      glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
      return true;
    }
    ReleaseFrameTarget();
    glGenFramebuffers(1, &frameFbo);
    glGenRenderbuffers(1, &frameColor);
    glGenRenderbuffers(1, &frameDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, frameColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      ReleaseFrameTarget();
      return false;
    }
    // Recorded last, so the reuse test above matches only a target that passed the completeness
    // check.
    frameSize = size;
    return true;
  }

  // Scales the drawn frame onto the window's buffer and binds that again.
  void PresentFrameTarget(glm::ivec2 windowSize) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit is clipped by the scissor box of the target it draws to, so a leftover scissor would
    // cut the picture.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, frameSize.x, frameSize.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void ResetState() {
    // Needed wherever GL state may have changed without SetState: at the start of a frame and
    // after DrawOccluders. The next draw then sends its full state again.
    blend = cull = depthWrite = depthTest = -1;
    program = 0;
  }

  void SetState(const Material& m) {
    const int b = static_cast<int>(m.blendMode);
    if (b != blend) {
      blend = b;
      if (m.blendMode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        // Transparent blending accumulates coverage in the target's alpha: 0.5 over 0.5 gives
        // 0.75. The other mode adds the colour weighted by its alpha and leaves the target's alpha
        // as it was.
        if (m.blendMode == BlendMode::Transparent)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      }
    }
    const int c = static_cast<int>(m.cullMode);
    if (c != cull) {
      cull = c;
      if (m.cullMode == CullMode::Off) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(m.cullMode == CullMode::Back ? GL_BACK : GL_FRONT);
      }
    }
    // The flag is compared as an int so that the cached value can also be -1, for unknown.
    if (int dw = m.depthWrite; dw != depthWrite) {
      depthWrite = dw;
      glDepthMask(dw ? GL_TRUE : GL_FALSE);
    }
    if (int dt = m.depthTest; dt != depthTest) {
      depthTest = dt;
      if (dt)
        glEnable(GL_DEPTH_TEST);
      else
        glDisable(GL_DEPTH_TEST);
    }
  }

  // Packed vertex data goes up a chunk at a time through a buffer kept between uploads (canvas
  // meshes upload often); its cap keeps it small beside the meshes themselves.
  static constexpr size_t kPackChunkBytes = 64 * 1024;
  std::vector<uint8_t> packScratch;

  /// Fills `count` elements of `size` bytes at `offset` in the bound `target` buffer with `pack`.
  template <typename Pack>
  void UploadPacked(GLenum target, size_t offset, size_t count, size_t size, Pack&& pack) {
    // With 4-byte elements a chunk holds 16384 of them. The lower bound of one keeps the loop
    // below moving for an element larger than a chunk.
    const size_t perChunk = std::max<size_t>(1, kPackChunkBytes / size);
    packScratch.resize(std::min(count, perChunk) * size);
    for (size_t first = 0; first < count; first += perChunk) {
      const size_t k = std::min(perChunk, count - first);
      pack(first, k, packScratch.data());
      glBufferSubData(target, static_cast<GLintptr>(offset + first * size), static_cast<GLsizeiptr>(k * size), packScratch.data());
    }
  }

  /// Uploads the mesh when its data changed; false when it cannot be drawn.
  bool Upload(const Mesh& mesh) {
    gpu::MeshHandles& h = mesh.gpu();
    const uint64_t live = gpu::LiveContext();
    // The outcome is cached too: a mesh that failed its check returns false here, without another
    // check or log line, until its version changes.
    if (h.context == live && h.version == mesh.version()) return h.valid;
    if (h.context != live) h.Release();
    // Recorded before the check, so a faulty mesh counts as seen in this version and is logged
    // once.
    h.context = live;
    h.version = mesh.version();
    if (std::string fault = mesh.Validate(); !fault.empty()) {
      h.valid = false;
      Log::Error("Mesh '" + mesh.name + "' cannot be drawn: " + fault);
      return false;
    }
    const MeshData& d = mesh.data();
    if (!h.vao) glGenVertexArrays(1, &h.vao);
    if (!h.vbo) glGenBuffers(1, &h.vbo);
    if (!h.ibo) glGenBuffers(1, &h.ibo);
    // Bound before the buffers are set up, because the vertex array records the attribute pointers
    // and the index buffer binding made from here on.
    glBindVertexArray(h.vao);
    glBindBuffer(GL_ARRAY_BUFFER, h.vbo);
    const size_t n = d.positions.size();
    h.normalFormat = gpu::NormalFormat(d.normals);
    h.tangentFormat = gpu::TangentFormat(d.tangents);
    h.colorFormat = gpu::ColorFormat(d.colors);
    // One block per attribute, each in the smallest form that keeps its values; packing goes
    // through a small buffer so that no whole packed copy is ever held beside the mesh.
    struct Block {
      GLuint location;
      GLint components;
      gpu::AttribFormat format;
      size_t count;
      const glm::vec3* v3;
      const glm::vec4* v4;
      const void* raw;  // float data uploaded as it is
    };
    const Block blocks[] = {
        {kPosition, 3, gpu::AttribFormat::Float, n, nullptr, nullptr, d.positions.data()},
        {kNormal, 3, h.normalFormat, d.normals.size(), d.normals.data(), nullptr, d.normals.data()},
        {kUv, 2, gpu::AttribFormat::Float, d.uvs.size(), nullptr, nullptr, d.uvs.data()},
        {kTangent, 4, h.tangentFormat, d.tangents.size(), nullptr, d.tangents.data(), d.tangents.data()},
        {kColor, 4, h.colorFormat, d.colors.size(), nullptr, d.colors.data(), d.colors.data()},
    };
    size_t total = 0;
    for (const Block& b : blocks) total += b.count * gpu::AttribBytes(b.format, b.components);
    const GLenum usage = mesh.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Passing null allocates the full size without data; the blocks then fill it piece by piece.
    // For an existing buffer this also replaces the old storage.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, usage);
    size_t offset = 0;
    for (const Block& b : blocks) {
      if (b.count == 0) {
        // A mesh that had this attribute in an earlier version would still have the array enabled.
        // Switched off, the shader reads the generic value that DrawCamera sets instead.
        glDisableVertexAttribArray(b.location);
        continue;
      }
      const size_t stride = gpu::AttribBytes(b.format, b.components);
      if (b.format == gpu::AttribFormat::Float) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(b.count * stride), b.raw);
      } else {
        UploadPacked(GL_ARRAY_BUFFER, offset, b.count, stride, [&](size_t first, size_t count, uint8_t* dst) {
          if (b.v3)
            gpu::PackRange(b.format, b.v3, first, count, dst);
          else
            gpu::PackRange(b.format, b.v4, first, count, dst);
        });
      }
      glEnableVertexAttribArray(b.location);
      // With a buffer bound, GL takes this pointer as a byte offset into it. For example, 100
      // float positions of 12 bytes each put the next block at offset 1200.
      const void* at = reinterpret_cast<const void*>(offset);
      switch (b.format) {
        case gpu::AttribFormat::Float:
          glVertexAttribPointer(b.location, b.components, GL_FLOAT, GL_FALSE, 0, at);
          break;
        case gpu::AttribFormat::Snorm10x3:  // packed forms always carry four components
          glVertexAttribPointer(b.location, 4, GL_INT_2_10_10_10_REV, GL_TRUE, 0, at);
          break;
        case gpu::AttribFormat::Unorm8x4:
          glVertexAttribPointer(b.location, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, at);
          break;
      }
      offset += b.count * stride;
    }
    h.vboBytes = total;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.ibo);
    // The index width follows from the number of vertices, not of indices, since it has to hold
    // the largest vertex number.
    h.indexBytes = gpu::IndexBytes(n);
    h.iboBytes = d.indices.size() * h.indexBytes;
    h.hasNormals = !d.normals.empty();
    h.hasUvs = !d.uvs.empty();
    h.hasTangents = !d.tangents.empty();
    h.hasColors = !d.colors.empty();
    if (h.indexBytes == sizeof(uint32_t)) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(h.iboBytes), d.indices.data(), usage);
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(h.iboBytes), nullptr, usage);
      UploadPacked(GL_ELEMENT_ARRAY_BUFFER, 0, d.indices.size(), h.indexBytes, [&](size_t first, size_t count, uint8_t* dst) {
        gpu::PackIndices(d.indices.data(), first, count, h.indexBytes, dst);
      });
    }
    // Unbound so that a later index buffer binding cannot end up in this mesh's vertex array.
    glBindVertexArray(0);
    h.valid = true;
    // Must come after the last upload: the blocks and the index pointer refer to the mesh's own
    // data until then.
    mesh.ReleaseGeneratedData();
    return true;
  }

  // Uploads go through a small buffer a few rows at a time: a whole copy of a large texture would
  // double its memory for the moment of the upload.
  static constexpr size_t kChunkBytes = 256 * 1024;

  // Writes rows (top down, `rowBytes` each) as GL rows, whose order is bottom up.
  // `expand`: one-byte coverage goes up as white RGBA texels with that alpha.
  void UploadRows(const Texture& t, int x, int y, int w, int rows, const uint8_t* src, size_t rowBytes, GLenum format,
                  bool expand = false) {
    const size_t outBytes = expand ? rowBytes * 4 : rowBytes;
    // Even a row longer than a whole chunk goes up, one row at a time.
    const size_t chunkRows = std::max<size_t>(1, kChunkBytes / std::max<size_t>(outBytes, 1));
    for (int done = 0; done < rows;) {
      const int n = static_cast<int>(std::min<size_t>(chunkRows, static_cast<size_t>(rows - done)));
      scratch.resize(outBytes * static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        // Rows are reversed inside a chunk and the chunks are placed from the top down. For a
        // texture of height 4 and chunks of two rows, image rows 0 and 1 go to GL row 2 onwards,
        // with row 1 copied first.
        const uint8_t* row = src + static_cast<size_t>(done + n - 1 - i) * rowBytes;
        uint8_t* out = &scratch[static_cast<size_t>(i) * outBytes];
        if (!expand) {
          std::memcpy(out, row, rowBytes);
          continue;
        }
        for (size_t k = 0; k < rowBytes; ++k) {
          out[4 * k] = out[4 * k + 1] = out[4 * k + 2] = 255;
          out[4 * k + 3] = row[k];
        }
      }
      const int glY = t.height() - (y + done + n);
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, glY, w, n, format, GL_UNSIGNED_BYTE, scratch.data());
      done += n;
    }
  }

  // Leaves the texture bound to the active texture unit on every path, so the caller must select
  // the unit first. Uploads everything when the version or context changed, otherwise just the
  // pending partial writes.
  void UploadTexture(const Texture& t) {
    gpu::TextureHandle& h = t.gpu();
    const uint64_t live = gpu::LiveContext();
    const bool current = h.context == live && h.version == t.version();
    if (current && !t.hasPendingWrites()) {
      glBindTexture(GL_TEXTURE_2D, h.id);
      return;
    }
    // WebGL has no texture swizzle: there one-byte textures are stored as white RGBA.
#ifdef __EMSCRIPTEN__
    const bool expand = t.format() == TextureFormat::R8;
#else
    const bool expand = false;
#endif
    const bool r8 = t.format() == TextureFormat::R8 && !expand;
    const GLenum format = r8 ? GL_RED : GL_RGBA;
    const size_t bpp = static_cast<size_t>(t.bytesPerPixel());
    // Rows are packed without padding; the default alignment of 4 would misread a one-byte texture
    // 5 texels wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!current) {
      if (h.context != live) h.Release();
      // Storage is immutable: another size or format needs another texture object.
      if (h.id && (h.width != t.width() || h.height != t.height() || h.format != static_cast<int>(t.format()))) {
        glDeleteTextures(1, &h.id);
        h.id = 0;
      }
      h.context = live;
      h.version = t.version();
      // A new version with the same size and format keeps its texture object and just gets new
      // pixels; storage is allocated for a fresh object only.
      const bool fresh = h.id == 0;
      if (fresh) glGenTextures(1, &h.id);
      glBindTexture(GL_TEXTURE_2D, h.id);
      // Sampling state first, and one level only, so that no mipmap storage is ever made.
      const GLint filter = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      const GLint wrap = t.wrapMode == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      // One-byte textures hold coverage: sampled as white with that alpha, like the RGBA ones they
      // share shaders with.
      if (r8) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
      }
      if (fresh) {
        glTexStorage2D(GL_TEXTURE_2D, 1, r8 ? GL_R8 : GL_RGBA8, t.width(), t.height());
        h.width = t.width();
        h.height = t.height();
        h.format = static_cast<int>(t.format());
      }
      const size_t rowBytes = static_cast<size_t>(t.width()) * bpp;
      UploadRows(t, 0, 0, t.width(), t.residentRows(), t.pixels().data(), rowBytes, format, expand);
      // Released only now because the upload above reads the pixels.
      t.ReleaseGeneratedPixels();
      if (t.residentRows() < t.height()) {
        // The rows kept only on the GPU start as the fill colour.
        const glm::u8vec4 f = t.fill();
        const uint8_t texel[4] = {expand ? uint8_t(255) : f.r, expand ? uint8_t(255) : f.g, expand ? uint8_t(255) : f.b, f.a};
        std::vector<uint8_t> row(expand ? rowBytes * 4 : rowBytes);
        // A one-byte texture stores just the fill's alpha; otherwise the four bytes of the texel
        // repeat along the row.
        for (size_t i = 0; i < row.size(); ++i) row[i] = r8 ? f.a : texel[i % 4];
        const size_t chunkRows = std::max<size_t>(1, kChunkBytes / rowBytes);
        std::vector<uint8_t> block(row.size() * chunkRows);
        for (size_t i = 0; i < chunkRows; ++i) std::memcpy(&block[i * row.size()], row.data(), row.size());
        for (int y = t.residentRows(); y < t.height();) {
          const int n = std::min(static_cast<int>(chunkRows), t.height() - y);
          // The rows are identical, so no reversal is needed, only the bottom-up position: with
          // height 1024 and 256 resident rows, GL rows 0 to 767 are filled.
          glTexSubImage2D(GL_TEXTURE_2D, 0, 0, t.height() - (y + n), t.width(), n, format, GL_UNSIGNED_BYTE, block.data());
          y += n;
        }
      }
    } else {
      glBindTexture(GL_TEXTURE_2D, h.id);
    }
    // Partial writes since the last upload; after a whole upload they still carry what lives on
    // the GPU alone.
    for (const Texture::PendingWrite& w : t.TakePendingWrites())
      UploadRows(t, w.x, w.y, w.w, w.h, w.bytes.data(), static_cast<size_t>(w.w) * bpp, format, expand);
    // Clearing alone would keep the capacity; shrinking gives the memory back, as texture uploads
    // are rare beside draws that find their texture current.
    scratch.clear();
    scratch.shrink_to_fit();
  }
};

// Calls GL at once, so the window's context must already be current.
Renderer::Renderer(Window& window) : window_(window), gl_(std::make_unique<Gl>()) {
  frameStart_ = lastPresent_ = Clock::now();
  glFrontFace(GL_CW);  // clockwise triangles face the viewer in the left-handed world
  // Equal depth passes, so a surface drawn again at the depth it already wrote still shows.
  glDepthFunc(GL_LEQUAL);
  Camera::SetScreenSizeForWindow(window_.drawableSize());
}

// Defined here because destroying the Gl pointer needs the complete type, which exists only in
// this source file.
Renderer::~Renderer() = default;

// Collects the draws of the engine's renderables that the camera can see and sorts them for
// issuing. The items hold raw pointers into their renderables, so the list is meant to be used at
// once and not kept.
std::vector<DrawItem> Renderer::BuildDrawList(const Camera& camera) {
  std::vector<DrawItem> items;
  const Engine* engine = &camera.sceneObject().engine();
  const glm::mat4 viewProj = camera.viewProjectionMatrix();
  for (Renderable* r : Renderable::all()) {
    if (!r->isActiveAndEnabled() || &r->sceneObject().engine() != engine) continue;
    // The range check comes first because shifting by a negative number or by 32 and more is
    // undefined. Layer 5 tests the mask bit of value 32.
    if (r->layer < 0 || r->layer > 31 || !(camera.cullingMask & (1u << r->layer))) continue;
    if (OutsideFrustum(r->bounds(), viewProj)) continue;
    r->CollectDraws(camera, items);
  }
  // Queue and sorting order decide first. Transparent draws then go from far to near, as blending
  // needs; the rest are grouped by shader and material to save state changes, then go from near to
  // far so that hidden pixels fail the depth test early. Being stable, the sort keeps full ties in
  // the order they were collected.
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.queue >= RenderQueue::Transparent) return a.depth > b.depth;
    const Shader* sa = a.material ? a.material->shader.get() : nullptr;
    const Shader* sb = b.material ? b.material->shader.get() : nullptr;
    // std::less gives a consistent order for pointers to unrelated objects, which the plain
    // operator does not promise.
    if (sa != sb) return std::less<const Shader*>()(sa, sb);
    if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
    return a.depth < b.depth;
  });
  return items;
}

void Renderer::SetScreenOccluderSource(std::function<ScreenOccluders(Engine&)> source) {
  OccluderSource() = std::move(source);
}

// Draws the occluders' depth alone, seen by their own camera, so that scene pixels behind them
// fail the depth test and are not shaded. Leaves the viewport changed, which DrawCamera sets back.
void Renderer::DrawOccluders(const ScreenOccluders& occluders, RenderStats& stats) {
  if (!occluders.camera || occluders.draws.empty()) return;
  const glm::vec4 r = occluders.camera->pixelRect();
  glViewport(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.z), static_cast<GLsizei>(r.w));
  const glm::mat4 viewProj = occluders.camera->viewProjectionMatrix();
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  for (const DrawItem& item : occluders.draws) {
    if (!item.mesh || !item.material || !item.material->shader) continue;
    Shader& shader = *item.material->shader;
    Shader::Program* prog = shader.GetProgram(Shader::kPlain, SwitchMask(shader, nullptr, item.material->properties));
    // The upload must come before the index count is read below, since the handles describe the
    // mesh only after it.
    if (!prog || !gl_->Upload(*item.mesh)) continue;
    glUseProgram(prog->id);
    if (GLint l = prog->builtins[Shader::kViewProj]; l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(viewProj));
    if (GLint l = prog->builtins[Shader::kModel]; l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(item.model));
    const size_t indices = item.mesh->gpu().indexCount();
    const size_t first = std::min<size_t>(item.firstIndex, indices);
    const size_t available = indices - first;
    // Clamps the requested range to the mesh: with 300 indices, a start of 240 and a count of 100,
    // 60 are drawn.
    const size_t used = item.indexCount < 0 ? available : std::min(available, static_cast<size_t>(item.indexCount));
    if (used == 0) continue;
    const gpu::MeshHandles& h = item.mesh->gpu();
    glBindVertexArray(h.vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(used), IndexType(h), reinterpret_cast<const void*>(first * h.indexBytes));
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  // Colour writes must be back on before anything else draws, and clears obey this mask as well.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The program, blend, cull and depth state were set here without going through the cache.
  gl_->ResetState();
}

void Renderer::DrawScene(Engine& engine, RenderStats& stats) {
  const glm::ivec2 windowSize = window_.drawableSize();
  glm::ivec2 size = Camera::renderResolution().value_or(windowSize);
  // Another resolution is drawn into a target of its own and scaled onto the window at the end.
  const bool ownTarget = size != windowSize && gl_->BindFrameTarget(size);
  // If the separate target cannot be made, the frame is drawn at the window's size straight into
  // its buffer.
  if (!ownTarget) size = windowSize;
  // Set before any camera is asked for its pixel rectangle, so the rectangles match the target
  // being drawn.
  Camera::SetScreenSize(size);
  gl_->ResetState();
  glViewport(0, 0, size.x, size.y);
  // Clearing obeys both the scissor box and the depth mask, so leftovers from the last draw must
  // not limit it.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // The first camera's own clear does it when it fills the whole target with its colour.
  const std::vector<Camera*>& cameras = Camera::allCameras();
  const auto first = std::find_if(cameras.begin(), cameras.end(), [&](Camera* c) { return &c->sceneObject().engine() == &engine; });
  // The rectangle must match the whole target exactly; a camera covering less would leave the rest
  // showing old pixels.
  const bool firstClearsAll = first != cameras.end() && (*first)->isActiveAndEnabled() &&
                              (*first)->clearFlags == CameraClearFlags::SolidColor &&
                              (*first)->pixelRect() == glm::vec4(0, 0, size.x, size.y);
  if (!firstClearsAll) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Asked for once per drawn frame and kept in a member, because each camera reads it in turn.
  occluders_ = OccluderSource() ? OccluderSource()(engine) : ScreenOccluders{};
  for (Camera* cam : Camera::allCameras()) {
    if (&cam->sceneObject().engine() != &engine) continue;
    DrawCamera(engine, *cam, stats);
    ++stats.cameras;
  }
  glBindVertexArray(0);
  if (ownTarget) gl_->PresentFrameTarget(windowSize);
}

// The pre-render hooks run before the active check and before any matrix is read, so a hook can
// still move the camera or switch it off for this frame. The post-render hooks run even if it was
// off.
void Renderer::DrawCamera(Engine& engine, Camera& camera, RenderStats& stats) {
  CallHooks(camera, true);
  if (camera.isActiveAndEnabled()) {
    const glm::vec4 r = camera.pixelRect();
    const GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    const GLsizei w = static_cast<GLsizei>(r.z), h = static_cast<GLsizei>(r.w);
    glViewport(x, y, w, h);
    // A clear ignores the viewport; the scissor box is what confines it to this camera's
    // rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    if (camera.clearFlags != CameraClearFlags::Nothing) {
      GLbitfield bits = GL_DEPTH_BUFFER_BIT;
      if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const glm::vec4& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
      }
      glDepthMask(GL_TRUE);
      // The mask was set directly, so the cache is updated to match; otherwise SetState could skip
      // a call that is needed.
      gl_->depthWrite = 1;
      glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    // A scene camera that starts from a clear depth buffer first marks what opaque UI will cover.
    if (camera.clearFlags != CameraClearFlags::Nothing && &camera != occluders_.camera) {
      DrawOccluders(occluders_, stats);
      glViewport(x, y, w, h);
    }

    const glm::mat4 view = camera.worldToCameraMatrix();
    const glm::mat4 viewProj = camera.projectionMatrix() * view;
    const Transform& ct = camera.transform();
    const glm::vec3 camPos = ct.position(), camRight = ct.right(), camUp = ct.up();
    const Light* light = Light::main();
    // Without a light the direction is a placeholder pointing down, and its zero colour keeps it
    // from adding anything.
    const glm::vec3 lightDir = light ? glm::normalize(light->transform().forward()) : glm::vec3(0, -1, 0);
    const glm::vec3 lightColor = light ? glm::vec3(light->color) * light->intensity : glm::vec3(0.0f);
    // Packs the fog into one uniform: start distance, end distance, and 1 or 0 for on or off.
    const glm::vec3 fog(RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fog ? 1.0f : 0.0f);
    const float time = static_cast<float>(engine.time());

    for (const DrawItem& item : BuildDrawList(camera)) {
      if (!item.mesh || !item.material || !item.material->shader) continue;
      if (Skipped(*item.material)) continue;
      // An item with an empty instance list is drawn once as a plain mesh.
      const bool instanced = item.instances && !item.instances->empty();
      Shader& shader = *item.material->shader;
      Shader::Program* prog =
          shader.GetProgram(instanced ? Shader::kInstanced : Shader::kPlain, SwitchMask(shader, item.block, item.material->properties));
      if (!prog || !gl_->Upload(*item.mesh)) continue;
      gl_->SetState(*item.material);
      if (gl_->program != prog->id) {
        gl_->program = prog->id;
        glUseProgram(prog->id);
        const auto& b = prog->builtins;
        auto loc = [&](Shader::Builtin k) { return b[static_cast<size_t>(k)]; };
        if (loc(Shader::kViewProj) >= 0) glUniformMatrix4fv(loc(Shader::kViewProj), 1, GL_FALSE, glm::value_ptr(viewProj));
        if (loc(Shader::kView) >= 0) glUniformMatrix4fv(loc(Shader::kView), 1, GL_FALSE, glm::value_ptr(view));
        if (loc(Shader::kCameraPos) >= 0) glUniform3fv(loc(Shader::kCameraPos), 1, glm::value_ptr(camPos));
        if (loc(Shader::kCameraRight) >= 0) glUniform3fv(loc(Shader::kCameraRight), 1, glm::value_ptr(camRight));
        if (loc(Shader::kCameraUp) >= 0) glUniform3fv(loc(Shader::kCameraUp), 1, glm::value_ptr(camUp));
        if (loc(Shader::kLightDir) >= 0) glUniform3fv(loc(Shader::kLightDir), 1, glm::value_ptr(lightDir));
        if (loc(Shader::kLightColor) >= 0) glUniform3fv(loc(Shader::kLightColor), 1, glm::value_ptr(lightColor));
        if (loc(Shader::kAmbient) >= 0) glUniform3fv(loc(Shader::kAmbient), 1, glm::value_ptr(glm::vec3(RenderSettings::ambientLight)));
        if (loc(Shader::kFogColor) >= 0) glUniform3fv(loc(Shader::kFogColor), 1, glm::value_ptr(glm::vec3(RenderSettings::fogColor)));
        if (loc(Shader::kFog) >= 0) glUniform3fv(loc(Shader::kFog), 1, glm::value_ptr(fog));
        if (loc(Shader::kTime) >= 0) glUniform1f(loc(Shader::kTime), time);
      }
      const auto& b = prog->builtins;
      if (GLint l = b[Shader::kModel]; l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(item.model));
      if (GLint l = b[Shader::kNormalMatrix]; l >= 0) {
        // The inverse transpose keeps normals perpendicular under uneven scaling: a model
        // stretched by 2 along x halves the x part of its normals.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(nm));
      }

      // Every uniform gets a value each draw, so nothing leaks from the previous draw's material.
      GLint unit = 0;
      for (const auto& [name, u] : prog->uniforms) {
        // The draw's own block comes first, then the material. If neither has the value, the
        // default is the white texture, 0 for a float, or white for a colour.
        const MaterialProperties* sources[2] = {item.block, &item.material->properties};
        if (u.type == GL_SAMPLER_2D) {
          std::shared_ptr<Texture> tex;
          for (const MaterialProperties* s : sources)
            if (s && !tex) tex = s->GetTexture(name);
          // The unit is selected before the upload, which binds the texture to whichever unit is
          // active; the sampler then receives the same number.
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
          gl_->UploadTexture(tex ? *tex : *Texture::White());
          glUniform1i(u.location, unit++);
        } else if (u.type == GL_FLOAT) {
          float v = 0.0f;
          bool found = false;
          for (const MaterialProperties* s : sources)
            if (s && !found && s->Has(name, MaterialProperties::Kind::Float)) v = s->GetFloat(name), found = true;
          glUniform1f(u.location, v);
        } else if (u.type == GL_FLOAT_VEC4 || u.type == GL_FLOAT_VEC3) {
          glm::vec4 v(1.0f);
          bool found = false;
          for (const MaterialProperties* s : sources)
            if (s && !found && s->Has(name, MaterialProperties::Kind::Color)) v = s->GetColor(name), found = true;
          if (u.type == GL_FLOAT_VEC4)
            glUniform4fv(u.location, 1, glm::value_ptr(v));
          else
            glUniform3fv(u.location, 1, glm::value_ptr(v));
        }
      }
      glActiveTexture(GL_TEXTURE0);

      const gpu::MeshHandles& h = item.mesh->gpu();
      glBindVertexArray(h.vao);
      // Generic values of absent attributes are context state, not part of the vertex array.
      if (!h.hasNormals) glVertexAttrib4f(kNormal, 0, 1, 0, 0);
      if (!h.hasUvs) glVertexAttrib4f(kUv, 0, 0, 0, 0);
      if (!h.hasTangents) glVertexAttrib4f(kTangent, 1, 0, 0, 1);
      if (!h.hasColors) glVertexAttrib4f(kColor, 1, 1, 1, 1);
      const size_t first = std::min<size_t>(item.firstIndex, h.indexCount());
      const size_t available = h.indexCount() - first;
      const size_t used = item.indexCount < 0 ? available : std::min(available, static_cast<size_t>(item.indexCount));
      if (used == 0) continue;
      const auto count = static_cast<GLsizei>(used);
      // GL expects bytes here: starting at index 300 with 2-byte indices gives 600.
      const auto* offset = reinterpret_cast<const void*>(first * h.indexBytes);
      if (instanced) {
        const size_t bytes = item.instances->size() * sizeof(InstanceData);
        if (!gl_->instanceVbo) glGenBuffers(1, &gl_->instanceVbo);
        // One buffer serves all instanced draws and is refilled for each. The pointers set below
        // go into the mesh's vertex array, which is bound above.
        glBindBuffer(GL_ARRAY_BUFFER, gl_->instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), item.instances->data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(kInstancePosSize);
        glVertexAttribPointer(kInstancePosSize, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), nullptr);
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(kInstancePosSize, 1);
        glEnableVertexAttribArray(kInstanceColor);
        glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<const void*>(offsetof(InstanceData, color)));
        glVertexAttribDivisor(kInstanceColor, 1);
        glDrawElementsInstanced(GL_TRIANGLES, count, IndexType(h), offset, static_cast<GLsizei>(item.instances->size()));
        // These switches live in the mesh's vertex array, so they are turned off again for later
        // plain draws of the same mesh.
        glDisableVertexAttribArray(kInstancePosSize);
        glDisableVertexAttribArray(kInstanceColor);
        stats.triangles += static_cast<long long>(used / 3) * static_cast<long long>(item.instances->size());
      } else {
        glDrawElements(GL_TRIANGLES, count, IndexType(h), offset);
        stats.triangles += static_cast<long long>(used / 3);
      }
      ++stats.drawCalls;
    }
    glBindVertexArray(0);
  }
  CallHooks(camera, false);
}

// Draws the frame, or keeps the previous picture when skipping is on and nothing has changed.
// Present must follow in either case, as it does the pacing and the totals.
void Renderer::Render(Engine& engine) {
  const auto t0 = Clock::now();
  const bool screenshotDue = screenshotEvery_ > 0 && engine.frameCount() % screenshotEvery_ == 0;
  skippedFrame_ = false;
  if (skipUnchanged_) {
    const uint64_t signature = FrameSignature(engine);
    // A signature of 0 counts as unknown and is always drawn. A due screenshot also forces a draw,
    // since it needs fresh pixels to read.
    if (!screenshotDue && signature != 0 && signature == lastSignature_) {
      skippedFrame_ = true;
      stats_.drawn = false;
      stats_.renderMs = Ms(Clock::now() - t0);
      return;
    }
    lastSignature_ = signature;
  } else {
    // Forgetting the signature makes the first frame after skipping is switched on again a drawn
    // one.
    lastSignature_ = 0;
  }
  stats_ = RenderStats{};
  DrawScene(engine, stats_);
  ++drawnFrames_;
  if (screenshotDue) {
    const auto path = NumberedPath(screenshotPath_, engine.frameCount());
    std::string error;
    // Read before Present swaps the buffers, because the back buffer's content is not guaranteed
    // afterwards. A failed write is logged and the frame goes on.
    if (!ReadPixels().WritePng(path, &error)) Log::Error(error);
  }
  stats_.renderMs = Ms(Clock::now() - t0);
}

void Renderer::Present(Engine& engine) {
  // Offscreen nothing is ever shown, and a software rasteriser may drop a frame that no one reads;
  // finishing it keeps the frame's real drawing cost inside the frame (and its statistics).
  // A kept picture is still the one shown: nothing to finish or swap.
  if (!skippedFrame_) {
    if (window_.videoDriver() == "offscreen") glFinish();
    window_.Swap();
  }
  const auto now = Clock::now();
  // Measured from the end of the previous Present, so it includes updating, drawing and the swap
  // but not the pacing sleep.
  stats_.cpuFrameMs = Ms(now - frameStart_);
  ++totals_.frames;
  totals_.drawCalls += stats_.drawCalls;
  totals_.triangles += static_cast<double>(stats_.triangles);
  totals_.cpuFrameMs += stats_.cpuFrameMs;
  totals_.renderMs += stats_.renderMs;
  totals_.maxCpuFrameMs = std::max(totals_.maxCpuFrameMs, stats_.cpuFrameMs);
  // Leaves out the first frame since the last reset, so one slow start does not hide later peaks.
  if (totals_.frames > 1) totals_.maxLaterCpuFrameMs = std::max(totals_.maxLaterCpuFrameMs, stats_.cpuFrameMs);
  // A long run keeps a bounded sample: every other frame once the buffer is full.
  if (frameMs_.size() >= 1u << 16) {
    // Thinning in place works because the read index is never behind the write index: 65536
    // samples become the 32768 at even positions.
    for (size_t i = 0; i < frameMs_.size() / 2; ++i) frameMs_[i] = frameMs_[i * 2];
    frameMs_.resize(frameMs_.size() / 2);
  }
  frameMs_.push_back(static_cast<float>(stats_.cpuFrameMs));

  // The swap may already block on v-sync; sleeping the rest of the interval covers drivers that
  // do not (the offscreen one never does).
  const int vsync = paced_ ? engine.vSyncCount() : 0;
  // The swap waits for one refresh at most; a larger v-sync count is made up by the sleep below.
  const int wantInterval = vsync > 0 ? 1 : 0;
  if (wantInterval != swapInterval_) {
    window_.SetSwapInterval(wantInterval);
    swapInterval_ = wantInterval;
  }
  double interval = 0.0;
  if (vsync > 0)
    interval = static_cast<double>(vsync) / window_.refreshRate();
  else if (paced_ && engine.targetFrameRate() > 0)
    interval = 1.0 / engine.targetFrameRate();
  if (interval > 0.0) {
    const auto due = lastPresent_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    if (const auto t = Clock::now(); due > t) {
      std::this_thread::sleep_until(due);
      // Taking the planned time instead of the actual waking time keeps small oversleeps from
      // adding up over many frames.
      lastPresent_ = due;
    } else {
      lastPresent_ = t;  // a late frame does not make the next ones hurry
    }
  } else {
    lastPresent_ = Clock::now();
  }
  // Taken after the sleep, so waiting does not count as frame time.
  frameStart_ = Clock::now();
}

RenderStatsSummary Renderer::summary() const {
  // The totals are running sums; dividing a copy leaves them ready for more frames. The maxima are
  // passed on as they are.
  RenderStatsSummary s = totals_;
  if (s.frames > 0) {
    const double n = static_cast<double>(s.frames);
    s.drawCalls /= n;
    s.triangles /= n;
    s.cpuFrameMs /= n;
    s.renderMs /= n;
  }
  if (!frameMs_.empty()) {
    // Sorts a copy, because the stored samples must stay in time order for the thinning in
    // Present.
    std::vector<float> sorted = frameMs_;
    std::sort(sorted.begin(), sorted.end());
    s.medianCpuFrameMs = sorted[sorted.size() / 2];
    // With 200 samples this picks index 190; a single sample gives index 0.
    s.p95CpuFrameMs = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
  }
  return s;
}

void Renderer::ResetStats() {
  totals_ = RenderStatsSummary{};
  frameMs_.clear();
}

// Reads the framebuffer that is bound, at the window's size. DrawScene ends with the window's own
// buffer bound, also after drawing into a separate target.
Image Renderer::ReadPixels() const {
  const glm::ivec2 size = window_.drawableSize();
  Image img(size.x, size.y);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  // GL returns the bottom row first, while images are stored from the top down.
  img.FlipVertically();
  // Blending leaves arbitrary alpha in the buffer; forcing it to 255 keeps the saved picture
  // opaque.
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

// Draws into throwaway statistics, so the frame's figures stay as they were. Nothing is swapped,
// but the back buffer now holds this picture.
Image Renderer::Capture(Engine& engine) {
  RenderStats scratch;
  DrawScene(engine, scratch);
  return ReadPixels();
}

void Renderer::SetScreenshotEvery(int n, std::filesystem::path path) {
  // Zero or a negative number turns the screenshots off, which also keeps Render from dividing by
  // zero.
  screenshotEvery_ = n > 0 ? n : 0;
  screenshotPath_ = std::move(path);
}

std::filesystem::path Renderer::NumberedPath(const std::filesystem::path& path, long long frame) {
  std::string number = std::to_string(frame);
  // Pads to six digits so that files sort by frame: "shot.png" at frame 42 becomes
  // "shot-000042.png". Longer numbers are kept whole.
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  std::filesystem::path out = path;
  out.replace_filename(path.stem().string() + "-" + number + path.extension().string());
  return out;
}

}  // namespace platform
