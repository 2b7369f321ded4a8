/*
 * Fills one scene with samples of several render features, so that they can be seen and counted
 * together. A perspective camera draws the fogged world and an orthographic one lays the label
 * over it; layer masks keep their content apart. Looping clips and a repeating burst keep the
 * picture moving, while ScreenLabel refits the label to the window every frame. The report counts
 * what lives in the current engine at the moment it is taken.
 */
#include "app/scenes/RenderTestScene.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ClipPlayer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"

namespace Keelhart::app {
namespace {

using namespace platform;

// Shared by the fog and the main camera's background, so models fade into the sky; fog is full at
// 45, well inside the far plane at 80.
const glm::vec4 kSky{0.62f, 0.78f, 0.9f, 1.0f};

/// Keeps an orthographic camera at one world unit per pixel and its label at the top of the
/// screen, whatever the window size.
class ScreenLabel : public Component {
 public:
  ScreenLabel(Camera* camera, TextMesh* text) : camera_(camera), text_(text) {}
  void LateUpdate() override {
    const glm::vec2 screen(Camera::screenSize());
    // An orthographic size is half the view's height, so half the pixel height gives one unit per
    // pixel. At 1920 x 1080 the size is 540, the font 32.4, the width limit 1728 and the label's y
    // 540 - 32.4 = 507.6.
    camera_->orthographicSize = screen.y * 0.5f;
    text_->fontSize = screen.y * 0.03f;
    text_->maxWidth = screen.x * 0.9f;
    text_->transform().localPosition = {0.0f, screen.y * 0.5f - screen.y * 0.03f, 0.0f};
  }

