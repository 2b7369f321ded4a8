/*
 * Shows the captured log lines as rows, with the chosen entry in full above them, and offers
 * buttons to e-mail, copy and clear them. RegisterTemplate builds the layout and wires the
 * buttons, and UpdatePlaying matches the rows to the capturer's list by position. A click on a row
 * goes through LogEntryView::OnSelected to LogsDebugView::Select, which marks the row and fills
 * the detail view. Entry ids, not texts, tie rows, selection and captured lines together.
 */
#include "CorvaneTools/devtools/LogsDebugView.h"

#include "CorvaneTools/services/BuildInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/Input.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;

constexpr glm::vec4 kText{0.93f, 0.94f, 0.97f, 1.0f};
constexpr glm::vec4 kMuted{0.62f, 0.66f, 0.74f, 1.0f};
constexpr glm::vec4 kRow{0.16f, 0.18f, 0.23f, 1.0f};
constexpr glm::vec4 kError{0.96f, 0.36f, 0.30f, 1.0f};
constexpr glm::vec4 kSelected{0.25f, 0.56f, 0.96f, 0.35f};
constexpr float kRowHeight = 120;

// The first line, cut to what a row can show.
std::string FirstLine(const std::string& text, size_t max) {
  // Without a line break find gives npos and substr takes the whole text. The cut counts bytes:
  // with max 60, a longer line keeps 57 of them plus the three dots, so max must be at least 3.
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > max) line = line.substr(0, max - 3) + "...";
  return line;
}

platform::UIText* Text(SceneObject* parent, const std::string& name, int size, glm::vec4 color, glm::vec2 anchorMin,
                       glm::vec2 anchorMax, glm::vec2 offsetMin, glm::vec2 offsetMax, TextAnchor align = TextAnchor::MiddleLeft) {
  platform::UIText* t = UIFactory::CreateLabel(parent, name, "", size, {0, 0}, align);
  t->color = color;
  // Labels let clicks through, so a press on a row's text still reaches the button behind it.
  t->raycastTarget = false;
  RectTransform& r = t->rectTransform();
  r.SetAnchors(anchorMin, anchorMax);
  r.SetOffsetMin(offsetMin);
  r.SetOffsetMax(offsetMax);
  return t;
}

// A row: the select button over the whole row, the error bar at the left, the copy button at the right.
void BuildRow(SceneObject& root, LogEntryView& view, bool detail) {
  auto* bg = root.AddComponent<platform::UIImage>();
  bg->color = kRow;
  if (!detail) {
    // The LayoutElement also marks a list row: Show takes a view without one for the detail view
    // and gives it the full text.
    root.AddComponent<platform::LayoutElement>()->preferredHeight = kRowHeight;
    auto* select = root.AddComponent<platform::Button>();
    // The handler holds a Ref and checks it, so a click that comes after the view is gone does
    // nothing.
    select->onClick.Subscribe([v = platform::Ref<LogEntryView>(&view)] {
      if (v) v->OnSelected();
    });
  }
  platform::UIImage* mark = UIFactory::CreateImage(&root, "Selected", {0, 0}, kSelected);
  mark->rectTransform().Stretch();
  mark->raycastTarget = false;
  view.selectedParent = &mark->sceneObject();
  platform::UIImage* bar = UIFactory::CreateImage(&root, "Error", {14, 0}, kError);
  RectTransform& br = bar->rectTransform();
  // The bar is anchored to the full height at the left edge and is 14 wide; the texts start at 34
  // to leave it room.
  br.SetAnchors({0, 0}, {0, 1});
  br.SetPivot({0, 0.5f});
  br.SetSizeDelta({14, 0});
  br.SetAnchoredPosition({0, 0});
  bar->raycastTarget = false;
  view.generalErrorParent = &bar->sceneObject();
  if (detail) {
    view.message = Text(&root, "Message", 36, kText, {0, 0.55f}, {1, 1}, {34, 0}, {-210, -16}, TextAnchor::UpperLeft);
    view.stacktrace = Text(&root, "Stacktrace", 28, kMuted, {0, 0}, {1, 0.55f}, {34, 16}, {-20, 0}, TextAnchor::UpperLeft);
  } else {
    view.message = Text(&root, "Message", 34, kText, {0, 0.45f}, {1, 1}, {34, 0}, {-200, -6});
    view.stacktrace = Text(&root, "Stacktrace", 26, kMuted, {0, 0}, {1, 0.45f}, {34, 6}, {-200, 0});
  }
  platform::Button* copy = UIFactory::CreateButton(&root, "Copy", "Copy", {170, 84}, {0.36f, 0.40f, 0.48f, 1});
  RectTransform& cr = platform::RectOf(*copy);
  cr.SetAnchors({1, 1}, {1, 1});
  cr.SetPivot({1, 1});
  cr.SetAnchoredPosition({-14, detail ? -14.0f : -18.0f});
  copy->onClick.Subscribe([v = platform::Ref<LogEntryView>(&view)] {
    if (v) v->OnCopyPressed();
  });
}

}  // namespace

