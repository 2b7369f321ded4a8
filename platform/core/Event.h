#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

/// A multicast callback without results. Listeners may unsubscribe (themselves or others) while
/// the event is being raised; a listener added during a raise is first called by the next raise.
/// A listener may even destroy the object that owns the event (a close button closing its
/// window): the raise then stops without touching the event again.
template <class... Args>
class Event {
 public:
  using Token = uint64_t;
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event& other) : handlers_(other.handlers_), lastToken_(other.lastToken_) {}
  Event& operator=(const Event& other) {
    handlers_ = other.handlers_;
    lastToken_ = other.lastToken_;
    return *this;
  }
  ~Event() { *alive_ = false; }

  Token Subscribe(Handler handler) {
    Token token = ++lastToken_;
    handlers_.push_back({token, std::move(handler)});
    return token;
  }

  void Unsubscribe(Token token) {
    for (auto& h : handlers_)
      if (h.token == token) h.token = 0;
    if (raising_ == 0) Compact();
  }

  void Invoke(Args... args) {
    // Ends the raise even when a listener throws, or removed entries would never be compacted.
    struct Raise {
      Event& e;
      std::shared_ptr<bool> alive;
      explicit Raise(Event& ev) : e(ev), alive(ev.alive_) { ++e.raising_; }
      ~Raise() {
        if (*alive && --e.raising_ == 0) e.Compact();
      }
    } raise(*this);
    const size_t count = handlers_.size();
    for (size_t i = 0; i < count; ++i) {
      if (handlers_[i].token == 0) continue;
      // Copy: the handler may unsubscribe itself and we must not call a moved-from function.
      Handler h = handlers_[i].handler;
      h(args...);
      if (!*raise.alive) return;
    }
  }

  [[nodiscard]] size_t ListenerCount() const {
    size_t n = 0;
    for (auto& h : handlers_) n += h.token != 0;
    return n;
  }
  void Clear() {
    for (auto& h : handlers_) h.token = 0;
    if (raising_ == 0) Compact();
  }

 private:
  struct Entry {
    Token token;
    Handler handler;
  };
  void Compact() { std::erase_if(handlers_, [](const Entry& e) { return e.token == 0; }); }

  std::vector<Entry> handlers_;
  Token lastToken_ = 0;
  int raising_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
