/*
 * Checks how balance values held by components travel as text: out to a string, file or clipboard,
 * back in through Import, and into the editor rows of the debug tab. Two small settings types
 * stand for a game's balance, and Make creates one component of each. Tests change a value after
 * exporting it, so a later match proves that the import wrote it. An import either applies as a
 * whole or changes nothing, and components created outside release builds pick up a saved file by
 * themselves.
 */
#include "CorvaneTools/devtools/ConfigExportImport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace cbal {

enum class Mode { Calm, Rough };
BOOST_DESCRIBE_ENUM(Mode, Calm, Rough)

struct Wave {
  float height = 1.0f;
  int count = 3;
};
BOOST_DESCRIBE_STRUCT(Wave, (), (height, count))

class Tuning : public CorvaneTools::devtools::BalanceSettings<Tuning> {
 public:
  // These defaults are expected again below, in the editor rows and where no saved balance is
  // applied.
  float speed = 2.5f;
  double drag = 0.125;
  int hp = 5;
  bool enabled = true;
  Mode mode = Mode::Calm;
  // The two waves differ, so a mix-up of list elements would show.
  std::vector<Wave> waves{Wave{}, Wave{2.0f, 4}};
  // Export and the editors reach members through this description, and the rows appear in the
  // order given here.
  BOOST_DESCRIBE_CLASS(Tuning, (), (speed, drag, hp, enabled, mode, waves), (), ())
};

class Money : public CorvaneTools::devtools::BalanceSettings<Money> {
 public:
  int perLevel = 10;
  float bonus = 0.5f;
  BOOST_DESCRIBE_CLASS(Money, (), (perLevel, bonus), (), ())
};

}  // namespace cbal

namespace {
using platform::SceneObject;

using CorvaneTools::devtools::ConfigExportImport;
using CorvaneTools::services::BuildModeSettings;
using CorvaneTools::services::BuildModeType;

class ConfigExportImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before a test calls Make, because creating the components may already read a saved
    // balance from this folder.
    platform::Application::SetPersistentDataPath(dir.path());
    BuildModeSettings::UseDefaults()._mode = BuildModeType::Develop;
  }
  void Make() {
    platform::Engine::BuildScope scope(engine);
    // Created before Money, yet its block comes second: the export sorts by type name, not by
    // creation.
    tuning = engine.CreateObject("tug")->AddComponent<cbal::Tuning>();
    money = engine.CreateObject("money")->AddComponent<cbal::Money>();
  }

  test_support::TempDir dir;
  platform::Engine engine;
  cbal::Tuning* tuning = nullptr;
  cbal::Money* money = nullptr;
};

TEST_F(ConfigExportImportTest, ExportWritesOneBlockPerComponentSortedByTypeAndImportsBackUnchanged) {
  Make();
  const std::string text = ConfigExportImport::Export();
  EXPECT_EQ(text.rfind("Money:\n{", 0), 0u) << text;
  EXPECT_NE(text.find("\n\nTuning:\n{"), std::string::npos);
  EXPECT_EQ(ConfigExportImport::GetConfigsCount(text), 2);
  // Text without blocks is reported as -1, not 0.
  EXPECT_EQ(ConfigExportImport::GetConfigsCount(""), -1);

  tuning->speed = 0.1f;  // not representable exactly: the text must carry it to the bit
  tuning->waves[1].height = 7.25f;
  money->bonus = 1.0f / 3.0f;
  const std::string tuned = ConfigExportImport::Export();
  tuning->speed = 9;
  // Emptied on purpose, so the import has to grow the list again and not just fill in existing
  // elements.
  tuning->waves = {};
  money->bonus = 0;
  const auto r = ConfigExportImport::Import(tuned);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.applied, 2);
  EXPECT_EQ(tuning->speed, 0.1f);
  ASSERT_EQ(tuning->waves.size(), 2u);
  EXPECT_EQ(tuning->waves[1].height, 7.25f);
  EXPECT_EQ(money->bonus, 1.0f / 3.0f);
  // Exporting once more must give the same text, which also covers the fields not compared above.
  EXPECT_EQ(ConfigExportImport::Export(), tuned);
}

TEST_F(ConfigExportImportTest, WindowsLineEndsAndBlocksInAnotherOrderImportTheSame) {
  Make();
  // The blocks stand in the reverse of the export order, so they have to be matched by type name.
  // The mode is given by its name.
  const std::string text =
      "Tuning:\r\n{\"speed\": 1.5, \"mode\": \"Rough\"}\r\n\r\n"
      "Money:\r\n{\"perLevel\": 40}\r\n\r\n";
  EXPECT_EQ(ConfigExportImport::GetConfigsCount(text), 2);
  const auto r = ConfigExportImport::Import(text);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(tuning->speed, 1.5f);
  EXPECT_EQ(tuning->mode, cbal::Mode::Rough);
  EXPECT_EQ(money->perLevel, 40);
}

