// CPU side of a UI frame: the layout pass and the batch rebuild of the whole UI gallery, static
// (nothing changed since the last frame) and with one label changing every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneTools/ui/UiGallery.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Input.h"
#include "platform/ui/UIText.h"

using namespace platform;

namespace {

struct Gallery {
  Engine engine{EngineDef{1.0 / 60.0}};
  Gallery() {
    Screen::SetSize(540, 960);
    CorvaneTools::ui::UiGallery::Build(engine);
    for (int i = 0; i < 3; ++i) engine.Frame();
  }
  // What a drawn frame asks of every canvas: its layout, then its batches.
  void LayoutAndBatches() {
    for (Canvas* c : Canvas::AllInDrawOrder())
      if (auto* cr = c->GetComponent<CanvasRenderer>()) cr->Rebuild();
  }
};

void BM_UiGalleryStatic(benchmark::State& state) {
  Gallery g;
  for (auto _ : state) g.LayoutAndBatches();
}
BENCHMARK(BM_UiGalleryStatic);

void BM_UiGalleryOneLabelChanging(benchmark::State& state) {
  Gallery g;
  UIText* label = nullptr;
  for (Canvas* c : Canvas::AllInDrawOrder())
    for (UIText* t : c->sceneObject().GetComponentsInChildren<UIText>())
      if (!label) label = t;
  int n = 0;
  for (auto _ : state) {
    if (label) label->text = std::to_string(n++);
    g.LayoutAndBatches();
  }
}
BENCHMARK(BM_UiGalleryOneLabelChanging);

}  // namespace

BENCHMARK_MAIN();
