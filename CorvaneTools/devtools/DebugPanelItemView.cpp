/*
 * Binds a developer panel item's toggles and text fields to getter and setter functions, and
 * parses and prints the numbers those fields hold. The Add functions store a binding and subscribe
 * its setter to the control's changes; OnEnablePlaying later walks the stored bindings and reloads
 * the controls from their getters. Number fields are text fields whose setter is wrapped in a
 * parser, so unreadable text leaves the value alone.
 */
#include "CorvaneTools/devtools/DebugPanelItemView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "CorvaneTools/settings/BuildMode.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::devtools {

namespace {
std::string Trimmed(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// The whole trimmed text must be consumed, so "12a" fails although from_chars reads 12 from it. On
// empty, malformed or overflowing text, out keeps its old value.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  // from_chars does not accept a leading plus, so it is stepped over here.
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  T value{};
  const auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  // from_chars reads "inf" and "nan" as floating-point values; neither may reach a setter.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

// Each comma becomes a point, so "1,5" reads as 1.5 and "1,000" as 1, not a thousand.
std::string WithPoint(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

// The shortest text that reads back as the same float.
std::string ShortText(float v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}
}  // namespace

bool TryParseInt(const std::string& text, int& out) { return ParseWhole(text, out); }
bool TryParseDouble(const std::string& text, double& out) { return ParseWhole(WithPoint(text), out); }
bool TryParseFloat(const std::string& text, float& out) {
  double d = 0;
  // Tested before the cast, which is undefined for a double beyond float's range: 1e39 is refused
  // here.
  if (!TryParseDouble(text, d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

void DebugPanelItemView::OnEnablePlaying() {
  for (ToggleBinding& b : toggles)
    if (b.toggle && b.get) b.toggle->SetIsOnWithoutNotify(b.get());
  for (InputBinding& b : inputs)
    if (b.input && b.get) b.input->SetText(b.get());
}

void DebugPanelItemView::AddToggle(platform::Toggle* toggle, std::function<bool()> get, std::function<void(bool)> set) {
  if (!toggle) return;
  // The lambda takes its own copy of set, so the move into toggles has to come after it.
  toggle->onValueChanged.Subscribe([set](bool on) {
    if (set) set(on);
  });
  if (get) toggle->SetIsOnWithoutNotify(get());
  toggles.push_back({toggle, std::move(get), std::move(set)});
}

void DebugPanelItemView::AddInput(platform::InputField* input, std::function<std::string()> get,
                                  std::function<void(const std::string&)> set) {
  if (!input) return;
  // Bound before the subscription: showing the value must not write it back.
  if (get) input->SetText(get());
  input->onValueChanged.Subscribe([set](const std::string& text) {
    if (set) set(text);
  });
  inputs.push_back({input, std::move(get), std::move(set)});
}

void DebugPanelItemView::AddNumberInput(platform::InputField* input, std::function<int()> get, std::function<void(int)> set) {
  AddInput(
      input, [get] { return get ? std::to_string(get()) : std::string(); },
      [set](const std::string& text) {
        int v = 0;
        if (set && TryParseInt(text, v)) set(v);
      });
}

void DebugPanelItemView::AddNumberInput(platform::InputField* input, std::function<float()> get,
                                        std::function<void(float)> set) {
  AddInput(
      input, [get] { return get ? ShortText(get()) : std::string(); },
      [set](const std::string& text) {
        float v = 0;
        if (set && TryParseFloat(text, v)) set(v);
      });
}

bool CVTModuleDebugPanel::showInDebugPanel() const { return services::DefinesSettings::Exists(module()); }

}  // namespace CorvaneTools::devtools
