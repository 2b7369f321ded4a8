#pragma once
#include <glm/glm.hpp>
#include <optional>

namespace platform {
class Button;
}

namespace Keelhart {

/// Where a finger taps a button on screen (pixels, origin bottom-left): its centre, while it is
/// shown and can be pressed; none otherwise.
[[nodiscard]] std::optional<glm::vec2> TapPoint(const platform::Button* button);

}  // namespace Keelhart
