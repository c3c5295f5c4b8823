/*
 * Exercises TableView through Departments, a data source and delegate in one that serves row texts
 * from nested vectors, lets tests override row heights, counts newly made cells and logs selection
 * callbacks. TableFixture puts a 320 × 200 table in a window and lays it out. Each test then
 * changes the data, reloads, scrolls or touches, and checks row rectangles, visible cells and
 * texts, the reuse pool, selection and drawn colours. Broken answers with negative counts, null
 * cells, one shared cell and a NaN height, and the test checks that such rows end up empty.
 */
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace plexa {
namespace {

// A list of departments by section, as a host's data source and delegate in one. Cells
// are dequeued first and made only when none waits, counting how many were made.
class Departments : public TableViewDataSource, public TableViewDelegate {
public:
    // One inner vector per section; its size is the row count and its strings are the row texts.
    std::vector<std::vector<std::string>> sections;
    // Overrides the table's rowHeight for these paths only; a height of 0 leaves that row with no
    // cell.
    std::map<IndexPath, double> heights;
    // Counts only cells made because dequeue returned none; reused cells add nothing.
    int made = 0;
    std::vector<std::string> events;

    int numberOfSectionsInTableView(TableView&) override { return int(sections.size()); }
    // Indexes without a bounds check, so the table may ask only for sections below the count
    // returned above.
    int numberOfRowsInSection(TableView&, int section) override { return int(sections[size_t(section)].size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Reuse comes first, and new cells carry the same identifier, so every cell made here can
        // return from the pool.
        auto cell = table.dequeueReusableCellWithIdentifier("department");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "department");
            ++made;
        }
        // Set on reused and new cells alike, so a reused cell shows the text of its new row.
        cell->textLabel()->setText(sections[size_t(path.section)][size_t(path.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Paths absent from heights fall back to the table's rowHeight, which these tests take as
        // 44.
        const auto found = heights.find(path);
        return found == heights.end() ? table.rowHeight() : found->second;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        events.push_back("select " + name(path));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        events.push_back("deselect " + name(path));
    }

    std::string name(const IndexPath& path) const { return sections[size_t(path.section)][size_t(path.row)]; }
};

// Gives "stem 0" up to "stem count-1"; a count of zero or less gives an empty list.
std::vector<std::string> numbered(const std::string& stem, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(stem + " " + std::to_string(i));
    return names;
}

// A 320 × 200 table in a window, showing rows of 44 points: rows 0 to 4 are in view.
struct TableFixture {
    // Declared before window and table, so it is destroyed after them while they still hold
    // pointers to it.
    Departments departments;
    std::shared_ptr<Window> window = std::make_shared<Window>(makeRect(0, 0, 320, 200));
    std::shared_ptr<TableView> table = std::make_shared<TableView>(makeRect(0, 0, 320, 200));

    explicit TableFixture(std::vector<std::vector<std::string>> sections)
    {
        departments.sections = std::move(sections);
        table->setDataSource(&departments);
        table->setDelegate(&departments);
        window->addSubview(table);
        // Lays out at once, so the rows in view already have cells before any test step.
        window->layoutIfNeeded();
    }

    // The texts of the cells in view, in row order.
    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        // The table's cellForRowAtIndexPath returns the cell already shown and makes none, so
        // `made` stays the same across this call.
        for (const IndexPath& path : table->indexPathsForVisibleRows())
            texts.push_back(table->cellForRowAtIndexPath(path)->textLabel()->text());
        return texts;
    }

    // Cell identities, used to check which cells are reused rather than what they show.
    std::set<const TableViewCell*> shownCells() const
    {
        std::set<const TableViewCell*> cells;
        for (const auto& cell : table->visibleCells())
            cells.insert(cell.get());
        return cells;
    }

    // A finger on the table at `p`, lifted at once.
    void tap(Point p)
    {
        // Touch id 1 goes down and up at the same point, with no move in between.
        window->touchDown(1, p);
        window->touchUp(1);
    }
};

TEST(TableView, RowsComeFromTheDataSource)
{
    TableFixture f({{"Bakery", "Dairy"}, {"Frozen", "Garden", "Household", "Kitchen"}, {}, {"Toys"}});
    EXPECT_EQ(f.table->numberOfSections(), 4);
    const int counts[] = {2, 4, 0, 1};
    for (int section = 0; section < 4; ++section)
        EXPECT_EQ(f.table->numberOfRowsInSection(section), counts[section]);
    // Sections follow each other without gaps; the empty one takes no room.
    EXPECT_EQ(f.table->rectForRowAtIndexPath({1, 0}), makeRect(0, 88, 320, 44));
    // Two, four and zero rows come before section 3, so it starts at 6 × 44 = 264.
    EXPECT_EQ(f.table->rectForRowAtIndexPath({3, 0}), makeRect(0, 264, 320, 44));
    // A row in an empty section has the empty Rect.
    EXPECT_EQ(f.table->rectForRowAtIndexPath({2, 0}), Rect {});
    // Seven rows of 44.
    EXPECT_EQ(f.table->contentSize().height, 7 * 44);
    // Only the rows in view have cells, placed on their rows.
    EXPECT_EQ(f.shownTexts(), (std::vector<std::string> {"Bakery", "Dairy", "Frozen", "Garden", "Household"}));
    // Rows starting at 0 through 176 fall inside the 200 points, so five cells were made.
    EXPECT_EQ(f.departments.made, 5);
    for (const IndexPath& path : f.table->indexPathsForVisibleRows()) {
        EXPECT_EQ(f.table->cellForRowAtIndexPath(path)->frame(), f.table->rectForRowAtIndexPath(path));
        EXPECT_EQ(f.table->indexPathForRowAtPoint({10, f.table->rectForRowAtIndexPath(path).midY()}), path);
    }
    // Kitchen, row 3 of section 1, starts at 88 + 132 = 220, below the view, so it has no cell.
    EXPECT_EQ(f.table->cellForRowAtIndexPath({1, 3}), nullptr);
    // 400 lies past the 308-point content, so no row is found.
    EXPECT_EQ(f.table->indexPathForRowAtPoint({10, 400}), std::nullopt);

    // The delegate's heights move the rows below.
    f.departments.heights[{0, 0}] = 100;
    f.departments.heights[{0, 1}] = 0; // not shown at all
    // The reload makes the table ask for the heights again.
    f.table->reloadData();
    EXPECT_EQ(f.table->rectForRowAtIndexPath({1, 0}), makeRect(0, 100, 320, 44));
    // Bakery now fills 0 to 100, and Frozen, Garden and Household fill 100 to 232, while
    // zero-height Dairy gets no cell.
    EXPECT_EQ(f.shownTexts(), (std::vector<std::string> {"Bakery", "Frozen", "Garden", "Household"}));
    // y = 100 is both Bakery's bottom and Frozen's top, and counts as Frozen.
    EXPECT_EQ(f.table->indexPathForRowAtPoint({10, 100}), (IndexPath {1, 0}));
}

TEST(TableView, CellsAreReusedOnReloadAndScroll)
{
    TableFixture f({numbered("Aisle", 20)});
    // The five cells made by the fixture's first layout.
    const auto firstCells = f.shownCells();
    ASSERT_EQ(firstCells.size(), 5u);

    const struct {
        const char* step;
        int rows;      // in the data source, reloaded when it changes
        bool reload;
        double offset; // scrolled to
        std::vector<std::string> shown;
        int made;      // cells made new so far
    } steps[] = {
        {"reload", 20, true, 0, {"Aisle 0", "Aisle 1", "Aisle 2", "Aisle 3", "Aisle 4"}, 5},
        {"scroll a row and a half", 20, false, 66,
            {"Aisle 1", "Aisle 2", "Aisle 3", "Aisle 4", "Aisle 5", "Aisle 6"}, 6},
        {"scroll far", 20, false, 440, {"Aisle 10", "Aisle 11", "Aisle 12", "Aisle 13", "Aisle 14"}, 6},
        {"fewer rows", 2, true, 0, {"Aisle 0", "Aisle 1"}, 6},
        {"more rows again", 20, true, 0, {"Aisle 0", "Aisle 1", "Aisle 2", "Aisle 3", "Aisle 4"}, 6},
    };
    // Offset 66 shows 66 to 266, which is rows 1 (44–88) through 6 (264–308), one more cell than
    // the five made. Offset 440 shows rows 10 to 14, so the six cells made suffice and one waits
    // in the pool.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Changed on every step, but the table reads it only when a reload follows.
        f.departments.sections[0] = numbered("Aisle", s.rows);
        if (s.reload)
            f.table->reloadData();
        f.table->setContentOffset({0, s.offset});
        EXPECT_EQ(f.shownTexts(), s.shown);
        EXPECT_EQ(f.departments.made, s.made);
        // Every cell in view is a subview, and no other cell is.
        int cellSubviews = 0;
        for (const auto& view : f.table->subviews())
            cellSubviews += dynamic_cast<TableViewCell*>(view.get()) != nullptr;
        EXPECT_EQ(cellSubviews, int(s.shown.size()));
    }
    // A reload hands out the very cells shown before.
    const auto before = f.shownCells();
    f.table->reloadData();
    EXPECT_EQ(f.shownCells(), before);
    // The pool holds the cells made but not in view: one here, then four more when a
    // shorter list leaves them over.
    const auto drainPool = [&] {
        int pooled = 0;
        // Each dequeue takes one cell out of the pool and the test drops it, so the loop stops
        // once the pool is empty and these cells are not counted again.
        while (f.table->dequeueReusableCellWithIdentifier("department"))
            ++pooled;
        return pooled;
    };
    EXPECT_EQ(drainPool(), 1);
    f.departments.sections[0] = numbered("Aisle", 1);
    f.table->reloadData();
    // With one row, one of the five shown cells stays and four go to the pool; the cell drained
    // earlier doesn't come back.
    EXPECT_EQ(drainPool(), 4);
    // The pool is kept per identifier, and no cell was made with "other".
    EXPECT_EQ(f.table->dequeueReusableCellWithIdentifier("other"), nullptr);
}

TEST(TableView, TapSelectsTheRowAndTellsTheDelegate)
{
    TableFixture f({numbered("Aisle", 20)});
    const struct {
        const char* step;
        std::function<void(TableFixture&)> act;
        std::vector<std::string> events;
        std::optional<IndexPath> selected;
    } steps[] = {
        {"tap row 1", [](TableFixture& f) { f.tap({100, 60}); }, {"select Aisle 1"}, IndexPath {0, 1}},
        {"tap row 3", [](TableFixture& f) { f.tap({100, 150}); }, {"deselect Aisle 1", "select Aisle 3"},
            IndexPath {0, 3}},
        {"tap row 3 again", [](TableFixture& f) { f.tap({100, 150}); }, {"select Aisle 3"}, IndexPath {0, 3}},
        {"finger slides to another row", [](TableFixture& f) {
             f.window->touchDown(1, {100, 20});
             f.window->touchMove(1, {102, 50});
             f.window->touchUp(1);
         }, {}, IndexPath {0, 3}},
        {"selected in code", [](TableFixture& f) { f.table->selectRowAtIndexPath({0, 2}); }, {}, IndexPath {0, 2}},
        {"deselected in code", [](TableFixture& f) { f.table->deselectRowAtIndexPath({0, 2}); }, {}, std::nullopt},
        {"row that does not exist", [](TableFixture& f) { f.table->selectRowAtIndexPath({0, 20}); }, {}, std::nullopt},
    };
    // Rows are 44 high from zero: y = 60 is row 1 (44–88) and y = 150 is row 3 (132–176). Tapping
    // the selected row reports select again without a deselect. A finger that moves 30 points
    // before lifting selects nothing. Selecting in code reports nothing to the delegate, and
    // asking for row 20 of this 20-row section leaves no row selected.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        f.departments.events.clear();
        s.act(f);
        EXPECT_EQ(f.departments.events, s.events);
        EXPECT_EQ(f.table->indexPathForSelectedRow(), s.selected);
        // The cells show it.
        for (const IndexPath& path : f.table->indexPathsForVisibleRows())
            EXPECT_EQ(f.table->cellForRowAtIndexPath(path)->isSelected(), path == s.selected);
    }

    // Highlighted while the finger is down, selected grey once lifted.
    f.window->touchDown(1, {300, 10});
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 0})->isHighlighted());
    f.window->touchUp(1);
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({0, 0})->isHighlighted());
    // Pixels read from the drawn window: y = 20 lies in row 0 and y = 64 in row 1.
    const auto image = f.window->snapshot(1);
    const Color selected = image->colorAt(300, 20), other = image->colorAt(300, 64);
    EXPECT_NEAR(selected.red, 0.85, 0.02);
    EXPECT_EQ(other, Color::white());

    // The selection follows its row through scrolling, whichever cell shows it.
    f.table->setContentOffset({0, 440});
    // Row 10 may now be shown by the cell that showed row 0; it must not carry the selection with
    // it.
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({0, 10})->isSelected());
    f.table->setContentOffset({0, 0});
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({0, 1})->isSelected());

    // No taps when selection is off.
    f.table->setAllowsSelection(false);
    f.departments.events.clear();
    f.tap({100, 150});
    EXPECT_TRUE(f.departments.events.empty());
    // Turning selection off keeps the existing selection, row 0 from the earlier tap.
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath {0, 0}));
}

