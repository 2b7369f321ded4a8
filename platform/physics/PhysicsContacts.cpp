// Contact filtering (layers, ignored pairs), surface materials and the contact reports of the
// physics world.
#include <algorithm>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace platform {

using namespace detail::convert;
using detail::BodyRecord;
using detail::ColliderRecord;
using detail::kContactSlop;
using detail::kUserBody;
using detail::kUserCollider;

namespace {

// The collider record behind a Bullet object; `childIndex` picks the child of a body's compound.
ColliderRecord* RecordOf(const btCollisionObject* object, int childIndex) {
  // The user index says what the user pointer points to, so it must be tested before either cast.
  // Objects marked with neither value give null.
  if (!object) return nullptr;
  if (object->getUserIndex() == kUserCollider) return static_cast<ColliderRecord*>(object->getUserPointer());
  if (object->getUserIndex() != kUserBody) return nullptr;
  auto* body = static_cast<BodyRecord*>(object->getUserPointer());
  if (body->childOrder.empty()) return nullptr;
  // An index that names no child, such as -1, falls back to the first collider instead of losing
  // the contact.
  if (childIndex < 0 || childIndex >= static_cast<int>(body->childOrder.size())) return body->childOrder.front();
  return body->childOrder[static_cast<size_t>(childIndex)];
}

float Combine(float a, float b, PhysicsCombine modeA, PhysicsCombine modeB) {
  // The enum's order is the precedence, so reordering its values would change results. Average
  // with 0.5 against Multiply with 0.8 selects Multiply and gives 0.4.
  switch (std::max(modeA, modeB)) {
    case PhysicsCombine::Average: return (a + b) * 0.5f;
    case PhysicsCombine::Minimum: return std::min(a, b);
    case PhysicsCombine::Multiply: return a * b;
    case PhysicsCombine::Maximum: return std::max(a, b);
  }
  return a;
}

void CheckLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("physics layer " + std::to_string(layer) + " is not in 0..31");
}

template <class F>
void CallHooks(SceneObject& target, F&& hook) {
  // References are collected first because a hook may add or destroy components, which would upset
  // a loop over the live list. A component added by a hook does not get the current event.
  std::vector<Ref<Component>> receivers;
  for (auto& comp : target.components()) receivers.emplace_back(comp.get());
  for (auto& ref : receivers) {
    Component* comp = ref.get();
    // Looked up again for each call, so a component that an earlier hook destroyed or disabled is
    // passed over.
    if (!comp || !comp->isActiveAndEnabled()) continue;
    // An exception ends only the hook that threw it; it is logged and the remaining components
    // still get the event.
    try {
      hook(*comp);
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Error("unknown exception in a contact callback of " + comp->TypeName());
    }
  }
}

}  // namespace

// Bullet's hooks. Its compound and material hooks are process-wide; each finds its world through
// the records that our shapes and objects point at, and lets anything else through untouched.
struct PhysicsWorld::Filters {
  // Whole objects: a body's layers are those of all its solid colliders; ignored pairs are
  // checked here only between objects of one collider each, the compound hooks do the rest.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A mask stays 0 for an object that is not one of ours, and such a pair goes on to Bullet's
    // default handling.
    uint32_t layers0 = 0, layers1 = 0;
    const ColliderRecord* single0 = Single(o0, layers0);
    const ColliderRecord* single1 = Single(o1, layers1);
    const PhysicsWorld* world = WorldOf(o0);
    if (world && layers0 && layers1) {
      // The masks pass if one layer of each side may meet. A body with layers 1 and 2 passes
      // against layer 3 when only 2 and 3 meet, and ChildPair then rejects the child on layer 1.
      const bool allowed = world->LayersMeet(layers0, layers1) && !(single0 && single1 && !world->PairAllowed(*single0, *single1));
      if (!allowed) {
        if (pair.m_algorithm) {
          // Stale points would still push the pair apart: drop them with the algorithm.
          pair.m_algorithm->~btCollisionAlgorithm();
          // The algorithm lives in memory managed by the dispatcher, so it is destroyed by hand
          // and its storage handed back. The null lets the default callback create a new one when
          // the pair is allowed again.
          dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
          pair.m_algorithm = nullptr;
        }
        return;
      }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }

