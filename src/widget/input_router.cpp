/*
 * Implements the router's handler stack as a vector of id-tagged entries in a shared State, while
 * each Registration keeps only a weak pointer to that State and its own id. Push appends an entry
 * with a fresh id and returns its registration. Reset or destruction erases the entry by id, and
 * does nothing once the router, and with it the State, is gone. Route walks the entries newest
 * first and looks each one up again by id, so handlers may add or remove entries while an event is
 * being routed.
 */
#include "widget/input_router.h"

#include <algorithm>
#include <utility>

namespace Corvan::Widget {

struct InputRouter::Registration::State {
  struct Entry {
    uint64_t id;
    InputHandlers handlers;
  };
  // Ids increase with each push, so vector order is push order, and Route walks it in reverse to
  // ask the newest entry first.
  std::vector<Entry> entries;  // oldest first
  // Starts at 1 because id 0 marks a registration that holds no entry.
  uint64_t nextId = 1;
};

// The moved-from registration is left with an empty state and id 0, so its destructor's Reset
// removes nothing.
InputRouter::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

InputRouter::Registration& InputRouter::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    // Drops this registration's own entry before taking over the other's.
    Reset();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void InputRouter::Registration::Reset() {
  if (auto state = state_.lock()) {
    std::erase_if(state->entries, [this](const State::Entry& e) { return e.id == id_; });
  }
  state_.reset();
  id_ = 0;
}

bool InputRouter::Registration::Active() const {
  auto state = state_.lock();
  return state && std::any_of(state->entries.begin(), state->entries.end(),
                              [this](const State::Entry& e) { return e.id == id_; });
}

InputRouter::InputRouter() : state_(std::make_shared<Registration::State>()) {}

InputRouter::Registration InputRouter::Push(InputHandlers handlers) {
  // nextId only grows, so an old registration's id never matches a newer entry.
  uint64_t id = state_->nextId++;
  state_->entries.push_back({id, std::move(handlers)});
  return Registration(state_, id);
}

size_t InputRouter::Depth() const { return state_->entries.size(); }

template <class Event>
bool InputRouter::Route(std::function<bool(const Event&)> InputHandlers::*member, const Event& e) {
  // The ids are taken first: handlers may push and drop registrations meanwhile,
  // and an entry dropped before its turn is skipped.
  auto state = state_;
  // The local shared pointer keeps the State alive for the whole walk. Ids are collected newest
  // first: entries 1, 2, 3 give 3, 2, 1.
  std::vector<uint64_t> ids;
  for (auto it = state->entries.rbegin(); it != state->entries.rend(); ++it) ids.push_back(it->id);
  for (uint64_t id : ids) {
    auto it = std::find_if(state->entries.begin(), state->entries.end(),
                           [id](const Registration::State::Entry& entry) { return entry.id == id; });
    if (it == state->entries.end()) continue;
    // The handler is copied out before the call, so erasing its entry from inside the handler does
    // not destroy the function that is running.
    std::function<bool(const Event&)> handler = it->handlers.*member;
    // An empty handler counts as unhandled, and the walk moves on to the next older entry.
    if (handler && handler(e)) return true;
  }
  return false;
}

bool InputRouter::KeyDown(const KeyEvent& e) { return Route(&InputHandlers::keyDown, e); }
bool InputRouter::KeyUp(const KeyEvent& e) { return Route(&InputHandlers::keyUp, e); }
bool InputRouter::Char(const CharEvent& e) { return Route(&InputHandlers::character, e); }
bool InputRouter::Ime(const ImeEvent& e) { return Route(&InputHandlers::ime, e); }

}  // namespace Corvan::Widget
