/*
 * A main-thread call queue. calls_ is ordered by due time and then id, and dueTimes_ maps each id
 * to its due time so that cancel can find the entry. Both maps always hold the same ids, and
 * mutex_ guards them. Calls never run under the lock: takeDue moves one call out, and
 * runUntilIdle, advance or run invokes it. run sleeps on wake_, which post and quit notify. On the
 * virtual clock virtualNow_ only moves forward, through takeDue, advance and run.
 */
#include "Platform/Foundation/MainLoop.h"

#include <algorithm>
#include <chrono>

namespace plexa {
namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

MainLoop& MainLoop::main()
{
    // A function-local static, so the first use from any thread makes it exactly once.
    static MainLoop loop;
    return loop;
}

MainLoop::MainLoop()
    : epoch_(steadySeconds())
{
}

double MainLoop::nowLocked() const
{
    // Callers hold mutex_; the real clock counts from epoch_, so it starts near 0.
    return virtualClock_ ? virtualNow_ : steadySeconds() - epoch_;
}

double MainLoop::now() const
{
    std::lock_guard lock(mutex_);
    return nowLocked();
}

MainLoop::CallId MainLoop::post(Call call)
{
    return postDelayed(0, std::move(call));
}

MainLoop::CallId MainLoop::postDelayed(double seconds, Call call)
{
    CallId id;
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // A negative delay counts as 0; ids only grow, so calls with the same due time run in
        // posting order.
        const double due = nowLocked() + (seconds > 0 ? seconds : 0);
        calls_.emplace(Key{due, id}, std::move(call));
        dueTimes_.emplace(id, due);
        wake_.notify_all();
        // Copied under the lock and called after it is released, so a handler that posts does not
        // deadlock.
        wake = wakeHandler_;
    }
    if (wake)
        wake();
    return id;
}

std::optional<double> MainLoop::secondsUntilNextCall() const
{
    std::lock_guard lock(mutex_);
    if (calls_.empty())
        return std::nullopt;
    // An overdue call gives 0, not a negative wait.
    return std::max(0.0, calls_.begin()->first.first - nowLocked());
}

void MainLoop::setWakeHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    wakeHandler_ = std::move(handler);
}

bool MainLoop::cancel(CallId id)
{
    Call dropped; // destroyed outside the lock: its captures may post or cancel
    std::lock_guard lock(mutex_);
    const auto due = dueTimes_.find(id);
    if (due == dueTimes_.end())
        return false;
    // The due time from dueTimes_ rebuilds the exact key in calls_.
    const auto it = calls_.find(Key{due->second, id});
    dropped = std::move(it->second);
    calls_.erase(it);
    dueTimes_.erase(due);
    return true;
}

bool MainLoop::takeDue(double limit, Call& call)
{
    std::lock_guard lock(mutex_);
    if (calls_.empty() || calls_.begin()->first.first > limit)
        return false;
    auto it = calls_.begin();
    // A virtual clock jumps forward to the call's due time, so the call sees now() equal to it; it
    // never moves back.
    if (virtualClock_ && it->first.first > virtualNow_)
        virtualNow_ = it->first.first;
    call = std::move(it->second);
    dueTimes_.erase(it->first.second);
    calls_.erase(it);
    return true;
}

size_t MainLoop::runUntilIdle()
{
    size_t count = 0;
    Call call;
    // now() is read again for every call, so calls posted with no delay during the run also run
    // before it returns.
    while (takeDue(now(), call)) {
        call();
        // Releases the call's captures before the next one is taken.
        call = nullptr;
        ++count;
    }
    return count;
}

void MainLoop::advance(double seconds)
{
    double target;
    {
        std::lock_guard lock(mutex_);
        if (!virtualClock_)
            target = -1;
        else
            target = virtualNow_ + (seconds > 0 ? seconds : 0);
    }
    if (target < 0) {
        runUntilIdle();
        return;
    }
    Call call;
    while (takeDue(target, call)) {
        call();
        call = nullptr;
    }
    std::lock_guard lock(mutex_);
    // The clock ends at the target even when the last call was due earlier.
    virtualNow_ = std::max(virtualNow_, target);
}

void MainLoop::run()
{
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(mutex_);
        if (quit_) {
            // Reset so run can be called again; quit is only noticed between batches.
            quit_ = false;
            return;
        }
        if (calls_.empty()) {
            // The predicate guards against spurious wakeups.
            wake_.wait(lock, [this] { return quit_ || !calls_.empty(); });
        } else if (virtualClock_) {
            // No sleeping: the clock jumps ahead and the next pass runs the call.
            virtualNow_ = std::max(virtualNow_, calls_.begin()->first.first);
        } else {
            const double wait = calls_.begin()->first.first - nowLocked();
            if (wait > 0)
                wake_.wait_for(lock, std::chrono::duration<double>(wait));
        }
    }
}

void MainLoop::quit()
{
    std::lock_guard lock(mutex_);
    quit_ = true;
    wake_.notify_all();
}

void MainLoop::useVirtualClock()
{
    std::lock_guard lock(mutex_);
    if (!virtualClock_) {
        // Starts from the current real time, so now() does not jump on the switch.
        virtualNow_ = nowLocked();
        virtualClock_ = true;
    }
}

size_t MainLoop::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return calls_.size();
}

} // namespace plexa