TEST(TableView, DraggingScrollsInsteadOfSelecting)
{
    TableFixture f({numbered("Aisle", 20)});
    f.window->touchDown(1, {100, 150});
    // The finger climbs from 150 to 50 in 10-point moves, 100 points in all.
    for (double y = 140; y >= 50; y -= 10)
        f.window->touchMove(1, {100, y});
    f.window->touchUp(1);
    EXPECT_TRUE(f.departments.events.empty());
    EXPECT_EQ(f.table->indexPathForSelectedRow(), std::nullopt);
    // More than 50 points, so row 0 (0–44) has left the view and row 5 (220–264) has come in, as
    // checked below.
    EXPECT_GT(f.table->contentOffset().y, 50);
    // The rows now in view have cells; the first went back to the pool.
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_NE(f.table->cellForRowAtIndexPath({0, 5}), nullptr);
}

// A data source that gets everything wrong.
class Broken : public TableViewDataSource, public TableViewDelegate {
public:
    // Set to a negative count later in the test.
    int sections = 2;
    int numberOfSectionsInTableView(TableView&) override { return sections; }
    // Section 0 claims −5 rows, which the test expects the table to read as none.
    int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? -5 : 3; }
    // Row 0 gets no cell, and every other row gets the one shared cell.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        if (path.row == 0)
            return nullptr;
        return shared; // the same cell for every row
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        // Row 2 gets a NaN height.
        return path.row == 2 ? NAN : 44;
    }
    // Kept as a member so the test can compare it with what the table returns.
    std::shared_ptr<TableViewCell> shared = std::make_shared<TableViewCell>();
};

TEST(TableView, BadDataSourceAnswersLeaveRowsEmpty)
{
    Broken broken;
    const auto window = std::make_shared<Window>(makeRect(0, 0, 320, 480));
    const auto table = std::make_shared<TableView>(makeRect(0, 0, 320, 480));
    table->setDataSource(&broken);
    table->setDelegate(&broken);
    window->addSubview(table);
    // The snapshot is taken only so the table is laid out; its image is not used.
    window->snapshot(1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1}), broken.shared);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}).height(), 0); // NaN height: hidden
    // Only row 1 of section 1 has a visible cell: row 0 got null and row 2 is hidden by its NaN
    // height.
    EXPECT_EQ(table->visibleCells().size(), 1u);

    broken.sections = -1;
    // A section count of −1 is read as zero.
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
    // With no data source, a reload leaves no rows and no content height.
    table->setDataSource(nullptr);
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 0);
}

} // namespace
} // namespace plexa
