#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

/// Named float, colour (or vector) and texture values, as materials and property blocks hold them.
class MaterialProperties {
 public:
  enum class Kind { Float, Color, Texture };
  struct Entry {
    std::string name;
    Kind kind = Kind::Float;
    glm::vec4 value{0.0f};  ///< x for a float
    std::shared_ptr<Texture> texture;
  };

  void SetFloat(std::string_view name, float value);
  void SetColor(std::string_view name, const glm::vec4& color);
  void SetVector(std::string_view name, const glm::vec4& value) { SetColor(name, value); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  [[nodiscard]] float GetFloat(std::string_view name, float fallback = 0.0f) const;
  [[nodiscard]] glm::vec4 GetColor(std::string_view name, const glm::vec4& fallback = glm::vec4(1.0f)) const;
  [[nodiscard]] std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  [[nodiscard]] bool Has(std::string_view name, Kind kind) const { return Find(name, kind) != nullptr; }
  void Clear() { entries_.clear(); }
  [[nodiscard]] bool isEmpty() const { return entries_.empty(); }
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

 private:
  [[nodiscard]] const Entry* Find(std::string_view name, Kind kind) const;
  Entry& Slot(std::string_view name, Kind kind);
  std::vector<Entry> entries_;
};

/// Per-renderer overrides of material properties, applied over the renderer's material without
/// copying the material (the water sets its wave values through one).
class MaterialPropertyBlock : public MaterialProperties {};

enum class BlendMode { Opaque, Transparent, Additive };
enum class CullMode { Back, Front, Off };

/// Draw order buckets: lower first; queues from Transparent on are sorted back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

/// A shader with its property values and fixed-function state.
class Material {
 public:
  explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
  /// A material of `Shader::Find(shaderName)`.
  explicit Material(const std::string& shaderName, std::string name = {});
  /// A copy with its own property values (what a renderer's own material instance starts from).
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  [[nodiscard]] static std::shared_ptr<Material> Make(const std::string& shaderName, const glm::vec4& color = glm::vec4(1.0f),
                                                      BlendMode blend = BlendMode::Opaque);

  std::string name;
  std::shared_ptr<Shader> shader;
  BlendMode blendMode = BlendMode::Opaque;
  CullMode cullMode = CullMode::Back;
  bool depthWrite = true;
  bool depthTest = true;
  /// -1: Geometry for opaque materials, Transparent for blended ones.
  int renderQueue = -1;
  MaterialProperties properties;

  [[nodiscard]] int queue() const {
    return renderQueue >= 0 ? renderQueue : blendMode == BlendMode::Opaque ? RenderQueue::Geometry : RenderQueue::Transparent;
  }
  void SetFloat(std::string_view n, float v) { properties.SetFloat(n, v); }
  void SetColor(std::string_view n, const glm::vec4& c) { properties.SetColor(n, c); }
  void SetTexture(std::string_view n, std::shared_ptr<Texture> t) { properties.SetTexture(n, std::move(t)); }
  [[nodiscard]] float GetFloat(std::string_view n, float fallback = 0.0f) const { return properties.GetFloat(n, fallback); }
  [[nodiscard]] glm::vec4 GetColor(std::string_view n, const glm::vec4& fallback = glm::vec4(1.0f)) const {
    return properties.GetColor(n, fallback);
  }
  [[nodiscard]] std::shared_ptr<Texture> GetTexture(std::string_view n) const { return properties.GetTexture(n); }
  /// "_Color".
  [[nodiscard]] glm::vec4 color() const { return GetColor("_Color"); }
  void SetColor(const glm::vec4& c) { SetColor("_Color", c); }
  /// "_MainTex".
  [[nodiscard]] std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
};

}  // namespace platform
