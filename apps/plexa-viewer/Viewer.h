#pragma once

#include "InputMapper.h"
#include "ViewerOptions.h"
#include "ViewerScene.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

// The desktop side of plexa-viewer: an SDL window that shows the scene's window and
// turns the mouse, wheel and keys into touches and shopper's actions. SDL's event loop
// drives the main loop on its real clock, and the window is drawn again only when
// something may have changed: input came, main loop calls ran, the view tree asked, or
// an animation runs. Main thread only.

namespace plexa::viewer {

class Viewer {
public:
    explicit Viewer(ViewerOptions options);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Opens the window on the map; false, with `error` saying why, when there is no
    // display to open it on.
    bool open(const std::shared_ptr<MapBundle>& bundle, int32_t floor, std::vector<std::shared_ptr<FMProduct>> products,
        std::string& error);
    // Until the window is closed, or q or Escape is pressed.
    void run();

    static const char* keys();

private:
    // True when the event may have changed what shows.
    bool handle(const SDL_Event& event);
    bool handleKey(const SDL_KeyboardEvent& key);
    void deliver(const std::vector<TouchAction>& actions);
    // Follows the SDL window's size and pixel density.
    void resize();
    void present();
    void say(const std::string& line) const;
    void reportWindow();

    ViewerOptions options_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    double scale_ = 1;
    std::shared_ptr<ViewerScene> scene_;
    InputMapper mapper_;
    bool running_ = false;
};

} // namespace plexa::viewer
