#pragma once

#include "Platform/Graphics/Image.h"
#include "Platform/UI/View.h"

#include <functional>
#include <memory>

// The root of a view tree: what a screen shows. It lays the tree out, renders it into
// an image (snapshot), and turns fingers into touches for its views and their gesture
// recognisers. Main thread only.

namespace plexa {

class TouchDispatcher;

class Window : public View {
public:
    explicit Window(const Rect& frame = {});
    ~Window() override;

    // Lays the tree out and renders it as the screen would show it at the main loop's
    // time: an image of the window's size at `scale` pixels per point (the screen's
    // scale when 0). Tiled content is drawn complete: the snapshot waits for the tiles
    // of the level each tiled layer shows.
    std::shared_ptr<Image> snapshot(double scale = 0);

    // Something changed that shows; `onNeedsRedraw` (a host's hook, on the main thread)
    // hears of it once until the next snapshot.
    void setNeedsRedraw();
    bool needsRedraw() const { return needsRedraw_; }
    std::function<void()> onNeedsRedraw;
    // Whether a layer that shows (its view and it not hidden) carries an animation that
    // has not ended at `time` (main loop seconds): one still to begin, running, or
    // repeating for ever. Such a change on screen flags nothing, so a host that draws
    // only on change keeps drawing frames while this holds, and one more after.
    bool hasRunningAnimations(double time) const;

    // ---- Fingers (window coordinates), as a host or a test gives them ----
    // `finger` names a finger across calls; taps close together in time and place count
    // up their tap count.
    void touchDown(int finger, Point location);
    void touchMove(int finger, Point location);
    void touchUp(int finger);
    void touchCancel(int finger);
    TouchDispatcher& touchDispatcher() { return *dispatcher_; }

private:
    std::unique_ptr<TouchDispatcher> dispatcher_;
    bool needsRedraw_ = true;
};

} // namespace plexa
