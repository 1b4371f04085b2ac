/*
 * Holds the block given at construction and runs it at each touch end, without removing the
 * overlay itself, so taking it down is left to the block.
 */
#include "debate/chats/BriskoGrayViewController.h"

#include "platform/ui/views/View.h"

std::shared_ptr<BriskoGrayViewController> BriskoGrayViewController::initWithCompelte(std::function<void()> show) {
    return std::make_shared<BriskoGrayViewController>(std::move(show));
}

void BriskoGrayViewController::viewDidLoad() {
    view()->setBackgroundColor(platform::ui::Color::colorWithWhiteAlpha(0, 0.3));
}

void BriskoGrayViewController::touchesEnded(const platform::ui::Touches& /*touches*/) {
    if (m_show) m_show();
}
