/*
 * Follows a share along two routes: a window that the test presses itself, and a replacement share
 * sheet that records the requests it is handed. The window route needs frames to run between the
 * call and the checks, while the replacement sheet answers inside the call. The last test also
 * traces the game link from the settings, through a button press, into the text of the request.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/settings/CVTSettings.h"
#include "CorvaneTools/services/share/ShareButton.h"
#include "CorvaneTools/services/share/ShareManager.h"
#include "CorvaneTools/services/share/ShareNativeWindow.h"
#include "CorvaneTools/services/share/ShareSettings.h"
#include "platform/core/Clipboard.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"

namespace {

using namespace CorvaneTools::services;

class ShareTest : public ui_framework_test::UiFrameworkFixture {
 protected:
  void TearDown() override {
    UiFrameworkFixture::TearDown();
  }
  // Runs one frame before the search, so a window asked for by the preceding Share call has come
  // up. The result may be null, so callers assert on it before touching its fields.
  ShareNativeWindow* OpenWindow() {
    Frames(1);
    return engine->FindObjectOfType<ShareNativeWindow>();
  }
};

TEST_F(ShareTest, OnTheDesktopTheWindowStandsInAndOkAlsoCopiesTheText) {
  platform::Clipboard::SetText("before");
  std::vector<bool> answers;
  // Answers are collected in a vector rather than a flag, so a callback that ran twice would show
  // as an extra entry.
  ShareManager::Share("Beat level 3 in Keelhart!", "Keelhart", [&](bool shared) { answers.push_back(shared); });
  ShareNativeWindow* w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title->text, "Keelhart");
  EXPECT_TRUE(w->title->sceneObject().activeSelf());
  EXPECT_EQ(w->text->text, "Beat level 3 in Keelhart!");
  EXPECT_TRUE(answers.empty());
  w->okButton->Press();
  Frames(2);
  EXPECT_EQ(engine->FindObjectOfType<ShareNativeWindow>(true), nullptr);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(ShareNativeWindow::success);
  EXPECT_EQ(platform::Clipboard::GetText(), "Beat level 3 in Keelhart!");

  // Cancelled: nothing shared, nothing copied; an empty title shows no header.
  ShareManager::Share("Second text", [&](bool shared) { answers.push_back(shared); });
  w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->title->sceneObject().activeSelf());
  w->cancelButton->Press();
  Frames(2);
  EXPECT_EQ(engine->FindObjectOfType<ShareNativeWindow>(true), nullptr);
  // The vector still holds the first share's answer, so this checks both the order and that
  // cancelling answered exactly once.
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_FALSE(ShareNativeWindow::success);
  EXPECT_EQ(platform::Clipboard::GetText(), "Beat level 3 in Keelhart!");

  // Without an answer wanted, the window still works.
  ShareManager::Share("Third");
  w = OpenWindow();
  ASSERT_NE(w, nullptr);
  w->okButton->Press();
  Frames(2);
  EXPECT_EQ(platform::Clipboard::GetText(), "Third");
}

TEST_F(ShareTest, TheShareSheetGetsATitleAndSubjectOnlyForATitleThatIsNotEmpty) {
  std::vector<ShareRequest> requests;
  // This sheet replies before Share returns, so no frames are needed. The second share below
  // passes no callback, hence the test of done before calling it.
  ShareManager::SetShareSheet([&](const ShareRequest& r, ShareManager::OnResponse done) {
    requests.push_back(r);
    if (done) done(false);
  });
  // Starts without a value, so an answer of false can be told from a callback that never ran.
  std::optional<bool> answer;
  ShareManager::Share("text", "", [&](bool shared) { answer = shared; });
  ShareManager::Share("text", "Title");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].title.has_value());
  EXPECT_FALSE(requests[0].subject.has_value());
  EXPECT_EQ(requests[1].title, "Title");
  EXPECT_EQ(requests[1].subject, "Title");
  EXPECT_EQ(answer, false);
}

TEST_F(ShareTest, TheGameLinkAndTheShareButton) {
  // In the last name the dot and the space after it each become a dash, which gives two in a row,
  // whereas the space, dash and space of the second name shrink to one.
  const struct {
    const char* name;
    const char* id;
  } names[] = {
      {"Keelhart", "Keelhart/id42"},
      {"Keelhart - Tug Boat", "Keelhart-Tug-Boat/id42"},  // a spaced dash is one dash
      {"Tug. Boat 3.0", "Tug--Boat-3-0/id42"},
  };
  for (const auto& n : names) EXPECT_EQ(ShareSettings::GameId(n.name, "42"), n.id) << n.name;

  ShareSettings::UseDefaults().gameNameIOS = "Keelhart - River Tug";
  CVTSettings::UseDefaults().appleAppId = "1234567890";
  // The name loses its spaced dash and its space by the GameId rule, and the app id follows "/id".
  const std::string link = "https://apps.apple.com/us/app/Keelhart-River-Tug/id1234567890";
  EXPECT_EQ(ShareSettings::instance().gameLink(), link);

  std::vector<ShareRequest> requests;
  ShareManager::SetShareSheet([&](const ShareRequest& r, ShareManager::OnResponse done) {
    requests.push_back(r);
    EXPECT_FALSE(done);
  });
  platform::Button* b = platform::UIFactory::CreateButton(canvasObject, "Share", "Share", {300, 120}, {1, 1, 1, 1});
  auto* share = b->sceneObject().AddComponent<ShareButton>();
  share->title = "Keelhart";
  share->text = "I parked the ship!";
  b->Press();
  // The flag is read at the press, so the same component sends the link the first time and the
  // bare text the second.
  share->addGameLink = false;
  b->Press();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].text, "I parked the ship!\n" + link);
  EXPECT_EQ(requests[0].title, "Keelhart");
  EXPECT_EQ(requests[1].text, "I parked the ship!");
}

}  // namespace
