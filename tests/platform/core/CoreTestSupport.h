#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace core_test {

using test_support::LogCapture;
using test_support::TempDir;

/// An engine with a fixed frame delta, so that time moves only by frames and nothing sleeps.
inline platform::EngineDef FixedDelta(double seconds = 0.05) {
  platform::EngineDef def;
  def.fixedFrameDelta = seconds;
  return def;
}

/// Writes "<name>.<hook>" into a shared trace for every lifecycle hook.
class Tracer : public platform::Component {
 public:
  Tracer(std::vector<std::string>& trace, std::string name) : trace_(&trace), name_(std::move(name)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const std::string& what) { trace_->push_back(name_ + "." + what); }

 private:
  std::vector<std::string>* trace_;
  std::string name_;
};

}  // namespace core_test
