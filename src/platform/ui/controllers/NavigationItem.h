#pragma once
// What a controller shows in the navigation bar while it is on top: a title or a title
// view, and the bar buttons on each side. A change of the buttons or the title view shows at
// once in the bar showing the item.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/BarButtonItem.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class NavigationBar;
class View;

class NavigationItem {
public:
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_title = std::move(title);
    }
    const std::shared_ptr<View>& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> view) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_titleView = std::move(view);
        changed();
    }

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_left = std::move(items);
        changed();
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_right = std::move(items);
        changed();
    }
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_back = std::move(item);
    }
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_hidesBackButton = hides;
    }

    // The bar showing the item now (NavigationBar::showItem sets it).
    void setShownBy(const std::shared_ptr<NavigationBar>& bar) { m_shownBy = bar; }

private:
    // Shows the item again in the bar showing it.
    void changed();

    std::weak_ptr<NavigationBar> m_shownBy;
    std::string m_title;
    std::shared_ptr<View> m_titleView;
    std::vector<std::shared_ptr<BarButtonItem>> m_left, m_right;
    std::shared_ptr<BarButtonItem> m_back;
    bool m_hidesBackButton = false;
};

}  // namespace platform::ui
