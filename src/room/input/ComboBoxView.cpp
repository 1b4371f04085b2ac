/*
 * Builds a drop-down list from a label, two buttons, a table and black outline views, and switches
 * it between closed and open. The flag m_showComboBox, the table's hidden state and the outline's
 * height change together, through show() and hidden(). A tap on the top row toggles them. A tap on
 * a list row closes the list and copies that row's text into the label, which is where content()
 * reads it back. The subviews exist only after build(), so the other methods rely on initWithFrame
 * having run it.
 */
#include "room/input/ComboBoxView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"

namespace ui = platform::ui;

// Construction takes two steps because build() calls shared_from_this(), which needs a shared_ptr
// that already owns the object; the constructor could not do this work itself.
std::shared_ptr<ComboBoxView> ComboBoxView::initWithFrame(const ui::Rect& frame) {
    auto box = std::make_shared<ComboBoxView>(frame);
    box->build();
    return box;
}

ComboBoxView::ComboBoxView(const ui::Rect& frame) : View(frame) {}

void ComboBoxView::build() {
    const double w = frame().size.width, h = frame().size.height;
    // The label ends 10 points short of the drop-down button: with w = 200 it spans 10 to 165 and
    // the button starts at 175.
    m_selectContentLabel = ui::Label::make(ui::Rect{10, 0, w - 45, 25});
    m_selectContentLabel->setFont(ui::Font::systemFontOfSize(14));
    m_selectContentLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_selectContentLabel);
    // The handlers hold the box weakly, since a strong pointer kept by its own buttons would form
    // a cycle and the box would never be freed.
    std::weak_ptr<ComboBoxView> weak = std::static_pointer_cast<ComboBoxView>(shared_from_this());
    const auto toggle = [weak](const std::shared_ptr<ui::Control>&) {
        if (auto s = weak.lock()) s->pulldownButtonWasClicked();
    };
    m_pulldownButton = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_pulldownButton->setFrame(ui::Rect{w - 25, 0, 25, 25});
    m_pulldownButton->setImageForState(ui::Image::imageNamed("list_ico_d.png"), ui::ControlStates::Normal);
    m_pulldownButton->addTarget(nullptr, toggle, ui::ControlEvent::TouchUpInside);
    addSubview(m_pulldownButton);
    // This button covers the rest of the top row, from 0 to w - 25, with the same toggle, so a tap
    // left of the arrow also opens or closes the list.
    m_hiddenButton = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_hiddenButton->setFrame(ui::Rect{0, 0, w - 25, 25});
    m_hiddenButton->setBackgroundImageForState(ui::Image::imageNamed("combox.png"), ui::ControlStates::Normal);
    m_hiddenButton->addTarget(nullptr, toggle, ui::ControlEvent::TouchUpInside);
    addSubview(m_hiddenButton);
    // The table starts where the line under the top row ends (24 + 2 = 26) and stops one point
    // inside the frame at the sides and bottom. With h = 127 it is 100 points high and shows four
    // rows.
    m_table = ui::TableView::make(ui::Rect{1, 26, w - 2, h - 27});
    m_table->setBackgroundColor(ui::Color::clearColor());
    m_table->setSeparatorColor(ui::Color::blackColor());
    m_table->setRowHeight(25);
    // Matches the initial m_showComboBox = false; the first toggle would otherwise go the wrong
    // way.
    m_table->setHidden(true);
    auto self = std::static_pointer_cast<ComboBoxView>(shared_from_this());
    // Aliasing pointers: they point at the table-interface bases of this object but share the
    // ownership count of `self`, so no second owner is created.
    m_table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)));
    m_table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)));
    addSubview(m_table);
    // The outline: the frame (the top row alone while the list is closed), the line under
    // the top row and the line left of the drop-down button, 2 points wide, black.
    m_outline = ui::View::make();
    m_outline->setBackgroundColor(ui::Color::clearColor());
    m_outline->setBorderColor(ui::Color::blackColor());
    m_outline->setBorderWidth(2);
    // The outline lies over the buttons and, when open, over the list, so it must not take their
    // touches.
    m_outline->setUserInteractionEnabled(false);
    m_rowLine = ui::View::make(ui::Rect{0, 24, w, 2});
    m_buttonLine = ui::View::make(ui::Rect{w - 26, 0, 2, 25});
    for (const auto& line : {m_rowLine, m_buttonLine}) {
        line->setBackgroundColor(ui::Color::blackColor());
        line->setUserInteractionEnabled(false);
    }
    addSubview(m_outline);
    addSubview(m_rowLine);
    addSubview(m_buttonLine);
    // The outline was made without a frame; this call gives it the closed height of 25.
    drawFrame();
}

// Reads m_showComboBox, so callers set the flag before calling. With h = 127 the outline is 127
// high when open and 25 when closed.
void ComboBoxView::drawFrame() {
    const double w = frame().size.width, h = frame().size.height;
    m_outline->setFrame(ui::Rect{0, 0, w, m_showComboBox ? h : 25});
}

// Replaces the rows but leaves the chosen text alone, even if the new list does not contain it.
void ComboBoxView::setComboBoxDatasource(std::vector<std::string> texts) {
    m_datasource = std::move(texts);
    m_table->reloadData();
}

// Accepts a text that is not in the list; no check is made and no row index is kept.
void ComboBoxView::setContent(const std::string& text) { m_selectContentLabel->setText(text); }

std::string ComboBoxView::content() const { return m_selectContentLabel->text(); }

void ComboBoxView::show() {
    m_table->setHidden(false);
    m_showComboBox = true;
    drawFrame();
}

void ComboBoxView::hidden() {
    m_table->setHidden(true);
    m_showComboBox = false;
    drawFrame();
}

void ComboBoxView::pulldownButtonWasClicked() {
    if (m_showComboBox)
        hidden();
    else
        show();
}

int ComboBoxView::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(m_datasource.size()); }

std::shared_ptr<ui::TableViewCell> ComboBoxView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
    // A reused cell still carries its former row's text, so everything below is set on each call
    // and not just for a new cell.
    auto cell = tableView.dequeueReusableCellWithIdentifier("ListCellIdentifier");
    if (!cell) cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "ListCellIdentifier");
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(13));
    cell->textLabel()->setText(indexPath.row < static_cast<int>(m_datasource.size()) ? m_datasource[indexPath.row]
                                                                                     : "");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

// The list closes even when the row is outside the current texts; in that case the chosen text
// stays as it was.
void ComboBoxView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    hidden();
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_datasource.size()))
        setContent(m_datasource[indexPath.row]);
}
