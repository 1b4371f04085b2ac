/*
 * Builds a paging scroll view with one screen-wide image view per photo. No page number is stored:
 * the current index is read from the scroll offset and set by moving it. make has to come first,
 * since the index methods use the scroll view it creates; show and dismiss then put the browser
 * into a window and take it out.
 */
#include "platform/ui/controllers/PhotoBrowser.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/Screen.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<PhotoBrowser> PhotoBrowser::make(std::vector<Photo> photos, std::shared_ptr<Image> placeholder) {
    const Size screen = Screen::mainScreen().bounds().size;
    auto browser = std::make_shared<PhotoBrowser>(Rect({0, 0}, screen));
    browser->setBackgroundColor(Color::blackColor());
    browser->m_photos = std::move(photos);
    browser->m_pages = ScrollView::make(Rect({0, 0}, screen));
    browser->m_pages->setPagingEnabled(true);
    // With 3 photos on a screen 320 wide the content is 960 wide, and page i starts at i * 320.
    browser->m_pages->setContentSize({screen.width * static_cast<double>(browser->m_photos.size()), screen.height});
    browser->addSubview(browser->m_pages);
    for (size_t i = 0; i < browser->m_photos.size(); ++i) {
        auto view = WebImageView::make(Rect(screen.width * static_cast<double>(i), 0, screen.width, screen.height));
        const Photo& p = browser->m_photos[i];
        // A picture at hand wins over the address; the placeholder goes only with the address.
        if (p.image)
            view->setImage(p.image);
        else
            view->setImageWithURLPlaceholderImage(p.url, placeholder);
        view->setUserInteractionEnabled(true);
        browser->m_pages->addSubview(view);
        browser->m_views.push_back(view);
    }
    std::weak_ptr<PhotoBrowser> weak = browser;
    browser->addGestureRecognizer(TapGestureRecognizer::make([weak](const std::shared_ptr<GestureRecognizer>&) {
        if (auto b = weak.lock()) b->dismiss();
    }));
    return browser;
}

void PhotoBrowser::show(size_t index) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto window = Application::sharedApplication().keyWindow();
    if (!window) window = Application::sharedApplication().alertWindow();
    setFrame(window->bounds());
    window->addSubview(shared_from_this());
    setCurrentIndex(index);
}

void PhotoBrowser::dismiss() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!superview()) return;
    // Keeps the browser alive until the handler has run, as the window may hold the last
    // reference.
    auto self = shared_from_this();
    removeFromSuperview();
    if (m_didDismiss) m_didDismiss();
}

// Rounds to the nearest page: at width 320 an offset of 500 gives 1.56, so page 2. Offsets before
// the first or past the last page are clamped.
size_t PhotoBrowser::currentIndex() const {
    const double w = m_pages->bounds().width();
    if (w <= 0 || m_photos.empty()) return 0;
    return std::min(m_photos.size() - 1,
                    static_cast<size_t>(std::max(0.0, std::round(m_pages->contentOffset().x / w))));
}

void PhotoBrowser::setCurrentIndex(size_t index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_photos.empty()) return;
    // The empty case has returned above, otherwise size() - 1 would wrap around.
    index = std::min(index, m_photos.size() - 1);
    m_pages->setContentOffset({m_pages->bounds().width() * static_cast<double>(index), 0});
}

std::shared_ptr<WebImageView> PhotoBrowser::photoViewAtIndex(size_t index) const {
    return index < m_views.size() ? m_views[index] : nullptr;
}

std::vector<std::string> PhotoBrowser::texts() const {
    if (m_photos.empty()) return {};
    return {m_photos[currentIndex()].caption};
}

}  // namespace platform::ui
