/*
 * Opens an SDL window, shows a map scene that draws itself off-screen, and runs the viewer's event
 * loop until quit. open must succeed before run, since run uses the scene and renderer that open
 * makes. Each turn of run waits for SDL events, handles the whole batch and feeds pointer input
 * through the InputMapper as touches. It then runs the main loop's due calls and uploads the
 * scene's snapshot into a streaming texture. With verbose set, touches, window geometry and
 * "ready"/"idle" lines go to standard output.
 */
#include "Viewer.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>

// Last: X11's headers define macros (None, Bool, Status...) that nothing after may meet.
#include <SDL_syswm.h>

namespace plexa::viewer {
namespace {

// While an animation runs: about one frame per refresh of a common screen.
constexpr int kFrameMilliseconds = 16;

// Lower-case phase names for the verbose "touch" lines; "?" is reached only for a value outside
// the enum.
const char* phaseName(TouchAction::Phase phase)
{
    switch (phase) {
    case TouchAction::Phase::Down:
        return "down";
    case TouchAction::Phase::Move:
        return "move";
    case TouchAction::Phase::Up:
        return "up";
    case TouchAction::Phase::Cancel:
        return "cancel";
    }
    return "?";
}

} // namespace

Viewer::Viewer(ViewerOptions options)
    : options_(std::move(options))
{
}

// The scene goes first, then texture, renderer and window. Each handle is checked because open can
// fail part way, and SDL_Quit runs only if SDL_Init succeeded.
Viewer::~Viewer()
{
    scene_.reset();
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_Quit();
}

const char* Viewer::keys()
{
    return "keys:\n"
           "  r            shopping list route shown or hidden (with --list)\n"
           "  i            pins open the information bar instead of callouts (with --list)\n"
           "  t            tap-built route: the first tap picks the start, later taps the end\n"
           "  c            compass on or off\n"
           "  left, right  turn the simulated device by 15 degrees (the compass follows)\n"
           "  +, -         zoom in, out\n"
           "  0            the whole map, north up\n"
           "  h            these keys\n"
           "  q, Escape    quit\n"
           "mouse: drag pans; wheel zooms about the pointer; double-click zooms in; control-click\n"
           "(a two-finger tap) zooms out; shift-drag turns the map about where it was pressed\n";
}

// On false, `error` names the cause and whatever was already made is left for the destructor. The
// hint must be set before SDL_Init; for example, an interval of 0.3 seconds would become "300"
// milliseconds.
bool Viewer::open(const std::shared_ptr<MapBundle>& bundle, int32_t floor,
    std::vector<std::shared_ptr<FMProduct>> products, std::string& error)
{
    // So that what SDL calls a double click is what the map takes for a double tap.
    const std::string doubleClick = std::to_string(int(TapGestureRecognizer::kDoubleTapInterval * 1000));
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, doubleClick.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    const std::string title = "plexa-viewer - " + options_.path;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        int(options_.size.width), int(options_.size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_)
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!window_ || !renderer_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GetRendererOutputSize(renderer_, &pixelWidth, &pixelHeight);
    // Points to pixels: a window 800 points wide with a 1600-pixel drawable gives a scale of 2; a
    // zero width falls back to 1.
    scale_ = width > 0 ? double(pixelWidth) / width : 1;
    // Images and tiles are picked for the screen's scale, which must be known first.
    Screen::setMainScale(scale_);
    // Clamped to at least one point per side, so the scene and the mapper never get an empty size.
    const Size size {double(std::max(width, 1)), double(std::max(height, 1))};
    mapper_.setWindowSize(size);
    scene_ = ViewerScene::create(size, bundle, floor, std::move(products), [this](const std::string& line) { say(line); });
    return true;
}

void Viewer::say(const std::string& line) const
{
    std::cout << line << std::endl; // whoever reads the output sees each line as it comes
}

// Prints "window [id] size WxH scale S". The X11 window id appears only when built with the X11
// driver and the window really is an X11 one.
void Viewer::reportWindow()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    std::ostringstream line;
    line << "window";
#if defined(SDL_VIDEO_DRIVER_X11)
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        line << " " << static_cast<unsigned long>(info.info.x11.window);
#endif
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    line << " size " << width << "x" << height << " scale " << scale_;
    say(line.str());
}

void Viewer::run()
{
    auto& loop = MainLoop::main();
    Window& window = scene_->window();
    std::cout << keys() << std::flush;
    if (options_.verbose)
        reportWindow();
    running_ = true;
    // Starts true so the first pass waits for nothing and presents a frame at once.
    bool changed = true; // the first frame
    bool wasAnimating = false;
    bool settled = false;
    int settledCount = 0;
    // Calls other threads post (finished tiles) wake the event wait; the main thread's
    // own are seen when the wait ends at their due time.
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    const auto mainThread = std::this_thread::get_id();
    loop.setWakeHandler([wakeEvent, mainThread] {
        if (std::this_thread::get_id() == mainThread)
            return;
        SDL_Event wake {};
        wake.type = wakeEvent;
        SDL_PushEvent(&wake);
    });
    while (running_) {
        // -1 waits without limit. 0 is used while a redraw is owed, one frame after an animation
        // ran, and otherwise the time to the next call, capped at an hour and rounded up: 0.0123 s
        // waits 13 ms.
        int timeout = -1; // until an event comes
        if (changed || window.needsRedraw())
            timeout = 0;
        else if (wasAnimating)
            timeout = kFrameMilliseconds;
        else if (const auto due = loop.secondsUntilNextCall())
            timeout = int(std::ceil(std::min(*due, 3600.0) * 1000));
        SDL_Event event;
        // Every event waiting is handled before the main loop's calls, so that a double
        // click that came in one go is not cut in two by a single tap's timer.
        for (int got = SDL_WaitEventTimeout(&event, timeout); got && running_; got = SDL_PollEvent(&event))
            changed = (event.type != wakeEvent && handle(event)) || changed;
        // A quit seen while handling events leaves before any calls run or another frame is drawn.
        if (!running_)
            break;
        if (loop.runUntilIdle() > 0)
            changed = true;
        const bool animating = window.hasRunningAnimations(loop.now());
        // wasAnimating adds one more frame after the last animating pass, so the state the
        // animation ended in is shown.
        if (changed || window.needsRedraw() || animating || wasAnimating) {
            present();
            changed = false;
            settled = false;
        }
        wasAnimating = animating;
        // Reports once per quiet spell: the first as "ready", later ones as "idle 0", "idle 1" and
        // so on. Each presented frame re-arms it.
        if (!settled && !animating && !window.needsRedraw() && loop.pendingCount() == 0 && !mapper_.gestureInProgress()) {
            settled = true;
            if (options_.verbose)
                say(settledCount++ == 0 ? "ready" : "idle " + std::to_string(settledCount - 1));
        }
    }
    // Cleared so that no thread pushes wake events once the loop is gone.
    loop.setWakeHandler(nullptr);
}

