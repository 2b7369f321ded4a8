/*
 * Mirrors the scene's rigid bodies and colliders into a Bullet world and carries poses both ways
 * around each fixed step. Solid colliders under a body become children of its compound shape;
 * triggers and colliders without a body get a collision object of their own. Step pulls scene
 * changes into Bullet, simulates, writes poses back and then collects contacts. Between steps
 * EndFixedSteps may show a blended pose, so BeginFixedSteps has to restore the physics pose before
 * the next step. Each body remembers the pose last written to its transform, which is how outside
 * edits are told from the world's own writes.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace platform {

using namespace detail::convert;
using detail::BodyRecord;
using detail::ColliderRecord;
using detail::Place;
using detail::kUserBody;
using detail::kUserCollider;

namespace {


// Collision groups. Static never meets static; kinematic never meets static or kinematic solids;
// triggers on moving bodies see everything, static triggers see everything that moves.
enum Group : int { kDynamic = 1, kStatic = 2, kKinematic = 4, kTriggerStatic = 8, kTriggerMoving = 16 };
constexpr int kAll = kDynamic | kStatic | kKinematic | kTriggerStatic | kTriggerMoving;
// Bullet's standard filter pairs two objects only if each one's group is in the other's mask, so
// this table has to stay symmetric. For example, kKinematic gives 1 + 8 + 16 = 25, and each of
// those three groups lists kKinematic in turn.
int MaskOf(int group) {
  switch (group) {
    case kDynamic: return kAll;
    case kStatic: return kDynamic | kTriggerMoving;
    case kKinematic: return kDynamic | kTriggerStatic | kTriggerMoving;
    case kTriggerStatic: return kDynamic | kKinematic | kTriggerMoving;
    case kTriggerMoving: return kAll;
  }
  return 0;
}


// A function-local static is built on first use, so it does not depend on the order in which other
// static objects are initialized.
std::map<const Engine*, PhysicsWorld*>& Registry() {
  static std::map<const Engine*, PhysicsWorld*> registry;
  return registry;
}

// Per-step velocity factor 1 - drag·dt expressed as Bullet's damping, which scales by (1 - d)^dt.
float DampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  // With drag 2 and dt 0.02 the factor is 0.96 and the damping 1 - 0.96^50, about 0.87. Bullet
  // then scales by 0.13^0.02, which is 0.96 again.
  const float factor = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
  // A factor of 0, reached once drag times dt is 1 or more, stops the body within one step.
  return factor <= 0 ? 1.0f : 1.0f - std::pow(factor, 1.0f / dt);
}

// Searches the collider's own object first and then its ancestors, so a body on a child hides one
// further up. A disabled body is found too; Attach recognizes it by its missing record. The
// excluded body is passed over, as if it were already gone.
Rigidbody* NearestBody(const Collider& c, const Rigidbody* excluded) {
  for (const SceneObject* o = &c.sceneObject(); o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
        if (!rb->isDestroyed() && rb != excluded) return rb;
  return nullptr;
}

// The center is a point in the object's local space. Scale is not part of the pose; it goes into
// the shape through lossyScale.
void WorldPose(const Collider& c, glm::vec3& pos, glm::quat& rot) {
  const Transform& t = c.transform();
  pos = t.TransformPoint(c.center);
  rot = t.rotation();
}

}  // namespace

// ---- Registration ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), bullet_(std::make_unique<detail::BulletContext>()) {
  // Checked before anything is registered, so a throw leaves the existing world and its registry
  // entry alone.
  if (Registry().count(&engine)) throw std::logic_error("this engine already has a physics world");
  Registry()[&engine] = this;
  engine.SetPhysicsBackend(this);
  bullet_->world.setGravity(Bt(gravity_));
  // The last argument asks for the callback before each internal tick instead of after it. PreTick
  // gets this object back through the world's user info.
  bullet_->world.setInternalTickCallback(&PhysicsWorld::PreTick, this, true);
  // Static objects move only when their transform does, and then their box is updated at once.
  bullet_->world.setForceUpdateAllAabbs(false);
  layerMatrix_.fill(0xFFFFFFFFu);
  InstallFilters();
  // Take in what exists already, bodies first so that colliders find them.
  std::vector<Ref<Component>> existing;
  // The components are gathered once, so both passes below work on the same list.
  for (Component* c : engine.allComponents())
    if (c && c->isActiveAndEnabled()) existing.emplace_back(c);
  for (auto& r : existing)
    if (auto* rb = dynamic_cast<Rigidbody*>(r.get())) AddBody(*rb);
  for (auto& r : existing)
    if (auto* c = dynamic_cast<Collider*>(r.get())) AddCollider(*c);
}

// Colliders go first, because detaching a body's child rebuilds that body's compound and so needs
// the body record alive. The records are cleared from the components as well, so that none keeps a
// pointer into this world.
PhysicsWorld::~PhysicsWorld() {
  for (auto& rec : colliders_) {
    Detach(*rec);
    rec->collider->record_ = nullptr;
  }
  colliders_.clear();
  for (auto& b : bodies_) {
    ShowPhysicsState(*b);
    // The velocities are kept in the component, from which AddBody takes its starting values.
    b->rb->velocity_ = Glm(b->body->getLinearVelocity());
    b->rb->angularVelocity_ = Glm(b->body->getAngularVelocity());
    if (b->inWorld) bullet_->world.removeRigidBody(b->body.get());
    b->rb->record_ = nullptr;
  }
  bodies_.clear();
  Registry().erase(engine_);
  engine_->SetPhysicsBackend(nullptr);
}

PhysicsWorld* PhysicsWorld::For(const Engine& engine) {
  auto it = Registry().find(&engine);
  return it == Registry().end() ? nullptr : it->second;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  gravity_ = g;
  // Bullet also passes the new value on to active bodies already in the world, except those
  // flagged to ignore world gravity.
  bullet_->world.setGravity(Bt(g));
}

// Creates the Bullet body, takes over the colliders whose nearest body this now is, and lets
// RebuildBody put it into the world. A body that already has a record is left alone.
void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.record_) return;
  auto rec = std::make_unique<BodyRecord>();
  rec->world = this;
  rec->rb = &rb;
  // A Bullet rigid body needs a shape even when it has no colliders; RebuildBody falls back to
  // this one.
  rec->placeholder = std::make_unique<btSphereShape>(0.5f);
  const Transform& t = rb.transform();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, rec->placeholder.get());
  info.m_startWorldTransform = BtPose(t.position(), t.rotation());
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserPointer(rec.get());
  // The user pointer carries no type and holds either a body record or a collider record, so the
  // index tells which.
  rec->body->setUserIndex(kUserBody);
  rec->body->setLinearVelocity(Bt(rb.velocity_));
  rec->body->setAngularVelocity(Bt(rb.angularVelocity_));
  // With all poses equal, the starting pose is not taken for an outside edit and there is nothing
  // to blend from.
  rec->writtenPos = rec->prevPos = t.position();
  rec->writtenRot = rec->prevRot = t.rotation();
  BodyRecord& body = *rec;
  // This has to be set before the loop below: Attach takes a body without a record for a disabled
  // one and would leave the colliders out.
  rb.record_ = rec.get();
  bodies_.push_back(std::move(rec));
  // These colliders may have been static, waiting, or part of a body further up, so each is
  // detached from its old place first.
  for (auto& c : colliders_)
    if (NearestBody(*c->collider, nullptr) == &rb) {
      Detach(*c);
      Attach(*c, nullptr);
    }
  RebuildBody(body);
}

// Leaves the body's colliders out of the simulation rather than turning them static. They come
// back when the body is added again or when BodyDestroyed finds them a new place.
void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyRecord* body = rb.record_;
  if (!body) return;
  for (auto& c : colliders_)
    if (c->body == body) {
      DropPairsOf(*c->collider, true);
      if (c->place == Place::BodyChild) {
        // The body goes away with its compound: just forget the child.
        c->place = Place::Out;
        c->body = nullptr;
        c->shape.reset();
      } else {
        Detach(*c);
      }
    }
  // The transform and the component keep the simulated pose and velocities, so a body that is
  // added again carries on from there.
  ShowPhysicsState(*body);
  rb.velocity_ = Glm(body->body->getLinearVelocity());
  rb.angularVelocity_ = Glm(body->body->getAngularVelocity());
  if (body->inWorld) bullet_->world.removeRigidBody(body->body.get());
  rb.record_ = nullptr;
  std::erase_if(bodies_, [body](auto& p) { return p.get() == body; });
}

// Unlike a disabled body, a destroyed one no longer holds its colliders. Each waiting collider is
// tried again with this body excluded, and joins the next body up or becomes standalone. Those
// waiting for some other disabled body stay out, since Attach finds that body without a record.
void PhysicsWorld::BodyDestroyed(Rigidbody& rb) {
  RemoveBody(rb);
  for (auto& c : colliders_)
    if (c->place == Place::Out) Attach(*c, &rb);
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.record_) return;
  auto rec = std::make_unique<ColliderRecord>();
  rec->world = this;
  rec->collider = &c;
  // The id fixes the order of children within a compound and the order of overlap results.
  rec->id = nextColliderId_++;
  rec->layer = detail::ClampLayer(c.layer);
  c.record_ = rec.get();
  // The reference is taken before the move empties rec; the record itself stays at the same
  // address.
  ColliderRecord& r = *rec;
  colliders_.push_back(std::move(rec));
  Attach(r, nullptr);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderRecord* rec = c.record_;
  if (!rec) return;
  DropPairsOf(c, true);
  // Ignored pairs are stored by id, so the entries of this collider are dropped while its id is
  // still at hand.
  std::erase_if(ignored_, [id = rec->id](const PairKey& k) { return k.a == id || k.b == id; });
  Detach(*rec);
  c.record_ = nullptr;
  std::erase_if(colliders_, [rec](auto& p) { return p.get() == rec; });
}

// Expects a record that has no place yet, and picks one from the nearest body and the trigger
// flag. A standalone object is built at once, while a solid under a body is only listed for the
// next rebuild.
void PhysicsWorld::Attach(ColliderRecord& rec, const Rigidbody* excluded) {
  Collider& c = *rec.collider;
  rec.trigger = c.isTrigger;
  Rigidbody* rb = NearestBody(c, excluded);
  if (rb && !rb->record_) {
    rec.place = Place::Out;  // its body is disabled
    return;
  }
  if (rb && !c.isTrigger) {
    rec.place = Place::BodyChild;
    rec.body = rb->record_;
    auto& solids = rec.body->solids;
    // Keeps the list sorted by id whatever the order of attaching: with 2 and 7 present, 5 goes
    // between them.
    solids.insert(std::upper_bound(solids.begin(), solids.end(), &rec,
                                   [](auto* a, auto* b) { return a->id < b->id; }),
                  &rec);
    // The rebuild waits for SyncBeforeStep or the end of AddBody, so many new colliders cost one
    // rebuild. Until then queries do not see this collider.
    rec.body->dirty = true;
    return;
  }
  // A trigger under a body gets its own object because Bullet switches off contact response per
  // object, not per child of a compound.
  rec.place = rb ? Place::MovingTrigger : Place::Static;
  rec.body = rb ? rb->record_ : nullptr;
  RebuildStandalone(rec);
}

void PhysicsWorld::Detach(ColliderRecord& rec) {
  switch (rec.place) {
    case Place::Out: break;
    case Place::BodyChild: {
      BodyRecord* body = rec.body;
      // Taken off the list first, so that the rebuild below leaves this collider out of the new
      // compound.
      std::erase(body->solids, &rec);
      rec.place = Place::Out;
      rec.body = nullptr;
      // The compound still points at this shape: rebuild it before the shape goes.
      RebuildBody(*body);
      break;
    }
    case Place::Static:
    case Place::MovingTrigger:
      // The order matters: the object leaves the world, then it is destroyed, and only after the
      // switch is the shape it pointed at released.
      if (rec.object) bullet_->world.removeCollisionObject(rec.object.get());
      rec.object.reset();
      break;
  }
  rec.place = Place::Out;
  rec.body = nullptr;
  rec.shape.reset();
}

// ---- Building Bullet objects -------------------------------------------------------------------

void PhysicsWorld::RebuildStandalone(ColliderRecord& rec) {
  if (rec.object) bullet_->world.removeCollisionObject(rec.object.get());
  rec.object.reset();
  Collider& c = *rec.collider;
  // The key, scale, pose and stamp stored here are what SyncBeforeStep compares against to see
  // whether anything changed.
  rec.key = c.Key();
  rec.scale = c.transform().lossyScale();
  rec.trigger = c.isTrigger;
  rec.shape = c.CreateShape(rec.scale, false);
  WorldPose(c, rec.pos, rec.rot);
  rec.poseStamp = c.transform().worldStamp();
  rec.poseCenter = c.center;
  // Without a shape there is no object, but the stored values stand, so no rebuild is tried until
  // the key or scale changes.
  if (!rec.shape) return;
  rec.shape->setUserPointer(&rec);
  rec.object = std::make_unique<btCollisionObject>();
  rec.object->setCollisionShape(rec.shape.get());
  rec.object->setWorldTransform(BtPose(rec.pos, rec.rot));
  rec.object->setUserPointer(&rec);
  rec.object->setUserIndex(kUserCollider);
  int group;
  if (rec.place == Place::MovingTrigger) {
    // Contacts are still found but push nothing, and the kinematic flag lets the object be moved
    // by setting its pose.
    rec.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // As it never goes to sleep, Bullet refreshes its bounding box in every step, and
    // SyncBeforeStep need not do so.
    rec.object->setActivationState(DISABLE_DEACTIVATION);
    group = kTriggerMoving;
  } else {
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rec.object->setCollisionFlags(flags);
    // Not active: Bullet then leaves its bounding box alone in every step.
    rec.object->setActivationState(ISLAND_SLEEPING);
    group = rec.trigger ? kTriggerStatic : kStatic;
  }
  bullet_->world.addCollisionObject(rec.object.get(), group, MaskOf(group));
  // With the contact margin that Bullet's own updates give every box.
  bullet_->world.updateSingleAabb(rec.object.get());
}

// Builds a new compound from the listed solids, reusing each shape whose key and scale are
// unchanged. The body is out of the world meanwhile, and ApplyBodyMode puts it back.
void PhysicsWorld::RebuildBody(BodyRecord& body) {
  if (body.inWorld) bullet_->world.removeRigidBody(body.body.get());
  body.inWorld = false;
  // Holds replaced shapes until the function ends, because the old compound points at them until
  // it is replaced further down.
  std::vector<std::unique_ptr<btCollisionShape>> retired;
  const Transform& bt = body.rb->transform();
  const glm::vec3 bodyPos = bt.position();
  const glm::quat invRot = glm::inverse(bt.rotation());
  auto compound = std::make_unique<btCompoundShape>();
  body.childOrder.clear();
  body.layers = 0;
  for (ColliderRecord* rec : body.solids) {
    Collider& c = *rec->collider;
    const Collider::ShapeKey key = c.Key();
    const glm::vec3 scale = c.transform().lossyScale();
    if (!rec->shape || !(key == rec->key) || scale != rec->scale) {
      if (rec->shape) retired.push_back(std::move(rec->shape));
      rec->key = key;
      rec->scale = scale;
      rec->shape = c.CreateShape(scale, true);
      if (rec->shape) rec->shape->setUserPointer(rec);
    }
    glm::vec3 wp;
    glm::quat wr;
    WorldPose(c, wp, wr);
    // For a body's child the stored pose is relative to the body, while standalone records hold a
    // world pose. With an unrotated body at (10, 0, 0), a collider at (12, 0, 0) gets (2, 0, 0).
    rec->pos = invRot * (wp - bodyPos);
    rec->rot = glm::normalize(invRot * wr);
    // A collider without a shape stays among the solids but not in childOrder, so an index into
    // childOrder is also the child index in the compound.
    if (!rec->shape) continue;
    compound->addChildShape(BtPose(rec->pos, rec->rot), rec->shape.get());
    body.childOrder.push_back(rec);
    body.layers |= detail::LayerBit(rec->layer);
  }
  body.hasShape = !body.childOrder.empty();
  body.body->setCollisionShape(body.hasShape ? static_cast<btCollisionShape*>(compound.get()) : body.placeholder.get());
  body.compound = std::move(compound);  // the previous compound goes here, after the body let it go
  body.dirty = false;
  ApplyBodyMode(body);
}

// Carries the component's settings over to the Bullet body. It is taken out and added again
// because Bullet takes the collision group and mask when a body is added.
void PhysicsWorld::ApplyBodyMode(BodyRecord& body) {
  btRigidBody& b = *body.body;
  Rigidbody& rb = *body.rb;
  if (body.inWorld) bullet_->world.removeRigidBody(&b);
  if (rb.kinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    // A body without colliders gets the inertia of the placeholder sphere: with mass 10 that is
    // 0.4 * 10 * 0.5^2 = 1 about each axis.
    b.getCollisionShape()->calculateLocalInertia(rb.mass_, inertia);
    b.setMassProps(rb.mass_, inertia);
  }
  // This has to follow setMassProps, which marks a body of mass 0 as static. Both flags are
  // cleared so that a kinematic body is kinematic only and a dynamic one is neither.
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  b.updateInertiaTensor();
  b.setActivationState(DISABLE_DEACTIVATION);
  b.setFlags(rb.useGravity_ ? (b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (b.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  // The flag only keeps world gravity from being assigned again; a value assigned earlier has to
  // be cleared by hand.
  if (!rb.useGravity_) b.setGravity(btVector3(0, 0, 0));
  b.setAngularFactor(rb.freezeRotation_ ? 0.0f : 1.0f);
  // No step has a negative length, so the next SyncBeforeStep sets the damping anew.
  body.dampedDt = -1;
  const int group = rb.kinematic_ ? kKinematic : kDynamic;
  // A body without colliders still moves but touches nothing.
  bullet_->world.addRigidBody(&b, body.hasShape ? group : 0, body.hasShape ? MaskOf(group) : 0);
  body.inWorld = true;
}

// ---- Stepping ----------------------------------------------------------------------------------

void PhysicsWorld::SyncBeforeStep(float dt) {
  // A changed trigger flag moves the collider between a body's compound and a standalone object.
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRecord& rec = *colliders_[i];
    if (rec.place != Place::Out && rec.trigger != rec.collider->isTrigger) {
      // Done while the record still has its old place and body.
      DropPairsOf(*rec.collider, true);
      Detach(rec);
      Attach(rec, nullptr);
    }
    const int layer = detail::ClampLayer(rec.collider->layer);
    if (layer != rec.layer) {
      rec.layer = layer;
      if (rec.place == Place::BodyChild) {
        // A change of layer alone needs no new compound; only the union of the children's layers
        // is worked out again.
        rec.body->layers = 0;
        for (const ColliderRecord* child : rec.body->childOrder) rec.body->layers |= detail::LayerBit(child->layer);
      }
      RefilterPairs(&rec);
    }
  }
  for (auto& bp : bodies_) {
    BodyRecord& body = *bp;
    const Transform& t = body.rb->transform();
    const glm::vec3 pos = t.position();
    const glm::quat rot = t.rotation();
    if (!body.dirty) {
      const glm::quat invRot = glm::inverse(rot);
      for (ColliderRecord* rec : body.solids) {
        glm::vec3 wp;
        glm::quat wr;
        WorldPose(*rec->collider, wp, wr);
        const Collider& c = *rec->collider;
        // The tolerances absorb the rounding that comes from working out the relative pose anew as
        // the body moves. The absolute value is needed because q and -q are the same rotation, and
        // the limit on the dot product allows about 0.16 degrees.
        if (!(c.Key() == rec->key) || c.transform().lossyScale() != rec->scale ||
            glm::length(invRot * (wp - pos) - rec->pos) > 1e-5f || std::abs(glm::dot(glm::normalize(invRot * wr), rec->rot)) < 1 - 1e-6f) {
          body.dirty = true;
          break;
        }
      }
    }
    if (body.dirty) RebuildBody(body);
    btRigidBody& b = *body.body;
    TakeTransformEdits(body);
    if (body.PhysicsOwned()) {
      // Read after the edits are taken, so a teleported body starts its blend in EndFixedSteps
      // from the new place.
      body.prevPos = Glm(b.getWorldTransform().getOrigin());
      body.prevRot = Glm(b.getWorldTransform().getRotation());
    }
    if (body.driven && body.hasTarget) {
      // Bullet derives the kinematic velocity from this move over the step.
      b.setWorldTransform(BtPose(body.targetPos, body.targetRot));
      // A target serves for one step only.
      body.hasTarget = false;
    } else if (!body.PhysicsOwned()) {
      b.setWorldTransform(BtPose(pos, rot));
    }
    // The damping depends on the step length, so it is worked out again only when that changes or
    // ApplyBodyMode has reset it.
    if (body.dampedDt != dt) {
      b.setDamping(DampingFor(body.rb->drag_, dt), DampingFor(body.rb->angularDrag_, dt));
      body.dampedDt = dt;
    }
  }
  // Nothing below moves a transform: the bank walls' shared ancestors are checked once, not per wall.
  const Transform::CheckOnceScope checkOnce;
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRecord& rec = *colliders_[i];
    // Children of a compound were handled with their bodies above.
    if (rec.place != Place::Static && rec.place != Place::MovingTrigger) continue;
    const Collider& c = *rec.collider;
    const Collider::ShapeKey key = c.Key();
    // Most colliders stand still: the same transform stamp means the same world pose and scale.
    const uint64_t stamp = c.transform().worldStamp();
    if (stamp == rec.poseStamp && c.center == rec.poseCenter && key == rec.key) continue;
    if (!(key == rec.key) || c.transform().lossyScale() != rec.scale) {
      RebuildStandalone(rec);
      continue;
    }
    // Stored even when there is no object, so that the next step can skip this collider early.
    rec.poseStamp = stamp;
    rec.poseCenter = c.center;
    if (!rec.object) continue;
    glm::vec3 wp;
    glm::quat wr;
    WorldPose(c, wp, wr);
    if (wp != rec.pos || wr != rec.rot) {
      rec.pos = wp;
      rec.rot = wr;
      rec.object->setWorldTransform(BtPose(wp, wr));
      // Static objects are asleep and Bullet leaves their boxes alone, so the box is refreshed
      // here; moving triggers get theirs from Bullet.
      if (rec.place == Place::Static) bullet_->world.updateSingleAabb(rec.object.get());
    }
  }
}

// Keeps each body's velocity from before the solver runs, as contacts change it during the tick.
void PhysicsWorld::PreTick(btDynamicsWorld* world, float) {
  auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
  for (auto& b : self->bodies_) {
    b->preVelocity = Glm(b->body->getLinearVelocity());
    b->preAngular = Glm(b->body->getAngularVelocity());
  }
}

// Writes the simulated pose to the transforms of bodies that physics owns. For the others it only
// notes the pose they have, which is then the base for spotting edits.
void PhysicsWorld::SyncAfterStep() {
  for (auto& bp : bodies_) {
    BodyRecord& body = *bp;
    Transform& t = body.rb->transform();
    if (body.PhysicsOwned()) {
      const btTransform& w = body.body->getWorldTransform();
      t.SetPosition(Glm(w.getOrigin()));
      t.SetRotation(glm::normalize(Glm(w.getRotation())));
    }
    // Read back what the transform holds, so that only a real change counts as a teleport.
    body.writtenPos = t.position();
    body.writtenRot = t.rotation();
  }
}

void PhysicsWorld::TakeTransformEdits(BodyRecord& body) {
  if (!body.PhysicsOwned()) return;
  const Transform& t = body.rb->transform();
  const glm::vec3 pos = t.position();
  const glm::quat rot = t.rotation();
  // Exact comparison works because the remembered values were read back from the transform itself.
  const bool movedPos = pos != body.writtenPos, movedRot = rot != body.writtenRot;
  if (!movedPos && !movedRot) return;
  if (body.rb->kinematic_) {
    // Moved through its transform: it follows its transform again.
    body.driven = body.hasTarget = false;
    return;
  }
  // Moved through its transform: a teleport of what changed, with nothing to glide from.
  btRigidBody& b = *body.body;
  // Only the edited part is replaced. If just the position was set, the simulated rotation stays
  // and the blended one on show is not taken into physics.
  btTransform w = b.getWorldTransform();
  if (movedPos) {
    w.setOrigin(Bt(pos));
    body.prevPos = pos;
  }
  if (movedRot) {
    w.setRotation(Bt(glm::normalize(rot)));
    body.prevRot = glm::normalize(rot);
  }
  b.setWorldTransform(w);
  b.setInterpolationWorldTransform(w);
  // The edit now counts as written, so it is not taken a second time.
  body.writtenPos = pos;
  body.writtenRot = rot;
}

void PhysicsWorld::ShowPhysicsState(BodyRecord& body) {
  // Without interpolation the transform already holds the physics pose that SyncAfterStep wrote.
  if (!body.PhysicsOwned() || !body.rb->interpolation_) return;
  // An edit made since the last write has to be taken first, or the writes below would overwrite
  // it. Taking it can hand a kinematic body back to its transform, hence the second check.
  TakeTransformEdits(body);
  if (!body.PhysicsOwned()) return;
  Transform& t = body.rb->transform();
  const btTransform& w = body.body->getWorldTransform();
  t.SetPosition(Glm(w.getOrigin()));
  t.SetRotation(glm::normalize(Glm(w.getRotation())));
  body.writtenPos = t.position();
  body.writtenRot = t.rotation();
}

void PhysicsWorld::BeginFixedSteps() {
  // Fixed steps and their callbacks work on the physics state, not on the drawn one.
  for (auto& bp : bodies_) ShowPhysicsState(*bp);
}

// Shows interpolated bodies between their last two physics poses; fraction 0 is the pose before
// the latest step and 1 the pose after it.
void PhysicsWorld::EndFixedSteps(float fraction) {
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  for (auto& bp : bodies_) {
    BodyRecord& body = *bp;
    if (!body.PhysicsOwned() || !body.rb->interpolation_) continue;
    TakeTransformEdits(body);
    if (!body.PhysicsOwned()) continue;
    Transform& t = body.rb->transform();
    const btTransform& w = body.body->getWorldTransform();
    // Moving from 1 to 2 with a fraction of 0.25 shows 1.25. The Bullet body itself is not
    // touched.
    t.SetPosition(glm::mix(body.prevPos, Glm(w.getOrigin()), f));
    t.SetRotation(glm::normalize(glm::slerp(body.prevRot, glm::normalize(Glm(w.getRotation())), f)));
    // The blended pose is noted as the world's own write, or the next check would take it for a
    // teleport.
    body.writtenPos = t.position();
    body.writtenRot = t.rotation();
  }
}

void PhysicsWorld::StepBare(float dt) {
  // With no substeps allowed, Bullet advances by exactly one tick of length dt. Transforms,
  // contacts and the step count are left alone.
  if (dt > 0) bullet_->world.stepSimulation(dt, 0, dt);
}

void PhysicsWorld::StepBare(float dt, const StepInput& input) {
  // Entries belong to bodies by index, so both lists need the same order. If the counts differ,
  // nothing is restored and the step runs from the present state.
  if (input.bodies.size() == bodies_.size())
    for (size_t i = 0; i < bodies_.size(); ++i) {
      const StepInput::Body& in = input.bodies[i];
      btRigidBody& b = *bodies_[i]->body;
      b.setWorldTransform(BtPose(in.position, in.rotation));
      b.setInterpolationWorldTransform(BtPose(in.interpolationPosition, in.interpolationRotation));
      b.setLinearVelocity(Bt(in.velocity));
      b.setAngularVelocity(Bt(in.angularVelocity));
      // The recorded forces are totals, so whatever has built up on the body must be cleared
      // before they are applied.
      b.clearForces();
      b.applyCentralForce(Bt(in.force));
      b.applyTorque(Bt(in.torque));
    }
  StepBare(dt);
}

void PhysicsWorld::Step(float dt) {
  if (dt <= 0) return;
  SyncBeforeStep(dt);
  if (recording_) {
    // Recorded after the sync and right before the simulation, so that it holds the state the step
    // really starts from.
    StepInput& in = recording_->emplace_back();
    for (auto& bp : bodies_) {
      const btRigidBody& b = *bp->body;
      in.bodies.push_back({Glm(b.getWorldTransform().getOrigin()), Glm(b.getInterpolationWorldTransform().getOrigin()),
                           Glm(b.getWorldTransform().getRotation()), Glm(b.getInterpolationWorldTransform().getRotation()),
                           Glm(b.getLinearVelocity()), Glm(b.getAngularVelocity()), Glm(b.getTotalForce()),
                           Glm(b.getTotalTorque())});
    }
  }
  bullet_->world.stepSimulation(dt, 0, dt);
  ++stepCount_;
  // The transforms are brought up to date before contacts are collected, so they already show the
  // new poses there.
  SyncAfterStep();
  CollectContacts();
}

// ---- Component side ----------------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
  // Null for a collider that is not registered, has no body above it, or waits for a disabled one.
  return record_ && record_->body ? record_->body->rb : nullptr;
}

PhysicsWorld* Physics::world() {
  Engine* e = Engine::CurrentOrNull();
  return e ? PhysicsWorld::For(*e) : nullptr;
}

glm::vec3 Physics::gravity() {
  PhysicsWorld* w = world();
  // Without a world this answers with ordinary gravity along negative y.
  return w ? w->gravity() : glm::vec3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const glm::vec3& g) {
  // Without a world the value is dropped, not kept for a world created later.
  if (PhysicsWorld* w = world()) w->SetGravity(g);
}

void PhysicsWorldHost::Awake() {
  // Checked here because the PhysicsWorld constructor throws when the engine already has a world.
  if (PhysicsWorld::For(sceneObject().engine())) {
    Log::Warning("PhysicsWorldHost: the engine already has a physics world; this host adds none");
    return;
  }
  world_ = std::make_unique<PhysicsWorld>(sceneObject().engine());
}

// A host that added no world holds an empty pointer, so its end does not touch the world in use.
void PhysicsWorldHost::OnDestroy() { world_.reset(); }

}  // namespace platform
