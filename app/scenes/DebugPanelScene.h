#pragma once

namespace Keelhart::app {

/// "debug-panel" and "debug-panel-<Tab>": the game scene with the developer panel open on its
/// first tab or on the named one, for looking at the panel.
void RegisterDebugPanelScenes();

}  // namespace Keelhart::app
