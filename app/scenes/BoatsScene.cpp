/*
 * Builds a ship and a tug on the water scene's river, with a camera that follows both and a timer
 * that later destroys the ship. The water scene must be built first, because BuildBoats looks up
 * its config, river, spline, boxes and main camera. The two public builders differ just in the
 * water flag they pass.
 */
#include "app/scenes/BoatsScene.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "app/scenes/WaterScene.h"
#include "game/boats/BoatBuilders.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/view/CameraFollow.h"
#include "game/water/GameConfig.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "game/water/WaterMaterialSetter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Keelhart::app {

using namespace platform;

namespace {

constexpr float kShipDistance = 62.0f;
constexpr float kSinkAfterSeconds = 4.0f;

// Sinks the ship after a while, as the last hits of a lost level would.
class SinkTimer : public Component {
 public:
  Ref<Ship> ship;
  float seconds = kSinkAfterSeconds;
  void Update() override {
    seconds -= sceneObject().engine().deltaTime();
    if (seconds > 0) return;
    // Damage equal to all remaining hit points. The timer then disables itself, whether or not the
    // ship was still there, so this runs once.
    if (Ship* s = ship.get(); s && s->Alive) s->ApplyDamage(s->HP());
    SetEnabled(false);
  }
};

void BuildBoats(Engine& e, bool realisticWater) {
  BuildWaterScene(e);
  Engine::BuildScope scope(e);
  if (GameConfig* config = GameConfig::instance; config && config->realisticWater != realisticWater) {
    config->realisticWater = realisticWater;
    // The water scene's river picked its material when it woke: have it pick again.
    if (auto* setter = e.FindObjectOfType<WaterMaterialSetter>()) setter->Awake();
  }
  // The water scene's floating boxes make way for the boats.
  for (const char* name : {"HeavyBox", "LightBox", "PausedBox"})
    for (SceneObject* o : e.roots())
      if (o->name() == name) {
        // Leaves the loop straight after the destroy instead of walking on through the roots; one
        // box goes for each name.
        e.DestroyImmediate(o);
        break;
      }
  RiverWater* river = e.FindObjectOfType<RiverWater>();
  SplinePositioner* spline = e.FindObjectOfType<SplinePositioner>();
  BuildBoatSettings(nullptr);

  const SplinePositioner::SplinePointInfo at = spline->GetPointAtDistance(kShipDistance);
  // Measured from +z towards +x: a tangent of (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90.
  const float yaw = glm::degrees(std::atan2(at.tangent.x, at.tangent.z));
  // Horizontal and at right angles to the river; for a tangent of +z it is +x.
  const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), at.tangent));
  SceneObject* ship = BuildShip(nullptr, at.position, yaw);
  SceneObject* tug = BuildTug(nullptr, at.position - at.tangent * 9.5f + side * 1.2f, yaw + 8.0f);
  for (FloatingRigidbody* f : e.FindObjectsOfType<FloatingRigidbody>(true)) f->riverWater = river;
  tug->GetComponent<TugMover>()->ship = ship;

  for (SceneObject* o : e.roots())
    if (o->name() == "Main Camera") {
      // Behind, above and a little to one side. Position and look-at point are both moved back by
      // 4, close to the middle between the ship and the tug 9.5 behind it.
      const glm::vec3 offset = -at.tangent * 17.0f + glm::vec3(0, 22.0f, 0) + side * 6.0f;
      o->transform().SetPosition(at.position + offset - at.tangent * 4.0f);
      o->transform().LookAt(at.position - at.tangent * 4.0f);
      auto* follow = o->AddComponent<HcUtils::CameraFollow>();
      follow->InitTargets({tug, ship});
      follow->targetOffset = offset;
      follow->smooth = 0.6f;
      follow->maxSpeed = 20.0f;
      if (auto* cam = o->GetComponent<Camera>()) cam->fieldOfView = 52.0f;
    }
  e.CreateObject("SinkTimer")->AddComponent<SinkTimer>()->ship = ship->GetComponent<Ship>();
}

}  // namespace

void BuildBoatsScene(Engine& e) { BuildBoats(e, true); }
void BuildBoatsSimpleWaterScene(Engine& e) { BuildBoats(e, false); }

}  // namespace Keelhart::app
