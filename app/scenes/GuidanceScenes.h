#pragma once

namespace Keelhart::app {

/// The developer scenes of the ways out and the guidance, for looking at them and for pictures:
/// "start" (level 1 started from the menu's play button and left alone: the first-time hint and
/// the hand, and later, over a level whose ship is pinned, the restart offer), "pause" (the pause
/// window over a level being played, opened as the pause button does) and "berth" (level
/// KEELHART_LEVEL, 5 by default, with the ship stopped at the finish short of its berth; with
/// KEELHART_BERTH=lit it lies in the berth instead).
void RegisterGuidanceScenes();

}  // namespace Keelhart::app