  // Returning true lets Bullet collide the two children. The user pointer of a shape must be null
  // or a ColliderRecord, since it is cast without a further check.
  static bool ChildPair(const btCollisionShape* s0, const btCollisionShape* s1) {
    const auto* r0 = static_cast<const ColliderRecord*>(s0->getUserPointer());
    const auto* r1 = static_cast<const ColliderRecord*>(s1->getUserPointer());
    if (!r0 || !r1 || r0->world != r1->world) return true;
    return r0->world->PairAllowed(*r0, *r1);
  }

  // Bullet calls this for a new contact point only if one of the objects has the custom material
  // callback flag set. Without a record on both sides the point keeps the values Bullet computed.
  static bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) {
    const ColliderRecord* r0 = RecordOf(w0->getCollisionObject(), index0);
    const ColliderRecord* r1 = RecordOf(w1->getCollisionObject(), index1);
    if (!r0 || !r1) return false;
    const PhysicsMaterial& m0 = r0->collider->material;
    const PhysicsMaterial& m1 = r1->collider->material;
    // Values are limited before they are combined: friction -1 and 0.5 average to 0.25, not -0.25.
    cp.m_combinedFriction = Combine(std::max(m0.friction, 0.0f), std::max(m1.friction, 0.0f), m0.frictionCombine, m1.frictionCombine);
    cp.m_combinedRestitution = Combine(std::clamp(m0.bounciness, 0.0f, 1.0f), std::clamp(m1.bounciness, 0.0f, 1.0f),
                                       m0.bounceCombine, m1.bounceCombine);
    return true;
  }

  // Gives two answers: the mask through `layers`, and the record if the object stands for exactly
  // one collider. A body with several colliders fills the mask but returns null. For other objects
  // `layers` is not written, so the caller must set it to 0 first.
  static const ColliderRecord* Single(const btCollisionObject* o, uint32_t& layers) {
    if (o->getUserIndex() == kUserCollider) {
      const auto* rec = static_cast<const ColliderRecord*>(o->getUserPointer());
      layers = detail::LayerBit(rec->layer);
      return rec;
    }
    if (o->getUserIndex() == kUserBody) {
      const auto* body = static_cast<const BodyRecord*>(o->getUserPointer());
      layers = body->layers;
      return body->childOrder.size() == 1 ? body->childOrder.front() : nullptr;
    }
    return nullptr;
  }

  static const PhysicsWorld* WorldOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kUserCollider) return static_cast<const ColliderRecord*>(o->getUserPointer())->world;
    if (o->getUserIndex() == kUserBody) return static_cast<const BodyRecord*>(o->getUserPointer())->world;
    return nullptr;
  }
};

void PhysicsWorld::InstallFilters() {
  // The near callback belongs to this world's dispatcher, while the three assignments after it set
  // Bullet globals; a second world stores the same functions there again.
  bullet_->dispatcher.setNearCallback(&Filters::NearCallback);
  gCompoundChildShapePairCallback = &Filters::ChildPair;
  gCompoundCompoundChildShapePairCallback = &Filters::ChildPair;
  gContactAddedCallback = &Filters::ContactAdded;
}

// Each layer set in the first mask selects a matrix row, which is tested against the whole second
// mask. With layers 1 and 2 (binary 0110) against layer 3 (1000), bit 3 in row 2 is enough. An
// empty mask meets nothing.
bool PhysicsWorld::LayersMeet(uint32_t layersA, uint32_t layersB) const {
  for (int a = 0; a < 32; ++a)
    if ((layersA >> a & 1u) && (layerMatrix_[static_cast<size_t>(a)] & layersB)) return true;
  return false;
}

bool PhysicsWorld::PairAllowed(const ColliderRecord& a, const ColliderRecord& b) const {
  // The layer is used as a row index unchecked, so records must hold a value in 0..31.
  if (!(layerMatrix_[static_cast<size_t>(a.layer)] & detail::LayerBit(b.layer))) return false;
  // The smaller id goes first in a key, so both argument orders find the same entry.
  return ignored_.empty() || !ignored_.count(PairKey{std::min(a.id, b.id), std::max(a.id, b.id)});
}

