#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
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

/// A bounded, ordered queue of events in an SQLite file. Appends wait in memory until `Commit`
/// writes them in one transaction, so that a burst of events costs one commit; a commit that
/// fails (a full disk) keeps them for the next one. A file that is not a usable queue (not a
/// database, or tables of another shape) is moved aside and replaced; a file that cannot be
/// reached leaves the queue in memory.
class AnalyticsQueue {
 public:
  /// An empty path keeps the queue in memory.
  AnalyticsQueue(const std::filesystem::path& file, size_t maxEvents);
  ~AnalyticsQueue();
  AnalyticsQueue(const AnalyticsQueue&) = delete;
  AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

  /// Appends an event; beyond the bound the oldest are dropped and counted.
  void Append(const AnalyticsEvent& event);
  /// Writes the appended events; false when the file refused them (they are kept for the next try).
  bool Commit();
  /// Up to `limit` oldest committed events, oldest first.
  [[nodiscard]] std::vector<QueuedEvent> Oldest(size_t limit);
  /// Removes the events with ids up to and including `lastId`.
  void RemoveUpTo(int64_t lastId);

  /// Committed and uncommitted events.
  [[nodiscard]] size_t size() const;
  /// Appended events that are not in the file yet.
  [[nodiscard]] size_t uncommitted() const { return pending_.size(); }
  /// Events dropped because the queue was full, over all runs.
  [[nodiscard]] long long dropped() const;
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
  bool Migrate(std::string& why);
  void OpenInMemory();
  bool Prepare(std::string& why);
  void Finalize();
  /// Runs `step` in a transaction; false, with the cause in `why` and nothing changed, when any
  /// part of it fails.
  template <class Step>
  bool InTransaction(Step step, std::string& why);
  bool DropOldest(size_t count, size_t& removed);
  bool SaveDropped(long long total);
  bool InsertPending();
  /// One line for each run of failures: a full disk fails every commit until space is freed.
  void Report(bool ok, const std::string& what, const std::string& why, const std::string& then);

  std::filesystem::path file_;
  size_t maxEvents_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* dropOldest_ = nullptr;
  sqlite3_stmt* saveDropped_ = nullptr;
  bool inMemory_ = false;
  long long failures_ = 0;
  /// Rows in the file.
  size_t stored_ = 0;
  /// Dropped as the file counts them.
  long long storedDropped_ = 0;
  /// Dropped from the uncommitted events while the file refused them.
  long long pendingDropped_ = 0;
  std::deque<AnalyticsEvent> pending_;
};

}  // namespace CorvaneTools::services
