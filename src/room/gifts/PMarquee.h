#pragma once
// A banner that carries a row of coloured texts, optionally led by one picture, across the
// screen from its right edge to beyond its left edge `showLap` times and then removes itself.
// Views only on the main thread; calculateShowWidthByImageShowTextsList may run anywhere.

#include "platform/foundation/Clock.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The leading picture: a picture dictionary without a picture (nullptr, 0 × 0) keeps only
// its 2-point gap.
struct MarqueeImage {
    std::shared_ptr<platform::ui::Image> image;
    double width = 0;
    double height = 0;
};

struct MarqueeText {
    std::string content;
    platform::ui::Color color;
    platform::ui::Font font;
};

class PMarquee : public platform::ui::View {
public:
    static std::shared_ptr<PMarquee> initWithFrame(const platform::ui::Rect& frame);
    explicit PMarquee(const platform::ui::Rect& frame);

    const std::optional<MarqueeImage>& dicShowImage() const { return m_image; }
    void setDicShowImage(std::optional<MarqueeImage> image) { m_image = std::move(image); }
    const std::vector<MarqueeText>& showTextsList() const { return m_texts; }
    void setShowTextsList(std::vector<MarqueeText> texts) { m_texts = std::move(texts); }
    int showLap() const { return m_showLap; }
    void setShowLap(int laps) { m_showLap = laps; }
    int moveWidth() const { return m_moveWidth; }

    // Lays out picture and texts, computes moveWidth, adds the backing button and starts the
    // passes (drawRect).
    void calculateShowFrame();
    // Starts the pass animation "MarqueeAnimation".
    void drawRect(const platform::ui::Rect& rect);
    void hideSelf();
    void clickMarquee();
    // Seconds of one pass: 8 × max(moveWidth, screen width) / screen width.
    double passSeconds() const;
    // When the passes began (the program clock), zero before.
    platform::Nanos passesStarted() const { return m_passesStarted; }

    // Whole seconds of two passes of such a row (picture dictionary and texts may be absent).
    static int calculateShowWidthByImageShowTextsList(const std::optional<MarqueeImage>& image,
                                                      const std::vector<MarqueeText>& texts);

    std::string className() const override { return "PMarquee"; }

private:
    std::optional<MarqueeImage> m_image;
    std::vector<MarqueeText> m_texts;
    int m_showLap = 2;
    int m_moveWidth = 0;
    platform::Nanos m_passesStarted{0};
};