// Returns whether the screen needs a new frame; a quit returns false. Keys never reach the mapper,
// and other window events fall through to it, where a focus loss cancels the gesture.
bool Viewer::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        running_ = false;
        return false;
    case SDL_KEYDOWN:
        return handleKey(event.key);
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            resize();
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            return true;
        break;
    default:
        break;
    }
    // The modifiers are those held when the event is handled, read from SDL's current state.
    const auto actions = mapper_.map(event, SDL_GetModState());
    deliver(actions);
    return !actions.empty();
}

bool Viewer::handleKey(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode code = key.keysym.sym;
    const bool turnsOrZooms = code == SDLK_LEFT || code == SDLK_RIGHT || code == SDLK_PLUS || code == SDLK_EQUALS
        || code == SDLK_KP_PLUS || code == SDLK_MINUS || code == SDLK_KP_MINUS;
    // Only turning and zooming act on auto-repeat; every other key acts once per press.
    if (key.repeat && !turnsOrZooms)
        return false;
    switch (code) {
    case SDLK_q:
    case SDLK_ESCAPE:
        // Quit and help return false because they change nothing on screen.
        running_ = false;
        return false;
    case SDLK_h:
        std::cout << keys() << std::flush;
        return false;
    case SDLK_r:
        scene_->toggleRoute();
        return true;
    case SDLK_i:
        scene_->toggleInformationBar();
        return true;
    case SDLK_t:
        scene_->toggleTapRoute();
        return true;
    case SDLK_c:
        scene_->toggleCompass();
        return true;
    case SDLK_LEFT:
    case SDLK_RIGHT:
        scene_->turnDevice(code == SDLK_LEFT ? -ViewerScene::kHeadingStep : ViewerScene::kHeadingStep);
        return true;
    case SDLK_PLUS:
    // SDLK_EQUALS lets "+" work without shift on layouts where it shares the "=" key.
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        scene_->zoomIn();
        return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        scene_->zoomOut();
        return true;
    case SDLK_0:
    case SDLK_KP_0:
        scene_->showWholeMap();
        return true;
    default:
        return false;
    }
}

// The window gets the touches first; the log lines read "touch move 1 x y", and a Down adds
// "clicks n".
void Viewer::deliver(const std::vector<TouchAction>& actions)
{
    InputMapper::deliver(actions, scene_->window());
    if (!options_.verbose)
        return;
    for (const TouchAction& action : actions) {
        std::ostringstream line;
        line << "touch " << phaseName(action.phase) << " " << action.finger << " " << action.location.x << " "
             << action.location.y;
        if (action.phase == TouchAction::Phase::Down)
            line << " clicks " << action.clicks;
        say(line.str());
    }
}

void Viewer::resize()
{
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GetRendererOutputSize(renderer_, &pixelWidth, &pixelHeight);
    // A minimized or empty window keeps its last size and scale.
    if (width < 1 || height < 1)
        return;
    const double scale = double(pixelWidth) / width;
    // The screen scale is updated only when it is positive and differs, so an unchanged scale
    // leaves images alone.
    if (scale > 0 && scale != scale_) {
        scale_ = scale;
        Screen::setMainScale(scale_);
    }
    const Size size {double(width), double(height)};
    mapper_.setWindowSize(size);
    scene_->resize(size);
    if (options_.verbose)
        reportWindow();
}

// A null snapshot leaves the window showing its last frame.
void Viewer::present()
{
    const auto image = scene_->window().snapshot(scale_);
    if (!image)
        return;
    // The texture is remade only when the pixel size changes. The recorded size is kept even if
    // creation fails, and a null texture retries on the next frame.
    if (!texture_ || textureWidth_ != image->pixelWidth() || textureHeight_ != image->pixelHeight()) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        // ARGB8888 is a native-order 0xAARRGGBB word, as the image's pixels are; the
        // window's white background leaves no pixel translucent.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
            image->pixelWidth(), image->pixelHeight());
        textureWidth_ = image->pixelWidth();
        textureHeight_ = image->pixelHeight();
        if (!texture_)
            return;
    }
    // The pitch is the pixel width times four bytes.
    SDL_UpdateTexture(texture_, nullptr, image->pixels().data(), image->pixelWidth() * int(sizeof(uint32_t)));
    SDL_RenderClear(renderer_);
    // Null rectangles stretch the texture over the whole output.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

} // namespace plexa::viewer
