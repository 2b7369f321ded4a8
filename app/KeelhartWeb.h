#pragma once
#include <string>
#include <vector>

#include "app/KeelhartApp.h"

namespace Keelhart::app {

/// The flags of the page's query string ("?autoplay&levels=1" as "--autoplay --levels 1"); only
/// those that make sense in a page.
[[nodiscard]] std::vector<std::string> PageArguments();

/// Starts the game on the browser's animation frames and returns at once; when the run ends the
/// report goes to `window.keelhartReport`.
int RunKeelhartInPage(AppOptions options);

}  // namespace Keelhart::app
