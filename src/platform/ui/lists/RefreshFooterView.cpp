/*
 * Keeps a footer below a scroll view's content and turns a long enough pull into a request for
 * more. setScrollView registers an observer that passes events to watch(), which repositions the
 * footer, updates the prompt and starts refreshing. beginRefreshing adds the footer's height to
 * the bottom inset, and endRefreshing or free() takes it out again.
 */
#include "platform/ui/lists/RefreshFooterView.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/ScrollView.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<RefreshFooterView> RefreshFooterView::make() {
    auto view = std::make_shared<RefreshFooterView>();
    // Added here because no shared_ptr owns the view yet while its constructor runs.
    view->addSubview(view->m_statusLabel);
    return view;
}

RefreshFooterView::RefreshFooterView() : View(Rect(0, 0, 320, kHeight)) {
    m_statusLabel = Label::make(Rect(0, 0, 320, kHeight));
    m_statusLabel->setFont(Font::boldSystemFontOfSize(13));
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    m_statusLabel->setBackgroundColor(Color::clearColor());
    m_statusLabel->setText(kPullText);
    setBackgroundColor(Color::clearColor());
}

RefreshFooterView::~RefreshFooterView() {
    if (auto s = m_scrollView.lock(); s && m_observer != 0) s->removeObserver(m_observer);
}

void RefreshFooterView::setScrollView(const std::shared_ptr<ScrollView>& scrollView) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Detaching first keeps one observer at most and gives back the inset of a refresh still
    // running on the previous scroll view.
    free();
    if (!scrollView) return;
    m_scrollView = scrollView;
    std::weak_ptr<View> weak = weak_from_this();
    m_observer = scrollView->addObserver([weak](ScrollView& s, ScrollView::Event e) {
        if (auto self = std::static_pointer_cast<RefreshFooterView>(weak.lock())) self->watch(s, static_cast<int>(e));
    });
    if (!m_statusLabel->superview()) addSubview(m_statusLabel);
    scrollView->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    follow(*scrollView);
}

void RefreshFooterView::free() {
    auto s = m_scrollView.lock();
    if (s && m_observer != 0) {
        s->removeObserver(m_observer);
        if (m_refreshing) {
            EdgeInsets inset = s->contentInset();
            inset.bottom = std::max(0.0, inset.bottom - kHeight);
            s->setContentInset(inset);
        }
    }
    m_refreshing = false;
    m_observer = 0;
    m_scrollView.reset();
    removeFromSuperview();
}

void RefreshFooterView::follow(ScrollView& s) {
    const double w = s.bounds().width();
    // Short content puts the footer at the lower edge of the bounds: a content height of 300 in
    // bounds of 500 gives y = 500.
    setFrame(Rect(0, std::max(s.contentSize().height, s.bounds().height()), w, kHeight));
    m_statusLabel->setFrame(Rect(0, 0, w, kHeight));
    // Only shown when there is content to extend.
    setHidden(s.contentSize().height <= 0);
}

double RefreshFooterView::pulled(const ScrollView& s) const {
    const double bottom = std::max(s.contentSize().height, s.bounds().height());
    // How far the visible bottom edge lies past the content's end, negative before it. With
    // content 1000 and bounds 500, an offset of 564 gives 64, just enough to start.
    return s.contentOffset().y + s.bounds().height() - bottom;
}

void RefreshFooterView::watch(ScrollView& s, int event) {
    follow(s);
    if (m_refreshing || s.contentSize().height <= 0) return;
    // Scrolling changes only the prompt, so a pull can still be taken back; starting is left to
    // the other events.
    if (event == static_cast<int>(ScrollView::Event::DidScroll)) {
        if (s.isDragging()) m_statusLabel->setText(pulled(s) >= kHeight ? kReleaseText : kPullText);
        return;
    }
    if (pulled(s) >= kHeight) beginRefreshing();
}

void RefreshFooterView::beginRefreshing() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_refreshing) return;
    auto s = m_scrollView.lock();
    if (!s) return;
    // Set before the inset changes, so that any event this causes makes watch() return early.
    m_refreshing = true;
    m_statusLabel->setText(kRefreshingText);
    EdgeInsets inset = s->contentInset();
    inset.bottom += kHeight;
    s->setContentInset(inset);
    // Keeps the footer alive through the delegate call, even if the delegate lets go of the last
    // other reference.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->refreshViewBeginRefreshing(*this);
}

void RefreshFooterView::endRefreshing() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_refreshing) return;
    m_refreshing = false;
    m_statusLabel->setText(kPullText);
    if (auto s = m_scrollView.lock()) {
        EdgeInsets inset = s->contentInset();
        inset.bottom = std::max(0.0, inset.bottom - kHeight);
        s->setContentInset(inset);
        follow(*s);
    }
}

}  // namespace platform::ui