// Bullet keeps an algorithm with its contact points for each overlapping pair. Cleaning frees
// these but leaves the pair in the cache, so the next pass decides on it afresh under the changed
// rules. A null record stands for every object in the world.
void PhysicsWorld::RefilterPairs(const ColliderRecord* rec) {
  btOverlappingPairCache* cache = bullet_->world.getPairCache();
  auto clean = [&](btCollisionObject* o) {
    // An object without a broadphase handle takes part in no pairs.
    if (o && o->getBroadphaseHandle()) cache->cleanProxyFromPairs(o->getBroadphaseHandle(), &bullet_->dispatcher);
  };
  if (!rec) {
    btCollisionObjectArray& all = bullet_->world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) clean(all[i]);
  } else if (rec->place == detail::Place::BodyChild) {
    // The pairs of a child collider belong to its body, so those of the body's other colliders are
    // cleaned as well.
    clean(rec->body->body.get());
  } else {
    clean(rec->object.get());
  }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  // Both layers are checked before anything is written, so an exception leaves the matrix as it
  // was.
  CheckLayer(a);
  CheckLayer(b);
  const uint32_t before = layerMatrix_[static_cast<size_t>(a)];
  // Both halves of the matrix are written, because the lookups read only one row: turning off 2
  // and 5 clears bit 5 in row 2 and bit 2 in row 5.
  for (auto [row, col] : {std::pair{a, b}, std::pair{b, a}}) {
    uint32_t& bits = layerMatrix_[static_cast<size_t>(row)];
    bits = collide ? (bits | (1u << col)) : (bits & ~(1u << col));
  }
  // Cleaning every pair is costly, so it is skipped when the call changed nothing.
  if (layerMatrix_[static_cast<size_t>(a)] != before) RefilterPairs(nullptr);
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
  CheckLayer(a);
  CheckLayer(b);
  return layerMatrix_[static_cast<size_t>(a)] >> b & 1u;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  // The ignored pairs are stored by record id, so a collider outside the simulation has nothing to
  // store.
  if (!a.record_ || !b.record_ || a.record_->world != this || b.record_->world != this) {
    Log::Warning("IgnoreCollision: both colliders must be in this physics world");
    return;
  }
  if (&a == &b) return;
  const PairKey key{std::min(a.record_->id, b.record_->id), std::max(a.record_->id, b.record_->id)};
  // Both insert and erase tell whether the set changed, so a repeated call ends here without
  // refiltering.
  const bool changed = ignore ? ignored_.insert(key).second : ignored_.erase(key) > 0;
  if (!changed) return;
  // The tracked contact is forgotten at once, and a trigger pair gets its exit events queued. When
  // ignoring ends, the next contact is found as a new one.
  if (ignore) DropPairsOf(a, true, b.record_->id);
  RefilterPairs(a.record_);
  RefilterPairs(b.record_);
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
  // Without a record there is no id to look up, and the answer is false.
  if (!a.record_ || !b.record_) return false;
  return ignored_.count(PairKey{std::min(a.record_->id, b.record_->id), std::max(a.record_->id, b.record_->id)}) > 0;
}

Collider* PhysicsWorld::Resolve(const btCollisionObject* object, int childIndex) {
  ColliderRecord* rec = RecordOf(object, childIndex);
  return rec ? rec->collider : nullptr;
}

