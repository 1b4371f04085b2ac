/*
 * Lays the buttons given to initWithButtons side by side in a scroll view and repaints them as the
 * selection changes. loadView makes the empty containers and viewDidLoad fills them, so the
 * buttons, their width and the highlight image have to be set before the view loads. The first
 * selection and later taps both go through showSelected, while scroll callbacks only switch the
 * two arrows.
 */
#include "hall/ScrollButtonsViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/text/Font.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

namespace {

constexpr double kArrowWidth = 30;
constexpr double kArrowHeight = 34;
// The right arrow ends flush with the strip: 290 + 30 = 320, which is kStripWidth.
constexpr double kArrowRightX = 290;
// The offsets of the arrow rules while scrolling.
constexpr double kLeftArrowFrom = 80;
// Equals the default m_buttonWidth; the scroll rule counts in this fixed step, not in the width
// set on the controller.
constexpr double kButtonStep = 80;
constexpr double kRightArrowSlack = 400;

// Text that does not parse as a colour gives black instead of failing.
Color hex(std::string_view text) { return Color::fromHexString(text).value_or(Color::blackColor()); }

}  // namespace

std::shared_ptr<ScrollButtonsViewController> ScrollButtonsViewController::initWithButtons(
    const std::vector<std::shared_ptr<ScrollButtonItem>>& buttons) {
    auto controller = std::make_shared<ScrollButtonsViewController>();
    controller->m_buttonArray = buttons;
    return controller;
}

void ScrollButtonsViewController::loadView() {
    setView(View::make({0, 0, kStripWidth, kStripHeight}));
    m_background = ImageView::make(view()->bounds());
    view()->addSubview(m_background);
    m_scrollView = ScrollView::make(view()->bounds());
    view()->addSubview(m_scrollView);
}

void ScrollButtonsViewController::viewDidLoad() {
    custom::setViewControlBackGroundColor(*this);
    m_scrollView->setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(shared_from_this()));
    m_scrollView->setClipsToBounds(true);
    m_scrollView->setScrollEnabled(true);

    const Rect area = m_scrollView->bounds();
    double x = 0;
    // The controller owns the buttons and the buttons own their actions, so a strong capture here
    // would be a cycle that keeps both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (const auto& button : m_buttonArray) {
        button->setFrame({x, area.origin.y, m_buttonWidth, area.size.height});
        x += m_buttonWidth;
        button->titleLabel()->setFont(Font::boldSystemFontOfSize(15));
        button->setTitleColorForState(hex(kTitleColor), ControlStates::Normal);
        button->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto self = std::static_pointer_cast<ScrollButtonsViewController>(weak.lock()))
                    self->hilightSelectedButton(std::static_pointer_cast<ScrollButtonItem>(sender));
            },
            ControlEvent::TouchUpInside);
        m_scrollView->addSubview(button);
    }

    m_leftarrowImageView = ImageView::initWithImage(Image::imageNamed("leftarrowImage.png"));
    m_leftarrowImageView->setFrame({0, 0, kArrowWidth, kArrowHeight});
    m_leftarrowImageView->setHidden(true);
    // The arrows go into the view rather than the scroll view, and after it, so they stay in place
    // above the moving buttons.
    view()->addSubview(m_leftarrowImageView);
    m_rightarrowImageView = ImageView::initWithImage(Image::imageNamed("rightarrowImage.png"));
    m_rightarrowImageView->setFrame({kArrowRightX, 0, kArrowWidth, kArrowHeight});
    m_rightarrowImageView->setHidden(m_buttonArray.size() <= 4);
    view()->addSubview(m_rightarrowImageView);

    for (size_t i = 0; i < m_buttonArray.size(); ++i) showSelected(*m_buttonArray[i], i == 0);
    // x has now summed the widths: six buttons of 80 give a content width of 480 in a strip of
    // 320.
    m_scrollView->setContentSize({x, area.size.height});
    ViewController::viewDidLoad();
}

void ScrollButtonsViewController::showSelected(ScrollButtonItem& button, bool selected) {
    button.setSelected(selected);
    button.setBackgroundImageForState(selected ? m_highlightImage : Image::imageNamed(kUnselectedImage),
                                      ControlStates::Normal);
    button.setTitleColorForState(hex(selected ? kSelectedTitleColor : kTitleColor), ControlStates::Normal);
}

// Selects by index() and not by object, so the items need distinct indexes; two that share one
// would both light up.
void ScrollButtonsViewController::hilightSelectedButton(const std::shared_ptr<ScrollButtonItem>& button) {
    if (!button) return;
    platform::logf("index:{}", button->index());
    for (const auto& item : m_buttonArray) showSelected(*item, item->index() == button->index());
}

void ScrollButtonsViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double x = scrollView.contentOffset().x;
    if (x <= kLeftArrowFrom) {
        m_leftarrowImageView->setHidden(true);
        m_rightarrowImageView->setHidden(false);
        return;
    }
    m_leftarrowImageView->setHidden(false);
    // With 10 buttons the end is 10 * 80 - 400 = 400, so the right arrow goes away 80 points
    // before the last offset, 800 - 320 = 480.
    const double end = static_cast<double>(m_buttonArray.size()) * kButtonStep - kRightArrowSlack;
    m_rightarrowImageView->setHidden(x >= end);
}
