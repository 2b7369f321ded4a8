#pragma once
#include <boost/describe.hpp>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/core/Template.h"

namespace platform {
class Button;
class Engine;
class UIText;
}  // namespace platform

namespace CorvaneTools::ui {
class TabView;
}

namespace CorvaneTools::devtools {

/// How the developer panel opens and what it holds. The password has no built-in value: outside
/// develop builds the panel stays closed until one is configured.
class DebugPanelSettings : public platform::SettingsScriptable<DebugPanelSettings> {
 public:
  static constexpr const char* kSettingsName = "DebugPanelSettings";
  int32_t openPanelPresses = 3;
  /// Real seconds.
  float openPanelPressDuration = 2;
  bool passwordIfNotDevelop = true;
  /// Entered as its decimal digits; negative when not configured.
  int32_t password = -1;
  bool startsShown = false;
  std::vector<std::string> disabledModules;
  /// Resource paths of the items' templates, in order.
  std::vector<std::string> itemViews;
  BOOST_DESCRIBE_CLASS(DebugPanelSettings, (),
                       (openPanelPresses, openPanelPressDuration, passwordIfNotDevelop, password, startsShown,
                        disabledModules, itemViews),
                       (), ())
};

/// The header above an item in a shared tab.
class DebugPanelItemHeader : public platform::Component {
 public:
  platform::Ref<platform::UIText> header;
};

/// One tab's view. Its items' views are built the first time it is shown, then kept.
class DebugPanelTabView : public platform::Component {
 public:
  std::string tabName;
  /// The scrolling list used when the tab holds several items.
  platform::Ref<platform::SceneObject> multipleItemsParent;
  /// Where the list's items go (the scroll view's content).
  platform::Ref<platform::SceneObject> multipleItemsContent;
  platform::Ref<platform::SceneObject> singleItemParent;
  /// The item templates with the inactive copy each was asked on, sorted.
  struct Item {
    platform::Template source;
    platform::Ref<DebugPanelItemView> prototype;
  };
  std::vector<Item> itemTemplates;
  /// The built item views; empty until first shown.
  std::vector<platform::Ref<DebugPanelItemView>> items;

  /// Sorts ascending by sort priority, ties in list order.
  void SetItems(std::vector<Item> list);
  void OnEnable() override;
  [[nodiscard]] bool built() const { return built_; }

 private:
  void Build();
  bool built_ = false;
};

/// The digit pad that guards the panel outside develop builds. Neither the password nor the
/// entered digits are ever shown or logged; the pad shows one dot per digit.
class PasswordView : public platform::Component {
 public:
  std::function<void(bool)> onResponse;
  platform::Ref<platform::UIText> dots;

  void Show(std::function<void(bool)> response);
  void OnDigitPressed(int digit);
  /// The configured password's decimal digits (empty when none is configured).
  [[nodiscard]] static std::string password();
  /// Compares without stopping at the first difference, so the time taken says nothing.
  [[nodiscard]] static bool SameDigits(const std::string& a, const std::string& b);

 private:
  std::string entered_;
};

/// Turns the panel a quarter turn on a landscape screen, once, so that its portrait layout fills
/// the screen's long side.
class DebugPanelLandscape : public platform::Component {
 public:
  void OnEnable() override;
  [[nodiscard]] bool rotated() const { return rotated_; }

 private:
  bool rotated_ = false;
};

/// The hidden developer screen: three taps within two real seconds in the top-left corner open
/// and close it; the game clock is paused while it is open (a pause set by someone else is never
/// lifted). A tab view of the items the settings list, each item's view built on its tab's first
/// showing.
class DebugPanel : public platform::Component {
 public:
  static constexpr float SmallTime = 0.1f;
  static inline DebugPanel* instance = nullptr;

  /// Recent qualifying taps (real seconds), oldest first.
  std::vector<float> pressTimes;
  platform::Ref<platform::SceneObject> debugMenuParent;
  platform::Ref<PasswordView> passwordView;
  bool pausedWhenOpened = false;
  float lastClosingTime = -1000;
  platform::Ref<platform::Button> closeButton;
  platform::Ref<ui::TabView> tabView;
  platform::Ref<platform::SceneObject> tabsParent;
  std::vector<platform::Ref<DebugPanelTabView>> shownTabs;

  /// Makes the panel on its own canvas over everything, closed unless the settings say otherwise.
  static DebugPanel* Create(platform::Engine& engine);

  [[nodiscard]] static const DebugPanelSettings& settings() { return DebugPanelSettings::instance(); }
  [[nodiscard]] bool shown() const;
  void SetShown(bool shown);
  /// Shown, or closed less than SmallTime real seconds ago (so the closing tap is not also a tap on the game).
  [[nodiscard]] bool shownRecently() const;
  void OnOpenPressed() { SetShown(true); }
  void OnClosePressed() { SetShown(false); }
  void OnPasswordEntered(bool correct);
  /// A build mode chosen in the panel never locks its user out: for the rest of the run the panel
  /// opens without the pad.
  void KeepAccessForRun() { accessKept_ = true; }
  /// Whether a release at this screen point counts toward the opening gesture: inside the
  /// top-left corner and not on one of the panel's controls.
  [[nodiscard]] bool IsGestureTap(glm::vec2 screenPoint) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  /// The item that a tab's first showing built, by its type, or null.
  template <class T>
  T* FindItem() const {
    for (const auto& tab : shownTabs)
      if (tab)
        for (const auto& item : tab->items)
          if (T* t = dynamic_cast<T*>(item.get())) return t;
    return nullptr;
  }

 private:
  void BuildTabs();
  void Pause();
  void Unpause();
  /// A tap release in the top-left corner this frame.
  void CountTap(glm::vec2 screenPoint);
  bool shown_ = false;
  bool loggedNoPassword_ = false;
  bool accessKept_ = false;
  /// The inactive copies of the item templates.
  platform::Ref<platform::SceneObject> prototypes_;
};

}  // namespace CorvaneTools::devtools
