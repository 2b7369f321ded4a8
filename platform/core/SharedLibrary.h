#pragma once
#include <string>

namespace platform {

/// A shared library opened by its SONAME at run time, for what only some runs need: a run that
/// never asks for it never maps it. It is never closed, since what it registers (exit handlers,
/// GLib types) must outlive every caller.
class SharedLibrary {
 public:
  explicit SharedLibrary(std::string soname);

  /// Whether it opened and every symbol asked for so far resolved.
  [[nodiscard]] bool ok() const { return error_.empty(); }
  /// Why not, naming the library: the loader's message or the first missing symbol.
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] const std::string& soname() const { return soname_; }

  /// Points `slot` at the library's function `name`; a missing one leaves it null and the library not ok.
  template <class Function>
  void Resolve(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(Symbol(name));
  }

 private:
  void* Symbol(const char* name);

  std::string soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform
