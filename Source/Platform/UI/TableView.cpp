/*
 * Keeps a flat list of rows with their y positions and heights, which reloadData rebuilds from the
 * data source's counts and the delegate's heights, and gives cells only to the rows that overlap
 * the bounds. tileCells runs on every scroll (through ScrollEvents, the scroll view's delegate)
 * and on every layout. It returns the cells of rows that left to the reuse pool before it asks the
 * data source for new ones. Setting the data source, delegate or row height only marks the table
 * unloaded, and the next layoutSubviews reloads. Touches follow one finger, highlight its row and
 * select that row when the finger lifts on it.
 */
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace plexa {

double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath&)
{
    return tableView.rowHeight();
}

// The scroll view's delegate: the table follows its scrolling (rows come into view and
// leave it) before its own delegate hears of it.
class TableView::ScrollEvents : public ScrollViewDelegate {
public:
    // This class keeps the default viewForZoomingInScrollView, which names no view, so the table
    // has no zoomed view.
    explicit ScrollEvents(TableView& table)
        : table_(table)
    {
    }

    void scrollViewDidScroll(ScrollView& view) override
    {
        // Tiles first, so the table's delegate already sees the cells for the new offset.
        table_.tileCells();
        if (table_.delegate_)
            table_.delegate_->scrollViewDidScroll(view);
    }
    void scrollViewWillBeginDragging(ScrollView& view) override
    {
        if (table_.delegate_)
            table_.delegate_->scrollViewWillBeginDragging(view);
    }
    void scrollViewDidEndDragging(ScrollView& view, bool willDecelerate) override
    {
        if (table_.delegate_)
            table_.delegate_->scrollViewDidEndDragging(view, willDecelerate);
    }
    void scrollViewDidEndScrollingAnimation(ScrollView& view) override
    {
        if (table_.delegate_)
            table_.delegate_->scrollViewDidEndScrollingAnimation(view);
    }

private:
    TableView& table_;
};

TableView::TableView(const Rect& frame)
    : ScrollView(frame)
    , scrollEvents_(std::make_unique<ScrollEvents>(*this))
{
    setBackgroundColor(Color::white());
    // The scroll view reports to ScrollEvents, never straight to the table's delegate.
    ScrollView::setDelegate(scrollEvents_.get());
}

TableView::~TableView()
{
    // Unset before the members go: scrollEvents_ is destroyed before the ScrollView base, which
    // must not keep pointing at it.
    ScrollView::setDelegate(nullptr);
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    dataSource_ = dataSource;
    // Only marks the table stale. The next layoutSubviews calls reloadData, so several setters in
    // a row cost one reload.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    delegate_ = delegate;
    loaded_ = false; // its heights may differ
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    // Negative or non-finite heights are ignored, and the old height stays.
    if (!std::isfinite(height) || height < 0)
        return;
    rowHeight_ = height;
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    // Unhighlights any row under a finger and forgets the touch, so lifting that finger selects
    // nothing.
    if (!allows)
        endTouch();
}

// ---- Rows ----

void TableView::reloadData()
{
    // Set first, so a layoutSubviews that runs during the reload tiles instead of reloading again.
    loaded_ = true;
    endTouch();
    // Iterates a copy, so the loop does not rely on visible_ staying unchanged while cells leave
    // the tree.
    for (const auto& [indexPath, cell] : std::map(visible_))
        recycle(cell);
    visible_.clear();
    selected_.reset();
    rows_.clear();
    sectionStarts_.clear();

    double y = 0;
    // Clamped to 0..kMaxRows; a negative count gives no sections.
    const int sections = dataSource_ ? std::clamp(dataSource_->numberOfSectionsInTableView(*this), 0, kMaxRows) : 0;
    for (int section = 0; section < sections; ++section) {
        sectionStarts_.push_back(rows_.size());
        // Rows left under the total cap. With kMaxRows - 3 rows taken, a section asking for 10
        // gets 3, and later sections get none but still count as sections.
        const int room = kMaxRows - int(rows_.size());
        const int count = std::clamp(dataSource_->numberOfRowsInSection(*this, section), 0, room);
        for (int row = 0; row < count; ++row) {
            const IndexPath indexPath {section, row};
            double height = delegate_ ? delegate_->heightForRowAtIndexPath(*this, indexPath) : rowHeight_;
            if (!std::isfinite(height) || height < 0)
                height = 0;
            rows_.push_back({indexPath, y, height});
            y += height;
        }
    }
    setContentSize({bounds().width(), y});
    // setContentOffset clamps, so an offset past the end of content that shrank moves back into
    // the new range.
    setContentOffset(contentOffset()); // back within the new content
    tileCells();
}

