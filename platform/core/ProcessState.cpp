#include "platform/core/ProcessState.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {
struct Entry {
  std::string name;
  std::function<void()> reset;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

void ProcessState::RegisterReset(const std::string& name, std::function<void()> reset) {
  auto& entries = Entries();
  std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
  entries.push_back({name, std::move(reset)});
}

void ProcessState::ResetAll() {
  // A reset may touch state that registers itself again; run over a copy taken first.
  std::vector<Entry> entries = std::exchange(Entries(), {});
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->reset) it->reset();
}

std::vector<std::string> ProcessState::Names() {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace platform
