#pragma once
#include <boost/describe.hpp>
#include <string>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// What sharing says about the game.
class ShareSettings : public platform::SettingsScriptable<ShareSettings> {
 public:
  static constexpr const char* kSettingsName = "ShareSettings";
  /// The game's name as in the iPhone store.
  std::string gameNameIOS;

  /// The game's store page: Google Play on Android, the App Store elsewhere.
  [[nodiscard]] std::string gameLink() const;
  /// gameNameIOS with " - ", then each space, then each "." turned into "-", then "/id" and
  /// the App Store id.
  [[nodiscard]] static std::string GameId(const std::string& gameNameIOS, const std::string& appleAppId);

  BOOST_DESCRIBE_CLASS(ShareSettings, (), (gameNameIOS), (), ())
};

}  // namespace CorvaneTools::services
