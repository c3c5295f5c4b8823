#include "Overlays/InformationBar.h"

#include <algorithm>
#include <cmath>

namespace plexa {

namespace {

constexpr double kHeader = InformationBarHeaderHeight;
constexpr double kShowDuration = 0.2;
constexpr double kSnapDuration = 0.25;
constexpr double kDefaultRowHeight = 44;
// Vertical movement per touch event, in points, past which a release counts as a flick.
constexpr double kFlickDown = 5;
constexpr double kFlickUp = -10;

// The instruction lines the bar shows when the data source gives none.
const char* const kOpenInstructions = "Slide down to close";
const char* const kClosedInstructions = "Slide up for items in this section";

Color grey(double level)
{
    return Color::rgba(level, level, level);
}

} // namespace

InformationBar::InformationBar(const Rect& frame)
    : View(frame)
    , locationLabel_(std::make_shared<Label>())
    , keywordLabel_(std::make_shared<Label>())
    , instructionsLabel_(std::make_shared<Label>())
    , line_(std::make_shared<View>())
    , table_(std::make_shared<TableView>())
{
    keywordLabel_->setBackgroundColor(std::nullopt);
    keywordLabel_->setTextColor(Color::black());
    keywordLabel_->setTextAlignment(Label::TextAlignment::Center);

    instructionsLabel_->setBackgroundColor(std::nullopt);
    instructionsLabel_->setTextColor(grey(0.15));
    instructionsLabel_->setTextAlignment(Label::TextAlignment::Center);
    instructionsLabel_->setFont(Font::systemFontOfSize(12));

    locationLabel_->setBackgroundColor(Color::rgba(47 / 255.0, 136 / 255.0, 15 / 255.0));
    locationLabel_->setTextColor(Color::white());
    locationLabel_->setTextAlignment(Label::TextAlignment::Center);
    locationLabel_->setFont(Font::systemFontOfSize(17));
    locationLabel_->setNumberOfLines(0);
    locationLabel_->setAdjustsFontSizeToFitWidth(true);
    locationLabel_->setMinimumScaleFactor(0.7);

    line_->setBackgroundColor(grey(0.85));

    setAutoresizingMask(FlexibleWidth | FlexibleHeight | FlexibleTopMargin);
    // The shadow falls outside the bounds, above the header.
    setClipsToBounds(false);
    layer()->setShadowOffset({0, 0});
    layer()->setShadowRadius(2);
    layer()->setShadowOpacity(0.5);

    table_->setDataSource(this);
    table_->setDelegate(this);

    addSubview(locationLabel_);
    addSubview(keywordLabel_);
    addSubview(instructionsLabel_);
    addSubview(line_);
    addSubview(table_);
}

InformationBar::~InformationBar()
{
    // A host may keep the table longer than the bar.
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
}

// ---- Content ----

void InformationBar::reloadDataForItem(const std::shared_ptr<OverlayItem>& item)
{
    // `item` may be currentItem_ itself, which the data source may replace while asked.
    const std::shared_ptr<OverlayItem> shown = item;
    currentItem_ = shown;
    const auto source = dataSource();
    if (!source || !shown) {
        clear();
        return;
    }
    fixed_ = source->fixedForItem(*this, *shown).value_or(false);
    keywordLabel_->setText(source->keywordForItem(*this, *shown).value_or(""));
    collapsedInstructions_ = source->collapsedInstructionsForItem(*this, *shown).value_or("");
    expandedInstructions_ = source->expandedInstructionsForItem(*this, *shown).value_or("");
    locationLabel_->setText(source->locationForItem(*this, *shown).value_or(""));
    instructionsLabel_->setText(instructionsText(placement_ == Placement::Opened));
    setNeedsLayout();
    table_->reloadData();
}

void InformationBar::clear()
{
    fixed_ = false;
    keywordLabel_->setText("");
    locationLabel_->setText("");
    collapsedInstructions_.clear();
    expandedInstructions_.clear();
    instructionsLabel_->setText(instructionsText(placement_ == Placement::Opened));
    table_->reloadData();
}

std::string InformationBar::instructionsText(bool open) const
{
    // The open bar shows the data source's expanded text when it gave one: a host that
    // words the closed bar's hint will want the open bar's in the same voice.
    if (open)
        return expandedInstructions_.empty() ? kOpenInstructions : expandedInstructions_;
    return collapsedInstructions_.empty() ? kClosedInstructions : collapsedInstructions_;
}

std::shared_ptr<TableViewCell> InformationBar::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    return table_->dequeueReusableCellWithIdentifier(identifier);
}

