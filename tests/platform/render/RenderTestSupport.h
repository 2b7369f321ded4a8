#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace render_test {

using test_support::LogCapture;
using test_support::TempDir;

inline platform::EngineDef FixedDelta(double seconds = 0.02) {
  platform::EngineDef def;
  def.fixedFrameDelta = seconds;
  return def;
}

/// The offscreen window shared by every GL test of the program (made on first use). Null, with the
/// reason, when this machine cannot make a GL ES 3 context at all.
struct OffscreenGl {
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 160;
  static platform::Window* Get(std::string* why) {
    static std::unique_ptr<platform::Window> window;
    static std::string error;
    static bool tried = false;
    if (!tried) {
      tried = true;
      // Before SDL starts: the tests must not need a display.
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      platform::WindowDef def;
      def.width = kWidth;
      def.height = kHeight;
      window = platform::Window::Create(def, &error);
    }
    if (why) *why = error;
    return window.get();
  }
};

/// A GL test: an engine with a fixed delta and a renderer on the shared offscreen window; skipped
/// when no GL context exists. Render settings start from their defaults.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    window_ = OffscreenGl::Get(&why);
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3 context: " << why;
    engine_ = std::make_unique<platform::Engine>(FixedDelta());
    renderer_ = std::make_unique<platform::Renderer>(*window_);
    engine_->SetRenderBackend(renderer_.get());
  }
  void TearDown() override {
    if (engine_) engine_->SetRenderBackend(nullptr);
    engine_.reset();
    renderer_.reset();
  }

  /// A frame with drawing, then the picture as it stands.
  platform::Image FrameAndCapture() {
    engine_->Frame();
    return renderer_->Capture(*engine_);
  }

  platform::Window* window_ = nullptr;
  std::unique_ptr<platform::Engine> engine_;
  std::unique_ptr<platform::Renderer> renderer_;
};

inline int Brightness(glm::u8vec4 c) { return int(c.r) + int(c.g) + int(c.b); }

/// Separate blobs of pixels for which `inside` holds (4-connected).
template <class F>
int CountBlobs(const platform::Image& img, F inside) {
  std::vector<char> seen(static_cast<size_t>(img.width * img.height), 0);
  int blobs = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (seen[static_cast<size_t>(y * img.width + x)] || !inside(img.At(x, y))) continue;
      ++blobs;
      stack.push_back({x, y});
      seen[static_cast<size_t>(y * img.width + x)] = 1;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& dd : d) {
          int nx = cx + dd[0], ny = cy + dd[1];
          if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
          size_t i = static_cast<size_t>(ny * img.width + nx);
          if (seen[i] || !inside(img.At(nx, ny))) continue;
          seen[i] = 1;
          stack.push_back({nx, ny});
        }
      }
    }
  return blobs;
}

}  // namespace render_test
