// plexa-viewer as a person uses it: a real window on a virtual X display (Xvfb), clicks
// and drags sent by xdotool, and pictures of the window taken by ImageMagick's import.
// Skipped where those programs are missing; built where the viewer is (SDL2 found).
#ifdef PLEXA_VIEWER_PATH

#include "MapController/MapController.h"
#include "MapData/MapBundleParser.h"
#include "Overlays/ShoppingListRouteOverlay.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Window.h"
#include "ProductFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plexa {
namespace {

constexpr Size kWindow {640, 480};
// Far longer than anything here takes on a loaded machine: only a hang runs into it.
constexpr auto kPatience = std::chrono::seconds(30);

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A program started with extra environment variables, its output read line by line.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        std::vector<std::string> variables = environment;
        for (char** entry = environ; *entry; ++entry)
            variables.emplace_back(*entry); // the earlier entry of a name wins
        std::vector<char*> argv, envp;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        for (const auto& variable : variables)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        if (posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        out_ = pipeFds[0];
    }
    ~Child()
    {
        stop();
        if (out_ >= 0)
            close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    const std::vector<std::string>& lines() const { return lines_; }

    // Reads output until `done` holds for the lines so far; false when the output ends
    // or the wait runs out of patience first.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done(lines_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready {out_, POLLIN, 0};
            if (poll(&ready, 1, int(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return done(lines_);
            partial_.append(buffer, size_t(n));
            for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1))
                lines_.push_back(partial_.substr(0, end));
        }
        return true;
    }

    // Asks it to end and waits; its exit code, or -1 when it had to be killed.
    int stop()
    {
        if (pid_ <= 0)
            return exitCode_;
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    int exitCode_ = -1;
};

bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// A pixel of an image, as 0...255 channels.
double difference(const Image& a, int ax, int ay, const Image& b, int bx, int by)
{
    const Color p = a.colorAt(ax, ay), q = b.colorAt(bx, by);
    return 255 * (std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue)) / 3;
}

// How well `after` is `before` moved by `map` (a point of before -> its place in after):
// the mean difference over the points of `region` (of before) that stay in the window.
double mismatch(const Image& before, const Image& after, const Rect& region, const std::function<Point(Point)>& map)
{
    double sum = 0;
    int count = 0;
    for (double y = region.minY(); y < region.maxY(); y += 3)
        for (double x = region.minX(); x < region.maxX(); x += 3) {
            const Point to = map({x, y});
            if (to.x < 0 || to.y < 0 || to.x >= after.pixelWidth() || to.y >= after.pixelHeight())
                continue;
            sum += difference(before, int(x), int(y), after, int(std::lround(to.x)), int(std::lround(to.y)));
            ++count;
        }
    return count ? sum / count : 1e9;
}

// Where two pictures differ: the bounding box of the pixels that do, and their share.
struct Change {
    Rect box;
    double share = 0;
};

Change changeBetween(const Image& a, const Image& b)
{
    Change change;
    int count = 0;
    bool any = false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (difference(a, x, y, b, x, y) < 24)
                continue;
            const Rect pixel {{double(x), double(y)}, {1, 1}};
            change.box = any ? change.box.unionWith(pixel) : pixel;
            any = true;
            ++count;
        }
    change.share = double(count) / (double(a.pixelWidth()) * a.pixelHeight());
    return change;
}

// The viewer's window as the library lays it out: where the pins and the floor buttons
// are when the viewer opens on the same store and list.
struct Layout {
    std::vector<Point> pins;
    std::map<int32_t, Point> floorButtons;
};