void LogEntryView::Show(const LogEntry& entry, std::function<void(const LogEntry&)> selected) {
  log = entry;
  onSelected = std::move(selected);
  const bool full = !GetComponent<platform::LayoutElement>();
  if (message) message->text = full ? log.logString : FirstLine(log.logString, 60);
  if (stacktrace) stacktrace->text = full ? log.stackTrace : FirstLine(log.stackTrace, 70);
  // Asserts get the bar too, although the capturer counts them with the plain lines.
  if (generalErrorParent)
    generalErrorParent->SetActive(log.type == platform::LogType::Error || log.type == platform::LogType::Assert ||
                                  log.type == platform::LogType::Exception);
}

void LogEntryView::SetSelected(bool selected) {
  if (selectedParent) selectedParent->SetActive(selected);
}

void LogEntryView::OnCopyPressed() const { platform::Clipboard::SetText(log.ToString()); }

void LogEntryView::OnSelected() {
  if (onSelected) onSelected(log);
}

void LogsDebugView::AwakePlaying() {
  LogsCapturer::instance();
  if (selectedView) {
    // An empty entry has id 0, which no captured line carries, and the type Log, so the detail
    // view starts blank with its error bar hidden.
    selectedView->Show(LogEntry{}, nullptr);
    selectedView->SetSelected(false);
  }
  if (buildInfo) buildInfo->text = services::BuildInfoManager::buildInfo();
  if (systemInfo) systemInfo->text = platform::SystemInfo::deviceModel() + ", " + "Standalone" + ", " + "none";
}

LogEntryView* LogsDebugView::MakeRow() {
  RectTransform& r = UIFactory::CreateRect(itemsParent.get(), "LogEntry", {1000, kRowHeight});
  auto* view = r.sceneObject().AddComponent<LogEntryView>();
  BuildRow(r.sceneObject(), *view, false);
  view->SetSelected(false);
  // The place in views is the place in the capturer's list; UpdatePlaying relies on that order.
  views.emplace_back(view);
  return view;
}

void LogsDebugView::UpdatePlaying() {
  // existing() is used so that a refresh does not create a capturer by itself.
  LogsCapturer* capturer = LogsCapturer::existing();
  if (!capturer || !itemsParent) return;
  const auto& logs = capturer->capturedLogs;
  while (views.size() < logs.size()) MakeRow();
  auto select = [self = platform::Ref<LogsDebugView>(this)](const LogEntry& e) {
    if (self) self->Select(e);
  };
  // Rows are reused: surplus ones are hidden rather than destroyed. When the capturer drops an
  // entry, the later ones move up a place, and their rows see a different id and are filled again.
  for (size_t i = 0; i < views.size(); ++i) {
    LogEntryView* v = views[i].get();
    if (!v) continue;
    const bool used = i < logs.size();
    v->sceneObject().SetActive(used);
    if (!used) continue;
    const LogEntry& e = logs[i];
    if (v->log.id != e.id || !v->onSelected) v->Show(e, select);
    // By the entry, not its text: a line logged twice is two entries.
    v->SetSelected(hasSelection_ && v->log.id == selected_.id);
  }
}

void LogsDebugView::Select(const LogEntry& entry) {
  hasSelection_ = true;
  selected_ = entry;
  // Exactly one row is marked: the first active one showing the entry.
  bool marked = false;
  for (auto& v : views) {
    // UpdatePlaying keeps the used rows in front of the hidden ones, so the first inactive row
    // ends the search.
    if (!v || !v->sceneObject().activeSelf()) break;
    const bool same = !marked && v->log.id == entry.id;
    v->SetSelected(same);
    marked = marked || same;
  }
  if (selectedView) selectedView->Show(entry, nullptr);
}

