/*
 * Checks camera figures against geometry worked out by hand, with no game run and no frame drawn.
 * Boat framing is read from a posed camera and two world positions, turning from pairs of
 * rotations alone, and the last test serialises a report that has received no frames.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "app/CameraReport.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Input.h"

namespace {

using Keelhart::app::BoatFraming;
using Keelhart::app::CameraReport;

// A portrait camera 20 m up looking straight down: the view spans about 9.8 m across and 17.3 m
// along the river (x right, z up the screen).
TEST(CameraReportTest, BoatFramingReadsTheProjectionWithAFivePercentMargin) {
  platform::Screen::SetSize(540, 960);
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::SceneObject* o = engine.CreateObject("camera");
  o->transform().SetPositionAndRotation({0, 20, 0}, platform::EulerToQuat({90, 0, 0}));
  auto* camera = o->AddComponent<platform::Camera>();
  camera->fieldOfView = 46.8f;  // tan(23.4) = 0.4327: 8.65 m up and down from the centre
  // The field of view is vertical, so the half width follows from the screen's shape: 8.654 m *
  // 540 / 960 = 4.87 m. A changed screen size must be changed here too.
  const float halfAlong = 20 * 0.4327f, halfAcross = halfAlong * 540 / 960;
  struct Case {
    const char* what;
    glm::vec3 ship, tug;
    bool both, lower;
  };
  // Offsets are fractions of the half view. A 5 % margin of the full span leaves 0.9 of each half,
  // so 0.88 passes and 0.92 fails; two thirds up the screen is 1/3 above the centre, between 0.32
  // and 0.35. The tug at height 40 lies on the view axis, so only its depth can rule it out.
  const Case cases[] = {
      {"both at the centre", {0, 0, 0}, {0, 0, 0}, true, true},
      {"ship just inside the top margin", {0, 0, halfAlong * 0.88f}, {0, 0, 0}, true, false},
      {"ship in the top margin", {0, 0, halfAlong * 0.92f}, {0, 0, 0}, false, false},
      {"tug in the left margin", {0, 0, 0}, {-halfAcross * 0.92f, 0, 0}, false, true},
      {"tug just inside the right margin", {0, 0, 0}, {halfAcross * 0.88f, 0, 0}, true, true},
      {"ship off screen below", {0, 0, -halfAlong * 1.2f}, {0, 0, 0}, false, false},
      {"ship at the lower two thirds' top", {0, 0, halfAlong * 0.32f}, {0, 0, 0}, true, true},
      {"ship above the lower two thirds", {0, 0, halfAlong * 0.35f}, {0, 0, 0}, true, false},
      {"tug behind the camera", {0, 0, 0}, {0, 40, 0}, false, true},
  };
  for (const Case& c : cases) {
    const BoatFraming f = BoatFraming::Of(*camera, c.ship, c.tug);
    EXPECT_EQ(f.bothVisible, c.both) << c.what;
    EXPECT_EQ(f.shipInLowerTwoThirds, c.lower) << c.what;
  }
}

TEST(CameraReportTest, TurnDegreesIsTheAngleBetweenTwoViewsAndStaysPreciseWhenSmall) {
  const glm::quat a = platform::EulerToQuat({40, 0, 0});
  EXPECT_EQ(CameraReport::TurnDegrees(a, a), 0.0f);
  EXPECT_NEAR(CameraReport::TurnDegrees(a, platform::EulerToQuat({40, 90, 0})), 90.0f, 1e-3f);
  // The cosine of so small a half angle rounds to 1 in a float, so an arc cosine of the dot
  // product would give 0 and miss the tolerance.
  EXPECT_NEAR(CameraReport::TurnDegrees(platform::EulerToQuat({0, 0.01f, 0}), platform::EulerToQuat({0, 0.02f, 0})), 0.01f,
              1e-4f);
  // The shorter way round.
  EXPECT_NEAR(CameraReport::TurnDegrees(platform::EulerToQuat({0, 170, 0}), platform::EulerToQuat({0, -170, 0})), 20.0f, 1e-3f);
}

TEST(CameraReportTest, WithoutAPlayedLevelTheBlockIsEmpty) {
  const nlohmann::json j = CameraReport().Json();
  EXPECT_EQ(j["playingFrames"], 0);
  // With zero frames a plain ratio would be 0/0, and NaN never equals 0.0.
  EXPECT_EQ(j["bothBoatsVisible"], 0.0);
  EXPECT_EQ(j["maxTurnDegPerSec"], 0.0);
  EXPECT_TRUE(j["levels"].empty());
}

}  // namespace
