/*
 * Opens libcurl at run time, resolves its functions into a table of pointers and runs its global
 * initialisation, leaving either a usable table or an error text. Both public getters go through
 * Current, which prefers a test library if one is set and otherwise loads the usual one on the
 * first call. A failed load is remembered as well, so it is not tried again.
 */
#include "platform/net/CurlLibrary.h"

#include <mutex>
#include <optional>

#include "platform/core/SharedLibrary.h"

namespace platform {
namespace {

struct Loaded {
  CurlApi api{};
  std::string error;
};

Loaded Load(const std::string& soname) {
  Loaded out;
  SharedLibrary lib(soname);
  CurlApi& a = out.api;
  decltype(&::curl_global_init) globalInit = nullptr;
  lib.Resolve(globalInit, "curl_global_init");
  lib.Resolve(a.easy_init, "curl_easy_init");
  lib.Resolve(a.easy_cleanup, "curl_easy_cleanup");
  lib.Resolve(a.easy_setopt, "curl_easy_setopt");
  lib.Resolve(a.easy_getinfo, "curl_easy_getinfo");
  lib.Resolve(a.easy_strerror, "curl_easy_strerror");
  lib.Resolve(a.easy_perform, "curl_easy_perform");
  lib.Resolve(a.multi_init, "curl_multi_init");
  lib.Resolve(a.multi_cleanup, "curl_multi_cleanup");
  lib.Resolve(a.multi_add_handle, "curl_multi_add_handle");
  lib.Resolve(a.multi_remove_handle, "curl_multi_remove_handle");
  lib.Resolve(a.multi_perform, "curl_multi_perform");
  lib.Resolve(a.multi_info_read, "curl_multi_info_read");
  lib.Resolve(a.multi_poll, "curl_multi_poll");
  lib.Resolve(a.slist_append, "curl_slist_append");
  lib.Resolve(a.slist_free_all, "curl_slist_free_all");
  lib.Resolve(a.url, "curl_url");
  lib.Resolve(a.url_cleanup, "curl_url_cleanup");
  lib.Resolve(a.url_set, "curl_url_set");
  lib.Resolve(a.url_get, "curl_url_get");
  lib.Resolve(a.url_strerror, "curl_url_strerror");
  lib.Resolve(a.free, "curl_free");
  // Checked first, since globalInit stays null when its symbol was not resolved.
  if (!lib.ok())
    out.error = lib.error();
  else if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    out.error = soname + " could not be initialised";
  return out;
}

struct State {
  // Lets one thread load `usual` while others asking at the same moment wait for it.
  std::once_flag once;
  Loaded usual;
  std::optional<Loaded> testing;
};

// Never destroyed: handles may still be released by other statics' destructors at exit.
State& Shared() {
  static State* state = new State;
  return *state;
}

const Loaded& Current() {
  State& s = Shared();
  if (s.testing) return *s.testing;
  std::call_once(s.once, [&s] { s.usual = Load(CurlLibrary::kSoname); });
  return s.usual;
}

}  // namespace

const CurlApi* CurlLibrary::Get() {
  const Loaded& l = Current();
  // After a failure the table may be partly filled, so it is withheld.
  return l.error.empty() ? &l.api : nullptr;
}

const std::string& CurlLibrary::loadError() { return Current().error; }

void CurlLibrary::UseLibraryForTesting(const std::string& soname) {
  State& s = Shared();
  // `usual` is left alone: if it was loaded before, it serves again without a second load.
  if (soname.empty())
    s.testing.reset();
  else
    s.testing = Load(soname);
}

}  // namespace platform
