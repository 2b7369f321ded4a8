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
  // Callers keep the returned reference: re-registering keeps the same handle.
  if (slot)
    slot->state_->builder = std::move(builder);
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
  // Objects built from it share its builder; the handle itself is retired, never freed, so that
  // references returned by Register stay valid.
  static std::vector<std::unique_ptr<Template>> retired;
  retired.push_back(std::move(it->second));
  t.erase(it);
}

}  // namespace platform
