#pragma once

#include "MapController/IMapViewHitDelegate.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/UI/ActionGuard.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/RotationGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TapGestureRecognizer.h"

#include <memory>

// The scroll view that carries the map, whose zoomed content is the tiled view. On top
// of panning and pinching it positions the map by map-relative points, fits it and
// zooms to detail, recognises its own taps (a double tap zooms in about the tapped
// point, a two-finger tap zooms out, a single tap goes to the map view once the double
// tap has had its chance), turns the whole scroll view by a two-finger rotation or by
// the compass, and keeps pins and callouts upright and of constant size on screen.
// Main thread only.

namespace plexa {

class ContentMapView : public ScrollView, public GestureRecognizerDelegate, public HeadingDelegate {
public:
    explicit ContentMapView(const Rect& frame = {});
    ~ContentMapView() override;

    // ---- Positioning and zoom ----
    // The floor map's size at zoom scale 1; the scroll content is always the map itself.
    Size mapSize() const { return mapSize_; }
    void setMapSize(Size size);
    void setContentSize(Size size) override;
    // The map point (fractions of its width and height) in the middle of the view.
    Point position() const;
    void setPosition(Point position, bool animated = false);
    // The whole map, centred.
    void showMap();
    // The zoom scale for looking at a detail: half way to the largest.
    double detailedZoom() const;
    void showPoint(Point point, bool animated);
    void zoomToPreview(bool animated);
    void zoomToDetailAnimated(bool animated);
    void zoomIn();
    void zoomOut();
    // Touches anywhere in the map view, also in the corners a turned map leaves bare.
    bool pointInside(Point point, const Event* event) const override;

    // ---- Rotation and compass ----
    double angle() const { return angle_; }
    double rotation() const { return angle_; }
    void setRotation(double radians);
    void resetMapRotation() { setRotation(0.0); }
    void enableMapRotation(bool enabled) { rotatable_ = enabled; }
    bool rotatable() const { return rotatable_; }
    // The map view brackets its layout with these two.
    void setIdentityTransform();
    void resetTransform();
    // The map's north orientation in degrees, added to the compass heading.
    double azimuth() const { return azimuth_; }
    void setAzimuth(double degrees) { azimuth_ = degrees; }
    bool isCompassEnabled() const { return compassEnabled_; }
    void setCompassEnabled(bool enabled) { compassEnabled_ = enabled; }
    void enableCompass() { compassEnabled_ = true; }
    void disableCompass();
    // The two-finger tap is off while a pinch zoom runs.
    void stopRecognize();
    void continueRecognize();
    // Counter-transforms for the pins and callouts in the zoomed view: all of them, or
    // one just placed there.
    void updateRotatable();
    void updateRotatable(View& view);

    std::shared_ptr<IMapViewHitDelegate> hitDelegate() const { return hitDelegate_.lock(); }
    void setHitDelegate(const std::shared_ptr<IMapViewHitDelegate>& delegate) { hitDelegate_ = delegate; }

    const std::shared_ptr<TapGestureRecognizer>& zoomInGR() const { return zoomInGR_; }
    const std::shared_ptr<RotationGestureRecognizer>& rotationGR() const { return rotationGR_; }
    const std::shared_ptr<TapGestureRecognizer>& zoomOutGR() const { return zoomOutGR_; }
    const std::shared_ptr<TapGestureRecognizer>& singleTapGR() const { return singleTapGR_; }
    LocationManager& locationManager() { return *locationManager_; }

    // ---- Gestures and touches ----
    void handleTap(GestureRecognizer& recognizer);
    void handleSingleTap(GestureRecognizer& recognizer);
    void continueHandlingSingleTap(GestureRecognizer& recognizer);
    void handleRotation(GestureRecognizer& recognizer);
    void didUpdateHeading(double magneticHeadingDegrees) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer& recognizer,
        GestureRecognizer& other) override;

    // The subview with this tag gets its counter-transform on the view; any other on its
    // layer (the same value in this toolkit).
    static constexpr int kTransformOnViewTag = 42;

private:
    // Keeps the pins upright and tells the hit delegate, so that what is placed on
    // screen follows the turn.
    void didRotate();
    void rotateAndScaleImage(View& view);
    void scaleImage(View& view);

    // The recognisers' actions: a held-back tap may come after the view is gone.
    ActionGuard<ContentMapView> actions_ {this};
    double angle_ = 0;
    double azimuth_ = 0;
    bool compassEnabled_ = false;
    bool rotatable_ = false;
    Size mapSize_;
    std::weak_ptr<IMapViewHitDelegate> hitDelegate_;
    std::shared_ptr<TapGestureRecognizer> zoomInGR_;
    std::shared_ptr<RotationGestureRecognizer> rotationGR_;
    std::shared_ptr<TapGestureRecognizer> zoomOutGR_;
    std::shared_ptr<TapGestureRecognizer> singleTapGR_;
    std::unique_ptr<LocationManager> locationManager_;
};

} // namespace plexa
