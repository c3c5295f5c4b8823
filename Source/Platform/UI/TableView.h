#pragma once

#include "Platform/UI/IndexPath.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableViewCell.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A scrolling list of rows in sections, one below the other, filled by a data source.
// Only the rows in view have cells: the data source makes them (taking recycled ones
// from the pool with dequeueReusableCellWithIdentifier) as rows come into view, and
// cells of rows that leave go back to the pool. A tap on a row selects it, one row at a
// time, and tells the delegate. Main thread only; the data source and delegate are not
// owned and must outlive the table or be unset first.

namespace plexa {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // A cell for the row, configured. A null cell leaves the row empty.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

// Every call is optional; the table's scrolling reaches its delegate too.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // The table's rowHeight unless overridden. Heights that are negative or not finite
    // count as 0: the row is not shown.
    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    // After a tap: first the row that was selected, if another, then the tapped one.
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    // Rows past this many (over all sections) are left out, and sections likewise: a
    // data source with absurd counts costs bounded time and memory.
    static constexpr int kMaxRows = 1 << 20;
    // Recycled cells kept per reuse identifier; more are let go.
    static constexpr size_t kMaxReusableCells = 64;

    explicit TableView(const Rect& frame = {});
    ~TableView() override;

    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource);
    // The table follows its own scrolling as the scroll view's delegate and passes the
    // scrolling on to this one: set it here, never through ScrollView::setDelegate.
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate);
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);

    // Asks the data source again for everything: counts, heights, and cells for the rows
    // in view, after every cell shown went back to the pool. The selection is cleared.
    // Also done on the first layout when it has not been yet.
    void reloadData();
    // As of the last reload.
    int numberOfSections() const { return int(sectionStarts_.size()); }
    int numberOfRowsInSection(int section) const;
    // In the table's content coordinates; Rect{} for a row that does not exist.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    // The cell of a row in view; null for others.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // A recycled cell with that identifier, ready for another row; null when none waits.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // Neither tells the delegate, as on the platform. Rows that do not exist are ignored.
    void selectRowAtIndexPath(const IndexPath& indexPath);
    void deselectRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    class ScrollEvents;
    struct Row {
        IndexPath indexPath;
        double y;
        double height;
    };

    const Row* rowAt(const IndexPath& indexPath) const;
    // Gives the rows in view cells and places them; cells of rows out of view go back
    // to the pool.
    void tileCells();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void endTouch();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::unique_ptr<ScrollEvents> scrollEvents_;
    double rowHeight_ = kDefaultRowHeight;
    bool allowsSelection_ = true;
    bool loaded_ = false;
    std::vector<Row> rows_; // in order, so also by y
    std::vector<size_t> sectionStarts_; // index in rows_ of each section's first row
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::optional<IndexPath> selected_;
    std::weak_ptr<Touch> touch_;
    std::optional<IndexPath> touchedRow_;
};

} // namespace plexa
