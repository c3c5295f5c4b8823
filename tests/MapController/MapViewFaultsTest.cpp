// A live map view whose files change or vanish under it, and a host that lets go of
// it while tiles are drawing: nothing may crash, read freed memory or race (these run
// under AddressSanitizer and ThreadSanitizer too).

#include "MapController/MapStack.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace plexa {
namespace {

namespace fs = std::filesystem;

class MapViewFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainLoop::main().useVirtualClock();
        MainLoop::main().runUntilIdle();
        ASSERT_TRUE(test::writeSampleStore(store(), 1, 1024, 768));
        bundle = MapBundleParser::initWithPath(store())->parse();
        ASSERT_TRUE(bundle);
    }
    void TearDown() override { MainLoop::main().advance(5); }

    std::string store() const { return dir / "store"; }
    std::vector<fs::path> tileFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(store()))
            if (entry.path().extension() == ".png" && entry.path().parent_path() != fs::path(store()))
                files.push_back(entry.path());
        return files;
    }

    test::TempDir dir;
    std::shared_ptr<MapBundle> bundle;
};

TEST_F(MapViewFaultsTest, ABundleFolderDeletedUnderALiveMapViewLeavesAWorkingMap)
{
    test::MapStack stack(bundle);
    ASSERT_TRUE(stack.window->snapshot());
    ASSERT_TRUE(FileSystem::removeTree(store()));

    // A level whose tiles were never read, a redraw of the one shown, then a pan.
    stack.content->setZoomScale(stack.content->maximumZoomScale());
    const auto zoomed = stack.window->snapshot();
    ASSERT_TRUE(zoomed);
    stack.tiled->tiledLayer().setNeedsDisplay();
    stack.content->setContentOffset({100, 100});
    ASSERT_TRUE(stack.window->snapshot());
    stack.controller->setFloor(1);
    EXPECT_TRUE(stack.window->snapshot());
    EXPECT_FALSE(fs::exists(store())); // nothing was written back
}

TEST_F(MapViewFaultsTest, TilesRewrittenWhileTheyAreDrawnNeverBreakTheMap)
{
    test::MapStack stack(bundle);
    const auto original = stack.window->snapshot();
    ASSERT_TRUE(original);
    std::vector<std::pair<fs::path, std::string>> tiles;
    for (const fs::path& file : tileFiles()) {
        std::ifstream in(file, std::ios::binary);
        tiles.emplace_back(file, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    ASSERT_FALSE(tiles.empty());

    // Rewritten in place, the way a careless host would: truncated, then half, then whole.
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        while (!stop) {
            for (const auto& [file, bytes] : tiles) {
                std::ofstream out(file, std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), std::streamsize(bytes.size() / 2));
                out.flush();
                out.write(bytes.data() + bytes.size() / 2, std::streamsize(bytes.size() - bytes.size() / 2));
            }
        }
    });
    for (int round = 0; round < 20; ++round) {
        stack.tiled->tiledLayer().setNeedsDisplay();
        stack.content->setZoomScale(round % 2 ? stack.content->maximumZoomScale() : stack.content->minimumZoomScale());
        EXPECT_TRUE(stack.window->snapshot());
    }
    stop = true;
    writer.join();

    // Whole again, the tiles draw as before.
    stack.content->setZoomScale(stack.content->minimumZoomScale());
    stack.tiled->tiledLayer().setNeedsDisplay();
    const auto after = stack.window->snapshot();
    ASSERT_TRUE(after);
    EXPECT_TRUE(std::equal(after->pixels().begin(), after->pixels().end(), original->pixels().begin()));
}

TEST_F(MapViewFaultsTest, AHostThatLetsGoWhileTilesDrawLeavesNothingBehind)
{
    for (int round = 0; round < 5; ++round) {
        auto stack = std::make_unique<test::MapStack>(bundle, 1, Size {1024, 768});
        stack->content->setZoomScale(stack->content->maximumZoomScale());
        // A render that does not wait: the missing tiles go to the workers.
        const auto context = Context::imageContext({1024, 768});
        stack->window->render(*context, MainLoop::main().now());
        stack.reset();
        MainLoop::main().runUntilIdle(); // the workers' "tiles drawn" calls find nobody
    }
    MainLoop::main().advance(5);
    EXPECT_EQ(bundle.use_count(), 1); // no worker or view still holds the bundle
}

// What a host hears of taps.
class TapCounter : public MapControllerDelegate {
public:
    void mapControllerDidFinishLoading(MapController&) override {}
    void mapTappedAtPoint(Point) override { ++taps; }
    int taps = 0;
};

TEST_F(MapViewFaultsTest, ATapHeldForTheDoubleTapReachesNoReleasedMap)
{
    const auto host = std::make_shared<TapCounter>();
    auto stack = std::make_unique<test::MapStack>(bundle);
    stack->controller->setMapControllerDelegate(host);
    const auto window = stack->window;

    // A tap a long wait proves is heard.
    window->touchDown(0, {160, 240});
    window->touchUp(0);
    MainLoop::main().advance(1);
    ASSERT_EQ(host->taps, 1);

    // The next one is held back for a second tap; meanwhile the host lets its map go and
    // keeps the window.
    window->touchDown(0, {160, 240});
    window->touchUp(0);
    stack->controller->view()->removeFromSuperview();
    stack.reset();
    MainLoop::main().advance(1);
    EXPECT_EQ(host->taps, 1);
}

} // namespace
} // namespace plexa
