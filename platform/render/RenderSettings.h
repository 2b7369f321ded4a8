#pragma once
#include <glm/glm.hpp>

namespace platform {

/// Scene-wide drawing settings: linear fog with a global switch, and the ambient light.
struct RenderSettings {
  static inline bool fog = false;
  static inline glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  /// View distances where linear fog begins and where it is complete.
  static inline float fogStartDistance = 0.0f;
  static inline float fogEndDistance = 300.0f;
  static inline glm::vec4 ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

  /// Back to the values above (a scene load or a test starts from them).
  static void Reset() {
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
  }
};

}  // namespace platform