Layout layoutOf(const std::string& store, const std::string& list)
{
    MainLoop::main().useVirtualClock();
    Layout layout;
    const auto bundle = MapBundleParser::initWithPath(store)->parse();
    std::string error;
    const auto products = tool::readProductFile(list, error);
    if (!bundle || products.empty())
        return layout;
    const auto window = std::make_shared<Window>(Rect {{0, 0}, kWindow});
    const auto controller = MapController::create();
    controller->view()->setFrame(window->bounds());
    window->addSubview(controller->view());
    controller->setMapBundle(bundle);
    controller->setFloor(bundle->firstValidFloorLevel());
    controller->changeSelectedFloor(bundle->firstValidFloorLevel());
    window->layoutIfNeeded();
    const auto overlay = ShoppingListRouteOverlay::create();
    overlay->setShoppingList(tool::shoppingListOf(products));
    controller->addOverlay(overlay);
    MainLoop::main().advance(1);
    for (const auto& item : overlay->items()) {
        const auto& view = item->imageView();
        if (view && view->window() == window.get() && !view->isHidden()) {
            const Rect bounds = view->bounds();
            layout.pins.push_back(view->convertPointToView({bounds.midX(), bounds.midY()}, nullptr));
        }
    }
    for (const auto& button : controller->mapView()->buttons()->floorButtonArray()) {
        const Rect bounds = button->bounds();
        layout.floorButtons[button->tag()] = button->convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
    }
    controller->view()->removeFromSuperview();
    MainLoop::main().advance(5);
    return layout;
}

// A sample store of two floors with a shopping list of a few of its products, shown by
// the viewer in a window of kWindow on a display of its own.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("import"))
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
        // Large enough that a double tap on the whole floor zooms in by two: nearer the
        // largest zoom it would stop there, and the point tapped would not stay put.
        ASSERT_TRUE(test::writeSampleStore(folder / "store", 2, 2048, 1536));
        std::ifstream catalogue(folder / "store/products.json");
        const auto all = nlohmann::json::parse(catalogue)["products"];
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = 5; i < all.size() && list.size() < 8; i += all.size() / 8)
            list.push_back(all[i]);
        folder.write("list.json", nlohmann::json {{"products", list}}.dump());

        display = std::make_unique<Child>(
            std::vector<std::string> {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            std::vector<std::string> {});
        ASSERT_TRUE(display->started());
        ASSERT_TRUE(display->waitFor([](const auto& lines) { return !lines.empty(); })) << "Xvfb did not start";
        displayName = ":" + display->lines()[0];
        // Under the sanitizers the viewer's memory is checked as the tests' is, but leaks
        // and races are not reported: the desktop libraries SDL loads (D-Bus, the X
        // libraries, Mesa's software renderer and its threads) are not built for them,
        // keep memory to the end that no suppression can name once their module is gone,
        // and lock across libraries in ways ThreadSanitizer cannot follow. The library's
        // threads are raced by its own tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const char* tsan = std::getenv("TSAN_OPTIONS");
        viewer = std::make_unique<Child>(
            std::vector<std::string> {PLEXA_VIEWER_PATH, folder / "store", "--list", folder / "list.json", "--size",
                std::to_string(int(kWindow.width)) + "x" + std::to_string(int(kWindow.height)), "--verbose"},
            std::vector<std::string> {"DISPLAY=" + displayName, "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                "TSAN_OPTIONS=" + std::string(tsan ? tsan : "") + ":report_bugs=0"});
        ASSERT_TRUE(viewer->started());
        ASSERT_TRUE(viewer->waitFor([](const auto& lines) { return !lines.empty() && lines.back() == "ready"; }))
            << "the viewer did not get ready";
        for (const auto& line : viewer->lines())
            if (startsWith(line, "window "))
                windowId = std::stoul(line.substr(7));
        ASSERT_NE(windowId, 0u) << "the viewer did not say which X window it is";
    }
    void TearDown() override
    {
        if (viewer) {
            EXPECT_EQ(viewer->stop(), 0) << "the viewer ends cleanly when asked to";
        }
        viewer.reset();
        display.reset();
    }

    // An X client run against the test's display; one that hangs (a window gone under
    // it) is stopped so that the test fails instead of waiting for ever.
    std::string x(const std::string& command) const
    {
        return "DISPLAY=" + displayName + " timeout 30 " + command + " 2>&1";
    }

    // Sends the xdotool commands and waits until the viewer has had `ups` fingers lift
    // and has settled after them.
    void act(const std::string& xdotool, int ups)
    {
        const size_t from = viewer->lines().size();
        const std::string window = std::to_string(windowId);
        const auto result = test::runCommand(x("xdotool " + std::regex_replace(xdotool, std::regex("WINDOW"), window)));
        ASSERT_EQ(result.exitCode, 0) << result.out;
        const bool settled = viewer->waitFor([&](const std::vector<std::string>& lines) {
            int lifted = 0;
            for (size_t i = from; i < lines.size(); ++i) {
                lifted += startsWith(lines[i], "touch up");
                if (lifted >= ups && startsWith(lines[i], "idle "))
                    return true;
            }
            return false;
        });
        ASSERT_TRUE(settled) << "the viewer did not settle after xdotool " << xdotool;
    }

    std::shared_ptr<Image> picture(const std::string& name) const
    {
        const std::string file = folder / (name + ".png");
        const auto result = test::runCommand(x("import -window " + std::to_string(windowId) + " png:" + file));
        EXPECT_EQ(result.exitCode, 0) << result.out;
        auto image = Image::imageWithContentsOfFile(file);
        EXPECT_TRUE(image && image->pixelWidth() == int(kWindow.width) && image->pixelHeight() == int(kWindow.height));
        return image;
    }

    std::string viewerSaid(size_t from = 0) const
    {
        std::string text;
        for (size_t i = from; i < viewer->lines().size(); ++i)
            text += viewer->lines()[i] + "\n";
        return text;
    }

    test::TempDir folder;
    std::unique_ptr<Child> display;
    std::unique_ptr<Child> viewer;
    std::string displayName;
    unsigned long windowId = 0;
};

std::string click(Point at, const std::string& extra = "")
{
    return "mousemove --window WINDOW " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) + " click "
        + extra + "1";
}

