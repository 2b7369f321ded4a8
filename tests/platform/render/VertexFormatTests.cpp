/*
 * Checks how vertex attributes and indices are narrowed for the GPU, first on plain values and
 * then by reading pixels back from drawn frames. The plain tests cover the choice of format, the
 * rounding error of packing, and packing a part of an array. The drawing tests put two triangles
 * in front of an orthographic camera, choose an index range through a renderer subclass, and
 * compare the mesh's GPU format with the colour at each triangle's centre. They are skipped where
 * no GL context can be made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VertexFormat.h"

using namespace platform;
using gpu::AttribFormat;

namespace {

// NaN compares false with everything, so a test for values below or above the limits would let it
// through; the NaN rows below expect Float.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(VertexFormat, EachAttributeIsPackedOnlyWhenEveryValueFits) {
  struct Case {
    const char* what;
    AttribFormat got, want;
  };
  // The format is chosen for the whole array: one value that does not fit, such as the normal of
  // length 2 after a unit one, turns all of it to Float.
  const Case cases[] = {
      {"unit normals", gpu::NormalFormat({{0, 1, 0}, {-1, 0, 0}, glm::normalize(glm::vec3(1, 1, 1))}), AttribFormat::Snorm10x3},
      {"normal a rounding error above 1", gpu::NormalFormat({{1.000001f, 0, 0}}), AttribFormat::Snorm10x3},
      {"unnormalised normal", gpu::NormalFormat({{0, 1, 0}, {0, 2, 0}}), AttribFormat::Float},
      {"NaN normal", gpu::NormalFormat({{kNan, 0, 0}}), AttribFormat::Float},
      {"tangents of either handedness", gpu::TangentFormat({{1, 0, 0, -1}, {0, 0, 1, 1}}), AttribFormat::Snorm10x3},
      {"tangent sign in between", gpu::TangentFormat({{1, 0, 0, 0.5f}}), AttribFormat::Float},
      {"colours within 0..1", gpu::ColorFormat({{0, 0.5f, 1, 1}, {1, 1, 1, 0}}), AttribFormat::Unorm8x4},
      {"colour above white", gpu::ColorFormat({{1, 1, 1, 1}, {1.2f, 1, 1, 1}}), AttribFormat::Float},
      {"negative colour", gpu::ColorFormat({{-0.01f, 0, 0, 1}}), AttribFormat::Float},
      {"NaN colour", gpu::ColorFormat({{0, 0, 0, kNan}}), AttribFormat::Float},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(VertexFormat, PackedValuesComeBackWithinHalfAStep) {
  for (const glm::vec4 v : {glm::vec4(1, -1, 0, 1), glm::vec4(0.3f, -0.7f, 0.123f, -1), glm::vec4(-0.999f, 0.5f, 0.001f, 0)}) {
    const glm::vec4 back = gpu::UnpackSnorm10x3(gpu::PackSnorm10x3(v));
    // Ten signed bits give steps of 1/511. For example 0.3 * 511 = 153.3 is stored as 153 and
    // comes back as 0.2994, within half a step.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 0.5f / 511.0f + 1e-6f) << i;
    EXPECT_EQ(back.w, v.w) << "the handedness sign is exact";
  }
  EXPECT_EQ(gpu::UnpackSnorm10x3(gpu::PackSnorm10x3({1, -1, 0, 0})), glm::vec4(1, -1, 0, 0)) << "ends and zero are exact";

  for (const glm::vec4 c : {glm::vec4(0, 1, 0.5f, 0.25f), glm::vec4(0.1f, 0.9f, 0.004f, 0.996f)}) {
    const glm::vec4 back = gpu::UnpackUnorm8x4(gpu::PackUnorm8x4(c));
    // 0.1 * 255 = 25.5 lies exactly between two steps, so the error is the full half step and the
    // extra 1e-6 absorbs float rounding.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], c[i], 0.5f / 255.0f + 1e-6f) << i;
  }
  const uint32_t red = gpu::PackUnorm8x4({1, 0, 0, 0});
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&red)[0], 255) << "red is the first byte in memory";

  // A range starts at its first element and fills exactly `count` slots.
  const std::vector<glm::vec3> normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  // The last slot is a guard: PackRange is asked for two elements and must leave the third alone.
  uint32_t out[3] = {0, 0, 0xdeadbeef};
  gpu::PackRange(AttribFormat::Snorm10x3, normals.data(), 1, 2, reinterpret_cast<uint8_t*>(out));
  EXPECT_EQ(gpu::UnpackSnorm10x3(out[0]), glm::vec4(0, 1, 0, 0));
  EXPECT_EQ(gpu::UnpackSnorm10x3(out[1]), glm::vec4(0, 0, -1, 0));
  EXPECT_EQ(out[2], 0xdeadbeefu);
}

TEST(VertexFormat, IndicesAreSixteenBitsWhileEveryVertexCanBeNamed) {
  EXPECT_EQ(gpu::IndexBytes(0), 2u);
  // 65536 vertices have indices 0 to 65535, which just fit. 65535 is an ordinary index here, as
  // the packing check below also expects.
  EXPECT_EQ(gpu::IndexBytes(65536), 2u);
  EXPECT_EQ(gpu::IndexBytes(65537), 4u);
  const std::vector<uint32_t> indices = {7, 65535, 0, 65534};
  uint16_t narrow[3] = {};
  gpu::PackIndices(indices.data(), 1, 3, 2, reinterpret_cast<uint8_t*>(narrow));
  EXPECT_EQ(narrow[0], 65535);
  EXPECT_EQ(narrow[1], 0);
  EXPECT_EQ(narrow[2], 65534);
}

/// Draws only a part of its mesh's indices.
class PartRenderer : public MeshRenderer {
 public:
  using MeshRenderer::MeshRenderer;
  uint32_t first = 0;
  int count = -1;
  void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override {
    // The base class adds the draws first; the loop then narrows those whose source is this
    // object, since the list may also hold draws of others.
    MeshRenderer::CollectDraws(camera, out);
    for (DrawItem& d : out)
      if (d.source == this) d.firstIndex = first, d.indexCount = count;
  }
};

class PackedDraw : public render_test::GlTest {
 protected:
  static constexpr int W = render_test::OffscreenGl::kWidth;
  static constexpr int H = render_test::OffscreenGl::kHeight;

  void SetUp() override {
    GlTest::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function alone, so this one still runs and
    // would use a null engine without a GL context.
    if (!engine_) return;
    SceneObject* o = engine_->CreateObject("Camera");
    o->transform().localPosition = {0, 0, -5};
    auto* cam = o->AddComponent<Camera>();
    cam->orthographic = true;
    // Half the view's height in world units: 10 units over 160 pixels give the 16 pixels to a unit
    // that Left and Right rely on.
    cam->orthographicSize = 5.0f;
    cam->backgroundColor = {0, 0, 0, 1};
  }

  /// A red triangle on the left and a green one on the right, after `padding` unused vertices.
  static MeshData TwoTriangles(size_t padding, glm::vec4 left = {1, 0, 0, 1}, glm::vec4 right = {0, 1, 0, 1}) {
    MeshData m;
    // No index refers to the padding, but it raises the vertex count and the index values, which
    // is what pushes a mesh to wide indices.
    m.positions.assign(padding, glm::vec3(0.0f));
    m.colors.assign(padding, glm::vec4(0.0f));
    const auto base = static_cast<uint32_t>(padding);
    for (float side : {-1.0f, 1.0f}) {
      const float x = side * 1.5f;
      m.positions.insert(m.positions.end(), {{x - 1, -1, 0}, {x, 1, 0}, {x + 1, -1, 0}});
      m.colors.insert(m.colors.end(), 3, side < 0 ? left : right);
    }
    m.indices = {base, base + 1, base + 2, base + 3, base + 4, base + 5};
    return m;
  }

  PartRenderer* Add(MeshData data, const glm::vec4& tint = glm::vec4(1.0f)) {
    return engine_->CreateObject("part")->AddComponent<PartRenderer>(Mesh::Make(std::move(data), "part"),
                                                                      Material::Make("unlit", tint));
  }
  // The triangles' centres: world x = -1.5 and 1.5, y = 0, with 16 pixels to a world unit.
  glm::u8vec4 Left(const Image& img) const { return img.At(W / 2 - 24, H / 2 + 4); }
  glm::u8vec4 Right(const Image& img) const { return img.At(W / 2 + 24, H / 2 + 4); }
};

TEST_F(PackedDraw, IndexRangesDrawTheSameTrianglesWithNarrowAndWideIndices) {
  // With 65533 unused vertices the right triangle has indices 65536 to 65538. Cut to 16 bits they
  // would become 0 to 2, padding vertices at one point, and nothing would show.
  for (size_t padding : {size_t{0}, size_t{65533}, size_t{70000}}) {
    SCOPED_TRACE(padding);
    PartRenderer* part = Add(TwoTriangles(padding));
    part->first = 3;  // the right triangle only
    Image img = FrameAndCapture();
    EXPECT_EQ(part->mesh->gpu().indexBytes, padding + 6 <= 65536 ? 2u : 4u);
    EXPECT_LT(Left(img).r, 10) << "the skipped triangle is not drawn";
    EXPECT_GT(Right(img).g, 240);

    part->first = 0;
    part->count = 3;  // the left one only
    img = FrameAndCapture();
    EXPECT_GT(Left(img).r, 240);
    EXPECT_LT(Right(img).g, 10);
    EXPECT_EQ(renderer_->stats().triangles, 1);
    // The engine lives through the whole loop, so a part left behind would draw in the next pass
    // and spoil the dark pixels and the triangle count.
    SceneObject::DestroyImmediate(&part->sceneObject());
  }
}

TEST_F(PackedDraw, ColoursReachTheShaderAsTheyAreInsideAndOutsideTheByteRange) {
  // A tint of one half on vertex colours of 0.5 and of 2: the bright one must not be clipped to 1
  // before the tint, and the dim one keeps its level to a byte step.
  PartRenderer* part = Add(TwoTriangles(0, {0.5f, 0, 0, 1}, {0, 2, 0, 1}), {0.5f, 0.5f, 0.5f, 1});
  Image img = FrameAndCapture();
  EXPECT_EQ(part->mesh->gpu().colorFormat, AttribFormat::Float);
  EXPECT_GT(Right(img).g, 250) << "2 x 0.5 is full green";
  // 0.5 * 0.5 * 255 = 63.75, so 64. Stored as a byte, 0.5 becomes 128 and gives 64 as well, which
  // is why the same level is expected after the switch below.
  EXPECT_NEAR(Left(img).r, 64, 1);

  part->mesh->EditData().colors.assign(6, {0.5f, 0, 0, 1});
  img = FrameAndCapture();
  EXPECT_EQ(part->mesh->gpu().colorFormat, AttribFormat::Unorm8x4);
  EXPECT_NEAR(Left(img).r, 64, 1);
  EXPECT_NEAR(Right(img).r, 64, 1);
}

}  // namespace
