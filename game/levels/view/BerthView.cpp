/*
 * Keeps a flat painted frame lying on the water at the finish's parking point and recolours it
 * when the ship is parked within tolerance. Create sizes the mesh and sets up the renderer, Start
 * looks for the river, and LateUpdate then moves the frame with the water and refreshes the
 * colour. The finish, ship and river are weakly held and checked on use, so the berth copes with a
 * missing one.
 */
#include "game/levels/view/BerthView.h"

#include <glm/gtc/matrix_transform.hpp>

#include "game/boats/Ship.h"
#include "game/levels/flow/FinishArea.h"
#include "game/water/RiverWater.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"

namespace Keelhart {
namespace {

/// The frame and its chevron in the berth's own axes (x across, z along its heading), centred.
platform::MeshData BerthMesh(glm::vec2 inner) {
  // Half extents to the outer edge. The default 3 by 12 footprint with its margin gives an inner
  // size of 4.2 by 13.2, hence hx = 2.6 and hz = 7.1.
  const float hx = inner.x * 0.5f + BerthView::kStrip, hz = inner.y * 0.5f + BerthView::kStrip;
  const float t = BerthView::kStrip, h = 0.08f;
  const glm::vec4 white(1.0f);
  platform::MeshBuilder b;
  auto strip = [&](glm::vec3 size, glm::vec3 at, float yawDegrees = 0) {
    // The box is turned about its own centre first and moved afterwards; the other order would
    // swing it around the berth's centre.
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), at), glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    b.Append(platform::ProceduralMesh::Box(size, white), m);
  };
  strip({2 * hx, h, t}, {0, 0, hz - t * 0.5f});
  strip({2 * hx, h, t}, {0, 0, -hz + t * 0.5f});
  // The side strips are shorter by both end strips, so the corners butt together without
  // overlapping.
  strip({t, h, 2 * hz - 2 * t}, {hx - t * 0.5f, 0, 0});
  strip({t, h, 2 * hz - 2 * t}, {-hx + t * 0.5f, 0, 0});
  // The chevron near the head: two bars meeting in a point towards +z.
  const float arm = std::min(inner.x * 0.45f, 1.6f);
  const float tipZ = hz - t - 0.9f;
  for (float side : {-1.0f, 1.0f})
    strip({t, h, arm * 1.41f}, {side * arm * 0.5f, 0, tipZ - arm * 0.5f}, side * 45.0f);
  return b.Build();
}

}  // namespace

BerthView* BerthView::Create(platform::SceneObject& parent, FinishArea& finish, Ship* ship) {
  platform::SceneObject* o = platform::SceneObject::Create("Berth", &parent);
  auto* view = o->AddComponent<BerthView>();
  view->finish = &finish;
  view->ship = ship;
  if (ship)
    if (const auto* box = ship->GetComponent<platform::BoxCollider>()) view->footprint = {box->size.x, box->size.z};
  const glm::vec2 inner = view->footprint + glm::vec2(2 * kMargin);
  auto material = platform::Material::Make("unlit", kUnlitColor);
  // Painted on the water, after it and before the boats: the waves never hide a part of it, and
  // a boat over it covers it.
  material->renderQueue = platform::RenderQueue::Geometry - 1;
  material->depthTest = false;
  material->depthWrite = false;
  // The size is captured by value, so the generator doesn't depend on this function's locals.
  view->frame = o->AddComponent<platform::MeshRenderer>(platform::Mesh::Generated([inner] { return BerthMesh(inner); }, "Berth"),
                                                        std::move(material));
  view->frame->sortingOrder = 1;
  view->SetLit(false);
  return view;
}

void BerthView::Start() {
  if (!river) river = sceneObject().GetComponentInParent<RiverWater>();
  // The river may sit beside the berth and not above it, so the parent's other children are
  // searched too, inactive ones included.
  if (!river)
    if (platform::SceneObject* p = sceneObject().parent()) river = p->GetComponentInChildren<RiverWater>(true);
  LateUpdate();
}

void BerthView::LateUpdate() {
  const FinishArea* f = finish.get();
  // Without a finish the frame stays where it was last put.
  if (!f) return;
  glm::vec3 at = f->GetParkingPosition();
  // With no river, the parking point's own height is used.
  if (const RiverWater* r = river.get()) at.y = r->GetWaterHeight(at);
  at.y += kLift;
  transform().SetPositionAndRotation(at, f->GetParkingRotation());
  const Ship* s = ship.get();
  SetLit(s && f->IsShipParked(s->transform()));
}

void BerthView::SetLit(bool lit) {
  platform::MeshRenderer* r = frame.get();
  // The block is written only when the state changes, or the first time, when unlit already
  // matches the default state but no colour has been set yet.
  if (r && (lit != lit_ || !r->HasPropertyBlock())) {
    platform::MaterialPropertyBlock block;
    block.SetColor("_Color", lit ? kLitColor : kUnlitColor);
    r->SetPropertyBlock(block);
  }
  lit_ = lit;
}

}  // namespace Keelhart
