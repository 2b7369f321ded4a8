// CPU side of drawing: particle simulation, draw-list building (cull and sort), text layout.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/VertexFormat.h"

using namespace platform;

namespace {

// Times the CPU work behind drawing: stepping particles, building a draw list, laying out text and
// packing vertex data. Each benchmark prepares its input first and then calls the measured
// function directly, without running engine frames. The two that need scene objects make their own
// engine from this definition, with a constant step of 1/60 s.
EngineDef Fixed() {
  EngineDef def;
  def.fixedFrameDelta = 1.0 / 60.0;
  return def;
}

void BM_ParticleSimulate(benchmark::State& state) {
  Engine engine(Fixed());
  auto* ps = engine.CreateObject("fx")->AddComponent<ParticleSystem>();
  const int count = static_cast<int>(state.range(0));
  ps->main.maxParticles = count;
  // At 1/60 s a step, a lifetime of a million seconds lasts about 60 million steps, so particles
  // do not expire and the item count below stays true.
  ps->main.startLifetime = 1e6f;
  ps->main.gravityModifier = 1.0f;
  ps->limitVelocityOverLifetime.enabled = true;
  // With continuous emission off, the particles come from the single Emit call, which exactly
  // fills maxParticles.
  ps->emission.rateOverTime = 0;
  ps->Emit(count);
  for (auto _ : state) ps->Simulate(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticleSimulate)->Arg(100)->Arg(1000)->Arg(10000);

void BM_BuildDrawList(benchmark::State& state) {
  Engine engine(Fixed());
  SceneObject* camObj = engine.CreateObject("cam");
  camObj->transform().localPosition = {0, 10, -20};
  camObj->transform().LookAt({0, 0, 20});
  auto* cam = camObj->AddComponent<Camera>();
  auto mesh = Mesh::Make(ProceduralMesh::Box({1, 1, 1}, glm::vec4(1)));
  auto opaque = Material::Make("lit");
  auto glass = Material::Make("unlit", glm::vec4(1, 1, 1, 0.5f), BlendMode::Transparent);
  const int n = static_cast<int>(state.range(0));
  // Rows of 20 boxes, 3 units apart: i = 45 is column 5 of row 2, so x = -15 and z = 6.
  for (int i = 0; i < n; ++i) {
    SceneObject* o = engine.CreateObject("box");
    // Half of them are spread beyond the view, so culling has work to do.
    o->transform().localPosition = {static_cast<float>(i % 20) * 3.0f - 30.0f, 0, static_cast<float>(i / 20) * 3.0f};
    // One box in four is transparent, so the list mixes both materials; all boxes share one mesh.
    o->AddComponent<MeshRenderer>(mesh, i % 4 == 0 ? glass : opaque);
  }
  size_t drawn = 0;
  for (auto _ : state) {
    auto list = Renderer::BuildDrawList(*cam);
    drawn = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["drawn"] = static_cast<double>(drawn);
  // The rate counts all n boxes looked at, not just those that end up in the list.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildDrawList)->Arg(100)->Arg(1000);

void BM_FontLayout(benchmark::State& state) {
  auto font = Font::Default();
  if (!font) {
    state.SkipWithError("no font");
    return;
  }
  const std::string text = "Keelhart: shove the ship down the winding river to the finish!";
  (void)font->Layout(text, 48);  // glyphs rasterised once
  for (auto _ : state) benchmark::DoNotOptimize(font->Layout(text, 48).quads.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FontLayout);

// What an upload adds on the CPU to shrink a mesh: choosing the forms, then packing normals,
// colours and indices (a canvas batch is ~500 vertices, the river banks ~59,000).
void BM_PackVertexData(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<glm::vec3> normals(n);
  std::vector<glm::vec4> colors(n);
  std::vector<uint32_t> indices(n);
  for (size_t i = 0; i < n; ++i) {
    const float a = static_cast<float>(i) * 0.01f;
    normals[i] = glm::normalize(glm::vec3(std::sin(a), 1.0f, std::cos(a)));
    colors[i] = glm::vec4(0.5f + 0.5f * std::sin(a), 0.8f, 0.2f, 1.0f);
    // Stays below n: with n = 536, i = 100 gives 700 % 536 = 164. Neither size used is a multiple
    // of 7, so each index occurs exactly once, out of order.
    indices[i] = static_cast<uint32_t>((i * 7) % n);
  }
  // All three packs write from the start of this one buffer, each over the last, so it must hold
  // the largest of them.
  std::vector<uint8_t> out(n * 4);
  for (auto _ : state) {
    const gpu::AttribFormat nf = gpu::NormalFormat(normals), cf = gpu::ColorFormat(colors);
    gpu::PackRange(nf, normals.data(), 0, n, out.data());
    gpu::PackRange(cf, colors.data(), 0, n, out.data());
    gpu::PackIndices(indices.data(), 0, n, gpu::IndexBytes(n), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_PackVertexData)->Arg(536)->Arg(58930);

}  // namespace

BENCHMARK_MAIN();
