#pragma once
// A page control of image dots: a tap on a dot tells the delegate its index, and the
// highlighted dot slides to the current page. Main thread.

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <vector>

class MyPageControlDelegate {
public:
    virtual ~MyPageControlDelegate() = default;
    virtual void pageControlDidStopAtIndex(int /*index*/) {}
};

class MyPageControl : public platform::ui::View {
public:
    static constexpr int kDotTagBase = 100;

    static std::shared_ptr<MyPageControl> initWithFrameNormalImageHighlightedImageDotsNumberSideLengthDotsGap(
        const platform::ui::Rect& frame, std::shared_ptr<platform::ui::Image> normalImage,
        std::shared_ptr<platform::ui::Image> highlightedImage, int dotsNumber, int sideLength, int dotsGap);
    explicit MyPageControl(const platform::ui::Rect& frame);

    // Moves the highlighted dot to `page` in 0.3 s; nothing without either image.
    void setCurrentPage(int page);
    void setDelegate(const std::shared_ptr<MyPageControlDelegate>& delegate) { m_delegate = delegate; }

    int pageNumbers() const { return m_pageNumbers; }
    double dotsSize() const { return m_dotsSize; }
    int dotsGap() const { return m_dotsGap; }
    // Created empty and never filled; the dots are found by their tags.
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& dotsArray() const { return m_dotsArray; }
    const std::shared_ptr<platform::ui::ImageView>& highlightedDotImageView() const { return m_highlightedDot; }

    std::string className() const override { return "MyPageControl"; }

private:
    void build();

    std::shared_ptr<platform::ui::Image> m_normalDotImage, m_highlightedDotImage;
    int m_pageNumbers = 0;
    double m_dotsSize = 0;
    int m_dotsGap = 0;
    std::weak_ptr<MyPageControlDelegate> m_delegate;
    std::vector<std::shared_ptr<platform::ui::ImageView>> m_dotsArray;
    std::shared_ptr<platform::ui::ImageView> m_highlightedDot;
};
