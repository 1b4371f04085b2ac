/*
 * Builds a scrolling strip of equally wide title buttons with a thin line under the chosen one. A
 * press and switchIndex() both end in btnAction(), which recolours the buttons, slides the line
 * and tells the delegate; scrolling only updates the two arrows. The factory stores width, height
 * and count first, because the buttons and arrows are laid out from them, and creates the scroll
 * view before the buttons that go on it.
 */
#include "shell/views/BriskoSwitchView.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

#include <algorithm>

using namespace platform::ui;

namespace {

// A colour text that cannot be parsed gives black.
Color hex(std::string_view text) { return Color::fromHexString(text).value_or(Color::blackColor()); }

}  // namespace

BriskoSwitchView::BriskoSwitchView(const Rect& frame) : View(frame) {}

std::shared_ptr<BriskoSwitchView> BriskoSwitchView::initWithFrameTitleArrayWidth(const Rect& frame,
                                                                                 const std::vector<std::string>& titles,
                                                                                 double width) {
    auto strip = std::make_shared<BriskoSwitchView>(frame);
    strip->m_width = width;
    strip->m_height = frame.size.height;
    strip->m_count = static_cast<int>(titles.size());
    strip->setBackgroundColor(hex(kBackgroundColor));

    auto scroll = ScrollView::make({0, 0, frame.size.width, frame.size.height});
    scroll->setDelegate(strip);
    scroll->setBackgroundColor(Color::clearColor());
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setContentSize({width * strip->m_count, frame.size.height});
    strip->addSubview(scroll);
    strip->m_scrollView = scroll;

    strip->addTitleButtons(titles);
    // The first title is chosen directly, without telling the delegate. With no titles nothing is
    // chosen.
    if (!strip->m_buttons.empty()) strip->m_selectBtn = strip->m_buttons.front();

    strip->m_slideLabel = Label::make({0, frame.size.height - 1, width, 1});
    strip->m_slideLabel->setBackgroundColor(hex(kSelectedColor));
    // The line lies on the scroll view, so it moves along with the titles.
    scroll->addSubview(strip->m_slideLabel);

    strip->addArrows();
    return strip;
}

// One button a title, the first one chosen, side by side on the scroll view.
void BriskoSwitchView::addTitleButtons(const std::vector<std::string>& titles) {
    // shared_from_this() needs a strip already owned by a shared pointer, which is why this runs
    // from the factory and not from the constructor.
    std::weak_ptr<BriskoSwitchView> weak = std::static_pointer_cast<BriskoSwitchView>(shared_from_this());
    for (int i = 0; i < m_count; ++i) {
        auto button = Button::make({i * m_width, 0, m_width, m_height});
        // btnAction() reads the tag back as the index, for the line's position and for the
        // delegate.
        button->setTag(i);
        button->setTitleForState(titles[static_cast<size_t>(i)], ControlStates::Normal);
        button->titleLabel()->setFont(Font::systemFontOfSize(12));
        button->setTitleColorForState(hex(i == 0 ? kSelectedColor : kNormalColor), ControlStates::Normal);
        button->setShowsTouchWhenHighlighted(true);
        button->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto self = weak.lock()) self->btnAction(std::static_pointer_cast<Button>(sender));
            },
            ControlEvent::TouchUpInside);
        m_scrollView->addSubview(button);
        m_buttons.push_back(button);
    }
}

// The arrows that say more titles lie to the left or the right.
void BriskoSwitchView::addArrows() {
    // One point short of the strip, which leaves the line at the bottom uncovered. The arrows are
    // added to the strip itself, so they stay in place while the titles scroll.
    const double arrowHeight = std::max(0.0, m_height - 1);
    m_leftArrow = ImageView::initWithImage(Image::imageNamed("leftarrowImage.png"));
    m_leftArrow->setFrame({0, 0, kArrowWidth, arrowHeight});
    m_leftArrow->setHidden(true);
    addSubview(m_leftArrow);
    m_rightArrow = ImageView::initWithImage(Image::imageNamed("rightarrowImage.png"));
    m_rightArrow->setFrame({kArrowRightX, 0, kArrowWidth, arrowHeight});
    m_rightArrow->setHidden(!moreOnTheRight(0));
    addSubview(m_rightArrow);
}

// True while more than one title width remains beyond the right edge. With six titles of 80 in a
// strip of 320, offset 0 leaves 160 and the arrow shows; offset 80 leaves just 80 and it hides.
bool BriskoSwitchView::moreOnTheRight(double offset) const {
    return m_width < m_width * m_count - offset - bounds().size.width;
}

void BriskoSwitchView::btnAction(const std::shared_ptr<Button>& button) {
    // Pressing the title already chosen does nothing, and the delegate is not told again.
    if (!button || button == m_selectBtn) return;
    if (m_selectBtn) m_selectBtn->setTitleColorForState(hex(kNormalColor), ControlStates::Normal);
    button->setTitleColorForState(hex(kSelectedColor), ControlStates::Normal);
    m_selectBtn = button;
    const int index = button->tag();
    auto slide = m_slideLabel;
    const double x = m_width * index;
    View::animateWithDurationAnimations(kSlideSeconds, [slide, x] {
        Rect frame = slide->frame();
        frame.origin.x = x;
        slide->setFrame(frame);
    });
    // Told last, when the new button is already recorded, so a delegate that answers with
    // switchIndex() for the same index stops at the check at the top instead of looping.
    if (auto delegate = m_delegate.lock()) delegate->switchButtonClick(index);
}

// Acts like a press, delegate call included; an index without a button is ignored.
void BriskoSwitchView::switchIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_buttons.size())) return;
    btnAction(m_buttons[static_cast<size_t>(index)]);
}

void BriskoSwitchView::scrollViewDidScroll(ScrollView& scrollView) {
    const double offset = scrollView.contentOffset().x;
    // With titles 80 wide the left arrow is still hidden at offset 79 and appears at 80.
    m_leftArrow->setHidden(offset < m_width);
    m_rightArrow->setHidden(!moreOnTheRight(offset));
}
