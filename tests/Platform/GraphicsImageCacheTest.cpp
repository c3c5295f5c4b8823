#include "Platform/Graphics/ImageCache.h"

#include "TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace plexa {
namespace {

void writeImage(const std::string& path, uint32_t pixel)
{
    ASSERT_TRUE(Image::imageWithPixels(1, 1, {pixel})->writePNG(path));
}

TEST(GraphicsImageCache, ResolvesNamesAndKeepsOneObjectPerFile)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "icons");
    writeImage(dir / "icons/pin.png", 0xffff0000u);
    ImageCache cache;
    cache.setResourceRoot(dir.path().string());
    EXPECT_EQ(cache.resourceRoot(), dir.path().string());

    const auto pin = cache.imageNamed("icons/pin.png");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->pixels()[0], 0xffff0000u);
    EXPECT_EQ(cache.imageNamed("icons/pin.png"), pin);
    EXPECT_EQ(cache.imageNamed("icons/./pin.png"), pin);
    EXPECT_EQ(cache.imageNamed(dir / "icons/pin.png"), pin);
    EXPECT_EQ(cache.count(), 1u);

    // Failures are not remembered: the file can still turn up.
    EXPECT_FALSE(cache.imageNamed("later.png"));
    EXPECT_EQ(cache.count(), 1u);
    writeImage(dir / "later.png", 0xff00ff00u);
    EXPECT_TRUE(cache.imageNamed("later.png"));

    // Relative names stay below the root.
    writeImage(dir / "outside.png", 0xff0000ffu);
    cache.setResourceRoot((dir.path() / "icons").string());
    EXPECT_FALSE(cache.imageNamed("../outside.png"));
    EXPECT_FALSE(cache.imageNamed(""));

    cache.removeAll();
    EXPECT_EQ(cache.count(), 0u);
    const auto reloaded = cache.imageNamed("pin.png");
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, pin);
    EXPECT_EQ(&ImageCache::shared(), &ImageCache::shared());
}

// Run under ThreadSanitizer as well (make tsan-test).
TEST(GraphicsImageCache, ThreadsAskingAtOnceShareTheSameImages)
{
    test::TempDir dir;
    const std::vector<std::string> names = {"a.png", "b.png", "c.png"};
    for (size_t i = 0; i < names.size(); ++i)
        writeImage(dir / names[i], 0xff000000u | uint32_t(i));
    ImageCache cache;
    cache.setResourceRoot(dir.path().string());

    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    // Each loader asks for every name in every round; with `flushing`, one more thread
    // empties the cache all the while, so loads race with lookups and removals.
    auto run = [&](bool flushing) {
        std::vector<std::vector<std::shared_ptr<Image>>> seen(kThreads);
        std::latch start(kThreads + (flushing ? 1 : 0));
        std::atomic<bool> done = false;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round)
                    for (const std::string& name : names)
                        seen[size_t(t)].push_back(cache.imageNamed(name));
            });
        }
        std::thread flusher;
        if (flushing) {
            flusher = std::thread([&] {
                start.arrive_and_wait();
                while (!done) {
                    cache.removeAll();
                    EXPECT_LE(cache.count(), names.size());
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        done = true;
        if (flusher.joinable())
            flusher.join();
        return seen;
    };

    for (const auto& results : run(true)) {
        ASSERT_EQ(results.size(), size_t(kRounds) * names.size());
        for (size_t k = 0; k < results.size(); ++k) {
            ASSERT_TRUE(results[k]);
            EXPECT_EQ(results[k]->pixels()[0], 0xff000000u | uint32_t(k % names.size()));
        }
    }

    // Without flushes, whoever stores an image first wins and everyone gets that object,
    // even threads that decoded the same file at the same time.
    cache.removeAll();
    const auto seen = run(false);
    EXPECT_EQ(cache.count(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const auto held = cache.imageNamed(names[i]);
        for (const auto& results : seen)
            for (size_t k = i; k < results.size(); k += names.size())
                ASSERT_EQ(results[k], held) << names[i];
    }
}

} // namespace
} // namespace plexa
