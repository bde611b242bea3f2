// InputRouter: the application-wide stack of keyboard handlers that see key,
// character and IME events before any widget tree.
//
// Menus, combo-box lists and nested popups never take focus, yet keys must reach
// them while they are open: each pushes its handlers and keeps the returned
// registration for as long as it wants the keyboard. Every Host offers each key,
// character and IME event to the router first. The newest registration sees an
// event first; an event it leaves unhandled (or has no handler for) passes to the
// next older one, and then to the host's tree. Registrations may be dropped in any
// order, also from inside a handler. Register with the router of the host whose
// window has the keyboard (Host::inputRouter(): the application's for real
// windows, a test host's own in tests). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "widget/events.h"

namespace Corvan::Widget {

struct InputHandlers {
  std::function<bool(const KeyEvent&)> keyDown;
  std::function<bool(const KeyEvent&)> keyUp;
  std::function<bool(const CharEvent&)> character;
  std::function<bool(const ImeEvent&)> ime;
};

class InputRouter {
 public:
  // Holds one entry on the router's stack; destroying or resetting it removes the
  // entry. Move-only; safe to outlive the router.
  class Registration {
   public:
    Registration() = default;
    ~Registration() { Reset(); }
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    void Reset();
    bool Active() const;

   private:
    friend class InputRouter;
    struct State;
    Registration(std::weak_ptr<State> state, uint64_t id) : state_(std::move(state)), id_(id) {}
    std::weak_ptr<State> state_;
    uint64_t id_ = 0;
  };

  InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  [[nodiscard]] Registration Push(InputHandlers handlers);

  // True when a registration handled the event.
  bool KeyDown(const KeyEvent& e);
  bool KeyUp(const KeyEvent& e);
  bool Char(const CharEvent& e);
  bool Ime(const ImeEvent& e);

  size_t Depth() const;

 private:
  template <class Event>
  bool Route(std::function<bool(const Event&)> InputHandlers::*member, const Event& e);

  std::shared_ptr<Registration::State> state_;
};

}  // namespace Corvan::Widget