void LogsDebugView::EmailLogs() {
  LogsCapturer* capturer = LogsCapturer::instance();
  if (emailingStatus) emailingStatus->text = "sending email...";
  // Reports when the send has ended, even if the tab was closed meanwhile.
  sceneObject().engine().RunRoutine([](ui::ValueRoutine<std::string> op, platform::Ref<platform::UIText> status) -> platform::Routine {
    // The send and the label come in as parameters, which the coroutine keeps in its own frame.
    // Captures would live in the temporary lambda and be gone when the routine resumes after this
    // wait.
    const std::string result = co_await op;
    if (status) status->text = result.empty() ? "email sent successfully" : result;
  }(capturer->EmailLogs(), emailingStatus));
}

void LogsDebugView::CopyAllLogs() { LogsCapturer::instance()->CopyAllLogs(); }

// The rows stay until the next UpdatePlaying finds the list empty and hides them. Ids go on
// counting after a clear, so a new line cannot match an old selection.
void LogsDebugView::ClearLogs() {
  LogsCapturer::instance()->ClearLogs();
  hasSelection_ = false;
  if (selectedView) selectedView->Show(LogEntry{}, nullptr);
}

void LogsDebugView::RegisterTemplate() {
  // Blocks sit at fixed distances from the top edge: the detail view from 16 to 436, the buttons
  // from 452 to 562, the three text lines from 580 to 760, and the list from 780 down. Changing
  // one height means moving everything below it.
  platform::Resources::Register(kTemplatePath, [](SceneObject& root) {
    platform::EnsureRectTransform(root).Stretch();
    auto* view = root.AddComponent<LogsDebugView>();
    // The chosen entry in full at the top.
    RectTransform& detail = UIFactory::CreateRect(&root, "Selected");
    detail.SetAnchors({0, 1}, {1, 1});
    detail.SetPivot({0.5f, 1});
    // With anchors stretched across the parent, a width of -32 means 32 less than the parent,
    // which leaves 16 on each side.
    detail.SetSizeDelta({-32, 420});
    detail.SetAnchoredPosition({0, -16});
    auto* selected = detail.sceneObject().AddComponent<LogEntryView>();
    BuildRow(detail.sceneObject(), *selected, true);
    view->selectedView = selected;

    RectTransform& buttons = UIFactory::CreateRect(&root, "Buttons");
    buttons.SetAnchors({0, 1}, {1, 1});
    buttons.SetPivot({0.5f, 1});
    buttons.SetSizeDelta({-32, 110});
    buttons.SetAnchoredPosition({0, -452});
    auto* row = buttons.sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
    row->spacing = 12;
    row->childControlWidth = row->childControlHeight = true;
    row->childForceExpandWidth = row->childForceExpandHeight = true;
    const platform::Ref<LogsDebugView> self(view);
    UIFactory::CreateButton(&buttons.sceneObject(), "Email", "Send by e-mail", {300, 110}, {0.25f, 0.56f, 0.96f, 1})
        ->onClick.Subscribe([self] {
          if (self) self->EmailLogs();
        });
    UIFactory::CreateButton(&buttons.sceneObject(), "CopyAll", "Copy all", {300, 110}, {0.36f, 0.40f, 0.48f, 1})
        ->onClick.Subscribe([self] {
          if (self) self->CopyAllLogs();
        });
    UIFactory::CreateButton(&buttons.sceneObject(), "Clear", "Clear", {300, 110}, {0.96f, 0.40f, 0.33f, 1})
        ->onClick.Subscribe([self] {
          if (self) self->ClearLogs();
        });

    view->emailingStatus = Text(&root, "EmailingStatus", 32, kMuted, {0, 1}, {1, 1}, {24, -640}, {-24, -580});
    view->buildInfo = Text(&root, "BuildInfo", 30, kMuted, {0, 1}, {1, 1}, {24, -700}, {-24, -640});
    view->systemInfo = Text(&root, "SystemInfo", 30, kMuted, {0, 1}, {1, 1}, {24, -760}, {-24, -700});

    platform::ScrollRect* scroll = UIFactory::CreateScrollView(&root, "Entries", {1000, 1000}, true);
    RectTransform& sr = platform::RectOf(*scroll);
    sr.Stretch();
    sr.SetOffsetMin({16, 16});
    sr.SetOffsetMax({-16, -780});
    if (auto* bg = scroll->sceneObject().GetComponent<platform::UIImage>()) bg->color = {0, 0, 0, 0.25f};
    // Rows belong under the scroll view's content; the scroll object itself takes them when there
    // is no content.
    view->itemsParent = scroll->content ? &scroll->content->sceneObject() : &scroll->sceneObject();
  });
}

}  // namespace CorvaneTools::devtools
