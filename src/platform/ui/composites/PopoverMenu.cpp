/*
 * Builds the whole menu in one call and adds it to the view: first a button over the full area,
 * then the box with its rows on top. The buttons hold the menu weakly, so it lives as long as the
 * view or the caller keeps it. Both ways out, dismiss() from the backdrop and choose() from a row,
 * empty the stored choice before they remove the menu, so the callback runs at most once.
 */
#include "platform/ui/composites/PopoverMenu.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<PopoverMenu> PopoverMenu::showInViewFromPoint(const std::shared_ptr<View>& view, Point point,
                                                              std::vector<std::string> titles, Choice choice) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!view || titles.empty()) return nullptr;
    auto menu = std::make_shared<PopoverMenu>(view->bounds());
    menu->m_titles = std::move(titles);
    menu->m_choice = std::move(choice);
    std::weak_ptr<View> weak = menu;

    // The layer that closes the menu on a tap outside the rows.
    auto backdrop = Button::make(menu->bounds());
    backdrop->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<PopoverMenu>(weak.lock())) self->dismiss();
        },
        ControlEvent::TouchUpInside);
    menu->addSubview(backdrop);

    const Rect area = menu->bounds();
    const double height = kRowHeight * static_cast<double>(menu->m_titles.size());
    // Centred on the point, then moved inside: in an area 320 wide, a point at 300 gives 240,
    // which becomes 200 so that the right edges meet. The outer max has the last word, so in an
    // area too small for the menu the left and top edges stay in view.
    double x = point.x - kWidth / 2;
    x = std::max(area.origin.x, std::min(x, area.origin.x + area.width() - kWidth));
    double y = std::max(area.origin.y, std::min(point.y, area.origin.y + area.height() - height));
    menu->m_box = View::make({x, y, kWidth, height});
    menu->m_box->setBackgroundColor(Color::whiteColor());
    menu->m_box->setBorderWidth(0.5);
    menu->m_box->setBorderColor(Color::lightGrayColor());
    menu->m_box->setCornerRadius(4);
    menu->addSubview(menu->m_box);
    for (size_t i = 0; i < menu->m_titles.size(); ++i) {
        auto row = Button::make({0, kRowHeight * static_cast<double>(i), kWidth, kRowHeight});
        row->setTitleForState(menu->m_titles[i], ControlStates::Normal);
        row->setTitleColorForState(Color::blackColor(), ControlStates::Normal);
        row->titleLabel()->setFont(Font::systemFontOfSize(12));
        const int index = static_cast<int>(i);
        row->addAction(
            [weak, index](const std::shared_ptr<Control>&) {
                if (auto self = std::static_pointer_cast<PopoverMenu>(weak.lock())) self->choose(index);
            },
            ControlEvent::TouchUpInside);
        menu->m_box->addSubview(row);
        menu->m_rows.push_back(row);
    }
    view->addSubview(menu);
    return menu;
}

void PopoverMenu::dismiss() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Emptied before the removal, after which no member is touched: the view may have held the
    // menu's last reference.
    m_choice = nullptr;
    removeFromSuperview();
}

void PopoverMenu::choose(int row) {
    // Keeps the menu alive past removeFromSuperview(), which may drop its last other owner.
    auto keep = shared_from_this();
    // Moved out and then set to null, since a moved-from std::function holds an unspecified value.
    // The callback runs last, with the menu already gone, so it may show another one in the same
    // view.
    Choice choice = std::move(m_choice);
    m_choice = nullptr;
    removeFromSuperview();
    if (choice) choice(row);
}

}  // namespace platform::ui