const TableView::Row* TableView::rowAt(const IndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0
        || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return nullptr;
    // Sections share one flat list: with section 1 starting at 5, row (1, 2) is rows_[7].
    return &rows_[sectionStarts_[size_t(indexPath.section)] + size_t(indexPath.row)];
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    // A section ends where the next one starts, and the last ends at the end of rows_; an empty
    // section's start equals its end.
    const size_t end = size_t(section) + 1 < sectionStarts_.size() ? sectionStarts_[size_t(section) + 1] : rows_.size();
    return int(end - sectionStarts_[size_t(section)]);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    const Row* row = rowAt(indexPath);
    return row ? makeRect(0, row->y, bounds().width(), row->height) : Rect {};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    if (point.x < 0 || point.x >= bounds().width())
        return std::nullopt;
    // The last row starting at or above the point; rows of no height start where the
    // next one does and never hold it.
    const auto after = std::upper_bound(rows_.begin(), rows_.end(), point.y, [](double y, const Row& row) { return y < row.y; });
    // Walking back skips zero-height rows. With rows at y 0 (44 high), 44 (0 high) and 44 (44
    // high), point.y 44 starts from the end and hits the third row; point.y 100 reaches the same
    // row but misses, since 100 ≥ 88.
    for (auto it = after; it != rows_.begin();) {
        --it;
        if (it->height > 0)
            return point.y < it->y + it->height ? std::optional(it->indexPath) : std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto found = visible_.find(indexPath);
    return found == visible_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : visible_)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : visible_)
        paths.push_back(indexPath);
    return paths;
}

// ---- Cells ----

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    const auto found = reusePool_.find(identifier);
    if (found == reusePool_.end() || found->second.empty())
        return nullptr;
    // The cell recycled last comes out first, and prepareForReuse clears its selection and
    // highlight.
    auto cell = std::move(found->second.back());
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    // Left where it is when the data source has put it under another view.
    if (cell->superview().get() == this)
        cell->removeFromSuperview();
    // Cells without an identifier are only removed, never pooled.
    if (cell->reuseIdentifier().empty())
        return;
    auto& pool = reusePool_[cell->reuseIdentifier()];
    // The pool is capped and holds each cell once, so a cell recycled twice can't be dequeued for
    // two rows.
    if (pool.size() < kMaxReusableCells && std::find(pool.begin(), pool.end(), cell) == pool.end())
        pool.push_back(cell);
}

