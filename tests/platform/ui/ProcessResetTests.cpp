#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Input.h"

namespace {

using namespace platform;

// What a window, a device or a test leaves behind in the process is gone after a reset: a headless
// run after a windowed one lays out at the first-use size, not at the window's.
TEST(ProcessReset, TheScreenInputLogAndApplicationStartOver) {
  const glm::ivec2 firstSize = Camera::screenSize();
  const auto firstAssets = Application::assetsPath();
  Camera::SetRenderResolution(glm::ivec2{1080, 1920});
  Camera::SetScreenSizeForWindow({720, 1280});
  Screen::SetSafeArea(Rect{10.0f, 60.0f, 500.0f, 800.0f});
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  SystemInfo::SetDeviceModel("Phone");
  Input::SetTouchSupported(true);
  Input::TouchDown(0, {10.0f, 10.0f});
  Input::KeyDown(KeyCode::W);
  Application::SetAssetsPath("/nowhere");
  Application::SetInternetReachability(NetworkReachability::NotReachable);
  RenderSettings::fog = true;
  Log::SetConsoleEnabled(false);
  int heard = 0;
  Log::messageReceived().Subscribe([&](const std::string&, const std::string&, LogType) { ++heard; });

  ProcessState::ResetAll();

  EXPECT_EQ(Camera::screenSize(), firstSize);
  EXPECT_FALSE(Camera::renderResolution());
  EXPECT_EQ(Screen::safeArea().width, static_cast<float>(firstSize.x));
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  EXPECT_EQ(SystemInfo::deviceModel(), "Desktop");
  EXPECT_FALSE(Input::touchSupported());
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(Application::assetsPath(), firstAssets);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_FALSE(RenderSettings::fog);
  Log::Info("after the reset");
  EXPECT_EQ(heard, 0);
}

}  // namespace