TEST_F(ViewerTest, AClickOnAPinOpensItsCalloutAndOneOnAFloorButtonShowsThatFloor)
{
    const Layout layout = layoutOf(folder / "store", folder / "list.json");
    ASSERT_FALSE(layout.pins.empty());
    ASSERT_TRUE(layout.floorButtons.count(2));
    // The pin nearest the middle, where its callout has room.
    Point pin = layout.pins[0];
    for (const Point p : layout.pins)
        if (std::hypot(p.x - 320, p.y - 260) < std::hypot(pin.x - 320, pin.y - 260))
            pin = p;

    const auto shown = picture("shown");
    act(click(pin), 1);
    const auto callout = picture("callout");
    ASSERT_TRUE(shown && callout);
    // A callout above the pin, and nothing else changed.
    const Change opened = changeBetween(*shown, *callout);
    EXPECT_GT(opened.share, 0.005) << viewerSaid();
    EXPECT_GT(opened.box.width(), 60);
    EXPECT_LT(opened.box.minY(), pin.y - 20);
    EXPECT_GT(opened.box.minX(), pin.x - 160);
    EXPECT_LT(opened.box.maxX(), pin.x + 160);
    EXPECT_GT(opened.box.minY(), pin.y - 120);
    EXPECT_LT(opened.box.maxY(), pin.y + 30);

    const size_t from = viewer->lines().size();
    act(click(layout.floorButtons.at(2)), 1);
    EXPECT_NE(viewerSaid(from).find("floor 2\n"), std::string::npos) << viewerSaid(from);
    const auto floor = picture("floor-2");
    ASSERT_TRUE(floor);
    // Another floor: most of the map changes, the callout goes with the floor it stood on.
    const Change changed = changeBetween(*shown, *floor);
    EXPECT_GT(changed.share, 0.2);
    EXPECT_GT(changed.box.width(), kWindow.width * 0.8);
    EXPECT_GT(changed.box.height(), kWindow.height * 0.8);
    EXPECT_GT(mismatch(*callout, *floor, {{pin.x - 40, pin.y - 60}, {80, 40}}, [](Point p) { return p; }), 10);
}

