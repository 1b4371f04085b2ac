#pragma once
// The bar of a tab bar controller: one equal-width slot per item, 49 points high at the
// bottom. A tap on a slot asks the controller to select it.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

#include <functional>

namespace platform::ui {

class TabBarItem;

class TabBar : public View {
public:
    explicit TabBar(const Rect& frame) : View(frame) {}

    void setItems(std::vector<TabBarItem*> items) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_items = std::move(items);
    }
    const std::vector<TabBarItem*>& items() const { return m_items; }
    size_t selectedIndex() const { return m_selected; }
    void setSelectedIndex(size_t index) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_selected = index;
    }
    // Called with the slot index on a tap.
    void setTapHandler(std::function<void(size_t)> handler) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_onTap = std::move(handler);
    }

    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    std::string className() const override { return "TabBar"; }
    std::vector<std::string> texts() const override;

protected:
    void describeProperties(std::string& out) const override;

private:
    std::vector<TabBarItem*> m_items;  // owned by the controllers
    size_t m_selected = 0;
    std::function<void(size_t)> m_onTap;
};

}  // namespace platform::ui
