/*
 * Simulates particles on the CPU and hands the live ones to the renderer as a single instanced
 * draw. Update passes the frame time to Simulate, which ages and moves what is alive, emits by
 * rate and by bursts through Emit and EmitOne, and ends in FinishIfDone, where a finished system
 * runs its stop action. CollectDraws turns the same particle list into instance data. The random
 * draws share one generator state, so adding or reordering a draw changes how a given seed plays.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ProceduralMesh.h"

namespace platform {
namespace {

constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f};
constexpr int kMaxParticlesCap = 1'000'000;

const std::shared_ptr<Mesh>& BillboardQuad() {
  static const std::shared_ptr<Mesh> quad = Mesh::Make(ProceduralMesh::Quad(1.0f, 1.0f), "ParticleQuad");
  return quad;
}

}  // namespace

const ParticleBurst& ParticleSystem::EmissionModule::GetBurst(int index) const {
  if (index < 0 || index >= burstCount())
    throw std::out_of_range("burst " + std::to_string(index) + " of " + std::to_string(burstCount()));
  return bursts[static_cast<size_t>(index)];
}

void ParticleSystem::EmissionModule::SetBurst(int index, const ParticleBurst& burst) {
  if (index < 0) throw std::out_of_range("burst " + std::to_string(index));
  // Gaps are filled with default bursts: setting index 2 on an empty list also creates bursts 0
  // and 1, which emit 30 particles at time 0 like any others.
  if (static_cast<size_t>(index) >= bursts.size()) bursts.resize(static_cast<size_t>(index) + 1);
  bursts[static_cast<size_t>(index)] = burst;
}

ParticleSystem::ParticleSystem() { sortingOrder = 0; }

const std::shared_ptr<Material>& ParticleSystem::DefaultMaterial() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = Material::Make("particle", glm::vec4(1.0f), BlendMode::Transparent);
    mat->name = "DefaultParticle";
    mat->cullMode = CullMode::Off;
    return mat;
  }();
  return m;
}

// The generator only shifts and xors its state, so a state of 0 would stay 0 for good; seed 0 is
// therefore replaced by 1.
void ParticleSystem::Awake() { rng_ = randomSeed ? randomSeed : 1; }

void ParticleSystem::OnEnable() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  state_ = State::Stopped;
  // Dropping the pending flag means that a system switched off from outside does not run its stop
  // action.
  stopActionPending_ = false;
  particles_.clear();
}

void ParticleSystem::Update() {
  if (state_ == State::Paused) return;
  // A stopped system with live particles goes on simulating, so that they can die out and
  // FinishIfDone gets its turn.
  if (state_ == State::Stopped && particles_.empty()) return;
  const Engine& e = sceneObject().engine();
  Simulate(main.useUnscaledTime ? e.unscaledDeltaTime() : e.deltaTime());
}

void ParticleSystem::Play() {
  if (state_ == State::Playing) return;
  // Resuming from a pause skips this reset, so the time, the fractional particle and the random
  // sequence carry on where they were.
  if (state_ == State::Stopped) {
    time_ = 0.0f;
    rateAccumulator_ = 0.0f;
    emittingDone_ = false;
    rng_ = randomSeed ? randomSeed : 1;
  }
  state_ = State::Playing;
  stopActionPending_ = true;
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  state_ = State::Stopped;
  emittingDone_ = true;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
  // If no particle is left, the stop action runs inside this call; otherwise a later Simulate runs
  // it once the last one dies.
  FinishIfDone();
}

void ParticleSystem::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void ParticleSystem::Clear() { particles_.clear(); }

bool ParticleSystem::isEmitting() const { return state_ == State::Playing && !emittingDone_; }

float ParticleSystem::Random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result stays below 1: the largest is
  // 16777215/16777216.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

float ParticleSystem::Draw(const MinMaxFloat& v) { return v.min + (v.max - v.min) * Random01(); }

void ParticleSystem::EmitOne(const glm::mat4& toWorld, const glm::quat& rotation) {
  const int cap = std::clamp(main.maxParticles, 0, kMaxParticlesCap);
  // A full system returns before drawing any random number, so rejected particles leave the
  // sequence untouched.
  if (static_cast<int>(particles_.size()) >= cap) return;
  glm::vec3 pos(0.0f), dir(0.0f, 1.0f, 0.0f);
  auto randomDirection = [this] {
    // A uniform height plus a uniform angle spreads directions evenly over the sphere; two uniform
    // angles would crowd them at the poles.
    const float z = Random01() * 2.0f - 1.0f, a = Random01() * glm::two_pi<float>();
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return glm::vec3(r * std::cos(a), z, r * std::sin(a));
  };
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleShape::Point:
        dir = randomDirection();
        break;
      case ParticleShape::Sphere:
        dir = randomDirection();
        // Volume grows with the cube of the radius, so the cube root gives an even fill: a draw of
        // 0.5 lands at 0.79 of the radius.
        pos = dir * shape.radius * std::cbrt(Random01());
        break;
      case ParticleShape::Cone: {
        // The square root does the same for the disc's area: a draw of 0.25 lands at half the
        // radius.
        const float a = Random01() * glm::two_pi<float>(), r = shape.radius * std::sqrt(Random01());
        pos = {r * std::cos(a), 0.0f, r * std::sin(a)};
        const float spread = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f)) * std::sqrt(Random01());
        const float b = Random01() * glm::two_pi<float>();
        dir = {std::sin(spread) * std::cos(b), std::cos(spread), std::sin(spread) * std::sin(b)};
        break;
      }
    }
  }
  Particle p;
  // The floor keeps the lifetime above zero, because CollectDraws divides by it.
  p.startLifetime = std::max(1e-4f, Draw(main.startLifetime));
  p.remainingLifetime = p.startLifetime;
  p.startSize = Draw(main.startSize);
  // One draw serves all four channels, so the colour lies on the line between the two bounds
  // instead of mixing channels at random.
  const float t = Random01();
  p.startColor = main.startColor.min + (main.startColor.max - main.startColor.min) * t;
  p.randomSeed = rng_;
  const float speed = Draw(main.startSpeed);
  // In world space the object's transform is applied once, at birth, so later moves of the object
  // leave the particle behind. In local space it is applied at draw time.
  if (main.simulationSpace == ParticleSimulationSpace::World) {
    p.position = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
    p.velocity = rotation * dir * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  const glm::mat4 toWorld = transform().localToWorldMatrix();
  const glm::quat rotation = transform().rotation();
  for (int i = 0; i < count; ++i) EmitOne(toWorld, rotation);
}

void ParticleSystem::EmitBursts(float from, float to) {
  if (!emission.enabled) return;
  for (const ParticleBurst& b : emission.bursts) {
    const int cycles = std::clamp(b.cycleCount, 1, 10'000);
    for (int k = 0; k < cycles; ++k) {
      const float t = b.time + static_cast<float>(k) * std::max(b.repeatInterval, 1e-4f);
      // The window is half open, so a burst lying exactly where one step ends and the next begins
      // fires once, in the later step.
      if (t < from || t >= to) continue;
      const int lo = std::max(0, std::min(b.minCount, b.maxCount)), hi = std::max(0, std::max(b.minCount, b.maxCount));
      // With bounds 2 and 4 the draw is scaled by 3 and truncated to 0, 1 or 2, giving 2, 3 or 4
      // with equal chance.
      const int n = lo + static_cast<int>(Random01() * static_cast<float>(hi - lo + 1));
      Emit(std::min(n, hi));
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  dt *= std::max(0.0f, main.simulationSpeed);
  if (!(dt >= 0.0f)) return;  // also rejects NaN

  // Age and move the particles that were already alive; newborn ones start where they are emitted.
  glm::vec3 gravity = kGravity * main.gravityModifier;
  if (main.simulationSpace == ParticleSimulationSpace::Local)
    gravity = glm::inverse(transform().rotation()) * gravity;
  // Makes the damping independent of the frame rate: with dampen 0.5 a step of 1/60 s removes half
  // the excess speed and one of 1/30 s removes 0.75, the same as two short steps.
  const float damp = 1.0f - std::pow(1.0f - std::clamp(limitVelocityOverLifetime.dampen, 0.0f, 1.0f), dt * 60.0f);
  std::erase_if(particles_, [&](Particle& p) {
    p.remainingLifetime -= dt;
    if (!(p.remainingLifetime > 0.0f)) return true;
    p.velocity += gravity * dt;
    if (limitVelocityOverLifetime.enabled) {
      const float speed = glm::length(p.velocity), limit = std::max(0.0f, limitVelocityOverLifetime.limit);
      // Speed 10 with limit 2 and damp 0.5 loses 4 of its excess 8, so the velocity is scaled by
      // 0.6.
      if (speed > limit && speed > 0.0f) p.velocity *= (speed - (speed - limit) * damp) / speed;
    }
    p.position += p.velocity * dt;
    return false;
  });

  if (state_ == State::Playing && !emittingDone_) {
    const float duration = std::max(main.duration, 0.01f);
    float from = time_, to = time_ + dt;
    // Each pass covers the part of the step that falls in one cycle: with duration 5, time 4.9 and
    // dt 0.3 it emits for [4.9, 5) and then for [0, 0.2). The guard bounds the passes when a huge
    // step spans very many short cycles.
    for (int guard = 0; guard < 1000; ++guard) {
      const float end = std::min(to, duration);
      if (emission.enabled) {
        rateAccumulator_ += std::max(0.0f, emission.rateOverTime) * (end - from);
        // Whole particles are taken out and the fraction is kept: rate 10 at 60 steps a second
        // adds about 0.17 a step, so one appears roughly every sixth step. The upper bound keeps
        // the conversion to int in range.
        const int n = static_cast<int>(std::min(rateAccumulator_, 1e6f));
        rateAccumulator_ -= static_cast<float>(n);
        Emit(n);
      }
      EmitBursts(from, end);
      if (to < duration) {
        time_ = to;
        break;
      }
      if (!main.loop) {
        time_ = duration;
        emittingDone_ = true;
        break;
      }
      to -= duration;
      from = 0.0f;
      time_ = 0.0f;
    }
  }
  FinishIfDone();
}

void ParticleSystem::FinishIfDone() {
  if (!particles_.empty()) return;
  if (state_ == State::Playing && emittingDone_) state_ = State::Stopped;
  if (state_ != State::Stopped || !stopActionPending_) return;
  // Cleared before the action runs, so one Play leads to at most one stop action. Both callers do
  // nothing after this method, since the action may disable or destroy their object.
  stopActionPending_ = false;
  switch (main.stopAction) {
    case ParticleStopAction::None:
      break;
    case ParticleStopAction::Disable:
      sceneObject().SetActive(false);
      break;
    case ParticleStopAction::Destroy:
      sceneObject().engine().Destroy(&sceneObject());
      break;
  }
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  const size_t n = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), n, out.begin());
  return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in) {
  const size_t cap = static_cast<size_t>(std::clamp(main.maxParticles, 0, kMaxParticlesCap));
  particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), cap)));
}

Bounds ParticleSystem::bounds() const {
  const glm::mat4 m = main.simulationSpace == ParticleSimulationSpace::Local ? transform().localToWorldMatrix() : glm::mat4(1.0f);
  // With no particles the bounds shrink to the object's position, so culling still has a point to
  // test and CollectDraws can be reached for its empty draw.
  if (particles_.empty()) return {glm::vec3(transform().localToWorldMatrix()[3]), glm::vec3(0.0f)};
  glm::vec3 mn(particles_[0].position), mx(mn);
  for (const Particle& p : particles_) {
    const glm::vec3 h(std::abs(p.startSize) * 0.5f);
    mn = glm::min(mn, p.position - h);
    mx = glm::max(mx, p.position + h);
  }
  return Bounds::FromMinMax(mn, mx).Transformed(m);
}

void ParticleSystem::CollectDraws(const Camera& camera, std::vector<DrawItem>& out) {
  instances_.clear();
  for (const Particle& p : particles_) {
    if (!(p.startSize > 0.0f)) continue;
    glm::vec4 c = p.startColor;
    if (colorOverLifetime.enabled) {
      // Runs from 0 at birth to 1 at death: with 1 s left of 4 it is 0.75, which takes the default
      // end colour's alpha factor to 0.25.
      const float age = 1.0f - std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
      c *= glm::mix(glm::vec4(1.0f), colorOverLifetime.endColor, age);
    }
    instances_.push_back({glm::vec4(p.position, p.startSize), c});
  }
  if (instances_.empty()) {
    // Before its first particle, one empty draw (a particle of size 0 covers no pixel) builds the
    // program while the screen is still: a software GL compiles it at first draw, long enough to
    // stall the frame the first burst shows in. Not in the first frame, which is shown sooner.
    // Draws may be collected more than once a frame: the whole of that frame gets the empty draw.
    const long long frame = sceneObject().engine().frameCount();
    if (frame < 2 || (warmFrame_ != 0 && warmFrame_ != frame)) return;
    warmFrame_ = frame;
    instances_.push_back({glm::vec4(0.0f), glm::vec4(0.0f)});
  } else if (warmFrame_ == 0) {
    warmFrame_ = sceneObject().engine().frameCount();
  }
  const bool billboard = renderer.renderMode == ParticleRenderMode::Billboard;
  const Mesh* mesh = billboard ? BillboardQuad().get() : renderer.mesh.get();
  // Mesh mode has no fallback material, so without a shared one nothing is drawn.
  const Material* mat = sharedMaterial ? sharedMaterial.get() : billboard ? DefaultMaterial().get() : nullptr;
  if (!mesh || !mat) return;
  const glm::mat4 model =
      main.simulationSpace == ParticleSimulationSpace::Local ? transform().localToWorldMatrix() : glm::mat4(1.0f);
  DrawItem d = MakeDraw(camera, mesh, mat, model);
  // The draw points at this member, so it must be issued before the next CollectDraws refills the
  // list.
  d.instances = &instances_;
  out.push_back(d);
}

}  // namespace platform
