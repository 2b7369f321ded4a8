/*
 * Checks the rotation helpers and Transform against results worked out by hand or computed a
 * second way. The first tests fix the conventions for Euler angles, axes and look directions, on
 * which the later expectations rest. The hierarchy tests then compare world poses with the product
 * of the local ones while objects are moved and re-parented. The last two cover the cached world
 * matrix: when an edit must be noticed, when the stamp must change, and how long one check may be
 * reused. Comparisons allow a small tolerance, since the values are floats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;

namespace {

// The tolerance is absolute and applies to each component, so it suits values of modest size like
// those used here.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// The same rotation: q and -q are.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b, float tolerance = 1e-4f) {
  // For unit quaternions the dot product is 1 for equal ones and -1 for opposite ones, and both
  // mean the same rotation, hence the abs.
  EXPECT_NEAR(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f, tolerance);
  // The probe has three different non-zero components, so a swapped or flipped axis shows up.
  ExpectNear(a * glm::vec3(1, 2, 3), b * glm::vec3(1, 2, 3), tolerance);
}

TEST(Transform, EulerAnglesRoundTripThroughQuaternions) {
  // Besides plain angles these hold the poles at a pitch of 90 and -90, whole turns, and tiny
  // negative angles. -1e-5 is there for the wrap: adding 360 in float rounds to exactly 360, which
  // the range check below refuses.
  const glm::vec3 angles[] = {
      {0, 0, 0},      {10, 20, 30},   {-30, 45, 200}, {45, 135, 270}, {80, -170, 5},  {-89, 10, 20},
      {89.9f, 30, 40}, {-89.9f, 30, 40}, {90, 30, 0},   {-90, 0, 45},   {90, 30, 60},   {180, 0, 0},
      {0, 360, 0},    {0, -1e-5f, 0}, {1e-5f, 0, -1e-5f}, {270, 90, 90}, {359.99f, 0.01f, 0},
  };
  for (const glm::vec3& e : angles) {
    SCOPED_TRACE(testing::Message() << "euler " << e.x << ", " << e.y << ", " << e.z);
    const glm::quat q = EulerToQuat(e);
    const glm::vec3 back = QuatToEuler(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Must hold for every input, including those where other angles come back for the same
    // rotation.
    ExpectSameRotation(EulerToQuat(back), q);
    // At a pitch of 90 or -90, y and z turn about the same axis and cannot be told apart. Beyond
    // that another triple may come back: 180, 0, 0 is the same rotation as 0, 180, 180.
    if (std::abs(e.x) < 89.5f) {
      // Away from the poles the angles themselves come back, up to whole turns.
      for (int i = 0; i < 3; ++i) {
        // Measures the distance around the circle. For -30 coming back as 330 the difference is
        // 360, and fmod makes it 0; if it came back as 329.9999, d would be about 359.9999 and min
        // picks 0.0001.
        float d = std::fmod(std::abs(back[i] - e[i]), 360.0f);
        EXPECT_NEAR(std::min(d, 360.0f - d), 0.0f, 1e-3f) << "axis " << i;
      }
    }
  }
}

TEST(Transform, TheWorldIsLeftHandedAndEulerAnglesApplyZThenXThenY) {
  struct Case {
    glm::vec3 euler;
    glm::vec3 from, to;
  };
  // The last two cases settle the order. With 90, 90, 0 up goes to forward and then to right; with
  // y first, up would stay put and then end at forward, (0, 0, 1).
  const Case cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // a positive turn about up takes forward to the right
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // a positive pitch looks down
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // a positive roll lifts the right side
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // z first: right becomes up, which y leaves alone
      {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // x before y: up tips to forward, then turns right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
    ExpectNear(EulerToQuat(c.euler) * c.from, c.to);
  }
  Engine engine(FixedDelta());
  Transform& t = engine.CreateObject("o")->transform();
  t.SetEulerAngles({0, 30, 0});
  // At a yaw of 30 forward is about (0.5, 0, 0.87), so a positive x means a turn to the right.
  EXPECT_GT(t.forward().x, 0.0f);
  ExpectNear(t.eulerAngles(), {0, 30, 0});
  ExpectNear(t.right(), glm::cross(t.up(), t.forward()));  // right = up x forward, as left-handed axes are
}

TEST(Transform, SetParentKeepsTheWorldPoseOrTheLocalOne) {
  Engine engine(FixedDelta());
  SceneObject* parent = engine.CreateObject("parent");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  // A uniform scale, so the turned child can keep its world pose without shear.
  parent->transform().localScale = glm::vec3(2);

  for (bool stays : {true, false}) {
    SCOPED_TRACE(stays ? "world position stays" : "local pose kept");
    SceneObject* child = engine.CreateObject("child");
    Transform& t = child->transform();
    t.localPosition = {1, 2, 3};
    t.SetLocalEulerAngles({0, 45, 0});
    // Taken before the change of parent, to compare with afterwards.
    const glm::quat localRotation = t.localRotation;
    child->transform().SetParent(&parent->transform(), stays);
    ASSERT_EQ(child->parent(), parent);
    if (stays) {
      ExpectNear(t.position(), {1, 2, 3});
      ExpectSameRotation(t.rotation(), EulerToQuat({0, 45, 0}));
      ExpectNear(t.lossyScale(), glm::vec3(1));
      // The parent doubles sizes, so a world scale of 1 needs a local scale of 0.5.
      ExpectNear(t.localScale, glm::vec3(0.5f));
    } else {
      ExpectNear(t.localPosition, {1, 2, 3});
      ExpectSameRotation(t.localRotation, localRotation);
      // Parent: scale 2, turn right by 90, move by 10 on x.
      ExpectNear(t.position(), glm::vec3(10, 0, 0) + EulerToQuat({0, 90, 0}) * glm::vec3(2, 4, 6));
      // The parent's 90 and the child's 45 are about the same axis, so they add up to 135. The
      // position checked above comes out as (16, 4, -2): (1, 2, 3) doubled, turned to (6, 4, -2)
      // and moved by 10.
      ExpectSameRotation(t.rotation(), EulerToQuat({0, 135, 0}));
    }
    ExpectNear(t.InverseTransformPoint(t.TransformPoint({0.5f, -1, 2})), {0.5f, -1, 2});
    // Holds in both modes, because the local position is the world position seen from the parent.
    ExpectNear(parent->transform().InverseTransformPoint(t.position()), t.localPosition);
    child->SetParent(nullptr, true);
    // Detaching keeps the world pose, which by now differs between the modes: the original
    // position in one, the position given by the parent in the other.
    ExpectNear(t.position(), stays ? glm::vec3(1, 2, 3) : glm::vec3(10, 0, 0) + EulerToQuat({0, 90, 0}) * glm::vec3(2, 4, 6));
    EXPECT_EQ(child->parent(), nullptr);
  }
  // A parent cannot move under its own child.
  SceneObject* child = engine.CreateObject("c", parent);
  // Accepting this would close a loop, and walks up the parents would never end. The call must
  // leave both links as they were.
  parent->SetParent(child);
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_EQ(child->parent(), parent);
}

TEST(Transform, LookRotationPointsForwardAndKeepsUpClose) {
  // Most are not of unit length, so the function has to normalize. The last two are vertical,
  // where world up is parallel to forward and gives no sideways axis.
  const glm::vec3 forwards[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {-4, 0.5f, -1}, {0, 1, 0}, {0, -3, 0}};
  for (const glm::vec3& f : forwards) {
    SCOPED_TRACE(testing::Message() << "forward " << f.x << ", " << f.y << ", " << f.z);
    const glm::quat q = LookRotation(f);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    ExpectNear(q * glm::vec3(0, 0, 1), glm::normalize(f));
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    // Up must be at a right angle to forward, also for the vertical directions where its heading
    // is a free choice.
    EXPECT_NEAR(glm::dot(up, glm::normalize(f)), 0.0f, 1e-5f);
    // Leaves out directions close to vertical, where up lies level and its y is about 0. (1, 2, 3)
    // is checked, as 2 is less than 0.99 times 3.74.
    if (std::abs(f.y) < 0.99f * glm::length(f)) {
      EXPECT_GT(up.y, 0.0f) << "up stays on the side of world up";
    }
  }
  ExpectSameRotation(LookRotation({1, 0, 0}), EulerToQuat({0, 90, 0}));
  // A zero vector has no direction, and the answer is the identity and not NaN.
  ExpectSameRotation(LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));

  Engine engine(FixedDelta());
  Transform& t = engine.CreateObject("eye")->transform();
  t.localPosition = {1, 1, 1};
  // The argument is a point in the world, not a direction: from (1, 1, 1) to (1, 1, 5) is straight
  // ahead.
  t.LookAt({1, 1, 5});
  ExpectNear(t.forward(), {0, 0, 1});
  t.LookAt({4, 1, 1});
  ExpectNear(t.forward(), {1, 0, 0});
}

// The world matrix is cached; after any edit of a local field anywhere up the chain, or a change
// of parents, every query must answer as the product of the local matrices does.
TEST(Transform, CachedWorldMatrixFollowsEveryEditUpTheChain) {
  Engine engine(FixedDelta());
  SceneObject* root = engine.CreateObject("root");
  SceneObject* mid = engine.CreateObject("mid", root);
  SceneObject* leaf = engine.CreateObject("leaf", mid);
  SceneObject* other = engine.CreateObject("other");
  other->transform().localPosition = {0, 5, 0};
  other->transform().SetLocalEulerAngles({30, 0, 0});
  root->transform().localPosition = {1, 0, 0};
  mid->transform().SetLocalEulerAngles({0, 90, 0});
  leaf->transform().localPosition = {0, 0, 2};
  // Walks up the parents and multiplies local values only, so the expected result does not depend
  // on the cache. It takes leaf anew on each call, because one of the edits replaces it.
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    const Transform& t = leaf->transform();
    glm::mat4 want = t.localMatrix();
    glm::quat rotation = t.localRotation;
    glm::vec3 scale = t.localScale;
    for (Transform* p = t.parent(); p; p = p->parent()) {
      // The parent goes on the left, since the child's matrix applies to a point first. The
      // rotation below is built in the same order.
      want = p->localMatrix() * want;
      rotation = p->localRotation * rotation;
      scale *= p->localScale;
    }
    ExpectSameRotation(t.rotation(), rotation);
    ExpectNear(t.lossyScale(), scale);
    const glm::mat4 got = t.localToWorldMatrix();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-4f);
    // glm matrices are stored by column, and column 3 holds the translation.
    ExpectNear(t.position(), glm::vec3(want[3]));
    ExpectNear(t.TransformPoint({1, 2, 3}), glm::vec3(want * glm::vec4(1, 2, 3, 1)));
    ExpectNear(t.InverseTransformPoint(glm::vec3(want * glm::vec4(1, 2, 3, 1))), {1, 2, 3});
  };
  // The edits run in this order on the same objects and build on each other, so moving or removing
  // one changes the ground for those after it.
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"first query", [] {}},
      {"leaf position", [&] { leaf->transform().localPosition.x = 3; }},
      {"leaf rotation", [&] { leaf->transform().SetLocalEulerAngles({0, 0, 45}); }},
      {"leaf scale", [&] { leaf->transform().localScale = {1, 2, 1}; }},
      {"grandparent position", [&] { root->transform().localPosition.z = -4; }},
      {"grandparent scale", [&] { root->transform().localScale = glm::vec3(0.5f); }},
      {"parent rotation", [&] { mid->transform().localRotation = EulerToQuat({10, 20, 30}); }},
      {"parent world position", [&] { mid->transform().SetPosition({7, 1, 2}); }},
      {"re-parented keeping the local pose", [&] { mid->SetParent(other, false); }},
      {"re-parented keeping the world pose", [&] { leaf->SetParent(root, true); }},
      {"parent destroyed", [&] {
         leaf->SetParent(mid, false);
         engine.DestroyImmediate(root);  // takes mid and leaf along: rebuild the chain
         // The lambdas capture these variables by reference, so pointing them at the new objects
         // moves check and the later edits to the new chain.
         root = engine.CreateObject("root2");
         root->transform().localPosition = {-1, 0, 3};
         mid = engine.CreateObject("mid2", root);
         mid->transform().localScale = glm::vec3(3);
         leaf = engine.CreateObject("leaf2", mid);
         leaf->transform().localPosition = {0, 1, 0};
       }},
      {"back to the same values", [&] { mid->transform().localScale = glm::vec3(1); }},
      {"and again", [&] { mid->transform().localScale = glm::vec3(3); }},
  };
  // The first edit changes nothing, so the first stamp asked for must already differ from 0.
  uint64_t stamp = 0;
  for (const auto& [what, edit] : edits) {
    edit();
    // Asked before any pose query, so worldStamp has to notice an edit further up by itself. It
    // must also change on the re-parenting that keeps the world pose.
    EXPECT_NE(leaf->transform().worldStamp(), stamp) << what;
    check(what);
    stamp = leaf->transform().worldStamp();
    check("asked again unchanged");
    // Queries alone must not change the stamp, or a user comparing stamps would redo work for
    // nothing.
    EXPECT_EQ(leaf->transform().worldStamp(), stamp) << what;
  }
}

// Inside a check-once scope a transform is checked at its first query only; edits made before a
// scope or after it are seen.
TEST(Transform, CheckOnceScopeChecksEachTransformOnce) {
  Engine engine(FixedDelta());
  SceneObject* parent = engine.CreateObject("parent");
  SceneObject* a = engine.CreateObject("a", parent);
  SceneObject* b = engine.CreateObject("b", parent);
  a->transform().localPosition = {1, 0, 0};
  b->transform().localPosition = {0, 1, 0};
  // Fills the caches, so the scope below starts with values made old by the next edit.
  ExpectNear(a->transform().position(), {1, 0, 0});
  parent->transform().localPosition = {10, 0, 0};
  {
    const Transform::CheckOnceScope scope;
    // The parent moved before the scope opened, so the first query inside must see it: 10 + 1 =
    // 11.
    ExpectNear(a->transform().position(), {11, 0, 0});
    ExpectNear(b->transform().position(), {10, 1, 0});  // the parent's fresh check is shared
    {
      const Transform::CheckOnceScope inner;
      // In the outer scope a and its parent have been checked already, so without a scope of its
      // own this edit would not be looked for.
      parent->transform().localPosition = {20, 0, 0};  // an inner scope checks again
      ExpectNear(a->transform().position(), {21, 0, 0});
    }
  }
  // With no scope open each query checks again, so both children must follow the parent to 30.
  parent->transform().localPosition = {30, 0, 0};
  ExpectNear(b->transform().position(), {30, 1, 0});
  ExpectNear(a->transform().position(), {31, 0, 0});
}

}  // namespace
