#pragma once
// The pull-to-refresh header that sits just above a table's content. The screen passes
// on its scroll view's did-scroll and did-end-dragging; the header turns "pulling" once
// the content is pulled past the trigger offset (−65 points unless set otherwise), and a
// lift at or past it asks the delegate to refresh and holds the header open (the scroll
// view's top inset) until the screen says loading is done.

#include "platform/foundation/Clock.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ScrollView;

class RefreshTableHeaderView : public View {
public:
    enum class State { Normal, Pulling, Loading };
    static constexpr double kDefaultTriggerOffset = -65;

    static constexpr const char* kPullText = "下拉刷新";
    static constexpr const char* kReleaseText = "松开即可刷新";

    static std::shared_ptr<RefreshTableHeaderView> make(const Rect& frame);
    explicit RefreshTableHeaderView(const Rect& frame);

    std::shared_ptr<RefreshTableHeaderViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RefreshTableHeaderViewDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }
    // The content offset (negative: pulled down) at which a lift refreshes.
    double triggerOffset() const { return m_trigger; }
    void setTriggerOffset(double offset) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_trigger = offset < 0 ? offset : -offset;
    }
    State state() const { return m_state; }
    const std::shared_ptr<Label>& statusLabel() const { return m_statusLabel; }
    const std::shared_ptr<Label>& lastUpdatedLabel() const { return m_lastUpdatedLabel; }

    // Reads the delegate's date into the last-updated label ("最后更新: yyyy-MM-dd HH:mm").
    void refreshLastUpdatedDate();
    void refreshScrollViewDidScroll(ScrollView& scrollView);
    void refreshScrollViewDidEndDragging(ScrollView& scrollView);
    // Loading has ended: the header closes over the table.
    void refreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView);

    std::string className() const override { return "RefreshTableHeaderView"; }
    std::vector<std::string> texts() const override;

private:
    void setState(State state);
    double loadingInset() const { return std::max(0.0, -m_trigger - 5); }

    std::weak_ptr<RefreshTableHeaderViewDelegate> m_delegate;
    double m_trigger = kDefaultTriggerOffset;
    State m_state = State::Normal;
    std::shared_ptr<Label> m_statusLabel;
    std::shared_ptr<Label> m_lastUpdatedLabel;
};

}  // namespace platform::ui
