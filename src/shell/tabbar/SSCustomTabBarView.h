#pragma once
// The program's own bottom tab bar, 320 × 49: a stretched background, a sliding marker
// behind the selected item, and up to five items of equal width (item i is subview 2 + i and
// carries tag 100 + i). The delegate is asked before every selection made by a press or by
// selectedAtIndex(); updateSelectedItem() moves the selection without asking. Main thread.

#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"
#include "shell/tabbar/SSCustomTabBarItemView.h"
#include "shell/tabbar/SSCustomTabBarViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class SSCustomTabBarView : public platform::ui::View {
public:
    static constexpr int kMaxItems = 5;
    static constexpr int kItemTagBase = 100;
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 49;
    // Behind two items the marker keeps this width and slides by this much plus 50 per index;
    // behind more it covers the selected item.
    static constexpr double kMarkerStep = 106.666664;
    static constexpr double kMarkerAnimation = 0.3;

    // Titles with their icon and selected-icon names ("tab_hall.png"); the lists are
    // expected to be of equal length (a missing name loads no icon).
    static std::shared_ptr<SSCustomTabBarView> initWithTitleListIconListSelectedIconList(
        const std::vector<std::string>& titles, const std::vector<std::string>& icons,
        const std::vector<std::string>& selectedIcons);
    SSCustomTabBarView();
    ~SSCustomTabBarView() override;

    std::shared_ptr<SSCustomTabBarViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<SSCustomTabBarViewDelegate>& d) { m_delegate = d; }
    const std::shared_ptr<platform::ui::Label>& slideLabel() const { return m_slideLabel; }
    void setSlideLabel(std::shared_ptr<platform::ui::Label> label) { m_slideLabel = std::move(label); }

    int num() const { return m_num; }
    int currentSelectedIndex() const { return m_currentSelectedIndex; }
    const std::vector<std::shared_ptr<SSCustomTabBarItemView>>& items() const { return m_items; }
    // The item of `index`, or nullptr.
    std::shared_ptr<SSCustomTabBarItemView> itemAtIndex(int index) const;

    // Selects through the delegate.
    void selectedAtIndex(int index);
    // Moves the marker (animated) and the selection state; an index without an item is ignored.
    void updateSelectedItem(int index);
    // The action of every item.
    void selectedItem(const std::shared_ptr<SSCustomTabBarItemView>& item);
    void setBadgeValueIndex(const std::string& value, int index);

    std::string className() const override { return "SSCustomTabBarView"; }

private:
    std::weak_ptr<SSCustomTabBarViewDelegate> m_delegate;
    int m_num = 0;
    int m_currentSelectedIndex = 0;
    std::shared_ptr<platform::ui::Label> m_slideLabel;
    std::vector<std::shared_ptr<SSCustomTabBarItemView>> m_items;
};
