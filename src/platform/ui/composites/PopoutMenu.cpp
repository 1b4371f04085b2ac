/*
 * One flag, m_open, decides where the items stand and whether the menu's own area takes touches. A
 * tap on the start button runs open() or close(); both flip the flag, show or hide the items, set
 * or clear the way back, lay out at once and tell the delegate last. A tapped item goes through
 * select(), which closes the menu before it reports the index. The buttons' actions hold the menu
 * weakly, and the methods that call the delegate hold it strongly until they return.
 */
#include "platform/ui/composites/PopoutMenu.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {

// The item is as large as its background picture, or keeps the constructor's 50 by 50 when there
// is none or its width is 0. The name tag gets its size here and its place from
// PopoutMenu::layoutSubviews().
std::shared_ptr<PopoutMenuItem> PopoutMenuItem::make(std::shared_ptr<Image> image,
                                                     std::shared_ptr<Image> highlightedImage,
                                                     std::shared_ptr<Image> contentImage,
                                                     std::shared_ptr<Image> highlightedContentImage, std::string name) {
    auto item = std::make_shared<PopoutMenuItem>();
    item->setBackgroundImageForState(image, ControlStates::Normal);
    item->setBackgroundImageForState(highlightedImage, ControlStates::Highlighted);
    item->setImageForState(contentImage, ControlStates::Normal);
    if (highlightedContentImage) item->setImageForState(highlightedContentImage, ControlStates::Highlighted);
    item->m_contentImage = std::move(contentImage);
    if (image && image->size().width > 0) item->setBounds(Rect({0, 0}, image->size()));
    const Font font = Font::systemFontOfSize(11);
    // 8 points wider than the text, so the light tag shows a little on both sides of the centred
    // name: a text of 40 points makes a tag of 48.
    item->m_nameLabel = Label::make(Rect(0, 0, TextMetrics::widthOf(name, font) + 8, 16));
    item->m_nameLabel->setText(name);
    item->m_nameLabel->setFont(font);
    item->m_nameLabel->setTextAlignment(TextAlignment::Center);
    item->m_nameLabel->setTextColor(Color(0.2, 0.2, 0.2, 1));
    item->m_nameLabel->setBackgroundColor(Color(1, 1, 1, 0.9));
    item->m_nameLabel->setCornerRadius(4);
    item->m_nameLabel->setUserInteractionEnabled(false);
    item->addSubview(item->m_nameLabel);
    item->m_name = std::move(name);
    return item;
}

std::shared_ptr<PopoutMenu> PopoutMenu::make(const Rect& frame, std::vector<std::shared_ptr<PopoutMenuItem>> items) {
    auto menu = std::make_shared<PopoutMenu>(frame);
    // Measured up from the bottom edge, as y grows downwards: in a frame 480 high the centre is at
    // (30, 450).
    menu->m_startPoint = {kStartInset, frame.height() - kStartInset};
    // The start button shows itself: a round blue button with a "+" that a person finds over
    // whatever lies below.
    menu->m_start = Button::make(Rect(0, 0, kStartSide, kStartSide));
    menu->m_start->setBackgroundColor(Color(0.16, 0.45, 0.76, 0.9));
    menu->m_start->setCornerRadius(kStartSide / 2);
    menu->m_start->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    menu->m_start->titleLabel()->setFont(Font::boldSystemFontOfSize(30));
    menu->m_start->setTitleForState("+", ControlStates::Normal);
    // Weak, because the menu owns its buttons and they own their actions; a strong pointer would
    // close a cycle and the menu would not be freed.
    std::weak_ptr<PopoutMenu> weak = menu;
    menu->m_start->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto m = weak.lock()) m->isOpen() ? m->close() : m->open();
        },
        ControlEvent::TouchUpInside);
    for (auto& item : items) {
        // Null entries are dropped, so the delegate's indexes count the items kept: of {a, null,
        // b}, b has index 1.
        if (!item) continue;
        item->setHidden(true);
        // Serves only to compare addresses in select(). A shared pointer in the item's own action
        // would make the item keep itself alive.
        const PopoutMenuItem* raw = item.get();
        item->addAction(
            [weak, raw](const std::shared_ptr<Control>&) {
                if (auto m = weak.lock()) m->select(raw);
            },
            ControlEvent::TouchUpInside);
        menu->addSubview(item);
        menu->m_items.push_back(item);
    }
    // Added last, over the items, whose centres all lie on the start point while the menu is
    // closed.
    menu->addSubview(menu->m_start);
    menu->setBackgroundColor(Color::clearColor());
    menu->setNeedsLayout();
    menu->layoutIfNeeded();
    return menu;
}

