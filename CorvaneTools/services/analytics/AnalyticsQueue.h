#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/services/analytics/AnalyticsEvent.h"
#include "platform/core/SqliteFile.h"

struct sqlite3;
struct sqlite3_stmt;

namespace CorvaneTools::services {

struct QueuedEvent {
  int64_t id = 0;
  AnalyticsEvent event;
};

/// A bounded, ordered queue of events in an SQLite file. Appends go into one open transaction that
/// `Commit` ends, so that a burst of events costs one commit. A file that is not a usable database
/// is moved aside and replaced; a file that cannot be reached leaves the queue in memory.
class AnalyticsQueue {
 public:
  /// An empty path keeps the queue in memory.
  AnalyticsQueue(const std::filesystem::path& file, size_t maxEvents);
  ~AnalyticsQueue();
  AnalyticsQueue(const AnalyticsQueue&) = delete;
  AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

  /// Appends an event; beyond the bound the oldest are dropped and counted.
  void Append(const AnalyticsEvent& event);
  /// Ends the open transaction, if any.
  void Commit();
  /// Up to `limit` oldest events, oldest first.
  [[nodiscard]] std::vector<QueuedEvent> Oldest(size_t limit);
  /// Removes the events with ids up to and including `lastId`.
  void RemoveUpTo(int64_t lastId);

  [[nodiscard]] size_t size() const { return size_; }
  /// Events dropped because the queue was full, over all runs.
  [[nodiscard]] long long dropped() const { return dropped_; }
  [[nodiscard]] size_t maxEvents() const { return maxEvents_; }
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  [[nodiscard]] bool inMemory() const { return inMemory_; }

  /// Reads a queue file without changing it (for tools). Answers nothing and says why when the file
  /// is missing or not a queue.
  [[nodiscard]] static std::optional<std::vector<QueuedEvent>> ReadFile(const std::filesystem::path& file,
                                                                       long long& dropped, std::string& why);

 private:
  using OpenResult = platform::SqliteOpen;
  OpenResult Open(const std::filesystem::path& file, std::string& why);
  void OpenInMemory();
  bool Prepare();
  void Finalize();
  void Begin();
  void DropOldest(size_t count);
  void ReportFailure(const std::string& what);

  std::filesystem::path file_;
  size_t maxEvents_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* dropOldest_ = nullptr;
  sqlite3_stmt* saveDropped_ = nullptr;
  bool inMemory_ = false;
  bool inTransaction_ = false;
  bool failureReported_ = false;
  size_t size_ = 0;
  long long dropped_ = 0;
};

}  // namespace CorvaneTools::services
