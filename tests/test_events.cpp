/*
 * Drives the named-listener dispatcher and checks what ran and in what order. Listeners built by
 * `Log::make` append their tag and return a preset handled flag, so after a dispatch the log holds
 * the exact order of calls. Tests register listeners under a name, send an event from `named()`,
 * then change the list by key, id or clear, between dispatches as well as from inside a running
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"

using namespace wb;

namespace {

// Records which listeners ran, in order.
struct Log {
  std::vector<std::string> calls;
  // The tag and flag are copied into the closure but the Log is held by pointer, so it must stay
  // in place while its listeners can still run.
  Listener make(const std::string& tag, bool handled = false) {
    return [this, tag, handled](Event&) {
      calls.push_back(tag);
      return handled;
    };
  }
};

Event named(const std::string& n) {
  Event e;
  e.name = n;
  return e;
}

TEST(EventDispatcher, CallsInOrderOfAdditionByName) {
  EventDispatcher d;
  Log log;
  d.add("tap", log.make("a"));
  d.add("touch", log.make("other"));
  d.add("tap", log.make("b"));
  auto e = named("tap");
  EXPECT_FALSE(d.dispatch(e));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(d.has("touch"));
  EXPECT_FALSE(d.has("key"));
  auto none = named("key");
  EXPECT_FALSE(d.dispatch(none));
}

TEST(EventDispatcher, StopWhenHandledEndsAtFirstTrue) {
  EventDispatcher d;
  Log log;
  d.add("touch", log.make("a"));
  d.add("touch", log.make("b", true));
  d.add("touch", log.make("c", true));
  auto e = named("touch");
  EXPECT_TRUE(d.dispatch(e, true));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a", "b"}));
  log.calls.clear();
  // The result is still true because b and c return true; the flag decides only whether c gets its
  // turn.
  EXPECT_TRUE(d.dispatch(e, false));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(EventDispatcher, KeyDedupesPerNameAndRemovesByKey) {
  EventDispatcher d;
  Log log;
  int owner = 0, other = 0;
  auto id1 = d.add("enterFrame", log.make("first"), &owner);
  // The earlier listener wins: the log below shows "first" and never "again".
  auto id2 = d.add("enterFrame", log.make("again"), &owner);
  EXPECT_EQ(id1, id2);
  d.add("enterFrame", log.make("other"), &other);
  d.add("key", log.make("sameKeyOtherName"), &owner);
  d.add("enterFrame", log.make("null1"));
  d.add("enterFrame", log.make("null2"));  // null keys never dedupe
  auto e = named("enterFrame");
  d.dispatch(e);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first", "other", "null1", "null2"}));

  d.remove("enterFrame", &owner);
  EXPECT_TRUE(d.has("key")) << "removal by key is per name";
  log.calls.clear();
  d.dispatch(e);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"other", "null1", "null2"}));

  d.remove(id1);  // already gone: harmless
  d.remove(9999);
  d.clear();
  EXPECT_FALSE(d.has("enterFrame"));
}

TEST(EventDispatcher, ChangesDuringDispatch) {
  EventDispatcher d;
  Log log;
  ListenerId later = 0, self = 0;
  d.add("f", [&](Event&) {
    log.calls.push_back("adder");
    d.add("f", log.make("added"));  // waits for the next dispatch
    d.remove(later);                // must not run afterwards
    return false;
  });
  // Captured by reference because the id exists only once `add` has returned.
  self = d.add("f", [&](Event&) {
    log.calls.push_back("self");
    d.remove(self);  // removing the running listener is safe
    return false;
  });
  later = d.add("f", log.make("later"));
  auto e = named("f");
  d.dispatch(e);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"adder", "self"}));
  log.calls.clear();
  // The adder runs again and adds a second "added", which waits in turn, so the tag shows once.
  d.dispatch(e);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"adder", "added"}));
}

TEST(EventDispatcher, ClearDuringDispatchStopsTheRest) {
  EventDispatcher d;
  Log log;
  d.add("f", [&](Event&) {
    d.clear();
    return false;
  });
  d.add("f", log.make("never"));
  auto e = named("f");
  EXPECT_FALSE(d.dispatch(e));
  EXPECT_TRUE(log.calls.empty());
  EXPECT_FALSE(d.has("f"));
}

}  // namespace
