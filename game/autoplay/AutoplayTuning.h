#pragma once

/// Every figure the bot plays by, in one place: seconds of the game's clock unless said otherwise,
/// metres, metres per second, degrees. Runs are pinned to their state hash, so a change here
/// changes how every level is played.
namespace Keelhart::AutoplayTuning {

// --- The run: menus, windows, patience -------------------------------------------------------
/// Real seconds the bot looks at the menu before it taps, as a person would.
constexpr float kMenuLookSeconds = 0.4f;
/// Real seconds after a tap without the level starting before the bot looks again and taps again.
constexpr float kTapTimeoutSeconds = 1.2f;
/// Real seconds after the end of a level with no window to tap before the bot jumps on by itself
/// (the windows, a whole rewarded ad and the coins take far less).
constexpr float kWindowsGiveUpSeconds = 120.0f;
/// Game seconds after which the bot stops trying a level (a person would have long given up).
constexpr double kGiveUpSeconds = 300.0;
/// A ship that has come no nearer its berth (by kStalledProgress) for this long is stuck for good
/// (pinned between a rock and the bank, say): the bot starts the level again, as a person would.
constexpr float kStalledSeconds = 60.0f, kStalledProgress = 1.0f;
/// Attempts of one level after which the bot moves on to the next.
constexpr int kAttemptsPerLevel = 3;
/// Real seconds a window's button is looked at before the tap.
constexpr float kButtonLookSeconds = 0.2f;
/// Real seconds the bot waits for a requested ad to open before it would press again.
constexpr float kAdOpenSeconds = 3.0f;
/// The menu tap lands between the caption and the buttons, on the joystick area (fractions of
/// the screen from the bottom left).
constexpr float kMenuTapX = 0.5f, kMenuTapY = 0.56f;

// --- The finger -------------------------------------------------------------------------------
/// Where the finger goes down (fractions of the screen), clear of the menu's and windows' buttons.
constexpr float kFingerX = 0.5f, kFingerY = 0.45f;
/// The finger's strokes, in points of the UI it drags on (the joystick's own units): the first
/// move, past the drag threshold, and the full reach of a push (well past the stick's travel).
constexpr float kDragStartPoints = 28.0f, kReachPoints = 324.0f;

// --- The river line -------------------------------------------------------------------------
/// Metres between planned stations along the river, and the line's lateral resolution.
constexpr float kLineStation = 2.0f, kLineCell = 0.5f;
/// Room the planned line keeps beside the hull where it can.
constexpr float kClearance = 1.6f;
/// Lateral metres per metre of travel the ship can manage.
constexpr float kLineMaxSlope = 0.25f;
/// Cost of a metre of lateral change (squared), weight of keeping away from things beyond the
/// clearance, and cost of a station inside it.
constexpr float kLineSmoothness = 1.5f, kLineComfort = 6.0f, kLineCloseCost = 150.0f;
/// Costs of a station where the hull would touch something, and where even its narrower ends
/// would (kLineCertainInset inside its beam, over kLineCertainLength of its length): a line that
/// only grazes beats one through the middle of a rock. Touching means within kLineTouch.
constexpr float kLineTouchCost = 5000.0f, kLineCertainCost = 20000.0f;
constexpr float kLineTouch = 0.4f, kLineCertainInset = 0.3f, kLineCertainMinRadius = 0.3f, kLineCertainLength = 0.6f;
/// Pull towards the ship's own offset at the start, towards the river's middle everywhere, and
/// towards the berth's offset over the last part (from kLineEndFrom of the way, kLineEndRamp a
/// unit of the way) and at the very end.
constexpr float kLineStartPull = 4.0f, kLineMiddlePull = 0.002f;
constexpr float kLineEndFrom = 0.7f, kLineEndRamp = 2.0f, kLineEndPull = 0.2f, kLineFinalPull = 2.0f;
/// Softens the comfort term where the room runs out.
constexpr float kLineRoomSoftening = 0.5f;
/// Stations either side in the moving average that takes the corners out of the grid line.
constexpr int kLineSmoothStations = 2;
/// The line runs on this far past the berth, so that the ship comes in straight.
constexpr float kLinePastBerth = 8.0f;
/// The probe for solid things spans this height band above the still water: high enough that the
/// river bed under the keel does not count.
constexpr float kProbeHeight = 0.9f, kProbeHalfHeight = 0.5f;

// --- Aiming the ship --------------------------------------------------------------------------
/// How far ahead the ship aims, in seconds of its speed (at least kLookMinSpeed), kept within
/// kLookMin..kLookMax metres; the turn after it is read at twice that distance.
constexpr float kLookSeconds = 6.0f, kLookMinSpeed = 1.5f, kLookMin = 9.0f, kLookMax = 22.0f;
/// A turn ahead sharper than this makes the tug wait on the side it will push from next.
constexpr float kUpcomingTurnDegrees = 6.0f;
/// Where the ship points with no line to follow.
constexpr float kAimAhead = 10.0f;
/// Below this speed the ship's course is taken to be its heading.
constexpr float kCourseSpeed = 0.8f;
/// How much of the ship's turn rate counts against its heading error (seconds): damps the turn.
constexpr float kYawDamping = 5.5f;
/// Heading error (degrees, with the turn already under way counted in) that calls for a push.
constexpr float kTurnDeadband = 2.5f;
/// A wish to turn the other way this many deadbands strong sends the tug to the other side.
constexpr float kSwitch = 2.0f;
/// Seconds a side of the hull, once taken, is kept at least: the ripple the tug's own pushes put
/// into the turn rate must not send it back and forth.
constexpr float kSideHoldSeconds = 0.5f;
/// Speed the tug presses into the hull with, per degree of wanted turn, and its bounds.
constexpr float kPressGain = 0.12f, kPressMin = 0.6f, kPressMax = 2.5f;

// --- Where the tug works ----------------------------------------------------------------------
/// Beside the bow and the stern the tug works this far (a fraction of the half length) from the
/// hull's centre: near the ends, where a push turns the ship most.
constexpr float kEndAt = 0.72f;
/// Gap left between the hull and the tug's lane on its way to a side; tighter where it turns.
constexpr float kLaneGap = 1.0f, kTurnLaneGap = 0.3f;
/// The tug is in its lane within this many metres of its place along the hull.
constexpr float kInLane = 1.8f;
/// How far across the bow's front face (a fraction of the half beam) the tug pushes to turn it.
constexpr float kFrontAcross = 0.55f;
/// The tug waits this far ahead of the bow before it goes in, and counts as lined up with it out
/// to kFrontLinedAhead past its own length and within kFrontLinedAcross of its place across.
constexpr float kFrontWait = 1.2f, kFrontLinedAhead = 1.6f, kFrontLinedAcross = 1.2f;
/// Pressing on the bow: the tug makes for a point this far inside where it touches.
constexpr float kPressInside = 0.4f;
/// The sideways share of a push on the bow's front face that turns the ship.
constexpr float kFrontTurnPush = 0.5f;
/// From ahead only where the ship would strike something within this many seconds.
constexpr float kFrontSweepSeconds = 2.5f;
/// A ship making more way than this along its heading is under way.
constexpr float kUnderWaySpeed = 0.8f;
/// Room the tug needs around its beam to fit somewhere, and the narrower margin alongside a hull.
constexpr float kTugRoom = 0.4f, kTugAlongside = 0.15f;
/// The sweep that checks a tug fits alongside is this many of its half lengths long.
constexpr float kTugFitLength = 1.6f;
/// A stern push is safe only with no obstacle this far beside the hull (sweep half width), no
/// bank kSternBankWidth beside it, and nothing kSternNearRadius next to the stern's corner.
constexpr float kSternObstacleWidth = 1.2f, kSternBankWidth = 0.9f, kSternNearRadius = 0.35f;
/// ... the corner probe standing this far out from the hull's side.
constexpr float kSternNearOut = 0.4f;
/// The front needs room this far ahead of where the tug lies against the bow.
constexpr float kFrontRoomAhead = 0.3f;
/// Below this speed the ship's course, for the sweep ahead of its bow, is taken to be its heading.
constexpr float kFrontCourseSpeed = 0.5f;
/// Sweeps ahead of the ship reach this much further than its speed takes it.
constexpr float kSweepExtra = 1.0f;

// --- The tug's way to its place ---------------------------------------------------------------
/// How hard the tug closes the gap to the point it makes for (1/s), and the most it asks for.
constexpr float kPosGain = 2.0f, kMaxCloseSpeed = 5.0f;
/// Over the wanted velocity, the share that closes the gap to the tug's own velocity (the water's
/// drag takes the rest).
constexpr float kVelocityGain = 2.0f;
/// A push weaker than this is no push: the finger lifts and the tug coasts.
constexpr float kMinPush = 0.35f;
/// The tug goes round the hull grown by its beam and kRouteMargin, by corners kCornerMargin out.
constexpr float kRouteMargin = 0.2f, kCornerMargin = 1.2f;
/// A tug that gets no nearer (by kProgress metres) to a place more than kNearGoal metres off for
/// kNoProgressSeconds is held up; the place counts as without room for kBlockedSeconds. A goal
/// that moves more than kGoalMoved metres is a new one.
constexpr float kNearGoal = 1.5f, kProgress = 0.5f, kNoProgressSeconds = 3.0f, kBlockedSeconds = 5.0f;
constexpr float kGoalMoved = 1.0f;

// --- Stuck ships and braking ------------------------------------------------------------------
/// A ship slower than this along its heading for this long is stuck; it is backed off this long.
constexpr float kStuckSpeed = 0.4f, kStuckSeconds = 2.0f, kBackOffSeconds = 3.0f;
/// How much longer a ship stuck again waits before the next back-off, per back-off in a row (at
/// most kMaxEscalations counted).
constexpr float kStuckEscalate = 2.0f;
constexpr int kMaxEscalations = 4;
/// A ship faster than this along its heading for kFreeSeconds is free again.
constexpr float kFreeSpeed = 1.0f, kFreeSeconds = 4.0f;
/// Backing off: the shove astern and towards the line, and the sideways shove of a hull with no
/// room ahead of its bow.
constexpr float kBackOffPush = 1.5f, kBackOffTurn = 0.8f, kBackOffSideways = 1.5f;
/// Lined up ahead of the bow within this many metres across, to back off or brake.
constexpr float kBowLinedAcross = 1.5f;
/// The tug needs this much room ahead of the bow to back a ship off from there.
constexpr float kBackOffRoom = 0.5f;
/// Braking: above this speed a strike on an obstacle within kBrakeSeconds of the ship's course
/// (a sweep from kBrakeBow of its half length ahead, kBrakeMargin wider than the hull) makes the
/// tug hold the bow back for at least kBrakeHold; offset, push and swerve of the hold.
constexpr float kBrakeSpeed = 1.0f, kBrakeSeconds = 3.0f, kBrakeHold = 1.0f;
constexpr float kBrakeBow = 0.8f, kBrakeMargin = 0.3f;
constexpr float kBrakeOffset = 1.2f, kBrakePush = 1.5f, kBrakeSwerve = 0.8f;

// --- Ramming on purpose -----------------------------------------------------------------------
/// Between rocks the ship is shoved ahead from the stern this hard; its turn rate counts fully.
constexpr float kRamPush = 2.0f, kRamYawDamping = 1.0f;

// --- Parking by hand --------------------------------------------------------------------------
/// Metres beside the berth at which the tug shoves the parked ship across rather than along.
constexpr float kParkSideways = 0.9f;
/// The ship heads for the berth while more than kParkAhead short of it, aiming at least
/// kParkAimMin ahead.
constexpr float kParkAhead = 1.0f, kParkAimMin = 4.0f;
/// The berth's turn: damping of the turn rate, the heading error that always calls for a turn,
/// and the smaller one that does once the speed is right; the turn's deadband and press.
constexpr float kParkYawDamping = 2.0f, kParkTurnAlways = 8.0f, kParkTurnSettled = 2.0f;
constexpr float kParkDeadband = 2.0f, kParkPressScale = 0.4f;
/// The speed along the berth: this share of the distance still to go, within -1..kParkMaxSpeed;
/// angled in, kParkAngleSpeed. Within kParkSpeedOk of it the speed is right; within
/// kParkSpeedIdle the tug waits beside the hull.
constexpr float kParkSpeedGain = 0.35f, kParkMaxSpeed = 1.5f, kParkAngleSpeed = 0.8f;
constexpr float kParkSpeedOk = 0.3f, kParkSpeedIdle = 0.15f;
/// A stopped ship more than this far across from the berth is slid towards it by the turn.
constexpr float kParkSlide = 1.0f;
/// The shove across only this close to level with the berth, at this share of the distance, at most 1.
constexpr float kParkAcrossAhead = 2.5f, kParkAcrossGain = 0.5f;
/// Waiting beside the hull: this far out past the tug's length, this far ahead of the centre (a
/// fraction of the half length).
constexpr float kParkWaitOut = 1.5f, kParkWaitAhead = 0.5f;
/// Lined up at an end of the hull within this many metres across.
constexpr float kParkLinedAcross = 1.2f;
/// A shove along the berth goes in this far off the centre line per degree of heading error (at
/// most a metre), starts kParkBehind behind the end and presses at this share of the speed
/// error, at most kParkMaxPush.
constexpr float kParkOffCentre = 0.08f, kParkBehind = 1.5f, kParkPushGain = 2.0f, kParkMaxPush = 1.2f;

}  // namespace Keelhart::AutoplayTuning
