/*
 * Builds a popover and its dimming layer, then fades both into and out of the key window. The
 * popover is the table's data source and delegate and passes row counts, cells and heights on to
 * its own data source and delegate, held weakly, so an owner that has gone leaves an empty list. A
 * tap on a row updates the cell's check mark and the stored state before the delegate hears of it.
 * The confirm button starts the fade-out, whose completion takes the views off the window.
 */
#include "shell/views/CheckPickerPanel.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Screen.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Shared by the title bar and the confirm button; the components 59, 89 and 152 are divided by 255
// because colours take values from 0 to 1.
const Color kBarColor = Color::colorWithRedGreenBlueAlpha(59 / 255.0, 89 / 255.0, 152 / 255.0, 1);

}  // namespace

CheckPickerPanel::CheckPickerPanel(const Rect& frame) : View(frame) {}

// The subviews are built here and not in the constructor, because the table's data source and
// delegate and the button's weak reference need a shared_ptr that already owns the panel.
std::shared_ptr<CheckPickerPanel> CheckPickerPanel::initWithFrame(const Rect& frame) {
    auto panel = std::make_shared<CheckPickerPanel>(frame);
    const double w = frame.size.width, h = frame.size.height;
    panel->setBackgroundColor(Color::whiteColor());
    panel->setBorderColor(Color::lightGrayColor());
    panel->setBorderWidth(1);
    panel->setCornerRadius(10);
    panel->setClipsToBounds(true);

    panel->m_titleView = Label::make({0, 0, w, kTitleHeight});
    panel->m_titleView->setFont(Font::systemFontOfSize(17));
    panel->m_titleView->setTextColor(Color::whiteColor());
    panel->m_titleView->setTextAlignment(TextAlignment::Center);
    panel->m_titleView->setLineBreakMode(LineBreakMode::TruncatingTail);
    panel->m_titleView->setBackgroundColor(kBarColor);
    panel->addSubview(panel->m_titleView);

    // The list takes what the title bar and the button leave: a height of 300 gives 300 - 2 * 40 =
    // 220. Below 80 the result would be negative, so it is held at 0.
    panel->m_listView =
        TableView::make({0, kTitleHeight, w, std::max(0.0, h - 2 * kTitleHeight)}, TableViewStyle::Plain);
    panel->m_listView->setDataSource(panel);
    panel->m_listView->setDelegate(panel);
    panel->addSubview(panel->m_listView);

    // The horizontal place is fixed and suits a panel 292 wide: 60 + 172 leaves 60 on the right.
    // Other widths put the button off centre.
    panel->m_confirm = Button::make({60, h - kTitleHeight, 172, kTitleHeight});
    panel->m_confirm->setTitleForState(kConfirmTitle, ControlStates::Normal);
    panel->m_confirm->setBackgroundColor(kBarColor);
    // The panel owns the button and the button owns its action, so a strong capture would form a
    // cycle and keep the panel alive.
    std::weak_ptr<CheckPickerPanel> weak = panel;
    panel->m_confirm->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->fadeOut();
        },
        ControlEvent::TouchUpInside);
    panel->addSubview(panel->m_confirm);

    // The layer is held by the panel but is not its subview; show() puts it into the window and
    // fits it to the window's bounds.
    panel->m_overlayView = std::make_shared<Control>(Screen::mainScreen().bounds());
    panel->m_overlayView->setBackgroundColor(Color::colorWithRedGreenBlueAlpha(0.16, 0.17, 0.21, 0.5));
    return panel;
}

void CheckPickerPanel::setTitle(const std::string& title) { m_titleView->setText(title); }

// Does nothing without a key window. The layer is added first so that the popover lies above it.
void CheckPickerPanel::show() {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) return;
    m_overlayView->setFrame(window->bounds());
    window->addSubview(m_overlayView);
    window->addSubview(shared_from_this());
    const Rect b = window->bounds();
    setCenter({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    fadeIn();
}

// Starts enlarged and transparent and animates to normal size and full opacity. The start values
// must be set outside the animation block, or there would be nothing to animate from.
void CheckPickerPanel::fadeIn() {
    setTransform(AffineTransform::makeScale(kFadeScale, kFadeScale));
    setAlpha(0);
    auto self = shared_from_this();
    View::animateWithDurationAnimations(kFadeSeconds, [self] {
        self->setAlpha(1);
        self->setTransform(AffineTransform::identity());
    });
}

// Both blocks hold the panel weakly, so a fade under way does not prolong its life. The views are
// removed only when the animation reports that it finished; an interrupted one leaves them in the
// window.
void CheckPickerPanel::fadeOut() {
    std::weak_ptr<View> weak = weak_from_this();
    View::animateWithDurationAnimationsCompletion(
        kFadeSeconds,
        [weak] {
            if (auto self = weak.lock()) {
                self->setTransform(AffineTransform::makeScale(kFadeScale, kFadeScale));
                self->setAlpha(0);
            }
        },
        [weak](bool finished) {
            auto self = std::static_pointer_cast<CheckPickerPanel>(weak.lock());
            if (!self || !finished) return;
            self->m_overlayView->removeFromSuperview();
            self->removeFromSuperview();
        });
}

int CheckPickerPanel::tableViewNumberOfRowsInSection(TableView&, int section) {
    auto source = m_datasource.lock();
    return source ? source->checkPickerPanelNumberOfRowsInSection(*this, section) : 0;
}

std::shared_ptr<TableViewCell> CheckPickerPanel::tableViewCellForRowAtIndexPath(TableView&,
                                                                                const IndexPath& indexPath) {
    std::shared_ptr<TableViewCell> cell;
    if (auto source = m_datasource.lock()) cell = source->checkPickerPanelCellForIndexPath(*this, indexPath);
    // A data source that gives rows gives their cells; an empty one stands in otherwise.
    return cell ? cell : TableViewCell::make(TableViewCellStyle::Default, "");
}

double CheckPickerPanel::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    auto delegate = m_delegate.lock();
    return delegate ? delegate->checkPickerPanelHeightForRowAtIndexPath(*this, indexPath) : 0;
}

// A first tap on the authorised row stores "YES", a second one "NO"; other rows store "NO". A row
// whose cell the table cannot give also stores "NO". The entry is written before the delegate
// call, so the delegate can read the new state from mulDic().
void CheckPickerPanel::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    auto delegate = m_delegate.lock();
    if (!delegate) return;
    bool checked = false;
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) {
        const bool authorised = cell->textLabel()->text() == kAuthorisedRow;
        checked = authorised && cell->accessoryType() != TableViewCellAccessoryType::Checkmark;
        cell->setAccessoryType(checked ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    }
    m_mulDic[fmt::format("{}", indexPath.row)] = checked ? "YES" : "NO";
    delegate->checkPickerPanelDidSelectIndexPath(*this, indexPath);
}

void CheckPickerPanel::touchesEnded(const Touches& touches) {
    View::touchesEnded(touches);
    if (auto delegate = m_delegate.lock()) delegate->checkPickerPanelCancel(*this);
}
