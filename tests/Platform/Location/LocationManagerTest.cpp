#include "Platform/Foundation/MainLoop.h"
#include "Platform/Location/HeadingSource.h"
#include "Platform/Location/LocationManager.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace plexa {
namespace {

// Keeps the headings it hears, with the thread each arrived on, and can act on them.
class Recorder : public HeadingDelegate {
public:
    void didUpdateHeading(double degrees) override
    {
        headings.push_back(degrees);
        threads.push_back(std::this_thread::get_id());
        if (onHeading)
            onHeading();
    }

    std::vector<double> headings;
    std::vector<std::thread::id> threads;
    std::function<void()> onHeading;
};

class LocationManagerTest : public ::testing::Test {
protected:
    // The main loop is the process's: start and end with nothing left on it.
    void SetUp() override { MainLoop::main().runUntilIdle(); }
    void TearDown() override { MainLoop::main().runUntilIdle(); }

    static void deliver(double degrees) { HeadingSource::shared().deliverHeading(degrees); }
    static void runMainLoop() { MainLoop::main().runUntilIdle(); }
};

TEST_F(LocationManagerTest, HeadingsReachUpdatingManagersOnTheMainLoop)
{
    Recorder updatingDelegate;
    Recorder idleDelegate;
    LocationManager updating;
    updating.setDelegate(&updatingDelegate);
    updating.startUpdatingHeading();
    LocationManager idle;
    idle.setDelegate(&idleDelegate);
    EXPECT_TRUE(updating.isUpdatingHeading());
    EXPECT_FALSE(idle.isUpdatingHeading());

    deliver(90);
    EXPECT_TRUE(updatingDelegate.headings.empty()); // not before the main loop runs
    runMainLoop();
    EXPECT_EQ(updatingDelegate.headings, std::vector<double> {90});
    EXPECT_TRUE(idleDelegate.headings.empty());

    // Taken modulo 360; headings that are no number are dropped.
    deliver(-90);
    deliver(725);
    deliver(NAN);
    deliver(INFINITY);
    runMainLoop();
    EXPECT_EQ(updatingDelegate.headings, (std::vector<double> {90, 270, 5}));

    // Delivered from another thread, heard on the main loop's.
    std::thread([] { deliver(45); }).join();
    runMainLoop();
    ASSERT_EQ(updatingDelegate.threads.size(), 4u);
    EXPECT_EQ(updatingDelegate.headings.back(), 45);
    EXPECT_EQ(updatingDelegate.threads.back(), std::this_thread::get_id());

    // Stopping counts from when the main loop runs the delivery, not when it was handed in.
    deliver(10);
    updating.stopUpdatingHeading();
    idle.startUpdatingHeading();
    runMainLoop();
    EXPECT_EQ(updatingDelegate.headings.size(), 4u);
    EXPECT_EQ(idleDelegate.headings, std::vector<double> {10});
}

TEST_F(LocationManagerTest, NoHeadingReachesAManagerAfterItIsDestroyed)
{
    Recorder keptDelegate;
    Recorder goneDelegate;
    LocationManager kept;
    kept.setDelegate(&keptDelegate);
    kept.startUpdatingHeading();
    // Optional rather than on the heap: its bytes outlive it, so that a heading sent to
    // the destroyed manager shows up in its delegate instead of going unnoticed.
    std::optional<LocationManager> gone;
    gone.emplace();
    gone->setDelegate(&goneDelegate);
    gone->startUpdatingHeading();

    deliver(30);
    gone.reset(); // after the heading was handed in, before it is delivered
    runMainLoop();
    EXPECT_EQ(keptDelegate.headings, std::vector<double> {30});
    EXPECT_TRUE(goneDelegate.headings.empty());

    // A delegate may destroy managers while a heading goes round: its own, and others
    // not reached yet.
    std::optional<LocationManager> first;
    std::optional<LocationManager> second;
    first.emplace();
    second.emplace();
    Recorder firstDelegate;
    Recorder secondDelegate;
    first->setDelegate(&firstDelegate);
    second->setDelegate(&secondDelegate);
    first->startUpdatingHeading();
    second->startUpdatingHeading();
    firstDelegate.onHeading = [&] {
        first.reset();
        second.reset();
    };
    deliver(60);
    runMainLoop();
    EXPECT_EQ(firstDelegate.headings, std::vector<double> {60});
    EXPECT_TRUE(secondDelegate.headings.empty());
    EXPECT_EQ(keptDelegate.headings, (std::vector<double> {30, 60}));
}

TEST_F(LocationManagerTest, HeadingFilterDropsSmallChanges)
{
    struct Case {
        const char* name;
        double filter;
        std::vector<double> delivered;
        std::vector<double> heard;
    };
    const std::vector<Case> cases {
        {"no filter hears every heading", LocationManager::kHeadingFilterNone, {10, 10, 11}, {10, 10, 11}},
        {"changes from the last heading heard", 5, {10, 13, 16, 20, 22}, {10, 16, 22}},
        {"changes across north count the short way", 5, {358, 2, 3, 5}, {358, 3}},
        {"a negative filter is none", -20, {10, 11}, {10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder delegate;
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.setHeadingFilter(c.filter);
        manager.startUpdatingHeading();
        for (const double heading : c.delivered)
            deliver(heading);
        runMainLoop();
        EXPECT_EQ(delegate.headings, c.heard);
    }

    // Starting again hears the next heading whatever the last one was.
    Recorder delegate;
    LocationManager manager;
    manager.setDelegate(&delegate);
    manager.setHeadingFilter(90);
    manager.startUpdatingHeading();
    deliver(10);
    deliver(20);
    runMainLoop();
    manager.stopUpdatingHeading();
    manager.startUpdatingHeading();
    deliver(20);
    runMainLoop();
    EXPECT_EQ(delegate.headings, (std::vector<double> {10, 20}));
}

TEST_F(LocationManagerTest, HeadingAvailabilityIsTheHosts)
{
    EXPECT_FALSE(LocationManager::headingAvailable());
    HeadingSource::shared().setHeadingAvailable(true);
    EXPECT_TRUE(LocationManager::headingAvailable());
    HeadingSource::shared().setHeadingAvailable(false);
    EXPECT_FALSE(LocationManager::headingAvailable());
}

} // namespace
} // namespace plexa
