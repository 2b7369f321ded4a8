/*
 * Drives integration managers through an engine: adding the component sets its static instance,
 * and the first frame makes it ready. A second part adds two SelectableManager objects, one
 * without an ad-source predicate and one with it, and checks which survives a frame. Analytics is
 * installed before the first component and closed at the end.
 */
#include <gtest/gtest.h>

#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/IntegrationManagers.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::services {
namespace {

class SelectableManager : public IntegrationManager<SelectableManager> {
 public:
  [[nodiscard]] bool destroyIfAdsNotSelected() const override { return true; }
};

TEST(IntegrationManagers, StartTheServicesAndStandInForTheSwitchedOffOnes) {
  Analytics::Install(std::make_unique<AnalyticsDelivery>(AnalyticsDeliveryDef{}));
  platform::Engine engine(platform::EngineDef{0.02});
  platform::SceneObject* o = engine.CreateObject("Integrations");
  auto* ga = o->AddComponent<GAManager>();
  auto* fb = o->AddComponent<FBManager>();
  o->AddComponent<AnalyticsPump>();
  EXPECT_EQ(GAManager::instance, ga);
  EXPECT_FALSE(ga->ready);
  engine.Frame();
  EXPECT_TRUE(ga->ready);
  EXPECT_TRUE(fb->ready);
  EXPECT_EQ(ga->buildName, platform::Application::version());

  int answers = 0;
  // True would add 100 and false adds 1, so a sum of 1 proves exactly one answer, and that it was
  // false.
  GooglePlayGamesManager::Authenticate(false, [&answers](bool ok) { answers += ok ? 100 : 1; });
  EXPECT_EQ(answers, 1) << "answered false at once";
  EXPECT_FALSE(GooglePlayGamesManager::authed);

  // A manager that goes only with the selected ad source.
  engine.CreateObject("Dropped")->AddComponent<SelectableManager>();
  // Set only around the second AddComponent and cleared before the frame, so the kept object owes
  // its survival to a choice made while it was added.
  IntegrationManagerBase::isRealAdSource = [](std::string_view name) { return name == "SelectableManager"; };
  platform::SceneObject* kept = engine.CreateObject("Kept");
  auto* keptManager = kept->AddComponent<SelectableManager>();
  IntegrationManagerBase::isRealAdSource = nullptr;
  engine.Frame();
  EXPECT_EQ(engine.FindRoot("Dropped"), nullptr);
  EXPECT_EQ(engine.FindRoot("Kept"), kept);
  EXPECT_EQ(SelectableManager::instance, keptManager);
  Analytics::Close();
}

}  // namespace
}  // namespace CorvaneTools::services
