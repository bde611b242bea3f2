// SingleInstance: one running instance per user logon and instance id. The first
// process to create the named mutex "Local\" + id is the first instance and owns a
// message-only window (class prefix + ".Instance", named by the id) through which
// later starts send it text commands. UI thread only; handlers run inside the
// sender's synchronous send.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Corvan::Widget::Kit {

class SingleInstance {
 public:
  explicit SingleInstance(std::u16string id);
  ~SingleInstance();  // closes the window and the mutex
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Fixed at construction: this process created the mutex (a failure to create it
  // counts as not first).
  bool IsFirst() const;

  // Sends `text` to the first instance's window, letting it take the foreground.
  // True when it was delivered within `timeoutMs` and accepted.
  bool Send(std::u16string_view text, uint32_t timeoutMs) const;

  // Every well-formed command goes to `handler` and is answered as accepted; until
  // a handler is set, commands are answered with 0.
  void SetOnCommand(std::function<void(const std::u16string& command)> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Corvan::Widget::Kit
