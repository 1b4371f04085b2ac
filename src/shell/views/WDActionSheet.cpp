/*
 * Shows a panel that slides up from the bottom of the screen with a picker and two segments, and
 * reports the chosen row to a block. The factory stores the texts and the block first, then builds
 * the views and starts the slide. Cancel, finish, a tap outside the controls and the way back all
 * end in tappedCancel, which slides the panel out and removes the sheet. The finish path also
 * calls the block, at most once for a sheet, guarded by m_closing.
 */
#include "shell/views/WDActionSheet.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/Screen.h"

using namespace platform::ui;

namespace {

constexpr double kSlideTime = 0.25;

std::shared_ptr<SegmentedControl> makeSegment(const std::string& title, const Rect& frame) {
    auto segment = SegmentedControl::initWithItems({title});
    segment->setFrame(frame);
    return segment;
}

}  // namespace

WDActionSheet::WDActionSheet() : View(Screen::mainScreen().bounds()) {}

// No array and an empty array differ: without one there is no picker at all, while an empty one
// gives a picker with no rows. In both cases the block is never called.
std::shared_ptr<WDActionSheet> WDActionSheet::initWithArrayWithHandle(std::optional<std::vector<std::string>> array,
                                                                      Handle handle) {
    auto sheet = std::make_shared<WDActionSheet>();
    sheet->m_sourceArray = std::move(array);
    sheet->m_handle = std::move(handle);
    sheet->build();
    return sheet;
}

void WDActionSheet::build() {
    const Size screen = Screen::mainScreen().bounds().size;
    setBackgroundColor(Color{0, 0, 0, 0.2});
    // The sheet owns the recognizer and the controls that keep these actions, so they hold it
    // weakly.
    std::weak_ptr<WDActionSheet> weak = std::static_pointer_cast<WDActionSheet>(shared_from_this());

    auto tap = TapGestureRecognizer::make();
    tap->addAction([weak](const std::shared_ptr<GestureRecognizer>& recognizer) {
        if (auto self = weak.lock()) self->handleTap(recognizer->locationInView(self.get()));
    });
    // A tap on the picker turns its wheel: the sheet's own tap leaves the picker its touches.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
    // Going back (the desktop's Escape) cancels the sheet, as its 取消 does.
    setWayBack([weak] {
        if (auto self = weak.lock()) self->tappedCancel();
    });

    // Starts just below the screen's lower edge, out of sight, for the slide that ends this
    // method.
    m_backGroundView = View::make({0, screen.height, screen.width, kPanelHeight});
    m_backGroundView->setBackgroundColor(Color{241 / 255.0, 242 / 255.0, 245 / 255.0, 1});
    addSubview(m_backGroundView);

    if (m_sourceArray) addPicker(screen.width);
    addSegments();
    View::animateWithDurationAnimations(kSlideTime, [this, screen] {
        Rect f = m_backGroundView->frame();
        // On a screen 568 high the panel moves from y = 568 to 568 - 220 = 348.
        f.origin.y = screen.height - f.size.height;
        m_backGroundView->setFrame(f);
    });
}

void WDActionSheet::addPicker(double width) {
    m_numPicker = PickerView::make({0, 50, width, 150});
    if (Device::currentDevice().systemVersionNumber() >= 7.0)
        m_numPicker->setBackgroundColor(Color::clearColor());
    else
        m_numPicker->setBackgroundColor(Color::blueColor());
    m_numPicker->setTag(kPickerTag);
    auto self = std::static_pointer_cast<WDActionSheet>(shared_from_this());
    // These pointers share ownership with the sheet's own shared_ptr but point at its base-class
    // parts. Making a fresh shared_ptr from this would start a second count and delete the sheet
    // twice.
    m_numPicker->setDelegate(std::shared_ptr<PickerViewDelegate>(self, static_cast<PickerViewDelegate*>(this)));
    m_numPicker->setDataSource(std::shared_ptr<PickerViewDataSource>(self, static_cast<PickerViewDataSource*>(this)));
    m_backGroundView->addSubview(m_numPicker);
}

// The cancel and finish segments at the panel's top.
void WDActionSheet::addSegments() {
    std::weak_ptr<WDActionSheet> weak = std::static_pointer_cast<WDActionSheet>(shared_from_this());
    m_cancelSegment = makeSegment("取消", {20, 10, 50, 30});
    m_cancelSegment->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->cancelSegmentAction(std::static_pointer_cast<SegmentedControl>(sender));
        },
        ControlEvent::ValueChanged);
    m_backGroundView->addSubview(m_cancelSegment);

    m_finishSegment = makeSegment("完成", {250, 10, 50, 30});
    m_finishSegment->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->finishSegmentAction(std::static_pointer_cast<SegmentedControl>(sender));
        },
        ControlEvent::ValueChanged);
    m_backGroundView->addSubview(m_finishSegment);
}

// A null view leaves the sheet unshown.
void WDActionSheet::showInView(const std::shared_ptr<View>& view) {
    if (view) view->addSubview(shared_from_this());
}

// Walks from the view under the finger up to the sheet; meeting a control or the picker on the way
// means the tap belongs to it.
void WDActionSheet::handleTap(const Point& location) {
    // Only a tap outside the controls (segments and picker) closes the sheet.
    for (auto hit = hitTest(location); hit && hit.get() != this; hit = hit->superview())
        if (std::dynamic_pointer_cast<Control>(hit) || std::dynamic_pointer_cast<PickerView>(hit)) return;
    tappedCancel();
}

void WDActionSheet::tappedCancel() {
    // Set before the animation, so a finish tap during the slide out no longer reaches the block.
    m_closing = true;
    const Size screen = Screen::mainScreen().bounds().size;
    // The completion block holds the sheet, so it lives through the animation even if its owner
    // lets go.
    auto self = shared_from_this();
    View::animateWithDurationAnimationsCompletion(
        kSlideTime,
        [this, screen] {
            m_backGroundView->setFrame({0, screen.height, screen.width, 0});
            setAlpha(0);
        },
        [self](bool finished) {
            // An interrupted animation does not remove the sheet.
            if (finished) self->removeFromSuperview();
        });
}

void WDActionSheet::cancelSegmentAction(const std::shared_ptr<SegmentedControl>&) { tappedCancel(); }

void WDActionSheet::finishSegmentAction(const std::shared_ptr<SegmentedControl>&) {
    // Must be read before tappedCancel, which sets the flag.
    const bool first = !m_closing;  // a sheet already on its way out has made its choice
    tappedCancel();
    if (!first || !m_numPicker || !m_sourceArray) return;
    const int row = m_numPicker->selectedRowInComponent(0);
    // The row is checked against the texts: with three of them 0 to 2 pass, while -1 or any row of
    // an empty list is dropped.
    if (row >= 0 && static_cast<size_t>(row) < m_sourceArray->size() && m_handle) m_handle(row);
}

int WDActionSheet::numberOfComponentsInPickerView(PickerView&) { return 1; }

int WDActionSheet::pickerViewNumberOfRowsInComponent(PickerView&, int) {
    return m_sourceArray ? static_cast<int>(m_sourceArray->size()) : 0;
}

std::string WDActionSheet::pickerViewTitleForRowForComponent(PickerView&, int row, int) {
    // A row outside the list gets an empty title instead of reading past the end.
    if (!m_sourceArray || row < 0 || static_cast<size_t>(row) >= m_sourceArray->size()) return {};
    return (*m_sourceArray)[static_cast<size_t>(row)];
}
