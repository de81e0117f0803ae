/*
 * Checks rv::Event through probes that write each call to a shared log, so that one comparison
 * shows who was called, with what value and in what order. The harder tests give a probe an action
 * that raises, subscribes, unsubscribes or clears while the event is being raised, then raise
 * again to see what lasted. The closing tests use events outside the fixture: one guarded by
 * HasListeners, and one shared by a whole class.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs every call; `action` lets a test act from inside the handler.
struct Probe {
    std::string name;
    Log* log = nullptr;
    std::function<void(int)> action;

    void OnValue(int v) {
        // Logged before the action runs, so a handler's own entry comes ahead of those from a
        // raise nested inside it.
        log->push_back(name + std::to_string(v));
        // Most probes have no action, and calling an empty std::function throws.
        if (action) {
            action(v);
        }
    }
    // The mark after the name tells this handler's entries from OnValue's on the same object.
    void OnOther(int v) { log->push_back(name + "'" + std::to_string(v)); }
    void OnConst(int v) const { log->push_back(name + "c" + std::to_string(v)); }
};

// The probes point at this fixture's own log. A copied fixture would have probes writing to the
// first one's log, so tests build it in place and pass it by reference.
struct EventFixture {
    rv::Event<int> event{"test"};
    Log log;
    Probe a{"a", &log, {}};
    Probe b{"b", &log, {}};
    Probe c{"c", &log, {}};

    void SubscribeAll() {
        event.Subscribe(&a, &Probe::OnValue);
        event.Subscribe(&b, &Probe::OnValue);
        event.Subscribe(&c, &Probe::OnValue);
    }
    Log RaiseAndTake(int v) {
        log.clear();
        event.Raise(v);
        // Hands the entries over and leaves the log empty, so each result covers a single raise.
        return std::exchange(log, {});
    }
};

TEST(Event, CallsHandlersInSubscriptionOrder) {
    EventFixture f;
    f.event.Subscribe(&f.a, &Probe::OnValue);
    f.event.Subscribe(&f.b, &Probe::OnValue);
    f.event.Subscribe(&f.a, &Probe::OnOther);
    f.event.Subscribe(&f.c, &Probe::OnConst);
    // OnValue belongs to Probe while the object is a Derived, so Subscribe and Unsubscribe must
    // both accept a method inherited from a base class.
    struct Derived : Probe {};
    Derived d;
    d.name = "d";
    d.log = &f.log;
    f.event.Subscribe(&d, &Probe::OnValue);

    EXPECT_EQ(f.RaiseAndTake(7), (Log{"a7", "b7", "a'7", "cc7", "d7"}));
    EXPECT_EQ(f.event.ListenerCount(), 5u);
    f.event.Unsubscribe(&d, &Probe::OnValue);
    EXPECT_EQ(f.event.ListenerCount(), 4u);
    EXPECT_STREQ(f.event.Name(), "test");
}

TEST(Event, SameHandlerTwiceIsCalledTwiceAndUnsubscribeDropsTheLastOne) {
    EventFixture f;
    f.event.Subscribe(&f.a, &Probe::OnValue);
    f.event.Subscribe(&f.b, &Probe::OnValue);
    f.event.Subscribe(&f.a, &Probe::OnValue);
    EXPECT_EQ(f.RaiseAndTake(1), (Log{"a1", "b1", "a1"}));

    f.event.Unsubscribe(&f.a, &Probe::OnValue);
    // Had the first subscription been dropped instead, the order would be b2, a2.
    EXPECT_EQ(f.RaiseAndTake(2), (Log{"a2", "b2"}));
    EXPECT_EQ(f.event.ListenerCount(), 2u);
}

TEST(Event, UnsubscribingAnUnknownHandlerDoesNothing) {
    struct Case {
        const char* name;
        std::function<void(EventFixture&)> unsubscribe;
    };
    // A subscription is matched by object and method together; each case gets at least one of the
    // two wrong.
    const Case cases[] = {
        {"other object", [](EventFixture& f) { f.event.Unsubscribe(&f.c, &Probe::OnValue); }},
        {"other method", [](EventFixture& f) { f.event.Unsubscribe(&f.a, &Probe::OnOther); }},
        {"const method", [](EventFixture& f) { f.event.Unsubscribe(&f.a, &Probe::OnConst); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EventFixture f;
        f.event.Subscribe(&f.a, &Probe::OnValue);
        f.event.Subscribe(&f.b, &Probe::OnValue);
        k.unsubscribe(f);
        EXPECT_EQ(f.event.ListenerCount(), 2u);
        EXPECT_EQ(f.RaiseAndTake(1), (Log{"a1", "b1"}));
    }
}

TEST(Event, NestedRaiseFinishesBeforeTheOuterOneContinues) {
    EventFixture f;
    f.SubscribeAll();
    f.a.action = [&](int v) {
        // Without this test the nested raise would reach `a` again and raise without end.
        if (v == 1) {
            f.event.Raise(2);
        }
    };
    // `a` logs a1 and raises 2, which runs through all three handlers before the outer raise goes
    // on to b and c.
    EXPECT_EQ(f.RaiseAndTake(1), (Log{"a1", "a2", "b2", "c2", "b1", "c1"}));
}

// `arrange` sets the actions after all three probes have subscribed. `countAfter` is the number of
// listeners once the first raise is over, and `secondRaise` shows that the removal lasted.
TEST(Event, HandlerRemovedDuringRaiseIsNotCalledAfterwards) {
    struct Case {
        const char* name;
        std::function<void(EventFixture&)> arrange;
        Log firstRaise;
        Log secondRaise;
        size_t countAfter;
    };
    const Case cases[] = {
        {"removes itself",
         [](EventFixture& f) {
             f.a.action = [&f](int) { f.event.Unsubscribe(&f.a, &Probe::OnValue); };
         },
         {"a1", "b1", "c1"},
         {"b2", "c2"},
         2},
        {"removes a later handler",
         [](EventFixture& f) {
             // This runs in the second raise too, when c is already gone, so it also repeats an
             // unsubscribe that finds nothing.
             f.a.action = [&f](int) { f.event.Unsubscribe(&f.c, &Probe::OnValue); };
         },
         {"a1", "b1"},
         {"a2", "b2"},
         2},
        {"removed from a nested raise",
         [](EventFixture& f) {
             // Value 1 marks the outer raise and 9 the nested one. b removes c during 9, so c is
             // skipped by the nested raise and, after b1, by the outer raise that was already
             // under way.
             f.a.action = [&f](int v) {
                 if (v == 1) {
                     f.event.Raise(9);
                 }
             };
             f.b.action = [&f](int v) {
                 if (v == 9) {
                     f.event.Unsubscribe(&f.c, &Probe::OnValue);
                 }
             };
         },
         {"a1", "a9", "b9", "b1"},
         {"a2", "b2"},
         2},
        {"clears the event",
         [](EventFixture& f) { f.b.action = [&f](int) { f.event.Clear(); }; },
         {"a1", "b1"},
         {},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EventFixture f;
        f.SubscribeAll();
        k.arrange(f);
        EXPECT_EQ(f.RaiseAndTake(1), k.firstRaise);
        EXPECT_EQ(f.event.ListenerCount(), k.countAfter);
        EXPECT_EQ(f.RaiseAndTake(2), k.secondRaise);
    }
}

TEST(Event, HandlerAddedDuringRaiseWaitsForTheNextRaise) {
    EventFixture f;
    f.event.Subscribe(&f.a, &Probe::OnValue);
    // Enough additions to move the handler list while `a` is running.
    const int added = 100;
    // Subscribes for value 1 alone, so the second raise adds nothing and its count stays exact.
    f.a.action = [&](int v) {
        if (v == 1) {
            for (int i = 0; i < added; ++i) {
                f.event.Subscribe(&f.b, &Probe::OnValue);
            }
        }
    };
    EXPECT_EQ(f.RaiseAndTake(1), (Log{"a1"}));

    Log expected{"a2"};
    // b was subscribed 100 times and each subscription counts, so b2 is expected 100 times after
    // a2.
    expected.insert(expected.end(), added, "b2");
    EXPECT_EQ(f.RaiseAndTake(2), expected);
}

TEST(Event, HasListenersLetsOwnersSkipCostlyArguments) {
    rv::Event<const std::string&> onReport;
    int builds = 0;
    auto buildReport = [&] {
        ++builds;
        return std::string("report");
    };
    auto raiseGuarded = [&] {
        // The argument is built before Raise is entered, so a check inside Raise would come too
        // late to save the work.
        if (onReport.HasListeners()) {
            onReport.Raise(buildReport());
        }
    };

    raiseGuarded();
    EXPECT_EQ(builds, 0);

    struct Reader {
        std::string last;
        // Takes a copy, because the report is a temporary that ends with the statement raising it.
        void OnReport(const std::string& r) { last = r; }
    } reader;
    onReport.Subscribe(&reader, &Reader::OnReport);
    raiseGuarded();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(reader.last, "report");

    onReport.Unsubscribe(&reader, &Reader::OnReport);
    EXPECT_FALSE(onReport.HasListeners());
    raiseGuarded();
    EXPECT_EQ(builds, 1);
}

// A class-wide event as owners declare it; constinit proves it needs no dynamic start-up.
struct Level {
    static inline constinit rv::Event<bool> OnLevelEnded{"Level.OnLevelEnded"};
    void End(bool won) { OnLevelEnded.Raise(won); }
};

// Subscribes for exactly as long as it lives, since the event is static and would outlast it with
// a dangling pointer. Copying is ruled out because a copy would not be subscribed, and the event
// would know only the original's address.
struct LevelWatcher {
    std::vector<bool> results;
    LevelWatcher() { Level::OnLevelEnded.Subscribe(this, &LevelWatcher::OnLevelEnded); }
    ~LevelWatcher() { Level::OnLevelEnded.Unsubscribe(this, &LevelWatcher::OnLevelEnded); }
    LevelWatcher(const LevelWatcher&) = delete;
    LevelWatcher& operator=(const LevelWatcher&) = delete;
    void OnLevelEnded(bool won) { results.push_back(won); }
};

TEST(Event, ClassWideEventReachesListenersFromEveryInstance) {
    Level first;
    Level second;
    {
        // The inner block ends both watchers before the final check, which shows that their
        // destructors unsubscribed them.
        LevelWatcher x;
        LevelWatcher y;
        first.End(true);
        second.End(false);
        // The event belongs to the class, so both watchers hear both levels, in the order they
        // ended.
        EXPECT_EQ(x.results, (std::vector<bool>{true, false}));
        EXPECT_EQ(y.results, (std::vector<bool>{true, false}));
    }
    EXPECT_FALSE(Level::OnLevelEnded.HasListeners());
}

} // namespace
