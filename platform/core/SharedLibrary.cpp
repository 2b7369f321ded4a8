/*
 * Loads a library by name and looks up its functions, keeping only the first failure text.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
  // RTLD_NOW makes unresolved references fail here, not at a later call.
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : soname_ + " cannot be opened";
  }
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (!symbol && error_.empty()) error_ = soname_ + " has no " + name;
  return symbol;
}

}  // namespace platform
