/*
 * Tests a main loop that queues calls, posted for now or after a delay, and runs them on whichever
 * thread runs the loop. Most tests switch the loop to a virtual clock, so advance() moves time
 * forward and runs each call as it falls due, with no real waiting. The last test uses the real
 * clock and run(), which blocks until a call invokes quit(). Each test builds its own MainLoop, so
 * no queue or clock is shared between tests.
 */
#include "Platform/Foundation/MainLoop.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace plexa {
namespace {

TEST(MainLoop, RunsCallsInDueOrderOnTheVirtualClock)
{
    MainLoop loop;
    loop.useVirtualClock();
    // Times are checked as differences from this reading, so the virtual clock's starting value
    // never matters.
    const double start = loop.now();
    std::string order;
    loop.postDelayed(0.5, [&] { order += "c"; });
    loop.post([&] { order += "a"; });
    loop.postDelayed(0.2, [&] { order += "b"; });
    loop.postDelayed(0.5, [&] { order += "d"; }); // same time as c: posting order

    // runUntilIdle runs only calls already due and returns how many ran: just "a", since the
    // delayed calls lie in the future.
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    EXPECT_EQ(order, "a");
    // Advancing 0.3 s passes b's 0.2 s due time but not the 0.5 s of c and d, so only b runs.
    loop.advance(0.3);
    EXPECT_EQ(order, "ab");
    EXPECT_DOUBLE_EQ(loop.now() - start, 0.3);
    // Reaching 0.5 s runs c and then d, because calls due at the same time keep their posting
    // order.
    loop.advance(0.2);
    EXPECT_EQ(order, "abcd");
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(MainLoop, DelayedCallSeesItsOwnDueTimeAndCanPostMore)
{
    MainLoop loop;
    loop.useVirtualClock();
    const double start = loop.now();
    std::vector<double> seen;
    // The inner call is posted while the outer one runs, so its delay counts from the outer call's
    // due time of 1.0 and it falls due at 2.0, still inside the 5 s advance.
    loop.postDelayed(1.0, [&] {
        seen.push_back(loop.now() - start);
        loop.postDelayed(1.0, [&] { seen.push_back(loop.now() - start); });
    });
    loop.advance(5.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen[0], 1.0);
    EXPECT_DOUBLE_EQ(seen[1], 2.0);
    // The clock ends at the advanced time, not at the time of the last call run.
    EXPECT_DOUBLE_EQ(loop.now() - start, 5.0);
}

TEST(MainLoop, AHostLoopLearnsWhenToWakeUp)
{
    MainLoop loop;
    loop.useVirtualClock();
    // An empty queue reports no next call at all, which differs from a call due now (0.0).
    EXPECT_EQ(loop.secondsUntilNextCall(), std::nullopt);
    std::vector<std::thread::id> wakes;
    loop.setWakeHandler([&] { wakes.push_back(std::this_thread::get_id()); });
    loop.postDelayed(2.0, [] {});
    const auto soon = loop.postDelayed(0.5, [] {});
    // The nearer of the two due times, 0.5 and 2.0, decides the wait.
    EXPECT_EQ(loop.secondsUntilNextCall(), 0.5);
    loop.advance(0.2);
    EXPECT_DOUBLE_EQ(*loop.secondsUntilNextCall(), 0.3);
    loop.cancel(soon);
    // Cancelling the 0.5 s call leaves the 2.0 s one: 2.0 − 0.2 = 1.8 seconds left.
    EXPECT_DOUBLE_EQ(*loop.secondsUntilNextCall(), 1.8);
    std::thread([&] { loop.post([] {}); }).join();
    EXPECT_EQ(loop.secondsUntilNextCall(), 0.0);
    ASSERT_EQ(wakes.size(), 3u); // one per post, on the posting thread
    EXPECT_NE(wakes[2], std::this_thread::get_id());
    // Advancing 2.0 reaches the 2.0 s call, which had 1.8 s left, and runs the immediate post too,
    // so the queue ends empty.
    loop.advance(2.0);
    EXPECT_EQ(loop.secondsUntilNextCall(), std::nullopt);
}

TEST(MainLoop, CancelDropsOnlyPendingCalls)
{
    MainLoop loop;
    loop.useVirtualClock();
    int ran = 0;
    const auto first = loop.postDelayed(1.0, [&] { ++ran; });
    const auto second = loop.postDelayed(1.0, [&] { ran += 10; });
    // cancel returns true only for a call still waiting; a second cancel of the same handle finds
    // nothing to drop.
    EXPECT_TRUE(loop.cancel(first));
    EXPECT_FALSE(loop.cancel(first));
    loop.advance(1.0);
    // Only the second call ran, adding 10.
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(loop.cancel(second)); // already ran
}

TEST(MainLoop, CallsPostedFromOtherThreadsAllRunOnTheLoopThread)
{
    MainLoop loop;
    const auto loopThread = std::this_thread::get_id();
    int ran = 0;
    bool allOnLoopThread = true;
    std::vector<std::thread> posters;
    // Four threads post 250 calls each while nothing runs the loop, so all 1000 calls wait in the
    // queue until run().
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                loop.post([&] {
                    ++ran;
                    allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
                });
        });
    }
    for (auto& poster : posters)
        poster.join();
    // Posted after every poster has joined, so the quit runs behind all 1000 queued calls.
    loop.post([&] { loop.quit(); });
    // run() makes this thread the loop thread and blocks until quit is called.
    loop.run();
    EXPECT_EQ(ran, 1000);
    EXPECT_TRUE(allOnLoopThread);
}

TEST(MainLoop, RunWaitsForDelayedCallsOnTheRealClock)
{
    MainLoop loop;
    const double start = loop.now();
    double ranAt = -1;
    loop.postDelayed(0.05, [&] {
        ranAt = loop.now() - start;
        loop.quit();
    });
    loop.run();
    // Only a lower bound is checked, because the real clock may wake the loop late.
    EXPECT_GE(ranAt, 0.05);
}

} // namespace
} // namespace plexa
