/*
 * Drives a toggle, a scroll area, a text field and a dropdown with scripted pointer and key input,
 * as a user would. Each test queues events on the fixture's input and calls RunScript to play
 * them, then checks the control's state and the values its callbacks recorded. Scrolling and the
 * text field have fixtures of their own that build the control in SetUp after the base fixture is
 * ready. Later steps in a test start from the state that earlier ones left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using namespace platform;
using ui_test::UiFixture;

using ControlsTest = UiFixture;

TEST_F(ControlsTest, ToggleFlipsShowsItsMarkAndReports) {
  UIImage* box = Image("Toggle", {0, 0}, {100, 100});
  auto* toggle = box->sceneObject().AddComponent<Toggle>();
  UIImage* mark = Image("Check", {0, 0}, {80, 80}, &box->sceneObject());
  // The mark lies over the middle of the box, where the taps land, so it is taken out of raycasts
  // and the box itself is hit.
  mark->raycastTarget = false;
  toggle->graphic = mark;
  std::vector<bool> seen;
  toggle->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
  engine->Frame();
  EXPECT_FALSE(mark->enabled());
  input.Tap(next(), Screen({0, 0})).Tap(next() + 2, Screen({0, 0}));
  RunScript();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // The silent setter still has to update the mark; the list keeps its two entries because no
  // event is sent.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(mark->enabled());
  EXPECT_EQ(seen.size(), 2u);
}

class ScrollTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A 400 x 400 viewport over a 400 x 1200 column pinned to its top.
    UIImage* view = Image("Scroll", {0, 0}, {400, 400});
    view->sceneObject().AddComponent<RectMask2D>();
    scroll = view->sceneObject().AddComponent<ScrollRect>();
    scroll->horizontal = false;
    RectTransform& c = Rect("Content", {0, 0}, {0, 1200}, &view->sceneObject());
    // Anchored and pivoted at the top edge, the content's y is the distance scrolled: 0 at the top
    // and 1200 - 400 = 800 at the end. The position is set last so that it is measured from these
    // anchors.
    c.SetAnchors({0, 1}, {1, 1});
    c.SetPivot({0.5f, 1});
    c.SetAnchoredPosition({0, 0});
    scroll->content = &c;
    content = &c;
  }
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollTest, DragsMoveTheContentAndTheNormalizedPositionFollows) {
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4);
  // With inertia the content could glide on after the release and miss the exact 400 expected
  // below.
  scroll->inertia = false;
  input.Drag(next(), Screen({0, -100}), Screen({0, 300}), 8);  // up by 400
  RunScript();
  EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3);  // the whole drag, threshold included
  // 400 of the 800 units of travel leave 1 - 400 / 800 = 0.5, as 1 is the top and 0 the end.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3);
}

TEST_F(ScrollTest, ClampedStopsAtTheEndElasticSpringsBackInertiaGlides) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  input.Drag(next(), Screen({0, 100}), Screen({0, -100}), 4);  // pulls the top edge down
  RunScript();
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);

  scroll->movementType = ScrollRect::MovementType::Elastic;
  // No release yet: the stretch has to be read while the pointer holds the content, before it
  // springs back.
  input.Press(next(), Screen({0, 100})).Move(next() + 1, Screen({0, -100}));
  RunScript();
  const float stretched = content->anchoredPosition().y;
  EXPECT_LT(stretched, 0);
  EXPECT_GT(stretched, -200);  // rubber-banded: less than the finger moved
  input.Release(next(), Screen({0, -100}));
  for (int i = 0; i < 60; ++i) engine->Frame();
  EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);

  // A quick flick keeps the content moving after the release, then it slows to a stop.
  input.Drag(next(), Screen({0, -150}), Screen({0, 150}), 3);
  RunScript();
  const float released = content->anchoredPosition().y;
  EXPECT_GT(scroll->velocity().y, 0);
  engine->Frame();
  engine->Frame();
  EXPECT_GT(content->anchoredPosition().y, released);
  for (int i = 0; i < 600; ++i) engine->Frame();
  // Exactly zero, so the glide must end in a real stop and not just fade towards one.
  EXPECT_EQ(scroll->velocity().y, 0);
  EXPECT_LE(content->anchoredPosition().y, 800.5f);
}

class FieldTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    UIImage* bg = Image("Field", {0, 0}, {500, 100});
    field = bg->sceneObject().AddComponent<InputField>();
    RectTransform& tr = Rect("Text", {0, 0}, {0, 0}, &bg->sceneObject());
    tr.Stretch();
    auto* t = tr.sceneObject().AddComponent<UIText>();
    t->horizontalOverflow = UIText::HorizontalWrap::Overflow;
    field->textComponent = t;
    // Collects the text of every finished edit, so a test can also see an end that came too often
    // or not at all.
    field->onEndEdit.Subscribe([this](const std::string& s) { ended.push_back(s); });
  }
  InputField* field = nullptr;
  std::vector<std::string> ended;
};

TEST_F(FieldTest, TypingEditsAtTheCaretAndReturnEndsTheEdit) {
  input.Tap(next(), Screen({0, 0}));
  RunScript();
  ASSERT_TRUE(field->isFocused());
  EXPECT_TRUE(Input::textInputActive());
  // Key's last argument tells a press from a release, so one letter is deleted here, not two:
  // "héllo" becomes "héll". The é takes two bytes in UTF-8 but counts as one character.
  input.Text(next(), "héllo").Key(next() + 1, KeyCode::Backspace, true).Key(next() + 2, KeyCode::Backspace, false);
  input.Key(next() + 3, KeyCode::Home, true).Text(next() + 4, ">");
  RunScript();
  EXPECT_EQ(field->text(), ">héll");
  EXPECT_EQ(field->caretPosition(), 1);
  EXPECT_EQ(field->textComponent->text, ">héll");
  input.Key(next(), KeyCode::Return, true);
  RunScript();
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(Input::textInputActive());
  EXPECT_EQ(ended, (std::vector<std::string>{">héll"}));
}

TEST_F(FieldTest, LimitsEscapeAndAPressElsewhere) {
  field->characterLimit = 4;
  input.Tap(next(), Screen({0, 0}));
  // The limit cuts the text to four characters. The newline inside typed text does not end the
  // edit, or "abcd" would appear in ended.
  input.Text(next() + 2, "abcdefg\n");
  RunScript();
  EXPECT_EQ(field->text(), "abcd");
  input.Key(next(), KeyCode::Escape, true);
  RunScript();
  EXPECT_EQ(field->text(), "");  // as it was when focused
  input.Tap(next(), Screen({0, 0})).Text(next() + 2, "xy").Tap(next() + 3, Screen({0, 600}));
  RunScript();
  EXPECT_FALSE(field->isFocused());
  // Escape ends the edit too and reports the restored empty text; the press outside the field
  // keeps and reports "xy".
  EXPECT_EQ(ended, (std::vector<std::string>{"", "xy"}));
}

TEST_F(ControlsTest, DropdownOpensChoosesAndCloses) {
  UIImage* bg = Image("Dropdown", {0, 0}, {400, 100});
  auto* dd = bg->sceneObject().AddComponent<Dropdown>();
  dd->options = {"Easy", "Normal", "Hard"};
  // With rows of 100 the centre of item 2 is 2 * 100 + 50 = 250 below the top of the first row,
  // the last term of the tap position below.
  dd->itemHeight = 100;
  auto* caption = Rect("Caption", {0, 0}, {300, 100}, &bg->sceneObject()).sceneObject().AddComponent<UIText>();
  dd->captionText = caption;
  std::vector<int> changes;
  dd->onValueChanged.Subscribe([&](int v) { changes.push_back(v); });
  engine->Frame();
  EXPECT_EQ(caption->text, "Easy");

  input.Tap(next(), Screen({0, 0}));
  RunScript();
  ASSERT_TRUE(dd->expanded());
  ASSERT_EQ(dd->items().size(), 3u);
  // The list hangs under the control: item 2 is centred 6 + 8 + 250 below its bottom edge.
  input.Tap(next(), Screen({0, -50 - 6 - 8 - 250}));
  RunScript();
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(caption->text, "Hard");
  EXPECT_EQ(changes, (std::vector<int>{2}));

  // A click outside the open list closes it without a change.
  input.Tap(next(), Screen({0, 0})).Tap(next() + 3, Screen({0, 700}));
  RunScript();
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(changes.size(), 1u);
  // Three options allow 0 to 2; an index beyond them leaves the value at 2.
  dd->SetValue(99);
  EXPECT_EQ(dd->value(), 2);
}

}  // namespace