// Works in three stages: it gathers the touching points per collider pair, compares these pairs
// with the ones tracked in pairs_, then walks pairs_ for stays, exits and removals. Events are
// only queued in pending_; user code runs later in DispatchCallbacks, so no callback can change
// the manifolds or maps during these loops.
void PhysicsWorld::CollectContacts() {
  struct Gathered {
    Collider* a;
    Collider* b;
    std::vector<ContactPoint> points;  // as seen by a
  };
  std::map<PairKey, Gathered> current;
  btCollisionDispatcher& dispatcher = bullet_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps points whose surfaces are close but apart; those at or beyond the slop
      // do not count as touching.
      if (pt.getDistance() >= kContactSlop) continue;
      Collider* c0 = Resolve(m->getBody0(), pt.m_index0);
      Collider* c1 = Resolve(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->record_ || !c1->record_) continue;
      // The collider with the lower id becomes side a whatever order Bullet uses: ids 9 and 4 give
      // key {4, 9}. All manifolds of one pair therefore add to the same entry.
      const bool swap = c0->record_->id > c1->record_->id;
      PairKey key{swap ? c1->record_->id : c0->record_->id, swap ? c0->record_->id : c1->record_->id};
      auto [it, fresh] = current.try_emplace(key, Gathered{swap ? c1 : c0, swap ? c0 : c1, {}});
      ContactPoint cp;
      cp.point = (Glm(pt.getPositionWorldOnA()) + Glm(pt.getPositionWorldOnB())) * 0.5f;
      // Bullet's normal points from body 1 towards body 0.
      cp.normal = Glm(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
      cp.separation = pt.getDistance();
      cp.thisCollider = it->second.a;
      cp.otherCollider = it->second.b;
      it->second.points.push_back(cp);
    }
  }

  // Pre-step velocity of a collider's body at a world point.
  auto velocityAt = [](Collider* c, const glm::vec3& point) {
    Rigidbody* rb = c->attachedRigidbody();
    // A side without a body in the simulation counts as standing still.
    if (!rb || !rb->record_) return glm::vec3(0.0f);
    const BodyRecord& body = *rb->record_;
    // Spin adds to the linear velocity: 2 rad/s about z at a point 1 unit along x from the body's
    // origin adds 2 along y.
    return body.preVelocity + glm::cross(body.preAngular, point - Glm(body.body->getWorldTransform().getOrigin()));
  };
  // Unlike velocityAt this leaves spin out, so the relative velocity reported to callbacks is that
  // of the bodies' linear motion.
  auto velocityOf = [](Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    return rb && rb->record_ ? rb->record_->preVelocity : glm::vec3(0.0f);
  };
  // How fast the two sides closed in along the normals, at the fastest point.
  auto approachSpeed = [&](const Gathered& g) {
    // The normal points from b towards a, so closing in gives a negative dot product. If a falls
    // at (0, -3, 0) on a resting b with normal (0, 1, 0), the result is 3; sides moving apart give
    // 0.
    float fastest = 0;
    for (const ContactPoint& cp : g.points)
      fastest = std::max(fastest, -glm::dot(velocityAt(g.a, cp.point) - velocityAt(g.b, cp.point), cp.normal));
    return fastest;
  };
  auto enter = [&](const Gathered& g) {
    const glm::vec3 rel = velocityOf(g.a) - velocityOf(g.b);
    Collision forA{g.b, g.b->attachedRigidbody(), rel, g.points};
    Collision forB{g.a, g.a->attachedRigidbody(), -rel, g.points};
    // The points were gathered as a sees them, so b's copy needs the normals and collider pointers
    // turned round. Position and separation are the same for both.
    for (auto& cp : forB.contacts) {
      cp.normal = -cp.normal;
      std::swap(cp.thisCollider, cp.otherCollider);
    }
    pending_.push_back({EventKind::CollisionEnter, g.a, g.b, std::move(forA)});
    pending_.push_back({EventKind::CollisionEnter, g.b, g.a, std::move(forB)});
  };
  for (auto& [key, g] : current) {
    auto it = pairs_.find(key);
    if (it != pairs_.end()) {
      PairState& s = it->second;
      // Back after a short gap: a bounce-back onto the same collider is a new hit, flicker is not.
      if (!s.trigger && s.lastSeen < stepCount_ - 1 && approachSpeed(g) >= reentrySpeed_) {
        s.entered = stepCount_;
        enter(g);
      }
      s.lastSeen = stepCount_;
      continue;
    }
    // The trigger flag is stored with the pair, and the tests on tracked pairs use it instead of
    // the current isTrigger values.
    PairState state{g.a, g.b, stepCount_, stepCount_, g.a->isTrigger || g.b->isTrigger};
    pairs_.emplace(key, state);
    if (state.trigger) {
      pending_.push_back({EventKind::TriggerEnter, g.a, g.b, {}});
      pending_.push_back({EventKind::TriggerEnter, g.b, g.a, {}});
      continue;
    }
    enter(g);
  }
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairState& s = it->second;
    // Once either collider is gone the pair is dropped, and the one that remains gets no exit
    // event from here.
    if (!s.a || !s.b) {
      it = pairs_.erase(it);
      continue;
    }
    // A pair seen in this step has a difference of 0. Gaps shorter than kSeparationSteps keep the
    // pair, so a flickering contact does not produce exit and enter in turn.
    const bool separated = stepCount_ - s.lastSeen >= kSeparationSteps;
    if (s.trigger && separated) {
      pending_.push_back({EventKind::TriggerExit, s.a, s.b, {}});
      pending_.push_back({EventKind::TriggerExit, s.b, s.a, {}});
    } else if (s.trigger && s.entered != stepCount_) {
      // Stay is held back in the step of entry, so it follows Enter at the earliest one step
      // later. It goes on through a short gap until the pair counts as separated.
      pending_.push_back({EventKind::TriggerStay, s.a, s.b, {}});
      pending_.push_back({EventKind::TriggerStay, s.b, s.a, {}});
    }
    // Solid pairs are removed here without an event, since only triggers report an exit.
    it = separated ? pairs_.erase(it) : std::next(it);
  }
}

