/*
 * Builds the link to the game's store page, choosing the store by the running platform and
 * deriving the App Store path from the game's name and id.
 */
#include "CorvaneTools/services/share/ShareSettings.h"

#include "CorvaneTools/settings/CVTSettings.h"
#include "CorvaneTools/services/email/Email.h"
#include "platform/core/Application.h"

namespace CorvaneTools::services {
namespace {

// `from` must not be empty or the loop would not end. The search resumes after the inserted text,
// so a `to` containing `from` is not replaced again.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

std::string ShareSettings::GameId(const std::string& gameNameIOS, const std::string& appleAppId) {
  // " - " goes first, otherwise "A - B" would become "A---B" instead of "A-B".
  std::string id = ReplaceAll(gameNameIOS, " - ", "-");
  id = ReplaceAll(id, " ", "-");
  id = ReplaceAll(id, ".", "-");
  return id + "/id" + appleAppId;
}

std::string ShareSettings::gameLink() const {
  if (platform::Application::platform() == "Android")
    return "https://play.google.com/store/apps/details?id=" + Email::EscapeUrl(platform::Application::identifier());
  return "https://apps.apple.com/us/app/" + GameId(gameNameIOS, CVTSettings::instance().appleAppId);
}

}  // namespace CorvaneTools::services
