#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EngineHooks.h"
#include "platform/render/Image.h"
#include "platform/render/Renderable.h"

namespace platform {

class Camera;
class Window;

/// What one frame cost.
struct RenderStats {
  int drawCalls = 0;
  long long triangles = 0;
  int cameras = 0;
  /// Wall time of the whole frame's work (input, updates, drawing, swap), without the pacing wait.
  double cpuFrameMs = 0.0;
  /// Wall time of Render alone (collecting, sorting and issuing the draws).
  double renderMs = 0.0;
  /// False for a frame left undrawn because its picture was the one on screen; its draw figures
  /// are then those of that picture.
  bool drawn = true;
};

/// Averages over the frames since the last reset.
struct RenderStatsSummary {
  long long frames = 0;
  double drawCalls = 0.0;
  double triangles = 0.0;
  double cpuFrameMs = 0.0;
  double renderMs = 0.0;
  double maxCpuFrameMs = 0.0;
  /// The median CPU frame time: the steady cost, untouched by the first frame's shader compiles.
  double medianCpuFrameMs = 0.0;
  /// The 95th percentile: how bad the occasional frame gets.
  double p95CpuFrameMs = 0.0;
  /// The slowest frame but the first: a hitch in play (a late compile or upload) shows here.
  double maxLaterCpuFrameMs = 0.0;
};

/// Draws every active camera of the engine into the window, in camera depth order, and paces
/// frames to the engine's target frame rate or v-sync count.
///
/// Per camera: OnPreRender of the components on the camera's object and Camera::onPreRender; the
/// draws of every active renderer on the camera's layers inside its view, opaque queues sorted by
/// state and front to back, queues from Transparent on sorted back to front; then OnPostRender.
class Renderer final : public IRenderBackend {
 public:
  explicit Renderer(Window& window);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void Render(Engine& engine) override;
  void Present(Engine& engine) override;

  [[nodiscard]] const RenderStats& stats() const { return stats_; }
  [[nodiscard]] RenderStatsSummary summary() const;
  void ResetStats();

  /// Draws the scene as it stands (without counting it in the statistics) and reads it back,
  /// rows top down, fully opaque.
  [[nodiscard]] Image Capture(Engine& engine);
  /// From now on every n-th frame (by frame count) is also written to `path` with "-<frame>"
  /// before the extension; n <= 0 stops it.
  void SetScreenshotEvery(int n, std::filesystem::path path);
  /// Off: Present returns at once, whatever the frame rate or v-sync asks (a replay paces itself).
  void SetPaced(bool paced) { paced_ = paced; }
  /// On: a frame whose picture would be the last drawn one (the same screen size, cameras, light,
  /// fog and draws with their meshes, matrices, properties and textures) is neither drawn nor
  /// swapped, and the shown frame stays; a software rasteriser then spends nothing on a still
  /// screen. A periodic screenshot's frame and Capture always draw. With it on, the camera hooks
  /// run twice in a drawn frame (once to find what the frame would draw).
  void SetSkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
  /// Frames drawn (not skipped as unchanged) since the renderer was made.
  [[nodiscard]] long long drawnFrames() const { return drawnFrames_; }
  /// The file a periodic screenshot of `frame` goes to.
  [[nodiscard]] static std::filesystem::path NumberedPath(const std::filesystem::path& path, long long frame);

  /// The draws `camera` would issue, sorted (CPU only; no GL needed).
  [[nodiscard]] static std::vector<DrawItem> BuildDrawList(const Camera& camera);

  /// Opaque draws known to cover their pixels later in the frame (opaque parts of overlay
  /// canvases), drawn by `camera` with its view-projection over its pixel rectangle.
  struct ScreenOccluders {
    const Camera* camera = nullptr;
    std::vector<DrawItem> draws;
  };
  /// Where the occluders of a frame come from (the UI sets it): before a scene camera that clears
  /// depth draws, they go into the depth buffer at the near plane, so that nothing they will cover
  /// is shaded. The pixels come out the same; only hidden work is skipped.
  static void SetScreenOccluderSource(std::function<ScreenOccluders(Engine&)> source);

 private:
  struct Gl;
  void DrawScene(Engine& engine, RenderStats& stats);
  void DrawCamera(Engine& engine, Camera& camera, RenderStats& stats);
  void DrawOccluders(const ScreenOccluders& occluders, RenderStats& stats);
  [[nodiscard]] Image ReadPixels() const;
  /// What decides this frame's picture, hashed; 0 when it cannot tell (the frame is drawn).
  [[nodiscard]] uint64_t FrameSignature(Engine& engine);

  Window& window_;
  std::unique_ptr<Gl> gl_;
  ScreenOccluders occluders_;  ///< this frame's
  RenderStats stats_;
  RenderStatsSummary totals_;
  std::vector<float> frameMs_;  ///< CPU frame times since the reset, for the median
  std::chrono::steady_clock::time_point frameStart_;
  std::chrono::steady_clock::time_point lastPresent_;
  int screenshotEvery_ = 0;
  std::filesystem::path screenshotPath_;
  int swapInterval_ = -1;
  bool paced_ = true;
  bool skipUnchanged_ = false;
  bool skippedFrame_ = false;  ///< this frame kept the shown picture
  uint64_t lastSignature_ = 0;
  long long drawnFrames_ = 0;
};

}  // namespace platform
