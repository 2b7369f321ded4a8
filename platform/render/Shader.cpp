/*
 * Turns a shader name into linked GL programs, one for each GL context, variant and switch mask
 * asked for. GetProgram reads both source files, inserts the defines after the version line, then
 * tries the program binary cache and falls back to compiling and linking. The cache folder, driver
 * text and support flag live in one process-wide state that LiveCache refreshes when the live
 * context changes, so it has to run before CacheKey. Failures are remembered per context, which
 * keeps a broken shader from being rebuilt and logged on every draw.
 */
#include "platform/render/Shader.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/render/GpuHandles.h"
#include "platform/render/ProgramBinaryCache.h"

namespace platform {
namespace {

// Indexed by Shader::Builtin, so the order must match that enum; a swapped pair would send values
// to the wrong uniform.
constexpr std::array<const char*, Shader::kBuiltinCount> kBuiltinNames = {
    "u_Model", "u_ViewProj", "u_View", "u_NormalMatrix", "u_CameraPos", "u_CameraRight", "u_CameraUp",
    "u_LightDir", "u_LightColor", "u_Ambient", "u_FogColor", "u_Fog", "u_Time"};

// Exactly 1048576 bytes still passes; the size is checked before anything is read into memory.
constexpr std::uintmax_t kMaxSourceBytes = 1 << 20;

// Fills `out` only once the whole file has been read, and sets `error` on each failure. An empty
// file gets past the stream check and is reported as lacking the version line.
bool ReadSource(const std::filesystem::path& path, std::string& out, std::string& error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "Shader file " + path.string() + " cannot be read: " + ec.message();
    return false;
  }
  if (size > kMaxSourceBytes) {
    error = "Shader file " + path.string() + " is larger than 1 MiB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in) {
    error = "Shader file " + path.string() + " cannot be read";
    return false;
  }
  out = ss.str();
  // The version directive must be the very first bytes: a blank line, comment or byte order mark
  // ahead of it is refused. WithDefines relies on this when it inserts after the first line.
  if (out.rfind("#version 300 es", 0) != 0) {
    error = "Shader file " + path.string() + " does not start with '#version 300 es'";
    return false;
  }
  return true;
}

/// Appends the names of the source's `#pragma switch NAME` lines that are not listed yet.
void ReadSwitches(const std::string& source, std::vector<std::string>& out) {
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string pragma, kind, name;
    if (!(words >> pragma >> kind >> name) || pragma != "#pragma" || kind != "switch") continue;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
}

/// Puts the variant's defines right after the version line, where GLSL allows them.
std::string WithDefines(const std::string& source, Shader::Variant variant, const std::vector<std::string>& switches,
                        uint32_t switchMask) {
  // A source of a single line without a newline gets one added, so that the defines start on their
  // own line.
  size_t eol = source.find('\n');
  std::string head = eol == std::string::npos ? source + "\n" : source.substr(0, eol + 1);
  std::string tail = eol == std::string::npos ? std::string() : source.substr(eol + 1);
  std::string defines = variant == Shader::kInstanced ? "#define INSTANCED 1\n" : "";
  for (size_t i = 0; i < switches.size(); ++i)
    if (switchMask & (1u << i)) defines += "#define " + switches[i] + "_ON 1\n";
  return head + defines + "#line 2\n" + tail;
}

// Returns 0 with `error` set on failure, after deleting the shader object; otherwise the caller
// owns the returned shader.
uint32_t Compile(GLenum type, const std::string& source, const std::filesystem::path& file, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    // c_str() ends the text at the first NUL, which drops the unused padding of the log buffer.
    error = "Shader file " + file.string() + " does not compile: " + log.c_str();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Process-wide, shared by all shaders; `context` 0 means the driver has not been asked yet.
struct BinaryCacheState {
  std::optional<ProgramBinaryCache> cache;
  uint64_t context = 0;  ///< the context `driver` and `supported` were read from
  bool supported = false;
  std::string driver;
};

BinaryCacheState& CacheState() {
  static BinaryCacheState s;
  return s;
}

/// The cache when it is on and the live context's driver can hand binaries back, else null.
ProgramBinaryCache* LiveCache() {
  auto& s = CacheState();
  if (!s.cache) return nullptr;
  // The GL queries run once per context, not for each program. A new context may come with another
  // driver, so support and the key text are read again.
  if (s.context != gpu::LiveContext()) {
    s.context = gpu::LiveContext();
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    s.supported = formats > 0;
    s.driver.clear();
    for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
      const auto* text = reinterpret_cast<const char*>(glGetString(e));
      s.driver += text ? text : "";
      s.driver += '\n';
    }
  }
  return s.supported ? &*s.cache : nullptr;
}

// The driver text is part of the key because a binary suits only the driver that made it. The NUL
// between the sources keeps "ab" + "c" distinct from "a" + "bc". Call LiveCache first, or the
// driver text may be empty or out of date.
std::string CacheKey(const std::string& vert, const std::string& frag) {
  std::string key = CacheState().driver;
  key += vert;
  key += '\0';
  key += frag;
  return key;
}

/// A linked program made from the stored binary, or 0 (a miss, or a file the driver refuses).
GLuint LoadCached(ProgramBinaryCache& cache, const std::string& key) {
  std::string fault;
  auto binary = cache.Load(key, fault);
  if (!fault.empty()) Log::Warning(fault + "; the program is built from source");
  if (!binary) return 0;
  GLuint prog = glCreateProgram();
  glProgramBinary(prog, binary->format, binary->bytes.data(), static_cast<GLsizei>(binary->bytes.size()));
  // A driver may reject a binary, for instance after an update; that shows up as a failed link
  // status, and the caller then builds from source.
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (ok) return prog;
  glDeleteProgram(prog);
  Log::Warning("Program cache file " + cache.PathFor(key).string() + " is refused by the driver; the program is built from source");
  return 0;
}

// Storing is optional: a driver that offers no binary is passed over silently and a failed write
// is only a warning, as the program itself is already usable.
void StoreCached(ProgramBinaryCache& cache, const std::string& key, GLuint prog) {
  GLint length = 0;
  glGetProgramiv(prog, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  ProgramBinaryCache::Binary binary;
  binary.bytes.resize(static_cast<size_t>(length));
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(prog, length, &written, &format, binary.bytes.data());
  if (written <= 0) return;
  binary.bytes.resize(static_cast<size_t>(written));
  binary.format = format;
  std::string error;
  if (!cache.Store(key, binary, error)) Log::Warning(error);
}

}  // namespace

void Shader::SetBinaryCacheFolder(std::filesystem::path folder) {
  auto& s = CacheState();
  // Starting from a blank state also forgets the context, so the next LiveCache call asks the
  // driver again. Programs already built are kept.
  s = BinaryCacheState{};
  if (!folder.empty()) s.cache.emplace(std::move(folder));
  ProcessState::RegisterReset("shader binary cache", [] { CacheState() = BinaryCacheState{}; });
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Shader>> shaders;
  // A shader reads its switches from the assets once; another assets folder reads them again.
  if (shaders.empty()) ProcessState::RegisterReset("shaders", [] { shaders.clear(); });
  // Repeated calls with one name give the same object, so its compiled programs are shared between
  // users until the reset clears the map.
  auto& slot = shaders[name];
  if (!slot) slot = std::make_shared<Shader>(name);
  return slot;
}

Shader::Shader(std::string name) : name_(std::move(name)) {}

Shader::~Shader() {
  // An id is only meaningful in the context that made it; in a later one the same number could
  // belong to another program.
  for (auto& [key, p] : programs_)
    if (p.id && p.context == gpu::LiveContext()) glDeleteProgram(p.id);
}

const std::vector<std::string>& Shader::switches() {
  if (switchesRead_) return switches_;
  // Set before reading, so files that cannot be read are not tried again and the shader simply has
  // no switches.
  switchesRead_ = true;
  const auto dir = Application::assetsPath() / "shaders";
  std::string source, ignored;
  // The vertex file comes first, which fixes the bit order: _A in the vertex file, then _B and _A
  // in the fragment file, give _A bit 0 and _B bit 1.
  for (const char* ext : {".vert", ".frag"})
    if (ReadSource(dir / (name_ + ext), source, ignored)) ReadSwitches(source, switches_);
  if (switches_.size() > kMaxSwitches) {
    Log::Error("Shader " + name_ + " declares more than " + std::to_string(kMaxSwitches) + " switches; the rest stay off");
    switches_.resize(kMaxSwitches);
  }
  return switches_;
}

uint32_t Shader::Build(const std::string& vertText, const std::string& fragText, const std::filesystem::path& vertPath,
                       const std::filesystem::path& fragPath, bool keepBinary) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertText, vertPath, error_);
  // The fragment stage is skipped when the vertex stage fails, so error_ keeps the first failure.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragText, fragPath, error_) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  // The hint takes effect at link time, so it has to come before glLinkProgram.
  if (keepBinary) glProgramParameteri(prog, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(prog);
  // Attached shaders are only marked for deletion here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(prog, len, nullptr, log.data());
    error_ = "Shader " + name_ + " (" + vertPath.string() + ", " + fragPath.string() + ") does not link: " + log.c_str();
    glDeleteProgram(prog);
    return 0;
  }
  return prog;
}

