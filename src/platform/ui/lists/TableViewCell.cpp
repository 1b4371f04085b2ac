/*
 * Builds a table row's subviews on first request and places them around whatever currently
 * occupies the row's two edges. Setters and the table's editing calls store state and mostly end
 * in setNeedsLayout(), leaving the final frames to layoutSubviews(). Labels and the image view
 * live inside the content view, while the accessory, background, delete button and editing control
 * are direct children of the cell. Touches are passed to the owning table, which is held weakly.
 */
#include "platform/ui/lists/TableViewCell.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/lists/TableView.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<TableViewCell> TableViewCell::make(TableViewCellStyle style, std::string reuseIdentifier) {
    return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
}

std::shared_ptr<View> TableViewCell::contentView() {
    if (!m_contentView) {
        m_contentView = View::make(bounds());
        m_contentView->setBackgroundColor(Color::clearColor());
        // Index 1 keeps the content just above an existing background and still beneath an
        // accessory or editing control added earlier.
        insertSubviewAtIndex(m_contentView, m_backgroundView ? 1 : 0);
    }
    return m_contentView;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = Label::make();
        m_textLabel->setFont(Font::boldSystemFontOfSize(m_style == TableViewCellStyle::Default ? 20 : 17));
        m_textLabel->setBackgroundColor(Color::clearColor());
        // The two value styles set their texts toward each other: the title of the second
        // stands right, against its value.
        if (m_style == TableViewCellStyle::Value2) m_textLabel->setTextAlignment(TextAlignment::Right);
        contentView()->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

// Asking is enough to create the label, and its mere presence changes the layout: the title then
// gets only half the space, even while the detail text is empty. Callers must expect null for the
// default style.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (m_style == TableViewCellStyle::Default) return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = Label::make();
        m_detailTextLabel->setFont(Font::systemFontOfSize(m_style == TableViewCellStyle::Subtitle ? 14 : 17));
        m_detailTextLabel->setTextColor(Color::grayColor());
        m_detailTextLabel->setBackgroundColor(Color::clearColor());
        // The first value style's value ends at the row's right, beside its accessory.
        if (m_style == TableViewCellStyle::Value1) m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        contentView()->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = ImageView::make();
        contentView()->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_accessoryType = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The old view has to leave the row before the member is overwritten, or it would stay on
    // screen with nothing here referring to it. Passing null just clears the accessory.
    if (m_accessoryView) m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_accessoryView) addSubview(m_accessoryView);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts the background beneath the content view, whichever of the two was made first.
    if (m_backgroundView) insertSubviewAtIndex(m_backgroundView, 0);
    setNeedsLayout();
}

// Only the flag changes: the animation argument is ignored and no layout is requested, since no
// frame depends on selection.
void TableViewCell::setSelectedAnimated(bool selected, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_selected = selected;
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_highlighted = highlighted;
}

void TableViewCell::setEditingAnimated(bool editing, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_editing = editing;
    // Leaving editing mode also takes down an open confirmation. The editing control itself stays
    // until showEditingControl() is called with false.
    if (!editing) hideDeleteConfirmation();
    setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onTap) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Dropping any earlier button first means a repeated call replaces title and action instead of
    // stacking a second button.
    hideDeleteConfirmation();
    auto button = Button::make(Rect(bounds().width() - kDeleteButtonWidth, 0, kDeleteButtonWidth, bounds().height()));
    button->setTitleForState(title, ControlStates::Normal);
    button->setBackgroundColor(Color::redColor());
    button->addAction([onTap = std::move(onTap)](const std::shared_ptr<Control>&) { onTap(); },
                      ControlEvent::TouchUpInside);
    m_deleteButton = button;
    addSubview(button);
    if (m_editingControl) m_editingControl->setTurned(true);
    setNeedsLayout();
}

void TableViewCell::hideDeleteConfirmation() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_deleteButton) return;
    // Moving the button to a local makes showingDeleteConfirmation() false before the view is
    // removed, while the local keeps the button alive through the removal.
    auto button = std::move(m_deleteButton);
    m_deleteButton.reset();
    button->removeFromSuperview();
    if (m_editingControl) m_editingControl->setTurned(false);
    setNeedsLayout();
}

