#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class SceneObject;
class Engine;

/// A named builder of a scene-object subtree. Objects built from it remember it, so that "a copy"
/// of such an object builds the template again.
class Template {
 public:
  using Builder = std::function<void(SceneObject& root)>;
  Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

  [[nodiscard]] const std::string& name() const { return name_; }
  /// Builds a new object named after the template under `parent` (a root when null).
  SceneObject* Instantiate(SceneObject* parent = nullptr) const;

 private:
  friend class Engine;
  friend class Resources;
  std::string name_;
  Builder builder_;
};

/// Templates registered under a path ("MessageWindow", ...), loaded by path.
class Resources {
 public:
  static const Template& Register(const std::string& path, Template::Builder builder);
  /// The template under that path, or null.
  static const Template* Load(const std::string& path);
  /// Load no longer finds it; objects built from it can still be copied.
  static void Unregister(const std::string& path);

 private:
  static std::map<std::string, std::unique_ptr<Template>>& Table();
};

}  // namespace platform
