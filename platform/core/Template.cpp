#include "platform/core/Template.h"

#include <vector>

#include "platform/core/Engine.h"

namespace platform {

SceneObject* Template::Instantiate(SceneObject* parent) const { return Engine::Current().Instantiate(*this, parent); }

std::map<std::string, std::unique_ptr<Template>>& Resources::Table() {
  static std::map<std::string, std::unique_ptr<Template>> table;
  return table;
}

const Template& Resources::Register(const std::string& path, Template::Builder builder) {
  auto& slot = Table()[path];
  // Objects remember their template by address: re-registering keeps the same one.
  if (slot)
    slot->builder_ = std::move(builder);
  else
    slot = std::make_unique<Template>(path, std::move(builder));
  return *slot;
}

const Template* Resources::Load(const std::string& path) {
  auto& t = Table();
  auto it = t.find(path);
  return it == t.end() ? nullptr : it->second.get();
}

void Resources::Unregister(const std::string& path) {
  auto& t = Table();
  auto it = t.find(path);
  if (it == t.end()) return;
  // Objects built from it still point at it (to be copied), so it is retired, never freed.
  static std::vector<std::unique_ptr<Template>> retired;
  retired.push_back(std::move(it->second));
  t.erase(it);
}

}  // namespace platform
