#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SceneObject;
class Engine;

/// A named builder of a scene-object subtree. Objects built from it remember it, so that "a copy"
/// of such an object builds the template again. A Template is a handle: copies share one builder,
/// and the objects built from it keep it alive, so a template that goes out of scope (or is
/// unregistered) can still be copied through the objects it built.
class Template {
 public:
  using Builder = std::function<void(SceneObject& root)>;
  Template(std::string name, Builder builder)
      : state_(std::make_shared<State>(State{std::move(name), std::move(builder)})) {}

  [[nodiscard]] const std::string& name() const { return state_->name; }
  /// Builds a new object named after the template under `parent` (a root when null).
  SceneObject* Instantiate(SceneObject* parent = nullptr) const;
  /// The same template: copies of one handle.
  bool operator==(const Template& other) const { return state_ == other.state_; }

 private:
  friend class Engine;
  friend class Resources;
  struct State {
    std::string name;
    Builder builder;
  };
  std::shared_ptr<State> state_;
};

/// Where an object sits in the tree its template builds: the template and the child indices from
/// the template's root, as they were right after the build.
struct TemplatePart {
  Template source;
  std::vector<size_t> path;
};

/// Templates registered under a path ("MessageWindow", ...), loaded by path.
class Resources {
 public:
  /// Registering a path again replaces the builder of the same template (objects built from the old
  /// builder copy with the new one).
  static const Template& Register(const std::string& path, Template::Builder builder);
  /// The template under that path, or null.
  static const Template* Load(const std::string& path);
  /// Load no longer finds it; objects built from it can still be copied.
  static void Unregister(const std::string& path);

 private:
  static std::map<std::string, std::unique_ptr<Template>>& Table();
};

}  // namespace platform
