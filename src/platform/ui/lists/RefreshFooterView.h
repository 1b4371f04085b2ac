#pragma once
// The load-more footer: attached to a scroll view, it sits just below the content and
// watches the scroll view itself. A lift with the content pulled up past the footer's
// height starts refreshing: the footer stays open (the bottom inset grows by its height)
// and the delegate's refreshViewBeginRefreshing runs, until endRefreshing.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshFooterViewDelegate.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ScrollView;

class RefreshFooterView : public View {
public:
    static constexpr double kHeight = 64;
    static constexpr const char* kPullText = "上拉可以加载更多数据";
    static constexpr const char* kReleaseText = "松开马上加载更多数据";
    static constexpr const char* kRefreshingText = "正在加载中...";

    static std::shared_ptr<RefreshFooterView> make();
    RefreshFooterView();
    ~RefreshFooterView() override;

    std::shared_ptr<RefreshFooterViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RefreshFooterViewDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }
    std::shared_ptr<ScrollView> scrollView() const { return m_scrollView.lock(); }
    // Attaches the footer below the content of `scrollView` (detaching it from any other).
    void setScrollView(const std::shared_ptr<ScrollView>& scrollView);
    // Detaches the footer and stops watching.
    void free();

    bool isRefreshing() const { return m_refreshing; }
    void beginRefreshing();
    void endRefreshing();
    const std::shared_ptr<Label>& statusLabel() const { return m_statusLabel; }

    std::string className() const override { return "RefreshFooterView"; }
    std::vector<std::string> texts() const override { return {m_statusLabel->text()}; }

private:
    void watch(ScrollView& scrollView, int event);
    void follow(ScrollView& scrollView);
    double pulled(const ScrollView& scrollView) const;

    std::weak_ptr<RefreshFooterViewDelegate> m_delegate;
    std::weak_ptr<ScrollView> m_scrollView;
    int m_observer = 0;
    bool m_refreshing = false;
    std::shared_ptr<Label> m_statusLabel;
};

}  // namespace platform::ui