Shader::Program* Shader::GetProgram(Variant variant, uint32_t switchMask) {
  // Drops bits without a declared switch, so they cannot create duplicate programs: with three
  // switches, mask 15 becomes 7. The call also makes sure switches_ is filled before it is used
  // below.
  switchMask &= (1u << switches().size()) - 1u;
  // Bit 0 holds the variant and the switches start at bit 1: kInstanced with mask 5 gives key 1 |
  // 10 = 11. Adding entries to an unordered_map does not move existing ones, so pointers returned
  // earlier stay valid.
  Program& p = programs_[static_cast<uint32_t>(variant) | (switchMask << 1)];
  const uint64_t live = gpu::LiveContext();
  if (live == 0) return nullptr;
  if (p.context == live) return p.failed ? nullptr : &p;
  // A new context: whatever was built belongs to a context that is gone.
  p = Program{};
  // Recorded before the build, so a failure also counts as done for this context and later calls
  // return null at once.
  p.context = live;

  const auto dir = Application::assetsPath() / "shaders";
  const auto vertPath = dir / (name_ + ".vert"), fragPath = dir / (name_ + ".frag");
  std::string vert, frag;
  error_.clear();
  if (!ReadSource(vertPath, vert, error_) || !ReadSource(fragPath, frag, error_)) {
    p.failed = true;
    Log::Error(error_);
    return nullptr;
  }
  const std::string vertText = WithDefines(vert, variant, switches_, switchMask);
  const std::string fragText = WithDefines(frag, variant, switches_, switchMask);
  ProgramBinaryCache* cache = LiveCache();
  const std::string key = cache ? CacheKey(vertText, fragText) : std::string();
  GLuint prog = cache ? LoadCached(*cache, key) : 0;
  p.fromCache = prog != 0;
  if (!prog) {
    prog = Build(vertText, fragText, vertPath, fragPath, cache != nullptr);
    if (!prog) {
      p.failed = true;
      Log::Error(error_);
      return nullptr;
    }
    if (cache) StoreCached(*cache, key, prog);
  }
  p.id = prog;
  // A built-in the program does not use gets location -1, which glUniform calls ignore.
  for (int i = 0; i < kBuiltinCount; ++i) p.builtins[static_cast<size_t>(i)] = glGetUniformLocation(prog, kBuiltinNames[static_cast<size_t>(i)]);
  GLint count = 0, maxLen = 0;
  glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(prog, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
  std::string buf(static_cast<size_t>(maxLen > 0 ? maxLen : 1), '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(prog, static_cast<GLuint>(i), maxLen, &len, &size, &type, buf.data());
    std::string uname(buf.data(), static_cast<size_t>(len));
    // GL reports arrays with an index, so "_Colors[0]" is stored as "_Colors".
    if (auto br = uname.find('['); br != std::string::npos) uname.resize(br);
    // The u_ prefix is reserved for built-ins: a property named that way would not reach the
    // material uniforms.
    if (uname.rfind("u_", 0) == 0) continue;
    p.uniforms[uname] = Uniform{glGetUniformLocation(prog, uname.c_str()), type};
  }
  return &p;
}

}  // namespace platform
