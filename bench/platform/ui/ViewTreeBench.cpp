// Builds a 1,000-view screen (rows of labels and buttons in panels), lays it out and
// describes it as text, and draws it to a picture at the screen's scale (640 × 1136 pixels).
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/View.h"

#include <benchmark/benchmark.h>

using namespace platform::ui;

namespace {

// Measures a synthetic screen at three stages: laying out and describing a standing tree, doing
// the same with a tree built afresh, and drawing one to an image. buildTree supplies the same
// hierarchy to all three, and Row places the leaves side by side during layout. The two text
// benchmarks differ in whether construction falls inside the timed loop.
class Row : public View {
public:
    using View::View;
    void layoutSubviews() override {
        double x = 0;
        for (const auto& s : subviews()) {
            const Size fit = s->sizeThatFits({bounds().width(), 0});
            // Only the width of the fit is used; the height is the row's own. Leaves of widths 50
            // and 30 land at x 0 and 54, and nothing wraps or shrinks when they pass the row's
            // right edge.
            s->setFrame({x, 0, fit.width, bounds().height()});
            x += fit.width + 4;
        }
    }
};

// 1 root + 10 panels + 10×9 rows + 90×10 leaves = 1,001 views.
std::shared_ptr<View> buildTree() {
    auto root = View::make({0, 0, 320, 568});
    for (int p = 0; p < 10; ++p) {
        // Ten panels of 56 points fill 560 of the root's 568, and nine rows of 6 fill 54 of each
        // panel's 56, so neither overlap.
        auto panel = View::make({0, p * 56.0, 320, 56});
        root->addSubview(panel);
        for (int r = 0; r < 9; ++r) {
            auto row = std::make_shared<Row>(Rect(0, r * 6.0, 320, 6));
            panel->addSubview(row);
            for (int i = 0; i < 10; ++i) {
                if (i % 2 == 0) {
                    auto label = Label::make();
                    // The number is unique per leaf because r stays below 9 and i below 10: panel
                    // 3, row 2, leaf 4 gives 324. Buttons carry theirs as the tag.
                    label->setText("房间" + std::to_string(p * 100 + r * 10 + i) + " room");
                    label->setFont(Font::systemFontOfSize(12));
                    row->addSubview(label);
                } else {
                    auto button = Button::make();
                    button->setTag(p * 100 + r * 10 + i);
                    button->setTitleForState("进入", ControlStates::Normal);
                    row->addSubview(button);
                }
            }
        }
    }
    return root;
}

void layOutAndDescribe(benchmark::State& state) {
    auto root = buildTree();
    size_t bytes = 0;
    for (auto _ : state) {
        // The tree survives between rounds, so it must be marked again or layoutIfNeeded would
        // find nothing to do. The rows are marked one by one because they are what positions the
        // leaves.
        root->setNeedsLayout();
        for (const auto& panel : root->subviews())
            for (const auto& row : panel->subviews()) row->setNeedsLayout();
        root->layoutIfNeeded();
        const std::string text = root->describe();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(layOutAndDescribe)->Unit(benchmark::kMicrosecond);

void buildLayOutAndDescribe(benchmark::State& state) {
    for (auto _ : state) {
        // The tree is local to the round, so its destruction is timed along with its construction.
        auto root = buildTree();
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->describe().size());
    }
}
BENCHMARK(buildLayOutAndDescribe)->Unit(benchmark::kMicrosecond);

// The whole tree drawn, panels on alternating backgrounds with rounded, bordered corners.
void renderTree(benchmark::State& state) {
    auto root = buildTree();
    root->setBackgroundColor(Color::whiteColor());
    int p = 0;
    for (const auto& panel : root->subviews()) {
        panel->setBackgroundColor(p++ % 2 == 0 ? Color(0.95, 0.95, 0.97, 1) : Color(0.9, 0.93, 1, 1));
        panel->setCornerRadius(6);
        panel->setBorderWidth(1);
        panel->setBorderColor(Color::lightGrayColor());
    }
    // Styling and the first layout happen before the loop, which leaves them out of the drawing
    // time.
    root->layoutIfNeeded();
    for (auto _ : state) {
        std::shared_ptr<Image> picture = ViewRenderer::renderView(*root, 2);
        benchmark::DoNotOptimize(picture.get());
    }
}
BENCHMARK(renderTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
