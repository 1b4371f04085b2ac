/*
 * Shows a row of page dots with a highlighted one laid over them. The static initializer stores
 * the images and sizes and then builds the subviews. A tap on a dot goes to the delegate as a page
 * index and doesn't itself move the highlight; setCurrentPage does that.
 */
#include "shell/views/MyPageControl.h"

#include "platform/ui/gestures/TapGestureRecognizer.h"

using namespace platform::ui;

namespace {
constexpr unsigned kCurveEaseIn = 1u << 16;  // documents intent; timing only headless
}

MyPageControl::MyPageControl(const Rect& frame) : View(frame) {}

std::shared_ptr<MyPageControl> MyPageControl::initWithFrameNormalImageHighlightedImageDotsNumberSideLengthDotsGap(
    const Rect& frame, std::shared_ptr<Image> normalImage, std::shared_ptr<Image> highlightedImage, int dotsNumber,
    int sideLength, int dotsGap) {
    auto control = std::make_shared<MyPageControl>(frame);
    control->m_normalDotImage = std::move(normalImage);
    control->m_highlightedDotImage = std::move(highlightedImage);
    control->m_pageNumbers = dotsNumber;
    control->m_dotsSize = sideLength;
    control->m_dotsGap = dotsGap;
    control->build();
    return control;
}

void MyPageControl::build() {
    setUserInteractionEnabled(true);
    std::weak_ptr<MyPageControl> weak = std::static_pointer_cast<MyPageControl>(shared_from_this());
    for (int i = 0; i < m_pageNumbers; ++i) {
        // Dots sit one side length plus one gap apart: with sides of 10 and gaps of 5, the third
        // dot (i = 2) starts at x = 30.
        auto dot = ImageView::make({i * (m_dotsSize + m_dotsGap), 0, m_dotsSize, m_dotsSize});
        dot->setImage(m_normalDotImage);
        dot->setTag(kDotTagBase + i);
        dot->setUserInteractionEnabled(true);
        auto tap = TapGestureRecognizer::make();
        tap->addAction([weak](const std::shared_ptr<GestureRecognizer>& recognizer) {
            auto self = weak.lock();
            auto view = recognizer->view();
            if (!self || !view) return;
            // Taking the base off the tag gives back the loop index; with the delegate gone, the
            // tap is dropped.
            if (auto delegate = self->m_delegate.lock()) delegate->pageControlDidStopAtIndex(view->tag() - kDotTagBase);
        });
        dot->addGestureRecognizer(tap);
        addSubview(dot);
    }
    m_highlightedDot = ImageView::make({0, 0, m_dotsSize, m_dotsSize});
    m_highlightedDot->setImage(m_highlightedDotImage);
    // Added last so that it covers the normal dot beneath it.
    addSubview(m_highlightedDot);
}

void MyPageControl::setCurrentPage(int page) {
    if (!m_normalDotImage && !m_highlightedDotImage) return;
    auto dot = m_highlightedDot;
    // The page isn't clamped, so it must be within 0 to m_pageNumbers - 1 for the highlight to
    // land on a dot.
    const double x = page * (m_dotsSize + m_dotsGap);
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.3, 0, kCurveEaseIn,
        [dot, x] {
            Rect f = dot->frame();
            f.origin.x = x;
            dot->setFrame(f);
        },
        nullptr);
}
