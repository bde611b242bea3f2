/*
 * Tests the input router on its own and through a test host. Logging builds handler sets that
 * record "name.down" or "name.char" in a shared log and return a fixed answer. The log shows the
 * order in which registrations see an event and where routing stops. The cases cover newest-first
 * order with fall-through, removal out of order and from inside a handler, moving a registration
 * and outliving the router. They also check that a host offers every kind of keyboard event to the
 * router before its focused widget.
 */
#include "widget/input_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "widget/testing/probe_widget.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::Journal;
using Testing::ProbeWidget;
using Testing::TestHost;

// A key-down event with only its key set; every other field keeps its default.
KeyEvent Key(uint32_t key) {
  KeyEvent e;
  e.key = key;
  return e;
}

// Handlers that log "name.kind" and answer `handles`.
InputHandlers Logging(std::vector<std::string>& log, std::string name, bool handles) {
  // Only keyDown and character are set, so key-up and IME events pass these sets by.
  InputHandlers h;
  h.keyDown = [&log, name, handles](const KeyEvent&) {
    log.push_back(name + ".down");
    return handles;
  };
  h.character = [&log, name, handles](const CharEvent&) {
    log.push_back(name + ".char");
    return handles;
  };
  return h;
}

TEST(InputRouter, NewestFirstAndUnhandledEventsFallThrough) {
  InputRouter router;
  std::vector<std::string> log;
  auto menu = router.Push(Logging(log, "menu", false));
  auto submenu = router.Push(Logging(log, "submenu", false));
  // Neither entry handles the key, so both log it, newest first, and the result is false.
  EXPECT_FALSE(router.KeyDown(Key('A')));
  EXPECT_EQ(log, (std::vector<std::string>{"submenu.down", "menu.down"}));

  log.clear();
  auto combo = router.Push(Logging(log, "combo", true));
  // combo handles the character, so the older submenu and menu never see it.
  EXPECT_TRUE(router.Char({U'x', 0, false}));
  EXPECT_EQ(log, (std::vector<std::string>{"combo.char"}));
  EXPECT_FALSE(router.KeyUp(Key('A')));  // nobody has a key-up handler
  EXPECT_EQ(router.Depth(), 3u);

  // Dropped out of order: the older entries keep their order.
  combo = {};
  menu.Reset();
  EXPECT_FALSE(menu.Active());
  EXPECT_TRUE(submenu.Active());
  log.clear();
  // Only submenu's entry is left to log.
  router.KeyDown(Key('A'));
  EXPECT_EQ(log, (std::vector<std::string>{"submenu.down"}));
}

TEST(InputRouter, HandlersMayDropRegistrationsWhileRouting) {
  InputRouter router;
  std::vector<std::string> log;
  std::optional<InputRouter::Registration> lower;
  std::optional<InputRouter::Registration> upper;
  lower = router.Push(Logging(log, "lower", true));
  InputHandlers closing;
  closing.keyDown = [&](const KeyEvent&) {
    log.push_back("upper.down");
    upper.reset();  // the handler's own registration
    lower.reset();  // and the one that would have been next
    return false;
  };
  upper = router.Push(std::move(closing));
  // The ids were taken before the walk, and lower's entry is gone by its turn. It is skipped
  // without logging, and the event ends unhandled.
  EXPECT_FALSE(router.KeyDown(Key(Key::Escape)));
  EXPECT_EQ(log, (std::vector<std::string>{"upper.down"}));
  EXPECT_EQ(router.Depth(), 0u);
}

TEST(InputRouter, RegistrationsMoveAndMayOutliveTheRouter) {
  InputRouter::Registration kept;
  {
    InputRouter router;
    std::vector<std::string> log;
    InputRouter::Registration first = router.Push(Logging(log, "a", true));
    // first is moved from: it no longer refers to the entry, but the router still holds exactly
    // one.
    kept = std::move(first);
    EXPECT_FALSE(first.Active());
    EXPECT_TRUE(kept.Active());
    EXPECT_EQ(router.Depth(), 1u);
  }
  // The router's State was destroyed with the router, so the weak pointer no longer locks.
  EXPECT_FALSE(kept.Active());
  kept.Reset();  // nothing left to remove
}

TEST(InputRouter, HostOffersKeysCharactersAndImeToTheRouterFirst) {
  Journal journal;
  InputRouter router;
  TestHost host(&router);
  auto* field = host.SetRoot(std::make_unique<ProbeWidget>("field", Size{}, &journal));
  field->focusable = true;
  // The field would handle every event itself, so a true result with an empty journal shows that
  // the router took the events first.
  field->onKeyDown = field->onKeyUp = [](ProbeWidget&, const KeyEvent&) { return true; };
  field->onChar = [](ProbeWidget&, const CharEvent&) { return true; };
  field->onIme = [](ProbeWidget&, const ImeEvent&) { return true; };
  ASSERT_TRUE(field->Focus(FocusReason::Programmatic));

  int seen = 0;
  InputHandlers swallow;
  swallow.keyDown = swallow.keyUp = [&](const KeyEvent&) { return ++seen, true; };
  swallow.character = [&](const CharEvent&) { return ++seen, true; };
  swallow.ime = [&](const ImeEvent&) { return ++seen, true; };
  auto menu = router.Push(std::move(swallow));
  journal.clear();
  EXPECT_TRUE(host.PressKey(Key::Down));
  EXPECT_TRUE(host.ReleaseKey(Key::Down));
  EXPECT_TRUE(host.Type(U'a'));
  EXPECT_TRUE(host.Ime({ImeKind::Started}));
  // Alt alone normally shows access keys; the menu took it first.
  EXPECT_TRUE(host.PressKey(Key::Alt));
  EXPECT_FALSE(host.accessKeysShown());
  // Down pressed, Down released, 'a', the IME start and Alt make five calls.
  EXPECT_EQ(seen, 5);
  EXPECT_TRUE(journal.empty());

  menu.Reset();
  EXPECT_TRUE(host.PressKey(Key::Down));
  EXPECT_TRUE(host.Type(U'a'));
  // With the menu gone the events reach the focused field; no key is released here, so only
  // keyDown and char appear.
  EXPECT_EQ(journal, (Journal{"field.keyDown", "field.char"}));
}

}  // namespace
}  // namespace Corvan::Widget
