/*
 * Implements the map scroll view: the constructor wires four recognisers whose failure
 * requirements order them, and starts heading updates when the device reports a heading. Positions
 * are map fractions converted through contentSize and bounds, and the content size is always
 * recomputed as mapSize_ times the zoom scale. Turns, from the rotation gesture or from heading
 * updates, go through angle_ and the view's transform and then through didRotate, which
 * counter-transforms the IRotatableView subviews of the zoomed view and tells the hit delegate.
 */
#include "MapController/ContentMapView.h"

#include "MapController/IRotatableView.h"
#include "Platform/UI/Screen.h"

#include <cmath>
#include <numbers>

namespace plexa {

ContentMapView::ContentMapView(const Rect& frame)
    : ScrollView(frame)
    , zoomInGR_(std::make_shared<TapGestureRecognizer>(actions_.action(&ContentMapView::handleTap)))
    , rotationGR_(std::make_shared<RotationGestureRecognizer>(actions_.action(&ContentMapView::handleRotation)))
    , zoomOutGR_(std::make_shared<TapGestureRecognizer>(actions_.action(&ContentMapView::handleTap)))
    , singleTapGR_(std::make_shared<TapGestureRecognizer>(actions_.action(&ContentMapView::handleSingleTap)))
    , locationManager_(std::make_unique<LocationManager>())
{
    zoomInGR_->setNumberOfTapsRequired(2);
    zoomOutGR_->setNumberOfTouchesRequired(2);
    // The two-finger tap waits for the rotation recogniser to fail, so two fingers that start to
    // turn are not taken as a zoom-out tap.
    zoomOutGR_->requireGestureRecognizerToFail(rotationGR_);
    // The single tap fires only after the double tap, the two-finger tap and the rotation have all
    // failed, so the first tap of a double tap never reaches the hit delegate as a single tap.
    singleTapGR_->requireGestureRecognizerToFail(zoomInGR_);
    singleTapGR_->requireGestureRecognizerToFail(zoomOutGR_);
    singleTapGR_->requireGestureRecognizerToFail(rotationGR_);
    // This view is each recogniser's delegate, which limits it to touches on the view itself and
    // decides which recognisers may run together.
    const std::shared_ptr<GestureRecognizer> inOrder[] {zoomInGR_, rotationGR_, zoomOutGR_, singleTapGR_};
    for (const auto& recognizer : inOrder) {
        recognizer->setDelegate(this);
        addGestureRecognizer(recognizer);
    }

    locationManager_->setDelegate(this);
    // Heading updates and the compass are switched on together, and only where the device reports
    // a heading; otherwise the compass stays off.
    if (LocationManager::headingAvailable()) {
        locationManager_->setHeadingFilter(LocationManager::kHeadingFilterNone);
        locationManager_->startUpdatingHeading();
        compassEnabled_ = true;
    }
}

ContentMapView::~ContentMapView()
{
    // Stops heading updates and clears every delegate pointing back at this view, so neither the
    // location manager nor a recogniser calls into it afterwards.
    locationManager_->stopUpdatingHeading();
    locationManager_->setDelegate(nullptr);
    for (const auto& recognizer : gestureRecognizers())
        recognizer->setDelegate(nullptr);
}

// ---- Positioning and zoom ----

void ContentMapView::setMapSize(Size size)
{
    mapSize_ = size;
    ScrollView::setContentSize({mapSize_.width * zoomScale(), mapSize_.height * zoomScale()});
}

// Whatever size is passed, the content stays the map size times the current zoom scale; a 1000×800
// map at zoom 2 gives 2000×1600.
void ContentMapView::setContentSize(Size)
{
    ScrollView::setContentSize({mapSize_.width * zoomScale(), mapSize_.height * zoomScale()});
}

Point ContentMapView::position() const
{
    const Size content = contentSize();
    const Rect view = bounds();
    const Point offset = contentOffset();
    // Per axis, the view's centre in content points divided by the content length; an empty
    // content or view reports the middle, 0.5. With offset 500, view width 400 and content 2000:
    // (500 + 200) / 2000 = 0.35.
    const auto axis = [](double offset, double viewSide, double contentSide) {
        if (contentSide == 0 || viewSide == 0)
            return 0.5;
        return (offset + viewSide * 0.5) / contentSide;
    };
    return {axis(offset.x, view.width(), content.width), axis(offset.y, view.height(), content.height)};
}

void ContentMapView::setPosition(Point position, bool animated)
{
    const Size content = contentSize();
    const Size view = bounds().size;
    // The inverse of position(): 0.35 of 2000, less half of 400, gives offset 500 again. The
    // offset is not clamped here.
    setContentOffset({position.x * content.width - view.width * 0.5, position.y * content.height - view.height * 0.5},
        animated);
}

void ContentMapView::showMap()
{
    // The zoom is applied first so that centring afterwards works with the content size of the new
    // scale.
    zoomToRect({{0, 0}, mapSize_}, false);
    setPosition({0.5, 0.5}, false);
}

double ContentMapView::detailedZoom() const
{
    const double largest = maximumZoomScale();
    // Half way between 1 and the largest scale: a maximum of 4 gives 2.5; a maximum of 1 or less
    // is used as is.
    return largest > 1.0 ? (largest - 1) * 0.5 + 1 : largest;
}

void ContentMapView::showPoint(Point point, bool animated)
{
    const double scale = detailedZoom();
    // The area the view's bounds cover at that scale, in unzoomed map units, centred on the point;
    // zoomToRect then chooses the scale and offset that show it.
    const Size size {bounds().width() / scale, bounds().height() / scale};
    zoomToRect({{point.x * mapSize_.width - size.width * 0.5, point.y * mapSize_.height - size.height * 0.5}, size},
        animated);
}

void ContentMapView::zoomToPreview(bool animated)
{
    setZoomScale(1.0, animated);
}

void ContentMapView::zoomToDetailAnimated(bool animated)
{
    setZoomScale(detailedZoom(), animated);
}

void ContentMapView::zoomIn()
{
    setZoomScale(zoomScale() * 2, true);
}

void ContentMapView::zoomOut()
{
    setZoomScale(zoomScale() * 0.5, true);
}

bool ContentMapView::pointInside(Point, const Event*) const
{
    return true;
}

// ---- Rotation and compass ----

void ContentMapView::setRotation(double radians)
{
    // Replaces the whole transform with a pure rotation, so the angle is absolute rather than
    // added to the earlier turn; angle_ records it for the counter-transforms.
    setTransform(AffineTransform::rotation(radians));
    angle_ = radians;
    didRotate();
}

void ContentMapView::didRotate()
{
    updateRotatable();
    if (const auto delegate = hitDelegate())
        delegate->contentMapViewDidRotate(*this);
}

void ContentMapView::setIdentityTransform()
{
    setTransform({});
}

void ContentMapView::resetTransform()
{
    // Prepends the rotation by angle_ to the current transform, so after setIdentityTransform and
    // layout the map's turn is restored.
    setTransform(AffineTransform::rotation(angle_).concat(transform()));
}

void ContentMapView::disableCompass()
{
    compassEnabled_ = false;
    setRotation(0.0);
}

void ContentMapView::stopRecognize()
{
    zoomOutGR_->setEnabled(false);
}

void ContentMapView::continueRecognize()
{
    zoomOutGR_->setEnabled(true);
}

void ContentMapView::updateRotatable()
{
    View* zoomed = viewForZooming();
    if (!zoomed)
        return;
    // Iterates over a copy of the subview list, so a counter-transform that changes the subviews
    // cannot disturb the loop.
    for (const auto& subview : std::vector(zoomed->subviews()))
        updateRotatable(*subview);
}

void ContentMapView::updateRotatable(View& view)
{
    // Only views implementing IRotatableView are touched; when both flags are set, rotatable wins
    // over scalable.
    const auto* item = dynamic_cast<const IRotatableView*>(&view);
    if (!item)
        return;
    if (item->rotatable())
        rotateAndScaleImage(view);
    else if (item->scalable())
        scaleImage(view);
}

void ContentMapView::rotateAndScaleImage(View& view)
{
    const double z = zoomScale();
    // Undoes both the zoom and the map turn: at zoom 2 and angle 0.3 the view is drawn at half
    // size turned by -0.3, which the zoomed, turned content brings back to screen size and
    // upright.
    const AffineTransform t = AffineTransform::scale(1 / z, 1 / z).concat(AffineTransform::rotation(-angle_));
    if (view.tag() == kTransformOnViewTag)
        view.setTransform(t);
    else
        view.layer()->setAffineTransform(t);
}

void ContentMapView::scaleImage(View& view)
{
    const double z = zoomScale();
    const AffineTransform current = view.transform();
    // Keeps the view's own rotation, read back from the transform's a and b entries with atan2 (in
    // float), and replaces only the scale with 1/z.
    const float own = std::atan2(static_cast<float>(current.b), static_cast<float>(current.a));
    view.setTransform(AffineTransform::scale(1 / z, 1 / z).concat(AffineTransform::rotation(own)));
}

// ---- Gestures ----

void ContentMapView::handleTap(GestureRecognizer& recognizer)
{
    if (&recognizer == zoomInGR_.get()) {
        const double z = zoomScale();
        // Written as a negation, so a NaN scale also stops the zoom.
        if (!(maximumZoomScale() > z))
            return;
        const Point l = recognizer.locationInView(this);
        // c is the tapped point in unzoomed map units, d its distance from the visible corner at
        // the doubled zoom, so the new rectangle keeps c under the finger. Zoom 1, tap at (300,
        // 200) with offset (100, 0): c (300, 200), d (100, 100), origin (200, 100).
        const Point c {l.x / z, l.y / z};
        const double z2 = 2 * z;
        const Size size {bounds().width() / z2, bounds().height() / z2};
        const Point offset = contentOffset();
        const Point d {(l.x - offset.x) / z2, (l.y - offset.y) / z2};
        zoomToRect({{c.x - d.x, c.y - d.y}, size}, true);
    } else if (&recognizer == zoomOutGR_.get()) {
        zoomOut();
    }
}

void ContentMapView::handleSingleTap(GestureRecognizer& recognizer)
{
    if (const auto delegate = hitDelegate(); delegate && recognizer.numberOfTouches() > 0) {
        bool taken = false;
        // Each touch is offered to the delegate, but taken is overwritten on every round, so only
        // the answer for the last touch decides.
        for (size_t i = 0; i < recognizer.numberOfTouches(); ++i)
            taken = delegate->contentMapViewActionAtPoint(*this, recognizer.locationOfTouch(i, this), false);
        if (taken)
            return;
    }
    // An untaken tap, or one without a delegate or touches, goes on at the tap's single location
    // with true as the last argument.
    continueHandlingSingleTap(recognizer);
}

void ContentMapView::continueHandlingSingleTap(GestureRecognizer& recognizer)
{
    if (const auto delegate = hitDelegate())
        delegate->contentMapViewActionAtPoint(*this, recognizer.locationInView(this), true);
}

void ContentMapView::handleRotation(GestureRecognizer& recognizer)
{
    auto& rotation = static_cast<RotationGestureRecognizer&>(recognizer);
    // Only Began and Changed steps turn the map. The recogniser's rotation is reset to 0 after
    // every step, also when the compass owns the angle or rotation is off, so each step reports
    // only the turn since the last one.
    if (rotation.state() != GestureRecognizer::State::Began && rotation.state() != GestureRecognizer::State::Changed)
        return;
    if (!compassEnabled_ && rotatable_) {
        const double turn = rotation.rotation();
        angle_ += turn;
        // The step's turn is both added to angle_ and prepended to the transform, keeping the two
        // in step.
        setTransform(AffineTransform::rotation(turn).concat(transform()));
        rotation.setRotation(0);
        didRotate();
    } else {
        rotation.setRotation(0);
    }
}

void ContentMapView::didUpdateHeading(double magneticHeadingDegrees)
{
    if (!compassEnabled_)
        return;
    // Degrees to radians, negated so the map turns against the heading: heading 90 with azimuth 0
    // gives -π/2; the orientation cases then add the screen's own turn.
    double a = (magneticHeadingDegrees + azimuth_) / 180.0 * -std::numbers::pi;
    switch (Screen::interfaceOrientation()) {
    case InterfaceOrientation::PortraitUpsideDown:
        a += std::numbers::pi;
        break;
    case InterfaceOrientation::LandscapeRight:
        a -= std::numbers::pi / 2;
        break;
    case InterfaceOrientation::LandscapeLeft:
        a += std::numbers::pi / 2;
        break;
    default:
        break;
    }
    // Changes under 0.0001 rad are dropped, so tiny heading jitter does not reset the transform on
    // every update.
    if (std::abs(angle_ - a) > 0.0001)
        setRotation(a);
}

// ---- Touches ----

void ContentMapView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // The delegate sees each touch before the scroll view handles it.
    if (const auto delegate = hitDelegate())
        for (const auto& touch : touches)
            delegate->contentMapViewTouchesBeganAtPoint(*this, touch->locationInView(this));
    ScrollView::touchesBegan(touches, event);
}

void ContentMapView::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (const auto delegate = hitDelegate())
        for (const auto& touch : touches)
            delegate->contentMapViewTouchesEndedAtPoint(*this, touch->locationInView(this));
    ScrollView::touchesEnded(touches, event);
}

bool ContentMapView::gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch)
{
    // Recognisers take only touches whose hit view is this view itself, not a subview such as a
    // pin.
    return touch.view().get() == this;
}

bool ContentMapView::gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer& recognizer,
    GestureRecognizer&)
{
    // The three tap recognisers never run together with another one; any other recogniser, such as
    // the rotation, may.
    return &recognizer != singleTapGR_.get() && &recognizer != zoomInGR_.get() && &recognizer != zoomOutGR_.get();
}

} // namespace plexa
