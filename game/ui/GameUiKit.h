#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class Sprite;
class UIImage;
class UIText;
}  // namespace platform

/// The pieces the game's windows are drawn with: shapes, rounded plates and bold labels with a
/// soft shadow, none of them catching pointers.
namespace Keelhart::gameui {

inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kTextShadow{0.04f, 0.10f, 0.24f, 0.45f};

/// A sprite kept to its aspect.
platform::UIImage* Shape(platform::SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color,
                         std::shared_ptr<platform::Sprite> sprite, glm::vec2 position = {0, 0});
/// A nine-sliced rounded rectangle.
platform::UIImage* Rounded(platform::SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color,
                           int radius, glm::vec2 position = {0, 0});
/// Bold centred text that shrinks to fit its box (down to a third of its size).
platform::UIText* Label(platform::SceneObject* parent, const std::string& name, const std::string& text, int size,
                        glm::vec2 box, glm::vec4 color, glm::vec2 position = {0, 0});
/// White bold text over a soft shadow `drop` units below it; returns the front label, whose text
/// the shadow keeps following.
platform::UIText* ShadowedLabel(platform::SceneObject* parent, const std::string& name, const std::string& text,
                                int size, glm::vec2 box, float drop, glm::vec2 position = {0, 0});

/// Keeps a shadow label saying what its front label says.
class ShadowOfText : public platform::Component {
 public:
  platform::Ref<platform::UIText> front, shadow;
  void LateUpdate() override;
};

}  // namespace Keelhart::gameui
