/*
 * Drives a pull-to-refresh header through Normal, Pulling and Loading from calls its owner has to
 * forward: scrolling, the end of a drag and the end of loading. During a drag the state flips
 * around m_trigger. A release past it enters Loading, widens the top inset and tells the delegate;
 * the finishing call restores the inset, the prompt and the date.
 */
#include "platform/ui/lists/RefreshTableHeaderView.h"

#include "platform/PlatformTexts.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/ScrollView.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<RefreshTableHeaderView> RefreshTableHeaderView::make(const Rect& frame) {
    auto view = std::make_shared<RefreshTableHeaderView>(frame);
    view->addSubview(view->m_lastUpdatedLabel);
    view->addSubview(view->m_statusLabel);
    return view;
}

RefreshTableHeaderView::RefreshTableHeaderView(const Rect& frame) : View(frame) {
    const double w = frame.width();
    const double h = frame.height();
    // Both labels are placed from the bottom edge, which a pull uncovers first: a height of 60
    // puts the date at y = 30 and the status at y = 12.
    m_lastUpdatedLabel = Label::make(Rect(0, h - 30, w, 20));
    m_lastUpdatedLabel->setFont(Font::systemFontOfSize(12));
    m_lastUpdatedLabel->setTextAlignment(TextAlignment::Center);
    m_lastUpdatedLabel->setBackgroundColor(Color::clearColor());
    m_statusLabel = Label::make(Rect(0, h - 48, w, 20));
    m_statusLabel->setFont(Font::boldSystemFontOfSize(13));
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    m_statusLabel->setBackgroundColor(Color::clearColor());
    m_statusLabel->setText(kPullText);
    setBackgroundColor(Color(226.0 / 255, 231.0 / 255, 237.0 / 255));
}

void RefreshTableHeaderView::setState(State state) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_state = state;
    switch (state) {
        case State::Normal: m_statusLabel->setText(kPullText); break;
        case State::Pulling: m_statusLabel->setText(kReleaseText); break;
        case State::Loading: m_statusLabel->setText(texts::kLoading); break;
    }
}

void RefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate();
    const auto date = d ? d->refreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
    // Without a delegate or a date the label is blanked, so no outdated time stays on show.
    if (!date) {
        m_lastUpdatedLabel->setText("");
        return;
    }
    m_lastUpdatedLabel->setText("最后更新: " + platform::formatDate(*date, "yyyy-MM-dd HH:mm"));
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(ScrollView& scrollView) {
    // Headers made without make() get their labels here.
    if (!m_statusLabel->superview()) {
        addSubview(m_lastUpdatedLabel);
        addSubview(m_statusLabel);
    }
    // Pulls are measured from where the content rests: below a bar lying over the list's top.
    const double bar = scrollView.barInsetTop();
    // Zero at rest and negative while pulled: under a bar of 64 the content rests at offset -64,
    // and an offset of -100 gives y = -36.
    const double y = scrollView.contentOffset().y + bar;
    if (m_state == State::Loading) {
        EdgeInsets inset = scrollView.contentInset();
        // While loading, the inset follows the scroll position, so the header can scroll away
        // without leaving a gap: y = 30 adds nothing to the bar, and a long pull adds
        // loadingInset() at most.
        inset.top = bar + std::clamp(-y, 0.0, loadingInset());
        scrollView.setContentInset(inset);
        return;
    }
    if (!scrollView.isDragging()) return;
    auto d = delegate();
    const bool loading = d && d->refreshTableHeaderDataSourceIsLoading(*this);
    // A smaller y is a longer pull, so Pulling begins at or below m_trigger and is taken back
    // between m_trigger and 0. Neither change happens while the delegate reports loading.
    if (m_state == State::Pulling && y > m_trigger && y < 0 && !loading)
        setState(State::Normal);
    else if (m_state == State::Normal && y <= m_trigger && !loading)
        setState(State::Pulling);
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(ScrollView& scrollView) {
    auto d = delegate();
    const bool loading = d && d->refreshTableHeaderDataSourceIsLoading(*this);
    const double bar = scrollView.barInsetTop();
    // Testing the state as well as the delegate's answer stops a second release from triggering
    // again when there is no delegate or it does not report loading yet.
    if (scrollView.contentOffset().y + bar > m_trigger || loading || m_state == State::Loading) return;
    // State and inset are set before the delegate is told, so if it finishes at once, its reset
    // comes last and is not overwritten.
    setState(State::Loading);
    EdgeInsets inset = scrollView.contentInset();
    inset.top = bar + loadingInset();
    scrollView.setContentInset(inset);
    if (d) d->refreshTableHeaderDidTriggerRefresh(*this);
}

void RefreshTableHeaderView::refreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView) {
    const double bar = scrollView.barInsetTop();
    EdgeInsets inset = scrollView.contentInset();
    inset.top = bar;
    scrollView.setContentInset(inset);
    // Scrolls back only if the gap is showing and no finger holds the list: with a bar of 64,
    // offset -100 returns to -64, while a reader at 300 stays there.
    if (scrollView.contentOffset().y < -bar && !scrollView.isDragging())
        scrollView.setContentOffsetAnimated({scrollView.contentOffset().x, -bar}, true);
    setState(State::Normal);
    refreshLastUpdatedDate();
}

std::vector<std::string> RefreshTableHeaderView::texts() const {
    return {m_statusLabel->text(), m_lastUpdatedLabel->text()};
}

}  // namespace platform::ui
