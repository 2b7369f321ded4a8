#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/Renderable.h"

namespace platform {

/// A value drawn uniformly between two bounds (equal bounds: a constant).
struct MinMaxFloat {
  float min = 0.0f, max = 0.0f;
  MinMaxFloat() = default;
  MinMaxFloat(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads as a float
  MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

struct MinMaxColor {
  glm::vec4 min{1.0f}, max{1.0f};
  MinMaxColor() = default;
  MinMaxColor(const glm::vec4& constant) : min(constant), max(constant) {}  // NOLINT
  MinMaxColor(const glm::vec4& a, const glm::vec4& b) : min(a), max(b) {}
};

/// Particles emitted at once, `time` seconds into each cycle of the system, `cycleCount` times
/// `repeatInterval` apart.
struct ParticleBurst {
  float time = 0.0f;
  int minCount = 30;
  int maxCount = 30;
  int cycleCount = 1;
  float repeatInterval = 0.01f;
};

/// One live particle, as GetParticles reads and SetParticles writes it. Positions and velocities
/// are in the system's simulation space.
struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float startSize = 1.0f;  ///< drawn size; 0 hides the particle
  glm::vec4 startColor{1.0f};
  float startLifetime = 1.0f;
  float remainingLifetime = 1.0f;  ///< the particle dies when this reaches 0
  uint32_t randomSeed = 0;
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Point, Sphere, Cone };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
/// What happens to the object once the system has stopped and its last particle has died.
enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleRenderMode { Billboard, Mesh };

/// Emits, moves and draws particles. It simulates in Update with the engine's frame time, so it
/// runs headless with a fixed delta. Deactivating its object clears it; it plays again when
/// re-enabled if `main.playOnAwake`.
class ParticleSystem : public Renderable {
 public:
  struct MainModule {
    float duration = 5.0f;
    bool loop = true;
    MinMaxFloat startLifetime{5.0f};
    MinMaxFloat startSpeed{5.0f};
    MinMaxFloat startSize{1.0f};
    MinMaxColor startColor{glm::vec4(1.0f)};
    /// Multiplies a gravity of 9.81 down (world -y).
    float gravityModifier = 0.0f;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    bool playOnAwake = true;
    int maxParticles = 1000;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    ParticleStopAction stopAction = ParticleStopAction::None;
  };
  struct EmissionModule {
    bool enabled = true;
    /// Particles per second while emitting.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    [[nodiscard]] int burstCount() const { return static_cast<int>(bursts.size()); }
    /// The burst at `index`; throws std::out_of_range past the end.
    [[nodiscard]] const ParticleBurst& GetBurst(int index) const;
    void SetBurst(int index, const ParticleBurst& burst);
  };
  /// Where particles start and which way they leave: a point (every direction), a sphere volume
  /// (outwards), or a cone around the local +y axis from a disc of `radius`.
  struct ShapeModule {
    bool enabled = true;
    ParticleShape shapeType = ParticleShape::Cone;
    float angle = 25.0f;
    float radius = 1.0f;
  };
  /// Slows particles that are faster than `limit`; `dampen` is the share of the excess removed
  /// per 1/60 s (1: a hard cap).
  struct LimitVelocityModule {
    bool enabled = false;
    float limit = 1.0f;
    float dampen = 1.0f;
  };
  /// Tints particles from white at birth to `endColor` at death.
  struct ColorOverLifetimeModule {
    bool enabled = false;
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  };
  struct RendererModule {
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    /// The mesh drawn for each particle in Mesh mode (with the renderer's material).
    std::shared_ptr<Mesh> mesh;
  };

  ParticleSystem();

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  LimitVelocityModule limitVelocityOverLifetime;
  ColorOverLifetimeModule colorOverLifetime;
  RendererModule renderer;
  /// Seeds the random draws at each start from stopped: the same system plays the same way.
  uint32_t randomSeed = 1;

  /// Starts (from stopped: at time 0, keeping live particles) or resumes (from paused).
  void Play();
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Pause();
  /// Removes every live particle.
  void Clear();
  /// Emits `count` particles now, whether or not the system plays.
  void Emit(int count);
  /// Advances the system by `dt` seconds, as a frame does.
  void Simulate(float dt);

  [[nodiscard]] bool isPlaying() const { return state_ == State::Playing; }
  [[nodiscard]] bool isPaused() const { return state_ == State::Paused; }
  /// Playing and still inside its duration (or looping).
  [[nodiscard]] bool isEmitting() const;
  /// Not playing and no particle left.
  [[nodiscard]] bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
  [[nodiscard]] bool IsAlive() const { return !isStopped(); }
  /// Seconds into the current cycle.
  [[nodiscard]] float time() const { return time_; }
  [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }

  /// Copies the live particles into `out` (as many as fit) and returns how many were copied.
  int GetParticles(std::span<Particle> out) const;
  /// Replaces the live particles with these (at most maxParticles; dead ones go at the next step).
  void SetParticles(std::span<const Particle> particles);

  [[nodiscard]] Bounds bounds() const override;
  void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;

  /// The transparent soft-disc material billboards use when none is set.
  [[nodiscard]] static const std::shared_ptr<Material>& DefaultMaterial();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class State { Stopped, Playing, Paused };
  float Random01();
  float Draw(const MinMaxFloat& v);
  void EmitOne(const glm::mat4& toWorld, const glm::quat& rotation);
  /// Bursts due in [from, to) of the cycle.
  void EmitBursts(float from, float to);
  void FinishIfDone();

  State state_ = State::Stopped;
  float time_ = 0.0f;
  float rateAccumulator_ = 0.0f;
  bool emittingDone_ = false;
  bool stopActionPending_ = false;
  uint32_t rng_ = 1;
  std::vector<Particle> particles_;
  std::vector<InstanceData> instances_;
  long long warmFrame_ = 0;  ///< the frame it first drew in (perhaps empty), so its program is built
};

}  // namespace platform
