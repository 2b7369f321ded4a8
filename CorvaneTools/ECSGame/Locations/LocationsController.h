#pragma once
#include <cstdint>
#include <utility>

#include "CorvaneTools/ECSGame/Controller.h"
#include "CorvaneTools/ECSGame/Locations/Level.h"
#include "CorvaneTools/ECSGame/Locations/LocationsData.h"
#include "platform/ecs/Entity.h"

namespace CorvaneTools::ECSGame::Locations {

/// What the locations controllers need of the scene's locations view: how many authored
/// locations it holds and a rebuild of the shown one. The view registers itself as `current`
/// while it exists.
class ILocationsView {
 public:
  virtual ~ILocationsView() = default;
  [[nodiscard]] virtual int32_t locationsCount() const = 0;
  /// The next update shows the current location again.
  virtual void Reset() = 0;
  static inline ILocationsView* current = nullptr;
};

/// Told after every SetLocation, also one to the same index (controllers, then view controllers).
class ILocationSet {
 public:
  virtual ~ILocationSet() = default;
  virtual void OnLocationSet(int32_t newLocationInd) = 0;
};

/// Told when the location index really changed (controllers only).
class ILocationChanged {
 public:
  virtual ~ILocationChanged() = default;
  virtual void OnLocationChanged(int32_t newLocationInd) = 0;
};

/// The authored locations and the current one, kept in LocationsData on the locations entity.
class LocationsController : public Controller {
 public:
  /// The single entity with LocationsData; null before InitDefault made it.
  [[nodiscard]] static platform::ecs::Entity e();
  /// The current location (level) index; -1 while there is no locations entity.
  [[nodiscard]] int32_t currLocationInd() const;
  [[nodiscard]] bool isMaxLocation() const;
  [[nodiscard]] int32_t currSourceLocationInd() const { return GetSourceLocationInd(currLocationInd()); }
  [[nodiscard]] double multiplier() const { return GetMultiplier(currLocationInd()); }
  [[nodiscard]] bool canChange() const { return !isMaxLocation() && canChangePrivate(); }

  /// Number of authored locations.
  [[nodiscard]] virtual int32_t locationsCount() const = 0;
  /// The authored location that shows level `locationInd`.
  [[nodiscard]] virtual int32_t GetSourceLocationInd(int32_t locationInd) const;
  /// Whether the sequence is endless.
  [[nodiscard]] virtual bool loop() const { return false; }
  [[nodiscard]] virtual int32_t defaultLocationInd() const;
  /// Location of a new world in develop builds.
  [[nodiscard]] virtual int32_t debugLocation() const { return 0; }
  [[nodiscard]] virtual double GetMultiplier(int32_t /*locationInd*/) const { return 1.0; }
  /// Whether a change to the next location is allowed now.
  [[nodiscard]] virtual bool canChangePrivate() const = 0;
  /// Goes to the next location when allowed; returns whether it did.
  virtual bool ChangeLocation();
  virtual void RestartLocation() { SetLocation(currLocationInd()); }
  virtual void SetLocation(int32_t newLocationInd);
  virtual void DebugChangeLocation(int32_t newLocationInd) { SetLocation(newLocationInd); }
  virtual void HideLocations() { SetLocation(-1); }

  void InitDefault() override;
};

/// Locations that are played, won and lost: the play state in the Level component.
class WinnableLocationsController : public LocationsController, public ILocationSet {
 public:
  /// The locations view's single instance, or null.
  [[nodiscard]] static ILocationsView* view() { return ILocationsView::current; }
  /// A copy of the Level component (defaults while there is none).
  [[nodiscard]] Level data() const;
  [[nodiscard]] Level::State state() const { return data().state; }
  [[nodiscard]] int32_t levelsPlayed() const { return data().levelsPlayed; }

  /// Stars to show for a won level.
  [[nodiscard]] virtual int winStarsCount() const = 0;
  void OnLocationSet(int32_t /*newLocationInd*/) override {}
  virtual void GoToMenu();
  virtual void OnMatchLeft() {}
  /// (win, lose), polled while playing.
  [[nodiscard]] virtual std::pair<bool, bool> CheckWinLose() = 0;
  virtual void DoWin();
  virtual void OnWin() {}
  virtual void DoLose();
  virtual void OnLose() {}
  [[nodiscard]] virtual int32_t levelWinMoney() const = 0;
  /// Chance that the win window offers x3 instead of x2.
  [[nodiscard]] virtual float levelWinX3Chance() const = 0;
  virtual void Play();
  virtual void ContinueAfterLose();

  /// The locations view's count; 0 without a view.
  [[nodiscard]] int32_t locationsCount() const override;
  [[nodiscard]] bool canChangePrivate() const override { return false; }
  void InitDefault() override;
  void OnUpdate() override;

  void DebugWin() { DoWin(); }
  void DebugLose() { DoLose(); }
  /// Pays multiplier x levelWinMoney as a soaked payout in soft money.
  void GiveWinMoney(int32_t multiplier);

 private:
  /// Changes the Level component when it exists and `from` holds; returns whether it did.
  bool Transition(Level::State from, Level::State to, bool countsAsPlayed);
};

/// Levels that never run out: past the authored locations a salted hash picks one of them.
class LevelBasedController : public WinnableLocationsController {
 public:
  [[nodiscard]] virtual int64_t levelsSalt() const { return 12354; }
  [[nodiscard]] bool loop() const override { return true; }
  [[nodiscard]] bool canChangePrivate() const override;
  [[nodiscard]] int32_t GetSourceLocationInd(int32_t locationInd) const override;
};

/// Rebuilds the shown location whenever a location is set.
class LocationsViewController : public ViewController<LocationsViewController>, public ILocationSet {
 public:
  void OnLocationSet(int32_t newLocationInd) override;
};

}  // namespace CorvaneTools::ECSGame::Locations
