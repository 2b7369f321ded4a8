/*
 * Turns a string into a quad mesh and a draw item. Rebuild, the shared first step of layout(),
 * LocalRect(), bounds() and CollectDraws(), compares the public fields with the built* copies and
 * lays out again only on a difference, so callers may set fields freely. CollectDraws then applies
 * what stays outside that cache: material, atlas texture and colour.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/SceneObject.h"

namespace platform {

TextMesh::TextMesh() : mesh_(std::make_shared<Mesh>()), drawMaterial_(*DefaultMaterial()) { mesh_->name = "Text"; }

const std::shared_ptr<Material>& TextMesh::DefaultMaterial() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = Material::Make("text", glm::vec4(1.0f), BlendMode::Transparent);
    mat->name = "DefaultText";
    mat->cullMode = CullMode::Off;
    return mat;
  }();
  return m;
}

// The enum runs row by row, three to a row: LowerCenter is 7, so col 1 and row 2, and a 100 x 40
// block moves by (-50, 40) to span x -50..50 and y 0..40.
glm::vec2 TextMesh::AnchorOffset() const {
  const int a = static_cast<int>(anchor);
  const float col = static_cast<float>(a % 3), row = static_cast<float>(a / 3);
  // Layout space has the block's top-left at the origin and runs down; move the anchor there.
  return {-layout_.width * 0.5f * col, layout_.height * 0.5f * row};
}

void TextMesh::Rebuild() const {
  std::shared_ptr<Font> f = font ? font : Font::Default();
  // The built sizes start at -1, so the default fields already differ on the first call. A new
  // atlas generation also counts as a change, as the stored uvs belong to the older one.
  const bool same = f == builtFont_ && text == builtText_ && fontSize == builtSize_ && characterSize == builtCharSize_ &&
                    maxWidth == builtMaxWidth_ && anchor == builtAnchor_ && alignment == builtAlignment_ &&
                    (!f || f->atlasGeneration() == builtGeneration_);
  if (same) return;
  builtFont_ = f;
  builtText_ = text;
  builtSize_ = fontSize;
  builtCharSize_ = characterSize;
  builtMaxWidth_ = maxWidth;
  builtAnchor_ = anchor;
  builtAlignment_ = alignment;
  layout_ = f ? f->Layout(text, fontSize, alignment, maxWidth) : TextLayout{};
  builtGeneration_ = layout_.atlasGeneration;

  const glm::vec2 off = AnchorOffset();
  MeshData& d = mesh_->EditData();
  d.Clear();
  for (const GlyphQuad& q : layout_.quads) {
    const auto base = static_cast<uint32_t>(d.positions.size());
    // The offset is in font pixels like the quads, so it is added before scaling.
    const glm::vec2 a = (q.min + off) * characterSize, b = (q.max + off) * characterSize;
    d.positions.insert(d.positions.end(), {{a.x, a.y, 0}, {a.x, b.y, 0}, {b.x, b.y, 0}, {b.x, a.y, 0}});
    d.uvs.insert(d.uvs.end(), {{q.uvMin.x, q.uvMin.y}, {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}});
    d.indices.insert(d.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  const glm::vec2 mn = glm::vec2(0.0f, -layout_.height) + off, mx = glm::vec2(layout_.width, 0.0f) + off;
  localBounds_ = Bounds::FromMinMax(glm::vec3(mn * characterSize, 0.0f), glm::vec3(mx * characterSize, 0.0f));
}

const TextLayout& TextMesh::layout() {
  Rebuild();
  return layout_;
}

std::pair<glm::vec2, glm::vec2> TextMesh::LocalRect() {
  Rebuild();
  return {glm::vec2(localBounds_.min()), glm::vec2(localBounds_.max())};
}

Bounds TextMesh::bounds() const {
  Rebuild();
  return localBounds_.Transformed(transform().localToWorldMatrix());
}

void TextMesh::CollectDraws(const Camera& camera, std::vector<DrawItem>& out) {
  Rebuild();
  if (mesh_->data().indices.empty() || !builtFont_) return;
  // Copying the material afresh on each call keeps the tint below from multiplying up and leaves
  // the shared material untouched.
  drawMaterial_ = sharedMaterial ? *sharedMaterial : *DefaultMaterial();
  drawMaterial_.SetMainTexture(builtFont_->atlas());
  drawMaterial_.SetColor(drawMaterial_.color() * color);
  out.push_back(MakeDraw(camera, mesh_.get(), &drawMaterial_, transform().localToWorldMatrix()));
}

}  // namespace platform
