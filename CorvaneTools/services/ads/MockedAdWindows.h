#pragma once
#include <functional>

#include "CorvaneTools/ui/NativeWindow.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::services {

/// A fake video ad: counts 30 seconds of real time down (the game clock is paused meanwhile) and
/// offers its close button once `showCloseDelay` has passed.
class VideoAdNativeWindow : public ui::NativeWindow {
 public:
  static constexpr float videoDuration = 30.0f;

  platform::Ref<platform::SceneObject> closeParent;
  platform::Ref<platform::SceneObject> videoFinished;
  platform::Ref<platform::SceneObject> videoInProgress;
  platform::Ref<platform::UIText> videoRemaining;
  platform::Ref<platform::Button> debugCompleteInstantly;
  /// Optional: filled along with the video's progress.
  platform::Ref<platform::UIImage> videoProgress;
  float elapsed = 0;

  [[nodiscard]] virtual float showCloseDelay() const = 0;
  virtual void OnCompleteInstantlyPressed() = 0;

  void Show() override;
  void Update() override;
  /// Applies `elapsed` to the texts and objects (done each frame).
  void Refresh();

  [[nodiscard]] float videoRemainingTime() const { return videoDuration - elapsed; }
  [[nodiscard]] bool videoIsFinished() const { return videoDuration - elapsed < 0; }

 private:
  bool wired_ = false;
};

class InterstitialNativeWindow : public VideoAdNativeWindow {
 public:
  static constexpr const char* kResourcePath = "InterstitialNativeWindow";
  std::function<void()> onComplete;

  /// Builds the window from its template, shows it and keeps the callback; null (logged) when
  /// there is no template.
  static InterstitialNativeWindow* Show(std::function<void()> onComplete);
  using VideoAdNativeWindow::Show;

  [[nodiscard]] float showCloseDelay() const override { return 5.0f; }
  void OnCompleteInstantlyPressed() override { Close(); }
  /// Destroys the window, then completes the request.
  void Close() override;

 private:
  bool closed_ = false;
};

class RewardedNativeWindow : public VideoAdNativeWindow {
 public:
  static constexpr const char* kResourcePath = "RewardedNativeWindow";
  platform::Ref<platform::Button> debugFailInstantly;
  std::function<void(bool)> onComplete;
  bool success = false;

  static RewardedNativeWindow* Show(std::function<void(bool)> onComplete);
  using VideoAdNativeWindow::Show;

  [[nodiscard]] float showCloseDelay() const override { return 30.0f; }
  void Show() override;
  /// A close after the video's end earns the reward.
  void OnClosePressed() override;
  void OnCompleteInstantlyPressed() override;
  void OnFailInstantlyPressed() { Close(); }
  /// Destroys the window, then completes the request with `success`.
  void Close() override;

 private:
  bool closed_ = false;
  bool failWired_ = false;
};

/// The framework's mocked ad window templates in the UI style.
struct MockedAdWindowTemplates {
  /// Registers both under their resource paths where nothing is registered yet.
  static void Register();
  static void BuildInterstitial(platform::SceneObject& root);
  static void BuildRewarded(platform::SceneObject& root);
};

}  // namespace CorvaneTools::services