// Forgets the tracked pairs of one collider, or just its pair with the id `onlyWith`. As 0 there
// means every partner, it cannot serve as a collider's id.
void PhysicsWorld::DropPairsOf(const Collider& c, bool notify, uint64_t onlyWith) {
  if (!c.record_) return;
  const uint64_t id = c.record_->id;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    const bool mine = it->first.a == id || it->first.b == id;
    const bool selected = onlyWith == 0 || it->first.a == onlyWith || it->first.b == onlyWith;
    if (!mine || !selected) {
      ++it;
      continue;
    }
    PairState& s = it->second;
    // Both sides must still exist for the exit to be queued, but the pair is erased in either
    // case.
    if (notify && s.trigger && s.a && s.b) {
      pending_.push_back({EventKind::TriggerExit, s.a, s.b, {}});
      pending_.push_back({EventKind::TriggerExit, s.b, s.a, {}});
    }
    it = pairs_.erase(it);
  }
}

void PhysicsWorld::DispatchCallbacks() {
  // The queue is taken over whole, so events that a callback causes, for example through
  // IgnoreCollision, go into the emptied pending_ and wait for the next dispatch instead of
  // disturbing this loop.
  std::vector<PendingEvent> events = std::move(pending_);
  pending_.clear();
  for (PendingEvent& ev : events) {
    Collider* receiver = ev.receiver.get();
    Collider* other = ev.other.get();
    // An earlier callback may have destroyed either side since the event was queued, and the event
    // is then dropped.
    if (!receiver || !other) continue;
    std::vector<SceneObject*> targets{&receiver->sceneObject()};
    // The collider's own object is told first, then the object of its body. If both are the same
    // object it is listed once, so its components do not get the event twice.
    if (Rigidbody* rb = receiver->attachedRigidbody())
      if (&rb->sceneObject() != targets.front()) targets.push_back(&rb->sceneObject());
    for (SceneObject* target : targets) {
      CallHooks(*target, [&](Component& comp) {
        switch (ev.kind) {
          case EventKind::CollisionEnter: comp.OnCollisionEnter(ev.collision); break;
          case EventKind::TriggerEnter: comp.OnTriggerEnter(*other); break;
          case EventKind::TriggerStay: comp.OnTriggerStay(*other); break;
          case EventKind::TriggerExit: comp.OnTriggerExit(*other); break;
        }
      });
      if (!ev.receiver.get() || !ev.other.get()) break;  // destroyed at once by a callback
    }
  }
}

}  // namespace platform
