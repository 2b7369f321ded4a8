// The analytics queue file is outside input: whatever it holds, opening, reading and delivering
// from it must not crash. The first byte chooses what the rest is: 0, a whole file; otherwise the
// parameters of one queued event.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "platform/core/Log.h"

namespace {
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    // A memory-backed folder where there is one: every run syncs a database file.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "keelhart-fuzz-analytics-XXXXXX").string();
    platform::Log::SetConsoleEnabled(false);
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  namespace fs = std::filesystem;
  using namespace CorvaneTools::services;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove(entry.path(), ec);
  const fs::path file = Folder() / "analytics.sqlite";
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0) {
    std::ofstream(file, std::ios::binary) << rest;
  } else {
    {
      AnalyticsQueue q(file, 10);
      q.Append({"FB", "e", {}, 0, "r", "r-1"});
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE events SET parameters = ?1", -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  long long dropped = 0;
  std::string why;
  (void)AnalyticsQueue::ReadFile(file, dropped, why);
  AnalyticsQueue q(file, 5);
  (void)AnalyticsDelivery::BatchJson(q.Oldest(5));
  return 0;
}
