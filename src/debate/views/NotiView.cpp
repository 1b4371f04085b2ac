/*
 * Builds and moves two overlays out of fixed-size subviews. The recording panel is made once and
 * can be reused: showRecording() unhides it and slides it in, setPowerValue() swaps its level
 * picture, and slideAway() moves it off and hides it again. The progress box is built complete
 * with its spinner running, and its owner drives the bar through the accessor.
 */
#include "debate/views/NotiView.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ColorHex.h"

#include <fmt/format.h>

using namespace platform::ui;

std::shared_ptr<NotiView> NotiView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<NotiView>(frame);
    view->setBackgroundColor(Color::clearColor());
    // Added first so that the title and the level picture, which overlap its 122 by 122 square,
    // are drawn over it.
    view->m_iconView = ImageView::make({0, 0, 122, 122});
    view->m_iconView->setBackgroundColor(Color::whiteColor());
    view->m_iconView->setCornerRadius(8);
    view->m_iconView->setClipsToBounds(true);
    view->addSubview(view->m_iconView);
    view->m_titleLabel = Label::make({15, 95, 110, 24});
    view->m_titleLabel->setBackgroundColor(Color::clearColor());
    view->m_titleLabel->setTextColor(Color::whiteColor());
    view->m_titleLabel->setFont(Font::systemFontOfSize(14));
    view->addSubview(view->m_titleLabel);
    view->m_vociceImageView = ImageView::make({86, 35, 21, 55});
    view->m_vociceImageView->setImage(Image::imageNamed("recordVoice006@2x.png"));
    view->addSubview(view->m_vociceImageView);
    return view;
}

void NotiView::showRecording(double width) {
    // Undoes the hiding that slideAway() leaves behind.
    setHidden(false);
    m_titleLabel->setText("正在录音");
    m_iconView->setImage(Image::imageNamed("recorderViewImage@2x"));
    setBackgroundColor(Color::clearColor());
    const double h = frame().size.height;
    // Starts with its lower edge at the parent's top and ends 30 below it. In a parent 320 wide, x
    // is (320 - 122) / 2 = 99 in both frames, so the movement is purely vertical.
    setFrame({(width - 122) / 2, -h, 122, h});
    auto overlay = std::static_pointer_cast<NotiView>(shared_from_this());
    View::animateWithDurationAnimations(0.4, [overlay, width, h] {
        overlay->setFrame({(width - 122) / 2, 30, 122, h});
    });
}

void NotiView::slideAway() {
    auto overlay = std::static_pointer_cast<NotiView>(shared_from_this());
    Rect to = frame();
    to.origin.x += to.size.width + 40;
    // Hiding waits for the completion, since a view hidden earlier would not be seen sliding. A
    // panel at x 99 and 122 wide moves by 162 to x 261. The captured shared_ptr keeps it alive
    // until then.
    View::animateWithDurationAnimationsCompletion(
        0.4, [overlay, to] { overlay->setFrame(to); }, [overlay](bool) { overlay->setHidden(true); });
}

void NotiView::setPowerValue(int level) {
    m_vociceImageView->setImage(Image::imageNamed(fmt::format("{}{:03d}@2x.png", "recordVoice", level)));
}

std::shared_ptr<BriskoProgressView> BriskoProgressView::initWithFrameTitle(const Rect& frame,
                                                                           const std::string& title) {
    auto view = std::make_shared<BriskoProgressView>(frame);
    // The frame size moves just the background: for 300 by 100 the centre is (150, 55) and the
    // picture starts at (35, 14.5). The title, spinner and bar keep fixed places from the top left
    // corner, so the frame has to suit them.
    const Point centre{frame.size.width / 2, frame.size.height / 2 + 5};
    auto background = ImageView::make({centre.x - 115, centre.y - 40.5, 230, 81});
    background->setImage(Image::imageNamed("progressBG1"));
    view->addSubview(background);
    view->m_titleLabel = Label::make({10, 5, 100, 30});
    view->m_titleLabel->setBackgroundColor(Color::clearColor());
    view->m_titleLabel->setTextColor(Color::whiteColor());
    view->m_titleLabel->setFont(Font::systemFontOfSize(14));
    view->m_titleLabel->setText(title);
    view->addSubview(view->m_titleLabel);
    view->m_activity = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::White);
    view->m_activity->setFrame({120, 10, 20, 20});
    view->m_activity->startAnimating();
    view->addSubview(view->m_activity);
    view->m_progressView = ProgressView::make({10, 40, 150, 30});
    view->m_progressView->setBackgroundColor(Color::clearColor());
    view->m_progressView->setProgressTintColor(hexChangeFloat("41a4ff"));
    view->m_progressView->setTrackTintColor(hexChangeFloat("707070"));
    view->addSubview(view->m_progressView);
    return view;
}