void TableViewCell::showEditingControl(bool show, std::function<void()> onTap) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The old control goes even when one is to be shown, so the new one carries the new onTap.
    if (m_editingControl) {
        m_editingControl->removeFromSuperview();
        m_editingControl.reset();
    }
    if (show) {
        m_editingControl = std::make_shared<TableViewCellEditingControl>(Rect(0, 0, kEditingIndent, bounds().height()));
        // A control made while the confirmation is already up must start turned, because
        // showDeleteConfirmation() could only turn a control that existed then.
        m_editingControl->setTurned(m_deleteButton != nullptr);
        m_editingControl->addAction([onTap = std::move(onTap)](const std::shared_ptr<Control>&) { onTap(); },
                                    ControlEvent::TouchUpInside);
        addSubview(m_editingControl);
    }
    setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    double left = m_editingControl ? kEditingIndent : 0;
    double right = b.width();
    // One occupant at most claims the right edge: the delete button first, then the accessory
    // view, then the accessory type. In a 320-point row, an accessory view 30 wide moves right to
    // 280 and is centred at 295, leaving 10 points beyond it.
    if (m_deleteButton) {
        right -= kDeleteButtonWidth;
        m_deleteButton->setFrame(Rect(right, 0, kDeleteButtonWidth, b.height()));
    } else if (m_accessoryView) {
        const Size s = m_accessoryView->bounds().size;
        right -= s.width + 10;
        m_accessoryView->setCenter({right + s.width / 2, b.height() / 2});
    } else if (m_accessoryType != TableViewCellAccessoryType::None) {
        // No view is made for an accessory type; its strip is merely kept free of content. With
        // the editing control also showing, a 320-point row leaves the content 38 to 300, 262
        // wide.
        right -= kAccessoryWidth;
    }
    if (m_editingControl) m_editingControl->setFrame(Rect(0, 0, kEditingIndent, b.height()));
    if (m_backgroundView) m_backgroundView->setFrame(b);
    // Both labels and the image view are added through contentView(), so without it there is
    // nothing left to place.
    if (!m_contentView) return;
    m_contentView->setFrame(Rect(left, 0, std::max(0.0, right - left), b.height()));
    const double w = m_contentView->bounds().width();
    double x = kTextInset;
    // An image view without a picture takes no room. A picture 30 wide starts the text at 10 + 30
    // + 10 = 50, leaving 260 of a 320-point content view.
    if (m_imageView && m_imageView->image()) {
        const Size s = m_imageView->image()->size();
        m_imageView->setFrame(Rect(x, (b.height() - s.height) / 2, s.width, s.height));
        x += s.width + kTextInset;
    }
    const double textW = std::max(0.0, w - x - kTextInset);
    // In a 44-point row the title spans 2 to 22 and the detail 22 to 42. If the detail label was
    // never requested, the last branch gives the title the full height.
    if (m_style == TableViewCellStyle::Subtitle && m_detailTextLabel) {
        if (m_textLabel) m_textLabel->setFrame(Rect(x, 2, textW, b.height() / 2 - 2));
        m_detailTextLabel->setFrame(Rect(x, b.height() / 2, textW, b.height() / 2 - 2));
    } else if (m_detailTextLabel && (m_style == TableViewCellStyle::Value1 || m_style == TableViewCellStyle::Value2)) {
        if (m_textLabel) m_textLabel->setFrame(Rect(x, 0, textW / 2, b.height()));
        m_detailTextLabel->setFrame(Rect(x + textW / 2, 0, textW / 2, b.height()));
    } else if (m_textLabel) {
        m_textLabel->setFrame(Rect(x, 0, textW, b.height()));
    }
}

void TableViewCell::touchesBegan(const Touches&) {
    // Locking the weak pointer keeps the table alive during the call; a cell whose table is gone
    // ignores the touch.
    if (auto t = table()) t->cellTouchBegan(*this);
}

void TableViewCell::touchesEnded(const Touches&) {
    if (auto t = table()) t->cellTapped(*this);
}

void TableViewCell::touchesCancelled(const Touches&) {
    if (auto t = table()) t->cellTouchCancelled(*this);
}

// Reads the members rather than the accessors, so listing the texts never creates a label. The
// title comes before the detail.
std::vector<std::string> TableViewCell::texts() const {
    std::vector<std::string> out;
    if (m_textLabel) out.push_back(m_textLabel->text());
    if (m_detailTextLabel) out.push_back(m_detailTextLabel->text());
    return out;
}

void TableViewCell::describeProperties(std::string& out) const {
    if (!m_reuseIdentifier.empty()) out += fmt::format(" reuse=\"{}\"", m_reuseIdentifier);
    if (m_selected) out += " selected";
    if (m_editing) out += " editing";
    if (m_accessoryType != TableViewCellAccessoryType::None)
        out += fmt::format(" accessory={}", static_cast<int>(m_accessoryType));
}

}  // namespace platform::ui
