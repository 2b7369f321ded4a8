#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

/// A GLSL ES 3.00 program read from <assets>/shaders/<name>.vert and <name>.frag. Creating one needs
/// no GL; the program is compiled when the renderer first draws with it. A shader whose files are
/// missing or do not compile is reported once (file and compiler log) and its draws are skipped.
///
/// Material properties reach the shader as uniforms of the same name ("_Color", "_MainTex",
/// "_FrequenceX"); the renderer also sets the built-ins listed in assets/shaders/README.md.
///
/// A line `#pragma switch _Name` in either file makes the float property _Name a switch: the
/// program is compiled once per combination of switches in use, with `#define _Name_ON 1` for each
/// one whose value is above 0.5. A software rasteriser runs both sides of a branch on a uniform, so
/// a rarely taken branch costs every pixel unless it is compiled out.
class Shader {
 public:
  /// Variants compiled from the same files with a define ahead of the source.
  enum Variant { kPlain = 0, kInstanced = 1, kVariantCount = 2 };
  /// Built-in uniforms the renderer sets.
  enum Builtin {
    kModel, kViewProj, kView, kNormalMatrix, kCameraPos, kCameraRight, kCameraUp, kLightDir, kLightColor,
    kAmbient, kFogColor, kFog, kTime, kBuiltinCount
  };

  /// The shared shader of that name (made on first use; the files are read when first compiled).
  [[nodiscard]] static std::shared_ptr<Shader> Find(const std::string& name);

  explicit Shader(std::string name);
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  ~Shader();

  [[nodiscard]] const std::string& name() const { return name_; }

  struct Uniform {
    int location = -1;
    uint32_t type = 0;  ///< the GL type (GL_FLOAT, GL_FLOAT_VEC4, GL_SAMPLER_2D, ...)
  };
  struct Program {
    uint32_t id = 0;
    uint64_t context = 0;
    bool failed = false;
    bool fromCache = false;  ///< loaded from a stored binary instead of built from source
    std::array<int, kBuiltinCount> builtins{};
    std::unordered_map<std::string, Uniform> uniforms;  ///< active non-built-in uniforms by name
  };
  /// Most switches a shader may declare.
  static constexpr size_t kMaxSwitches = 8;
  /// The switch property names, in the order of the bits of a switch mask (read from the files on
  /// first use; empty when they cannot be read).
  [[nodiscard]] const std::vector<std::string>& switches();
  /// Compiles the variant with the switches of `switchMask` on for the live GL context if needed;
  /// null when it cannot be built. Only the renderer calls this, with a context current.
  Program* GetProgram(Variant variant, uint32_t switchMask = 0);
  /// Keeps the binaries of programs built from source in that folder and loads programs from there
  /// first (see ProgramBinaryCache); empty turns it off, which is the default.
  static void SetBinaryCacheFolder(std::filesystem::path folder);

  /// The reason the last build failed, or empty.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  /// Compiles and links (asking the driver to keep the binary retrievable when `keepBinary`); 0 with
  /// error_ set when that fails.
  uint32_t Build(const std::string& vertText, const std::string& fragText, const std::filesystem::path& vertPath,
                 const std::filesystem::path& fragPath, bool keepBinary);

  std::string name_;
  std::unordered_map<uint32_t, Program> programs_;  ///< by variant and switch mask
  std::vector<std::string> switches_;
  bool switchesRead_ = false;
  std::string error_;
};

}  // namespace platform