TEST_F(ConfigExportImportTest, AFaultyBlockChangesNothingAndNamesTheBlockAndField) {
  Make();
  struct Case {
    const char* text;
    const char* error;
  };
  // In the first two cases a valid Money block comes before the faulty one, so applying blocks one
  // by one would already have changed perLevel. Blocks are numbered from 1, and a nested field is
  // named by its path, as in waves[0].hieght. 4294967296 is 2^32 and would wrap to 0 in 32 bits,
  // and 1e300 is beyond the float range. The second Money block has no component left to go to.
  for (const Case& c : {
           Case{"Money:\n{\"perLevel\": 1}\n\nTuning:\n{\"speed\": 3, \"hp\": \"five\"}\n\n", "block 2 (Tuning): field 'hp'"},
           Case{"Money:\n{\"perLevel\": 1}\n\nTuning:\n{\"speed\": \n\n", "block 2 (Tuning) is not valid JSON"},
           Case{"Money:\n{\"perLevel\": 1, \"bonsu\": 2}\n\n", "block 1 (Money): unknown field 'bonsu'"},
           Case{"Tuning:\n{\"waves\": [{\"hieght\": 1}]}\n\n", "unknown field 'waves[0].hieght'"},
           Case{"Money:\n{\"perLevel\": 4294967296}\n\n", "field 'perLevel' should be an integer in range"},
           Case{"Tuning:\n{\"speed\": 1e300}\n\n", "field 'speed' should be a number in range"},
           Case{"Tuning:\n{\"mode\": \"Stormy\"}\n\n", "field 'mode'"},
           Case{"Ship:\n{\"HP\": 3}\n\n", "block 1 (Ship): no balance component of that type"},
           Case{"Money:\n{}\n\nMoney:\n{}\n\n", "block 2 (Money): more blocks of that type than components"},
           Case{"{\"perLevel\": 1}\n\n", "block 1 has no \"TypeName:\" line"},
           Case{"Money:\n[1, 2]\n\n", "is not a JSON object"},
       }) {
    SCOPED_TRACE(c.text);
    // Taken anew for each case, then compared with the export after the failed import.
    const std::string before = ConfigExportImport::Export();
    test_support::LogCapture log;
    const auto r = ConfigExportImport::Import(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_TRUE(log.AnyErrorContains("nothing changed"));
    EXPECT_EQ(ConfigExportImport::Export(), before);
  }
}

TEST_F(ConfigExportImportTest, FewerBlocksThanComponentsSetOnlyThoseNamed) {
  Make();
  // The text ends right after the closing brace, so the blank line after the last block is
  // optional.
  const auto r = ConfigExportImport::Import("Tuning:\n{\"hp\": 9}");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.applied, 1);
  EXPECT_EQ(tuning->hp, 9);
  EXPECT_EQ(money->perLevel, 10);
}

TEST_F(ConfigExportImportTest, FileAndClipboardRoundTrip) {
  Make();
  EXPECT_FALSE(ConfigExportImport::saveExists());
  EXPECT_FALSE(ConfigExportImport::TryReadFile());
  money->perLevel = 77;
  ASSERT_TRUE(ConfigExportImport::Save());
  EXPECT_TRUE(ConfigExportImport::saveExists());
  EXPECT_EQ(ConfigExportImport::path(), dir.path() / "SaveBalance.dat");
  // Moves the live value away from the saved one, so the 77 below can only come from the file.
  money->perLevel = 1;
  EXPECT_TRUE(ConfigExportImport::Load().ok);
  EXPECT_EQ(money->perLevel, 77);
  ConfigExportImport::ClearSave();
  EXPECT_FALSE(ConfigExportImport::saveExists());

  // An empty result may mean an empty clipboard as well as none at all. So a probe text is written
  // and read back, and the test is skipped if that finds nothing either.
  if (!platform::Clipboard::GetText().has_value() && (platform::Clipboard::SetText("probe"), !platform::Clipboard::GetText()))
    GTEST_SKIP() << "no clipboard here";
  tuning->hp = 3;
  ConfigExportImport::Copy();
  tuning->hp = 4;
  EXPECT_TRUE(ConfigExportImport::Paste().ok);
  EXPECT_EQ(tuning->hp, 3);
}