 private:
  Camera* camera_;
  TextMesh* text_;
};

MeshRenderer* AddModel(Engine& e, const char* name, MeshData mesh, glm::vec3 position, glm::vec3 euler = {}) {
  // Made on the first call and kept until the program ends, so a change to it shows on every model
  // added here.
  static const std::shared_ptr<Material> lit = Material::Make("lit");
  SceneObject* o = e.CreateObject(name);
  o->transform().localPosition = position;
  o->transform().SetEulerAngles(euler);
  return o->AddComponent<MeshRenderer>(Mesh::Make(std::move(mesh), name), lit);
}

std::shared_ptr<AnimationClip> BobClip() {
  auto clip = std::make_shared<AnimationClip>("bob");
  clip->wrapMode = ClipWrapMode::Loop;
  // Five keys half a second apart: heights 0, 0.35, 0, 0.35, 0 and pitches -6, 6, -6, 6, -6. The
  // first and last keys match, so the 2-second loop has no jump.
  for (int i = 0; i <= 4; ++i) {
    const float t = 0.5f * static_cast<float>(i);
    clip->AddPositionKey("", t, {0.0f, (i % 2 ? 0.35f : 0.0f), 0.0f});
    clip->AddEulerKey("", t, {(i % 2 ? 6.0f : -6.0f), 0.0f, 0.0f});
  }
  return clip;
}

std::shared_ptr<AnimationClip> SpinClip() {
  auto clip = std::make_shared<AnimationClip>("spin");
  clip->wrapMode = ClipWrapMode::Loop;
  // Quarter turns from 0 to 360 degrees over 2 seconds; 360 is the same pose as 0, so the loop
  // closes. The path must match the name of the child under the player's object.
  for (int i = 0; i <= 4; ++i) clip->AddEulerKey("Coin", 0.5f * static_cast<float>(i), {0.0f, 90.0f * static_cast<float>(i), 0.0f});
  clip->AddScaleKey("Coin", 0.0f, glm::vec3(1.0f));
  clip->AddScaleKey("Coin", 1.0f, glm::vec3(1.3f));
  clip->AddScaleKey("Coin", 2.0f, glm::vec3(1.0f));
  return clip;
}

}  // namespace

void BuildRenderTestScene(Engine& e) {
  Engine::BuildScope scope(e);
  RenderSettings::Reset();
  RenderSettings::fog = true;
  RenderSettings::fogColor = kSky;
  RenderSettings::fogStartDistance = 10.0f;
  RenderSettings::fogEndDistance = 45.0f;
  RenderSettings::ambientLight = {0.35f, 0.38f, 0.45f, 1.0f};

  SceneObject* camObj = e.CreateObject("Main Camera");
  camObj->transform().localPosition = {0.0f, 5.0f, -11.0f};
  camObj->transform().LookAt({0.0f, 0.5f, 6.0f});
  auto* cam = camObj->AddComponent<Camera>();
  cam->isMainCamera = true;
  cam->backgroundColor = kSky;
  cam->farClipPlane = 80.0f;
  cam->cullingMask = ~(1u << Layers::UI);

  SceneObject* sun = e.CreateObject("Sun");
  sun->transform().SetEulerAngles({50.0f, 30.0f, 0.0f});
  sun->AddComponent<Light>()->intensity = 1.1f;

  AddModel(e, "Water", ProceduralMesh::Plane(40.0f, 80.0f, 8, 16, {0.2f, 0.45f, 0.7f, 1.0f}), {0.0f, 0.0f, 25.0f});
  AddModel(e, "Ship", ProceduralMesh::Hull(6.0f, 2.2f, 1.0f, {0.75f, 0.2f, 0.15f, 1.0f}, {0.85f, 0.7f, 0.5f, 1.0f}),
           {1.5f, 0.3f, 3.0f}, {0.0f, -20.0f, 0.0f});
  AddModel(e, "Crate", ProceduralMesh::Box({1.0f, 1.0f, 1.0f}, {0.7f, 0.5f, 0.3f, 1.0f}), {-3.0f, 0.5f, 0.0f}, {0.0f, 30.0f, 0.0f});
  AddModel(e, "Post", ProceduralMesh::Cylinder(0.3f, 2.5f, 10, {0.5f, 0.4f, 0.3f, 1.0f}), {-4.0f, 1.25f, 6.0f});
  for (int i = 0; i < 6; ++i) {
    const float z = 8.0f + 7.0f * static_cast<float>(i);
    // Rocks alternate sides and move outwards: i = 0 stands at x -6, z 8 and i = 1 at x 7, z 15.
    // The last two, at z 36 and 43, lie beyond the end of the fog.
    const float side = i % 2 ? 1.0f : -1.0f;
    AddModel(e, "Rock", ProceduralMesh::Rock(1.4f, static_cast<uint32_t>(i + 1), {0.5f, 0.5f, 0.48f, 1.0f}),
             {side * (6.0f + static_cast<float>(i)), 0.4f, z});
  }

  // Clips pose local transforms, so the bobbing buoy sits under a placed parent.
  SceneObject* mooring = e.CreateObject("Mooring");
  mooring->transform().localPosition = {-1.0f, 0.4f, -2.0f};
  MeshRenderer* buoy = AddModel(e, "Buoy", ProceduralMesh::Buoy(0.4f, 1.6f, {0.95f, 0.3f, 0.1f, 1.0f}, {1, 1, 1, 1}), {});
  // False keeps the local position, so the buoy sits at the mooring and the clip lifts it from y
  // 0.4 to 0.75.
  buoy->sceneObject().SetParent(mooring, false);
  buoy->sceneObject().AddComponent<ClipPlayer>()->AddClip(BobClip());

  SceneObject* coinRoot = e.CreateObject("CoinSpinner");
  coinRoot->transform().localPosition = {2.5f, 3.0f, 4.0f};
  SceneObject* coin = e.CreateObject("Coin", coinRoot);
  coin->AddComponent<MeshRenderer>(Mesh::Make(ProceduralMesh::Coin(0.6f, 0.12f, 20, {1.0f, 0.8f, 0.2f, 1.0f}), "Coin"),
                                   Material::Make("lit"));
  coinRoot->AddComponent<ClipPlayer>()->AddClip(SpinClip());

  SceneObject* fx = e.CreateObject("Splash");
  fx->transform().localPosition = {-1.5f, 0.6f, 2.0f};
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->main.duration = 1.5f;
  ps->main.loop = true;
  ps->main.startLifetime = MinMaxFloat(0.8f, 1.4f);
  ps->main.startSpeed = MinMaxFloat(3.0f, 5.0f);
  ps->main.startSize = MinMaxFloat(0.15f, 0.35f);
  ps->main.startColor = MinMaxColor({1, 1, 1, 1}, {0.6f, 0.85f, 1, 1});
  ps->main.gravityModifier = 0.8f;
  // With no steady rate, particles come from the burst alone. They live at most 1.4 seconds of the
  // 1.5-second cycle, so one burst is gone before the next, and a report taken in between can
  // count zero.
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts = {ParticleBurst{0.0f, 40, 40, 1, 0.01f}};
  ps->shape.angle = 30.0f;
  ps->shape.radius = 0.3f;
  ps->colorOverLifetime.enabled = true;

  SceneObject* uiObj = e.CreateObject("UI Camera");
  uiObj->transform().localPosition = {0.0f, 0.0f, -10.0f};
  auto* ui = uiObj->AddComponent<Camera>();
  ui->orthographic = true;
  ui->depth = 1.0f;
  // Clears depth but not colour, which keeps the 3D picture under the label.
  ui->clearFlags = CameraClearFlags::DepthOnly;
  ui->cullingMask = 1u << Layers::UI;
  ui->nearClipPlane = 0.1f;
  ui->farClipPlane = 100.0f;
  SceneObject* labelObj = e.CreateObject("Label");
  auto* label = labelObj->AddComponent<TextMesh>();
  label->layer = Layers::UI;
  label->text = "Keelhart render test: lit models, fog, particles, clips";
  label->anchor = TextAnchor::UpperCenter;
  label->alignment = TextAlignment::Center;
  label->color = {0.1f, 0.15f, 0.25f, 1.0f};
  // Called once directly so that the label is fitted before the first frame's own LateUpdate.
  uiObj->AddComponent<ScreenLabel>(ui, label)->LateUpdate();
}

void ReportRenderTestScene(nlohmann::json& report) {
  Engine* e = Engine::CurrentOrNull();
  // With no engine the report is left without a renderTest entry.
  if (!e) return;
  nlohmann::json scene;
  scene["meshRenderers"] = e->FindObjectsOfType<MeshRenderer>().size();
  int particles = 0;
  for (auto* ps : e->FindObjectsOfType<ParticleSystem>()) particles += ps->particleCount();
  scene["liveParticles"] = particles;
  int playing = 0;
  for (auto* p : e->FindObjectsOfType<ClipPlayer>()) playing += p->isPlaying();
  scene["playingClips"] = playing;
  report["renderTest"] = scene;
}

}  // namespace Keelhart::app
