/*
 * Checks keyframe animation in three layers: clips sampled straight onto an object tree, a
 * ClipPlayer that starts and stops clips by name, and an Animator that changes state on triggers
 * and exit times. Many expectations read the pose back from the transform, so they cover timing as
 * well as flags. Time moves through explicit Sample, Advance and Frame calls, each frame being 0.1
 * s, so expected values are simple fractions of a clip's length.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Animator.h"
#include "platform/render/ClipPlayer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"

using namespace platform;

namespace {

// The empty path addresses the animated object itself. x runs linearly from 0 to 10, so at time t
// it is 10 * t / length.
std::shared_ptr<AnimationClip> Slide(const std::string& name, float length) {
  auto c = std::make_shared<AnimationClip>(name);
  c->AddPositionKey("", 0.0f, {0, 0, 0});
  c->AddPositionKey("", length, {10, 0, 0});
  return c;
}

// engine must stay declared before root, whose initializer calls it: members are built in
// declaration order.
class AnimationFixture : public ::testing::Test {
 protected:
  Engine engine{render_test::FixedDelta(0.1)};
  SceneObject* root = engine.CreateObject("root");
};

}  // namespace

TEST_F(AnimationFixture, ClipDrivesSubtreePropertiesAndSkipsMissingPaths) {
  SceneObject* arm = engine.CreateObject("Arm", root);
  SceneObject* hand = engine.CreateObject("Hand", arm);
  auto* paint = hand->AddComponent<MeshRenderer>(Mesh::Make(ProceduralMesh::Quad(1, 1)), Material::Make("unlit"));

  AnimationClip clip("wave");
  clip.AddScaleKey("Arm", 0.0f, glm::vec3(1));
  clip.AddScaleKey("Arm", 2.0f, glm::vec3(3));
  clip.AddEulerKey("Arm/Hand", 0.0f, {0, 0, 0});
  clip.AddEulerKey("Arm/Hand", 2.0f, {0, 90, 0});
  clip.AddAlphaKey("Arm/Hand", 0.0f, 1.0f);
  clip.AddAlphaKey("Arm/Hand", 2.0f, 0.0f);
  clip.AddPositionKey("Arm/Missing", 0.0f, {1, 1, 1});
  EXPECT_EQ(clip.length(), 2.0f);

  // One second is halfway through each two-second track: scale 1 to 3 gives 2, the turn gives 45
  // degrees and alpha gives 0.5.
  clip.Sample(*root, 1.0f);
  EXPECT_EQ(arm->transform().localScale, glm::vec3(2));
  const glm::vec3 e = hand->transform().localEulerAngles();
  EXPECT_NEAR(e.y, 45.0f, 1e-3f);
  EXPECT_NEAR(paint->alpha(), 0.5f, 1e-6f);
  // Before the first key and after the last the ends hold.
  clip.Sample(*root, 5.0f);
  EXPECT_EQ(arm->transform().localScale, glm::vec3(3));
}

TEST_F(AnimationFixture, WrapModes) {
  struct Case {
    ClipWrapMode mode;
    float played;
    float clipTime;
  };
  AnimationClip clip = *Slide("s", 2.0f);
  // With a 2 s clip, Loop turns 3 s into 3 - 2 = 1. PingPong plays 2 s forward and 2 s back, so 3
  // s is one second into the return, at 2 - 1 = 1, while 1.5 s is still on the way out.
  for (const Case c : {Case{ClipWrapMode::Once, 3.0f, 2.0f}, Case{ClipWrapMode::Loop, 3.0f, 1.0f},
                       Case{ClipWrapMode::PingPong, 3.0f, 1.0f}, Case{ClipWrapMode::PingPong, 1.5f, 1.5f},
                       Case{ClipWrapMode::ClampForever, 9.0f, 2.0f}}) {
    clip.wrapMode = c.mode;
    EXPECT_FLOAT_EQ(clip.WrapTime(c.played), c.clipTime) << static_cast<int>(c.mode) << " at " << c.played;
  }
}

TEST_F(AnimationFixture, PlayerPlaysOnceStopsAndRestarts) {
  auto* player = root->AddComponent<ClipPlayer>();
  player->playAutomatically = false;
  player->AddClip(Slide("appear", 0.5f));
  player->AddClip(Slide("idle", 1.0f));
  player->GetClip("idle")->wrapMode = ClipWrapMode::Loop;

  {
    render_test::LogCapture log;
    EXPECT_FALSE(player->Play("nope"));
    EXPECT_TRUE(log.Has({"nope", "root"}));
  }
  EXPECT_FALSE(player->isPlaying());

  ASSERT_TRUE(player->Play("appear"));
  EXPECT_TRUE(player->IsPlaying("appear"));
  engine.Frame();
  engine.Frame();
  EXPECT_NEAR(root->transform().localPosition.x, 4.0f, 1e-4f);
  // Three more frames make 0.5 s, the whole clip; the end pose must remain after the player stops.
  for (int i = 0; i < 3; ++i) engine.Frame();
  EXPECT_FALSE(player->isPlaying()) << "a Once clip stops at its end";
  EXPECT_NEAR(root->transform().localPosition.x, 10.0f, 1e-4f);

  ASSERT_TRUE(player->Play("appear"));
  EXPECT_EQ(root->transform().localPosition.x, 0.0f) << "Play starts from the beginning and poses at once";

  player->Play("idle");
  // 25 frames are 2.5 s, which a looping 1 s clip wraps to 0.5 s, hence x = 5.
  for (int i = 0; i < 25; ++i) engine.Frame();
  EXPECT_TRUE(player->IsPlaying("idle"));
  EXPECT_NEAR(root->transform().localPosition.x, 5.0f, 1e-3f);
  player->Stop("appear");
  EXPECT_TRUE(player->isPlaying()) << "stopping another clip leaves this one";
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(AnimationFixture, PlaysAutomaticallyWhenEnabled) {
  auto* player = root->AddComponent<ClipPlayer>();
  player->AddClip(Slide("auto", 1.0f));
  // The clip arrived after the component was added, so enabling has to happen again with a clip
  // there to start.
  player->SetEnabled(false);
  player->SetEnabled(true);
  EXPECT_TRUE(player->IsPlaying("auto"));
}

TEST_F(AnimationFixture, AnimatorTriggersAndExitTimes) {
  auto ctrl = std::make_shared<AnimatorController>();
  auto shown = std::make_shared<AnimationClip>("shown");
  shown->AddScaleKey("", 0.0f, glm::vec3(1));
  auto hide = std::make_shared<AnimationClip>("hide");
  hide->AddScaleKey("", 0.0f, glm::vec3(1));
  hide->AddScaleKey("", 0.4f, glm::vec3(0));
  auto hidden = std::make_shared<AnimationClip>("hidden");
  hidden->AddScaleKey("", 0.0f, glm::vec3(0));
  ctrl->AddState("Hidden", hidden);
  ctrl->AddState("Shown", shown);
  ctrl->AddState("Hiding", hide);
  // The empty source name leaves the origin open: the trigger is taken below from Hidden, which
  // this transition does not name.
  ctrl->AddTransition("", "Shown", "activate");
  ctrl->AddTransition("Shown", "Hiding", "deactivate");
  ctrl->AddExitTransition("Hiding", "Hidden");

  auto* anim = root->AddComponent<Animator>();
  anim->SetController(ctrl);
  EXPECT_TRUE(anim->IsInState("Hidden")) << "the first state is the default";
  EXPECT_EQ(root->transform().localScale, glm::vec3(0));

  // A trigger with no transition out of the current state waits until one applies.
  anim->SetTrigger("deactivate");
  anim->Advance(0.0f);
  EXPECT_TRUE(anim->IsInState("Hidden"));
  EXPECT_TRUE(anim->IsTriggerSet("deactivate"));
  anim->ResetTrigger("deactivate");

  anim->SetTrigger("activate");
  anim->Advance(0.0f);
  EXPECT_TRUE(anim->IsInState("Shown")) << "advancing by zero applies a set trigger at once";
  EXPECT_EQ(root->transform().localScale, glm::vec3(1));
  EXPECT_FALSE(anim->IsTriggerSet("activate")) << "a taken transition uses the trigger up";

  anim->SetTrigger("deactivate");
  // One frame both takes the transition and advances the new state: 0.1 s of the 0.4 s clip leaves
  // scale 1 - 0.25 = 0.75.
  engine.Frame();
  EXPECT_TRUE(anim->IsInState("Hiding"));
  EXPECT_NEAR(root->transform().localScale.x, 0.75f, 1e-4f);
  for (int i = 0; i < 4; ++i) engine.Frame();
  EXPECT_TRUE(anim->IsInState("Hidden")) << "exit transition after the clip's length";

  EXPECT_FALSE(anim->Play("Nowhere"));
  // The start is a fraction of the clip, not seconds: half of 0.4 s gives scale 0.5, while 0.5 s
  // would lie past the last key and give 0.
  EXPECT_TRUE(anim->Play("Hiding", 0.5f));
  EXPECT_NEAR(root->transform().localScale.x, 0.5f, 1e-4f);
}