TEST_F(ViewerTest, ADoubleClickZoomsInAboutThePointerAndADragPans)
{
    // Away from the buttons on the right and the logo at the bottom left.
    const Rect map {{40, 40}, {440, 360}};
    const Point at {260, 220};
    const auto fitted = picture("fitted");
    act(click(at, "--repeat 2 --delay 40 "), 2);
    const auto zoomed = picture("zoomed");
    ASSERT_TRUE(fitted && zoomed);
    const auto about = [](Point centre) {
        return [centre](Point p) { return Point {centre.x + 2 * (p.x - centre.x), centre.y + 2 * (p.y - centre.y)}; };
    };
    const auto unmoved = [](Point p) { return p; };
    const double aboutPointer = mismatch(*fitted, *zoomed, map, about(at));
    EXPECT_LT(aboutPointer, 0.5 * mismatch(*fitted, *zoomed, map, unmoved)) << viewerSaid();
    EXPECT_LT(aboutPointer, 0.5 * mismatch(*fitted, *zoomed, map, about({320, 240})));
    EXPECT_LT(aboutPointer, 0.5 * mismatch(*fitted, *zoomed, map, about({at.x + 30, at.y - 30})));

    const Point drag {-70, 45};
    act("mousemove --window WINDOW 300 200 mousedown 1 mousemove --window WINDOW 290 205 mousemove --window "
        "WINDOW 265 222 mousemove --window WINDOW 230 245 mouseup 1",
        1);
    const auto panned = picture("panned");
    ASSERT_TRUE(panned);
    const auto by = [](Point d) { return [d](Point p) { return Point {p.x + d.x, p.y + d.y}; }; };
    const double along = mismatch(*zoomed, *panned, map, by(drag));
    EXPECT_LT(along, 0.5 * mismatch(*zoomed, *panned, map, unmoved)) << viewerSaid();
    EXPECT_LT(along, 0.5 * mismatch(*zoomed, *panned, map, by({drag.x / 2, drag.y / 2})));
    EXPECT_LT(along, 0.5 * mismatch(*zoomed, *panned, map, by({drag.x, -drag.y})));
}

TEST(ViewerCommandLine, SaysWhatIsWrongBeforeItOpensAWindow)
{
    test::TempDir folder;
    ASSERT_TRUE(test::writeSampleStore(folder / "store", 1, 512, 384));
    folder.write("bad-list.json", "{\"products\": 3}");
    struct Case {
        const char* name;
        std::string args;
        int exitCode;
        std::string message;
    };
    const std::string store = folder / "store";
    const Case cases[] = {
        {"no PATH", "", 64, "needs a PATH"},
        {"an unknown option", store + " --zoom 2", 64, "unknown option --zoom"},
        {"a floor that is not a number", store + " --floor two", 64, "--floor takes a floor level"},
        {"a size of nothing", store + " --size 0x10", 64, "--size takes WIDTHxHEIGHT"},
        {"an option without its value", store + " --list", 64, "--list takes a value"},
        {"a PATH that is not there", folder / "nowhere", 2, "cannot read"},
        {"a floor the store lacks", store + " --floor 7", 2, "has no floor 7 (floors: 1)"},
        {"a list that is not there", store + " --list " + (folder / "none.json"), 2, "cannot read"},
        {"a list of another shape", store + " --list " + (folder / "bad-list.json"), 2, "bad-list.json"},
        {"no display", store, 69, "cannot open a window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = test::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "
            + std::string(PLEXA_VIEWER_PATH) + " " + c.args + " 2>&1");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
}

} // namespace
} // namespace plexa

#endif
