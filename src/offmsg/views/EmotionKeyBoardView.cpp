/*
 * Builds a horizontally paged grid of face buttons and turns a tap into a face code for the
 * delegate. initWithFrame creates the pages and has loadEmotionKeyBoardSizeWithView fill each from
 * the single list made by keyNumbers. A button's tag carries its face number from there to
 * btnAction, while scroll events come back through a small adapter to move the page dots.
 */
#include "offmsg/views/EmotionKeyBoardView.h"

#include "core/offchat/OffChatFaceCodes.h"
#include "offmsg/views/OffChatPictures.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/Image.h"

#include <cmath>

using namespace platform::ui;

namespace {

// This number gets no key; the faces after it move up one slot.
constexpr int kMissingFace = 67;
constexpr int kLastFace = 82;

}  // namespace

class EmotionKeyBoardView::Scrolling : public ScrollViewDelegate {
public:
    // The keyboard owns this adapter, so the adapter may only refer back weakly.
    explicit Scrolling(std::weak_ptr<EmotionKeyBoardView> keyboard) : m_keyboard(std::move(keyboard)) {}
    void scrollViewDidScroll(ScrollView& scrollView) override {
        if (auto keyboard = m_keyboard.lock()) keyboard->scrollViewDidScroll(scrollView);
    }

private:
    std::weak_ptr<EmotionKeyBoardView> m_keyboard;
};

EmotionKeyBoardView::EmotionKeyBoardView(const Rect& frame) : View(frame) {}

std::vector<int> EmotionKeyBoardView::keyNumbers() {
    std::vector<int> numbers;
    for (int n = 1; n <= kLastFace; ++n)
        if (n != kMissingFace) numbers.push_back(n);
    // Pads the 81 faces to 3 * 4 * 7 = 84 slots, so the grid can index every position. The three
    // zeros fall on the last page, in the last three columns of the bottom row.
    numbers.resize(kPages * kRows * kColumns, 0);
    return numbers;
}

// Use this rather than the bare constructor, which creates no subviews; filling the pages also
// calls shared_from_this, which needs a shared_ptr owner.
std::shared_ptr<EmotionKeyBoardView> EmotionKeyBoardView::initWithFrame(const Rect& frame) {
    auto keyboard = std::make_shared<EmotionKeyBoardView>(frame);
    const Size size = frame.size;
    keyboard->m_background = ImageView::make({{0, 0}, size});
    keyboard->m_background->setImage(offchatpictures::named("offchatInputBoardBg", size));
    keyboard->addSubview(keyboard->m_background);

    keyboard->m_scrollView = ScrollView::make({{0, 0}, size});
    keyboard->m_scrollView->setPagingEnabled(true);
    keyboard->m_scrollView->setShowsHorizontalScrollIndicator(false);
    // Page width is the fixed 320 here and in scrollViewDidScroll, whatever the frame's width, so
    // the two must change together.
    keyboard->m_scrollView->setContentSize({kPageWidth * kPages, 216});
    keyboard->m_scrolling = std::make_shared<Scrolling>(keyboard);
    keyboard->m_scrollView->setDelegate(keyboard->m_scrolling);
    keyboard->addSubview(keyboard->m_scrollView);
    for (int page = 0; page < kPages; ++page) {
        // The width of 315 holds seven keys of 45 points.
        auto area = View::make({{318 * page + 2.5, 0}, {315, 175}});
        area->setBackgroundColor(Color::clearColor());
        keyboard->m_scrollView->addSubview(area);
        keyboard->loadEmotionKeyBoardSizeWithView(page, {kKeySize, kKeySize}, area);
    }

    keyboard->m_pageControl = PageControl::make({{(size.width - 100) / 2, size.height - 44}, {100, 44}});
    keyboard->m_pageControl->setNumberOfPages(kPages);
    keyboard->m_pageControl->setCurrentPage(0);
    keyboard->addSubview(keyboard->m_pageControl);
    return keyboard;
}

void EmotionKeyBoardView::loadEmotionKeyBoardSizeWithView(int page, Size size, const std::shared_ptr<View>& view) {
    const auto numbers = keyNumbers();
    // The keyboard owns its keys through the scroll view, so a strong pointer in their actions
    // would keep it alive forever.
    std::weak_ptr<EmotionKeyBoardView> weak = std::static_pointer_cast<EmotionKeyBoardView>(shared_from_this());
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Pages, rows and columns map to one running index. Page 2, row 1, column 3 gives 56 +
            // 7 + 3 = 66, which holds face 68 because 67 is left out.
            const int number = numbers[static_cast<size_t>(page * kRows * kColumns + row * kColumns + column)];
            if (number == 0) continue;
            auto key = Button::make({{column * size.width, row * size.height}, size});
            key->setBackgroundColor(Color::clearColor());
            key->setTag(number);
            key->setImageForState(Image::imageNamed(std::to_string(number)), ControlStates::Normal);
            key->addAction(
                [weak](const std::shared_ptr<Control>& sender) {
                    if (auto keyboard = weak.lock()) keyboard->btnAction(std::static_pointer_cast<Button>(sender));
                },
                ControlEvent::TouchUpInside);
            view->addSubview(key);
        }
}

void EmotionKeyBoardView::btnAction(const std::shared_ptr<Button>& key) {
    if (!key) return;
    // The delegate is held weakly; once it is gone, a tap reports nothing.
    const std::string code = OffChatFaceCodes::codeForFaceNumber(std::to_string(key->tag()));
    if (auto d = delegate()) d->emotionKeyBoardEmotion(*this, code);
}

void EmotionKeyBoardView::scrollViewDidScroll(ScrollView& scrollView) {
    // Rounds down, so the next dot lights only when its page is fully reached: an offset of 319
    // gives page 0, 320 gives page 1.
    m_pageControl->setCurrentPage(static_cast<int>(std::floor(scrollView.contentOffset().x / kPageWidth)));
}
