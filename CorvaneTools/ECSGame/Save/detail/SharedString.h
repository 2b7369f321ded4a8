/*
 * Wraps a shared pointer to a constant string, so a copy costs a reference count rather than the
 * characters. Sharing comes only from copying: two objects built from equal texts hold two
 * strings. Concatenation returns an ordinary std::string.
 */
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace CorvaneTools::ECSGame {

/// An immutable text that copies share, so that the thousands of values of an image name their
/// fields and types without a copy of the name each.
class SharedString {
 public:
  SharedString() : text_(Empty()) {}
  SharedString(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  SharedString(const char* text) : SharedString(std::string(text)) {}
  SharedString(std::string_view text) : SharedString(std::string(text)) {}

  [[nodiscard]] const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }
  operator std::string_view() const { return *text_; }
  [[nodiscard]] size_t size() const { return text_->size(); }
  [[nodiscard]] bool empty() const { return text_->empty(); }

  friend bool operator==(const SharedString& a, const SharedString& b) {
    // Copies hold the same pointer and match without a look at the characters; equal texts built
    // separately need the content comparison.
    return a.text_ == b.text_ || *a.text_ == *b.text_;
  }
  friend bool operator==(const SharedString& a, std::string_view b) { return *a.text_ == b; }
  // Without exact overloads for std::string and const char*, either could convert to SharedString
  // or string_view, and the call would be ambiguous.
  friend bool operator==(const SharedString& a, const std::string& b) { return *a.text_ == b; }
  friend bool operator==(const SharedString& a, const char* b) { return *a.text_ == b; }
  friend std::string operator+(const std::string& a, const SharedString& b) { return a + *b.text_; }
  friend std::string operator+(const SharedString& a, const std::string& b) { return *a.text_ + b; }
  friend std::string operator+(const char* a, const SharedString& b) { return a + *b.text_; }
  friend std::string operator+(const SharedString& a, const char* b) { return *a.text_ + b; }
  friend std::ostream& operator<<(std::ostream& out, const SharedString& s) { return out << *s.text_; }

 private:
  // Default-constructed objects share this one string, so they have something to dereference and
  // allocate nothing after the first call.
  static const std::shared_ptr<const std::string>& Empty() {
    static const std::shared_ptr<const std::string> empty = std::make_shared<const std::string>();
    return empty;
  }

  // Moving from an object leaves this null, so assign to it again before reading.
  std::shared_ptr<const std::string> text_;
};

}  // namespace CorvaneTools::ECSGame