void TableView::tileCells()
{
    // bounds() has the offset as its origin, so it is the part of the content in view.
    const Rect visible = bounds();
    std::set<IndexPath> wanted;
    // Finds the first row whose bottom lies below the top edge; this is valid because y never
    // decreases and heights are never negative. With rows 44 high and bounds from y 50 to 150,
    // rows 1, 2 and 3 (tops 44, 88, 132) are wanted, and row 4 at 176 is not.
    const auto first = std::upper_bound(rows_.begin(), rows_.end(), visible.minY(),
        [](double y, const Row& row) { return y < row.y + row.height; });
    for (auto it = first; it != rows_.end() && it->y < visible.maxY(); ++it)
        if (it->height > 0)
            wanted.insert(it->indexPath);

    // Cells leave before new ones are asked for, so the data source can dequeue them for the
    // incoming rows.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        const auto cell = it->second;
        it = visible_.erase(it);
        recycle(cell);
    }
    for (const IndexPath& indexPath : wanted) {
        if (visible_.count(indexPath) || !dataSource_)
            continue;
        auto cell = dataSource_->cellForRowAtIndexPath(*this, indexPath);
        // A cell already shown for another row stays there.
        const bool shown = cell && std::any_of(visible_.begin(), visible_.end(), [&](const auto& entry) { return entry.second == cell; });
        if (!cell || shown)
            continue;
        // A cell new to view takes its row's selection state.
        cell->setSelected(selected_ == indexPath);
        visible_[indexPath] = cell;
        addSubview(cell);
    }
    for (const auto& [indexPath, cell] : visible_) {
        const Row* row = rowAt(indexPath);
        if (!row)
            continue;
        cell->setFrame(makeRect(0, row->y, visible.width(), row->height));
        // Forced even when the frame is unchanged, so every tile redoes each visible cell's
        // layout.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // The first layout, and the first one after a setter marked the table stale, does a full
    // reload, which tiles by itself.
    if (!loaded_) {
        reloadData();
        return;
    }
    // The content is as wide as the table: it never scrolls sideways.
    setContentSize({bounds().width(), contentSize().height});
    tileCells();
}

// ---- Selection ----

void TableView::selectRowAtIndexPath(const IndexPath& indexPath)
{
    if (!rowAt(indexPath))
        return;
    // Only one row is selected at a time, so the previous row's cell is unset first.
    if (selected_ && *selected_ != indexPath)
        deselectRowAtIndexPath(*selected_);
    // Kept even when the row has no cell in view; tileCells applies it when a cell arrives.
    selected_ = indexPath;
    if (const auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath)
{
    // Does nothing when this row is not the selected one, or when nothing is selected.
    if (selected_ != indexPath)
        return;
    selected_.reset();
    if (const auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false);
}

// ---- Touches ----

void TableView::endTouch()
{
    if (touchedRow_)
        if (const auto cell = cellForRowAtIndexPath(*touchedRow_))
            cell->setHighlighted(false);
    touchedRow_.reset();
    touch_.reset();
}

void TableView::touchesBegan(const TouchSet& touches, const Event&)
{
    // One finger at a time. Touches are ignored while a tracked touch is still alive, and only the
    // first touch of the set is tracked, and only over a row.
    if (!allowsSelection_ || touches.empty() || touch_.lock())
        return;
    const auto row = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!row)
        return;
    touch_ = touches.front();
    touchedRow_ = row;
    if (const auto cell = cellForRowAtIndexPath(*row))
        cell->setHighlighted(true);
}

void TableView::touchesMoved(const TouchSet& touches, const Event&)
{
    const auto touch = touch_.lock();
    // Only the tracked finger counts; once endTouch has dropped it, its later moves and its lift
    // are ignored.
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    // A finger that leaves its row is no tap on it.
    if (indexPathForRowAtPoint(touch->locationInView(this)) != touchedRow_)
        endTouch();
}

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    const auto touch = touch_.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    // Copied before endTouch clears touchedRow_.
    const auto row = touchedRow_;
    // A tap counts only when the finger lifts over the row it went down on.
    const bool onRow = row && indexPathForRowAtPoint(touch->locationInView(this)) == row;
    endTouch();
    if (!onRow)
        return;
    // The delegate may drop the last reference to the table.
    const auto self = weak_from_this().lock();
    // Tapping the selected row again sends no deselect, but the delegate hears didSelect again.
    const auto previous = selected_;
    if (previous && *previous != *row) {
        deselectRowAtIndexPath(*previous);
        if (delegate_)
            delegate_->didDeselectRowAtIndexPath(*this, *previous);
    }
    selectRowAtIndexPath(*row);
    if (delegate_)
        delegate_->didSelectRowAtIndexPath(*this, *row);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event&)
{
    const auto touch = touch_.lock();
    if (touch && std::find(touches.begin(), touches.end(), touch) != touches.end())
        endTouch();
}

} // namespace plexa
