// Reloading and scrolling a table of 1,000 rows of varying heights, with cells reused by
// identifier, as the screens' lists do.
#include "platform/ui/lists/TableView.h"

#include <benchmark/benchmark.h>

using namespace platform::ui;

namespace {

// Measures a TableView fed by one object that is both its data source and its delegate. Rows
// answers the table's questions about count, height and cells from a vector of heights. Both
// benchmarks attach it and lay the table out once before timing; one then reloads repeatedly, the
// other moves the content offset.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(int n) {
        // Heights run from 30 to 70: row 1 gets 37, row 5 gets 65 and row 6 wraps to 31.
        for (int i = 0; i < n; ++i) heights.push_back(30 + (i * 7) % 41);
    }
    std::vector<double> heights;
    int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(heights.size()); }
    double tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        return heights[static_cast<size_t>(p.row)];
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = TableViewCell::make(TableViewCellStyle::Default, "Cell");
            auto label = Label::make(Rect(0, 0, 200, 20));
            label->setTag(1010);
            cell->contentView()->addSubview(label);
        }
        // The text is set for new and reused cells alike, since a reused one still shows its
        // former row's number.
        std::static_pointer_cast<Label>(cell->viewWithTag(1010))->setText(std::to_string(p.row));
        return cell;
    }
};

void BM_ReloadThousandRows(benchmark::State& state) {
    auto rows = std::make_shared<Rows>(1000);
    auto table = TableView::make(Rect(0, 0, 320, 480));
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    for (auto _ : state) {
        table->reloadData();
        benchmark::DoNotOptimize(table->contentSize());
    }
}
BENCHMARK(BM_ReloadThousandRows);

// One pass from top to bottom in 10-point steps (about 4,000 offsets).
void BM_ScrollThousandRows(benchmark::State& state) {
    auto rows = std::make_shared<Rows>(1000);
    auto table = TableView::make(Rect(0, 0, 320, 480));
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    // The last offset at which the 480-point view is still filled; it needs the content size from
    // the layout above.
    const double end = table->contentSize().height - 480;
    int64_t steps = 0;
    for (auto _ : state) {
        for (double y = 0; y <= end; y += 10, ++steps) table->setContentOffset({0, y});
        // Back to the top for the next pass; this jump is timed but not counted in steps.
        table->setContentOffset({0, 0});
    }
    state.counters["offsets/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollThousandRows);

}  // namespace

BENCHMARK_MAIN();