void InformationBar::setupColor()
{
    // There is no navigation bar here whose tint the bar could take.
    if (!backgroundColor())
        setBackgroundColor(Color::white());
}

// ---- Moves ----

double InformationBar::containerHeight() const
{
    const auto parent = superview();
    return parent ? parent->bounds().height() : bounds().height();
}

void InformationBar::animate(double duration, const std::function<void()>& changes,
    std::function<void(InformationBar&, bool)> done)
{
    if (!std::isfinite(duration) || duration < 0)
        duration = 0;
    const uint64_t number = ++animation_;
    View::animateWithDuration(duration, changes,
        [weak = weak_from_this(), number, done = std::move(done)](bool finished) {
            const auto self = std::static_pointer_cast<InformationBar>(weak.lock());
            if (self)
                done(*self, finished && number == self->animation_);
        });
}

void InformationBar::showInView(const std::shared_ptr<View>& view)
{
    if (!view)
        return;
    const Size size = view->bounds().size;
    touch_.reset();
    slided_ = false;
    opened_ = false;
    placement_ = Placement::Closed;
    instructionsLabel_->setText(instructionsText(false));
    setFrame(makeRect(0, size.height, size.width, size.height));
    animate(kShowDuration, [&] { setFrame(makeRect(0, size.height - kHeader, size.width, size.height)); },
        [weakView = std::weak_ptr<View>(view)](InformationBar& bar, bool) {
            // The bar goes into the view even when a later move overtook the slide in:
            // that move expects it there.
            const auto view = weakView.lock();
            if (!view)
                return;
            if (bar.superview() != view)
                view->addSubview(bar.shared_from_this());
            view->bringSubviewToFront(&bar);
            bar.setupColor();
        });
}

void InformationBar::hide()
{
    currentItem_.reset();
    touch_.reset();
    slided_ = false;
    const bool wasOpened = opened_;
    placement_ = Placement::OutOfView;
    // Down by one header height, which takes a closed bar out of view; an open (or
    // dragged) bar goes further, below the view's bottom, so that none of it stays over
    // the map.
    Rect target = frame().offsetBy(0, kHeader);
    if (superview())
        target.origin.y = std::max(target.minY(), containerHeight());
    if (wasOpened)
        if (const auto listener = delegate())
            listener->informationBarWillHideTable(*this);
    animate(kShowDuration, [&] { setFrame(target); }, [wasOpened](InformationBar& bar, bool finished) {
        if (!finished || !wasOpened)
            return;
        bar.opened_ = false;
        if (const auto listener = bar.delegate())
            listener->informationBarDidHideTable(bar);
    });
}

void InformationBar::slideUp(double duration)
{
    slide(true, duration);
}

void InformationBar::slideDown(double duration)
{
    slide(false, duration);
}

void InformationBar::slide(bool up, double duration)
{
    // The platform's view animation has no timing curve: the bar takes its place at
    // once and the ease-out pace is left to a renderer that animates frames.
    const bool wasOpened = opened_;
    placement_ = up ? Placement::Opened : Placement::Closed;
    instructionsLabel_->setText(instructionsText(up));
    const double width = bounds().width();
    const double height = bounds().height();
    const Point target {width / 2, up ? height / 2 : height / 2 + containerHeight() - kHeader};
    animate(duration, [&] { setCenter(target); }, [up, wasOpened](InformationBar& bar, bool finished) {
        if (!finished)
            return;
        bar.opened_ = up;
        if (wasOpened == up)
            return;
        if (const auto listener = bar.delegate()) {
            if (up)
                listener->informationBarDidShowTable(bar);
            else
                listener->informationBarDidHideTable(bar);
        }
    });
}

// ---- Layout ----

void InformationBar::layoutSubviews()
{
    // The bar keeps to where its last move sent it rather than to the opened flag, which
    // only follows when the move ends: a layout during a slide or after hide must not
    // pull it back. While a finger drags it, the finger decides.
    if (const auto parent = superview(); parent && !slided_) {
        const Size size = parent->bounds().size;
        const double y = placement_ == Placement::Opened ? 0
            : placement_ == Placement::Closed           ? size.height - kHeader
                                                        : size.height;
        setFrame(makeRect(0, y, size.width, size.height));
    }
    const double width = bounds().width();
    const double height = bounds().height();
    locationLabel_->setFrame(makeRect(0, 0, width, kHeader / 3));
    keywordLabel_->setFrame(makeRect(5, kHeader / 3, std::max(0.0, width - 10), kHeader / 3));
    instructionsLabel_->setFrame(makeRect(0, kHeader * 0.75, width, kHeader * 0.25));
    line_->setFrame(makeRect(width / 4, kHeader * 0.75, width / 2, 1));
    table_->setFrame(makeRect(0, kHeader, width, std::max(0.0, height - kHeader)));
    // The shadow would fall along the top edge only, (0, -1, W, 1), but layers here
    // have no shadow path of their own: the bar's outline casts it.
}

