/*
 * Shows the session's emoticons as pages of buttons in a horizontal paging scroll view and
 * announces the tapped one. build() makes the empty scroll view and page dots, and setFaces() then
 * fills them from the global user status. A button carries only its index in that list, so
 * btnClickFace looks the emoticon up again when it is tapped. The result travels as one string,
 * code first, which the input bars split at the twelfth character.
 */
#include "room/input/faceImageView.h"

#include "core/config/PFace.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/road/RoomNotifications.h"

#include <cmath>

namespace ui = platform::ui;

std::shared_ptr<faceImageView> faceImageView::initWithFrame(const ui::Rect& frame) {
    auto panel = std::make_shared<faceImageView>(frame);
    panel->build();
    return panel;
}

faceImageView::faceImageView(const ui::Rect& frame) : View(frame) {}

// Needs a shared_ptr that already owns the panel, because the scroll delegate shares its
// ownership; initWithFrame calls it after make_shared.
void faceImageView::build() {
    const double width = ui::Screen::mainScreen().bounds().size.width;
    setBackgroundColor(FileHelperAPI::colorWithHexString1("#414141"));
    m_buttonScroll = ui::ScrollView::make(ui::Rect{0, 0, width, 140});
    m_buttonScroll->setTag(101);
    m_buttonScroll->setPagingEnabled(true);
    m_buttonScroll->setClipsToBounds(true);
    m_buttonScroll->setShowsHorizontalScrollIndicator(false);
    m_buttonScroll->setScrollsToTop(false);
    m_buttonScroll->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(
        std::static_pointer_cast<faceImageView>(shared_from_this()), static_cast<ui::ScrollViewDelegate*>(this)));
    addSubview(m_buttonScroll);
    m_pageControl = ui::PageControl::make(ui::Rect{0, 125, width, 16});
    m_pageControl->setBackgroundColor(ui::Color::clearColor());
    // The dots only report the page; swiping the scroll view is what changes it.
    m_pageControl->setUserInteractionEnabled(false);
    m_pageControl->setCurrentPage(0);
    addSubview(m_pageControl);
}

void faceImageView::setButtons() { setFaces(); }

// Pages are added and none removed, so a second call on a filled panel would stack another set on
// top of the first.
void faceImageView::setFaces() {
    const auto& faces = UserStatus::getGlobalUserStatus()->faces();
    // Nothing has been built at this point, so the call can be repeated once the list has loaded.
    if (faces.empty()) {
        platform::log("表情数据为空...");
        return;
    }
    const double width = ui::Screen::mainScreen().bounds().size.width;
    const int count = static_cast<int>(faces.size());
    // Rounds up: 21 faces give one page, 22 give two, and 50 give (50 + 20) / 21 = 3.
    const int pages = (count + kFacesPerPage - 1) / kFacesPerPage;
    m_buttonScroll->setContentSize(ui::Size{pages * width, 140});
    m_pageControl->setNumberOfPages(pages);
    std::weak_ptr<faceImageView> weak = std::static_pointer_cast<faceImageView>(shared_from_this());
    for (int p = 0; p < pages; ++p) {
        // Each page is as wide as the scroll view, so paging stops exactly on a page edge.
        auto page = ui::View::make(ui::Rect{p * width, 0, width, 140});
        page->setBackgroundColor(FileHelperAPI::colorWithHexString1("#414141"));
        // The second test ends the last page early: with 50 faces, page 2 starts at position 42
        // and gets 8 buttons.
        for (int i = 0; i < kFacesPerPage && p * kFacesPerPage + i < count; ++i) {
            const int position = p * kFacesPerPage + i;
            auto button = ui::Button::buttonWithType(ui::Button::Type::Custom);
            // Column is i % 7 and row is i / 7. The last button, i = 20, sits at x = 6 * 43.75 +
            // 13.75 = 276.25 and y = 90, so it ends at 120, above the dots at 125.
            button->setFrame(ui::Rect{(i % 7) * 43.75 + 13.75, (i / 7) * 40.0 + 10, 30, 30});
            button->setBackgroundColor(ui::Color::clearColor());
            // A face that is null or has no picture still gets a button, so each slot keeps
            // matching its list index.
            if (faces[position] && faces[position]->fp)
                button->setImageForState(ui::Image::imageNamed(*faces[position]->fp), ui::ControlStates::Normal);
            button->setTag(position);
            button->addTarget(
                nullptr,
                [weak, position](const std::shared_ptr<ui::Control>&) {
                    if (auto s = weak.lock()) s->btnClickFace(position);
                },
                ui::ControlEvent::TouchUpInside);
            page->addSubview(button);
        }
        m_buttonScroll->addSubview(page);
    }
}

void faceImageView::btnClickFace(int position) {
    const auto& faces = UserStatus::getGlobalUserStatus()->faces();
    // The list is read afresh and may have changed since the buttons were made, so the index is
    // checked again; a null entry posts nothing.
    if (position < 0 || position >= static_cast<int>(faces.size()) || !faces[position]) return;
    const PFace& face = *faces[position];
    // The order matters: appendFace takes the first twelve characters as the code, so `hk` must
    // come first and be that long for the name to start in the right place.
    platform::NotificationCenter::defaultCenter().post(notification::kFaceBtnPressed,
                                                       face.hk.value_or("") + face.fn.value_or(""));
}

void faceImageView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const double w = scrollView.frame().size.width;
    // Avoids dividing by zero before the view has a width.
    if (w <= 0) return;
    // Picks the page nearest the offset. With w = 320, offset 479 gives page 1 and 480 gives page
    // 2. At offset 0 the quotient is -0.5, which floor takes to -1 and so to page 0; a plain cast
    // would truncate to 0 and give page 1.
    m_pageControl->setCurrentPage(static_cast<int>(std::floor((scrollView.contentOffset().x - w / 2) / w)) + 1);
}
