/*
 * Builds a scrolling row of category tabs and keeps exactly one of them selected whenever there
 * are any. The tag given to a tab at creation is its position; it picks the tab's background
 * picture and is what the delegate receives on a tap. Construction selects the first tab without
 * telling the delegate, so the owner has to show its first page itself.
 */
#include "room/gifts/GiftHeadView.h"

#include "core/config/GiftHead.h"
#include "core/session/FileHelperAPI.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"

namespace ui = platform::ui;

namespace {

constexpr const char* kSelectedColour = "#47b0ed";
constexpr const char* kUnselectedColour = "#e3e7eb";

}  // namespace

std::shared_ptr<GiftHeadView> GiftHeadView::initWithFrameGiftHeads(
    const ui::Rect& frame, const std::vector<std::shared_ptr<GiftHead>>& giftHeads) {
    auto head = std::make_shared<GiftHeadView>(frame);
    head->m_scrollView = ui::ScrollView::make(ui::Rect{0, 0, frame.size.width, frame.size.height});
    head->m_scrollView->setShowsHorizontalScrollIndicator(false);
    head->m_scrollView->setShowsVerticalScrollIndicator(false);
    // Set before any call to style(), which compares a tab's tag with m_count - 1 to find the last
    // one.
    head->m_count = static_cast<int>(giftHeads.size());
    // As wide as all the tabs, so that the last one can be scrolled into view.
    head->m_scrollView->setContentSize(ui::Size{head->m_count * kTabWidth, frame.size.height});
    head->addSubview(head->m_scrollView);
    // The tabs belong to the strip, so a strong capture in their handlers would form a cycle and
    // keep the strip alive.
    std::weak_ptr<GiftHeadView> weak = head;
    for (int i = 0; i < head->m_count; ++i) {
        auto tab = ui::Button::buttonWithType(ui::Button::Type::Custom);
        tab->setFrame(ui::Rect{i * kTabWidth, 0, kTabWidth, 30});
        tab->setTag(i);
        tab->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
        const auto& category = giftHeads[static_cast<size_t>(i)];
        // A null category or a missing name still takes its place as an untitled tab, which keeps
        // tab positions equal to category positions.
        tab->setTitleForState(category ? category->giftName.value_or("") : std::string(), ui::ControlStates::Normal);
        tab->addTarget(
            nullptr,
            [weak](const std::shared_ptr<ui::Control>& sender) {
                if (auto s = weak.lock()) s->btnAction(sender);
            },
            ui::ControlEvent::TouchUpInside);
        head->m_tabs.push_back(tab);
        head->m_scrollView->addSubview(tab);
    }
    for (int i = 0; i < head->m_count; ++i) head->style(head->m_tabs[static_cast<size_t>(i)], i == 0);
    if (!head->m_tabs.empty()) head->m_selectBtn = head->m_tabs.front();
    return head;
}

// Gives null for a position outside the strip, including any position when there are no tabs.
std::shared_ptr<ui::Button> GiftHeadView::tab(int position) const {
    if (position < 0 || position >= static_cast<int>(m_tabs.size())) return nullptr;
    return m_tabs[static_cast<size_t>(position)];
}

// Pictures by position: "Left" for the first tab, "Right" for the last, "Middle" between.
void GiftHeadView::style(const std::shared_ptr<ui::Button>& tab, bool selected) {
    const int i = tab->tag();
    // The first test wins, so a lone tab uses the "Left" picture; with three tabs, tags 0, 1 and 2
    // give Left, Middle and Right.
    const char* place = i == 0 ? "Left" : (i == m_count - 1 ? "Right" : "Middle");
    std::string picture = std::string("giftView") + place + (selected ? "Selected.png" : "Unselected.png");
    tab->setTitleColorForState(FileHelperAPI::colorWithHexString1(selected ? kSelectedColour : kUnselectedColour),
                               ui::ControlStates::Normal);
    tab->setBackgroundImageForState(ui::Image::imageNamed(picture), ui::ControlStates::Normal);
}

void GiftHeadView::btnAction(const std::shared_ptr<ui::Control>& sender) {
    auto tapped = std::dynamic_pointer_cast<ui::Button>(sender);
    if (!tapped || tapped == m_selectBtn) return;
    style(tapped, true);
    if (m_selectBtn) style(m_selectBtn, false);
    m_selectBtn = tapped;
    // Called last, so a delegate that reads selectBtn() already sees the new tab.
    if (auto delegate = m_delegate.lock()) delegate->switchButtonClick(tapped->tag());
}
