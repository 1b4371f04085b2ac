#pragma once
// A horizontally scrolling strip of column buttons: a tap marks the tapped button as
// selected (the others not), and arrows show while more buttons lie beyond either edge. The
// strip tells nobody about a tap; an owner that wants to act adds its own target to the
// buttons. Main thread.

#include "hall/ScrollButtonItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

class ScrollButtonsViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
public:
    static constexpr const char* kSelectedTitleColor = "#c8c8c8";
    static constexpr const char* kTitleColor = "#4d4d4d";
    static constexpr const char* kUnselectedImage = "scroll_btn_unselect";
    // The strip's own frame (its scroll view and background fill it).
    static constexpr double kStripWidth = 320;
    static constexpr double kStripHeight = 34;

    static std::shared_ptr<ScrollButtonsViewController> initWithButtons(
        const std::vector<std::shared_ptr<ScrollButtonItem>>& buttons);

    void loadView() override;
    void viewDidLoad() override;
    void hilightSelectedButton(const std::shared_ptr<ScrollButtonItem>& button);
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    std::string className() const override { return "ScrollButtonsViewController"; }

    const std::shared_ptr<platform::ui::ImageView>& background() const { return m_background; }
    const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::ui::Image>& highlightImage() const { return m_highlightImage; }
    void setHighlightImage(std::shared_ptr<platform::ui::Image> v) { m_highlightImage = std::move(v); }
    double titleFontSize() const { return m_titleFontSize; }
    void setTitleFontSize(double v) { m_titleFontSize = v; }
    uint32_t buttonNum() const { return m_buttonNum; }
    void setButtonNum(uint32_t v) { m_buttonNum = v; }
    double buttonWidth() const { return m_buttonWidth; }
    void setButtonWidth(double v) { m_buttonWidth = v; }
    const std::shared_ptr<platform::ui::ImageView>& rightArrow() const { return m_rightarrowImageView; }
    const std::shared_ptr<platform::ui::ImageView>& leftArrow() const { return m_leftarrowImageView; }
    const std::vector<std::shared_ptr<ScrollButtonItem>>& buttons() const { return m_buttonArray; }

private:
    void showSelected(ScrollButtonItem& button, bool selected);

    std::shared_ptr<platform::ui::ImageView> m_background;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::shared_ptr<platform::ui::Image> m_highlightImage;
    double m_titleFontSize = 0;
    uint32_t m_buttonNum = 0;
    double m_buttonWidth = 80;
    std::shared_ptr<platform::ui::ImageView> m_rightarrowImageView;
    std::shared_ptr<platform::ui::ImageView> m_leftarrowImageView;
    std::vector<std::shared_ptr<ScrollButtonItem>> m_buttonArray;
};
