#pragma once
// The search container "搜索" that the debate hall pushes: a paging view with two pages side
// by side, the room search ("SearchRoom", made by name) and the topic search, under two page
// buttons with a 1-point mark below the selected one, and two dots. The right bar button
// "最近访问" opens the recent-visit list. Inside it the pages' own titles and back buttons are
// not shown; their appearance follows the container's. Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ScrollView.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class PageControl;
class View;
}  // namespace platform::ui

class SearchTitleViewController;

class FNMyCollectionViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
public:
    static constexpr const char* kTitle = "搜索";
    static constexpr const char* kRoomPageTitle = "搜房间";
    static constexpr const char* kTopicPageTitle = "搜杠题";
    static constexpr const char* kMarkColor = "#47b0ed";
    static constexpr const char* kSelectedTitle = "#47b0ed";
    static constexpr const char* kSelectedBackground = "#f4f5f7";
    static constexpr const char* kTitleColor = "#555454";
    static constexpr const char* kBackground = "#ecedef";
    static constexpr double kPageWidth = 320;
    static constexpr double kButtonHeight = 34;
    static constexpr double kSwitchSeconds = 0.3;

    static std::shared_ptr<FNMyCollectionViewController> make();
    FNMyCollectionViewController();
    ~FNMyCollectionViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::InterfaceOrientationMask::Portrait;
    }
    std::string className() const override { return "FNMyCollectionViewController"; }

    void addBasicView();
    void initScrollView();
    void createAllEmptyPagesForScrollView();
    // Page 0 (rooms) and page 1 (topics): the keyboards go, the buttons swap colours, the mark
    // and the pages move over 0.3 seconds.
    void couponButtonAction();
    void groupbuyButtonAction();
    // Shows the page `currentPage` names.
    void btnActionShow();
    // A tap on the pages: both search fields give up the keyboard.
    void SingleTap();
    // The recent-visit list, or "您未登录！" when nobody is signed in.
    void rightBtnAction();
    // Back to page 0, then pops.
    void backAction();

    // ScrollViewDelegate: after a swipe, page = ⌊(x − w/2)/w⌋ + 1.
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    const std::shared_ptr<platform::ui::ScrollView>& nibScrollView() const { return m_nibScrollView; }
    const std::shared_ptr<platform::ui::Button>& couponButton() const { return m_couponButton; }
    const std::shared_ptr<platform::ui::Button>& groupbuyButton() const { return m_groupbuyButton; }
    const std::shared_ptr<platform::ui::View>& slidLabel() const { return m_slidLabel; }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return m_pageControl; }
    int currentPage() const { return m_currentPage; }
    bool pageControlUsed() const { return m_pageControlUsed; }
    const std::shared_ptr<platform::ui::ViewController>& searchRoomVC() const { return m_searchRoomVC; }
    const std::shared_ptr<SearchTitleViewController>& searchTitleVC() const { return m_searchTitleVC; }

private:
    void takeKeyboards();
    void showPage(int page);
    static void paint(platform::ui::Button& button, bool selected);

    std::shared_ptr<platform::ui::ScrollView> m_nibScrollView;
    std::shared_ptr<platform::ui::Button> m_couponButton;
    std::shared_ptr<platform::ui::Button> m_groupbuyButton;
    std::shared_ptr<platform::ui::View> m_slidLabel;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    int m_currentPage = 0;
    bool m_pageControlUsed = false;
    std::shared_ptr<platform::ui::ViewController> m_searchRoomVC;
    std::shared_ptr<SearchTitleViewController> m_searchTitleVC;
};