// A saved balance is applied once the last component of the set is created, outside release builds.
TEST_F(ConfigExportImportTest, SavedBalanceIsAppliedAtCreationExceptInReleaseBuilds) {
  {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // component is created.
    std::ofstream(ConfigExportImport::path()) << "Money:\n{\"perLevel\": 55}\n\nTuning:\n{\"hp\": 2}\n\n";
  }
  for (BuildModeType mode : {BuildModeType::Develop, BuildModeType::Test, BuildModeType::Release}) {
    SCOPED_TRACE(static_cast<int>(mode));
    BuildModeSettings::UseDefaults()._mode = mode;
    // These calls are static: the text belongs to the type, not to a component, and would
    // otherwise carry over into the next pass.
    cbal::Tuning::ForgetLoadedText();
    cbal::Money::ForgetLoadedText();
    Make();
    // In a release build the defaults 10 and 5 have to survive creation, although the file is
    // there.
    const bool applied = mode != BuildModeType::Release;
    EXPECT_EQ(money->perLevel, applied ? 55 : 10);
    EXPECT_EQ(tuning->hp, applied ? 2 : 5);
    // The buttons work in every build.
    EXPECT_TRUE(ConfigExportImport::Load().ok);
    EXPECT_EQ(money->perLevel, 55);
    // Removed at once, so the next pass has one component of each type again. Both pointers are
    // stale until Make sets them.
    engine.DestroyImmediate(&tuning->sceneObject());
    engine.DestroyImmediate(&money->sceneObject());
  }
}

}  // namespace

#include "CorvaneTools/devtools/ConfigDebugView.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"

namespace {

using CorvaneTools::devtools::ConfigDebugView;
using CorvaneTools::devtools::DebugPanelBoolEditor;
using CorvaneTools::devtools::DebugPanelFloatEditor;
using CorvaneTools::devtools::DebugPanelIntEditor;
using CorvaneTools::devtools::DebugPanelParamEditorLabel;

TEST_F(ConfigExportImportTest, ConfigTabEditsEveryMemberAndShowsImportedValues) {
  Make();
  // The template has to be registered before it can be loaded by its path below.
  ConfigDebugView::RegisterTemplate();
  platform::Canvas* canvas = platform::UIFactory::CreateCanvas(engine, "Canvas");
  SceneObject* tab = engine.Instantiate(*platform::Resources::Load(ConfigDebugView::kTemplatePath), &canvas->sceneObject());
  auto* view = tab->GetComponent<ConfigDebugView>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(ConfigDebugView::instance, view);
  ASSERT_EQ(view->configEditors.size(), 2u);  // "money", then "tug"
  auto* editor = view->configEditors[1].get();
  ASSERT_TRUE(editor->parent);
  ASSERT_EQ(editor->configInstance(), tuning);

  // Turns the rows into text, so that kind, title, value and order are compared in one go. The
  // mode is a plain label here, and a list shows its size, then a label with the index before the
  // fields of each element.
  std::vector<std::string> lines;
  for (auto& row : editor->parent->children()) {
    if (auto* l = row->GetComponent<DebugPanelParamEditorLabel>()) lines.push_back("label " + l->title->text);
    else if (auto* f = row->GetComponent<DebugPanelFloatEditor>()) lines.push_back("float " + f->title->text + " " + f->input->text());
    else if (auto* i = row->GetComponent<DebugPanelIntEditor>()) lines.push_back("int " + i->title->text + " " + i->input->text());
    else if (auto* b = row->GetComponent<DebugPanelBoolEditor>()) lines.push_back("bool " + b->title->text);
    else if (auto* d = row->GetComponent<CorvaneTools::devtools::DebugPanelDoubleEditor>()) lines.push_back("double " + d->title->text + " " + d->input->text());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"float speed 2.5", "double drag 0.125", "int hp 5", "bool enabled", "label mode = Calm",
                                             "label waves(2)", "label 0", "float height 1", "int count 3", "label 1",
                                             "float height 2", "int count 4"}));

  // The second parameter just carries the editor type, which is why the calls pass typed null
  // pointers. The first row with the title wins, so titles should be unique: "height" would give
  // the row of the first wave.
  auto find = [&]<class E>(const std::string& title, E*) -> E* {
    for (auto& row : editor->parent->children())
      if (auto* e = row->GetComponent<E>(); e && e->title->text == title) return e;
    ADD_FAILURE() << "no editor " << title;
    return nullptr;
  };
  auto* speed = find("speed", static_cast<DebugPanelFloatEditor*>(nullptr));
  auto* hp = find("hp", static_cast<DebugPanelIntEditor*>(nullptr));
  auto* enabled = find("enabled", static_cast<DebugPanelBoolEditor*>(nullptr));
  ASSERT_TRUE(speed && hp && enabled);
  // A decimal comma is accepted as well as a point.
  speed->OnEndEdit("1,5");
  EXPECT_EQ(tuning->speed, 1.5f);
  // Not a whole number, so the edit is refused and hp keeps its 5.
  hp->OnEndEdit("2.5");
  EXPECT_EQ(tuning->hp, 5);
  enabled->toggle->SetIsOn(false);
  EXPECT_FALSE(tuning->enabled);

  // The tab is already open, so its input field has to follow the imported value without being
  // built again.
  ASSERT_TRUE(ConfigExportImport::Import("Tuning:\n{\"hp\": 8}\n\n").ok);
  EXPECT_EQ(hp->input->text(), "8");
}

}  // namespace
