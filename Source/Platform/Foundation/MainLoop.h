#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

// The main thread of a host, as a queue of calls.
//
// Any thread may post a call or a delayed call; the calls run, one at a time and in
// the order of their due times (posting order among equal times), on the thread that
// runs the loop: the host's main thread. Posting never waits for the call to run.
//
// The clock is real (seconds since the loop was made) unless the loop is switched to
// a virtual clock, which only moves when advance() is called, so that tests can run
// delayed calls and animations without sleeping.

namespace plexa {

class MainLoop {
public:
    using Call = std::function<void()>;
    using CallId = uint64_t;

    // The process's main loop, made on first use.
    static MainLoop& main();

    MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Runs `call` as soon as the loop runs. Thread-safe.
    CallId post(Call call);
    // Runs `call` once `seconds` have passed on the loop's clock. Thread-safe.
    CallId postDelayed(double seconds, Call call);
    // Drops a call that has not run yet; false when it already ran or was never posted.
    bool cancel(CallId id);

    // Runs every call that is due, including calls those calls post when they are
    // due too, and returns how many ran. Never waits.
    size_t runUntilIdle();
    // Runs calls until quit() is called, waiting for due times on the real clock (on
    // a virtual clock it jumps ahead to the next due call instead of waiting).
    void run();
    // Makes run() return after the call it is running. Thread-safe.
    void quit();

    // Seconds on the loop's clock.
    double now() const;
    // Switches to a virtual clock that stands still at the current time until advanced.
    void useVirtualClock();
    // Moves the virtual clock forward by `seconds`, running each call when its due
    // time is reached, in due order. On a real clock it only runs what is due.
    void advance(double seconds);
    // Number of calls waiting, due or not.
    size_t pendingCount() const;
    // Seconds until the earliest waiting call is due (0 when one is due now); nullopt
    // when nothing waits. A host with its own event loop sleeps this long at most.
    std::optional<double> secondsUntilNextCall() const;
    // Called, on the posting thread and outside the loop's lock, after each post: a host
    // that sleeps in its own event loop wakes itself from here. Set it before other
    // threads post; it must not run the loop.
    void setWakeHandler(std::function<void()> handler);

private:
    using Key = std::pair<double, CallId>; // due time, posting order

    double nowLocked() const;
    bool takeDue(double limit, Call& call);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, Call> calls_;
    std::map<CallId, double> dueTimes_;
    CallId nextId_ = 1;
    bool virtualClock_ = false;
    double virtualNow_ = 0;
    double epoch_;
    bool quit_ = false;
    std::function<void()> wakeHandler_;
};

} // namespace plexa
