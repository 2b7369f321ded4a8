/*
 * Stores named shader values in a list searched from the front, and builds materials on top of it.
 * Setters go through Slot, which finds or adds the entry for a name. Getters go through Find,
 * which also requires the kind to match, so reading a float as a colour gives the fallback.
 */
#include "platform/render/Material.h"

namespace platform {

const MaterialProperties::Entry* MaterialProperties::Find(std::string_view name, Kind kind) const {
  for (const auto& e : entries_)
    if (e.kind == kind && e.name == name) return &e;
  return nullptr;
}

// Matches by name alone, so setting a name as another kind converts its entry. The reference lasts
// until the next append, which may move the entries.
MaterialProperties::Entry& MaterialProperties::Slot(std::string_view name, Kind kind) {
  for (auto& e : entries_)
    if (e.name == name) {
      // One value per name: a shader uniform has one type.
      e.kind = kind;
      return e;
    }
  entries_.push_back(Entry{std::string(name), kind, glm::vec4(0.0f), nullptr});
  return entries_.back();
}

void MaterialProperties::SetFloat(std::string_view name, float value) {
  Entry& e = Slot(name, Kind::Float);
  e.value = glm::vec4(value, 0, 0, 0);
  e.texture.reset();
}

void MaterialProperties::SetColor(std::string_view name, const glm::vec4& color) {
  Entry& e = Slot(name, Kind::Color);
  e.value = color;
  e.texture.reset();
}

void MaterialProperties::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  Entry& e = Slot(name, Kind::Texture);
  // A null texture still leaves an entry, so Has() is true while GetTexture() returns null.
  e.texture = std::move(texture);
}

float MaterialProperties::GetFloat(std::string_view name, float fallback) const {
  const Entry* e = Find(name, Kind::Float);
  return e ? e->value.x : fallback;
}

glm::vec4 MaterialProperties::GetColor(std::string_view name, const glm::vec4& fallback) const {
  const Entry* e = Find(name, Kind::Color);
  return e ? e->value : fallback;
}

std::shared_ptr<Texture> MaterialProperties::GetTexture(std::string_view name) const {
  const Entry* e = Find(name, Kind::Texture);
  return e ? e->texture : nullptr;
}

Material::Material(std::shared_ptr<Shader> s, std::string n) : name(std::move(n)), shader(std::move(s)) {}

Material::Material(const std::string& shaderName, std::string n) : name(std::move(n)), shader(Shader::Find(shaderName)) {}

std::shared_ptr<Material> Material::Make(const std::string& shaderName, const glm::vec4& color, BlendMode blend) {
  auto m = std::make_shared<Material>(shaderName, shaderName);
  m->blendMode = blend;
  // Blended surfaces leave the depth buffer alone so that they do not hide things behind them that
  // are drawn later.
  if (blend != BlendMode::Opaque) m->depthWrite = false;
  m->SetColor(color);
  return m;
}

}  // namespace platform