// ---- Table ----

int InformationBar::numberOfRowsInSection(TableView&, int)
{
    const auto item = currentItem_;
    const auto source = dataSource();
    return item && source ? source->numberOfRowsForItem(*this, *item) : 0;
}

std::shared_ptr<TableViewCell> InformationBar::cellForRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    const auto item = currentItem_;
    const auto source = dataSource();
    return item && source ? source->cellForRowAtIndex(*this, indexPath.row, *item) : nullptr;
}

double InformationBar::heightForRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    const auto item = currentItem_;
    const auto listener = delegate();
    if (!item || !listener)
        return kDefaultRowHeight;
    return listener->heightForRowAtIndex(*this, indexPath.row, *item).value_or(kDefaultRowHeight);
}

void InformationBar::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    // The delegate or the handler may let go of the bar.
    const auto self = weak_from_this().lock();
    const auto item = currentItem_;
    if (item)
        if (const auto listener = delegate())
            listener->didSelectRowAtIndex(*this, indexPath.row, *item);
    table_->deselectRowAtIndexPath(indexPath);
    if (onTapInformatinoBarItem_) {
        const auto handler = onTapInformatinoBarItem_;
        handler();
    }
}

// ---- Touches ----

std::shared_ptr<Touch> InformationBar::trackedTouch(const TouchSet& touches) const
{
    const auto touch = touch_.lock();
    return touch && std::find(touches.begin(), touches.end(), touch) != touches.end() ? touch : nullptr;
}

void InformationBar::touchesBegan(const TouchSet& touches, const Event&)
{
    if (fixed_ || touches.empty() || touch_.lock())
        return;
    const auto& touch = touches.front();
    touch_ = touch;
    slided_ = false;
    velocity_ = 0;
    startY_ = touch->locationInView(this).y;
    if (const auto listener = delegate()) {
        if (opened_)
            listener->informationBarWillHideTable(*this);
        else
            listener->informationBarWillShowTable(*this);
    }
}

void InformationBar::touchesMoved(const TouchSet& touches, const Event&)
{
    const auto touch = trackedTouch(touches);
    if (fixed_ || !touch)
        return;
    const auto parent = superview();
    const double y = touch->locationInView(parent.get()).y;
    velocity_ = y - touch->previousLocationInView(parent.get()).y;
    const double height = bounds().height();
    // From fully open (centre at half the height) to collapsed (only the header in view).
    const double centerY = std::min(std::max(y - startY_ + height / 2, height / 2), 1.5 * height - kHeader);
    setCenter({center().x, centerY});
    slided_ = true;
}

void InformationBar::touchesEnded(const TouchSet& touches, const Event&)
{
    const auto touch = trackedTouch(touches);
    if (!touch)
        return;
    touch_.reset();
    const bool wasSlided = slided_;
    slided_ = false;
    if (fixed_)
        return;
    if (!wasSlided) {
        // A tap toggles.
        if (opened_)
            slideDown(kSnapDuration);
        else
            slideUp(kSnapDuration);
        return;
    }
    // A flick goes on the way it went, faster the quicker it was; a slow release goes to
    // the nearer end.
    if (velocity_ > kFlickDown)
        slideDown(0.75 / std::sqrt(velocity_));
    else if (velocity_ < kFlickUp)
        slideUp(1 / std::sqrt(-velocity_));
    else if (center().y > bounds().height())
        slideDown(kSnapDuration);
    else
        slideUp(kSnapDuration);
}

void InformationBar::touchesCancelled(const TouchSet& touches, const Event&)
{
    const auto touch = trackedTouch(touches);
    if (!touch)
        return;
    touch_.reset();
    slided_ = false;
    if (fixed_)
        return;
    // Back to where the touch found it.
    if (opened_)
        slideUp(kSnapDuration);
    else
        slideDown(kSnapDuration);
}

} // namespace plexa