void PopoutMenu::setStartPoint(Point p) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_startPoint = p;
    setNeedsLayout();
    layoutIfNeeded();
}

void PopoutMenu::layoutSubviews() {
    // m_start is still null if a layout comes before make() has filled the menu in.
    if (m_start) m_start->setCenter(m_startPoint);
    // The items fan out over a quarter circle above and to the right of the start button.
    const size_t n = m_items.size();
    for (size_t i = 0; i < n; ++i) {
        // Measured from straight up towards the right, with an item at both ends: three items
        // stand at 0, 45 and 90 degrees. A lone item goes straight up, and the test on n keeps it
        // from dividing by 0.
        const double angle = n > 1 ? (std::numbers::pi / 2) * static_cast<double>(i) / static_cast<double>(n - 1) : 0;
        // The cosine is subtracted to go up. From a start point of (30, 450), the item at 0
        // degrees ends at (30, 350) and the one at 90 degrees at (130, 450).
        const Point end{m_startPoint.x + kRadius * std::sin(angle), m_startPoint.y - kRadius * std::cos(angle)};
        m_items[i]->setCenter(m_open ? end : m_startPoint);
        // The name beyond the item on the way out from the start button, clear of it and of
        // the items beside it.
        if (const auto& label = m_items[i]->nameLabel()) {
            const Rect box = m_items[i]->bounds();
            const double ux = std::sin(angle), uy = -std::cos(angle);
            // Half the item's longer side, a gap of 3 and half the tag's extent in this direction.
            // For a 50 by 50 item straight to the right with a tag of 48 by 16 that is 25 + 3 + 24
            // = 52, which leaves 3 points between the two edges.
            const double away = std::max(box.width(), box.height()) / 2 + 3 +
                                std::fabs(ux) * label->bounds().width() / 2 +
                                std::fabs(uy) * label->bounds().height() / 2;
            // In the item's own coordinates, since the tag is its subview and moves along with it.
            label->setCenter({box.width() / 2 + away * ux, box.height() / 2 + away * uy});
        }
    }
}

void PopoutMenu::open() {
    if (m_open) return;
    m_open = true;
    for (auto& item : m_items) item->setHidden(false);
    // Going back closes the open menu.
    std::weak_ptr<PopoutMenu> weak = std::static_pointer_cast<PopoutMenu>(shared_from_this());
    setWayBack([weak] {
        if (auto m = weak.lock()) m->close();
    });
    setNeedsLayout();
    layoutIfNeeded();
    // The delegate may let go of the menu's last owner; this keeps *this valid for the call. The
    // state is complete by now, so the delegate may call close() from its answer.
    auto self = shared_from_this();
    if (auto d = delegate()) d->popoutMenuDidOpen(*this);
}

// Reached from the start button, the way back, a touch beside the items and select(). The test on
// m_open makes a second call harmless and keeps the delegate from hearing of one closing twice.
void PopoutMenu::close() {
    if (!m_open) return;
    m_open = false;
    for (auto& item : m_items) item->setHidden(true);
    setWayBack({});
    setNeedsLayout();
    layoutIfNeeded();
    auto self = shared_from_this();
    if (auto d = delegate()) d->popoutMenuDidClose(*this);
}

void PopoutMenu::select(const PopoutMenuItem* item) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    // Stays -1 for an item that is not in the menu; the menu then closes without a selection being
    // reported.
    int index = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) index = static_cast<int>(i);
    // Before the report, so popoutMenuDidClose comes first and the items are hidden by the time
    // the delegate acts on the index.
    close();
    if (index >= 0)
        if (auto d = delegate()) d->popoutMenuDidSelectIndex(*this, index);
}

std::shared_ptr<View> PopoutMenu::hitTest(Point point) {
    auto hit = View::hitTest(point);
    // The menu's own area passes touches through, except while open (a tap closes it).
    if (hit.get() == this && !m_open) return nullptr;
    return hit;
}

void PopoutMenu::touchesBegan(const Touches&) {
    // A touch beside the open menu's items closes it.
    close();
}

}  // namespace platform::ui
