#pragma once
#include <curl/curl.h>

#include <string>

namespace platform {

/// The libcurl functions in use, named without their `curl_` prefix.
struct CurlApi {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_strerror) url_strerror;
  decltype(&::curl_free) free;
};

/// libcurl, opened and globally initialised on first use: mapping it pulls in the whole TLS and
/// authentication stack, megabytes of memory that a run which never goes online does without.
class CurlLibrary {
 public:
  static constexpr const char* kSoname = "libcurl.so.4";

  /// The library's functions, or null when it cannot be loaded (`loadError` says why).
  [[nodiscard]] static const CurlApi* Get();
  /// Why `Get` has nothing, naming the library; empty when it loaded.
  [[nodiscard]] static const std::string& loadError();
  /// Loads from `soname` instead from now on (tests of a missing library); empty returns to the usual one.
  static void UseLibraryForTesting(const std::string& soname);
};

}  // namespace platform
