#include "platform/core/ProcessState.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {
struct Entry {
  std::string name;
  std::function<void()> reset;
  bool lasting = false;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
void Register(Entry entry) {
  auto& entries = Entries();
  std::erase_if(entries, [&](const Entry& e) { return e.name == entry.name; });
  entries.push_back(std::move(entry));
}
}  // namespace

void ProcessState::RegisterReset(const std::string& name, std::function<void()> reset) { Register({name, std::move(reset)}); }

bool ProcessState::RegisterLastingReset(const std::string& name, std::function<void()> reset) {
  Register({name, std::move(reset), true});
  return true;
}

void ProcessState::ResetAll() {
  // A reset may touch state that registers itself again; run over a copy taken first.
  std::vector<Entry> entries = std::exchange(Entries(), {});
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->reset) it->reset();
  // Lasting resets keep their place ahead of what registers at first use.
  std::vector<Entry> again;
  for (Entry& e : entries)
    if (e.lasting) again.push_back(std::move(e));
  for (Entry& e : Entries())
    if (std::none_of(again.begin(), again.end(), [&](const Entry& l) { return l.name == e.name; })) again.push_back(std::move(e));
  Entries() = std::move(again);
}

std::vector<std::string> ProcessState::Names() {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace platform
