#pragma once

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "mock-ad" developer scene: the mocked rewarded video window opened through the game's ads
/// manager over a river, as a player would see it.
void BuildMockAdScene(platform::Engine& engine);
/// The "mock-ad-interstitial" developer scene: the mocked interstitial.
void BuildMockInterstitialScene(platform::Engine& engine);

}  // namespace Keelhart::app
